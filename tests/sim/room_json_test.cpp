/*
 * Checks how a room is read from JSON, written back and taken into a session script. The first
 * tests call ParseRoom and RoomText directly, for a round trip that keeps the floats and for
 * refusals that name a field and a reason. The later ones go through LoadSession with scripts
 * written to a scratch directory, where the room is inline or in a file of its own, and check how
 * the path to the fault is built up in the message.
 */
#include "common/room_json.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "common/session.h"
#include "common/strict_json.h"
#include "scratch_dir.h"

namespace hs {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The first plane gives every field; the second leaves out label and orientation, which the first
// test uses to check their defaults. The mesh lists its vertices flat, three numbers each, so nine
// numbers make three vertices.
constexpr const char* kRoom = R"({
  "planes": [{"id": "floor-1", "label": "floor", "orientation": "horizontal",
              "position": [0, 0.01, 0], "rotation": [0, 0, 0, 1],
              "polygon": [[-2, -1.5], [2, -1.5], [2, 1.5], [-2, 1.5]]},
             {"id": "w", "position": [0, 1, 1.5], "rotation": [0.7071068, 0, 0, 0.7071068],
              "polygon": [[-2, -1], [2, -1], [2, 1]]}],
  "meshes": [{"id": "table-1", "label": "table", "position": [1, 0.7, 0.2],
              "rotation": [0, 0.38268343, 0, 0.9238795],
              "vertices": [0, 0, 0, 0.5, 0, 0, 0, 0, 0.4], "triangles": [0, 1, 2]}]
})";

TEST(RoomJsonTest, ARoomReadsAndWritesBackToTheSameFloats) {
  std::string field, reason;
  std::optional<RoomContents> room = ParseRoom(json::parse(kRoom), &field, &reason);
  ASSERT_TRUE(room) << field << ": " << reason;
  ASSERT_EQ(room->planes.size(), 2u);
  ASSERT_EQ(room->meshes.size(), 1u);
  const RoomPlane& floor = room->planes[0];
  EXPECT_EQ(floor.id, "floor-1");
  EXPECT_EQ(floor.label, "floor");
  EXPECT_EQ(floor.orientation, PlaneOrientation::Horizontal);
  // The JSON number is a double; the pose must hold exactly the float nearest to it, which is what
  // 0.01f is.
  EXPECT_TRUE(floor.pose.position.Identical({0, 0.01f, 0}));
  EXPECT_EQ(floor.polygon.size(), 4u);
  EXPECT_EQ(room->planes[1].orientation, PlaneOrientation::Unknown);
  EXPECT_EQ(room->planes[1].label, "");
  const RoomMesh& table = room->meshes[0];
  EXPECT_EQ(table.vertices.size(), 3u);
  // Vertex 1 is made of numbers 3 to 5 of the flat list: 0.5, 0, 0.
  EXPECT_TRUE(table.vertices[1].Identical({0.5f, 0, 0}));
  EXPECT_EQ(table.triangles, (std::vector<uint32_t>{0, 1, 2}));

  // Written and read again: every float as it was, with random values too.
  std::mt19937 rng(3);
  // The generator has a fixed seed, so each run tries the same values. Random floats rarely have a
  // short decimal form, so a writer that gave too few digits would show here, while 0.5 or 0.7
  // would pass.
  std::uniform_real_distribution<float> u(-5, 5);
  for (Vec3& v : room->meshes[0].vertices) v = {u(rng), u(rng), u(rng)};
  room->planes[1].polygon[2] = {u(rng), u(rng)};
  // The text goes back through the strict reader, so RoomText must also write JSON which that
  // reader accepts.
  const std::string text = RoomText(*room);
  JsonFault fault;
  std::optional<json> again = ReadStrictJson(text, &fault);
  ASSERT_TRUE(again) << fault.reason;
  std::optional<RoomContents> back = ParseRoom(*again, &field, &reason);
  ASSERT_TRUE(back) << field << ": " << reason;
  // Equal texts cover the fields not compared one by one below; the float comparisons after it
  // would still catch a writer that rounds the same way twice.
  EXPECT_EQ(RoomText(*back), text);
  for (size_t i = 0; i < 3; ++i)
    EXPECT_TRUE(back->meshes[0].vertices[i].Identical(room->meshes[0].vertices[i])) << i;
  EXPECT_EQ(back->planes[1].polygon[2], room->planes[1].polygon[2]);
  EXPECT_TRUE(back->meshes[0].pose.rotation.Identical(room->meshes[0].pose.rotation));
}

TEST(RoomJsonTest, RefusesABadRoomNamingTheField) {
  struct Case {
    const char* room;
    const char* field;
    const char* reasonPart;
  };
  // Each case spoils one thing in a room that is otherwise accepted, so the field named can only
  // be that one. An empty field stands for the room as a whole. Paths count from 0 and go down to
  // the element: in [[0,0],[1,0],[0]] the short point is polygon[2]. Ids are shared between planes
  // and meshes, so a mesh may not take a plane's. With 3 vertices the valid indices are 0 to 2,
  // which makes 3 the first one refused; 1.5 is refused with the same reason.
  const Case cases[] = {
      {R"([])", "", "must be an object"},
      {R"({"walls": []})", "walls", "unknown field"},
      {R"({"planes": {}})", "planes", "must be an array"},
      {R"({"planes": [{"position": [0,0,0], "rotation": [0,0,0,1], "polygon": [[0,0],[1,0],[0,1]]}]})",
       "planes[0].id", "is required"},
      {R"({"planes": [{"id": "", "position": [0,0,0], "rotation": [0,0,0,1], "polygon": [[0,0],[1,0],[0,1]]}]})",
       "planes[0].id", "must not be empty"},
      {R"({"planes": [{"id": "a", "position": [0,0,0], "rotation": [0,0,0,1], "polygon": [[0,0],[1,0]]}]})",
       "planes[0].polygon", "at least 3 points"},
      {R"({"planes": [{"id": "a", "position": [0,0,0], "rotation": [0,0,0,1], "polygon": [[0,0],[1,0],[0]]}]})",
       "planes[0].polygon[2]", "2 numbers"},
      {R"({"planes": [{"id": "a", "position": [0,0,20000], "rotation": [0,0,0,1], "polygon": [[0,0],[1,0],[0,1]]}]})",
       "planes[0].position[2]", "10 km"},
      {R"({"planes": [{"id": "a", "position": [0,0,0], "rotation": [0,0,0,0], "polygon": [[0,0],[1,0],[0,1]]}]})",
       "planes[0].rotation", "zero quaternion"},
      {R"({"planes": [{"id": "a", "orientation": "slanted", "position": [0,0,0], "rotation": [0,0,0,1], "polygon": [[0,0],[1,0],[0,1]]}]})",
       "planes[0].orientation", "horizontal, vertical"},
      {R"({"planes": [{"id": "a", "position": [0,0,0], "rotation": [0,0,0,1], "polygon": [[0,0],[1,0],[0,1]]}],
           "meshes": [{"id": "a", "position": [0,0,0], "rotation": [0,0,0,1], "vertices": [], "triangles": []}]})",
       "meshes[0].id", "names another surface"},
      {R"({"meshes": [{"id": "m", "position": [0,0,0], "rotation": [0,0,0,1], "vertices": [0,0], "triangles": []}]})",
       "meshes[0].vertices", "three (x, y, z) for each vertex"},
      {R"({"meshes": [{"id": "m", "position": [0,0,0], "rotation": [0,0,0,1], "vertices": [0,0,0,1,0,0,0,1,0], "triangles": [0,1]}]})",
       "meshes[0].triangles", "three for each triangle"},
      {R"({"meshes": [{"id": "m", "position": [0,0,0], "rotation": [0,0,0,1], "vertices": [0,0,0,1,0,0,0,1,0], "triangles": [0,1,3]}]})",
       "meshes[0].triangles[2]", "one of the mesh's 3 vertices"},
      {R"({"meshes": [{"id": "m", "position": [0,0,0], "rotation": [0,0,0,1], "vertices": [0,0,0,1,0,0,0,1,0], "triangles": [0,1,1.5]}]})",
       "meshes[0].triangles[2]", "one of the mesh's 3 vertices"},
      {R"({"meshes": [{"id": "m", "position": [0,0,0], "rotation": [0,0,0,1], "vertices": [], "triangles": [], "colour": 1}]})",
       "meshes[0].colour", "unknown field"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.room);
    std::string field, reason;
    EXPECT_FALSE(ParseRoom(json::parse(c.room), &field, &reason));
    // The field must match exactly, the reason only in part, so its wording can change around the
    // words listed.
    EXPECT_EQ(field, c.field) << reason;
    EXPECT_NE(reason.find(c.reasonPart), std::string::npos) << reason;
  }
}

class SessionRoomTest : public ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    // The directory holds the room files, and is itself the "rooms" path that a case below gives
    // as a room file.
    fs::create_directories(dir_ / "rooms");
  }
  // Each call overwrites the same script.json, so a test can load several scripts in turn. No
  // binding check is passed; the scripts here have no events that would need one.
  std::optional<Session> Load(const std::string& script, SessionError* err) {
    return LoadSession(Write("script.json", script), nullptr, err);
  }
};

TEST_F(SessionRoomTest, AScriptGivesItsRoomInlineOrInAFileBesideIt) {
  Write("rooms/small.json", kRoom);
  SessionError err;
  // The path is relative to the script's directory, not to the directory the test runs in.
  std::optional<Session> file = Load(R"({"room": "rooms/small.json", "events": []})", &err);
  ASSERT_TRUE(file) << err.Message();
  ASSERT_TRUE(file->room);
  EXPECT_EQ(file->room->planes.size(), 2u);
  EXPECT_EQ(file->room->meshes[0].id, "table-1");
  std::optional<Session> inline_ = Load(std::string(R"({"room": )") + kRoom + R"(, "events": []})", &err);
  ASSERT_TRUE(inline_) << err.Message();
  // Comparing the written texts compares the whole rooms, so the two ways of giving a room must
  // lead to the same contents.
  EXPECT_EQ(RoomText(*inline_->room), RoomText(*file->room));
  std::optional<Session> none = Load(R"({"events": []})", &err);
  ASSERT_TRUE(none);
  // Without a "room" the session has no room at all, which is not the same as a room with no
  // surfaces: a host replaces the engine's room only when one is given.
  EXPECT_FALSE(none->room);
}

TEST_F(SessionRoomTest, ABadRoomIsRefusedWithTheFieldAndTheReason) {
  // One file is valid JSON with an id of the wrong type, the other stops in the middle of an
  // array, so the fault comes once from the room's rules and once from the JSON reader.
  Write("rooms/broken.json", R"({"planes": [{"id": 1}]})");
  Write("rooms/cut.json", R"({"planes": [)");
  struct Case {
    const char* script;
    const char* message;  // after the script's path and ": "
  };
  // A fault inside a room file is given as "room: ", the path as the script wrote it, then the
  // field within that file. An inline room has no file, so its field continues the script's own
  // path: room.planes[0].position.
  const Case cases[] = {
      {R"({"room": "rooms/none.json", "events": []})",
       "room: rooms/none.json: cannot open the room file: No such file or directory"},
      {R"({"room": "rooms", "events": []})", "room: rooms: the room file is not a regular file"},
      {R"({"room": "rooms/broken.json", "events": []})", "room: rooms/broken.json: planes[0].id: must be a text"},
      {R"({"room": "rooms/cut.json", "events": []})", "room: rooms/cut.json: invalid JSON: "},
      {R"({"room": 3, "events": []})", "room: must be a room (an object) or the path of a room file"},
      {R"({"room": {"planes": [{"id": "p"}]}, "events": []})", "room.planes[0].position: is required"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    SessionError err;
    EXPECT_FALSE(Load(c.script, &err));
    const std::string prefix = (dir_ / "script.json").string() + ": ";
    // The prefix is asserted, not just expected, because substr below throws when the message is
    // shorter than the prefix.
    ASSERT_EQ(err.Message().rfind(prefix, 0), 0u) << err.Message();
    // Only the start is compared, as the "invalid JSON: " case leaves the reader's own words after
    // it open.
    EXPECT_EQ(err.Message().substr(prefix.size()).rfind(c.message, 0), 0u) << err.Message();
  }
}

}  // namespace
}  // namespace hs
