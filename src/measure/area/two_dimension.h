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

  void EnableMeasuring(bool b);
  void EmptyLists();
  // Turns an outline of at least three points into a finished area object.
  void CalculateMesh(const std::vector<Vec3>& points);
  float Area(const Mesh& m) const { return VectorArea(m.vertices); }
  Vec3 GetMultiCenter(const Mesh& m) const;

 private:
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
