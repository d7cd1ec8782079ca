// Benchmarks of the area subsystem's triangulators: ear clipping (Triangulator) on convex and
// star-shaped closing outlines of both windings, and Bowyer–Watson Delaunay (Triangulator2) on
// random point sets and on points on a circle.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "measure/area/triangulator.h"
#include "measure/area/triangulator2.h"

namespace {

using hs::Vec2;

constexpr double kTwoPi = 6.283185307179586;

// Regular n-gon of radius 1, counter-clockwise.
std::vector<Vec2> RegularPolygon(int n) {
  std::vector<Vec2> out;
  out.reserve(n);
  for (int i = 0; i < n; ++i) {
    const double a = kTwoPi * i / n;
    out.emplace_back(static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a)));
  }
  return out;
}

// Star-shaped outline: one random angle per equal sector, random radius in [0.3, 1],
// counter-clockwise. Fixed seed per size.
std::vector<Vec2> StarPolygon(int n) {
  std::mt19937 rng(1234u + static_cast<unsigned>(n));
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<Vec2> out;
  out.reserve(n);
  for (int i = 0; i < n; ++i) {
    const double a = (i + 0.05 + 0.9 * unit(rng)) * kTwoPi / n;
    const double r = 0.3 + 0.7 * unit(rng);
    out.emplace_back(static_cast<float>(r * std::cos(a)), static_cast<float>(r * std::sin(a)));
  }
  return out;
}

std::vector<Vec2> Reversed(std::vector<Vec2> v) {
  std::reverse(v.begin(), v.end());
  return v;
}

void RunEarClip(benchmark::State& state, const std::vector<Vec2>& outline) {
  const hs::Triangulator triangulator(outline);
  size_t triangles = 0;
  for (auto _ : state) {
    std::vector<int32_t> idx = triangulator.Triangulate();
    triangles = idx.size() / 3;
    benchmark::DoNotOptimize(idx.data());
    benchmark::ClobberMemory();
  }
  state.counters["triangles"] = static_cast<double>(triangles);
}

void BM_EarClipConvexCCW(benchmark::State& state) {
  RunEarClip(state, RegularPolygon(static_cast<int>(state.range(0))));
}
void BM_EarClipConvexCW(benchmark::State& state) {
  RunEarClip(state, Reversed(RegularPolygon(static_cast<int>(state.range(0)))));
}
void BM_EarClipStarCCW(benchmark::State& state) {
  RunEarClip(state, StarPolygon(static_cast<int>(state.range(0))));
}
void BM_EarClipStarCW(benchmark::State& state) {
  RunEarClip(state, Reversed(StarPolygon(static_cast<int>(state.range(0)))));
}

BENCHMARK(BM_EarClipConvexCCW)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EarClipConvexCW)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EarClipStarCCW)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EarClipStarCW)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// n uniform points in [0, 10)^2 (fixed seed per size).
std::vector<Vec2> RandomPoints(int n) {
  std::mt19937 rng(42u + static_cast<unsigned>(n));
  std::uniform_real_distribution<float> coord(0.0f, 10.0f);
  std::vector<Vec2> out;
  out.reserve(n);
  for (int i = 0; i < n; ++i) out.emplace_back(coord(rng), coord(rng));
  return out;
}

// Triangulates `points` once an iteration, counting the triangles.
void TriangulateEach(benchmark::State& state, const std::vector<Vec2>& points) {
  size_t triangles = 0;
  for (auto _ : state) {
    std::vector<int32_t> idx = hs::Triangulator2::TriangulatePolygon(points);
    triangles = idx.size() / 3;
    benchmark::DoNotOptimize(idx.data());
    benchmark::ClobberMemory();
  }
  state.counters["triangles"] = static_cast<double>(triangles);
}

void BM_DelaunayRandom(benchmark::State& state) {
  const std::vector<Vec2> points = RandomPoints(static_cast<int>(state.range(0)));
  TriangulateEach(state, points);
}

BENCHMARK(BM_DelaunayRandom)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(5000)
    ->Unit(benchmark::kMicrosecond);

// n points on a circle, rounded to single precision: nearly every circle test is close to a tie
// and many are decided exactly.
void BM_DelaunayOnACircle(benchmark::State& state) {
  std::vector<Vec2> points = RegularPolygon(static_cast<int>(state.range(0)));
  for (Vec2& p : points) p = Vec2(3 + 2.5f * p.x, 2 + 2.5f * p.y);
  TriangulateEach(state, points);
}

BENCHMARK(BM_DelaunayOnACircle)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
