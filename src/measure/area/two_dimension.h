// The area tool: the user outlines a polygon point by point with the dominant controller and
// closes it into a filled surface labelled with its area in square metres.
//
// The trigger on the dominant controller places the first point, the grip adds points, the
// trigger on either controller closes an outline of three or more points, and the lower face
// button on the dominant controller discards it. Finished areas stay for the rest of the run.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "measure/measurement.h"
#include "platform/core/component.h"
#include "platform/reflection/fields.h"
#include "platform/maths/math.h"
#include "platform/drawing/mesh.h"
#include "platform/core/scene_object.h"
#include "platform/core/template.h"
#include "platform/drawing/visuals.h"

namespace hs {

class Settings;

// The vector area of a closed outline: the length of half the sum of V[q] × V[q − 1]. The exact
// area of a plane simple polygon in any orientation. Writes the unhalved sum to the debug log.
float VectorArea(const std::vector<Vec3>& vertices);

// The two labels of a finished area and the panel that carries them.
class TwoDimensionCanvas : public Component {
  HS_COMPONENT(TwoDimensionCanvas)
 public:

  Ref<TextLabel> frontText;
  Ref<TextLabel> backText;
  Ref<SceneObject> canvas;
};

class TwoDimension : public Component {
  HS_COMPONENT(TwoDimension)
 public:
  void Start() override;
  void LateUpdate() override;

  // --- set in the scene ---
  Template areaPointTemplate;
  Template areaMeasurementTemplate;
  std::string areaMaterial;  // empty: the template's own material stays
  Ref<SceneObject> leftController, rightController;

  // --- values and state ---
  bool canClick = true;
  bool enable = true;
  bool currentlyEditing = false;
  std::vector<Ref<SceneObject>> currentAreaPoints;
  std::vector<Vec3> currentAreaPointsPositions;
  std::vector<Ref<SceneObject>> areaMeasurements;
  Ref<Settings> settings;

  // Started, finished and discarded areas.
  MeasurementEvents measurementEvents;
  // Raised by ClearAreas once it has removed the finished areas.
  ChangeEvent measurementsCleared;

  void EnableMeasuring(bool b);
  void EmptyLists();
  // Turns an outline of at least three points into a finished area object.
  void CalculateMesh(const std::vector<Vec3>& points);
  float Area(const Mesh& m) const { return VectorArea(m.vertices); }
  Vec3 GetMultiCenter(const Mesh& m) const;
  // Removes every finished area. They stay listed in `areaMeasurements` as destroyed objects,
  // so that the numbering of the next ones goes on.
  void ClearAreas();
  // A kept area rebuilt in place from its outline, under its own name, raising no event; later
  // areas are numbered past the number in that name.
  SceneObject* RestoreArea(const std::vector<Vec3>& points, const std::string& name);

 private:
  // The finished area of `points` named `name`: its surface, material and labels; the label's
  // text in `*text` and the area it shows in `*value`.
  SceneObject* BuildArea(const std::vector<Vec3>& points, const std::string& name,
                         std::string* text, float* value);
  // Added to the count of `areaMeasurements` in the name of a new area: past the numbers of the
  // areas kept from an earlier run.
  size_t numberOffset_ = 0;
  void PlacePoint(SceneObject* measuringPoint);
  void Discard();
};

// An older area tool kept for scenes that carry it: collects left-trigger points, builds nothing.
class TwoDimensionFail : public Component {
  HS_COMPONENT(TwoDimensionFail)
 public:
  void LateUpdate() override;

  bool enable = false;
  Ref<SceneObject> leftController, rightController;
  bool newAreaStarted = false;
  std::vector<Vec3> currentPointList;

  float Area(const Mesh& m) const { return VectorArea(m.vertices); }
};

}  // namespace hs
