// Fuzzes the session script reader with every check a host makes before a run: the strict JSON
// reader, the script's shape, the limits, the bindings and controls of a scene, the report's cap.
// A script is either refused with one line that says why, or accepted within every limit.
#include <string>

#include "checked_session.h"

using hs::fuzz::Finding;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  hs::JsonFault fault;
  hs::SessionError error;
  std::optional<hs::Session> s = hs::fuzz::CheckedSession(data, size, &fault, &error);
  if (!s) {
    const std::string message = fault.reason.empty() ? error.Message() : fault.reason;
    if (message.empty() || message.find('\n') != std::string::npos)
      Finding("a refusal that is not one line");
    return 0;
  }
  // An accepted script holds every limit, as the runner checks again, in time order.
  if (hs::CheckLimits(*s)) Finding("an accepted script outside the limits");
  const double until = s->EffectiveUntil();
  if (!(until >= 0 && until <= hs::kMaxRunSeconds)) Finding("a run longer than a day");
  for (size_t i = 1; i < s->events.size(); ++i)
    if (s->events[i].at < s->events[i - 1].at) Finding("events out of time order");
  if (std::optional<hs::SessionError> big = hs::CheckReportSize(*s, 1 << 17))
    if (big->field.empty()) Finding("a report refusal that names no dump");
  return 0;
}
