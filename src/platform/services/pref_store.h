// The preference store: integer, float and text values by key.
//
// A write is visible to reads at once and becomes durable at the next `Save`. Reading a
// missing key yields 0, 0.0f or the empty text. Hosts provide the storage behind it (a file in
// the simulator, localStorage in the browser); `MemoryPrefStore` keeps everything in memory.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>

namespace hs {

// One stored value; the alternative is the value's type in the store.
using PrefValue = std::variant<int32_t, float, std::string>;

class PrefStore {
 public:
  virtual ~PrefStore() = default;

  int32_t GetInt(const std::string& key) const;
  float GetFloat(const std::string& key) const;
  std::string GetString(const std::string& key) const;
  bool HasKey(const std::string& key) const { return values_.count(key) != 0; }

  void SetInt(const std::string& key, int32_t v) { values_[key] = v; }
  void SetFloat(const std::string& key, float v) { values_[key] = v; }
  void SetString(const std::string& key, std::string v) { values_[key] = std::move(v); }
  // A value of whichever type it holds.
  void Set(const std::string& key, PrefValue v) { values_[key] = std::move(v); }
  void DeleteAll() { values_.clear(); }

  // Makes every write so far durable. Returns false (and leaves the durable copy as it was)
  // when the storage could not be written; the reason is in `LastError`.
  virtual bool Save() { return true; }
  const std::string& LastError() const { return lastError_; }

  // A save as the app asks for one: a Save at once, unless saves are held. While they are held
  // (the engine holds them for the length of each frame) the request is noted, and the end of
  // the outermost hold saves once for every request made within it. A crash before that end
  // loses the writes since the last save that was written, as it always does.
  void RequestSave();
  void HoldSaves() { ++holds_; }
  // Ends a hold. At the end of the outermost one with a save asked for, saves; false when that
  // save failed.
  bool ReleaseSaves();

  // Everything the app sees now, in key order.
  const std::map<std::string, PrefValue>& Values() const { return values_; }

 protected:
  std::map<std::string, PrefValue> values_;
  std::string lastError_;

 private:
  int holds_ = 0;
  bool saveAsked_ = false;
};

// Keeps its values in memory; `durable` is what the last save made durable, so tests can tell
// saved from unsaved writes.
class MemoryPrefStore : public PrefStore {
 public:
  bool Save() override {
    durable = values_;
    ++saves;
    return true;
  }
  std::map<std::string, PrefValue> durable;
  int saves = 0;
};

}  // namespace hs
