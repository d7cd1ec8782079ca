// The ruler visual of one tape: marks at every whole multiple of the mark spacing, each with a
// front and a back label, a start mark labelled zero, and an end mark that travels with the
// tape's end. Marks are added and removed one at a time as the tape grows and shrinks; the
// remaining ones are moved, never rebuilt. Also holds the references to the tape's parts that
// the tape tool moves: the cylinder and the two end-label canvases.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/reflection/fields.h"
#include "platform/maths/math.h"
#include "platform/core/scene_object.h"
#include "platform/core/template.h"
#include "platform/drawing/visuals.h"

namespace hs {

class Settings;

// What the ruler marks of the tapes of one tool may take, so that no tape fills the memory or
// the frame, however long it is or however small the spacing: marks stand at least `minSpacing`
// apart, one tape draws at most `maxPerTape` intermediate marks, and all the tapes together at
// most `maxInScene`. A tape past a bound draws every n-th mark (n from 1, 2, 5, 10, 20, 50...,
// the least that keeps it within all three), each labelled with its own index as before, and its
// length label still reads the exact length. Within the bounds every mark is drawn.
struct RulerBounds {
  float minSpacing = 0.001f;   // metres
  int32_t maxPerTape = 10000;
  int32_t maxInScene = 20000;
  int64_t inScene = 0;  // the intermediate marks the tapes draw now
};

class MeasureSizeVisual : public Component {
  HS_COMPONENT(MeasureSizeVisual)
 public:
  // The material names a mark's renderer carries, which tell the renderer to draw it as a tick:
  // a mark, and a mark at a whole metre (a whole foot in imperial units) among finer marks
  // (drawn longer).
  static constexpr const char* kMarkMaterial = "rulerMark";
  static constexpr const char* kMetreMarkMaterial = "rulerMetreMark";

  // Set in the tape template. The marks stand under `sectionsParent`, which takes the tape's start
  // and direction: each mark at its distance along that object's forward axis.
  Ref<SceneObject> sectionsParent;
  Template sectionTemplate;
  Ref<SceneObject> cylinderParent;
  Ref<Renderer> cylinder;
  Ref<SceneObject> frontCanvas, backCanvas;  // the end labels, read from either side

  // Given by the tape tool before NewVisuals. Without bounds a tape keeps the spacing and the
  // count of one tape's bounds, on its own.
  Ref<Settings> settings;
  std::shared_ptr<RulerBounds> bounds;

  Ref<SceneObject> startSection;
  Ref<SceneObject> endSection;
  std::vector<Ref<SceneObject>> innerSections;
  int32_t lastSections = 0;
  Vec3 lastStop;
  int32_t sections = 0;
  Vec3 direction;
  // Every markStride-th mark is drawn: entry i of innerSections is mark (i + 1) × markStride.
  int32_t markStride = 1;

  void OnDestroy() override;

  // Creates the start and the end mark at `start`.
  void NewVisuals(Vec3 start);
  // Brings the marks up to date for a tape from start to stop whose shown length is `distance`.
  void UpdateDistance(float distance, Vec3 start, Vec3 stop);

 private:
  // A mark from the section template under the marks' line, `offset` from its origin.
  SceneObject* NewSection(Vec3 offset);
  // The stride and the count of the marks to draw for `wanted` spacings of `spacing`.
  void MarksWithinBounds(int32_t wanted, float spacing, int32_t* stride, size_t* count) const;
  // Creates mark k (its label, its offset and its label pivot) and lists it.
  void AddMark(int32_t k, float spacing, Quat labelTurn, Quat pivotLocal);
  // Draws `count` marks every `stride`-th, keeping the present marks that stay wanted.
  void Restride(int32_t stride, size_t count, float spacing, Quat labelTurn, Quat pivotLocal);
  // Turns a mark's label pivot: a direct child of its mark by the local turn, another by the
  // labels' world turn.
  static void TurnPivot(SceneObject* pivot, const SceneObject* section, Quat labelTurn,
                        Quat pivotLocal);
  // The label pivot of each intermediate mark, in the order of `innerSections`.
  std::vector<Ref<SceneObject>> innerPivots_;
  // What the marks stand with now: the spacing of their offsets along the line and the local
  // turn of their label pivots.
  float placedSpacing_ = 0;
  Quat placedPivotLocal_;
  bool pivotsDirect_ = true;  // every mark's pivot is a direct child of its mark
  size_t counted_ = 0;  // the marks this tape counts in bounds->inScene
};

}  // namespace hs
