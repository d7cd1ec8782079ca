// A store as the first run's tutorial leaves it: a scene built on it takes the later-run path at
// start-up, which releases the hand menu and the tools within the first frame. Tests of the tools
// and the menu start from it; the first run has tests of its own.
#pragma once

#include <memory>

#include "platform/services/pref_store.h"

namespace hs {

inline std::unique_ptr<MemoryPrefStore> LaterRunStore() {
  auto store = std::make_unique<MemoryPrefStore>();
  store->SetInt("tutorialComplete", 1);
  return store;
}

}  // namespace hs
