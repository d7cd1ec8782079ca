// The ruler visual of one tape: marks at every whole multiple of the mark spacing, each with a
// front and a back label, a start mark labelled zero, and an end mark that travels with the
// tape's end. Marks are added and removed one at a time as the tape grows and shrinks; the
// remaining ones are moved, never rebuilt. Also holds the references to the tape's parts that
// the tape tool moves: the cylinder and the two end-label canvases.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/reflection/fields.h"
#include "platform/maths/math.h"
#include "platform/core/scene_object.h"
#include "platform/core/template.h"
#include "platform/drawing/visuals.h"

namespace hs {

class Settings;

class MeasureSizeVisual : public Component {
  HS_COMPONENT(MeasureSizeVisual)
 public:

  // Set in the tape template.
  Ref<SceneObject> sectionsParent;
  Template sectionTemplate;
  Ref<SceneObject> cylinderParent;
  Ref<Renderer> cylinder;
  Ref<SceneObject> frontCanvas, backCanvas;  // the end labels, read from either side

  // Given by the tape tool before NewVisuals.
  Ref<Settings> settings;

  Ref<SceneObject> startSection;
  Ref<SceneObject> endSection;
  std::vector<Ref<SceneObject>> innerSections;
  int32_t lastSections = 0;
  Vec3 lastStop;
  int32_t sections = 0;
  Vec3 direction;

  // Creates the start and the end mark at `start`.
  void NewVisuals(Vec3 start);
  // Brings the marks up to date for a tape from start to stop whose shown length is `distance`.
  void UpdateDistance(float distance, Vec3 start, Vec3 stop);

 private:
  SceneObject* NewSection(Vec3 position, Quat rotation);
  void SetPivot(SceneObject* section, Quat rotation);
  void PlaceMarks(Vec3 start, float spacing, Quat along, Quat pivotWorld, Quat pivotLocal,
                  bool poses, size_t firstPivot);
  // The label pivot of each intermediate mark, in the order of `innerSections`.
  std::vector<Ref<SceneObject>> innerPivots_;
  // What the intermediate marks were last placed with. While the start, the direction, the
  // spacing and the label turn stay the same, the marks already stand where an update would put
  // them, and only marks that come or go are touched.
  bool placed_ = false;
  Vec3 placedStart_, placedDirection_;
  float placedSpacing_ = 0;
  Quat placedPivot_, placedPivotLocal_;
  size_t pivotsPlaced_ = 0;  // marks (from the start) whose pivot has placedPivotLocal_
  bool pivotsDirect_ = true;  // every pivot is a direct child of its mark
};

}  // namespace hs
