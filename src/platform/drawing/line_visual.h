// A line through a list of points in world space, and images with a radial fill.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/reflection/fields.h"
#include "platform/maths/math.h"

namespace hs {

class LineVisual : public Component {
  HS_COMPONENT(LineVisual)
 public:
  int positionCount() const { return static_cast<int>(points_.size()); }
  // New points start at the origin; dropped points are forgotten.
  void SetPositionCount(int n);
  // Out-of-range indices are ignored (read as the origin).
  void SetPosition(int i, Vec3 p);
  Vec3 GetPosition(int i) const;
  const std::vector<Vec3>& points() const { return points_; }

  float width() const { return width_; }
  void SetWidth(float w);
  Color color() const { return color_; }
  void SetColor(Color c);

 private:
  std::vector<Vec3> points_;
  float width_ = 0.005f;
  Color color_{1, 1, 1, 1};
};

// An image on a panel. It lies in its object's own x–y plane; seen looking along its +z axis
// (x to the right, y up), a radial image is the ellipse inscribed in its size of which a fill
// shows the part `fillAmount` (0..1) of a full turn, starting `fillOrigin` degrees clockwise
// from the top (+y) and running clockwise when `fillClockwise`, counter-clockwise otherwise; an
// image that is not radial is its whole rectangle (a colour swatch).
class Image : public Component {
  HS_COMPONENT(Image)
 public:
  float fillAmount() const { return fillAmount_; }
  // Clamped to 0..1 (a value that is not a number counts as 0).
  void SetFillAmount(float f);
  Vec2 size() const { return size_; }  // metres
  void SetSize(Vec2 s);
  Color color() const { return color_; }
  void SetColor(Color c);
  float fillOrigin() const { return fillOrigin_; }  // degrees clockwise from the top
  void SetFillOrigin(float degrees);
  bool fillClockwise() const { return fillClockwise_; }
  void SetFillClockwise(bool b);
  bool radial() const { return radial_; }
  void SetRadial(bool b);

 private:
  bool radial_ = true;
  float fillAmount_ = 1;
  float fillOrigin_ = 0;
  bool fillClockwise_ = true;
  Vec2 size_{0.1f, 0.1f};
  Color color_{1, 1, 1, 1};
};

}  // namespace hs
