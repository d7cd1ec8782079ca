// Fuzzes the preference store's text reader, and what it takes with the writer: a text the
// reader accepts is written out whole and reads back to the same values, every float with the
// same bits, and writing that again gives the same text.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "common/store_text.h"

namespace {

[[noreturn]] void Finding(const char* what) {
  std::fprintf(stderr, "finding: %s\n", what);
  std::abort();
}

bool SameBits(const hs::PrefValue& a, const hs::PrefValue& b) {
  if (a.index() != b.index()) return false;
  if (const float* f = std::get_if<float>(&a)) {
    const float g = std::get<float>(b);
    return std::memcmp(f, &g, sizeof g) == 0;
  }
  return a == b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::map<std::string, hs::PrefValue> values;
  std::string fault;
  if (!hs::ParseStoreText(text, &values, &fault)) {
    if (fault.empty()) Finding("a refusal without a reason");
    return 0;
  }
  std::vector<std::string> leftOut;
  const std::string written = hs::StoreText(values, &leftOut);
  if (!leftOut.empty()) Finding("a value the reader took that the writer leaves out");
  std::map<std::string, hs::PrefValue> back;
  if (!hs::ParseStoreText(written, &back, &fault)) Finding("the writer's text does not read back");
  if (back.size() != values.size()) Finding("a value lost in the round trip");
  for (const auto& [key, value] : values) {
    auto it = back.find(key);
    if (it == back.end() || !SameBits(value, it->second)) Finding("a value changed in the round trip");
  }
  if (hs::StoreText(back, &leftOut) != written) Finding("a second write differs");
  return 0;
}
