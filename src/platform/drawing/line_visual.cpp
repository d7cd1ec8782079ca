/*
 * Holds the drawable state of lines and images and declares which fields they show. Setters leave
 * the state alone when the value is unchanged, so that a repeated set does not report a change;
 * those that compare for themselves call Touch only after storing the new value.
 */
#include "platform/drawing/line_visual.h"

#include <algorithm>
#include <cmath>

#include "platform/core/scene_object.h"

namespace hs {

HS_DEFINE_COMPONENT(LineVisual)
void LineVisual::Declare(ClassBuilder<LineVisual>& c) {
  c.Shows("line").HS_FIELD(points).HS_FIELD(width).HS_FIELD(color);
}

// A negative count empties the line. Shrinking keeps the leading points.
void LineVisual::SetPositionCount(int n) {
  const size_t count = static_cast<size_t>(std::max(0, n));
  if (count == points_.size()) return;
  points_.resize(count);
  Touch();
}

// Does not grow the line: with 2 points, index 2 is ignored until SetPositionCount makes room.
void LineVisual::SetPosition(int i, Vec3 p) {
  if (i < 0 || i >= positionCount()) return;
  Vec3& at = points_[static_cast<size_t>(i)];
  if (at.Identical(p)) return;
  at = p;
  Touch();
}

Vec3 LineVisual::GetPosition(int i) const {
  if (i < 0 || i >= positionCount()) return Vec3::Zero();
  return points_[static_cast<size_t>(i)];
}

void LineVisual::SetWidth(float w) { SetShown(width_, w); }

void LineVisual::SetColor(Color c) { SetShown(color_, c); }

HS_DEFINE_COMPONENT(Image)
void Image::Declare(ClassBuilder<Image>& c) {
  c.Shows("image")
      .HS_FIELD(radial)
      .Field("fill", &Self::fillAmount)
      .HS_FIELD(fillOrigin)
      .HS_FIELD(fillClockwise)
      .HS_FIELD(size)
      .HS_FIELD(color);
}

void Image::SetFillAmount(float f) {
  // NaN is tested first because std::clamp would pass it through, and NaN never equals the stored
  // value. So 1.5 becomes 1, and NaN becomes 0.
  float v = std::isnan(f) ? 0.0f : std::clamp(f, 0.0f, 1.0f);
  if (v == fillAmount_) return;
  fillAmount_ = v;
  Touch();
}

void Image::SetSize(Vec2 s) { SetShown(size_, s); }

void Image::SetColor(Color c) { SetShown(color_, c); }

void Image::SetFillOrigin(float degrees) { SetShown(fillOrigin_, degrees); }

void Image::SetFillClockwise(bool b) { SetShown(fillClockwise_, b); }

void Image::SetRadial(bool b) { SetShown(radial_, b); }


}  // namespace hs
