/*
 * Edits line points and an image's fill, marking the owning object changed after an accepted edit.
 */
#include "platform/line_visual.h"

#include <algorithm>
#include <cmath>

#include "platform/scene_object.h"

namespace hs {

void LineVisual::SetPositionCount(int n) {
  // A negative count cast to size_t would become huge, so it counts as 0.
  points_.resize(static_cast<size_t>(std::max(0, n)));
  object().MarkChanged();
}

void LineVisual::SetPosition(int i, Vec3 p) {
  if (i < 0 || i >= positionCount()) return;
  points_[static_cast<size_t>(i)] = p;
  object().MarkChanged();
}

Vec3 LineVisual::GetPosition(int i) const {
  if (i < 0 || i >= positionCount()) return Vec3::Zero();
  return points_[static_cast<size_t>(i)];
}

void Image::SetFillAmount(float f) {
  // NaN would pass through clamp and differ even from itself.
  float v = std::isnan(f) ? 0.0f : std::clamp(f, 0.0f, 1.0f);
  if (v == fillAmount_) return;
  fillAmount_ = v;
  object().MarkChanged();
}

}  // namespace hs
