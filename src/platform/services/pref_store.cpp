/*
 * Implements typed reads and held saves. A read gives the default when the key holds another type:
 * after SetInt, GetFloat yields 0.0f, as nothing is converted.
 */
#include "platform/services/pref_store.h"

namespace hs {

int32_t PrefStore::GetInt(const std::string& key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return 0;
  if (auto* v = std::get_if<int32_t>(&it->second)) return *v;
  return 0;
}

float PrefStore::GetFloat(const std::string& key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return 0.0f;
  if (auto* v = std::get_if<float>(&it->second)) return *v;
  return 0.0f;
}

std::string PrefStore::GetString(const std::string& key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return {};
  if (auto* v = std::get_if<std::string>(&it->second)) return *v;
  return {};
}

void PrefStore::RequestSave() {
  if (holds_ > 0) {
    saveAsked_ = true;
    return;
  }
  Save();
}

bool PrefStore::ReleaseSaves() {
  if (holds_ > 0) --holds_;
  if (holds_ > 0 || !saveAsked_) return true;
  // Cleared before saving, so a failed save is reported once and needs a new request to run again.
  saveAsked_ = false;
  return Save();
}

}  // namespace hs
