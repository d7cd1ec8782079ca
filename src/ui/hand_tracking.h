// Watches whether the headset tracks the user's hands instead of the controllers. On every
// switch (and once before the first frame) it shows the hand or the controller models, moves the
// two measuring source points to their offsets for hands or controllers, and tells the menu.
#pragma once

#include "platform/core/component.h"
#include "platform/reflection/fields.h"
#include "platform/core/scene_object.h"

namespace hs {

class MenuScript;

class HandTracking : public Component {
  HS_COMPONENT(HandTracking)
 public:
  void Start() override;
  void Update() override;

  bool handTracking = false;            // the runtime reports hand tracking in this frame
  bool handTrackingLastUpdate = false;  // the state last applied
  // Set in the scene.
  Ref<SceneObject> handLeft, handRight;
  Ref<SceneObject> controllerLeft, controllerRight;
  Ref<SceneObject> leftMeasurePoint, rightMeasurePoint;
  Ref<SceneObject> leftHandMeasurePointDefault, rightHandMeasurePointDefault;
  Ref<SceneObject> controllerMeasurePointDefault;  // for both sides
  Ref<MenuScript> menuScript;

 private:
  void CheckHandTracking();
  void SetHandTracking();
};

}  // namespace hs
