#include "measure/length/measure_size_visual.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "measure/length/flatten_rotation.h"
#include "measure/length/float_extensions.h"
#include "measure/length/inner_section.h"
#include "platform/core/engine.h"
#include "settings/settings.h"

namespace hs {

namespace {
bool NearlySame(Quat a, Quat b) {
  constexpr float kTolerance = 1e-6f;
  return std::fabs(a.x - b.x) <= kTolerance && std::fabs(a.y - b.y) <= kTolerance &&
         std::fabs(a.z - b.z) <= kTolerance && std::fabs(a.w - b.w) <= kTolerance;
}
}  // namespace

SceneObject* MeasureSizeVisual::NewSection(Vec3 position, Quat rotation) {
  return engine().Instantiate(sectionTemplate, position, rotation, sectionsParent.get());
}

void MeasureSizeVisual::SetPivot(SceneObject* section, Quat rotation) {
  if (!section) return;
  if (InnerSection* s = section->GetComponent<InnerSection>())
    if (SceneObject* pivot = s->canvasPivot.get()) pivot->SetRotation(rotation);
}

// Places the intermediate marks: every mark at its distance along the tape when the tape's
// line changed, and the label pivots (direct children of their marks take the local turn
// computed once per update; others a world rotation of their own) from `firstPivot` on.
void MeasureSizeVisual::PlaceMarks(Vec3 start, float spacing, Quat along, Quat pivotWorld,
                                   Quat pivotLocal, bool poses, size_t firstPivot) {
  const size_t n = innerSections.size();
  if (poses) {
    const Vec3 dir = direction;  // a local: the poses written below cannot alias it
    SceneObject::SetPoses(innerSections.data(), n, along, [&](size_t i) {
      return start + dir * (spacing * static_cast<float>(i + 1));
    });
  }
  for (size_t i = firstPivot; i < n && i < innerPivots_.size(); ++i) {
    SceneObject* pivot = innerPivots_[i].get();
    if (!pivot) continue;
    if (pivot->Parent() == innerSections[i].get()) {
      if (!pivot->LocalRotation().Identical(pivotLocal)) pivot->SetLocalRotation(pivotLocal);
    } else {
      pivot->SetRotation(pivotWorld);
    }
  }
}

void MeasureSizeVisual::NewVisuals(Vec3 start) {
  startSection = NewSection(start, Quat::Identity());
  endSection = NewSection(start, Quat::Identity());
  if (startSection)
    if (InnerSection* s = startSection->GetComponent<InnerSection>())
      s->SetTexts(MarkText(0, settings->measurementUnitLength()));
}

void MeasureSizeVisual::UpdateDistance(float distance, Vec3 start, Vec3 stop) {
  if (stop == lastStop) return;
  const float spacing = settings->distanceBetweenMeasurementPoints();
  const bool flat = settings->showMeasurementsFlat();
  // Marks wanted: the whole spacings in the shown length, truncated towards zero. A spacing
  // that is not positive gives no marks rather than an endless count.
  float wanted = spacing > 0 ? distance / spacing : 0.0f;
  if (!(wanted >= 0)) wanted = 0;
  sections = wanted >= static_cast<float>(std::numeric_limits<int32_t>::max())
                 ? std::numeric_limits<int32_t>::max()
                 : static_cast<int32_t>(wanted);
  direction = start == stop ? Vec3::Zero() : (stop - start).Normalized();
  const Quat along = direction.IsZero() ? Quat::Identity() : Quat::LookRotation(direction);
  const Quat flatPivot = FlattenRotation::Flatten(stop, start);

  // The labels' turn: upright towards the start, or along the tape. A pivot that is its mark's
  // own child takes it as one local turn, the same for every mark.
  const Quat labelTurn = flat ? flatPivot : along;
  const Quat pivotLocal = (along.Conjugate() * labelTurn).Normalized();

  if (sections != lastSections) {
    if (sections > lastSections) {
      for (int32_t k = lastSections + 1; k <= sections; ++k) {
        Vec3 position = start + direction * (spacing * static_cast<float>(k));
        SceneObject* section = NewSection(position, along);
        innerSections.emplace_back(section);
        InnerSection* pair = section ? section->GetComponent<InnerSection>() : nullptr;
        innerPivots_.emplace_back(pair ? pair->canvasPivot : nullptr);
        if (!pair) continue;
        pair->SetTexts(MarkText(k, settings->measurementUnitLength()));
        if (SceneObject* p = pair->canvasPivot.get()) {
          if (p->Parent() == section) {
            p->SetLocalRotation(pivotLocal);
          } else {
            pivotsDirect_ = false;
            p->SetRotation(labelTurn);
          }
        }
      }
    } else {
      for (int32_t k = lastSections - 1; k >= sections; --k) {
        if (k >= static_cast<int32_t>(innerSections.size())) continue;
        Ref<SceneObject> gone = innerSections[static_cast<size_t>(k)];
        innerSections.erase(innerSections.begin() + k);
        if (k < static_cast<int32_t>(innerPivots_.size()))
          innerPivots_.erase(innerPivots_.begin() + k);
        engine().Destroy(gone);
      }
      pivotsPlaced_ = std::min(pivotsPlaced_, innerSections.size());
    }
    lastSections = sections;
  }

  Quat p = along;
  if (SceneObject* s = startSection.get()) s->SetRotation(p);
  if (SceneObject* e = endSection.get()) e->SetPose(stop, p);
  if (flat) p = flatPivot;
  SetPivot(startSection.get(), p);
  SetPivot(endSection.get(), p);
  // Marks created above already stand where they belong; the others move only when the start,
  // the direction, the spacing or the label turn changed.
  const bool poses = !placed_ || !start.Identical(placedStart_) ||
                     !direction.Identical(placedDirection_) || spacing != placedSpacing_;
  if (poses || !p.Identical(placedPivot_)) {
    // A pivot that is not its mark's own child follows the mark's world turn and is set anew.
    // A turn within a millionth of the last one (rounding, as a tape swings sideways) leaves
    // the pivots as they are.
    const size_t samePivots =
        placed_ && pivotsDirect_ && NearlySame(pivotLocal, placedPivotLocal_) ? pivotsPlaced_ : 0;
    PlaceMarks(start, spacing, along, p, pivotLocal, poses, samePivots);
    placed_ = true;
    placedStart_ = start;
    placedDirection_ = direction;
    placedSpacing_ = spacing;
    placedPivot_ = p;
    if (samePivots == 0) placedPivotLocal_ = pivotLocal;
    pivotsPlaced_ = innerSections.size();
  }
  lastStop = stop;
}

HS_DEFINE_COMPONENT(MeasureSizeVisual)
void MeasureSizeVisual::Declare(ClassBuilder<MeasureSizeVisual>& c) {
  c
      .HS_FIELD(sectionsParent)
      .HS_FIELD(cylinderParent)
      .HS_FIELD(cylinder)
      .HS_FIELD(frontCanvas)
      .HS_FIELD(backCanvas)
      .HS_FIELD(startSection)
      .HS_FIELD(endSection)
      .HS_FIELD(innerSections)
      .HS_FIELD(lastSections)
      .HS_FIELD(lastStop)
      .HS_FIELD(sections)
      .HS_FIELD(direction);
}

}  // namespace hs
