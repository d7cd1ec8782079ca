// What the angle visuals share: the frame of an angle at its vertex and the two sectors that
// show it on a panel.
#pragma once

#include "platform/drawing/line_visual.h"
#include "platform/maths/math.h"
#include "platform/core/scene_object.h"

namespace hs {

struct AngleFrame {
  Vec3 forward;      // vertex to the end of the first arm
  Vec3 right;        // vertex to the end of the second arm
  Vec3 up;           // forward × right: the normal of the angle's plane
  Quat orientation;  // forward along the first arm, up along the normal
  float angle = 0;   // unsigned, degrees, 0..180
};

AngleFrame FrameOf(Vec3 firstEnd, Vec3 vertex, Vec3 secondEnd);

// Puts the panel at the vertex in the angle's frame and fills the inner image with the
// measured sector and the outer one with the rest of the turn.
void ShowSectors(const AngleFrame& f, Vec3 vertex, SceneObject* canvas, Image* inner,
                 Image* outer);

}  // namespace hs
