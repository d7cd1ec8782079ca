#include "measure/length/one_dimension.h"

#include "measure/length/buttons_list.h"
#include "measure/length/flatten_rotation.h"
#include "measure/length/float_extensions.h"
#include "measure/length/inner_section.h"
#include "measure/length/measure_size_visual.h"
#include "platform/engine.h"
#include "platform/visuals.h"
#include "settings/settings.h"

namespace hs {

void OneDimension::Start() { settings = Settings::Instance; }

Hand OneDimension::DominantHand() const {
  return settings->dominantHandRight() ? Hand::Right : Hand::Left;
}

SceneObject* OneDimension::DominantPoint() const {
  return settings->dominantHandRight() ? rightController.get() : leftController.get();
}

// A press counts on the dominant controller only, and never while a ray rests on a panel.
bool OneDimension::Pressed(uint32_t button, Hand hand) const {
  if (settings->displayingUIPointers() || hand != DominantHand()) return false;
  return engine().headset().GetDown(button, hand);
}

void OneDimension::LateUpdate() {
  if (!settings) return;
  if (enable) {
    if (multiOneDimension) {
      if (!ChainStep()) return;  // a cancel ends the step before the forced presses clear
    } else if (!currentlyEditing) {
      if (Pressed(ButtonsList::startStop, Hand::Left) && canClick) {
        StartMeasure(true);
      } else if ((Pressed(ButtonsList::startStop, Hand::Right) || forceRightTrigger) && canClick) {
        StartMeasure(false);
      }
    } else {
      const Hand dominant = DominantHand();
      if ((Pressed(ButtonsList::cancel, dominant) || forceRightAButton) && canClick) {
        engine().Destroy(currentlyEditing);
        currentlyEditing = nullptr;
        return;
      }
      if (SceneObject* point = DominantPoint())
        UpdateTape(currentlyEditing.get(), initialPoint, point->Position());
      if ((Pressed(ButtonsList::startStop, dominant) || forceRightTrigger) && canClick)
        currentlyEditing = nullptr;  // fixed where this frame's stretch left it
    }
  }
  forceRightTrigger = forceRightGrip = forceRightAButton = false;
}

bool OneDimension::ChainStep() {
  const Hand dominant = DominantHand();
  if (!currentlyEditingMulti) {
    if (Pressed(ButtonsList::startStop, Hand::Left)) {
      StartMeasure(true);
      currentlyEditingMulti = true;
    } else if (Pressed(ButtonsList::startStop, Hand::Right) || forceRightTrigger) {
      StartMeasure(false);
      currentlyEditingMulti = true;
    }
    return true;
  }
  if (Pressed(ButtonsList::cancel, dominant) || forceRightAButton) {
    engine().Destroy(currentlyEditing);
    currentlyEditing = nullptr;
    DiscardChain();
    return false;
  }
  if (SceneObject* tape = currentlyEditing.get())
    if (SceneObject* point = DominantPoint()) UpdateTape(tape, initialPoint, point->Position());
  if (Pressed(ButtonsList::startStop, dominant) || forceRightTrigger) {
    allMultiEditVisuals.insert(allMultiEditVisuals.end(), multiEditVisuals.begin(),
                               multiEditVisuals.end());
    multiEditVisuals.clear();
    multiPoints.clear();
    currentlyEditing = nullptr;
    currentMultiEditVisual = nullptr;
    currentlyEditingMulti = false;
  }
  // Tested whatever the finish did: a grip in the frame that finished starts a new chain.
  if (Pressed(ButtonsList::addSection, Hand::Left)) {
    StartMeasure(true);
  } else if (Pressed(ButtonsList::addSection, Hand::Right) || forceRightGrip) {
    StartMeasure(false);
  }
  return true;
}

void OneDimension::StartMeasure(bool leftHand) {
  SceneObject* source = leftHand ? leftController.get() : rightController.get();
  if (!source) return;
  initialPoint = source->Position();
  if (multiOneDimension) {
    if (currentlyEditingMulti) multiEditVisuals.push_back(currentlyEditing);
    currentlyEditing = nullptr;
  }
  SceneObject* tape = engine().Instantiate(tapeTemplate, initialPoint, Quat::Identity(), &object());
  if (!tape) return;
  currentlyEditing = tape;
  currentlyEditingMeasureSizeVisual = tape->GetComponent<MeasureSizeVisual>();
  MeasureSizeVisual* visual = currentlyEditingMeasureSizeVisual.get();
  if (visual) {
    currentlyEditingCylinderTransform = visual->cylinderParent;
    if (SceneObject* cyl = currentlyEditingCylinderTransform.get()) {
      Vec3 s = cyl->LocalScale();
      cyl->SetLocalScale({s.x, s.y, 0.0001f});
    }
    if (Renderer* r = visual->cylinder.get()) r->SetVisible(true);
  }
  tapes.emplace_back(tape);
  if (visual) {
    visual->settings = settings;
    visual->NewVisuals(initialPoint);
  }
  if (multiOneDimension) {
    multiPoints.push_back(initialPoint);
    if (!currentlyEditingMulti) {
      currentMultiEditDistance = 0;
      currentMultiEditVisual = engine().Instantiate(multiEditVisualTemplate, nullptr);
      multiEditVisuals.push_back(currentMultiEditVisual);
      currentMultiEditMeasureSizeVisual =
          currentMultiEditVisual ? currentMultiEditVisual->GetComponent<InnerSection>() : nullptr;
      currentlyEditingMulti = true;
      chainRecords.push_back({currentMultiEditVisual, {}});
    }
    if (!chainRecords.empty() && chainRecords.back().label == currentMultiEditVisual)
      chainRecords.back().points.push_back(initialPoint);
    float sum = 0;
    for (size_t i = 1; i < multiPoints.size(); ++i)
      sum += Distance(multiPoints[i], multiPoints[i - 1]);
    currentMultiEditDistance = sum;
    UpdateMultiMeasurement(initialPoint);
  }
}

void OneDimension::UpdateTape(SceneObject* tape, Vec3 initial, Vec3 final) {
  if (!tape) return;
  if (final == lastFinal) return;
  lastFinal = final;
  float distance = Distance(initial, final);
  if (settings->snapToDistance())
    distance = FloatExtensions::ToNearestMultiple(distance, settings->snapDistance(),
                                                  ROUNDING::CLOSEST);
  if (settings->snapToAngles()) {
    if (SceneObject* calc = anglesCalc.get()) {
      calc->SetPose(initial, Quat::LookRotation(final - initial));
      Vec3 e = calc->EulerAngles();
      const int32_t step = settings->snapAngle();
      e = {FloatExtensions::ToNearestMultiple(e.x, step, ROUNDING::CLOSEST),
           FloatExtensions::ToNearestMultiple(e.y, step, ROUNDING::CLOSEST),
           FloatExtensions::ToNearestMultiple(e.z, step, ROUNDING::CLOSEST)};
      calc->SetEulerAngles(e);
      Vec3 d = calc->Rotation() * Vec3::Forward();
      final = initial + distance * d;
    }
  }
  if (MeasureSizeVisual* visual = tape->GetComponent<MeasureSizeVisual>())
    visual->UpdateDistance(distance, initial, final);

  const float now = engine().Time().time;
  if (now > lastDistanceTime + soundEffectWaitTime &&
      (distance > lastDistanceLength + soundEffectBetweenDistance ||
       distance < lastDistanceLength - soundEffectBetweenDistance)) {
    lastDistanceLength = distance;
    lastDistanceTime = now;
    if (AudioPlayer* a = soundEffectAudioSource.get()) a->Play();
  }

  for (size_t i = 0; i < tape->Children().size(); ++i) {
    SceneObject* child = tape->Children()[i].get();
    const std::string& name = child->Name();
    if (name == "CylinderParent") {
      Vec3 s = child->LocalScale();
      child->SetLocalScale({s.x, s.y, distance * 0.5f});
      child->SetPosition(initial);
      child->LookAt(final);
    } else if (name == "FrontCanvas" || name == "BackCanvas") {
      child->SetPosition(initial + (final - initial));
      if (!final.IsZero())
        child->SetRotation(settings->showMeasurementsFlat() ? FlattenRotation::Flatten(initial, final)
                                                            : Quat::LookRotation(final));
      child->Rotate({0, name == "FrontCanvas" ? -90.0f : 90.0f, 0});
      child->Translate({0, 0.2f, 0});
      UpdateDistanceLabel(child, distance);
    }
  }
  if (currentlyEditingMulti) UpdateMultiMeasurement(final);
}

std::string OneDimension::LengthTextOf(float distance) const {
  return LengthText(distance, settings->measurementUnitCalculation(),
                                     settings->measurementUnitLength(),
                                     engine().device().decimalSeparator);
}

void OneDimension::UpdateDistanceLabel(SceneObject* canvas, float distance) {
  if (!canvas) return;
  if (TextLabel* label = canvas->GetComponentInChildren<TextLabel>())
    label->SetText(LengthTextOf(distance));
}

void OneDimension::UpdateMultiMeasurement(Vec3 final) {
  multiStop = final;
  SceneObject* label = currentMultiEditVisual.get();
  if (label) {
    label->SetPosition(GetMultiCenter());
    SceneObject* cam = followCamera.get();
    label->SetRotation(FlattenRotation::Flatten(GetMultiCenter(), cam ? cam->Position() : Vec3()));
  }
  float tail = multiPoints.empty() ? 0.0f : Distance(final, multiPoints.back());
  currentMultiEditFullDistance = currentMultiEditDistance + tail;
  if (InnerSection* pair = currentMultiEditMeasureSizeVisual.get())
    pair->SetTexts(LengthTextOf(currentMultiEditFullDistance));
}

Vec3 OneDimension::GetMultiCenter() {
  multiSsum = Vec3::Zero();
  for (const Vec3& p : multiPoints) multiSsum += p;
  multiSsum += multiStop;
  multiCenter = multiSsum / static_cast<float>(multiPoints.size() + 1);
  return multiCenter;
}

void OneDimension::DiscardChain() {
  engine().Destroy(currentMultiEditVisual);
  for (auto& o : multiEditVisuals) engine().Destroy(o);
  multiEditVisuals.clear();
  multiPoints.clear();
  currentMultiEditVisual = nullptr;
  currentlyEditingMulti = false;
}

void OneDimension::EnableMeasuring(bool b) {
  enable = b;
  if (b) return;
  engine().Destroy(currentlyEditing);
  currentlyEditing = nullptr;
  if (currentlyEditingMulti) DiscardChain();
}

void OneDimension::ClearTapes() {
  for (auto& t : tapes) engine().Destroy(t);
  tapes.clear();
}

void OneDimension::ClearMultiTapes() {
  for (auto& o : allMultiEditVisuals) engine().Destroy(o);
  allMultiEditVisuals.clear();
}

void OneDimension::Describe(Value& out) const {
  const Engine& e = engine();
  out.Set("enable", Value::Bool(enable));
  out.Set("multiOneDimension", Value::Bool(multiOneDimension));
  out.Set("canClick", Value::Bool(canClick));
  out.Set("soundEffectBetweenDistance", Value::Float(soundEffectBetweenDistance));
  out.Set("soundEffectWaitTime", Value::Float(soundEffectWaitTime));
  out.Set("forceRightTrigger", Value::Bool(forceRightTrigger));
  out.Set("forceRightGrip", Value::Bool(forceRightGrip));
  out.Set("forceRightAButton", Value::Bool(forceRightAButton));
  out.Set("leftController", e.RefValue(leftController));
  out.Set("rightController", e.RefValue(rightController));
  out.Set("soundEffectAudioSource", e.RefValue(soundEffectAudioSource));
  out.Set("anglesCalc", e.RefValue(anglesCalc));
  out.Set("followCamera", e.RefValue(followCamera));
  out.Set("settings", e.RefValue(settings));
  out.Set("tapes", e.RefList(tapes));
  out.Set("currentlyEditing", e.RefValue(currentlyEditing));
  out.Set("currentlyEditingMeasureSizeVisual", e.RefValue(currentlyEditingMeasureSizeVisual));
  out.Set("currentlyEditingCylinderTransform", e.RefValue(currentlyEditingCylinderTransform));
  out.Set("initialPoint", Value::Vec(initialPoint));
  out.Set("lastFinal", Value::Vec(lastFinal));
  out.Set("lastDistanceLength", Value::Float(lastDistanceLength));
  out.Set("lastDistanceTime", Value::Float(lastDistanceTime));
  out.Set("currentlyEditingMulti", Value::Bool(currentlyEditingMulti));
  out.Set("multiPoints", Value::Vecs(multiPoints));
  out.Set("multiStop", Value::Vec(multiStop));
  out.Set("multiCenter", Value::Vec(multiCenter));
  out.Set("currentMultiEditVisual", e.RefValue(currentMultiEditVisual));
  out.Set("currentMultiEditDistance", Value::Float(currentMultiEditDistance));
  out.Set("currentMultiEditFullDistance", Value::Float(currentMultiEditFullDistance));
  out.Set("multiEditVisuals", e.RefList(multiEditVisuals));
  out.Set("allMultiEditVisuals", e.RefList(allMultiEditVisuals));
}

}  // namespace hs
