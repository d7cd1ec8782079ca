/*
 * Evaluates curves and gradients from lists of keys. Both rely on their keys being in time order,
 * which the constructors, AddKey and SetKeys establish, and evaluation then finds the two keys
 * around a time and blends them. Keys may share a time: they keep the order they were given in,
 * which makes a step.
 */
#include "platform/maths/curves.h"

#include <algorithm>

namespace hs {

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
  std::stable_sort(keys_.begin(), keys_.end(),
                   [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
  return AnimationCurve({{t0, v0, 0, 0}, {t1, v1, 0, 0}});
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
  // Both tangents equal the chord's slope, which makes the cubic a straight line. Equal times
  // would divide by zero, so the slope is then 0.
  const float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.0f;
  return AnimationCurve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}

void AnimationCurve::AddKey(Keyframe k) {
  // Finds the place after any keys of the same time, as the constructor's stable sort would.
  auto at = std::upper_bound(keys_.begin(), keys_.end(), k.time,
                             [](float t, const Keyframe& key) { return t < key.time; });
  keys_.insert(at, k);
}

float AnimationCurve::Evaluate(float t) const {
  if (keys_.empty()) return 0;
  if (!(t > keys_.front().time)) return keys_.front().value;  // before the range (or NaN)
  if (t >= keys_.back().time) return keys_.back().value;
  // The checks above leave t strictly between the first and last times, so next is neither the
  // beginning nor the end, and both keys exist. Among keys sharing a time, the last one starts the
  // segment after it.
  auto next = std::upper_bound(keys_.begin(), keys_.end(), t,
                               [](float x, const Keyframe& key) { return x < key.time; });
  const Keyframe& a = *(next - 1);
  const Keyframe& b = *next;
  const float dt = b.time - a.time;
  if (dt <= 0) return b.value;
  const float s = (t - a.time) / dt;
  const float s2 = s * s, s3 = s2 * s;
  // Cubic Hermite basis.
  const float h00 = 2 * s3 - 3 * s2 + 1;
  const float h10 = s3 - 2 * s2 + s;
  const float h01 = -2 * s3 + 3 * s2;
  const float h11 = s3 - s2;
  // Tangents are slopes per unit of time while s runs from 0 to 1, hence the factor dt. For
  // EaseInOut(0, 0, 2, 10) at t = 0.5, s is 0.25 and h01 is 0.15625, giving 1.5625.
  return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

Gradient::Gradient(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys) {
  SetKeys(std::move(colorKeys), std::move(alphaKeys));
}

void Gradient::SetKeys(std::vector<GradientColorKey> colorKeys,
                       std::vector<GradientAlphaKey> alphaKeys) {
  colorKeys_ = std::move(colorKeys);
  alphaKeys_ = std::move(alphaKeys);
  std::stable_sort(colorKeys_.begin(), colorKeys_.end(),
                   [](const GradientColorKey& a, const GradientColorKey& b) { return a.time < b.time; });
  std::stable_sort(alphaKeys_.begin(), alphaKeys_.end(),
                   [](const GradientAlphaKey& a, const GradientAlphaKey& b) { return a.time < b.time; });
}

namespace {

// Where t falls between two keys of a list in time order: the two indices and the blend.
template <class Key>
void Between(const std::vector<Key>& keys, float t, size_t* i0, size_t* i1, float* u) {
  *i0 = *i1 = 0;
  *u = 0;
  // A single key, a time at or before the first, or NaN gives index 0 twice and no blend. Callers
  // make sure the list is not empty, since index 0 is read regardless.
  if (keys.size() < 2 || !(t > keys.front().time)) return;
  if (t >= keys.back().time) {
    *i0 = *i1 = keys.size() - 1;
    return;
  }
  // Stops at the first key later than t, which exists because t is before the last time.
  size_t k = 1;
  while (k < keys.size() && keys[k].time <= t) ++k;
  *i0 = k - 1;
  *i1 = k;
  const float span = keys[k].time - keys[k - 1].time;
  *u = span > 0 ? (t - keys[k - 1].time) / span : 1.0f;
}

}  // namespace

Color Gradient::Evaluate(float t) const {
  // These values stand for whichever key list is empty; the two lists are looked up separately, as
  // their times need not agree.
  Color out{1, 1, 1, 1};
  if (!colorKeys_.empty()) {
    size_t a, b;
    float u;
    Between(colorKeys_, t, &a, &b, &u);
    const Color& p = colorKeys_[a].color;
    const Color& q = colorKeys_[b].color;
    out.r = p.r + (q.r - p.r) * u;
    out.g = p.g + (q.g - p.g) * u;
    out.b = p.b + (q.b - p.b) * u;
  }
  if (!alphaKeys_.empty()) {
    size_t a, b;
    float u;
    Between(alphaKeys_, t, &a, &b, &u);
    out.a = alphaKeys_[a].alpha + (alphaKeys_[b].alpha - alphaKeys_[a].alpha) * u;
  }
  return out;
}

// Compares the stored, sorted lists exactly, without tolerance. The same keys given in another
// order are therefore equal, unless differing keys share a time.
bool operator==(const Gradient& a, const Gradient& b) {
  auto sameColors = [](const std::vector<GradientColorKey>& x, const std::vector<GradientColorKey>& y) {
    if (x.size() != y.size()) return false;
    for (size_t i = 0; i < x.size(); ++i)
      if (!(x[i].color == y[i].color) || x[i].time != y[i].time) return false;
    return true;
  };
  auto sameAlphas = [](const std::vector<GradientAlphaKey>& x, const std::vector<GradientAlphaKey>& y) {
    if (x.size() != y.size()) return false;
    for (size_t i = 0; i < x.size(); ++i)
      if (x[i].alpha != y[i].alpha || x[i].time != y[i].time) return false;
    return true;
  };
  return sameColors(a.colorKeys_, b.colorKeys_) && sameAlphas(a.alphaKeys_, b.alphaKeys_);
}

}  // namespace hs
