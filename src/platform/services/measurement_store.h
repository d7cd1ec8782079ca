// The store of the measurements kept in the room across runs: one value, which the app builds and
// reads back, kept by the host beside the preference store (a file next to the simulator's store
// file; a localStorage entry of its own in the browser; memory in tests).
//
// The value crosses as it is: the host writes it with the one JSON writer and reads its text back
// with its own JSON reader, the one the preference store's text goes through (strict, with the
// faults said by line and column), so the system itself reads no JSON. A text the host cannot
// read, or whose shape the app refuses (`App`'s check), is kept aside by the host as a damaged
// preference store is, said in one line, and reads as nothing kept.
#pragma once

#include <string>

#include "platform/reflection/value.h"

namespace hs {

class MeasurementStore {
 public:
  virtual ~MeasurementStore() = default;

  // What the last run kept; null when nothing is kept (none yet, or a text kept aside).
  virtual Value Load() = 0;
  // Keeps `kept` in place of what was kept. Returns false (and leaves what was kept as it was)
  // when it could not be written; the reason is in `LastError`.
  virtual bool Save(const Value& kept) = 0;
  const std::string& LastError() const { return lastError_; }

 protected:
  std::string lastError_;
};

// Keeps the value in memory, for tests and a host without storage.
class MemoryMeasurementStore : public MeasurementStore {
 public:
  Value Load() override { return kept; }
  bool Save(const Value& v) override {
    kept = v;
    ++saves;
    return true;
  }
  Value kept;
  int saves = 0;
};

}  // namespace hs
