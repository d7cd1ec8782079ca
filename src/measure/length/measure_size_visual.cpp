#include "measure/length/measure_size_visual.h"

#include <algorithm>
#include <limits>

#include "measure/length/flatten_rotation.h"
#include "measure/length/float_extensions.h"
#include "measure/length/inner_section.h"
#include "platform/engine.h"
#include "settings/settings.h"

namespace hs {

SceneObject* MeasureSizeVisual::NewSection(Vec3 position, Quat rotation) {
  return engine().Instantiate(sectionTemplate, position, rotation, sectionsParent.get());
}

void MeasureSizeVisual::SetPivot(SceneObject* section, Quat rotation) {
  if (!section) return;
  if (InnerSection* s = section->GetComponent<InnerSection>())
    if (SceneObject* pivot = s->canvasPivot.get()) pivot->SetRotation(rotation);
}

// Places one intermediate mark. Unchanged marks are left alone (a growing tape keeps its
// direction, so only the new marks change), and a pivot that is a direct child of its mark takes
// the local turn computed once per update instead of a world rotation of its own.
void MeasureSizeVisual::PlaceMark(size_t i, Vec3 position, Quat along, Quat pivotWorld,
                                  Quat pivotLocal, bool placePivot) {
  SceneObject* section = innerSections[i].get();
  if (!section) return;
  if (!section->Position().Identical(position) || !section->Rotation().Identical(along))
    section->SetPose(position, along);
  if (!placePivot) return;
  SceneObject* pivot = i < innerPivots_.size() ? innerPivots_[i].get() : nullptr;
  if (!pivot) return;
  if (pivot->Parent() == section) {
    if (!pivot->LocalRotation().Identical(pivotLocal)) pivot->SetLocalRotation(pivotLocal);
  } else {
    pivot->SetRotation(pivotWorld);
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

  if (sections != lastSections) {
    if (sections > lastSections) {
      for (int32_t k = lastSections + 1; k <= sections; ++k) {
        Vec3 position = start + direction * (spacing * static_cast<float>(k));
        Quat pivot = Quat::LookRotation(direction);
        SceneObject* section = NewSection(position, pivot);
        innerSections.emplace_back(section);
        InnerSection* pair = section ? section->GetComponent<InnerSection>() : nullptr;
        innerPivots_.emplace_back(pair ? pair->canvasPivot : nullptr);
        if (pair && pair->canvasPivot && pair->canvasPivot->Parent() != section)
          pivotsDirect_ = false;
        if (flat) pivot = flatPivot;
        if (pair) {
          pair->SetTexts(MarkText(k, settings->measurementUnitLength()));
          if (SceneObject* p = pair->canvasPivot.get()) p->SetRotation(pivot);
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
  const bool moved = !placed_ || !start.Identical(placedStart_) ||
                     !direction.Identical(placedDirection_) || spacing != placedSpacing_ ||
                     !p.Identical(placedPivot_);
  if (moved) {
    const Quat pivotLocal = (along.Conjugate() * p).Normalized();
    // A pivot that is not its mark's own child follows the mark's world turn and is set anew.
    const size_t samePivots =
        placed_ && pivotsDirect_ && pivotLocal.Identical(placedPivotLocal_) ? pivotsPlaced_ : 0;
    for (size_t i = 0; i < innerSections.size(); ++i)
      PlaceMark(i, start + direction * (spacing * static_cast<float>(i + 1)), along, p, pivotLocal,
                i >= samePivots);
    placed_ = true;
    placedStart_ = start;
    placedDirection_ = direction;
    placedSpacing_ = spacing;
    placedPivot_ = p;
    placedPivotLocal_ = pivotLocal;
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
