// Shows, once, the angle at a pivot object between the directions to two other objects: a
// three-point line with arms of twice `radius` and the two radially filled circle images.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/reflection/fields.h"
#include "platform/drawing/line_visual.h"
#include "platform/maths/math.h"
#include "platform/core/scene_object.h"

namespace hs {

class Orbit2 : public Component {
  HS_COMPONENT(Orbit2)
 public:
  void Start() override;
  void OnDestroy() override;

  Ref<SceneObject> rotate;
  Ref<SceneObject> point1;
  Ref<SceneObject> point2;
  Ref<LineVisual> line;
  Ref<SceneObject> canvas;
  Ref<Image> innerCircle;
  Ref<Image> outerCircle;
  float radius = 0.3f;
  Ref<SceneObject> uglySolution;
  Quat targetRotation;
  Vec3 direction;
  Vec3 targetPosition;
  float angle = 0;
  float angle2 = 0;
  Vec3 forwardDirection;
  Vec3 rightDirection;
  Vec3 upDirection;
  Quat orientation;

 private:
  void GenerateCircle();
  std::vector<Ref<SceneObject>> helpers_;  // a new helper on every GenerateCircle
};

}  // namespace hs
