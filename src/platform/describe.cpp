/*
 * Turns live scene objects and components into Value trees and walks the whole scene for callers.
 * Object descriptions flatten what platform components show into the object's own keys, while a
 * component description keeps its fields nested.
 */
#include "platform/describe.h"

namespace hs {

Value DescribeObject(const Engine& e, const SceneObject& obj) {
  Value v = Value::Object();
  v.Set("path", Value::String(e.PathOf(&obj)));
  v.Set("active", Value::Bool(obj.ActiveSelf()));
  v.Set("position", Value::Vec(obj.Position()));
  v.Set("rotation", Value::Rotation(obj.Rotation()));
  // The local scale, although position and rotation above are world values.
  v.Set("scale", Value::Vec(obj.LocalScale()));
  for (const auto& c : obj.Components()) {
    // Other components are left out here; DescribeComponent takes either kind.
    if (!c->IsPlatformComponent()) continue;
    Value shows = Value::Object();
    c->Describe(shows);
    for (const auto& [k, field] : shows.Members()) v.Set(k, field);
  }
  return v;
}

Value DescribeComponent(const Engine& e, const Component& c) {
  Value v = Value::Object();
  v.Set("type", Value::String(c.TypeName()));
  v.Set("object", Value::String(e.PathOf(&c.object())));
  Value fields = Value::Object();
  c.Describe(fields);
  v.Set("fields", std::move(fields));
  return v;
}

namespace {
// Visits inactive objects too. `f` must not add or remove siblings of the object it is given, as
// the caller is still iterating over that list.
void Walk(const SceneObject& o, const std::function<void(const SceneObject&)>& f) {
  f(o);
  for (const auto& c : o.Children()) Walk(*c, f);
}
}  // namespace

void ForEachObject(const Engine& e, const std::function<void(const SceneObject&)>& f) {
  for (const auto& r : e.Roots()) Walk(*r, f);
}

}  // namespace hs
