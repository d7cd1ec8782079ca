// Describing the scene: every object's description, as the tests' values and as the page's JSON
// text (the boundary's first take lists every object), and the simulator's dump as its report
// writes it. The scene is a later run's after its first frame, with a tape of `state.range(0)`
// marks standing in it.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/app.h"
#include "later_run.h"
#include "platform/core/engine.h"
#include "platform/reflection/describe.h"
#include "platform/reflection/json_writer.h"

namespace {

constexpr double kFrame = 1.0 / 72;

struct Scene {
  hs::Engine e{hs::bench::LaterRunStore()};
  std::unique_ptr<hs::App> app = hs::BuildApp(e);
  explicit Scene(int marks) {
    e.Step(kFrame);
    if (marks == 0) return;
    hs::Headset& h = e.headset();
    h.controllers[1].pose.position = {0, 1, 0};
    e.Step(kFrame);
    h.Press(hs::kPrimaryIndexTrigger, hs::Hand::Right);
    e.Step(kFrame);
    h.controllers[1].pose.position = {static_cast<float>(marks) + 0.5f, 1, 0};
    e.Step(kFrame);
    h.Press(hs::kPrimaryIndexTrigger, hs::Hand::Right);
    e.Step(kFrame);
  }
  size_t Objects() const {
    size_t n = 0;
    hs::ForEachObject(e, [&n](const hs::SceneObject&) { ++n; });
    return n;
  }
};

void BM_DescribeSceneAsValues(benchmark::State& state) {
  Scene s(static_cast<int>(state.range(0)));
  for (auto _ : state)
    hs::ForEachObject(s.e, [](const hs::SceneObject& o) { benchmark::DoNotOptimize(hs::DescribeObject(o)); });
  state.counters["objects"] = static_cast<double>(s.Objects());
}
BENCHMARK(BM_DescribeSceneAsValues)->ArgName("marks")->Arg(0)->Arg(100)->Unit(benchmark::kMicrosecond);

// Times writing the scene's text with `write(scene, writer)`, into a text kept between runs.
template <class Write>
void TimeText(benchmark::State& state, hs::JsonLayout layout, Write write) {
  Scene s(static_cast<int>(state.range(0)));
  std::string out;
  for (auto _ : state) {
    out.clear();
    hs::JsonWriter w(out, layout);
    write(s, w);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(out.size());
}

// Every object, as the page's first take of changes lists them.
void BM_DescribeSceneAsJson(benchmark::State& state) {
  TimeText(state, {}, [](Scene& s, hs::JsonWriter& w) {
    w.BeginArray();
    hs::ForEachObject(s.e, [&w](const hs::SceneObject& o) { hs::DescribeObject(o, w); });
    w.EndArray();
  });
}
BENCHMARK(BM_DescribeSceneAsJson)->ArgName("marks")->Arg(0)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_DumpAsReportText(benchmark::State& state) {
  TimeText(state, {.indent = 1}, [](Scene& s, hs::JsonWriter& w) { hs::WriteDump(*s.app, "bench", w); });
}
BENCHMARK(BM_DumpAsReportText)->ArgName("marks")->Arg(0)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace
