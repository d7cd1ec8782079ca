/*
 * Turns controller presses into angles, one open angle at a time. Three presses take an Angle
 * through SetPart 1, 2 and 3; `clicks` counts the presses made and `currentlyEditing` holds the
 * open object until the third press fixes it. Cancelling, switching off and ClearAngles all go
 * through Drop, which destroys the open angle. RestoreAngle runs the same three parts in one call,
 * from given points and without raising an event.
 */
#include "measure/angle/angle_measure.h"

#include "measure/angle/angle.h"
#include "measure/length/buttons_list.h"
#include "platform/drawing/visuals.h"
#include "platform/core/engine.h"
#include "settings/settings.h"

namespace hs {

void AngleMeasure::Start() { settings = Settings::Instance; }

void AngleMeasure::Drop() {
  currentlyEditingAngle = nullptr;
  // Read before the reference is cleared, so that Discarded is raised only if an angle was open.
  const bool open = static_cast<bool>(currentlyEditing);
  engine().Destroy(currentlyEditing);  // stays listed in `angles`, as a destroyed object
  currentlyEditing = nullptr;
  clicks = 0;
  if (open)
    measurementEvents.Invoke({MeasurementKind::Angle, MeasurementPhase::Discarded, nullptr, {}, {}});
}

void AngleMeasure::ClearAngles() {
  Drop();
  // The list is not emptied, so Destroy also meets entries that are already destroyed, such as the
  // angle just dropped.
  for (auto& a : angles) engine().Destroy(a);
  measurementsCleared.Invoke();
}

// The object is placed at `first` because the template has its first point at its origin. Returns
// null, leaving nothing behind, if the template gives no Angle.
SceneObject* AngleMeasure::RestoreAngle(Vec3 first, Vec3 vertex, Vec3 last) {
  SceneObject* obj = engine().Instantiate(angleTemplate, first, Quat::Identity(), &object());
  Angle* a = obj ? obj->GetComponent<Angle>() : nullptr;
  if (!a) {
    engine().Destroy(obj);
    return nullptr;
  }
  angles.emplace_back(obj);
  // The three parts as the presses set them, with a stand-in for the controller followed.
  SceneObject* point = engine().CreateObject("KeptPoint", &object());
  // SetPart(2) creates the vertex where the followed object is, so the point has to be there
  // beforehand.
  point->SetPosition(vertex);
  a->follow = point;
  a->SetPart(1);
  a->SetPart(2);
  // A frame with the controller at the third point: the second arm follows it there.
  point->SetPosition(last);
  a->LateUpdate();
  a->SetPart(3);
  // SetPart(3) has made its own marker and cleared `follow`, so nothing in the angle needs this
  // point now.
  engine().Destroy(point);
  return obj;
}

void AngleMeasure::EnableMeasuring(bool b) {
  enable = b;
  if (b) return;
  Drop();
  forceRightClick = false;
}

void AngleMeasure::LateUpdate() {
  // While UI pointers are shown, presses and cancels are ignored and an open angle stays open.
  if (enable && settings && !settings->displayingUIPointers()) {
    const Headset& h = engine().headset();
    const bool right = settings->dominantHandRight();
    // A dominant press, and the measuring point it uses: a forced click is the right one.
    const bool forced = forceRightClick;
    const bool dominantPress =
        forced || h.GetDown(ButtonsList::startStop, right ? Hand::Right : Hand::Left);
    SceneObject* point = forced || right ? rightController.get() : leftController.get();
    // Either hand may make the last press, whereas the first two need the dominant hand or a
    // forced click.
    const bool eitherTrigger = h.GetDown(ButtonsList::startStop, Hand::Left) ||
                               h.GetDown(ButtonsList::startStop, Hand::Right) || forced;
    const bool eitherCancel =
        h.GetDown(ButtonsList::cancel, Hand::Left) || h.GetDown(ButtonsList::cancel, Hand::Right);

    if (!currentlyEditing) {
      currentlyEditingAngle = nullptr;
      clicks = 0;
      if (dominantPress && point) {
        SceneObject* obj =
            engine().Instantiate(angleTemplate, point->Position(), Quat::Identity(), &object());
        Angle* a = obj ? obj->GetComponent<Angle>() : nullptr;
        if (a) {
          angles.emplace_back(obj);
          currentlyEditing = obj;
          currentlyEditingAngle = a;
          a->follow = point;
          clicks = 1;
          a->SetPart(1);
          measurementEvents.Invoke({MeasurementKind::Angle, MeasurementPhase::Started, obj, {}, {}});
        } else {
          engine().Destroy(obj);
        }
      }
    } else if (clicks == 1 && dominantPress && point) {
      if (Angle* a = currentlyEditingAngle.get()) {
        // Set again because the dominant hand may have changed since the first press; SetPart(2)
        // puts the vertex at this controller.
        a->follow = point;
        clicks = 2;
        a->SetPart(2);
      }
    } else if (clicks == 2 && eitherTrigger) {
      if (Angle* a = currentlyEditingAngle.get()) {
        // Fixes the third point at the controller followed since the second press, whichever hand
        // pressed now. It comes before the event, which reads the final points and text.
        a->SetPart(3);
        std::vector<Vec3> points;
        // In the order first point, vertex, last point; one that is missing is left out.
        for (const Ref<SceneObject>* p : {&a->first, &a->center, &a->last})
          if (*p) points.push_back((*p)->Position());
        measurementEvents.Invoke({MeasurementKind::Angle, MeasurementPhase::Fixed, currentlyEditing,
                                  {}, a->frontText ? a->frontText->text() : std::string(), a->angle,
                                  std::move(points)});
      }
      // Cleared without Drop, so the finished angle stays in the scene and in `angles`.
      currentlyEditing = nullptr;
      currentlyEditingAngle = nullptr;
      // Cancel is tested last: a press that advances the angle in the same frame wins over it.
      clicks = 0;
    } else if (eitherCancel) {
      Drop();
    }
  }
  // A forced click lasts for one LateUpdate, even when measuring is off or the pointers hide it.
  forceRightClick = false;
}

HS_DEFINE_COMPONENT(AngleMeasure)
void AngleMeasure::Declare(ClassBuilder<AngleMeasure>& c) {
  // `enable` is paired with EnableMeasuring as its setter, since switching off must also drop the
  // open angle.
  c
      .HS_FIELD(enable).HS_SETTER(EnableMeasuring)
      .HS_FIELD(forceRightClick)
      .HS_FIELD(angles)
      .HS_FIELD(currentlyEditing)
      .HS_FIELD(currentlyEditingAngle)
      .HS_FIELD(clicks)
      .HS_FIELD(rightController)
      .HS_FIELD(leftController)
      .HS_FIELD(settings);
  c.HS_OP(ClearAngles);
}

}  // namespace hs
