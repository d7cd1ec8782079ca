#include "measure/length/measure_size_visual.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "measure/length/flatten_rotation.h"
#include "measure/length/float_extensions.h"
#include "measure/length/inner_section.h"
#include "measure/length/units.h"
#include "platform/core/engine.h"
#include "settings/settings.h"

namespace hs {

namespace {
bool NearlySame(Quat a, Quat b) {
  constexpr float kTolerance = 1e-6f;
  return std::fabs(a.x - b.x) <= kTolerance && std::fabs(a.y - b.y) <= kTolerance &&
         std::fabs(a.z - b.z) <= kTolerance && std::fabs(a.w - b.w) <= kTolerance;
}

// The least of 1, 2, 5, 10, 20, 50... that is at least `x`, as a ruler would thin its marks.
int32_t RulerStep(double x) {
  constexpr double kMost = std::numeric_limits<int32_t>::max();
  for (double decade = 1; decade < kMost; decade *= 10)
    for (double m : {1.0, 2.0, 5.0})
      if (m * decade >= x) return m * decade >= kMost ? std::numeric_limits<int32_t>::max()
                                                      : static_cast<int32_t>(m * decade);
  return std::numeric_limits<int32_t>::max();
}

// The mark `k` spacings from the start, as a distance along the tape.
float MarkDistance(float spacing, int64_t k) { return spacing * static_cast<float>(k); }
}  // namespace

SceneObject* MeasureSizeVisual::NewSection(Vec3 position, Quat rotation) {
  return engine().Instantiate(sectionTemplate, position, rotation, sectionsParent.get());
}

void MeasureSizeVisual::MarksWithinBounds(int32_t wanted, float spacing, int32_t* stride,
                                          size_t* count) const {
  static const RulerBounds kOnItsOwn;
  const RulerBounds& b = bounds ? *bounds : kOnItsOwn;
  *stride = markStride;
  *count = 0;
  if (wanted <= 0) return;
  int64_t allowed = b.maxPerTape;
  if (bounds) {
    const int64_t others = b.inScene - static_cast<int64_t>(counted_);
    allowed = std::min<int64_t>(allowed, b.maxInScene - others);
  }
  if (allowed <= 0) return;
  // Every n-th for the count, n whole; and for the spacing, within the rounding of floats (a
  // micrometre is a thousandth of a millimetre, though 1e-6f is not exactly 0.001f / 1000).
  double step = static_cast<double>((wanted + allowed - 1) / allowed);
  if (spacing < b.minSpacing) {
    constexpr double kRounding = 1e-6;
    step = std::max(step, static_cast<double>(b.minSpacing) / static_cast<double>(spacing) *
                              (1 - kRounding));
  }
  *stride = RulerStep(step);
  *count = static_cast<size_t>(wanted / *stride);
}

void MeasureSizeVisual::AddMark(int32_t k, Vec3 start, float spacing, Quat along, Quat labelTurn,
                                Quat pivotLocal) {
  Vec3 position = start + direction * MarkDistance(spacing, k);
  SceneObject* section = NewSection(position, along);
  innerSections.emplace_back(section);
  InnerSection* pair = section ? section->GetComponent<InnerSection>() : nullptr;
  innerPivots_.emplace_back(pair ? pair->canvasPivot : nullptr);
  if (!pair) return;
  pair->SetTexts(RulerMarkText(k, *settings));
  if (SceneObject* p = pair->canvasPivot.get()) {
    if (p->Parent() == section) {
      p->SetLocalRotation(pivotLocal);
    } else {
      pivotsDirect_ = false;
      p->SetRotation(labelTurn);
    }
  }
}

void MeasureSizeVisual::Restride(int32_t stride, size_t count, Vec3 start, float spacing,
                                 Quat along, Quat labelTurn, Quat pivotLocal) {
  const int64_t old = markStride;
  std::vector<Ref<SceneObject>> oldMarks = std::move(innerSections);
  std::vector<Ref<SceneObject>> oldPivots = std::move(innerPivots_);
  innerSections.clear();
  innerPivots_.clear();
  // A present mark stays when its index is still among those drawn; the others go first, the
  // farthest first, so the new ones never stand beside the old.
  std::vector<bool> stays(oldMarks.size(), false);
  for (size_t j = 0; j < count; ++j) {
    const int64_t k = static_cast<int64_t>(j + 1) * stride;
    if (k % old == 0 && k / old <= static_cast<int64_t>(oldMarks.size()))
      stays[static_cast<size_t>(k / old - 1)] = true;
  }
  for (size_t i = oldMarks.size(); i-- > 0;)
    if (!stays[i]) engine().Destroy(oldMarks[i]);
  markStride = stride;
  for (size_t j = 0; j < count; ++j) {
    const int64_t k = static_cast<int64_t>(j + 1) * stride;
    if (k % old == 0 && k / old <= static_cast<int64_t>(oldMarks.size())) {
      const size_t i = static_cast<size_t>(k / old - 1);
      innerSections.push_back(oldMarks[i]);
      innerPivots_.push_back(i < oldPivots.size() ? oldPivots[i] : nullptr);
    } else {
      AddMark(static_cast<int32_t>(k), start, spacing, along, labelTurn, pivotLocal);
    }
  }
  pivotsPlaced_ = 0;
}

void MeasureSizeVisual::OnDestroy() {
  if (bounds) bounds->inScene -= static_cast<int64_t>(counted_);
  counted_ = 0;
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
    const int64_t stride = markStride;
    SceneObject::SetPoses(innerSections.data(), n, along, [&](size_t i) {
      return start + dir * MarkDistance(spacing, static_cast<int64_t>(i + 1) * stride);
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
      s->SetTexts(RulerMarkText(0, *settings));
}

void MeasureSizeVisual::UpdateDistance(float distance, Vec3 start, Vec3 stop) {
  if (stop == lastStop) return;
  const float spacing = RulerSpacing(*settings);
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

  // The marks within the bounds: every one, or every n-th past a bound.
  int32_t stride = 1;
  size_t count = 0;
  MarksWithinBounds(sections, spacing, &stride, &count);
  if (stride != markStride) {
    Restride(stride, count, start, spacing, along, labelTurn, pivotLocal);
  } else if (count > innerSections.size()) {
    for (size_t j = innerSections.size(); j < count; ++j)
      AddMark(static_cast<int32_t>(static_cast<int64_t>(j + 1) * stride), start, spacing, along,
              labelTurn, pivotLocal);
  } else if (count < innerSections.size()) {
    // Fewer: the marks farthest from the start go first.
    for (size_t j = innerSections.size(); j-- > count;) {
      Ref<SceneObject> gone = innerSections[j];
      innerSections.erase(innerSections.begin() + static_cast<std::ptrdiff_t>(j));
      if (j < innerPivots_.size())
        innerPivots_.erase(innerPivots_.begin() + static_cast<std::ptrdiff_t>(j));
      engine().Destroy(gone);
    }
    pivotsPlaced_ = std::min(pivotsPlaced_, innerSections.size());
  }
  lastSections = sections;
  if (bounds)
    bounds->inScene += static_cast<int64_t>(innerSections.size()) - static_cast<int64_t>(counted_);
  counted_ = innerSections.size();

  Quat p = along;
  if (SceneObject* s = startSection.get()) s->SetRotation(p);
  if (SceneObject* e = endSection.get()) e->SetPose(stop, p);
  if (flat) p = flatPivot;
  SetPivot(startSection.get(), p);
  SetPivot(endSection.get(), p);
  // Marks created above already stand where they belong; the others move only when the start,
  // the direction, the spacing or the label turn changed.
  const bool poses = !placed_ || !start.Identical(placedStart_) ||
                     !direction.Identical(placedDirection_) || spacing != placedSpacing_ ||
                     markStride != placedStride_;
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
    placedStride_ = markStride;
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
      .HS_FIELD(direction)
      .HS_FIELD(markStride);
}

}  // namespace hs
