// Closing an outline into a finished area through the area tool: projection, triangulation,
// the area object with its mesh and labels.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "app/app.h"
#include "measure/area/two_dimension.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace {

void BM_AreaToolCloseOutline(benchmark::State& state) {
  hs::Engine e;
  auto app = hs::BuildApp(e);
  e.Step(1.0 / 72);
  hs::TwoDimension& tool = *app->twoDimension;
  const int n = static_cast<int>(state.range(0));
  // A star-shaped outline in a tilted plane.
  std::vector<hs::Vec3> points;
  for (int i = 0; i < n; ++i) {
    float a = 2 * hs::kPi * static_cast<float>(i) / static_cast<float>(n);
    float r = (i % 2 == 0) ? 1.0f : 0.6f;
    points.push_back({r * std::cos(a), 1.0f + 0.3f * r * std::sin(a), r * std::sin(a)});
  }
  for (auto _ : state) {
    tool.CalculateMesh(points);
    state.PauseTiming();
    e.Destroy(tool.areaMeasurements.back());
    e.device().log.Clear();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_AreaToolCloseOutline)->Arg(10)->Arg(100)->Arg(1000);

}  // namespace
