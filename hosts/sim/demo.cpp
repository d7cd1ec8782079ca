#include "sim/runner.h"

namespace hs {

// A short session that measures as a user would: a tape stretched and fixed, one discarded,
// a tape snapped to the grid, a chain of three segments, a floor area and a right angle.
const char* DemoSessionJson() {
  return R"json({
  "frameRate": 72,
  "until": 16.0,
  "events": [
    {"at": 0.5, "pose": {"right": {"position": [0.0, 1.0, 0.5]}}},
    {"at": 1.0, "press": ["right.trigger"]},
    {"at": 1.1, "pose": {"right": {"position": [1.5, 1.0, 0.5]}}, "over": 0.8},
    {"at": 2.0, "press": ["right.trigger"]},
    {"at": 2.5, "pose": {"right": {"position": [0.0, 1.2, 1.0]}}},
    {"at": 2.6, "press": ["right.trigger"]},
    {"at": 2.7, "pose": {"right": {"position": [0.4, 1.2, 1.6]}}, "over": 0.5},
    {"at": 3.4, "press": ["right.a"]},
    {"at": 3.6, "call": "Settings.SetSnapToGrid", "args": [true]},
    {"at": 3.6, "call": "Settings.SetSnapGridDistance", "args": [0.25]},
    {"at": 3.7, "pose": {"right": {"position": [0.1, 0.9, 2.05]}}},
    {"at": 3.8, "press": ["right.trigger"]},
    {"at": 3.9, "pose": {"right": {"position": [2.62, 0.9, 2.1]}}, "over": 0.6},
    {"at": 4.7, "press": ["right.trigger"]},
    {"at": 4.8, "dump": "single-tapes"},
    {"at": 5.0, "call": "Settings.SetSnapToGrid", "args": [false]},
    {"at": 5.0, "call": "OneDimension.EnableMultiMeasuring", "args": [true]},
    {"at": 5.2, "pose": {"right": {"position": [0.0, 1.0, 3.0]}}},
    {"at": 5.5, "press": ["right.trigger"]},
    {"at": 5.6, "pose": {"right": {"position": [1.0, 1.0, 3.0]}}, "over": 0.5},
    {"at": 6.3, "press": ["right.grip"]},
    {"at": 6.4, "pose": {"right": {"position": [1.0, 1.0, 4.0]}}, "over": 0.5},
    {"at": 7.1, "press": ["right.grip"]},
    {"at": 7.2, "pose": {"right": {"position": [0.0, 1.0, 4.0]}}, "over": 0.5},
    {"at": 7.9, "dump": "chain-open"},
    {"at": 8.0, "press": ["right.trigger"]},
    {"at": 8.5, "dump": "chain-finished"},
    {"at": 9.0, "call": "OneDimension.EnableMeasuring", "args": [false]},
    {"at": 9.0, "call": "TwoDimension.EnableMeasuring", "args": [true]},
    {"at": 9.1, "pose": {"right": {"position": [0.0, 0.0, 1.0]}}},
    {"at": 9.2, "press": ["right.trigger"]},
    {"at": 9.3, "pose": {"right": {"position": [2.0, 0.0, 1.0]}}},
    {"at": 9.4, "press": ["right.grip"]},
    {"at": 9.5, "pose": {"right": {"position": [2.0, 0.0, 2.5]}}},
    {"at": 9.6, "press": ["right.grip"]},
    {"at": 9.7, "pose": {"right": {"position": [0.0, 0.0, 2.5]}}},
    {"at": 9.8, "press": ["right.grip"]},
    {"at": 9.9, "press": ["right.trigger"]},
    {"at": 10.0, "dump": "area"},
    {"at": 10.5, "call": "TwoDimension.EnableMeasuring", "args": [false]},
    {"at": 10.5, "call": "AngleMeasure.EnableMeasuring", "args": [true]},
    {"at": 10.6, "pose": {"right": {"position": [1.0, 1.0, 1.0]}}},
    {"at": 10.7, "press": ["right.trigger"]},
    {"at": 10.8, "pose": {"right": {"position": [0.0, 1.0, 1.0]}}, "over": 0.3},
    {"at": 11.2, "press": ["right.trigger"]},
    {"at": 11.3, "pose": {"right": {"position": [0.0, 1.0, 2.0]}}, "over": 0.3},
    {"at": 11.8, "press": ["right.trigger"]},
    {"at": 12.0, "dump": "angle"}
  ]
})json";
}

}  // namespace hs
