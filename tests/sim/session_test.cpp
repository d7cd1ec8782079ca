/*
 * Runs small JSON session scripts through the reader in common/session.h and checks the Session or
 * the SessionError that comes back. The SessionTest cases hand over text that json::parse has
 * already turned into a value, so they exercise the rules on fields, limits and event order. The
 * SessionFileTest cases go through LoadSession with a path on disk, which adds file errors, syntax
 * errors, repeated keys and the resolving of the store path. A refusal is judged by its field path
 * and its reason, because those two make up the message that a script's writer sees.
 */
#include "common/session.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <string>

#include "common/strict_json.h"
#include "scratch_dir.h"

namespace hs {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using namespace std::string_literals;

// Accepts the one binding the scripts below use, with a single boolean.
bool CheckBinding(const std::string& name, const std::vector<json>& args, std::string* reason) {
  // The name is tested before the arguments, so an unknown binding is reported as unknown whatever
  // its arguments are.
  if (name != "OneDimension.EnableMultiMeasuring") {
    *reason = "no binding named " + name;
    return false;
  }
  // The size test has to come first: it keeps args[0] from being read when the list is empty.
  if (args.size() != 1 || !args[0].is_boolean()) {
    *reason = "takes one boolean";
    return false;
  }
  return true;
}

// Parses text held in memory, with no file behind it, so errors from here carry no file name. No
// ControlCheck is passed either; the test of clicks, slides and picks calls ParseSession itself to
// supply one.
std::optional<Session> Parse(const std::string& text, SessionError* err = nullptr,
                             const std::string& dir = "") {
  // json::parse throws on malformed text and says nothing about a repeated key, so scripts with
  // such faults have to be tested through LoadSession instead.
  return ParseSession(json::parse(text), dir, CheckBinding, err);
}

using SessionFileTest = ScratchTest;

// Seven events already in time order, so an event's place in the script and its place after
// sorting are the same. ExampleScriptLoads relies on that when it looks events up by number.
constexpr const char* kExample = R"({
  "frameRate": 72,
  "until": 8.0,
  "store": "prefs.json",
  "device": {"network": "lan", "handedness": "right", "developmentBuild": false,
             "battery": 0.8, "name": "Handspan Simulator", "decimalSeparator": "."},
  "events": [
    {"at": 0.0, "pose": {"right": {"position": [0.0, 1.0, 0.5], "euler": [0, 0, 0]}}},
    {"at": 1.0, "press": ["right.trigger"]},
    {"at": 1.5, "pose": {"right": {"position": [1.5, 1.0, 0.5]}}, "over": 0.5},
    {"at": 2.5, "press": ["right.trigger"]},
    {"at": 3.0, "call": "OneDimension.EnableMultiMeasuring", "args": [true]},
    {"at": 4.0, "dump": "after-first-tape"},
    {"at": 7.0, "end": "crash"}
  ]
})";

TEST_F(SessionFileTest, ExampleScriptLoads) {
  std::string path = Write("session.json", kExample);
  SessionError err;
  std::optional<Session> s = LoadSession(path, CheckBinding, &err);
  // The assertion stops the test here, since everything below dereferences the optional.
  ASSERT_TRUE(s) << err.Message();

  EXPECT_EQ(s->frameRate, 72);
  // The given "until" of 8.0 equals what the default would yield, 7.0 + 1, so this line alone
  // doesn't show that a given value wins. UntilDefaultsToASecondAfterTheLatestEvent shows it with
  // 0.25.
  EXPECT_EQ(s->EffectiveUntil(), 8.0);
  // The script says only "prefs.json"; the expected path lies in the directory of the script file,
  // not in the working directory of the test.
  EXPECT_EQ(s->storePath, (dir_ / "prefs.json").string());
  EXPECT_EQ(s->device.network, NetworkReachability::ViaLocalAreaNetwork);
  EXPECT_EQ(s->device.handedness, Handedness::Right);
  EXPECT_FALSE(s->device.developmentBuild);
  // The comparison is exact and needs the float literal: 0.8 as a double is a different number
  // from 0.8f.
  EXPECT_EQ(s->device.battery, 0.8f);

  using K = SessionEvent::Kind;
  // The count is asserted before the loop and the fixed subscripts below, which would otherwise
  // read past the end of a shorter list.
  ASSERT_EQ(s->events.size(), 7u);
  const K kinds[] = {K::kPose, K::kPress, K::kPose, K::kPress, K::kCall, K::kDump, K::kEnd};
  for (size_t i = 0; i < 7; ++i) {
    EXPECT_EQ(s->events[i].kind, kinds[i]) << i;
    EXPECT_EQ(s->events[i].index, i);
  }
  const PoseTarget& first = s->events[0].poses.at("right");
  EXPECT_TRUE(first.position->Identical({0.0f, 1.0f, 0.5f}));
  // The script gives "euler", but the event holds a quaternion: both spellings of a rotation end
  // up in the one field.
  EXPECT_TRUE(first.rotation->Identical(Quat::Euler(0, 0, 0)));
  const SessionEvent& glide = s->events[2];
  EXPECT_EQ(glide.over, 0.5);
  EXPECT_TRUE(glide.poses.at("right").position->Identical({1.5f, 1.0f, 0.5f}));
  // A part that the script leaves out stays empty instead of becoming an identity rotation, so a
  // pose that only moves the hand can be told from one that also turns it.
  EXPECT_FALSE(glide.poses.at("right").rotation);
  EXPECT_EQ(s->events[1].buttons, std::vector<std::string>{"right.trigger"});
  EXPECT_EQ(s->events[4].call, "OneDimension.EnableMultiMeasuring");
  EXPECT_EQ(s->events[4].args, std::vector<json>{true});
  EXPECT_EQ(s->events[5].dump, "after-first-tape");
  EXPECT_EQ(s->events[6].end, SessionEvent::End::kCrash);
}

// Only "events" is required. Each default is spelled out here, so changing one in the reader means
// changing it here as well.
TEST(SessionTest, DefaultsFillWhatIsNotGiven) {
  std::optional<Session> s = Parse(R"({"events": []})");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->frameRate, 72);
  // The missing value stays visible as an empty optional; the default end is worked out by
  // EffectiveUntil and not stored in the field.
  EXPECT_FALSE(s->until);
  // With no events the extra second is counted from time 0, which gives 1.0.
  EXPECT_EQ(s->EffectiveUntil(), 1.0);
  EXPECT_FALSE(s->storePath);
  EXPECT_EQ(s->device.network, NetworkReachability::ViaLocalAreaNetwork);
  EXPECT_EQ(s->device.handedness, Handedness::Right);
  EXPECT_FALSE(s->device.developmentBuild);
  EXPECT_EQ(s->device.battery, 1.0f);
  EXPECT_EQ(s->device.name, "Handspan Simulator");
  EXPECT_EQ(s->device.decimalSeparator, ".");
}

TEST(SessionTest, UntilDefaultsToASecondAfterTheLatestEvent) {
  // The latest event stands first in the script, so taking the time of the last one written would
  // give 0.5 + 1 = 1.5 and not 2.5 + 1 = 3.5.
  std::optional<Session> s = Parse(R"({"events": [
      {"at": 2.5, "dump": "late"}, {"at": 0.5, "dump": "early"}]})");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->EffectiveUntil(), 3.5);
  // A given "until" is used as it stands, even when it ends the run before an event: 0.25 here,
  // with the event at 2.
  EXPECT_EQ(Parse(R"({"until": 0.25, "events": [{"at": 2, "dump": "x"}]})")->EffectiveUntil(),
            0.25);
}

TEST(SessionTest, EventsAreOrderedByTimeKeepingScriptOrderForTies) {
  // The dump names serve as labels. Time 1 holds a, b and e in script order and time 2 holds c and
  // d, so a stable sort gives "abecd"; an unstable one could swap labels within a time.
  std::optional<Session> s = Parse(R"({"events": [
      {"at": 2, "dump": "c"}, {"at": 1, "dump": "a"}, {"at": 1, "dump": "b"},
      {"at": 2, "dump": "d"}, {"at": 1, "dump": "e"}]})");
  ASSERT_TRUE(s);
  std::string order;
  for (const SessionEvent& e : s->events) order += e.dump;
  EXPECT_EQ(order, "abecd");
  EXPECT_EQ(s->events[0].index, 1u);  // still names its place in the script
}

TEST(SessionTest, ReadsEveryKindOfValue) {
  // Every event is at time 0, so the subscripts below hold only because ties keep their script
  // order.
  std::optional<Session> s = Parse(R"({
    "frameRate": 90.5,
    "device": {"network": "carrier", "handedness": "none", "developmentBuild": true,
               "battery": 0, "name": "Bench", "decimalSeparator": "٫"},
    "events": [
      {"at": 0, "pose": {"head": {"rotation": [0, 0, 2, 2]}, "leftHand": {"euler": [10, 20, 30]}}},
      {"at": 0, "press": ["left.x", "right.b"]},
      {"at": 0, "handTracking": true},
      {"at": 0, "network": "none"},
      {"at": 0, "end": "normal"}
    ]})");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->frameRate, 90.5);
  EXPECT_EQ(s->device.network, NetworkReachability::ViaCarrier);
  EXPECT_EQ(s->device.handedness, Handedness::None);
  EXPECT_TRUE(s->device.developmentBuild);
  // Zero is a valid charge, the lower end of the range; -0.1 is refused in
  // RefusesBadScriptsNamingTheField.
  EXPECT_EQ(s->device.battery, 0.0f);
  EXPECT_EQ(s->device.decimalSeparator, "٫");  // one character, two bytes
  const auto& poses = s->events[0].poses;
  // The script's [0, 0, 2, 2] has length sqrt(8), about 2.828, so z and w become 2 / 2.828 =
  // 0.7071, which is sqrt(0.5). Those two are compared with a small tolerance because of the
  // rounding in the division.
  const Quat head = *poses.at("head").rotation;  // normalised
  EXPECT_EQ(head.x, 0.0f);
  EXPECT_EQ(head.y, 0.0f);
  EXPECT_FLOAT_EQ(head.z, std::sqrt(0.5f));
  EXPECT_FLOAT_EQ(head.w, std::sqrt(0.5f));
  EXPECT_FALSE(poses.at("head").position);
  EXPECT_TRUE(poses.at("leftHand").rotation->Identical(Quat::Euler(10, 20, 30)));
  // The parentheses around the vector are needed: the preprocessor would take the comma between
  // the braces as the start of another macro argument.
  EXPECT_EQ(s->events[1].buttons, (std::vector<std::string>{"left.x", "right.b"}));
  EXPECT_TRUE(s->events[2].handTracking);
  // In a script "none" means no network, and the enum calls that NotReachable; "none" as a
  // handedness has its own value, None.
  EXPECT_EQ(s->events[3].network, NetworkReachability::NotReachable);
  EXPECT_EQ(s->events[4].end, SessionEvent::End::kNormal);
}

TEST(SessionTest, StorePathIsResolvedAgainstTheScriptDirectory) {
  EXPECT_EQ(Parse(R"({"store": "prefs.json", "events": []})", nullptr, "/scripts/a")->storePath,
            "/scripts/a/prefs.json");
  // The joined path /scripts/a/../shared/./p.json is also tidied: "a/.." cancels out and "." drops
  // away, leaving /scripts/shared/p.json.
  EXPECT_EQ(
      Parse(R"({"store": "../shared/./p.json", "events": []})", nullptr, "/scripts/a")->storePath,
      "/scripts/shared/p.json");
  // An absolute store path is kept, and the script directory plays no part in it.
  EXPECT_EQ(Parse(R"({"store": "/var/p.json", "events": []})", nullptr, "/scripts/a")->storePath,
            "/var/p.json");
}

// Without a checker, neither the name of a call nor the number and types of its arguments are
// compared with anything, but the arguments are still stored in order.
TEST(SessionTest, NullBindingCheckAcceptsEveryCall) {
  json script = json::parse(R"({"events": [{"at": 0, "call": "Any.Thing", "args": [1, "x"]}]})");
  SessionError err;
  std::optional<Session> s = ParseSession(script, "", nullptr, &err);
  ASSERT_TRUE(s) << err.Message();
  EXPECT_EQ(s->events[0].args, (std::vector<json>{1, "x"}));
}

TEST(SessionTest, RefusesBadScriptsNamingTheField) {
  // One refused script and the exact path expected in SessionError::field. An empty path means the
  // document as a whole, as for a script that is an array and not an object.
  struct Case {
    const char* script;
    const char* field;
  };
  // The path names the narrowest part at fault. An argument of null is refused by its type at
  // "args[0]", while the number 1 is a permitted type that CheckBinding turns down, so the whole
  // "call" is named. An event with no action, or with two, has no single key to blame and is named
  // as "events[0]". In the row without "until", 86399.5 + 1 = 86400.5 passes the limit of 86400,
  // and the blame goes to the event's "at" because the script holds no "until".
  const Case cases[] = {
      {R"([])", ""},
      {R"({})", "events"},
      {R"({"events": {}})", "events"},
      {R"({"events": [], "speed": 2})", "speed"},
      {R"({"frameRate": 0, "events": []})", "frameRate"},
      {R"({"frameRate": -72, "events": []})", "frameRate"},
      {R"({"frameRate": 5000, "events": []})", "frameRate"},
      {R"({"frameRate": "72", "events": []})", "frameRate"},
      {R"({"frameRate": 1e-9, "events": []})", "frameRate"},
      {R"({"frameRate": 0.99, "events": []})", "frameRate"},
      {R"({"frameRate": 1000.5, "events": []})", "frameRate"},
      {R"({"until": -1, "events": []})", "until"},
      {R"({"until": 1e12, "events": []})", "until"},
      {R"({"until": 1e308, "events": []})", "until"},
      {R"({"until": 86400.01, "events": []})", "until"},
      {R"({"events": [{"at": 1e12, "dump": "x"}]})", "events[0].at"},
      {R"({"until": 10, "events": [{"at": 86400.5, "dump": "x"}]})", "events[0].at"},
      // Without "until" the run ends a second after the last event.
      {R"({"events": [{"at": 1, "dump": "x"}, {"at": 86399.5, "dump": "y"}]})", "events[1].at"},
      {R"({"events": [{"at": 0, "pose": {"head": {"position": [0, 0, 0]}}, "over": 1e300}]})",
       "events[0].over"},
      {R"({"events": [{"at": 0, "pose": {"right": {"position": [1e6, 0, 0]}}}]})",
       "events[0].pose.right.position[0]"},
      {R"({"events": [{"at": 0, "pose": {"left": {"position": [0, 0, -10000.5]}}}]})",
       "events[0].pose.left.position[2]"},
      {R"({"store": 3, "events": []})", "store"},
      {R"({"store": "", "events": []})", "store"},
      {R"({"device": [], "events": []})", "device"},
      {R"({"device": {"network": "wifi"}, "events": []})", "device.network"},
      {R"({"device": {"handedness": "both"}, "events": []})", "device.handedness"},
      {R"({"device": {"developmentBuild": 1}, "events": []})", "device.developmentBuild"},
      {R"({"device": {"battery": 1.5}, "events": []})", "device.battery"},
      {R"({"device": {"battery": -0.1}, "events": []})", "device.battery"},
      {R"({"device": {"name": null}, "events": []})", "device.name"},
      {R"({"device": {"decimalSeparator": ""}, "events": []})", "device.decimalSeparator"},
      {R"({"device": {"decimalSeparator": ".,"}, "events": []})", "device.decimalSeparator"},
      {R"({"device": {"colour": "red"}, "events": []})", "device.colour"},
      {R"({"events": [5]})", "events[0]"},
      {R"({"events": [{"dump": "x"}]})", "events[0].at"},
      {R"({"events": [{"at": "0", "dump": "x"}]})", "events[0].at"},
      {R"({"events": [{"at": 0, "dump": "x"}, {"at": -1, "dump": "y"}]})", "events[1].at"},
      {R"({"events": [{"at": 0}]})", "events[0]"},
      {R"({"events": [{"at": 0, "dump": "x", "end": "normal"}]})", "events[0]"},
      {R"({"events": [{"at": 0, "dump": "x", "when": 1}]})", "events[0].when"},
      {R"({"events": [{"at": 0, "dump": "x", "over": 1}]})", "events[0].over"},
      {R"({"events": [{"at": 0, "dump": "x", "args": []}]})", "events[0].args"},
      {R"({"events": [{"at": 0, "pose": {"head": {"position": [0, 0, 0]}}, "over": -1}]})",
       "events[0].over"},
      {R"({"events": [{"at": 0, "pose": []}]})", "events[0].pose"},
      {R"({"events": [{"at": 0, "pose": {}}]})", "events[0].pose"},
      {R"({"events": [{"at": 0, "pose": {"chest": {"position": [0, 0, 0]}}}]})",
       "events[0].pose.chest"},
      {R"({"events": [{"at": 0, "pose": {"right": {}}}]})", "events[0].pose.right"},
      {R"({"events": [{"at": 0, "pose": {"right": {"scale": [1, 1, 1]}}}]})",
       "events[0].pose.right.scale"},
      {R"({"events": [{"at": 0, "pose": {"right": {"position": [0, 1]}}}]})",
       "events[0].pose.right.position"},
      {R"({"events": [{"at": 0, "pose": {"right": {"position": [0, "1", 0]}}}]})",
       "events[0].pose.right.position[1]"},
      {R"({"events": [{"at": 0, "pose": {"right": {"position": [1e39, 0, 0]}}}]})",
       "events[0].pose.right.position[0]"},
      {R"({"events": [{"at": 0, "pose": {"head": {"euler": [0,0,0], "rotation": [0,0,0,1]}}}]})",
       "events[0].pose.head"},
      {R"({"events": [{"at": 0, "pose": {"right": {"rotation": [0, 0, 0, 0]}}}]})",
       "events[0].pose.right.rotation"},
      {R"({"events": [{"at": 0, "pose": {"right": {"rotation": [0, 0, 1]}}}]})",
       "events[0].pose.right.rotation"},
      {R"({"events": [{"at": 0, "press": []}]})", "events[0].press"},
      {R"({"events": [{"at": 0, "press": "right.trigger"}]})", "events[0].press"},
      {R"({"events": [{"at": 0, "press": ["right.trigger", "right.x"]}]})", "events[0].press[1]"},
      {R"({"events": [{"at": 0, "press": ["left.grip", "left.grip"]}]})", "events[0].press[1]"},
      {R"({"events": [{"at": 0, "call": 5}]})", "events[0].call"},
      {R"({"events": [{"at": 0, "call": "No.Such"}]})", "events[0].call"},
      {R"({"events": [{"at": 0, "call": "OneDimension.EnableMultiMeasuring", "args": [1]}]})",
       "events[0].call"},
      {R"({"events": [{"at": 0, "call": "OneDimension.EnableMultiMeasuring", "args": true}]})",
       "events[0].args"},
      {R"({"events": [{"at": 0, "call": "OneDimension.EnableMultiMeasuring", "args": [null]}]})",
       "events[0].args[0]"},
      {R"({"events": [{"at": 0, "call": "OneDimension.EnableMultiMeasuring", "args": [[true]]}]})",
       "events[0].args[0]"},
      {R"({"events": [{"at": 0, "handTracking": "on"}]})", "events[0].handTracking"},
      {R"({"events": [{"at": 0, "network": "wifi"}]})", "events[0].network"},
      {R"({"events": [{"at": 0, "dump": 1}]})", "events[0].dump"},
      {R"({"events": [{"at": 0, "dump": ""}]})", "events[0].dump"},
      {R"({"events": [{"at": 0, "end": "abort"}]})", "events[0].end"},
  };
  for (const Case& c : cases) {
    // The script is attached to each failure in this round, since the checks below don't otherwise
    // show which row they belong to.
    SCOPED_TRACE(c.script);
    // A fresh error for each row, so a field left over from the row before can't make a check
    // pass.
    SessionError err;
    EXPECT_FALSE(Parse(c.script, &err));
    EXPECT_EQ(err.field, c.field);
    EXPECT_FALSE(err.reason.empty());
  }
}

TEST(SessionTest, LimitsAreInclusiveAndNamedInTheReason) {
  // Each number sits exactly on its limit. The event at 86400 is accepted because "until" is
  // given; the same time without "until" is refused below, as the run would then end at 86401.
  EXPECT_TRUE(Parse(R"({"frameRate": 1, "until": 86400, "events": [
      {"at": 86400, "pose": {"right": {"position": [10000, -10000, 0]}}, "over": 86400}]})"));
  // Without "until" the latest time an event can have is 86399, since 86399 + 1 is exactly 86400.
  EXPECT_TRUE(Parse(R"({"frameRate": 1000, "events": [{"at": 86399, "dump": "x"}]})"));

  // Builds a script of n equal events. The comma goes before each event but the first, so no
  // trailing comma is left, which JSON would refuse.
  auto events = [](size_t n) {
    std::string text = R"({"events": [)";
    for (size_t i = 0; i < n; ++i) text += std::string(i ? "," : "") + R"({"at": 0, "dump": "d"})";
    return text + "]}";
  };
  EXPECT_TRUE(Parse(events(kMaxEvents)));

  // The script is a std::string here because one row is built at run time; a pointer into that
  // temporary would dangle.
  struct Case {
    std::string script;
    const char* field;
    const char* reasonPart;
  };
  // The limits appear as literal figures, so the row made from kMaxEvents + 1 also ties that
  // constant to the 100000 in its message. Whoever changes a limit has to change the text here
  // too.
  const Case cases[] = {
      {events(kMaxEvents + 1), "events", "at most 100000 events"},
      {R"({"frameRate": 0.5, "events": []})", "frameRate", "between 1 and 1000"},
      {R"({"until": 1e9, "events": []})", "until", "at most 86400 s"},
      {R"({"events": [{"at": 86400, "dump": "x"}]})", "events[0].at",
       "a second after the last event"},
      {R"({"events": [{"at": 0, "pose": {"head": {"position": [0, 2e4, 0]}}}]})",
       "events[0].pose.head.position[1]", "10000 m"},
  };
  for (const Case& c : cases) {
    // Cut to 80 characters because the first row holds more than 100000 events.
    SCOPED_TRACE(c.script.substr(0, 80));
    SessionError err;
    EXPECT_FALSE(Parse(c.script, &err));
    EXPECT_EQ(err.field, c.field);
    EXPECT_NE(err.reason.find(c.reasonPart), std::string::npos) << err.reason;
  }
}

// Keys and values from the script reach the terminal escaped and shortened.
TEST(SessionTest, MessagesShowScriptTextEscapedAndShortened) {
  // Ten million characters, used once as a key and once as a value, so that echoing either one in
  // full would break the size check below by far.
  const std::string big(10'000'000, 'x');
  struct Case {
    std::string script;
    std::string field;
  };
  // When the key is at fault, its escaped and shortened form shows up in the field itself. When a
  // value is at fault the field stays a plain path, and the text can show up only in the reason;
  // that's why the loop examines the whole message.
  const Case cases[] = {
      {R"({"\u001b[2J": 1, "events": []})", R"("\u001b[2J")"},
      {R"({"events": [{"at": 0, "pose": {")" + big + R"(": {"position": [0, 0, 0]}}}]})",
       "events[0].pose.\"" + std::string(kEchoLimit, 'x') + "...\""},
      {R"({"events": [{"at": 0, "network": ")" + big + R"("}]})", "events[0].network"},
      {R"({"events": [{"at": 0, "press": ["left.x\n\u009b31m"]}]})", "events[0].press[0]"},
      {R"({"device": {"handedness": "\u202eleft"}, "events": []})", "device.handedness"},
  };
  for (const Case& c : cases) {
    // The field is traced and not the script, which can be ten million characters long.
    SCOPED_TRACE(c.field);
    SessionError err;
    ASSERT_FALSE(Parse(c.script, &err));
    EXPECT_EQ(err.field, c.field);
    const std::string message = err.Message();
    EXPECT_LT(message.size(), 300u) << message;
    for (size_t i = 0; i < message.size(); ++i) {
      const auto ch = static_cast<unsigned char>(message[i]);
      // Bytes below 0x20 are the ASCII control characters, including the escape that starts a
      // terminal sequence and the newline that would split the message.
      EXPECT_GE(ch, 0x20) << message;
      EXPECT_FALSE(ch == 0xC2 && static_cast<unsigned char>(message[i + 1]) < 0xA0) << message;
      // E2 80 AE is U+202E, the right-to-left override, which would make the rest of the line
      // display in reverse order.
      EXPECT_FALSE(ch == 0xE2 && message.compare(i, 3, "\xe2\x80\xae") == 0) << message;
    }
  }
}

// Clicks, slides and picks name a control of the scene, of the right kind.
TEST(SessionTest, ControlEventsNameAControlOfTheirKind) {
  // A scene of four controls, one of each kind. The numbers of the slider are its range, 0 to 5,
  // which is why a value of 2 passes below and 6 is refused. Any other path yields nullopt,
  // meaning there is no such control.
  const ControlCheck controls = [](const std::string& path) -> std::optional<ControlFacts> {
    if (path == "Menu/Area") return ControlFacts{"button"};
    if (path == "Menu/Edges") return ControlFacts{"toggle"};
    if (path == "Menu/Grid") return ControlFacts{"slider", 0, 5};
    if (path == "Menu/Edge") return ControlFacts{"colorPicker"};
    return std::nullopt;
  };
  // Wraps bare events in a script and passes the control check as the last argument, which the
  // shared Parse leaves out.
  auto parse = [&](const std::string& events, SessionError* err) {
    return ParseSession(json::parse(R"({"events": [)" + events + "]}"), "", CheckBinding, err,
                        controls);
  };
  SessionError err;
  auto ok = parse(R"({"at": 1, "click": "Menu/Area"}, {"at": 2, "click": "Menu/Edges", "with": "left"},
                     {"at": 3, "slide": "Menu/Grid", "value": 2}, {"at": 4, "pick": "Menu/Edge",
                      "color": [1, 0.5, 0, 1]})",
                  &err);
  ASSERT_TRUE(ok) << err.Message();
  EXPECT_EQ(ok->events[0].kind, SessionEvent::Kind::kClick);
  // A click that names no hand keeps an empty "with"; the reader doesn't fill in a hand.
  EXPECT_EQ(ok->events[0].with, "");
  EXPECT_EQ(ok->events[1].with, "left");
  EXPECT_EQ(ok->events[2].kind, SessionEvent::Kind::kSlide);
  EXPECT_EQ(ok->events[2].value, 2.0f);
  EXPECT_EQ(ok->events[3].color, Color(1, 0.5f, 0, 1));
  // A missing control and one of the wrong kind are both blamed on the key that names the control.
  // Once the control fits, the blame moves to the value: the slider's 6 is above 5, and the third
  // colour channel, 2, is named by its subscript. A key that belongs to another kind of event is
  // refused under its own name.
  const std::pair<const char*, const char*> refused[] = {
      {R"({"at": 0, "click": "Menu/Nothing"})", "events[0].click"},
      {R"({"at": 0, "click": "Menu/Grid"})", "events[0].click"},
      {R"({"at": 0, "slide": "Menu/Area", "value": 1})", "events[0].slide"},
      {R"({"at": 0, "pick": "Menu/Area", "color": [0, 0, 0, 1]})", "events[0].pick"},
      {R"({"at": 0, "click": ""})", "events[0].click"},
      {R"({"at": 0, "click": "Menu/Area", "with": "both"})", "events[0].with"},
      {R"({"at": 0, "slide": "Menu/Grid"})", "events[0].value"},
      {R"({"at": 0, "slide": "Menu/Grid", "value": 6})", "events[0].value"},
      {R"({"at": 0, "pick": "Menu/Edge", "color": [0, 0, 2, 1]})", "events[0].color[2]"},
      {R"({"at": 0, "pick": "Menu/Edge", "color": [0, 0, 1]})", "events[0].color"},
      {R"({"at": 0, "pick": "Menu/Edge"})", "events[0].color"},
      {R"({"at": 0, "dump": "x", "with": "left"})", "events[0].with"},
      {R"({"at": 0, "click": "Menu/Area", "value": 1})", "events[0].value"},
  };
  for (const auto& [events, field] : refused) {
    SessionError e;
    EXPECT_FALSE(parse(events, &e)) << events;
    EXPECT_EQ(e.field, field) << events << ": " << e.Message();
  }
}

TEST(SessionTest, BindingCheckReasonIsReported) {
  SessionError err;
  ASSERT_FALSE(Parse(R"({"events": [{"at": 0, "call": "No.Such"}]})", &err));
  // The message is the field, a colon and the checker's own reason word for word. No file name
  // precedes it, because this script never came from a file.
  EXPECT_EQ(err.Message(), "events[0].call: no binding named No.Such");
}

// Faults that need a real file or the strict reader: each must name the path, point to the place
// in the text and still fit on one line.
TEST_F(SessionFileTest, FileProblemsNameTheFile) {
  struct Case {
    std::optional<std::string> text;  // none: no file
    const char* field;
    const char* reasonPart;
  };
  const Case cases[] = {
      {std::nullopt, "", "No such file"},
      {"{\"events\": [\n  {\"at\": 0,, \"dump\": \"x\"}]}", "", "line 2, column 12"},
      {R"({"events": [{"at": 1e999, "dump": "x"}]})", "",
       "1e999 is too large for a double at line 1, column 20"},
      {R"({"events": [{"at": 0, "dump": "x"}, {"at": 1, "dump": "y", "at": 2}]})", "events[1].at",
       "twice at line 1, column 60"},
      {R"({"device": {"name": "a"}, "events": [], "device": {}})", "device", "twice"},
      {"{\"events\": []}\n\0{\"events\": 5}"s, "",
       "NUL byte after the JSON value at line 2, column 1"},
      {R"({"events": []} {"events": []})", "", "line 1, column 16"},
      {R"({"events": [{"at": 0, "press": ["left.x", "left.q"]}]})", "events[0].press[1]",
       "not a button"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text ? c.text->substr(0, 80) : "(no file)");
    std::string path = c.text ? Write("s.json", *c.text) : (dir_ / "missing.json").string();
    SessionError err;
    EXPECT_FALSE(LoadSession(path, CheckBinding, &err));
    // The path is reported even when nothing could be opened.
    EXPECT_EQ(err.file, path);
    EXPECT_EQ(err.field, c.field);
    EXPECT_NE(err.reason.find(c.reasonPart), std::string::npos) << err.reason;
    std::string message = err.Message();
    // rfind with a start of 0 can match only at the beginning, so this tests that the message
    // starts with the path.
    EXPECT_EQ(message.rfind(path + ": ", 0), 0u) << message;
    EXPECT_EQ(message.find('\n'), std::string::npos) << message;
  }
}

TEST_F(SessionFileTest, OnlyARegularFileIsAScript) {
  // Opening a FIFO for reading normally blocks until a writer appears. None ever does here, so a
  // loader that simply opened the path would hang the test instead of failing it.
  ASSERT_EQ(::mkfifo((dir_ / "fifo.json").c_str(), 0600), 0);
  fs::create_directories(dir_ / "dir.json");
  // /dev/null would open at once and read as empty, so it shows that the refusal depends on the
  // type of file and not on what reading it yields.
  const std::string paths[] = {(dir_ / "fifo.json").string(), (dir_ / "dir.json").string(),
                               "/dev/null"};
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    SessionError err;
    EXPECT_FALSE(LoadSession(path, CheckBinding, &err));  // and does not wait on the FIFO
    EXPECT_EQ(err.file, path);
    EXPECT_NE(err.reason.find("not a regular file"), std::string::npos) << err.reason;
  }
}

}  // namespace
}  // namespace hs
