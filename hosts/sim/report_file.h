// The report of a run, DIR/report.json:
//
//   {"dumps": [...], "final": {...}, "log": [...]}
//
// one member or item to a line, one space of indent per level. Each dump is written when it is
// taken, straight from the scene, so a run's memory does not grow with its dumps. The file is written under a temporary
// name and takes its own name only when complete: a run that fails midway leaves no report.
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/reflection/value.h"

namespace hs {

class ReportFile {
 public:
  // Creates `dir` when missing and the temporary file in it; nullptr with a one-line reason.
  static std::unique_ptr<ReportFile> Create(const std::string& dir, std::string* error);
  // An unfinished report is removed.
  ~ReportFile();
  ReportFile(const ReportFile&) = delete;
  ReportFile& operator=(const ReportFile&) = delete;

  // Writes a dump: what `write` writes into the sink it is given (one value).
  void AddDump(const std::function<void(ValueSink&)>& write);
  // Writes the final state (as AddDump) and the log, and gives the file its name; false with
  // the reason.
  bool Finish(const std::function<void(ValueSink&)>& final, const std::vector<std::string>& log,
              std::string* error);

  const std::string& Path() const { return path_; }

 private:
  ReportFile(std::string path, std::string tmp, std::FILE* f)
      : path_(std::move(path)), tmp_(std::move(tmp)), file_(f) {}
  void Write(const std::string& text);

  std::string path_, tmp_;
  std::FILE* file_ = nullptr;
  bool anyDump_ = false;
  std::string text_;  // the dump being written
  int writeError_ = 0;  // errno of the first failed write
};

}  // namespace hs
