#include "sim/report_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "common/strict_json.h"

namespace hs {
namespace {

using ojson = nlohmann::ordered_json;

// `v` as dump(1) writes it, every line after the first indented by `depth` more spaces. JSON
// text has line breaks only between tokens (a text's own are escaped), so that is all it takes
// to nest it. Text that is not UTF-8 is replaced, never thrown over.
std::string Nested(const ojson& v, size_t depth) {
  std::string text = v.dump(1, ' ', false, ojson::error_handler_t::replace);
  const std::string indent(depth, ' ');
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (char c : text) {
    out += c;
    if (c == '\n') out += indent;
  }
  return out;
}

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

void ReportFile::AddDump(const ojson& dump) {
  Write((anyDump_ ? ",\n  " : "\n  ") + Nested(dump, 2));
  anyDump_ = true;
}

bool ReportFile::Finish(const ojson& final, const ojson& log, std::string* error) {
  Write(anyDump_ ? "\n ],\n \"final\": " : "],\n \"final\": ");
  Write(Nested(final, 1) + ",\n \"log\": " + Nested(log, 1) + "\n}\n");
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
