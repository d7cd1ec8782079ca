/*
 * Keeps the one current-log pointer, unowned and null until one is set.
 */
#include "platform/core/log.h"

namespace hs {
namespace {
DebugLog* g_log = nullptr;
}
DebugLog* CurrentLog() { return g_log; }
void SetCurrentLog(DebugLog* log) { g_log = log; }
}  // namespace hs
