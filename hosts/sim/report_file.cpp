#include "sim/report_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "common/strict_json.h"
#include "platform/reflection/json_writer.h"

namespace hs {
namespace {

// One space of indent per level; the dumps are two levels in, the final state and the log one.
// Text that is not UTF-8 is replaced, never thrown over.
constexpr JsonLayout kDumpLayout{.indent = 1, .depth = 2};
constexpr JsonLayout kTopLayout{.indent = 1, .depth = 1};

std::string Shown(const std::string& path) { return Printable(path, 4096); }

}  // namespace

std::unique_ptr<ReportFile> ReportFile::Create(const std::string& dir, std::string* error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) {
    *error = "cannot create the report directory " + Shown(dir) + ": " + ec.message();
    return nullptr;
  }
  const std::string path = (fs::path(dir) / "report.json").string();
  const std::string tmp = path + ".tmp-" + std::to_string(::getpid());
  std::FILE* f = std::fopen(tmp.c_str(), "wbx");
  if (!f && errno == EEXIST) {  // left by a killed run with the same process id
    ::unlink(tmp.c_str());
    f = std::fopen(tmp.c_str(), "wbx");
  }
  if (!f) {
    *error = "cannot write the report " + Shown(path) + ": " + std::strerror(errno);
    return nullptr;
  }
  std::unique_ptr<ReportFile> report(new ReportFile(path, tmp, f));
  report->Write("{\n \"dumps\": [");
  return report;
}

ReportFile::~ReportFile() {
  if (!file_) return;
  std::fclose(file_);
  ::unlink(tmp_.c_str());
}

void ReportFile::Write(const std::string& text) {
  if (writeError_ == 0 && std::fwrite(text.data(), 1, text.size(), file_) != text.size())
    writeError_ = errno ? errno : EIO;
}

void ReportFile::AddDump(const std::function<void(ValueSink&)>& write) {
  text_ = anyDump_ ? ",\n  " : "\n  ";
  JsonWriter w(text_, kDumpLayout);
  write(w);
  Write(text_);
  anyDump_ = true;
}

bool ReportFile::Finish(const std::function<void(ValueSink&)>& final,
                        const std::vector<std::string>& log, std::string* error) {
  text_ = anyDump_ ? "\n ],\n \"final\": " : "],\n \"final\": ";
  {
    JsonWriter w(text_, kTopLayout);
    final(w);
  }
  text_ += ",\n \"log\": ";
  JsonWriter w(text_, kTopLayout);
  w.BeginArray();
  for (const std::string& line : log) w.String(line);
  w.EndArray();
  text_ += "\n}\n";
  Write(text_);
  if (writeError_ == 0 && std::fflush(file_) != 0) writeError_ = errno;
  std::FILE* f = file_;
  file_ = nullptr;
  if (std::fclose(f) != 0 && writeError_ == 0) writeError_ = errno;
  if (writeError_ == 0 && std::rename(tmp_.c_str(), path_.c_str()) != 0) writeError_ = errno;
  if (writeError_ != 0) {
    ::unlink(tmp_.c_str());
    *error = "cannot write the report " + Shown(path_) + ": " + std::strerror(writeError_);
    return false;
  }
  return true;
}

}  // namespace hs
