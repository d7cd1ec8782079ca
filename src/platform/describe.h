// The one description walk over the scene: what an object and a component say about
// themselves. The simulator's dumps and the browser's mirror are both built on it.
#pragma once

#include <functional>

#include "platform/engine.h"
#include "platform/value.h"

namespace hs {

// {"path", "active", "position", "rotation", "scale"} plus what the object shows, from its
// engine-layer components ("text" of a label, "visible" of a renderer, ...).
Value DescribeObject(const Engine& e, const SceneObject& obj);
// {"type", "object", "fields"}.
Value DescribeComponent(const Engine& e, const Component& c);
// Every object, depth first in child order (parents before children).
void ForEachObject(const Engine& e, const std::function<void(const SceneObject&)>& f);

}  // namespace hs
