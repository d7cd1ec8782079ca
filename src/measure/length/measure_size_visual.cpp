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
// Whether two rotations are the same to within rounding (q and -q are one rotation: a half
// turn's w is near zero and takes either sign).
bool NearlySame(Quat a, Quat b) {
  constexpr float kTolerance = 1e-6f;
  auto close = [](Quat p, Quat q) {
    return std::fabs(p.x - q.x) <= kTolerance && std::fabs(p.y - q.y) <= kTolerance &&
           std::fabs(p.z - q.z) <= kTolerance && std::fabs(p.w - q.w) <= kTolerance;
  };
  return close(a, b) || close(a, {-b.x, -b.y, -b.z, -b.w});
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

// A mark's look, for the renderer: a mark at a whole major unit (a metre, or a foot in imperial
// units) stands out where the marks are finer than that unit; elsewhere every mark looks alike.
void SetMarkLook(SceneObject* mark, float spacing, int64_t k, const Settings& settings) {
  Renderer* r = mark ? mark->GetComponent<Renderer>() : nullptr;
  if (!r) return;
  constexpr double kFoot = 0.3048;
  const double major = UnitsOf(settings) == UnitSystem::Imperial ? kFoot : 1.0;
  const double units = static_cast<double>(spacing) * static_cast<double>(k) / major;
  const bool whole = spacing < major && std::fabs(units - std::round(units)) <= 1e-3 * spacing / major;
  r->SetMaterial(whole ? MeasureSizeVisual::kMetreMarkMaterial : MeasureSizeVisual::kMarkMaterial);
}
}  // namespace

SceneObject* MeasureSizeVisual::NewSection(Vec3 offset) {
  SceneObject* line = sectionsParent.get();
  if (!line) return nullptr;
  SceneObject* section = engine().Instantiate(sectionTemplate, line);
  if (section) section->SetLocalPose(offset, Quat::Identity());
  return section;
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

void MeasureSizeVisual::AddMark(int32_t k, float spacing, Quat labelTurn, Quat pivotLocal) {
  SceneObject* section = NewSection({0, 0, MarkDistance(spacing, k)});
  SetMarkLook(section, spacing, k, *settings);
  innerSections.emplace_back(section);
  InnerSection* pair = section ? section->GetComponent<InnerSection>() : nullptr;
  innerPivots_.emplace_back(pair ? pair->canvasPivot : nullptr);
  if (!pair) return;
  pair->SetTexts(RulerMarkText(k, *settings));
  SceneObject* pivot = innerPivots_.back().get();
  if (pivot && pivot->Parent() != section) pivotsDirect_ = false;
  TurnPivot(pivot, section, labelTurn, pivotLocal);
}

void MeasureSizeVisual::Restride(int32_t stride, size_t count, float spacing, Quat labelTurn,
                                 Quat pivotLocal) {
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
      AddMark(static_cast<int32_t>(k), spacing, labelTurn, pivotLocal);
    }
  }
}

void MeasureSizeVisual::OnDestroy() {
  if (bounds) bounds->inScene -= static_cast<int64_t>(counted_);
  counted_ = 0;
}

void MeasureSizeVisual::TurnPivot(SceneObject* pivot, const SceneObject* section, Quat labelTurn,
                                  Quat pivotLocal) {
  if (!pivot) return;
  if (pivot->Parent() == section) {
    pivot->SetLocalRotation(pivotLocal);
  } else {
    pivot->SetRotation(labelTurn);
  }
}

void MeasureSizeVisual::NewVisuals(Vec3 start) {
  // The marks' line starts where the tape does, turned nowhere yet.
  if (SceneObject* line = sectionsParent.get()) line->SetPose(start, Quat::Identity());
  startSection = NewSection({});
  endSection = NewSection({});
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

  // The marks' line takes the tape's start and direction: the marks stand at fixed offsets along
  // its forward axis, so a tape that turns or stretches moves that one object, not its marks.
  if (SceneObject* line = sectionsParent.get()) line->SetPose(start, along);

  // The labels' turn: upright towards the start, or along the tape. A pivot that is its mark's
  // own child takes it as one local turn, the same for every mark.
  const Quat labelTurn = flat ? FlattenRotation::Flatten(stop, start) : along;
  Quat pivotLocal = (along.Conjugate() * labelTurn).Normalized();
  // A turn within a millionth of the last one (rounding, as a tape swings sideways) leaves the
  // pivots as they are.
  if (NearlySame(pivotLocal, placedPivotLocal_)) pivotLocal = placedPivotLocal_;

  // The marks within the bounds: every one, or every n-th past a bound.
  int32_t stride = 1;
  size_t count = 0;
  MarksWithinBounds(sections, spacing, &stride, &count);
  // A new spacing moves every mark along the line (before any is added at the new one).
  if (spacing != placedSpacing_) {
    for (size_t i = 0; i < innerSections.size(); ++i)
      if (SceneObject* m = innerSections[i].get()) {
        const int64_t k = static_cast<int64_t>(i + 1) * markStride;
        m->SetLocalPosition({0, 0, MarkDistance(spacing, k)});
        SetMarkLook(m, spacing, k, *settings);
      }
    SetMarkLook(startSection.get(), spacing, 0, *settings);
    placedSpacing_ = spacing;
  }
  if (stride != markStride) {
    Restride(stride, count, spacing, labelTurn, pivotLocal);
  } else if (count > innerSections.size()) {
    for (size_t j = innerSections.size(); j < count; ++j)
      AddMark(static_cast<int32_t>(static_cast<int64_t>(j + 1) * stride), spacing, labelTurn,
              pivotLocal);
  } else if (count < innerSections.size()) {
    // Fewer: the marks farthest from the start go first.
    for (size_t j = innerSections.size(); j-- > count;) {
      Ref<SceneObject> gone = innerSections[j];
      innerSections.erase(innerSections.begin() + static_cast<std::ptrdiff_t>(j));
      if (j < innerPivots_.size())
        innerPivots_.erase(innerPivots_.begin() + static_cast<std::ptrdiff_t>(j));
      engine().Destroy(gone);
    }
  }
  lastSections = sections;
  if (bounds)
    bounds->inScene += static_cast<int64_t>(innerSections.size()) - static_cast<int64_t>(counted_);
  counted_ = innerSections.size();

  // The start mark stands at the line's origin, the end mark at the tape's end.
  if (SceneObject* s = startSection.get()) s->SetLocalPose({}, Quat::Identity());
  if (SceneObject* e = endSection.get()) e->SetPose(stop, along);
  for (SceneObject* s : {startSection.get(), endSection.get()})
    if (InnerSection* pair = s ? s->GetComponent<InnerSection>() : nullptr)
      TurnPivot(pair->canvasPivot.get(), s, labelTurn, pivotLocal);
  // The pivots of the marks turn when the labels' turn relative to the tape changed (the marks
  // added above took the new one); one that is not its mark's own child follows the line's turn,
  // and is set anew whenever the tape moves.
  if (!pivotLocal.Identical(placedPivotLocal_) || !pivotsDirect_) {
    for (size_t i = 0; i < innerSections.size() && i < innerPivots_.size(); ++i)
      TurnPivot(innerPivots_[i].get(), innerSections[i].get(), labelTurn, pivotLocal);
  }
  placedPivotLocal_ = pivotLocal;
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
