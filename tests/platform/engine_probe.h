// Test components for the engine tests: a probe that writes every call it gets into a shared
// journal and can run a hook in any of its moments, and an idle component with no per-frame work.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/engine.h"
#include "platform/reflection/fields.h"

namespace hs::test_support {

using Journal = std::vector<std::string>;

class Probe : public Component {
  HS_COMPONENT(Probe)
 public:
  using Hook = std::function<void(Probe&)>;
  Probe(Journal* journal, std::string tag) : journal_(journal), tag_(std::move(tag)) {}

  void Awake() override { Call("Awake", onAwake); }
  void Start() override { Call("Start", onStart); }
  void FixedUpdate() override { Call("Fixed", onFixed); }
  void Update() override { Call("Update", onUpdate); }
  void LateUpdate() override { Call("Late", onLate); }
  void OnDestroy() override { Call("OnDestroy", onDestroy); }

  const std::string& tag() const { return tag_; }
  void Note(const std::string& what) { journal_->push_back(tag_ + "." + what); }

  Hook onAwake, onStart, onFixed, onUpdate, onLate, onDestroy;
  Probe* peer = nullptr;  // wiring a template sets after adding the component

 private:
  void Call(const char* moment, const Hook& hook) {
    journal_->push_back(tag_ + "." + moment);
    if (!hook) return;
    // The hook may destroy this probe: run a copy, and touch nothing of this object after it.
    Hook run = hook;
    run(*this);
  }
  Journal* journal_;
  std::string tag_;
};

inline HS_DEFINE_COMPONENT(Probe)
inline void Probe::Declare(ClassBuilder<Probe>& c) { c.HS_FIELD(tag); }

class Idle : public Component {
  HS_COMPONENT_WITHOUT_FIELDS(Idle)
};

// The entries of `journal` that start with `tag` + ".".
inline Journal EntriesOf(const Journal& journal, const std::string& tag) {
  Journal out;
  for (const auto& e : journal)
    if (e.rfind(tag + ".", 0) == 0) out.push_back(e);
  return out;
}

}  // namespace hs::test_support
