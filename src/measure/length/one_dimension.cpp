/*
 * Turns controller presses into tapes and chains of tapes, stretches the one in hand each frame
 * and reports each stage as a measurement event. LateUpdate reads the presses, StartMeasure
 * creates a tape through NewTape, UpdateTape snaps the controller's point, and PlaceTape and the
 * tape's own visual draw the result. The tape in hand is described by currentlyEditing,
 * initialPoint, editingEnd_ and editingDistance_, so a fixed or discarded event has to be raised
 * before these are reset. A chain adds multiPoints, multiStop and a total label on top of the same
 * steps. RestoreTape and RestoreChain rebuild finished measurements without presses or events.
 */
#include "measure/length/one_dimension.h"

#include "measure/length/buttons_list.h"
#include "measure/length/flatten_rotation.h"
#include "measure/length/float_extensions.h"
#include "measure/length/inner_section.h"
#include "measure/length/measure_size_visual.h"
#include "measure/length/units.h"
#include "platform/core/engine.h"
#include "platform/drawing/visuals.h"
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

// Runs one step per frame: start, or else cancel, stretch and fix. Starting and fixing sit in
// separate branches because both react to the same button, and a single press would otherwise
// start a tape and fix it in the same frame.
void OneDimension::LateUpdate() {
  if (!settings) return;
  if (enable) {
    if (multiOneDimension) {
      if (!ChainStep()) return;  // a cancel ends the step before the forced presses clear
    } else if (!currentlyEditing) {
      // Pressed accepts the dominant hand alone, so testing left and then right finds the dominant
      // press and also tells which controller the tape starts from. A forced trigger starts from
      // the right controller whatever the dominant hand is.
      if (Pressed(ButtonsList::startStop, Hand::Left) && canClick) {
        StartMeasure(true);
      } else if ((Pressed(ButtonsList::startStop, Hand::Right) || forceRightTrigger) && canClick) {
        StartMeasure(false);
      }
    } else {
      const Hand dominant = DominantHand();
      if ((Pressed(ButtonsList::cancel, dominant) || forceRightAButton) && canClick) {
        engine().Destroy(currentlyEditing);
        // The reference is cleared only after this call, which needs it to name the tape in the
        // event.
        RaiseDiscardedTape();
        currentlyEditing = nullptr;
        return;
      }
      if (SceneObject* point = DominantPoint())
        UpdateTape(currentlyEditing.get(), initialPoint, point->Position());
      if ((Pressed(ButtonsList::startStop, dominant) || forceRightTrigger) && canClick) {
        // Fixed where this frame's stretch left it.
        RaiseFixed(MeasurementKind::Tape);
        currentlyEditing = nullptr;
      }
    }
  }
  forceRightTrigger = forceRightGrip = forceRightAButton = false;
}

// Handles one frame of chain mode. The trigger opens and closes the chain, while the grip closes
// one segment and opens the next at the same point in time.
bool OneDimension::ChainStep() {
  const Hand dominant = DominantHand();
  if (!currentlyEditingMulti) {
    if (Pressed(ButtonsList::startStop, Hand::Left)) {
      // currentlyEditingMulti is still false during this call, which is how StartMeasure knows to
      // create the total label and open a new record.
      StartMeasure(true);
      currentlyEditingMulti = true;
    } else if (Pressed(ButtonsList::startStop, Hand::Right) || forceRightTrigger) {
      StartMeasure(false);
      currentlyEditingMulti = true;
    }
    // Leaves before the finish test below, since the trigger press that opened the chain still
    // reads as pressed in this frame and would close it again.
    return true;
  }
  if (Pressed(ButtonsList::cancel, dominant) || forceRightAButton) {
    engine().Destroy(currentlyEditing);
    // Comes before DiscardChain, which resets currentlyEditingMulti; with the flag already false
    // the event would name a single tape instead of a chain segment.
    RaiseDiscardedTape();
    currentlyEditing = nullptr;
    DiscardChain();
    return false;
  }
  if (SceneObject* tape = currentlyEditing.get())
    if (SceneObject* point = DominantPoint()) UpdateTape(tape, initialPoint, point->Position());
  if (Pressed(ButtonsList::startStop, dominant) || forceRightTrigger) {
    if (currentlyEditing) RaiseFixed(MeasurementKind::ChainSegment);
    // The event's path is the press points plus the final end, one point more than there are
    // segments. Trigger, grip, trigger gives two press points and a stop: three points for two
    // segments. It is copied here because multiPoints is emptied below.
    std::vector<Vec3> path = multiPoints;
    path.push_back(multiStop);
    Raise(MeasurementKind::Chain, MeasurementPhase::Finished, currentMultiEditVisual, ChainTotal(),
          currentMultiEditFullDistance, std::move(path));
    // From here on the chain belongs to the finished ones, which ClearMultiTapes removes and
    // DiscardChain no longer reaches.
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

// Begins a tape at a controller's position, or the next segment when a chain is open. Does nothing
// when that controller is not set.
void OneDimension::StartMeasure(bool leftHand) {
  SceneObject* source = leftHand ? leftController.get() : rightController.get();
  if (!source) return;
  const Vec3 start = source->Position();
  if (multiOneDimension) {
    if (currentlyEditingMulti) {
      // The segment just completed, fixed from its own start.
      if (currentlyEditing) RaiseFixed(MeasurementKind::ChainSegment);
      // Segments enter this list when the next one starts, so the segment in hand is never in it
      // and has to be destroyed separately on a cancel.
      multiEditVisuals.push_back(currentlyEditing);
    }
    currentlyEditing = nullptr;
  }
  // Overwrites what RaiseFixed reads, so the previous segment must have been reported by now.
  // Resetting the end and length makes a tape that is fixed before it is ever stretched report its
  // own start as its end, with length 0.
  initialPoint = start;
  editingEnd_ = start;
  editingDistance_ = 0;
  SceneObject* tape = NewTape(initialPoint);
  if (!tape) return;
  currentlyEditing = tape;
  currentlyEditingMeasureSizeVisual = tape->GetComponent<MeasureSizeVisual>();
  if (MeasureSizeVisual* visual = currentlyEditingMeasureSizeVisual.get())
    currentlyEditingCylinderTransform = visual->cylinderParent;
  if (!multiOneDimension) Raise(MeasurementKind::Tape, MeasurementPhase::Started, currentlyEditing);
  if (multiOneDimension) {
    multiPoints.push_back(initialPoint);
    if (!currentlyEditingMulti) {
      currentMultiEditDistance = 0;
      currentMultiEditVisual = engine().Instantiate(multiEditVisualTemplate, nullptr);
      // The label is the first entry, so the list handed on at the finish holds the label followed
      // by the completed segments.
      multiEditVisuals.push_back(currentMultiEditVisual);
      currentMultiEditMeasureSizeVisual =
          currentMultiEditVisual ? currentMultiEditVisual->GetComponent<InnerSection>() : nullptr;
      currentlyEditingMulti = true;
      // Added before the event is raised, so a listener can already find the chain through
      // ChainOf, with its points and segments still empty.
      chainRecords.push_back({currentMultiEditVisual, {}, {}});
      Raise(MeasurementKind::Chain, MeasurementPhase::Started, currentMultiEditVisual);
    }
    Raise(MeasurementKind::ChainSegment, MeasurementPhase::Started, currentlyEditing);
    // RestoreChain appends records too, so the last one is checked to be the open chain's before
    // the segment is added to it.
    if (!chainRecords.empty() && chainRecords.back().label == currentMultiEditVisual) {
      chainRecords.back().points.push_back(initialPoint);
      chainRecords.back().segments.push_back(currentlyEditing);
    }
    // Sums the completed segments afresh from the press points. Presses at 0, 1 and 3 m along a
    // line give 1 + 2 = 3 m; the stretch in progress is added in UpdateMultiMeasurement.
    float sum = 0;
    for (size_t i = 1; i < multiPoints.size(); ++i)
      sum += Distance(multiPoints[i], multiPoints[i - 1]);
    currentMultiEditDistance = sum;
    UpdateMultiMeasurement(initialPoint);
  }
}

// Shared by new and restored tapes. It raises no event and leaves currentlyEditing alone, so
// restoring a tape does not disturb one being stretched.
SceneObject* OneDimension::NewTape(Vec3 start) {
  SceneObject* tape = engine().Instantiate(tapeTemplate, start, Quat::Identity(), &object());
  if (!tape) return nullptr;
  MeasureSizeVisual* visual = tape->GetComponent<MeasureSizeVisual>();
  if (visual) {
    if (SceneObject* cyl = visual->cylinderParent.get()) {
      Vec3 s = cyl->LocalScale();
      cyl->SetLocalScale({s.x, s.y, 0.0001f});
    }
    if (Renderer* r = visual->cylinder.get()) r->SetVisible(true);
  }
  tapes.emplace_back(tape);
  if (visual) {
    // Both must be in place before NewVisuals. The bounds are one shared object, so the marks of
    // all this tool's tapes count towards a single total.
    visual->settings = settings;
    visual->bounds = rulerBounds;
    visual->NewVisuals(start);
  }
  return tape;
}

// Snaps the end point, then updates marks, sound, cylinder, labels and, in a chain, the total.
// `final` arrives as the raw controller position.
void OneDimension::UpdateTape(SceneObject* tape, Vec3 initial, Vec3 final) {
  if (!tape) return;
  // Compares raw positions, before snapping, so a controller that has not moved costs no further
  // work.
  if (final == lastFinal) return;
  lastFinal = final;
  float distance = Distance(initial, final);
  // Changes the length only. The end point follows the snapped length in the angle branch below,
  // where it is recomputed from the start.
  if (settings->snapToDistance())
    distance = SnapToStep(distance, DistanceSnapStep(*settings), *settings);
  if (settings->snapToAngles()) {
    if (SceneObject* calc = anglesCalc.get()) {
      // The helper object converts the direction to Euler angles and back. With a step of 15, a
      // heading of 52° becomes 45°, and a length of 2 m then ends about 1.41 m along x and 1.41 m
      // along z from the start.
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
  // This method can be called for another tape as well; the values that RaiseFixed reports must
  // stay those of the tape in hand.
  if (tape == currentlyEditing.get()) {
    editingEnd_ = final;
    editingDistance_ = distance;
  }
  if (MeasureSizeVisual* visual = tape->GetComponent<MeasureSizeVisual>())
    visual->UpdateDistance(distance, initial, final);

  const float now = engine().Time().time;
  // Needs both enough time and enough change since the last sound. With the default 0.01 m, after
  // a sound at 1.00 m a length of 1.005 m stays silent and 1.02 m or 0.98 m plays. The reference
  // length moves only when a sound plays, so slow stretching adds up until it passes the
  // threshold.
  if (now > lastDistanceTime + soundEffectWaitTime &&
      (distance > lastDistanceLength + soundEffectBetweenDistance ||
       distance < lastDistanceLength - soundEffectBetweenDistance)) {
    lastDistanceLength = distance;
    lastDistanceTime = now;
    if (AudioPlayer* a = soundEffectAudioSource.get()) a->Play();
  }
  PlaceTape(tape, initial, final, distance);
  if (currentlyEditingMulti) UpdateMultiMeasurement(final);
}

void OneDimension::PlaceTape(SceneObject* tape, Vec3 initial, Vec3 final, float distance) {
  // The tape's parts, in the order the template builds them: the cylinder, then the two end
  // labels, which sit at the end point, upright or facing away from the origin.
  MeasureSizeVisual* parts = tape->GetComponent<MeasureSizeVisual>();
  if (SceneObject* cyl = parts ? parts->cylinderParent.get() : nullptr) {
    Vec3 s = cyl->LocalScale();
    // Length goes into the z scale at half its value, so a 3 m tape gets 1.5; x and y keep the
    // template's thickness.
    cyl->SetLocalScale({s.x, s.y, distance * 0.5f});
    cyl->SetPosition(initial);
    cyl->LookAt(final);
  }
  for (SceneObject* canvas : {parts ? parts->frontCanvas.get() : nullptr,
                              parts ? parts->backCanvas.get() : nullptr}) {
    if (!canvas) continue;
    canvas->SetPosition(initial + (final - initial));
    // A zero vector gives no direction to look along, so an end point exactly at the origin skips
    // this turn.
    if (!final.IsZero())
      canvas->SetRotation(settings->showMeasurementsFlat() ? FlattenRotation::Flatten(initial, final)
                                                           : Quat::LookRotation(final));
    // Opposite quarter turns leave the two labels 180° apart, back to back.
    canvas->Rotate({0, canvas == parts->frontCanvas.get() ? -90.0f : 90.0f, 0});
    canvas->Translate({0, 0.2f, 0});
    UpdateDistanceLabel(canvas, distance);
  }
}

// Returns a reference into the cache, which the next call with another length or changed settings
// overwrites; use or copy it at once.
const std::string& OneDimension::LengthTextOf(float distance) const {
  // Both end labels, and the chain total of a one-segment chain, show the same length: the
  // text is written once per length, unit and separator.
  LengthTextCache& c = lengthText_;
  const float calc = settings->measurementUnitCalculation();
  const std::string& unit = settings->measurementUnitLength();
  const std::string& sep = engine().device().decimalSeparator;
  const UnitSystem units = UnitsOf(*settings);
  // The length is compared exactly, so the smallest change rewrites the text. The unit settings
  // and the separator are part of the key because changing them alters the text of an unchanged
  // length.
  if (!c.valid || c.distance != distance || c.calculation != calc || c.unit != unit ||
      c.separator != sep || c.units != units) {
    c = {true, distance, calc, unit, sep, LengthText(distance, calc, unit, sep, units), units};
  }
  return c.text;
}

void OneDimension::UpdateDistanceLabel(SceneObject* canvas, float distance) {
  if (!canvas) return;
  if (TextLabel* label = canvas->GetComponentInChildren<TextLabel>())
    label->SetText(LengthTextOf(distance));
}

// Moves the total label and refreshes its text for a chain now ending at `final`. multiStop is
// stored first because GetMultiCenter reads it.
void OneDimension::UpdateMultiMeasurement(Vec3 final) {
  multiStop = final;
  SceneObject* label = currentMultiEditVisual.get();
  if (label) {
    label->SetPosition(GetMultiCenter());
    SceneObject* cam = followCamera.get();
    label->SetRotation(FlattenRotation::Flatten(GetMultiCenter(), cam ? cam->Position() : Vec3()));
  }
  // The open stretch runs from the last press point. Right after a press both points coincide, so
  // it adds 0 and the total is that of the completed segments.
  float tail = multiPoints.empty() ? 0.0f : Distance(final, multiPoints.back());
  currentMultiEditFullDistance = currentMultiEditDistance + tail;
  if (InnerSection* pair = currentMultiEditMeasureSizeVisual.get())
    pair->SetTexts(LengthTextOf(currentMultiEditFullDistance));
}

namespace {
// The mean of the press points and the end point, summed in that order.
Vec3 ChainCenter(const std::vector<Vec3>& points, Vec3 stop, Vec3* sum) {
  *sum = Vec3::Zero();
  for (const Vec3& p : points) *sum += p;
  *sum += stop;
  // The stop counts as a point, so the divisor is at least 1 even without press points. Points
  // (0,0,0) and (2,0,0) with stop (4,0,3) sum to (6,0,3) and give (2,0,1).
  return *sum / static_cast<float>(points.size() + 1);
}
}  // namespace

Vec3 OneDimension::GetMultiCenter() {
  multiCenter = ChainCenter(multiPoints, multiStop, &multiSsum);
  return multiCenter;
}

// Uses the given end and length as they are and bypasses UpdateTape, so they are not snapped a
// second time, no sound plays and lastFinal keeps its value.
SceneObject* OneDimension::RestoreTape(Vec3 start, Vec3 end, float distance) {
  // Restoring may happen before Start has run, and both NewTape and PlaceTape rely on the
  // settings.
  if (!settings) settings = Settings::Instance;
  if (!settings) return nullptr;
  SceneObject* tape = NewTape(start);
  if (!tape) return nullptr;
  // As the stretches left it: a tape fixed before its end moved keeps the template's texts.
  if (!(end == start)) {
    if (MeasureSizeVisual* visual = tape->GetComponent<MeasureSizeVisual>())
      visual->UpdateDistance(distance, start, end);
    PlaceTape(tape, start, end, distance);
  }
  return tape;
}

SceneObject* OneDimension::RestoreChain(const std::vector<Vec3>& pressPoints, Vec3 stop,
                                        const std::vector<KeptSegment>& segments, float total,
                                        Vec3 facing) {
  if (!settings) settings = Settings::Instance;
  if (!settings) return nullptr;
  std::vector<Ref<SceneObject>> built;
  // A tape that could not be built still takes its place as an empty reference, keeping `built` in
  // step with `segments`.
  for (const KeptSegment& s : segments) built.emplace_back(RestoreTape(s.start, s.end, s.distance));
  SceneObject* label = engine().Instantiate(multiEditVisualTemplate, nullptr);
  if (label) {
    Vec3 sum;
    // Works on a local sum and the passed points, leaving the state of a chain that is currently
    // open untouched.
    const Vec3 center = ChainCenter(pressPoints, stop, &sum);
    label->SetPosition(center);
    label->SetRotation(FlattenRotation::Flatten(center, facing));
    if (InnerSection* pair = label->GetComponent<InnerSection>()) pair->SetTexts(LengthTextOf(total));
  }
  // As a finished chain is listed: the label and the completed segments; the last segment is
  // among the tapes alone.
  allMultiEditVisuals.emplace_back(label);
  // Written as i + 1 < size because size() - 1 would wrap to a huge number for an empty list.
  // Three segments add entries 0 and 1.
  for (size_t i = 0; i + 1 < built.size(); ++i) allMultiEditVisuals.push_back(built[i]);
  chainRecords.push_back({label, pressPoints, built});
  return label;
}

// The result points into chainRecords, so it is valid only until another chain is started or
// restored and the vector grows.
const OneDimension::ChainRecord* OneDimension::ChainOf(const SceneObject* label) const {
  // A record whose label is empty also yields null, so a null query would otherwise match it.
  if (!label) return nullptr;
  for (const ChainRecord& c : chainRecords)
    if (c.label.get() == label) return &c;
  return nullptr;
}

// Drops the open chain's label and completed segments. The caller has already destroyed and
// reported the segment in hand, which multiEditVisuals does not contain.
void OneDimension::DiscardChain() {
  engine().Destroy(currentMultiEditVisual);
  Raise(MeasurementKind::Chain, MeasurementPhase::Discarded, currentMultiEditVisual);
  for (auto& o : multiEditVisuals) engine().Destroy(o);
  multiEditVisuals.clear();
  multiPoints.clear();
  currentMultiEditVisual = nullptr;
  currentlyEditingMulti = false;
}

// Switching off discards whatever is being stretched, and with it the whole open chain; finished
// measurements stay.
void OneDimension::EnableMeasuring(bool b) {
  enable = b;
  if (b) return;
  engine().Destroy(currentlyEditing);
  RaiseDiscardedTape();
  currentlyEditing = nullptr;
  if (currentlyEditingMulti) DiscardChain();
}

void OneDimension::ClearTapes() {
  // Read before the loop, because the tape in hand is listed in `tapes` too and is destroyed along
  // with the rest.
  const bool stretching = static_cast<bool>(currentlyEditing);
  for (auto& t : tapes) engine().Destroy(t);
  tapes.clear();
  if (stretching) RaiseDiscardedTape();
  measurementsCleared.Invoke();
}

void OneDimension::RaiseDiscardedTape() {
  // Raised once per tape: the reference still names it (gone or not) until the caller drops it.
  if (!currentlyEditing.WasSet() || discardedRaised_.SameTarget(currentlyEditing)) return;
  discardedRaised_ = currentlyEditing;
  Raise(currentlyEditingMulti ? MeasurementKind::ChainSegment : MeasurementKind::Tape,
        MeasurementPhase::Discarded, currentlyEditing);
}

void OneDimension::Raise(MeasurementKind kind, MeasurementPhase phase,
                         const Ref<SceneObject>& object, std::string label, float value,
                         std::vector<Vec3> points) {
  measurementEvents.Invoke(
      MeasurementEvent{kind, phase, object, {}, std::move(label), value, std::move(points)});
}

// Reports the text on the label together with the stored length and end points, so it must run
// after the frame's stretch and before currentlyEditing or initialPoint changes.
void OneDimension::RaiseFixed(MeasurementKind kind) {
  Raise(kind, MeasurementPhase::Fixed, currentlyEditing, TapeLabel(currentlyEditing.get()),
        editingDistance_, {initialPoint, editingEnd_});
}

std::string OneDimension::TapeLabel(const SceneObject* tape) {
  const MeasureSizeVisual* parts = tape ? tape->GetComponent<MeasureSizeVisual>() : nullptr;
  const SceneObject* canvas = parts ? parts->frontCanvas.get() : nullptr;
  const TextLabel* label = canvas ? canvas->GetComponentInChildren<TextLabel>() : nullptr;
  return label ? label->text() : std::string();
}

// Reads the text back from the label, so the finished event carries exactly what was displayed;
// empty when there is no label.
std::string OneDimension::ChainTotal() const {
  const InnerSection* pair = currentMultiEditMeasureSizeVisual.get();
  return pair && pair->frontLabel ? pair->frontLabel->text() : std::string();
}

// Removes finished and restored chains. A chain still open is held in multiEditVisuals and is not
// affected.
void OneDimension::ClearMultiTapes() {
  for (auto& o : allMultiEditVisuals) engine().Destroy(o);
  allMultiEditVisuals.clear();
  measurementsCleared.Invoke();
}

HS_DEFINE_COMPONENT(OneDimension)
void OneDimension::Declare(ClassBuilder<OneDimension>& c) {
  // `enable` is tied to its setter because turning it off must also discard the tape in hand,
  // which writing the bare field would not do.
  c
      .HS_FIELD(enable).HS_SETTER(EnableMeasuring)
      .HS_FIELD(multiOneDimension).HS_SETTER(EnableMultiMeasuring)
      .HS_FIELD(canClick)
      .HS_FIELD(soundEffectBetweenDistance)
      .HS_FIELD(soundEffectWaitTime)
      .HS_FIELD(forceRightTrigger)
      .HS_FIELD(forceRightGrip)
      .HS_FIELD(forceRightAButton)
      .HS_FIELD(leftController)
      .HS_FIELD(rightController)
      .HS_FIELD(soundEffectAudioSource)
      .HS_FIELD(anglesCalc)
      .HS_FIELD(followCamera)
      .HS_FIELD(settings)
      .HS_FIELD(tapes)
      .HS_FIELD(currentlyEditing)
      .HS_FIELD(currentlyEditingMeasureSizeVisual)
      .HS_FIELD(currentlyEditingCylinderTransform)
      .HS_FIELD(initialPoint)
      .HS_FIELD(lastFinal)
      .HS_FIELD(lastDistanceLength)
      .HS_FIELD(lastDistanceTime)
      .HS_FIELD(currentlyEditingMulti)
      .HS_FIELD(multiPoints)
      .HS_FIELD(multiStop)
      .HS_FIELD(multiCenter)
      .HS_FIELD(currentMultiEditVisual)
      .HS_FIELD(currentMultiEditDistance)
      .HS_FIELD(currentMultiEditFullDistance)
      .HS_FIELD(multiEditVisuals)
      .HS_FIELD(allMultiEditVisuals)
      .HS_FIELD(tapeTemplate)
      .HS_FIELD(multiEditVisualTemplate);
  c.HS_OP(ClearTapes).HS_OP(ClearMultiTapes);
}

}  // namespace hs
