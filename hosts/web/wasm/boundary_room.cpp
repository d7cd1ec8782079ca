// The room the headset reports, across the boundary: the shell passes a plane or a mesh when it
// is new or has changed and names the surfaces the headset no longer reports, all in the app's
// frame (left-handed, y up, +z forward); hs_room gives the room back in the JSON form of
// common/room_json.h. Large arrays (a mesh's vertices and indices) are read in place from the
// module's memory, where the shell copied them.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <string>

#include "common/room_json.h"
#include "web/wasm/boundary.h"

using namespace hs::web;

extern "C" {

// A plane, added or changed: its pose (7 floats: position, rotation), its outline (`points`
// points of 2 floats: x and z in the plane), its orientation (0 unknown, 1 horizontal,
// 2 vertical) and its semantic label (empty: none).
EMSCRIPTEN_KEEPALIVE void hs_room_plane(const char* id, const float* pose, const float* outline,
                                        int points, int orientation, const char* label) {
  if (!g_host || !id || !*id || !pose || points < 0 || (points > 0 && !outline)) return;
  hs::RoomPlane p;
  p.id = id;
  p.pose = PoseAt(pose);
  p.polygon.reserve(static_cast<size_t>(points));
  for (int i = 0; i < points; ++i) p.polygon.push_back({outline[2 * i], outline[2 * i + 1]});
  p.orientation = orientation == 1   ? hs::PlaneOrientation::Horizontal
                  : orientation == 2 ? hs::PlaneOrientation::Vertical
                                     : hs::PlaneOrientation::Unknown;
  p.label = label ? label : "";
  g_host->engine.room().SetPlane(std::move(p));
}

// A mesh, added or changed: its pose (7 floats), `vertexCount` vertices of 3 floats, `indexCount`
// vertex indices (three a triangle) and its semantic label.
EMSCRIPTEN_KEEPALIVE void hs_room_mesh(const char* id, const float* pose, const float* vertices,
                                       int vertexCount, const uint32_t* indices, int indexCount,
                                       const char* label) {
  if (!g_host || !id || !*id || !pose || vertexCount < 0 || indexCount < 0) return;
  if ((vertexCount > 0 && !vertices) || (indexCount > 0 && !indices)) return;
  hs::RoomMesh m;
  m.id = id;
  m.pose = PoseAt(pose);
  m.vertices.reserve(static_cast<size_t>(vertexCount));
  for (int i = 0; i < vertexCount; ++i)
    m.vertices.push_back({vertices[3 * i], vertices[3 * i + 1], vertices[3 * i + 2]});
  m.triangles.assign(indices, indices + indexCount);
  m.label = label ? label : "";
  g_host->engine.room().SetMesh(std::move(m));
}

// A surface the headset no longer reports.
EMSCRIPTEN_KEEPALIVE void hs_room_remove(const char* id) {
  if (g_host && id) g_host->engine.room().Remove(id);
}

// Every surface goes (a session script's room gives way to the headset's).
EMSCRIPTEN_KEEPALIVE void hs_room_clear() {
  if (g_host) g_host->engine.room().Clear();
}

// The room as the app has it, in the JSON form of common/room_json.h.
EMSCRIPTEN_KEEPALIVE const char* hs_room() {
  g_text = hs::RoomText(g_host ? g_host->engine.room().Contents() : hs::RoomContents{});
  return g_text.c_str();
}

}  // extern "C"
