// The simulator's preference store: the values live in a JSON file.
//
//   {"values": {"snapAngle": {"type": "int", "value": 45}, ...}}
//
// One process uses a file at a time: `Open` follows the path to the real file (through any
// symbolic links) and takes an exclusive lock on that file itself, so every name of it (a link,
// another spelling, a hard link) is refused while the store is open. A save writes a new file
// beside the old one, locks it, and renames it over the old one, so the lock always sits on the
// file the path names, and a crash leaves either the old or the new contents. The file a save
// replaced stays locked for as long as the store is open when another name (a hard link) still
// leads to it, so that name is refused for the whole run too, not only until the first save.
//
// A file that cannot be read is never overwritten: it is kept as `<file>.unreadable-N`, the store
// starts empty, and `OpenWarning` says so in one line.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/services/measurement_store.h"
#include "platform/services/pref_store.h"

namespace hs {

// One file a run holds for itself and replaces atomically, with damaged contents kept aside: what
// the preference store and the kept measurements share (the mechanism described above).
class LockedFile {
 public:
  // Locks and reads `path`; `parse` takes its text and returns false with the fault when it
  // cannot be read. `what` names the file in messages ("the preferences file"), `startsEmpty`
  // ends the warning of a file kept aside ("the preferences start empty"). Returns nullptr with a
  // one-line reason in *error as FileStore::Open says.
  static std::unique_ptr<LockedFile> Open(const std::string& path, const std::string& what,
                                          const std::function<bool(const std::string&, std::string*)>& parse,
                                          const std::string& startsEmpty, std::string* error);
  // Releases the lock without writing anything.
  ~LockedFile();
  LockedFile(const LockedFile&) = delete;
  LockedFile& operator=(const LockedFile&) = delete;

  // Writes `text` to a temporary file beside the real file, with that file's permissions, syncs
  // it and renames it over the real file; on a failure the old file stays as it was and the
  // reason is in *error.
  bool Replace(const std::string& text, std::string* error);

  // Empty, or one line telling that the file could not be read and where it was kept.
  const std::string& OpenWarning() const { return openWarning_; }
  const std::string& Path() const { return path_; }      // as given
  const std::string& Target() const { return target_; }  // the real file, links resolved

 private:
  LockedFile(std::string path, std::string target, int lockFd)
      : path_(std::move(path)), target_(std::move(target)), lockFd_(lockFd) {}

  // Closes `fd`, a file this store held, unless another name still leads to it: then it stays
  // open and locked until the store closes.
  void Release(int fd);

  std::string path_, target_;
  int lockFd_ = -1;  // the open real file, holding the lock
  std::vector<int> heldFds_;  // earlier files of the store that other names still lead to
  std::string openWarning_;
};

class FileStore : public PrefStore {
 public:
  // Locks and reads `path`. Only a regular file is a store; a missing one is created empty (an
  // empty file is an empty store). Temporaries of saves that were killed midway are removed.
  // Returns nullptr, with a one-line reason in *error, when the path names something else than
  // a regular file, another store holds the file, or the file cannot be opened, locked or (when
  // unreadable) kept aside.
  static std::unique_ptr<FileStore> Open(const std::string& path, std::string* error);

  // Writes the values to a temporary file beside the real file, with that file's permissions,
  // syncs it and renames it over the real file. A value the file cannot hold (a float that is not
  // finite, a key or text that is not UTF-8) is left out and named in `LastError`, and the save
  // returns false, but every other value is saved. On any other failure the old file stays as
  // it was and the reason is in `LastError`.
  bool Save() override;

  // Empty, or one line telling that the file could not be read and where it was kept.
  const std::string& OpenWarning() const { return file_->OpenWarning(); }
  const std::string& Path() const { return file_->Path(); }
  const std::string& Target() const { return file_->Target(); }

 private:
  FileStore() = default;
  std::unique_ptr<LockedFile> file_;
};

// The measurements kept across runs in `FILE.measurements` beside the store file FILE, in the
// kept measurements' text (common/measurements_text.h), held as the store's file is. The file is
// opened at first use (no run that keeps nothing touches it): a missing one is created empty, a
// damaged one is kept aside as `FILE.measurements.unreadable-N` and the run starts without it;
// `warn` gets the one line that says so, and any reason the file cannot be used at all.
class FileMeasurementStore : public MeasurementStore {
 public:
  FileMeasurementStore(std::string path, std::function<void(const std::string&)> warn)
      : path_(std::move(path)), warn_(std::move(warn)) {}
  Value Load() override;
  bool Save(const Value& kept) override;
  const std::string& Path() const { return path_; }

 private:
  // Opens the file once; false when it cannot be used.
  bool Open();
  std::string path_;
  std::function<void(const std::string&)> warn_;
  std::unique_ptr<LockedFile> file_;
  bool tried_ = false;
  Value loaded_;
};

// Writes `text` to `path` as a save replaces the store's file (a temporary beside it, synced,
// renamed over it), so that a reader sees the old or the new whole; false with the reason.
bool WriteFileAtomically(const std::string& path, const std::string& text, std::string* error);

}  // namespace hs
