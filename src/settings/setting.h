// One self-persisting option: type tag, key, default, current value and a change event.
//
// On construction it reads its value from the store, or, when the key has never been written,
// logs that the default is stored, stores it (with a save) and uses it. A value type: a copy
// keeps the same store and a copy of the event's listeners.
#pragma once

#include <string>

#include "platform/core/event.h"
#include "platform/services/pref_store.h"
#include "settings/prefs_codec.h"

namespace hs {

struct Setting {
  std::string Type;
  std::string Name;
  Boxed DefaultValue;
  Boxed Value;
  ChangeEvent Updated;

  Setting() = default;
  Setting(PrefStore& store, std::string type, std::string name, Boxed defaultValue);

  // Value := val, then written under Name by Type (with a save), then Updated is raised.
  // A value of another type than the tag's changes nothing and returns false.
  bool SetValue(Boxed val);
  const Boxed& GetValue() const { return Value; }
  const std::string& GetName() const { return Name; }

 private:
  Boxed ReturnValue();
  Boxed ReturnPrefs() const;
  bool WritePrefs();
  PrefStore* store_ = nullptr;
};

}  // namespace hs
