/*
 * Turns a room's JSON into RoomContents and writes RoomContents back as JSON text with the same
 * field names. Reading goes down from the room to its surfaces and their numbers, and the first
 * fault found ends it: the helpers throw, and the public reader turns the throw into an empty
 * result with the field and the reason. Planes and meshes share one set of ids and one count of
 * surfaces, while vertices and triangles are counted over all meshes together. The writer leaves
 * out what the reader fills in by default.
 */
#include "common/room_json.h"

#include <cmath>
#include <initializer_list>
#include <set>
#include <string_view>

#include "common/json_value.h"
#include "common/session.h"
#include "common/strict_json.h"
#include "platform/reflection/json_writer.h"

namespace hs {

namespace {

using nlohmann::json;

// Thrown by value and caught in ParseRoom alone, so it must not leave the functions of this
// namespace by any other way in.
struct Fault {
  std::string field, reason;
};

// Never returns, which the checks rely on: the code after a failed test uses the value as if the
// test had passed.
[[noreturn]] void Fail(std::string field, std::string reason) {
  throw Fault{std::move(field), std::move(reason)};
}

// Runs first on the room and on each surface, as it also establishes that `obj` is an object;
// without it, a surface that is a number would be reported as lacking its id. Refusing unknown
// names makes a misspelt optional field, such as "lable", a fault and not a silently missing
// label.
void Keys(const json& obj, const std::string& path, std::initializer_list<std::string_view> allowed) {
  if (!obj.is_object()) Fail(path, "must be an object");
  for (const auto& [key, unused] : obj.items()) {
    bool known = false;
    for (std::string_view a : allowed) known = known || a == key;
    if (known) continue;
    std::string list;
    for (std::string_view a : allowed) list += (list.empty() ? "" : ", ") + std::string(a);
    Fail(FieldMember(path, key), "unknown field (known here: " + list + ")");
  }
}

// The result refers into `obj` and lives only as long as it does. A field that is present but null
// passes here and is refused by the type check that follows.
const json& Required(const json& obj, const std::string& path, const char* key) {
  auto it = obj.find(key);
  if (it == obj.end()) Fail(FieldMember(path, key), "is required");
  return *it;
}

// A coordinate: a finite number within the positions a session allows.
float Coordinate(const json& v, const std::string& path) {
  if (!v.is_number()) Fail(path, "must be a number");
  const double d = v.get<double>();
  // Tested before the range because a NaN compares false with everything and would pass the limit
  // below.
  if (!std::isfinite(d)) Fail(path, "must be a finite number");
  if (std::fabs(d) > kMaxPositionMetres)
    Fail(path, "is more than 10000 m from the origin (positions are limited to 10 km)");
  return static_cast<float>(d);
}

Vec3 Position(const json& v, const std::string& path) {
  if (!v.is_array() || v.size() != 3) Fail(path, "must be an array of 3 numbers");
  return {Coordinate(v[0], FieldElement(path, 0)), Coordinate(v[1], FieldElement(path, 1)),
          Coordinate(v[2], FieldElement(path, 2))};
}

Quat Rotation(const json& v, const std::string& path) {
  if (!v.is_array() || v.size() != 4) Fail(path, "must be an array of 4 numbers [x, y, z, w]");
  double q[4];
  for (size_t i = 0; i < 4; ++i) {
    const std::string e = FieldElement(path, i);
    if (!v[i].is_number()) Fail(e, "must be a number");
    q[i] = v[i].get<double>();
    if (!ToFloat(q[i])) Fail(e, "is outside the 32-bit float range");
  }
  // Any length is accepted and scaled to one: [0, 0, 0, 2] has norm 2 and becomes [0, 0, 0, 1].
  // The sum is taken in doubles, where the squares of the largest 32-bit floats still fit. The
  // lower limit keeps the divisions below away from zero.
  const double norm = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
  if (norm < 1e-6) Fail(path, "is a zero quaternion, which is no rotation");
  return {static_cast<float>(q[0] / norm), static_cast<float>(q[1] / norm),
          static_cast<float>(q[2] / norm), static_cast<float>(q[3] / norm)};
}

std::string Text(const json& v, const std::string& path) {
  if (!v.is_string()) Fail(path, "must be a text");
  return v.get<std::string>();
}

struct Common {
  std::string id, label;
  Pose pose;
};

// Reads what planes and meshes have in common. `ids` is the same set for both lists, so a mesh
// can't take the id of a plane either.
Common Surface(const json& s, const std::string& path, std::set<std::string>& ids) {
  Common c;
  const std::string idPath = FieldMember(path, "id");
  c.id = Text(Required(s, path, "id"), idPath);
  if (c.id.empty()) Fail(idPath, "must not be empty");
  if (!ids.insert(c.id).second) Fail(idPath, Quoted(c.id) + " names another surface already");
  if (auto it = s.find("label"); it != s.end()) c.label = Text(*it, FieldMember(path, "label"));
  c.pose.position = Position(Required(s, path, "position"), FieldMember(path, "position"));
  c.pose.rotation = Rotation(Required(s, path, "rotation"), FieldMember(path, "rotation"));
  return c;
}

// Adds the list's size to `total`, which carries over from planes to meshes, so the fault names
// the list that goes past the limit. An absent list counts as empty; the empty array is static
// because a reference to it is returned.
const json& List(const json& room, const char* key, size_t* total) {
  static const json kEmpty = json::array();
  auto it = room.find(key);
  if (it == room.end()) return kEmpty;
  if (!it->is_array()) Fail(key, "must be an array");
  *total += it->size();
  if (*total > kMaxRoomSurfaces)
    Fail(key, "makes more than " + std::to_string(kMaxRoomSurfaces) + " surfaces; a room may have at most that many");
  return *it;
}

RoomContents Parse(const json& room) {
  Keys(room, "", {"planes", "meshes"});
  RoomContents out;
  std::set<std::string> ids;
  size_t surfaces = 0, vertices = 0, triangles = 0;
  const json& planes = List(room, "planes", &surfaces);
  // Both lists are counted before any surface is read, so a room with too many is refused early.
  const json& meshes = List(room, "meshes", &surfaces);
  for (size_t i = 0; i < planes.size(); ++i) {
    const std::string path = FieldElement("planes", i);
    const json& p = planes[i];
    Keys(p, path, {"id", "label", "orientation", "position", "rotation", "polygon"});
    Common c = Surface(p, path, ids);
    RoomPlane plane{c.id, c.pose, {}, PlaneOrientation::Unknown, c.label};
    // Unknown is expressed by leaving the field out; there is no text for it.
    if (auto it = p.find("orientation"); it != p.end()) {
      const std::string o = Text(*it, FieldMember(path, "orientation"));
      if (o == "horizontal") plane.orientation = PlaneOrientation::Horizontal;
      else if (o == "vertical") plane.orientation = PlaneOrientation::Vertical;
      else Fail(FieldMember(path, "orientation"), Quoted(o) + " is not one of horizontal, vertical");
    }
    const std::string polyPath = FieldMember(path, "polygon");
    const json& poly = Required(p, path, "polygon");
    if (!poly.is_array() || poly.size() < 3)
      Fail(polyPath, "must be an array of at least 3 points [x, z]");
    if (poly.size() > kMaxPolygonPoints)
      Fail(polyPath, "has more than " + std::to_string(kMaxPolygonPoints) + " points");
    for (size_t k = 0; k < poly.size(); ++k) {
      const std::string e = FieldElement(polyPath, k);
      if (!poly[k].is_array() || poly[k].size() != 2) Fail(e, "must be a point [x, z] of 2 numbers");
      plane.polygon.push_back({Coordinate(poly[k][0], FieldElement(e, 0)), Coordinate(poly[k][1], FieldElement(e, 1))});
    }
    out.planes.push_back(std::move(plane));
  }
  for (size_t i = 0; i < meshes.size(); ++i) {
    const std::string path = FieldElement("meshes", i);
    const json& m = meshes[i];
    Keys(m, path, {"id", "label", "position", "rotation", "vertices", "triangles"});
    Common c = Surface(m, path, ids);
    RoomMesh mesh{c.id, c.pose, {}, {}, c.label};
    const std::string vPath = FieldMember(path, "vertices");
    const json& v = Required(m, path, "vertices");
    if (!v.is_array() || v.size() % 3 != 0)
      Fail(vPath, "must be an array of numbers, three (x, y, z) for each vertex");
    // A running total over the meshes, checked before the memory for this mesh is reserved.
    vertices += v.size() / 3;
    if (vertices > kMaxRoomVertices)
      Fail(vPath, "makes more than " + std::to_string(kMaxRoomVertices) + " vertices in the room");
    mesh.vertices.reserve(v.size() / 3);
    // The array is flat, so a fault gives the number's own index: 4 is the y of the second vertex.
    for (size_t k = 0; k < v.size(); k += 3)
      mesh.vertices.push_back({Coordinate(v[k], FieldElement(vPath, k)), Coordinate(v[k + 1], FieldElement(vPath, k + 1)),
                               Coordinate(v[k + 2], FieldElement(vPath, k + 2))});
    const std::string tPath = FieldMember(path, "triangles");
    const json& t = Required(m, path, "triangles");
    if (!t.is_array() || t.size() % 3 != 0)
      Fail(tPath, "must be an array of vertex indices, three for each triangle");
    triangles += t.size() / 3;
    if (triangles > kMaxRoomTriangles)
      Fail(tPath, "makes more than " + std::to_string(kMaxRoomTriangles) + " triangles in the room");
    mesh.triangles.reserve(t.size());
    // Vertices must be read before triangles, as their count bounds the indices: 9 numbers make 3
    // vertices and allow 0 to 2. A mesh with no vertices can have no triangles.
    const size_t n = mesh.vertices.size();
    for (size_t k = 0; k < t.size(); ++k) {
      const json& index = t[k];
      // An unsigned number too large for int64_t turns negative in the conversion and is refused
      // by the test against 0. A number written as 1.0 is no integer here.
      if (!index.is_number_integer() || index.get<int64_t>() < 0 || static_cast<uint64_t>(index.get<int64_t>()) >= n)
        Fail(FieldElement(tPath, k), "must be the index of one of the mesh's " + std::to_string(n) + " vertices");
      mesh.triangles.push_back(static_cast<uint32_t>(index.get<int64_t>()));
    }
    out.meshes.push_back(std::move(mesh));
  }
  return out;
}

Value PoseMembers(Value v, const Pose& p) {
  v.Set("position", Value::Vec(p.position));
  v.Set("rotation", Value::Rotation(p.rotation));
  return v;
}

}  // namespace

// `field` and `reason` may each be null, and are written only on failure. Other exceptions, such
// as running out of memory, pass through.
std::optional<RoomContents> ParseRoom(const json& room, std::string* field, std::string* reason) {
  try {
    return Parse(room);
  } catch (const Fault& f) {
    if (field) *field = f.field;
    if (reason) *reason = f.reason;
    return std::nullopt;
  }
}

// Writes the outer brackets by hand so that each surface starts on a line of its own, and leaves
// the surfaces to the JSON writer.
std::string RoomText(const RoomContents& room) {
  std::string out = "{\"planes\": [";
  bool first = true;
  for (const RoomPlane& p : room.planes) {
    Value v = Value::Object();
    v.Set("id", Value::String(p.id));
    if (!p.label.empty()) v.Set("label", Value::String(p.label));
    // Must be left out when Unknown, since the reader accepts only horizontal and vertical.
    if (p.orientation != PlaneOrientation::Unknown)
      v.Set("orientation", Value::String(PlaneOrientationName(p.orientation)));
    v = PoseMembers(std::move(v), p.pose);
    Value poly = Value::Array();
    for (Vec2 q : p.polygon) poly.Push(Value::Vec(q));
    v.Set("polygon", std::move(poly));
    out += first ? "\n  " : ",\n  ";
    first = false;
    out += ToJsonText(v);
  }
  // `first` still being true means that no plane was written, so the bracket closes on the same
  // line; an empty room gives "planes": [] and "meshes": [].
  out += first ? "],\n \"meshes\": [" : "\n ],\n \"meshes\": [";
  // Set again for the second list, or its first mesh would follow a stray comma.
  first = true;
  for (const RoomMesh& m : room.meshes) {
    Value v = Value::Object();
    v.Set("id", Value::String(m.id));
    if (!m.label.empty()) v.Set("label", Value::String(m.label));
    v = PoseMembers(std::move(v), m.pose);
    Value vs = Value::Array();
    for (const Vec3& p : m.vertices) {
      vs.Push(Value::Float(p.x));
      vs.Push(Value::Float(p.y));
      vs.Push(Value::Float(p.z));
    }
    v.Set("vertices", std::move(vs));
    Value ts = Value::Array();
    for (uint32_t t : m.triangles) ts.Push(Value::Int(t));
    v.Set("triangles", std::move(ts));
    out += first ? "\n  " : ",\n  ";
    first = false;
    out += ToJsonText(v);
  }
  out += first ? "]}\n" : "\n ]}\n";
  return out;
}

}  // namespace hs
