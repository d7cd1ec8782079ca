// A small room of planes for the tests of tips on surfaces.
#pragma once

#include <string>
#include <utility>

#include "platform/services/room.h"

namespace hs {

// A plane through `at` whose normal (+y of its pose) is `normal`, w × d around `at`, all
// turned by `turn` about the origin.
inline RoomPlane Face(std::string id, Vec3 at, Vec3 normal, float w, float d, Quat turn = Quat::Identity()) {
  return {std::move(id), {turn * at, turn * Quat::FromToRotation(Vec3::Up(), normal)},
          {{-w / 2, -d / 2}, {w / 2, -d / 2}, {w / 2, d / 2}, {-w / 2, d / 2}},
          PlaneOrientation::Unknown, ""};
}

// A room 4 m (x) by 3 m (z), 2.5 m high, turned by `turn` degrees about the vertical. As a
// headset's outlines do, two of them miss the lines where the planes meet: the west wall's
// reaches 5 cm below the floor, the south wall's stops 3 cm short of the west wall.
inline Room BoxRoom(float turn = 0) {
  const Quat t = Quat::Euler(0, turn, 0);
  Room room;
  room.SetPlane(Face("floor", {0, 0, 0}, Vec3::Up(), 4, 3, t));
  room.SetPlane(Face("ceiling", {0, 2.5f, 0}, -Vec3::Up(), 4, 3, t));
  room.SetPlane(Face("west", {-2, 1.225f, 0}, {1, 0, 0}, 2.55f, 3, t));
  room.SetPlane(Face("east", {2, 1.25f, 0}, {-1, 0, 0}, 2.5f, 3, t));
  room.SetPlane(Face("south", {0.015f, 1.25f, -1.5f}, {0, 0, 1}, 3.97f, 2.5f, t));
  room.SetPlane(Face("north", {0, 1.25f, 1.5f}, {0, 0, -1}, 4, 2.5f, t));
  return room;
}

}  // namespace hs
