#include "sim/report_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "common/session.h"
#include "common/strict_json.h"
#include "platform/reflection/json_writer.h"

namespace hs {
namespace {

// One space of indent per level; the dumps are two levels in, the final state and the log one.
// Text that is not UTF-8 is replaced, never thrown over.
constexpr JsonLayout kDumpLayout{.indent = 1, .depth = 2};
constexpr JsonLayout kTopLayout{.indent = 1, .depth = 1};

std::string Shown(const std::string& path) { return Printable(path, 4096); }

bool LockNow(int fd) {
  int rc;
  do {
    rc = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  return rc == 0;
}

// Whether the open file `fd` is what `path` names now.
bool Names(const std::string& path, int fd) {
  struct stat opened, named;
  return ::fstat(fd, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 &&
         opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// `report.json.tmp-<pid>` or `report.json.tmp-<pid>-<n>`, the names Create gives.
bool IsTemporaryName(std::string_view entry, std::string_view name) {
  const std::string prefix = std::string(name) + ".tmp-";
  if (entry.substr(0, prefix.size()) != prefix) return false;
  entry.remove_prefix(prefix.size());
  auto digits = [](std::string_view d) {
    return !d.empty() && d.find_first_not_of("0123456789") == std::string_view::npos;
  };
  const size_t dash = entry.find('-');
  if (dash == std::string_view::npos) return digits(entry);
  return digits(entry.substr(0, dash)) && digits(entry.substr(dash + 1));
}

// Removes the temporaries of reports in `dir` whose runs are gone: a run holds the lock of its
// temporary from its creation to its rename, so one whose lock is free is a leftover. The lock
// is held while the name is checked and removed, so a run that is just creating the file (and
// has not locked it yet) finds its name gone and makes it anew.
void RemoveLeftovers(const std::string& dir, const std::string& name) {
  DIR* d = ::opendir(dir.c_str());
  if (!d) return;
  while (const dirent* e = ::readdir(d)) {
    if (!IsTemporaryName(e->d_name, name)) continue;
    const std::string path = dir + "/" + e->d_name;
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && LockNow(fd) && Names(path, fd))
      ::unlink(path.c_str());
    ::close(fd);
  }
  ::closedir(d);
}

// Creates and locks the temporary `<path>.tmp-<pid>` (or `-<n>` after it, when a live run of
// the same process id in another namespace has that name); its descriptor, or -1 with errno.
int CreateTemporary(const std::string& path, std::string* tmp) {
  const std::string base = path + ".tmp-" + std::to_string(::getpid());
  for (int n = 0; n < 100; ++n) {
    *tmp = n == 0 ? base : base + "-" + std::to_string(n);
    int fd = ::open(tmp->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return -1;
    if (LockNow(fd) && Names(*tmp, fd)) return fd;
    ::close(fd);  // another run's clean-up took it before it was locked: the next name
  }
  errno = EEXIST;
  return -1;
}

}  // namespace

std::unique_ptr<ReportFile> ReportFile::Create(const std::string& dir, std::string* error) {
  return Create(dir, error, kMaxReportBytes);
}

std::unique_ptr<ReportFile> ReportFile::Create(const std::string& dir, std::string* error,
                                               size_t maxDumpBytes) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) {
    *error = "cannot create the report directory " + Shown(dir) + ": " + ec.message();
    return nullptr;
  }
  const std::string path = (fs::path(dir) / "report.json").string();
  RemoveLeftovers(dir, "report.json");
  std::string tmp;
  int fd = CreateTemporary(path, &tmp);
  std::FILE* f = fd < 0 ? nullptr : ::fdopen(fd, "wb");
  if (!f) {
    const int e = errno;
    if (fd >= 0) {
      ::unlink(tmp.c_str());
      ::close(fd);
    }
    *error = "cannot write the report " + Shown(path) + ": " + std::strerror(e);
    return nullptr;
  }
  std::unique_ptr<ReportFile> report(new ReportFile(path, tmp, f, maxDumpBytes));
  report->Write("{\n \"dumps\": [");
  return report;
}

ReportFile::~ReportFile() {
  if (!file_) return;
  ::unlink(tmp_.c_str());  // while the lock is held, so no cleaner takes a newer file's name
  std::fclose(file_);
}

void ReportFile::Write(const std::string& text) {
  if (writeError_ == 0 && std::fwrite(text.data(), 1, text.size(), file_) != text.size())
    writeError_ = errno ? errno : EIO;
}

bool ReportFile::AddDump(const std::function<void(ValueSink&)>& write) {
  text_ = anyDump_ ? ",\n  " : "\n  ";
  JsonWriter w(text_, kDumpLayout);
  write(w);
  if (dumpBytes_ + text_.size() > maxDumpBytes_) return false;
  dumpBytes_ += text_.size();
  Write(text_);
  anyDump_ = true;
  return true;
}

size_t ReportFile::BytesOf(const std::function<void(ValueSink&)>& write) {
  std::string text = ",\n  ";
  JsonWriter w(text, kDumpLayout);
  write(w);
  return text.size();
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
  // Renamed while it is still open and locked: until then no other run takes it for a leftover.
  bool renamed = false;
  if (writeError_ == 0) {
    renamed = std::rename(tmp_.c_str(), path_.c_str()) == 0;
    if (!renamed) writeError_ = errno;
  }
  if (!renamed) ::unlink(tmp_.c_str());
  std::FILE* f = file_;
  file_ = nullptr;
  if (std::fclose(f) != 0 && writeError_ == 0) {
    writeError_ = errno;
    ::unlink(path_.c_str());
  }
  if (writeError_ != 0) {
    *error = "cannot write the report " + Shown(path_) + ": " + std::strerror(writeError_);
    return false;
  }
  return true;
}

}  // namespace hs
