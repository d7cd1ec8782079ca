// The simulator's preference store: the values live in a JSON file.
//
//   {"values": {"snapAngle": {"type": "int", "value": 45}, ...}}
//
// One process writes a file at a time: `Open` takes an exclusive lock on `<path>.lock` and holds
// it for the store's life. A file that cannot be read is never overwritten: it is moved aside
// to `<path>.unreadable-N` and the store starts empty, with one line in `OpenWarning` saying so.
// `Save` replaces the file atomically, so a crash leaves either the old or the new contents.
#pragma once

#include <memory>
#include <string>

#include "platform/pref_store.h"

namespace hs {

class FileStore : public PrefStore {
 public:
  // Locks and reads `path`. Returns nullptr, with a one-line reason in *error, when another
  // process holds the file, the lock cannot be taken, or an unreadable file cannot be moved
  // aside. A missing file gives an empty store; the file is created by the first save.
  static std::unique_ptr<FileStore> Open(const std::string& path, std::string* error);

  // Releases the lock without saving: unsaved writes are lost, as in a crash.
  ~FileStore() override;
  FileStore(const FileStore&) = delete;
  FileStore& operator=(const FileStore&) = delete;

  // Writes every value to a temporary file beside the target, syncs it and renames it over the
  // target. On failure the old file stays as it was and the reason is in `LastError`.
  bool Save() override;

  // Empty, or one line telling that the file could not be read and where it was kept.
  const std::string& OpenWarning() const { return openWarning_; }
  const std::string& Path() const { return path_; }

 private:
  FileStore(std::string path, int lockFd) : path_(std::move(path)), lockFd_(lockFd) {}

  std::string path_;
  int lockFd_ = -1;
  std::string openWarning_;
};

}  // namespace hs
