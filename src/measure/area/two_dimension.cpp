/*
 * Runs the area tool from controller input to finished, labelled surfaces. While an outline is
 * open, LateUpdate adds markers and their positions in step, and closing it hands the positions to
 * CalculateMesh. That path and RestoreArea share BuildArea, which flattens the outline into its
 * own plane, triangulates it there and puts the resulting indices on the original 3D points.
 * Listeners hear of live outlines through measurementEvents, while a restored area raises none.
 * The size of areaMeasurements together with numberOffset_ decides the number in the next area's
 * name.
 */
#include "measure/area/two_dimension.h"

#include "measure/area/triangulator.h"
#include "measure/length/buttons_list.h"
#include "measure/length/units.h"
#include "platform/core/engine.h"
#include "platform/maths/format.h"
#include "platform/core/log.h"
#include "settings/settings.h"

namespace hs {

// The last point pairs with the first, which closes the outline. For the unit square (0,0,0),
// (1,0,0), (1,1,0), (0,1,0) the products add up to (0, 0, −2), and half that length gives 1. An
// empty list gives 0.
float VectorArea(const std::vector<Vec3>& v) {
  Vec3 s = Vec3::Zero();
  const size_t n = v.size();
  for (size_t q = 0; q < n; ++q) {
    // The wrap is explicit because q is unsigned, so q - 1 at q = 0 would become a huge index.
    size_t p = q == 0 ? n - 1 : q - 1;
    s += Cross(v[q], v[p]);
  }
  Log("Area(): vector sum (" + FormatFloat(s.x) + ", " + FormatFloat(s.y) + ", " +
      FormatFloat(s.z) + ")");
  return (s * 0.5f).Magnitude();
}

void TwoDimension::Start() { settings = Settings::Instance; }

void TwoDimension::LateUpdate() {
  // Input is ignored until settings is filled in, which Start or RestoreArea does.
  if (!enable || !canClick || !settings) return;
  const Headset& h = engine().headset();
  const bool free = !settings->displayingUIPointers();
  const Hand dominant = settings->dominantHandRight() ? Hand::Right : Hand::Left;
  SceneObject* point = settings->dominantHandRight() ? rightController.get() : leftController.get();
  if (currentlyEditing) {
    // Either controller's trigger closes an outline of three or more points.
    if (currentAreaPointsPositions.size() >= 3 && free &&
        (h.GetDown(ButtonsList::startStop, Hand::Left) ||
         h.GetDown(ButtonsList::startStop, Hand::Right))) {
      CalculateMesh(currentAreaPointsPositions);
      currentlyEditing = false;
      return;
    }
    // If both buttons go down in one frame, the point is placed first and then discarded with the
    // rest of the outline.
    if (free && h.GetDown(ButtonsList::addSection, dominant)) PlacePoint(point);
    if (free && h.GetDown(ButtonsList::cancel, dominant)) Discard();
    return;  // an outline in progress never starts a new one in the same frame
  }
  if (free && h.GetDown(ButtonsList::startStop, dominant)) {
    PlacePoint(point);
    currentlyEditing = true;
    measurementEvents.Invoke({MeasurementKind::Area, MeasurementPhase::Started, nullptr, {}, {}});
  }
}

// Without a controller object or a marker neither list changes, so currentAreaPoints and
// currentAreaPointsPositions keep matching entries. The position is read back from the marker, so
// the outline passes through the points the user sees.
void TwoDimension::PlacePoint(SceneObject* measuringPoint) {
  if (!measuringPoint) return;
  SceneObject* marker = engine().Instantiate(areaPointTemplate, measuringPoint->Position(),
                                             Quat::Identity(), &object());
  if (!marker) return;
  currentAreaPoints.emplace_back(marker);
  currentAreaPointsPositions.push_back(marker->Position());
}

// Switching off in the middle of an outline reports it as discarded, whereas with no outline open
// the lists are emptied without an event.
void TwoDimension::EnableMeasuring(bool b) {
  enable = b;
  if (b) return;
  if (currentlyEditing) {
    Discard();
  } else {
    EmptyLists();
  }
}

// The event comes last, so listeners find the tool already idle and its lists empty.
void TwoDimension::Discard() {
  EmptyLists();
  currentlyEditing = false;
  measurementEvents.Invoke({MeasurementKind::Area, MeasurementPhase::Discarded, nullptr, {}, {}});
}

void TwoDimension::EmptyLists() {
  for (auto& m : currentAreaPoints) engine().Destroy(m);
  currentAreaPoints.clear();
  currentAreaPointsPositions.clear();
}

namespace {

// The plane normal of an outline. From its first three points, as long as they span a plane;
// when they lie on one line, from the whole outline (its vector area), turned to agree with
// the winding of the outline. Zero when every point lies on one line.
Vec3 OutlineNormal(const std::vector<Vec3>& p) {
  // Reads the first three points unchecked, so callers must pass at least three, as CalculateMesh
  // and RestoreArea make sure.
  Vec3 n = Cross(p[1] - p[0], p[2] - p[0]).Normalized();
  if (!n.IsZero()) return n;
  Vec3 s = Vec3::Zero();
  // Sums the cross products of each edge's ends relative to p[0]. For (0,0,0), (1,0,0), (2,0,0),
  // (2,1,0) the first three points give zero, but this sum is (0, 0, 2), so the normal is (0, 0,
  // 1).
  for (size_t q = 0; q < p.size(); ++q) {
    const Vec3& a = p[q];
    const Vec3& b = p[(q + 1) % p.size()];
    s += Cross(a - p[0], b - p[0]);
  }
  return s.Normalized();
}

}  // namespace

void TwoDimension::CalculateMesh(const std::vector<Vec3>& points) {
  if (points.size() < 3) return;
  // The name is made before BuildArea appends the new area, hence the + 1. With two listed areas
  // and an offset of 0 this one is number 3.
  const std::string name =
      "New Area Measurement " + std::to_string(areaMeasurements.size() + 1 + numberOffset_);
  std::string text;
  float value = 0;
  SceneObject* area = BuildArea(points, name, &text, &value);
  if (!area) return;
  const std::vector<Vec3> outline = points;  // `points` may be the list emptied below
  EmptyLists();
  measurementEvents.Invoke({MeasurementKind::Area, MeasurementPhase::Finished, area, area->Name(),
                            text, value, outline});
}

SceneObject* TwoDimension::RestoreArea(const std::vector<Vec3>& points, const std::string& name) {
  // A restore may come before Start, and BuildArea needs the settings to choose the label's units.
  if (!settings) settings = Settings::Instance;
  if (points.size() < 3) return nullptr;
  std::string text;
  float value = 0;
  SceneObject* area = BuildArea(points, name, &text, &value);
  // A name "New Area Measurement N" moves the numbering of later areas past N.
  const std::string prefix = "New Area Measurement ";
  // rfind with position 0 can match only at the very start, so this is a prefix test.
  const std::string digits = name.rfind(prefix, 0) == 0 ? name.substr(prefix.size()) : "";
  // At most nine digits are accepted, so std::stoul cannot overflow even where unsigned long has
  // 32 bits.
  if (area && !digits.empty() && digits.size() < 10 &&
      digits.find_first_not_of("0123456789") == std::string::npos) {
    const size_t n = std::stoul(digits);
    // The restored area is already in the list here. Restoring number 7 into an empty list gives
    // size 1 and offset 6, so the next new area is 1 + 1 + 6 = 8. A smaller number restored later
    // leaves the offset alone.
    if (n > areaMeasurements.size() + numberOffset_) numberOffset_ = n - areaMeasurements.size();
  }
  return area;
}

void TwoDimension::ClearAreas() {
  for (auto& a : areaMeasurements) engine().Destroy(a);
  measurementsCleared.Invoke();
}

SceneObject* TwoDimension::BuildArea(const std::vector<Vec3>& points, const std::string& name,
                                     std::string* text, float* value) {
  const Vec3 normal = OutlineNormal(points);
  // Turning the normal onto the forward axis puts a plane outline parallel to the xy plane.
  // Subtracting points[0] first keeps the coordinates small, and dropping z then loses only the
  // deviation from that plane.
  const Quat toPlane = Quat::FromToRotation(normal, Vec3::Forward());
  std::vector<Vec2> outline;
  outline.reserve(points.size());
  for (const Vec3& p : points) {
    Vec3 q = toPlane * (p - points[0]);
    outline.emplace_back(q.x, q.y);
  }

  SceneObject* area = engine().Instantiate(areaMeasurementTemplate, &object());
  // Leaves before the area is listed, so a failed instantiation uses up no number.
  if (!area) return nullptr;
  TwoDimensionCanvas* labels = area->GetComponent<TwoDimensionCanvas>();
  areaMeasurements.emplace_back(area);
  area->SetName(name);

  // An outline on one line has no plane and gets no surface (its area is 0).
  std::vector<int32_t> indices;
  if (!normal.IsZero()) indices = Triangulator(outline).Triangulate();

  auto mesh = std::make_shared<Mesh>();
  // The triangulator saw the points in this same order, so its indices fit the 3D vertices
  // unchanged. Area also relies on the vertices staying in outline order.
  mesh->vertices = points;
  mesh->triangles = std::move(indices);
  // Normals are derived from vertices and triangles, so both must be set before this.
  mesh->RecalculateNormals();
  mesh->RecalculateBounds();
  if (!areaMaterial.empty())
    if (Renderer* r = area->GetComponent<Renderer>()) r->SetMaterial(areaMaterial);
  if (MeshSlot* slot = area->GetComponent<MeshSlot>()) slot->SetMesh(mesh);

  if (labels && labels->canvas) labels->canvas->SetPosition(GetMultiCenter(*mesh));
  const std::string& sep = engine().device().decimalSeparator;
  // Without settings the label falls back to square metres in the metric system.
  auto label = [&](float area) {
    return settings ? AreaLabel(area, *settings, sep) : AreaText(area, "m2", sep, UnitSystem::Metric);
  };
  // The area comes from the outline's vertices and not from the triangles, so it does not depend
  // on how the surface was divided.
  if (labels && labels->frontText) labels->frontText->SetText(label(Area(*mesh)));
  *value = Area(*mesh);
  *text = label(*value);
  if (labels && labels->backText) labels->backText->SetText(*text);
  return area;
}

// The mean of the corners, not the centroid of the surface, so closely spaced points pull it their
// way. For (0,0,0), (1,0,0), (2,0,0), (2,2,0), (0,2,0) it is (1, 0.8, 0), although the square's
// middle is (1, 1, 0).
Vec3 TwoDimension::GetMultiCenter(const Mesh& m) const {
  if (m.vertices.empty()) return Vec3::Zero();
  Vec3 s = Vec3::Zero();
  for (const Vec3& v : m.vertices) s += v;
  return s / static_cast<float>(m.vertices.size());
}

HS_DEFINE_COMPONENT(TwoDimension)
void TwoDimension::Declare(ClassBuilder<TwoDimension>& c) {
  // The enable field has EnableMeasuring as its setter, so that changing it this way also cleans
  // up an open outline.
  c
      .HS_FIELD(areaMaterial)
      .HS_FIELD(leftController)
      .HS_FIELD(rightController)
      .HS_FIELD(canClick)
      .HS_FIELD(enable).HS_SETTER(EnableMeasuring)
      .HS_FIELD(currentlyEditing)
      .HS_FIELD(currentAreaPoints)
      .HS_FIELD(currentAreaPointsPositions)
      .HS_FIELD(areaMeasurements)
      .HS_FIELD(settings)
      .HS_FIELD(areaPointTemplate)
      .HS_FIELD(areaMeasurementTemplate);
  c.HS_OP(ClearAreas);
}

HS_DEFINE_COMPONENT(TwoDimensionCanvas)
void TwoDimensionCanvas::Declare(ClassBuilder<TwoDimensionCanvas>& c) {
  c
      .HS_FIELD(frontText)
      .HS_FIELD(backText)
      .HS_FIELD(canvas);
}

// Each press appends another point. Nothing in this class resets newAreaStarted or empties the
// list.
void TwoDimensionFail::LateUpdate() {
  if (!enable) return;
  if (engine().headset().GetDown(ButtonsList::startStop, Hand::Left)) {
    newAreaStarted = true;
    if (SceneObject* l = leftController.get()) currentPointList.push_back(l->Position());
  }
}

HS_DEFINE_COMPONENT(TwoDimensionFail)
void TwoDimensionFail::Declare(ClassBuilder<TwoDimensionFail>& c) {
  c
      .HS_FIELD(enable)
      .HS_FIELD(leftController)
      .HS_FIELD(rightController)
      .HS_FIELD(newAreaStarted)
      .HS_FIELD(currentPointList);
}

}  // namespace hs
