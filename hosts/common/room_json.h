// The room in a JSON form of our own, as a session script gives it (inline or in a file of its
// own) and as the page exports what its headset reports:
//
//   {"planes": [{"id": "plane-1", "label": "floor", "orientation": "horizontal",
//                "position": [x, y, z], "rotation": [x, y, z, w],
//                "polygon": [[x, z], [x, z], [x, z], ...]}, ...],
//    "meshes": [{"id": "mesh-1", "label": "global mesh", "position": [...], "rotation": [...],
//                "vertices": [x, y, z, x, y, z, ...], "triangles": [a, b, c, ...]}, ...]}
//
// In the app's frame (left-handed, metres, +y up). A plane lies in the x–z plane of its pose, its
// outline in that plane's (x, z) and its normal along the pose's +y; a mesh's vertices are in its
// pose's frame, three numbers each, and its triangles three vertex indices each. "label" and
// "orientation" may be left out; ids are unique across planes and meshes.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/services/room.h"

namespace hs {

// What a room may hold at most, so that a file cannot fill the memory.
constexpr size_t kMaxRoomSurfaces = 10000;
constexpr size_t kMaxRoomVertices = 2000000;   // over all meshes
constexpr size_t kMaxRoomTriangles = 4000000;  // over all meshes
constexpr size_t kMaxPolygonPoints = 10000;

// Reads a room; on a fault, nullopt with the field (relative to the room: "planes[2].polygon",
// empty for the whole) and the reason.
std::optional<RoomContents> ParseRoom(const nlohmann::json& room, std::string* field,
                                      std::string* reason);

// The room in that form, as JSON text: one surface a line, floats as the shortest decimals that
// read back to them.
std::string RoomText(const RoomContents& room);

}  // namespace hs
