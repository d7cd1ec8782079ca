/*
 * Polls the headset's hand tracking flag once a frame and changes the scene only when the flag
 * differs from the state last applied. Start applies the flag without comparing, so models, points
 * and menu agree with the headset even when it starts out false. Scene references that are not set
 * are skipped, and the rest still take effect.
 */
#include "ui/hand_tracking.h"

#include "platform/core/engine.h"
#include "ui/menu_script.h"

namespace hs {

namespace {

void SetActive(const Ref<SceneObject>& o, bool active) {
  if (SceneObject* obj = o.get()) obj->SetActive(active);
}

// `point` takes the local position of `source`.
void PlaceAt(const Ref<SceneObject>& point, const Ref<SceneObject>& source) {
  // Both objects are needed: without a source the point keeps its present position. Local
  // coordinates are copied, so the two coincide in the room only under matching parents.
  SceneObject* p = point.get();
  const SceneObject* s = source.get();
  if (p && s) p->SetLocalPosition(s->LocalPosition());
}

}  // namespace

void HandTracking::Start() {
  handTracking = engine().headset().handTracking;
  SetHandTracking();
}

void HandTracking::Update() { CheckHandTracking(); }

void HandTracking::CheckHandTracking() {
  handTracking = engine().headset().handTracking;
  if (handTracking != handTrackingLastUpdate) SetHandTracking();
}

void HandTracking::SetHandTracking() {
  // Recorded as applied here, so CheckHandTracking stays quiet until the flag changes again.
  handTrackingLastUpdate = handTracking;
  if (MenuScript* menu = menuScript.get()) menu->ToggleHandTracking(handTracking);
  // Hidden first, so that both kinds of model are never shown together.
  SetActive(handTracking ? controllerLeft : handLeft, false);
  SetActive(handTracking ? controllerRight : handRight, false);
  SetActive(handTracking ? handLeft : controllerLeft, true);
  SetActive(handTracking ? handRight : controllerRight, true);
  PlaceAt(leftMeasurePoint,
          handTracking ? leftHandMeasurePointDefault : controllerMeasurePointDefault);
  PlaceAt(rightMeasurePoint,
          handTracking ? rightHandMeasurePointDefault : controllerMeasurePointDefault);
}

HS_DEFINE_COMPONENT(HandTracking)
void HandTracking::Declare(ClassBuilder<HandTracking>& c) {
  c.HS_FIELD(handTracking)
      .HS_FIELD(handTrackingLastUpdate)
      .HS_FIELD(handLeft)
      .HS_FIELD(handRight)
      .HS_FIELD(controllerLeft)
      .HS_FIELD(controllerRight)
      .HS_FIELD(leftMeasurePoint)
      .HS_FIELD(rightMeasurePoint)
      .HS_FIELD(leftHandMeasurePointDefault)
      .HS_FIELD(rightHandMeasurePointDefault)
      .HS_FIELD(controllerMeasurePointDefault)
      .HS_FIELD(menuScript);
}

}  // namespace hs
