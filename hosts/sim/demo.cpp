#include <nlohmann/json.hpp>
#include <string>

#include "sim/runner.h"

namespace hs {

namespace {

using nlohmann::json;

// A first run, walked through as the tutorial asks: the disclaimer (0 to 10 s), the offer of the
// tour taken, the menu hand chosen on the menu, a tape started and fixed with the trigger, the
// area tool's first corner with the trigger, three more corners with the grip (the trigger
// during a clip counts for nothing), the area closed, and the last section closed.
constexpr const char* kTutorial = R"json([
  {"at": 18.5, "click": "PlayTutorialPanel/Canvas/StartTour"},
  {"at": 19.0, "pose": {"left": {"position": [-0.2, 1.2, 0.3], "euler": [0, 0, 120]}}},
  {"at": 21.0, "click": "HandMenu/Canvas/Tutorial/RightHand"},
  {"at": 21.5, "pose": {"left": {"euler": [0, 0, 0]}}},
  {"at": 29.2, "click": "TutorialPanel/Canvas/Section2/Continue"},
  {"at": 31.0, "press": ["right.trigger"]},
  {"at": 37.2, "pose": {"right": {"position": [0.0, 1.0, 0.5]}}},
  {"at": 37.5, "press": ["right.trigger"]},
  {"at": 37.6, "pose": {"right": {"position": [1.2, 1.0, 0.5]}}, "over": 0.8},
  {"at": 46.0, "press": ["right.trigger"]},
  {"at": 53.5, "pose": {"right": {"position": [0.0, 0.0, 1.0]}}},
  {"at": 53.6, "press": ["right.trigger"]},
  {"at": 62.5, "pose": {"right": {"position": [1.5, 0.0, 1.0]}}},
  {"at": 62.6, "press": ["right.grip"]},
  {"at": 62.8, "pose": {"right": {"position": [1.5, 0.0, 2.0]}}},
  {"at": 62.9, "press": ["right.grip"]},
  {"at": 63.1, "pose": {"right": {"position": [0.0, 0.0, 2.0]}}},
  {"at": 63.2, "press": ["right.grip"]},
  {"at": 63.4, "press": ["right.trigger"]},
  {"at": 63.6, "dump": "tutorial-done"},
  {"at": 75.0, "click": "TutorialPanel/Canvas/Section7/Done"}
])json";
constexpr double kTutorialEnd = 76.0;

// Measuring as a user would, choosing every tool and option on the hand menu (the left wrist
// turned until the menu shows, the right controller's ray on a button): a tape stretched and
// fixed, one discarded, grid snapping switched on and a tape snapped to it, a chain of three
// segments, a floor area, a right angle, and a built-in camera style. Times from its own start.
constexpr const char* kTools = R"json([
  {"at": 0.2, "pose": {"left": {"position": [-0.2, 1.2, 0.3], "euler": [0, 0, 120]}}},
  {"at": 1.6, "click": "HandMenu/Canvas/Measure/Length"},
  {"at": 2.0, "pose": {"left": {"euler": [0, 0, 0]}}},
  {"at": 2.5, "pose": {"right": {"position": [0.0, 1.0, 0.5]}}},
  {"at": 3.0, "press": ["right.trigger"]},
  {"at": 3.1, "pose": {"right": {"position": [1.5, 1.0, 0.5]}}, "over": 0.8},
  {"at": 4.0, "press": ["right.trigger"]},
  {"at": 4.5, "pose": {"right": {"position": [0.0, 1.2, 1.0]}}},
  {"at": 4.6, "press": ["right.trigger"]},
  {"at": 4.7, "pose": {"right": {"position": [0.4, 1.2, 1.6]}}, "over": 0.5},
  {"at": 5.4, "press": ["right.a"]},
  {"at": 5.6, "pose": {"left": {"euler": [0, 0, 120]}}},
  {"at": 7.0, "click": "HandMenu/Canvas/Pages"},
  {"at": 7.4, "slide": "HandMenu/Canvas/Settings/GridSnap", "value": 1},
  {"at": 7.8, "slide": "HandMenu/Canvas/Settings/GridStep", "value": 3},
  {"at": 8.2, "click": "HandMenu/Canvas/Pages"},
  {"at": 8.6, "pose": {"left": {"euler": [0, 0, 0]}}},
  {"at": 9.5, "pose": {"right": {"position": [0.1, 0.9, 2.05]}}},
  {"at": 9.6, "press": ["right.trigger"]},
  {"at": 9.7, "pose": {"right": {"position": [2.62, 0.9, 2.1]}}, "over": 0.6},
  {"at": 10.5, "press": ["right.trigger"]},
  {"at": 10.6, "dump": "single-tapes"},
  {"at": 10.8, "pose": {"left": {"euler": [0, 0, 120]}}},
  {"at": 12.2, "click": "HandMenu/Canvas/Pages"},
  {"at": 12.6, "slide": "HandMenu/Canvas/Settings/GridSnap", "value": 0},
  {"at": 13.0, "click": "HandMenu/Canvas/Pages"},
  {"at": 13.4, "click": "HandMenu/Canvas/Measure/LengthMulti"},
  {"at": 13.8, "pose": {"left": {"euler": [0, 0, 0]}}},
  {"at": 14.5, "pose": {"right": {"position": [0.0, 1.0, 3.0]}}},
  {"at": 14.8, "press": ["right.trigger"]},
  {"at": 14.9, "pose": {"right": {"position": [1.0, 1.0, 3.0]}}, "over": 0.5},
  {"at": 15.6, "press": ["right.grip"]},
  {"at": 15.7, "pose": {"right": {"position": [1.0, 1.0, 4.0]}}, "over": 0.5},
  {"at": 16.4, "press": ["right.grip"]},
  {"at": 16.5, "pose": {"right": {"position": [0.0, 1.0, 4.0]}}, "over": 0.5},
  {"at": 17.2, "dump": "chain-open"},
  {"at": 17.3, "press": ["right.trigger"]},
  {"at": 17.8, "dump": "chain-finished"},
  {"at": 18.0, "pose": {"left": {"euler": [0, 0, 120]}}},
  {"at": 19.4, "click": "HandMenu/Canvas/Measure/Area"},
  {"at": 19.8, "pose": {"left": {"euler": [0, 0, 0]}}},
  {"at": 20.5, "pose": {"right": {"position": [0.0, 0.0, 1.0]}}},
  {"at": 20.6, "press": ["right.trigger"]},
  {"at": 20.7, "pose": {"right": {"position": [2.0, 0.0, 1.0]}}},
  {"at": 20.8, "press": ["right.grip"]},
  {"at": 20.9, "pose": {"right": {"position": [2.0, 0.0, 2.5]}}},
  {"at": 21.0, "press": ["right.grip"]},
  {"at": 21.1, "pose": {"right": {"position": [0.0, 0.0, 2.5]}}},
  {"at": 21.2, "press": ["right.grip"]},
  {"at": 21.3, "press": ["right.trigger"]},
  {"at": 21.5, "dump": "area"},
  {"at": 21.7, "pose": {"left": {"euler": [0, 0, 120]}}},
  {"at": 23.1, "click": "HandMenu/Canvas/Measure/Angle"},
  {"at": 23.5, "pose": {"left": {"euler": [0, 0, 0]}}},
  {"at": 24.2, "pose": {"right": {"position": [1.0, 1.0, 1.0]}}},
  {"at": 24.3, "press": ["right.trigger"]},
  {"at": 24.4, "pose": {"right": {"position": [0.0, 1.0, 1.0]}}, "over": 0.3},
  {"at": 24.8, "press": ["right.trigger"]},
  {"at": 24.9, "pose": {"right": {"position": [0.0, 1.0, 2.0]}}, "over": 0.3},
  {"at": 25.4, "press": ["right.trigger"]},
  {"at": 25.6, "dump": "angle"},
  {"at": 25.8, "pose": {"left": {"euler": [0, 0, 120]}}},
  {"at": 27.2, "click": "HandMenu/Canvas/Pages"},
  {"at": 27.6, "click": "HandMenu/Canvas/Settings/Passthrough/Style3"},
  {"at": 28.0, "dump": "styled"}
])json";
constexpr double kToolsEnd = 28.2;

// The session of `parts` (event lists, each moved on by its offset), ending a second after.
std::string ComposeSession(std::initializer_list<std::pair<const char*, double>> parts, double until) {
  json events = json::array();
  for (const auto& [text, offset] : parts)
    for (json e : json::parse(text)) {
      e["at"] = e["at"].get<double>() + offset;
      events.push_back(std::move(e));
    }
  return json{{"frameRate", 72}, {"until", until}, {"events", std::move(events)}}.dump();
}

// The music paused on the menu, which is still turned in, and the wrist turned back.
constexpr const char* kPauseMusic = R"json([
  {"at": 0.0, "click": "HandMenu/Canvas/Music/Pause"},
  {"at": 0.4, "pose": {"left": {"euler": [0, 0, 0]}}}
])json";

}  // namespace

const char* DemoSessionJson() {
  static const std::string text =
      ComposeSession({{kTutorial, 0}, {kTools, kTutorialEnd}, {kPauseMusic, kTutorialEnd + kToolsEnd}},
              kTutorialEnd + kToolsEnd + 1.4);
  return text.c_str();
}

const char* DemoLaterRunSessionJson() {
  static const std::string text =
      ComposeSession({{kTools, 0}, {R"json([{"at": 0.2, "pose": {"left": {"euler": [0, 0, 0]}}}])json", kToolsEnd}},
              kToolsEnd + 1.2);
  return text.c_str();
}

}  // namespace hs
