#include "sim/file_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "common/json_value.h"
#include "common/measurements_text.h"
#include "common/store_text.h"
#include "common/strict_json.h"

namespace hs {
namespace {

using nlohmann::json;

std::string ErrnoText(int e) { return std::strerror(e); }

// A path as it may go into a message: escaped, and never cut (a path is at most PATH_MAX).
std::string Shown(const std::string& path) { return Printable(path, 4096); }

// Reads the whole of an open file from its start.
bool ReadAll(int fd, std::string* out, std::string* fault) {
  out->clear();
  char buf[65536];
  for (off_t at = 0;;) {
    ssize_t n = ::pread(fd, buf, sizeof buf, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *fault = "cannot read it: " + ErrnoText(errno);
      return false;
    }
    if (n == 0) return true;
    out->append(buf, static_cast<size_t>(n));
    at += n;
  }
}

bool WriteAll(int fd, const std::string& text) {
  for (size_t done = 0; done < text.size();) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

std::string DirectoryOf(const std::string& path) {
  std::string dir = std::filesystem::path(path).parent_path().string();
  return dir.empty() ? "." : dir;
}

std::string NameOf(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}

// The file `path` names, with every symbolic link followed: an absolute path without links.
// A file that does not exist yet (or that a dangling link points to) resolves to where it would
// be, in its resolved directory.
bool Resolve(const std::string& path, std::string* real, std::string* why) {
  namespace fs = std::filesystem;
  std::string p = path;
  for (int links = 0; links < 40; ++links) {
    if (char* r = ::realpath(p.c_str(), nullptr)) {
      *real = r;
      std::free(r);
      return true;
    }
    if (errno != ENOENT) {
      *why = ErrnoText(errno);
      return false;
    }
    struct stat st;
    if (::lstat(p.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
      std::error_code ec;
      fs::path to = fs::read_symlink(p, ec);
      if (ec) {
        *why = "cannot read the link " + Shown(p) + ": " + ec.message();
        return false;
      }
      p = to.is_absolute() ? to.string() : (fs::path(DirectoryOf(p)) / to).string();
      continue;
    }
    const std::string name = NameOf(p);
    if (name.empty() || name == "." || name == "..") {
      *why = "it names no file";
      return false;
    }
    const std::string dir = DirectoryOf(p);
    char* r = ::realpath(dir.c_str(), nullptr);
    if (!r) {
      *why = "its directory " + Shown(dir) + " cannot be used: " + ErrnoText(errno);
      return false;
    }
    *real = (fs::path(r) / name).string();
    std::free(r);
    return true;
  }
  *why = ErrnoText(ELOOP);
  return false;
}

bool Lock(int fd, int* error) {
  int rc;
  do {
    rc = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) *error = errno;
  return rc == 0;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a file";
}

// A new, locked, empty file beside `target` with the given permissions; its descriptor, or -1
// with errno set. The name is `<name>.tmp-<pid>-<count>`, which `RemoveTemporaries` knows.
int CreateTemporary(const std::string& target, mode_t mode, std::string* tmp) {
  static unsigned counter = 0;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    *tmp = target + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
    fd = ::open(tmp->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) return -1;
  }
  if (fd < 0) return -1;
  // The permissions are set exactly, whatever the umask; a file system without them (EPERM)
  // keeps its own. Nobody else can know the file yet, so the lock is free; it is taken before
  // the file gets the store's name, so that name never shows an unlocked file.
  int e = 0;
  if (::fchmod(fd, mode & 07777) != 0 && errno != EPERM) e = errno;
  if (e == 0) Lock(fd, &e);
  if (e != 0) {
    ::close(fd);
    ::unlink(tmp->c_str());
    errno = e;
    return -1;
  }
  return fd;
}

bool IsTemporaryName(const std::string& entry, const std::string& name) {
  const std::string prefix = name + ".tmp-";
  if (entry.rfind(prefix, 0) != 0) return false;
  std::string_view rest(entry);
  rest.remove_prefix(prefix.size());
  size_t dash = rest.find('-');
  auto digits = [](std::string_view s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
  };
  return dash != rest.npos && digits(rest.substr(0, dash)) && digits(rest.substr(dash + 1));
}

// Removes what saves killed midway left beside `target`. Only a holder of the lock saves, and
// the caller holds it, so every such file is a leftover.
void RemoveTemporaries(const std::string& target) {
  const std::string dir = DirectoryOf(target), name = NameOf(target);
  DIR* d = ::opendir(dir.c_str());
  if (!d) return;
  while (const dirent* e = ::readdir(d)) {
    const std::string entry = e->d_name;
    if (!IsTemporaryName(entry, name)) continue;
    const std::string path = dir + "/" + entry;
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(path.c_str());
  }
  ::closedir(d);
}

// Syncs the directory of `path`, which makes a rename in it durable.
bool SyncDirectory(const std::string& path, int* error) {
  int dirFd = ::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0 || (::fsync(dirFd) != 0 && errno != EINVAL)) {
    *error = errno;
    if (dirFd >= 0) ::close(dirFd);
    return false;
  }
  ::close(dirFd);
  return true;
}

// Gives the damaged file at `target` (open as `*fd`, locked) the first free name
// `<target>.unreadable-N` and puts a fresh empty file, locked, in its place; `*fd` is then that
// file. At every moment the name `target` shows a locked file, so no other store slips in.
// `*released` is then the damaged file's descriptor, still locked, for the caller to release.
bool KeepAside(const std::string& target, int* fd, int* released, std::string* aside,
               std::string* why) {
  struct stat st;
  if (::fstat(*fd, &st) != 0) {
    *why = ErrnoText(errno);
    return false;
  }
  std::string tmp;
  int fresh = CreateTemporary(target, st.st_mode, &tmp);
  if (fresh < 0) {
    *why = "cannot create a file beside it: " + ErrnoText(errno);
    return false;
  }
  auto fail = [&](int e, const std::string& what) {
    ::close(fresh);
    ::unlink(tmp.c_str());
    *why = what + ErrnoText(e);
    return false;
  };
  // A second name first (a hard link never replaces anything), then the fresh file takes the
  // first name over. Where hard links are refused, the damaged file is renamed, which leaves the
  // name empty for a moment.
  bool linked = false, moved = false;
  for (int n = 1; n < 100000 && !linked && !moved; ++n) {
    *aside = target + ".unreadable-" + std::to_string(n);
    if (::link(target.c_str(), aside->c_str()) == 0) {
      linked = true;
      break;
    }
    if (errno == EEXIST) continue;
      // No hard link here: rename, without replacing an existing file where that can be asked.
#if defined(RENAME_NOREPLACE)
    if (::renameat2(AT_FDCWD, target.c_str(), AT_FDCWD, aside->c_str(), RENAME_NOREPLACE) == 0) {
      moved = true;
      break;
    }
    if (errno == EEXIST) continue;
    if (errno != EINVAL && errno != ENOSYS) return fail(errno, "");
#endif
    struct stat taken;
    if (::lstat(aside->c_str(), &taken) == 0) continue;
    if (::rename(target.c_str(), aside->c_str()) != 0) return fail(errno, "");
    moved = true;
  }
  if (!linked && !moved) return fail(EEXIST, "no free name for it: ");
  if (::rename(tmp.c_str(), target.c_str()) != 0) {
    int e = errno;
    if (linked) ::unlink(aside->c_str());  // the damaged file still has its first name
    return fail(e, "");
  }
  int ignored = 0;
  SyncDirectory(target, &ignored);  // the file is kept either way; durability is a bonus here
  *released = *fd;
  *fd = fresh;
  return true;
}

// Writes `text` into a new temporary file beside `target` with the permissions `mode` and syncs
// it; its descriptor (open and locked) in *fd and its name in *tmp, or false with the reason,
// which starts with `failing` ("cannot save FILE"), in *error and nothing left behind.
bool WriteTemporary(const std::string& target, mode_t mode, const std::string& text,
                    const std::string& failing, int* fd, std::string* tmp, std::string* error) {
  *fd = CreateTemporary(target, mode, tmp);
  if (*fd < 0) {
    *error = failing + ": cannot create a temporary file beside it: " + ErrnoText(errno);
    return false;
  }
  if (!WriteAll(*fd, text) || ::fsync(*fd) != 0) {
    int e = errno;
    ::close(*fd);
    ::unlink(tmp->c_str());
    *error = failing + ": writing " + Shown(*tmp) + " failed: " + ErrnoText(e);
    return false;
  }
  return true;
}

}  // namespace

std::unique_ptr<LockedFile> LockedFile::Open(
    const std::string& path, const std::string& what,
    const std::function<bool(const std::string&, std::string*)>& parse,
    const std::string& startsEmpty, std::string* error) {
  std::string ignored;
  if (!error) error = &ignored;
  const std::string shown = what + " " + Shown(path);
  std::string target, why;
  if (!Resolve(path, &target, &why)) {
    *error = "cannot open " + shown + ": " + why;
    return nullptr;
  }

  // Open, check and lock the file; then make sure the name still shows the file that was
  // locked, since another store's save may have renamed a new file over it meanwhile.
  int fd = -1;
  for (int attempt = 0; fd < 0; ++attempt) {
    if (attempt == 100) {
      *error = shown + " keeps being replaced; cannot lock it";
      return nullptr;
    }
    // Non-blocking, so that opening a FIFO does not wait for a writer; no link is followed,
    // as the path is resolved already.
    fd = ::open(target.c_str(), O_RDONLY | O_CREAT | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EINTR) continue;
      *error = errno == EISDIR ? shown + " is a directory, not a regular file"
                               : "cannot open " + shown + ": " + ErrnoText(errno);
      return nullptr;
    }
    struct stat opened, named;
    if (::fstat(fd, &opened) != 0) {
      int e = errno;
      ::close(fd);
      *error = "cannot open " + shown + ": " + ErrnoText(e);
      return nullptr;
    }
    if (!S_ISREG(opened.st_mode)) {
      ::close(fd);
      *error = shown + " is " + KindOf(opened.st_mode) + ", not a regular file";
      return nullptr;
    }
    int e = 0;
    if (!Lock(fd, &e)) {
      ::close(fd);
      *error = e == EWOULDBLOCK ? shown + " is in use by another process"
                                : "cannot lock " + shown + ": " + ErrnoText(e);
      return nullptr;
    }
    if (::lstat(target.c_str(), &named) != 0 || !SameFile(opened, named)) {
      ::close(fd);
      fd = -1;
    }
  }
  std::unique_ptr<LockedFile> file(new LockedFile(path, target, fd));
  RemoveTemporaries(target);

  std::string text, fault;
  if (ReadAll(fd, &text, &fault) && parse(text, &fault)) return file;

  std::string aside;
  int damaged = -1;
  if (!KeepAside(target, &file->lockFd_, &damaged, &aside, &why)) {
    *error = shown + " cannot be read (" + fault + ") and cannot be kept aside: " + why;
    return nullptr;
  }
  file->Release(damaged);
  file->openWarning_ = shown + " could not be read (" + fault + "); it was kept as " +
                       Shown(aside) + " and " + startsEmpty;
  return file;
}

LockedFile::~LockedFile() {
  // Closing the last descriptor of a file releases its flock.
  if (lockFd_ >= 0) ::close(lockFd_);
  for (int fd : heldFds_) ::close(fd);
}

void LockedFile::Release(int fd) {
  // The lock is held until the count of names is read, so no hard link can be made unseen in
  // between; a file with no name left is reached by nobody else.
  struct stat st;
  if (::fstat(fd, &st) == 0 && st.st_nlink == 0) {
    ::close(fd);
    return;
  }
  heldFds_.push_back(fd);
}

bool LockedFile::Replace(const std::string& text, std::string* error) {
  const std::string shown = Shown(path_);
  struct stat current;
  mode_t mode = 0666 & ~0022;
  if (::fstat(lockFd_, &current) == 0) mode = current.st_mode;
  std::string tmp;
  int fd = -1;
  if (!WriteTemporary(target_, mode, text, "cannot save " + shown, &fd, &tmp, error)) return false;
  if (::rename(tmp.c_str(), target_.c_str()) != 0) {
    int e = errno;
    ::close(fd);
    ::unlink(tmp.c_str());
    *error = "cannot save " + shown + ": cannot replace it: " + ErrnoText(e);
    return false;
  }
  // The new file, locked before it took the name, now holds the lock for the store; the old
  // one keeps its lock while a hard link still leads to it.
  Release(lockFd_);
  lockFd_ = fd;
  int e = 0;
  if (!SyncDirectory(target_, &e)) {
    *error = "saved " + shown + " but cannot sync its directory " + Shown(DirectoryOf(target_)) +
             ": " + ErrnoText(e);
    return false;
  }
  return true;
}

std::unique_ptr<FileStore> FileStore::Open(const std::string& path, std::string* error) {
  std::unique_ptr<FileStore> store(new FileStore());
  FileStore* values = store.get();
  store->file_ = LockedFile::Open(
      path, "the preferences file",
      [values](const std::string& text, std::string* fault) {
        if (ParseStoreText(text, &values->values_, fault)) return true;
        values->values_.clear();
        return false;
      },
      "the preferences start empty", error);
  if (!store->file_) return nullptr;
  return store;
}

bool FileStore::Save() {
  std::vector<std::string> leftOut;
  const std::string text = StoreText(values_, &leftOut);
  if (!file_->Replace(text, &lastError_)) return false;
  if (!leftOut.empty()) {
    std::string names;
    for (size_t i = 0; i < leftOut.size() && i < 3; ++i) names += (i ? ", " : "") + leftOut[i];
    if (leftOut.size() > 3) names += " and " + std::to_string(leftOut.size() - 3) + " more";
    lastError_ = "cannot save " + names + " in " + Shown(file_->Path()) + "; the other values were saved";
    return false;
  }
  lastError_.clear();
  return true;
}

bool FileMeasurementStore::Open() {
  if (tried_) return static_cast<bool>(file_);
  tried_ = true;
  std::string error;
  Value* loaded = &loaded_;
  file_ = LockedFile::Open(
      path_, "the measurements file",
      [loaded](const std::string& text, std::string* fault) {
        return ParseMeasurementsText(text, loaded, fault);
      },
      "the run starts without the kept measurements", &error);
  if (!file_) {
    lastError_ = error;
    if (warn_) warn_(error + "; no measurement is kept in this run");
    return false;
  }
  if (!file_->OpenWarning().empty()) {
    loaded_ = Value::Null();
    if (warn_) warn_(file_->OpenWarning());
  }
  return true;
}

Value FileMeasurementStore::Load() { return Open() ? loaded_ : Value::Null(); }

bool FileMeasurementStore::Save(const Value& kept) {
  if (!Open()) return false;
  if (!file_->Replace(MeasurementsText(kept), &lastError_)) return false;
  lastError_.clear();
  return true;
}

bool WriteFileAtomically(const std::string& path, const std::string& text, std::string* error) {
  const std::string shown = Shown(path);
  const mode_t mask = ::umask(0);
  ::umask(mask);
  std::string tmp;
  int fd = -1;
  if (!WriteTemporary(path, 0666 & ~mask, text, "cannot write " + shown, &fd, &tmp, error)) return false;
  ::close(fd);
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    int e = errno;
    ::unlink(tmp.c_str());
    *error = "cannot write " + shown + ": cannot replace it: " + ErrnoText(e);
    return false;
  }
  int e = 0;
  SyncDirectory(path, &e);
  return true;
}

}  // namespace hs
