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
  // Raised by ClearAngles once it has removed the angles.
  ChangeEvent measurementsCleared;

  void EnableMeasuring(bool b);
  // Removes every angle, the one in progress too (discarded). They stay listed in `angles` as
  // destroyed objects.
  void ClearAngles();
  // A kept angle rebuilt in place from its three points (the end of the first arm, the vertex,
  // the end of the second arm) as the three presses leave one, raising no event.
  SceneObject* RestoreAngle(Vec3 first, Vec3 vertex, Vec3 last);

 private:
  void Drop();
};

}  // namespace hs
