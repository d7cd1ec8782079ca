#include "sim/runner.h"

namespace hs {

// A short session that measures as a user would, choosing every tool and option on the hand
// menu (the left wrist turned until the menu shows, the right controller's ray on a button): a
// tape stretched and fixed, one discarded, grid snapping switched on and a tape snapped to it, a
// chain of three segments, a floor area, a right angle, and a built-in camera style.
const char* DemoSessionJson() {
  return R"json({
  "frameRate": 72,
  "until": 29.0,
  "events": [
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
    {"at": 28.0, "dump": "styled"},
    {"at": 28.2, "pose": {"left": {"euler": [0, 0, 0]}}}
  ]
})json";
}

}  // namespace hs
