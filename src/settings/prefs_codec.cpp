/*
 * Converts between boxed values and the preference store, with a type tag choosing whether the
 * store's integer, float or text calls are used. Load and Store mirror each other. Colours travel
 * as text: EncodeColor on the way in, ReadColor and ParseHtmlColor on the way out.
 */
#include "settings/prefs_codec.h"

#include "platform/maths/format.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace hs::prefs {

std::string EncodeColor(Color c) { return ColorHex(c.r, c.g, c.b, c.a); }

std::optional<Color> ParseHtmlColor(const std::string& text) {
  if (text.empty() || text[0] != '#') return std::nullopt;
  std::string hex = text.substr(1);
  if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
  // Alpha starts at 255 because six digits fill just the first three slots: "#FF8000" gives 255,
  // 128, 0, 255, so red 1, green about 0.502, blue 0 and alpha 1.
  unsigned v[4] = {0, 0, 0, 255};
  for (size_t i = 0; i < hex.size() / 2; ++i) {
    unsigned byte = 0;
    for (size_t k = 0; k < 2; ++k) {
      char ch = hex[i * 2 + k];
      int d;
      if (ch >= '0' && ch <= '9') d = ch - '0';
      else if (ch >= 'a' && ch <= 'f') d = ch - 'a' + 10;
      else if (ch >= 'A' && ch <= 'F') d = ch - 'A' + 10;
      else return std::nullopt;
      byte = byte * 16 + static_cast<unsigned>(d);
    }
    v[i] = byte;
  }
  return Color(v[0] / 255.0f, v[1] / 255.0f, v[2] / 255.0f, v[3] / 255.0f);
}

// A missing key reads as empty text, so the parser gets a bare "#", rejects its length and leaves
// c transparent black.
Color ReadColor(const PrefStore& store, const std::string& key) {
  Color c(0, 0, 0, 0);
  if (auto parsed = ParseHtmlColor("#" + store.GetString(key))) c = *parsed;
  return c;
}

Boxed Load(const PrefStore& store, const std::string& type, const std::string& key) {
  if (type == "bool") return store.GetInt(key) != 0;
  if (type == "int") return store.GetInt(key);
  if (type == "float") return store.GetFloat(key);
  if (type == "string") return store.GetString(key);
  if (type == "color") return ReadColor(store, key);
  return std::monostate{};
}

bool Store(PrefStore& store, const std::string& type, const std::string& key, const Boxed& value) {
  // get_if gives null unless the variant holds exactly the requested type. Nothing is converted,
  // so an int32_t under "float" is refused before any write or save.
  auto mismatch = [&](auto* p) { return p == nullptr; };
  if (type == "bool") {
    const bool* b = std::get_if<bool>(&value);
    if (mismatch(b)) return false;
    store.SetInt(key, *b ? 1 : 0);
  } else if (type == "int") {
    const int32_t* i = std::get_if<int32_t>(&value);
    if (mismatch(i)) return false;
    store.SetInt(key, *i);
  } else if (type == "float") {
    const float* f = std::get_if<float>(&value);
    if (mismatch(f)) return false;
    store.SetFloat(key, *f);
  } else if (type == "string") {
    const std::string* s = std::get_if<std::string>(&value);
    if (mismatch(s)) return false;
    store.SetString(key, *s);
  } else if (type == "color") {
    const Color* c = std::get_if<Color>(&value);
    if (mismatch(c)) return false;
    store.SetString(key, EncodeColor(*c));
  }
  store.RequestSave();
  return true;
}

}  // namespace hs::prefs
