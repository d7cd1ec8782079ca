// Measuring the room itself, in the simulator, on rooms exported from the emulated headset's
// captured rooms (tests/data/rooms, written by the page through its own WebXR path): a tape from
// a wall to the opposite wall, one from the floor to the ceiling, an area outlined at the floor's
// corners and an angle at a corner of two walls. The values expected are computed here from the
// room file's planes; the simulator's room serves only to choose where to aim (where no
// furniture stands in the way).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "common/room_json.h"
#include "common/strict_json.h"
#include "scenario/scenario_support.h"

namespace hs {
namespace {

using nlohmann::json;

// --- geometry in double precision, from the file's numbers ---

struct D3 {
  double x = 0, y = 0, z = 0;
  D3 operator+(D3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  D3 operator-(D3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  D3 operator*(double s) const { return {x * s, y * s, z * s}; }
};
double Dot(D3 a, D3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
D3 Cross(D3 a, D3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Norm(D3 a) { return std::sqrt(Dot(a, a)); }
D3 Unit(D3 a) { return a * (1 / Norm(a)); }
D3 Of(const json& v) { return {v[0].get<double>(), v[1].get<double>(), v[2].get<double>()}; }
D3 Of(Vec3 v) { return {v.x, v.y, v.z}; }
Vec3 F(D3 v) { return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)}; }
// q · v · q⁻¹ for q = [x, y, z, w].
D3 Rotate(const json& q, D3 v) {
  const D3 u{q[0].get<double>(), q[1].get<double>(), q[2].get<double>()};
  const double w = q[3].get<double>();
  const D3 t = Cross(u, v) * 2;
  return v + t * w + Cross(u, t);
}

struct Plane {
  std::string id, label;
  D3 origin, normal, x, z;
  std::vector<D3> corners;  // the outline in the world, without a repeated closing point
  std::vector<std::array<double, 2>> outline;
  D3 Centre() const {
    D3 c;
    for (D3 p : corners) c = c + p * (1.0 / static_cast<double>(corners.size()));
    return c;
  }
  // Where the ray from o along d meets the plane.
  D3 Meet(D3 o, D3 d) const { return o + d * (Dot(origin - o, normal) / Dot(d, normal)); }
  double Across(D3 p) const { return std::fabs(Dot(p - origin, normal)); }
  // How far a point of the plane is from its outline's nearest side.
  double FromSides(D3 p) const {
    double best = 1e9;
    for (size_t i = 0; i < corners.size(); ++i) {
      const D3 a = corners[i], b = corners[(i + 1) % corners.size()];
      const double t = std::clamp(Dot(p - a, b - a) / Dot(b - a, b - a), 0.0, 1.0);
      best = std::min(best, Norm(a + (b - a) * t - p));
    }
    return best;
  }
  double Size() const { return Norm(Cross(corners[1] - corners[0], corners[3] - corners[0])); }
};

std::vector<Plane> PlanesOf(const json& room) {
  std::vector<Plane> out;
  for (const json& p : room["planes"]) {
    Plane plane{p["id"], p.value("label", ""), Of(p["position"]), Rotate(p["rotation"], {0, 1, 0}),
                Rotate(p["rotation"], {1, 0, 0}), Rotate(p["rotation"], {0, 0, 1}), {}, {}};
    for (const json& q : p["polygon"]) {
      std::array<double, 2> pt{q[0].get<double>(), q[1].get<double>()};
      if (!plane.outline.empty() && plane.outline.back() == pt) continue;
      plane.outline.push_back(pt);
    }
    if (plane.outline.size() > 1 && plane.outline.front() == plane.outline.back()) plane.outline.pop_back();
    for (const auto& q : plane.outline) plane.corners.push_back(plane.origin + plane.x * q[0] + plane.z * q[1]);
    out.push_back(std::move(plane));
  }
  return out;
}

// --- the script ---

// A pose of the right controller at `at`, pointing along `dir`, and the direction the
// simulator's controller then points along (its rotation as the script gives it).
struct Aim {
  D3 from, dir;
  json rotation;
};
Aim Pointing(D3 from, D3 dir) {
  const Quat q = Quat::LookRotation(F(Unit(dir)), std::fabs(dir.y) > 0.99 * Norm(dir) ? Vec3::Forward() : Vec3::Up());
  const json r = {q.x, q.y, q.z, q.w};
  // The script's numbers are read as floats: the controller stands at the float nearest `from`.
  return {Of(F(from)), Rotate(r, {0, 0, 1}), r};
}

struct Script {
  json events = json::array();
  double t = 0.05;
  void Pose(const Aim& a) {
    events.push_back({{"at", t}, {"pose", {{"right", {{"position", {a.from.x, a.from.y, a.from.z}}, {"rotation", a.rotation}}}}}});
    t += 0.1;
  }
  void Press(const char* button) {
    events.push_back({{"at", t}, {"press", {button}}});
    t += 0.1;
  }
  void Call(const char* binding, json args) {
    events.push_back({{"at", t}, {"call", binding}, {"args", std::move(args)}});
    t += 0.1;
  }
};

// What one room's run measured, with what the planes say it should.
struct Measured {
  json dump;  // the dump the run ends with ("room")
  json surfaces;  // the room file's surfaces as a dump lists them
  D3 wallA, wallB;  // where the tape from wall to wall should start and end
  D3 floor, ceiling;
  std::vector<D3> floorCorners;
  double floorArea = 0;
  D3 arm1, vertex, arm3;
  double cornerAngle = 0;
  std::string note;  // which planes were measured
};

class RoomScenario : public ::testing::TestWithParam<const char*> {
 protected:
  static std::string File(const char* room) { return std::string("rooms/") + room + ".json"; }

  // Runs (once per room) a session that measures the room as the tests below read it.
  static const Measured& Run(const char* name) {
    static std::map<std::string, Measured> done;
    auto it = done.find(name);
    if (it != done.end()) return it->second;
    Measured& m = done[name];
    const json file = json::parse(Slurp(DataFile(File(name))));
    std::string field, reason;
    std::optional<RoomContents> contents = ParseRoom(file, &field, &reason);
    if (!contents) {
      ADD_FAILURE() << field << ": " << reason;
      return m;
    }
    Room room;
    room.Replace(*contents);
    const std::vector<Plane> planes = PlanesOf(file);
    m.surfaces = json::array();
    for (const char* kind : {"planes", "meshes"})
      for (const json& sfc : file[kind])
        m.surfaces.push_back({{"id", sfc["id"]}, {"kind", std::string(kind) == "planes" ? "plane" : "mesh"},
                              {"label", sfc.contains("label") ? sfc["label"] : json()}});
    auto meets = [&](const Aim& a, const std::string& id) {
      std::optional<SurfaceHit> hit = room.Raycast(F(a.from), F(a.dir), 10, 0.05f);
      return hit && hit->id == id;
    };
    // The planes of a label, the largest first.
    auto with = [&](const char* label) {
      std::vector<const Plane*> out;
      for (const Plane& p : planes)
        if (p.label == label) out.push_back(&p);
      std::stable_sort(out.begin(), out.end(), [](const Plane* x, const Plane* y) { return x->Size() > y->Size(); });
      return out;
    };
    Script s;

    // A tape from one wall to the wall facing it, across the room, 0.5 to 2.5 m up, away from the
    // walls' edges (no edge or line within reach of the tip), where no window, picture or
    // furniture covers either wall.
    bool found = false;
    for (const Plane* a : with("wall")) {
      for (const Plane* b : with("wall")) {
        if (found || a == b || Dot(a->normal, b->normal) > -0.99) continue;
        const D3 in = a->normal * (Dot(b->origin - a->origin, a->normal) > 0 ? 1 : -1);
        for (double fu = 0.2; fu <= 0.81 && !found; fu += 0.05)
          for (double fv = 0.2; fv <= 0.81 && !found; fv += 0.05) {
            const D3 p = a->corners[0] + (a->corners[1] - a->corners[0]) * fu + (a->corners[3] - a->corners[0]) * fv;
            if (p.y < 0.5 || p.y > 2.5) continue;
            const double gap = Dot(b->Meet(p, in) - p, in);
            if (gap < 2) continue;
            const Aim toA = Pointing(p + in * (gap / 2), in * -1), toB = Pointing(p + in * (gap / 2), in);
            if (!meets(toA, a->id) || !meets(toB, b->id)) continue;
            m.wallA = a->Meet(toA.from, toA.dir);
            m.wallB = b->Meet(toB.from, toB.dir);
            if (a->FromSides(m.wallA) < 0.1 || b->FromSides(m.wallB) < 0.1) continue;
            found = true;
            m.note += "walls " + a->id + " and " + b->id + "; ";
            s.Pose(toA);
            s.Press("right.trigger");
            s.Pose(toB);
            s.Press("right.trigger");
          }
      }
    }
    EXPECT_TRUE(found) << "no two facing walls to measure between";

    // From the floor to the ceiling, straight up and down from 1.5 m.
    const Plane* floor = with("floor").at(0);
    const Plane* ceiling = with("ceiling").at(0);
    found = false;
    const D3 up = floor->normal * (floor->normal.y > 0 ? 1 : -1);
    for (double f = 0.5; f > 0.05 && !found; f -= 0.05) {
      for (D3 corner : floor->corners) {
        const D3 from = floor->Centre() + (corner - floor->Centre()) * f + up * 1.5;
        const Aim down = Pointing(from, up * -1), upwards = Pointing(from, up);
        if (!meets(down, floor->id) || !meets(upwards, ceiling->id)) continue;
        found = true;
        m.floor = floor->Meet(down.from, down.dir);
        m.ceiling = ceiling->Meet(upwards.from, upwards.dir);
        s.Pose(down);
        s.Press("right.trigger");
        s.Pose(upwards);
        s.Press("right.trigger");
        break;
      }
    }
    EXPECT_TRUE(found) << "no place to measure the height at";

    // The floor's area: aimed 3 mm inside each corner of its outline, from where nothing stands
    // in the way. The tip takes the corner nearest to where it was aimed: the outline's, or the
    // room's where the floor meets two walls, when that is nearer.
    s.Call("MenuScript.ChangeMeasuringMode", {"area"});
    for (size_t i = 0; i < floor->corners.size(); ++i) {
      const D3 c = floor->corners[i];
      const D3 at = c + Unit(floor->Centre() - c) * 0.003;
      D3 expected = c;
      for (const Plane* a : with("wall"))
        for (const Plane* b : with("wall")) {
          if (a >= b) continue;
          const D3 na = a->normal, nb = b->normal, nf = floor->normal;
          const double det = Dot(na, Cross(nb, nf));
          if (std::fabs(det) < 0.05) continue;
          const D3 corner = (Cross(nb, nf) * Dot(na, a->origin) + Cross(nf, na) * Dot(nb, b->origin) +
                             Cross(na, nb) * Dot(nf, floor->origin)) * (1 / det);
          if (Norm(corner - at) < Norm(expected - at) && Norm(corner - at) <= 0.02) expected = corner;
        }
      m.floorCorners.push_back(expected);
      std::optional<Aim> aim;
      for (double h : {0.4, 0.8, 1.5, 0.2})
        for (D3 side : {D3{0, 0, 0}, Unit(floor->Centre() - c) * 0.3})
          if (!aim) {
            const Aim a = Pointing(at + up * h + side, at - (at + up * h + side));
            if (meets(a, floor->id)) aim = a;
          }
      EXPECT_TRUE(aim) << "nothing reaches the floor's corner " << i;
      if (!aim) continue;
      s.Pose(*aim);
      s.Press(i == 0 ? "right.trigger" : "right.grip");
    }
    // Its area, by the outline through those corners.
    D3 sum;
    for (size_t i = 0; i < m.floorCorners.size(); ++i)
      sum = sum + Cross(m.floorCorners[i], m.floorCorners[(i + 1) % m.floorCorners.size()]);
    m.floorArea = Norm(sum) / 2;
    s.Press("right.trigger");

    // An angle at a corner where two walls meet: the first arm along one wall, the vertex aimed
    // at 1 cm from the corner, the second arm along the other wall, level, at a height where
    // nothing covers the walls.
    s.Call("MenuScript.ChangeMeasuringMode", {"angle"});
    found = false;
    for (const Plane* a : with("wall"))
      for (const Plane* b : with("wall")) {
        if (found || a == b || std::fabs(Dot(a->normal, b->normal)) > 0.5) continue;
        const D3 u = Unit(Cross(a->normal, b->normal));  // the line where they meet
        if (std::fabs(u.y) < 0.99) continue;
        const double da = Dot(a->normal, a->origin), db = Dot(b->normal, b->origin);
        const D3 n = Cross(a->normal, b->normal);
        const D3 onLine = (Cross(b->normal, u) * da + Cross(u, a->normal) * db) * (Norm(n) / Dot(n, n));
        // Each wall's arm runs from the line into the wall's own face, which reaches the line.
        D3 armA = Unit(Cross(u, a->normal)), armB = Unit(Cross(u, b->normal));
        if (Dot(a->Centre() - onLine, armA) < 0) armA = armA * -1;
        if (Dot(b->Centre() - onLine, armB) < 0) armB = armB * -1;
        auto reaches = [&](const Plane* p) {
          for (D3 c : p->corners)
            if (std::fabs(Dot(c - onLine, a->normal)) < 0.08 && std::fabs(Dot(c - onLine, b->normal)) < 0.08) return true;
          return false;
        };
        if (!reaches(a) || !reaches(b) || Dot(armA, armB) < -0.9) continue;
        for (double height : {1.4, 1.0, 1.8, 2.2, 0.6})
          for (double length : {0.8, 0.5}) {
            if (found) continue;
            const D3 v = onLine + u * ((height - onLine.y) / u.y);
            const D3 from = v + Unit(armA + armB) * 1.2;
            const Aim one = Pointing(from, v + armA * length - from), corner = Pointing(from, v + armA * 0.01 - from),
                      three = Pointing(from, v + armB * length - from);
            if (!meets(one, a->id) || !meets(corner, a->id) || !meets(three, b->id)) continue;
            found = true;
            m.arm1 = a->Meet(one.from, one.dir);
            m.vertex = v;
            m.arm3 = b->Meet(three.from, three.dir);
            m.cornerAngle = std::acos(Dot(armA, armB)) * 180 / kPi;
            m.note += "corner of " + a->id + " and " + b->id + "; ";
            for (const Aim* aim : {&one, &corner, &three}) {
              s.Pose(*aim);
              s.Press("right.trigger");
            }
          }
      }
    EXPECT_TRUE(found) << "no corner of two walls to measure at";
    s.events.push_back({{"at", s.t}, {"dump", "room"}});

    const json script = {{"room", File(name)},
                         {"prefs", {{"tutorialComplete", {{"type", "int"}, {"value", 1}}},
                                    {"tipsOnSurfaces", {{"type", "int"}, {"value", 1}}}}},
                         {"events", s.events}};
    const ScratchDir out(std::string("room-") + name);
    RunOptions options;
    options.outDir = out.path().string();
    const SimRun r = Play(script, HANDSPAN_TEST_DATA, options);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    m.dump = r.Dump("room");
    return m;
  }

  // The number a label shows ("5.96 m", "27.33m2", "90°").
  static double Number(const json& label) { return std::strtod(label.get<std::string>().c_str(), nullptr); }
  static double Apart(const json& p, D3 q) { return Norm(Of(p) - q); }
};

TEST_P(RoomScenario, ATapeFromWallToOppositeWallReadsTheDistanceBetweenThem) {
  const Measured& m = Run(GetParam());
  SCOPED_TRACE(m.note);
  EXPECT_EQ(m.dump["room"], m.surfaces);  // the dump lists the room's surfaces
  const json& tapes = m.dump["measurements"]["tapes"];
  ASSERT_EQ(tapes.size(), 2u);
  EXPECT_LT(Apart(tapes[0]["start"], m.wallA), 1e-4);
  EXPECT_LT(Apart(tapes[0]["end"], m.wallB), 1e-4);
  const double expected = Norm(m.wallB - m.wallA);
  EXPECT_NEAR(Number(tapes[0]["labels"][0]), expected, 0.005 + 1e-4) << tapes[0]["labels"][0];
  EXPECT_EQ(tapes[0]["labels"][0], tapes[0]["labels"][1]);
}

TEST_P(RoomScenario, ATapeFromFloorToCeilingReadsTheRoomsHeight) {
  const Measured& m = Run(GetParam());
  const json& tapes = m.dump["measurements"]["tapes"];
  ASSERT_EQ(tapes.size(), 2u);
  EXPECT_LT(Apart(tapes[1]["start"], m.floor), 1e-4);
  EXPECT_LT(Apart(tapes[1]["end"], m.ceiling), 1e-4);
  EXPECT_NEAR(Number(tapes[1]["labels"][0]), Norm(m.ceiling - m.floor), 0.005 + 1e-4) << tapes[1]["labels"][0];
}

TEST_P(RoomScenario, AnAreaOutlinedAtTheFloorsCornersReadsTheFloorsArea) {
  const Measured& m = Run(GetParam());
  const json& areas = m.dump["measurements"]["areas"];
  ASSERT_EQ(areas.size(), 1u);
  const json& points = areas[0]["points"];
  ASSERT_EQ(points.size(), m.floorCorners.size());
  for (size_t i = 0; i < points.size(); ++i) EXPECT_LT(Apart(points[i], m.floorCorners[i]), 1e-4) << i;
  EXPECT_NEAR(Number(areas[0]["labels"][0]), m.floorArea, 0.005 + 1e-3) << areas[0]["labels"][0];
}

TEST_P(RoomScenario, AnAngleAtACornerOfTwoWallsReadsTheAngleBetweenThem) {
  const Measured& m = Run(GetParam());
  SCOPED_TRACE(m.note);
  const json& angles = m.dump["measurements"]["angles"];
  ASSERT_EQ(angles.size(), 1u);
  EXPECT_EQ(angles[0]["state"], "fixed");
  const json& points = angles[0]["points"];
  ASSERT_EQ(points.size(), 3u);
  EXPECT_LT(Apart(points[0], m.arm1), 1e-4);
  EXPECT_LT(Apart(points[1], m.vertex), 0.02);  // on the line of the corner, or its outline's edge
  EXPECT_LT(Apart(points[2], m.arm3), 1e-4);
  EXPECT_NEAR(Number(angles[0]["labels"][0]), m.cornerAngle, 0.5 + 0.05) << angles[0]["labels"][0];
}

INSTANTIATE_TEST_SUITE_P(CapturedRooms, RoomScenario, ::testing::Values("living_room", "meeting_room"));

}  // namespace
}  // namespace hs
