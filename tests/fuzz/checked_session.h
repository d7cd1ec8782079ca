// What the script harnesses share: the script in the input, read and checked as a host reads and
// checks it before a run, against a scene built for the checks once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "common/session.h"
#include "common/session_checks.h"
#include "common/strict_json.h"

namespace hs::fuzz {

[[noreturn]] inline void Finding(const char* what) {
  std::fprintf(stderr, "finding: %s\n", what);
  std::abort();
}

// The accepted script, or nothing with the fault (JSON) or the refusal (the script) filled in.
inline std::optional<Session> CheckedSession(const uint8_t* data, size_t size, JsonFault* fault,
                                             SessionError* error) {
  static const BindingCheck bindings = RegistryCheck();
  static const ControlCheck controls = ControlsCheck();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::optional<nlohmann::json> script = ReadStrictJson(text, fault);
  if (!script) return std::nullopt;
  DismantleOnExit dismantle(*script);
  return ParseSession(*script, "", bindings, error, controls);
}

}  // namespace hs::fuzz
