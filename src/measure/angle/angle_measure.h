// The angle tool: three presses mark the end of the first arm, the vertex and the end of the
// second arm; the measurement follows the controller live until the third press fixes it.
#pragma once

#include <vector>

#include "measure/measurement.h"
#include "platform/core/component.h"
#include "platform/reflection/fields.h"
#include "platform/core/scene_object.h"
#include "platform/core/template.h"

namespace hs {

class Settings;
class Angle;

class AngleMeasure : public Component {
  HS_COMPONENT(AngleMeasure)
 public:
  void Start() override;
  void LateUpdate() override;

  bool enable = false;
  bool forceRightClick = false;
  std::vector<Ref<SceneObject>> angles;
  Template angleTemplate;
  Ref<SceneObject> currentlyEditing;
  Ref<Angle> currentlyEditingAngle;
  int32_t clicks = 0;
  Ref<SceneObject> rightController;
  Ref<SceneObject> leftController;
  Ref<Settings> settings;

  // Started, fixed and discarded angles.
  MeasurementEvents measurementEvents;

  void EnableMeasuring(bool b);

 private:
  void Drop();
};

}  // namespace hs
