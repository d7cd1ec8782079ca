// The angle visual on every angle measurement: three point markers, the two arms as a short
// three-point line at the vertex, two radially filled circle images showing the measured sector
// and the rest of the turn, and the label in whole degrees on the bisector.
#pragma once

#include "platform/core/component.h"
#include "platform/reflection/fields.h"
#include "platform/drawing/line_visual.h"
#include "platform/maths/math.h"
#include "platform/core/scene_object.h"
#include "platform/core/template.h"
#include "platform/drawing/visuals.h"

namespace hs {

class Angle : public Component {
  HS_COMPONENT(Angle)
 public:
  void Start() override;
  void LateUpdate() override;
  void OnDestroy() override;

  Ref<SceneObject> center;
  Ref<SceneObject> first;  // at the template's origin
  Ref<SceneObject> last;
  Ref<SceneObject> follow;
  Ref<LineVisual> line;
  Ref<SceneObject> canvas;
  Ref<Image> innerCircle;
  Ref<Image> outerCircle;
  Ref<TextLabel> frontText;
  Ref<TextLabel> backText;
  Ref<SceneObject> moveText;
  Ref<SceneObject> angleFollow;
  Template anglePointTemplate;
  Ref<SceneObject> debugPoint;
  float radius = 0.1f;
  Ref<SceneObject> rotSolution;
  Quat targetRotation;
  Vec3 direction;
  Vec3 targetPosition;
  float angle = 0;
  Vec3 forwardDirection;
  Vec3 rightDirection;
  Vec3 upDirection;
  Quat orientation;
  Quat textorientation;
  int32_t parts = 0;

  void SetPart(int p);
  void GenerateCircle();

 private:
  SceneObject* NewPoint();
};

}  // namespace hs
