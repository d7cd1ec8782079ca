// A frame with the hand menu shown and both rays cast against it (the right one resting on a
// button), against the same frame with the menu hidden.
#include <benchmark/benchmark.h>

#include <memory>

#include "app/app.h"
#include "later_run.h"
#include "platform/core/engine.h"
#include "platform/core/scene_object.h"

namespace {

constexpr double kFrame = 1.0 / 72;

void BM_FrameWithTheMenu(benchmark::State& state) {
  const bool shown = state.range(0) != 0;
  hs::Engine e{hs::bench::LaterRunStore()};
  auto app = hs::BuildApp(e);
  hs::Headset& h = e.headset();
  h.controllers[0].pose = {{-0.2f, 1.2f, 0.3f}, hs::Quat::Euler(0, 0, shown ? 120.0f : 0.0f)};
  for (int i = 0; i < 200; ++i) e.Step(kFrame);  // the menu settles and fades in (or stays out)
  // The right ray on the area button (where the menu stands when shown), the left one along the
  // left controller, through its own menu.
  const hs::SceneObject* button = e.FindByPath("HandMenu/Canvas/Measure/Area");
  const hs::Vec3 forward = button->Forward();
  h.controllers[1].pose = {button->Position() - forward * 0.3f, hs::Quat::LookRotation(forward)};
  for (int i = 0; i < 10; ++i) e.Step(kFrame);
  for (auto _ : state) e.Step(kFrame);
  const hs::SceneObject* reticle = e.FindByPath("CameraRig/TrackingSpace/RightControllerAnchor/RightPointer/Ray/Reticle");
  state.counters["reticle"] = reticle && reticle->ActiveInHierarchy() ? 1 : 0;
}
BENCHMARK(BM_FrameWithTheMenu)->ArgName("shown")->Arg(0)->Arg(1);

}  // namespace
