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

void DescribeObject(const SceneObject& obj, ValueSink& out);
void DescribeComponent(const Component& c, ValueSink& out);
// An object's id as [slot, generation].
void WriteId(ValueSink& out, ObjectId id);
// The same as values (for tests and views that pick members out).
Value DescribeObject(const SceneObject& obj);
Value DescribeComponent(const Component& c);
// A component's declared fields as an object.
Value DescribeFields(const Component& c);
// Every object, depth first in child order (parents before children).
void ForEachObject(const Engine& e, const std::function<void(const SceneObject&)>& f);

}  // namespace hs
