// Fuzzes a short run: a script the checks accept is played for a few frames on a scene of its
// own (a store in memory, no report), as the simulator plays it. Any crash, leak, sanitizer fault
// or hang is a finding, and so is a run that ends other than done or incomplete.
#include <sstream>

#include "checked_session.h"
#include "sim/runner.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  hs::JsonFault fault;
  hs::SessionError error;
  std::optional<hs::Session> s = hs::fuzz::CheckedSession(data, size, &fault, &error);
  if (!s) return -1;  // refused before any run: not kept in the corpus
  s->storePath.reset();  // the store stays in memory: nothing is written to disk
  std::ostringstream sink;
  hs::RunOptions options;
  options.maxFrames = 100;
  options.out = &sink;
  options.err = &sink;
  const int status = hs::RunSession(*s, options);
  if (status != hs::kExitDone && status != hs::kExitIncomplete) {
    std::fprintf(stderr, "%s", sink.str().c_str());
    hs::fuzz::Finding("a run that ended with neither done nor incomplete");
  }
  return 0;
}
