// Animation curves and colour gradients.
//
// An animation curve is a piecewise cubic Hermite through keys (time, value, in- and out-tangent),
// held at its first and last value outside its range. A gradient blends its colour keys and its
// alpha keys linearly, each on its own, and holds the end keys beyond the ends.
#pragma once

#include <vector>

#include "platform/maths/math.h"

namespace hs {

struct Keyframe {
  float time = 0;
  float value = 0;
  float inTangent = 0;
  float outTangent = 0;
};

class AnimationCurve {
 public:
  AnimationCurve() = default;
  explicit AnimationCurve(std::vector<Keyframe> keys);
  // From (t0, v0) to (t1, v1) with flat tangents: v0 + (v1 − v0)(3s² − 2s³), s = (t − t0)/(t1 − t0).
  static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);
  static AnimationCurve Linear(float t0, float v0, float t1, float v1);

  // Keys are kept in time order.
  const std::vector<Keyframe>& keys() const { return keys_; }
  size_t length() const { return keys_.size(); }
  void AddKey(Keyframe k);
  // 0 without keys; the one value with one key.
  float Evaluate(float t) const;

 private:
  std::vector<Keyframe> keys_;
};

struct GradientColorKey {
  Color color;  // alpha unused: alpha comes from the alpha keys
  float time = 0;
};

struct GradientAlphaKey {
  float alpha = 1;
  float time = 0;
};

class Gradient {
 public:
  Gradient() = default;
  Gradient(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys);
  void SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys);
  const std::vector<GradientColorKey>& colorKeys() const { return colorKeys_; }
  const std::vector<GradientAlphaKey>& alphaKeys() const { return alphaKeys_; }
  // Without colour keys the colour is white; without alpha keys the alpha is 1.
  Color Evaluate(float t) const;
  friend bool operator==(const Gradient& a, const Gradient& b);

 private:
  std::vector<GradientColorKey> colorKeys_;  // in time order
  std::vector<GradientAlphaKey> alphaKeys_;  // in time order
};

}  // namespace hs
