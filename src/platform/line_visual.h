// A line through a list of points in world space.
#pragma once

#include <vector>

#include "platform/component.h"
#include "platform/math.h"

namespace hs {

class LineVisual : public Component {
 public:
  const char* TypeName() const override { return "LineVisual"; }
  bool IsPlatformComponent() const override { return true; }
  void Describe(Value& out) const override { out.Set("points", Value::Vecs(points_)); }

  int positionCount() const { return static_cast<int>(points_.size()); }
  // New points start at the origin; dropped points are forgotten.
  void SetPositionCount(int n);
  // Out-of-range indices are ignored (read as the origin).
  void SetPosition(int i, Vec3 p);
  Vec3 GetPosition(int i) const;
  const std::vector<Vec3>& points() const { return points_; }

  float width = 0.005f;
  Color color{1, 1, 1, 1};

 private:
  std::vector<Vec3> points_;
};

// An image on a panel. It lies in its object's own x–y plane; seen looking along its +z axis
// (x to the right, y up), a radial fill shows the part `fillAmount` (0..1) of a full turn,
// starting `fillOrigin` degrees clockwise from the top (+y) and running clockwise when
// `fillClockwise`, counter-clockwise otherwise.
class Image : public Component {
 public:
  const char* TypeName() const override { return "Image"; }
  bool IsPlatformComponent() const override { return true; }
  void Describe(Value& out) const override { out.Set("fill", Value::Float(fillAmount_)); }

  float fillAmount() const { return fillAmount_; }
  // Clamped to 0..1 (a value that is not a number counts as 0).
  void SetFillAmount(float f);

  Vec2 size{0.1f, 0.1f};  // metres
  Color color{1, 1, 1, 1};
  float fillOrigin = 0;  // degrees clockwise from the top
  bool fillClockwise = true;

 private:
  float fillAmount_ = 1;
};

// A flat panel in the room that carries labels, images and controls laid out in its plane.
class Panel : public Component {
 public:
  const char* TypeName() const override { return "Panel"; }
  bool IsPlatformComponent() const override { return true; }
  Vec2 size{0.2f, 0.1f};  // metres
};

}  // namespace hs
