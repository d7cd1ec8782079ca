/*
 * Loads an option from the preference store, seeding the store with the default when the key is
 * absent, and later writes each accepted change back before telling listeners.
 */
#include "settings/setting.h"

#include "platform/core/log.h"

namespace hs {

namespace {
bool KnownTag(const std::string& t) {
  return t == "bool" || t == "int" || t == "float" || t == "string" || t == "color";
}
}  // namespace

Setting::Setting(PrefStore& store, std::string type, std::string name, Boxed defaultValue)
    : Type(std::move(type)), Name(std::move(name)), DefaultValue(std::move(defaultValue)),
      store_(&store) {
  // Set first because ReturnValue may call WritePrefs, which writes Value.
  Value = DefaultValue;
  Value = ReturnValue();
}

Boxed Setting::ReturnPrefs() const {
  if (!KnownTag(Type)) {
    Log("Setting \"" + Name + "\": nothing could be returned for type \"" + Type + "\"");
    return std::monostate{};
  }
  return prefs::Load(*store_, Type, Name);
}

Boxed Setting::ReturnValue() {
  if (store_->HasKey(Name)) return ReturnPrefs();
  Log("Setting \"" + Name + "\" has not been set before; storing and returning its default");
  WritePrefs();
  return DefaultValue;
}

bool Setting::WritePrefs() { return prefs::Store(*store_, Type, Name, Value); }

bool Setting::SetValue(Boxed val) {
  if (!store_) return false;
  Boxed old = Value;
  // Assigned before the write because WritePrefs reads Value; a refused write puts the old value
  // back and raises no event.
  Value = std::move(val);
  if (!WritePrefs()) {
    Value = std::move(old);
    return false;
  }
  Updated.Invoke();
  return true;
}

}  // namespace hs
