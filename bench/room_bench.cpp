// The room: rays against a captured room (the emulated headset's living room as the page exports
// it, tests/data/rooms/living_room.json: 17 planes and 62,198 triangles, most of them in one
// scanned mesh), the tip placed on it with its snapping, the hierarchy's rebuild after a change,
// and whole frames with tips on surfaces while a tape is stretched along a wall.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "common/room_json.h"
#include "common/strict_json.h"
#include "later_run.h"
#include "measure/length/measure_points.h"
#include "measure/length/one_dimension.h"
#include "measure/length/surface_tip.h"
#include "platform/core/engine.h"
#include "settings/settings.h"

namespace {

constexpr double kFrame = 1.0 / 72;

const hs::RoomContents& LivingRoom() {
  static const hs::RoomContents room = [] {
    const std::filesystem::path file =
        std::filesystem::path(__FILE__).parent_path() / "../tests/data/rooms/living_room.json";
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    hs::JsonFault fault;
    std::optional<nlohmann::json> j = hs::ReadStrictJson(text.str(), &fault);
    std::string field, reason;
    std::optional<hs::RoomContents> r = j ? hs::ParseRoom(*j, &field, &reason) : std::nullopt;
    if (!r) {
      std::fprintf(stderr, "cannot read %s: %s %s%s\n", file.c_str(), fault.reason.c_str(), field.c_str(), reason.c_str());
      std::abort();
    }
    return *r;
  }();
  return room;
}

struct Ray {
  hs::Vec3 origin, dir;
};

// Rays from standing and sitting heights all over the room, in every direction.
std::vector<Ray> RoomRays() {
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> x(-2.5f, 2.5f), y(0.8f, 1.8f), z(-1.8f, 2.2f), d(-1, 1);
  std::vector<Ray> rays(4096);
  for (Ray& r : rays) r = {{x(rng), y(rng), z(rng)}, hs::Vec3(d(rng), d(rng), d(rng)).Normalized()};
  return rays;
}

// The nearest surface a ray meets within 10 m (planes tested exactly, the meshes' triangles in
// the hierarchy, planes taken for the scan in front of them).
void BM_RoomRaycastCapturedRoom(benchmark::State& state) {
  hs::Room room;
  room.Replace(LivingRoom());
  state.counters["triangles"] = static_cast<double>(room.TriangleCount());
  const std::vector<Ray> rays = RoomRays();
  size_t i = 0, hits = 0;
  for (auto _ : state) {
    const Ray& r = rays[i++ % rays.size()];
    std::optional<hs::SurfaceHit> hit = room.Raycast(r.origin, r.dir, 10, 0.05f);
    hits += hit ? 1 : 0;
    benchmark::DoNotOptimize(hit);
  }
  state.counters["hit share"] = static_cast<double>(hits) / static_cast<double>(std::max<size_t>(i, 1));
}
BENCHMARK(BM_RoomRaycastCapturedRoom)->Unit(benchmark::kMicrosecond);

// The tip placed on the room as the measuring tips place it each frame: the ray, then the
// corners, edges and plane lines near the hit.
void BM_RoomTipOnCapturedRoom(benchmark::State& state) {
  hs::Room room;
  room.Replace(LivingRoom());
  room.TriangleCount();
  const std::vector<Ray> rays = RoomRays();
  size_t i = 0;
  for (auto _ : state) {
    const Ray& r = rays[i++ % rays.size()];
    benchmark::DoNotOptimize(hs::TipOnRoom(room, r.origin, r.dir, {}));
  }
}
BENCHMARK(BM_RoomTipOnCapturedRoom)->Unit(benchmark::kMicrosecond);

// After a surface changes, the first query rebuilds the hierarchy over every triangle.
void BM_RoomRebuildCapturedRoom(benchmark::State& state) {
  hs::Room room;
  room.Replace(LivingRoom());
  hs::RoomPlane moved = LivingRoom().planes[0];
  for (auto _ : state) {
    moved.pose.position.y += 1e-4f;
    room.SetPlane(moved);
    benchmark::DoNotOptimize(room.TriangleCount());
  }
}
BENCHMARK(BM_RoomRebuildCapturedRoom)->Unit(benchmark::kMillisecond);

// A whole frame with tips on surfaces in the captured room, while one tape is stretched from
// wall to wall with the ray sweeping across the far wall, with `state.range(0)` fixed tapes of
// 100 marks each standing in the room (as BM_FrameStretchingWithFixedTapes without the option).
void BM_FrameStretchingOnRoomSurfaces(benchmark::State& state) {
  hs::Engine e{hs::bench::LaterRunStore()};
  auto app = hs::BuildApp(e);
  e.Step(kFrame);
  hs::ControllerState& right = e.headset().controllers[1];
  auto press = [&] {
    e.headset().Press(hs::kPrimaryIndexTrigger, hs::Hand::Right);
    e.Step(kFrame);
  };
  for (int i = 0; i < state.range(0); ++i) {
    const float z = static_cast<float>(i) * 0.1f;
    right.pose.position = {0, 1, z};
    e.Step(kFrame);
    press();
    right.pose.position = {100.5f, 1, z};
    e.Step(kFrame);
    press();
  }
  e.room().Replace(LivingRoom());
  app->settings->SetTipsOnSurfaces(1);
  right.pose = {{0, 1.5f, 0.2f}, hs::Quat::Euler(0, -90, 0)};  // at the wall at -x
  e.Step(kFrame);
  press();
  bool flip = false;
  for (auto _ : state) {
    flip = !flip;
    right.pose.rotation = hs::Quat::Euler(flip ? 0.5f : -0.5f, flip ? 88.0f : 92.0f, 0);
    e.Step(kFrame);
  }
  state.counters["tapes"] = static_cast<double>(app->oneDimension->tapes.size());
  state.counters["on a surface"] = app->measurePoints->surfaceTip() ? 1 : 0;
}
BENCHMARK(BM_FrameStretchingOnRoomSurfaces)->Arg(0)->Arg(100);

}  // namespace
