// The store of a run after the first run's tutorial: the scene releases the hand menu and the
// tools within its first frame, so that the benchmarks measure the tools and the menu at work.
#pragma once

#include <memory>

#include "platform/services/pref_store.h"

namespace hs::bench {

inline std::unique_ptr<PrefStore> LaterRunStore() {
  auto store = std::make_unique<MemoryPrefStore>();
  store->SetInt("tutorialComplete", 1);
  return store;
}

}  // namespace hs::bench
