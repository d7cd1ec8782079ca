// A template is a builder: a function that builds one object tree, with its components wired,
// under a given parent, in the template's own local placement. The scene configuration owns the
// templates; components receive them as fields and instantiate them through the engine.
#pragma once

#include <functional>
#include <string>

namespace hs {

class Engine;
class SceneObject;

struct Template {
  std::string name;
  std::function<SceneObject*(Engine&, SceneObject* parent)> build;
  explicit operator bool() const { return static_cast<bool>(build); }
};

}  // namespace hs
