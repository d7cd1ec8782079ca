#include "sim/file_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>

#include "sim/strict_json.h"

namespace hs {
namespace {

using nlohmann::json;

std::string ErrnoText(int e) { return std::strerror(e); }

// Messages go to one line of the console and the debug log.
std::string OneLine(std::string s) {
  for (char& c : s) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return s;
}

// The float nearest to `d`, as the conversion rounds it; nullopt when that is not a finite float.
// Values between FLT_MAX and the point halfway to 2^128 round down to FLT_MAX.
std::optional<float> ToFloat(double d) {
  constexpr double kOverflow = 0x1.ffffffp127;
  constexpr double kMax = std::numeric_limits<float>::max();
  if (!std::isfinite(d) || std::fabs(d) >= kOverflow) return std::nullopt;
  if (d > kMax) return static_cast<float>(kMax);
  if (d < -kMax) return static_cast<float>(-kMax);
  return static_cast<float>(d);
}

// The shortest decimal text that reads back (as a double, then rounded to float) to exactly `v`.
// Whole numbers come out without a fraction ("1"); -0 keeps its sign with "-0.0", since "-0"
// reads as the integer 0.
std::string FormatFloat(float v) {
  if (v == 0.0f) return std::signbit(v) ? "-0.0" : "0";
  char buf[48];
  std::string text;
  for (int precision = 1; precision <= 9; ++precision) {
    auto r = std::to_chars(buf, buf + sizeof buf, static_cast<double>(v),
                           std::chars_format::general, precision);
    text.assign(buf, r.ptr);
    double back = 0;
    std::from_chars(text.data(), text.data() + text.size(), back);
    std::optional<float> f = ToFloat(back);
    if (f && std::bit_cast<uint32_t>(*f) == std::bit_cast<uint32_t>(v)) break;
  }
  return text;
}

// The whole JSON text for `values`, keys in order, two spaces per level. Fails for values
// JSON cannot hold (a float that is not finite, text that is not UTF-8).
bool Serialize(const std::map<std::string, PrefValue>& values, std::string* out,
               std::string* error) {
  std::string text = "{\n  \"values\": {";
  bool first = true;
  for (const auto& [key, value] : values) {
    std::string type, literal;
    try {
      if (auto* i = std::get_if<int32_t>(&value)) {
        type = "int";
        literal = std::to_string(*i);
      } else if (auto* f = std::get_if<float>(&value)) {
        type = "float";
        if (!std::isfinite(*f)) {
          *error = "the float value of " + Quoted(key) + " is not a finite number";
          return false;
        }
        literal = FormatFloat(*f);
      } else {
        type = "string";
        literal = json(std::get<std::string>(value)).dump();
      }
      text += first ? "\n    " : ",\n    ";
      first = false;
      text += json(key).dump() + ": {\n      \"type\": \"" + type +
              "\",\n      \"value\": " + literal + "\n    }";
    } catch (const json::exception&) {
      *error = "the key or text value " + Quoted(key) + " is not valid UTF-8";
      return false;
    }
  }
  text += first ? "}\n}\n" : "\n  }\n}\n";
  *out = std::move(text);
  return true;
}

enum class ReadResult { kMissing, kRead, kFailed };

ReadResult ReadWhole(const std::string& path, std::string* out, std::string* fault) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return ReadResult::kMissing;
    *fault = "cannot open it: " + ErrnoText(errno);
    return ReadResult::kFailed;
  }
  out->clear();
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *fault = "cannot read it: " + ErrnoText(errno);
      ::close(fd);
      return ReadResult::kFailed;
    }
    if (n == 0) break;
    out->append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return ReadResult::kRead;
}

// Checks the shape of the file and takes its values; false with the fault otherwise.
bool ParseValues(const std::string& text, std::map<std::string, PrefValue>* values,
                 std::string* fault) {
  JsonFault jsonFault;
  std::optional<json> parsed = ReadStrictJson(text, &jsonFault);
  if (!parsed) {
    *fault = jsonFault.field.empty() ? "invalid JSON: " + jsonFault.reason
                                     : jsonFault.field + " " + jsonFault.reason;
    return false;
  }
  const json& root = *parsed;
  if (!root.is_object()) {
    *fault = "the top level is not an object";
    return false;
  }
  for (const auto& [key, unused] : root.items()) {
    if (key != "values") {
      *fault = "unexpected top-level field " + Quoted(key);
      return false;
    }
  }
  auto it = root.find("values");
  if (it == root.end() || !it->is_object()) {
    *fault = "there is no \"values\" object";
    return false;
  }
  std::map<std::string, PrefValue> read;
  for (const auto& [key, entry] : it->items()) {
    std::string where = "entry " + Quoted(key);
    if (!entry.is_object()) {
      *fault = where + " is not an object";
      return false;
    }
    for (const auto& [field, unused] : entry.items()) {
      if (field != "type" && field != "value") {
        *fault = where + " has an unexpected field " + Quoted(field);
        return false;
      }
    }
    auto type = entry.find("type");
    auto value = entry.find("value");
    if (type == entry.end() || value == entry.end()) {
      *fault = where + " lacks \"type\" or \"value\"";
      return false;
    }
    if (!type->is_string()) {
      *fault = where + " has a type that is not a text";
      return false;
    }
    const std::string& tag = type->get_ref<const std::string&>();
    if (tag == "int") {
      if (!value->is_number_integer()) {
        *fault = where + " is an int but its value is not a whole number";
        return false;
      }
      bool fits = value->is_number_unsigned()
                      ? value->get<uint64_t>() <= uint64_t{INT32_MAX}
                      : value->get<int64_t>() >= INT32_MIN && value->get<int64_t>() <= INT32_MAX;
      if (!fits) {
        *fault = where + " is an int but its value " + value->dump() + " is outside 32 bits";
        return false;
      }
      read[key] = static_cast<int32_t>(value->get<int64_t>());
    } else if (tag == "float") {
      if (!value->is_number()) {
        *fault = where + " is a float but its value is not a number";
        return false;
      }
      std::optional<float> f = ToFloat(value->get<double>());
      if (!f) {
        *fault = where + " is a float but its value " + value->dump() + " is not a finite float";
        return false;
      }
      read[key] = *f;
    } else if (tag == "string") {
      if (!value->is_string()) {
        *fault = where + " is a string but its value is not a text";
        return false;
      }
      read[key] = value->get<std::string>();
    } else {
      *fault = where + " has the unknown type " + Quoted(tag);
      return false;
    }
  }
  *values = std::move(read);
  return true;
}

// Moves `path` to the first free `<path>.unreadable-N`, never replacing an existing file.
bool KeepAside(const std::string& path, std::string* aside, std::string* error) {
  for (int n = 1; n < 100000; ++n) {
    std::string candidate = path + ".unreadable-" + std::to_string(n);
#if defined(RENAME_NOREPLACE)
    if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, candidate.c_str(), RENAME_NOREPLACE) == 0) {
      *aside = candidate;
      return true;
    }
    if (errno == EEXIST) continue;
    if (errno != EINVAL && errno != ENOSYS) {
      *error = ErrnoText(errno);
      return false;
    }
#endif
    // No exclusive rename here; we hold the lock, so only a foreign process could race us.
    struct stat st;
    if (::lstat(candidate.c_str(), &st) == 0) continue;
    if (::rename(path.c_str(), candidate.c_str()) == 0) {
      *aside = candidate;
      return true;
    }
    *error = ErrnoText(errno);
    return false;
  }
  *error = "no free name for it";
  return false;
}

std::string DirectoryOf(const std::string& path) {
  std::string dir = std::filesystem::path(path).parent_path().string();
  return dir.empty() ? "." : dir;
}

}  // namespace

std::unique_ptr<FileStore> FileStore::Open(const std::string& path, std::string* error) {
  std::string ignored;
  if (!error) error = &ignored;
  std::string lockPath = path + ".lock";
  int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) {
    *error = OneLine("cannot open the lock file " + lockPath + ": " + ErrnoText(errno));
    return nullptr;
  }
  int rc;
  do {
    rc = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    int e = errno;
    ::close(fd);
    *error =
        OneLine(e == EWOULDBLOCK ? "the preferences file " + path + " is in use by another process"
                                 : "cannot lock " + lockPath + ": " + ErrnoText(e));
    return nullptr;
  }
  std::unique_ptr<FileStore> store(new FileStore(path, fd));

  std::string text, fault;
  ReadResult r = ReadWhole(path, &text, &fault);
  if (r == ReadResult::kMissing) return store;
  if (r == ReadResult::kRead && ParseValues(text, &store->values_, &fault)) return store;

  std::string aside, reason;
  if (!KeepAside(path, &aside, &reason)) {
    *error = OneLine("the preferences file " + path + " cannot be read (" + fault +
                     ") and cannot be kept aside: " + reason);
    return nullptr;
  }
  store->openWarning_ = OneLine("the preferences file " + path + " could not be read (" + fault +
                                "); it was kept as " + aside + " and the preferences start empty");
  return store;
}

FileStore::~FileStore() {
  if (lockFd_ >= 0) ::close(lockFd_);  // closing the last descriptor releases the flock
}

bool FileStore::Save() {
  std::string text, error;
  if (!Serialize(values_, &text, &error)) {
    lastError_ = OneLine("cannot save " + path_ + ": " + error);
    return false;
  }

  static int counter = 0;
  std::string tmp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    tmp = path_ + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    lastError_ = OneLine("cannot save " + path_ +
                         ": cannot create a temporary file beside it: " + ErrnoText(errno));
    return false;
  }
  FILE* f = ::fdopen(fd, "w");
  if (!f) {
    int e = errno;
    ::close(fd);
    ::unlink(tmp.c_str());
    lastError_ = OneLine("cannot save " + path_ + ": " + ErrnoText(e));
    return false;
  }
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size() && std::fflush(f) == 0 &&
            ::fsync(::fileno(f)) == 0;
  int e = errno;
  if (std::fclose(f) != 0 && ok) {
    ok = false;
    e = errno;
  }
  if (!ok) {
    ::unlink(tmp.c_str());
    lastError_ = OneLine("cannot save " + path_ + ": writing " + tmp + " failed: " + ErrnoText(e));
    return false;
  }
  if (::rename(tmp.c_str(), path_.c_str()) != 0) {
    e = errno;
    ::unlink(tmp.c_str());
    lastError_ = OneLine("cannot save " + path_ + ": cannot replace it: " + ErrnoText(e));
    return false;
  }
  // The rename is durable once the directory is synced.
  std::string dir = DirectoryOf(path_);
  int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0 || (::fsync(dirFd) != 0 && errno != EINVAL)) {
    e = errno;
    if (dirFd >= 0) ::close(dirFd);
    lastError_ =
        OneLine("saved " + path_ + " but cannot sync its directory " + dir + ": " + ErrnoText(e));
    return false;
  }
  ::close(dirFd);
  lastError_.clear();
  return true;
}

}  // namespace hs
