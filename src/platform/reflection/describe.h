// The one description walk over the scene: what an object and a component say about
// themselves. The simulator's dumps and a renderer's mirror are both built on it.
//
// An object's description: {"id": [slot, generation], "path", "parent" (its id, or null),
// "active" (its own flag), "activeInHierarchy", "position", "rotation", "scale" (all three in
// world space; the scale is the lossy world scale), then one member per engine-layer component
// that shows something ("label", "renderer", "mesh", "line", "image", "panel", "audio"), each
// with that component's declared fields}. A system component's description: {"type", "object",
// "fields"}.
#pragma once

#include <functional>

#include "platform/core/engine.h"
#include "platform/reflection/value.h"

namespace hs {

Value DescribeObject(const SceneObject& obj);
// The part of an object's description that a move changes: "position", "rotation", "scale".
Value DescribePose(const SceneObject& obj);
Value DescribeComponent(const Component& c);
Value IdValue(ObjectId id);
// Every object, depth first in child order (parents before children).
void ForEachObject(const Engine& e, const std::function<void(const SceneObject&)>& f);

}  // namespace hs
