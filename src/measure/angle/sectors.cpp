/*
 * Derives an angle's frame from three points and applies it to the visuals.
 */
#include "measure/angle/sectors.h"

namespace hs {

AngleFrame FrameOf(Vec3 firstEnd, Vec3 vertex, Vec3 secondEnd) {
  AngleFrame f;
  f.forward = firstEnd - vertex;
  f.right = secondEnd - vertex;
  // Swapping the two ends flips this normal but not the angle.
  f.up = Cross(f.forward, f.right);
  f.orientation = Quat::LookRotation(f.forward, f.up);
  f.angle = AngleBetween(f.right, f.forward);
  return f;
}

void ShowSectors(const AngleFrame& f, Vec3 vertex, SceneObject* canvas, Image* inner,
                 Image* outer) {
  if (canvas) canvas->SetPose(vertex, f.orientation);
  // 90° fills 0.25 here and 0.75 of the outer image.
  if (inner) inner->SetFillAmount(f.angle / 360.0f);
  if (outer) outer->SetFillAmount((360.0f - f.angle) / 360.0f);
}

}  // namespace hs
