// The debug log: plain lines, kept in order so that tests and the simulator can read them.
//
// Components write with `Log(...)`; the log belongs to the device services of the running
// engine, and the engine installs it as the current sink. Without a sink, lines go nowhere.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace hs {

class DebugLog {
 public:
  void Write(std::string_view line) { lines_.emplace_back(line); }
  const std::vector<std::string>& Lines() const { return lines_; }
  // Lines written since the last call (for dumps that show "the log since the previous dump").
  std::vector<std::string> TakeNew() {
    std::vector<std::string> out(lines_.begin() + static_cast<long>(read_), lines_.end());
    read_ = lines_.size();
    return out;
  }
  // How many lines TakeNew has given so far (the lines one call gave lie between the counts
  // before and after it).
  size_t Taken() const { return read_; }
  void Clear() { lines_.clear(); read_ = 0; }

 private:
  std::vector<std::string> lines_;
  size_t read_ = 0;
};

// The log that `Log` writes to; set by the engine while it lives.
DebugLog* CurrentLog();
void SetCurrentLog(DebugLog* log);

inline void Log(std::string_view line) {
  if (DebugLog* l = CurrentLog()) l->Write(line);
}

}  // namespace hs
