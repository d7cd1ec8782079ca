// The report of a run, DIR/report.json:
//
//   {"dumps": [...], "final": {...}, "log": [...]}
//
// one member or item to a line, one space of indent per level. Each dump is written when it is
// taken, straight from the scene, so a run's memory does not grow with its dumps. The file is
// written under a temporary name (`report.json.tmp-PID`), locked while the run writes it, and
// takes its own name only when complete: a run that fails midway leaves no report, and what a
// killed run left (a temporary nobody holds the lock of) is removed when the next report is made
// in the directory.
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/player.h"
#include "platform/reflection/value.h"

namespace hs {

class ReportFile : public DumpSink {
 public:
  // Creates `dir` when missing and the temporary file in it; nullptr with a one-line reason.
  // The dumps may take at most `maxDumpBytes` of the file.
  static std::unique_ptr<ReportFile> Create(const std::string& dir, std::string* error,
                                            size_t maxDumpBytes);
  static std::unique_ptr<ReportFile> Create(const std::string& dir, std::string* error);
  // An unfinished report is removed.
  ~ReportFile() override;
  ReportFile(const ReportFile&) = delete;
  ReportFile& operator=(const ReportFile&) = delete;

  // Writes a dump: what `write` writes into the sink it is given (one value); false, writing
  // nothing, when the dumps would take more than their cap.
  bool AddDump(const std::function<void(ValueSink&)>& write) override;
  size_t MaxDumpBytes() const override { return maxDumpBytes_; }
  // The bytes the dump `write` writes takes in a report.
  static size_t BytesOf(const std::function<void(ValueSink&)>& write);
  // Writes the final state (as AddDump) and the log, and gives the file its name; false with
  // the reason.
  bool Finish(const std::function<void(ValueSink&)>& final, const std::vector<std::string>& log,
              std::string* error);

  const std::string& Path() const { return path_; }

 private:
  ReportFile(std::string path, std::string tmp, std::FILE* f, size_t maxDumpBytes)
      : path_(std::move(path)), tmp_(std::move(tmp)), file_(f), maxDumpBytes_(maxDumpBytes) {}
  void Write(const std::string& text);

  std::string path_, tmp_;
  std::FILE* file_ = nullptr;
  bool anyDump_ = false;
  size_t maxDumpBytes_, dumpBytes_ = 0;
  std::string text_;  // the dump being written
  int writeError_ = 0;  // errno of the first failed write
};

}  // namespace hs
