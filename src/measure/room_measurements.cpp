/*
 * Joins the tools' own lists of objects with a table of records (id, name, value, points) filled
 * from their events. Listing walks the tools' lists and looks up each object's record, so a
 * measurement needs both to appear. Events only mark the state as changed; the late update then
 * turns the list into a kept value and saves it. At start the stored value is loaded, checked as a
 * whole and only then rebuilt through the tools, because the rebuilding reads members and indexes
 * points without checking them again.
 */
#include "measure/room_measurements.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "measure/angle/angle.h"
#include "measure/angle/angle_measure.h"
#include "measure/area/two_dimension.h"
#include "measure/length/inner_section.h"
#include "measure/length/measure_size_visual.h"
#include "measure/length/one_dimension.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/drawing/visuals.h"
#include "settings/settings.h"

namespace hs {

namespace {

constexpr int kKeptVersion = 1;
// What a kept value may hold: as many measurements and points as a room takes, coordinates
// within the space a run allows (10 km from the origin on each axis).
constexpr size_t kMaxKept = 10000;
// Limits the points of one chain or area, and also the number of segments in one chain.
constexpr size_t kMaxPoints = 10000;
constexpr double kMaxCoordinate = 10000;
constexpr double kMaxId = 9007199254740992.0;  // 2^53: every id a double holds exactly

std::string Text(const Ref<TextLabel>& l) { return l ? l->text() : std::string(); }

// Follows the tape to its visual, the front canvas and the label inside it; a missing link gives
// an empty text.
std::string TapeText(const SceneObject& tape) {
  const MeasureSizeVisual* v = tape.GetComponent<MeasureSizeVisual>();
  const SceneObject* canvas = v ? v->frontCanvas.get() : nullptr;
  const TextLabel* l = canvas ? canvas->GetComponentInChildren<TextLabel>() : nullptr;
  return l ? l->text() : std::string();
}

// An empty list gives the zero point, which avoids a division by zero.
Vec3 Mean(const std::vector<Vec3>& points) {
  Vec3 s = Vec3::Zero();
  for (const Vec3& p : points) s += p;
  return points.empty() ? s : s / static_cast<float>(points.size());
}

// Takes the float the value offers, and narrows its double only when AsFloat reports none.
float FloatOf(const Value& v) {
  float f = 0;
  return v.AsFloat(&f) ? f : static_cast<float>(v.AsNumber());
}

// Reads three items unchecked: the value must have passed Checker::Point.
Vec3 PointOf(const Value& v) {
  const auto& c = v.Items();
  return {FloatOf(c[0]), FloatOf(c[1]), FloatOf(c[2])};
}

std::vector<Vec3> PointsOf(const Value* v) {
  std::vector<Vec3> out;
  if (v)
    for (const Value& p : v->Items()) out.push_back(PointOf(p));
  return out;
}

// Reads back the four kind names that are written. Every other name falls to Tape, but the check
// admits no fifth name, so after it this can only be "tape".
MeasurementKind KindNamed(const std::string& name) {
  if (name == "chain") return MeasurementKind::Chain;
  if (name == "area") return MeasurementKind::Area;
  if (name == "angle") return MeasurementKind::Angle;
  return MeasurementKind::Tape;
}

// --- the shape of a kept value ---

struct Checker {
  // Where Fail writes its message. CheckKept points it at a local string when its caller wants
  // none, so it needs no null test.
  std::string* fault;
  // The ids met so far, of measurements and chain segments alike: a segment may not share an id
  // with its chain or with a tape. Doubles compare exactly here because ids stop at 2^53.
  std::unordered_set<double> ids;

  // Returns false in every case, so that a check can record its fault and leave in one statement.
  bool Fail(const std::string& where, const std::string& why) {
    *fault = where + ": " + why;
    return false;
  }
  // Refuses members outside the given names. It does not ask for the named ones to be there; the
  // callers test that for themselves.
  bool Only(const Value& v, const std::string& where, std::initializer_list<const char*> names) {
    for (const auto& [name, unused] : v.Members()) {
      bool known = false;
      for (const char* n : names) known = known || name == n;
      if (!known) return Fail(where, "unexpected member \"" + name + "\"");
    }
    return true;
  }
  // Both bounds are allowed values. The finite test is needed beside them, since a NaN is neither
  // below `lo` nor above `hi` and would pass.
  bool Number(const Value* v, const std::string& where, bool whole, double lo, double hi) {
    if (!v || v->kind() != Value::Kind::Number) return Fail(where, "missing or not a number");
    const double d = v->AsNumber();
    if (!std::isfinite(d) || d < lo || d > hi) return Fail(where, "out of range");
    if (whole && d != std::floor(d)) return Fail(where, "not a whole number");
    return true;
  }
  bool Point(const Value& v, const std::string& where) {
    if (v.kind() != Value::Kind::Array || v.Items().size() != 3)
      return Fail(where, "not a point of three numbers");
    for (size_t i = 0; i < 3; ++i)
      if (!Number(&v.Items()[i], where + "[" + std::to_string(i) + "]", false, -kMaxCoordinate,
                  kMaxCoordinate))
        return false;
    return true;
  }
  // The expected count joins the message only when it is a single number: a tape with three points
  // reads "holds 3 points, not 2".
  bool Points(const Value* v, const std::string& where, size_t least, size_t most) {
    if (!v || v->kind() != Value::Kind::Array) return Fail(where, "missing or not a list of points");
    const size_t n = v->Items().size();
    if (n < least || n > most)
      return Fail(where, "holds " + std::to_string(n) + " points" +
                             (least == most ? ", not " + std::to_string(least) : ""));
    for (size_t i = 0; i < n; ++i)
      if (!Point(v->Items()[i], where + "[" + std::to_string(i) + "]")) return false;
    return true;
  }
  // Starts at 1 because Add takes an id of zero or less as a request for a fresh one.
  bool Id(const Value* v, const std::string& where) {
    if (!Number(v, where, true, 1, kMaxId)) return false;
    if (!ids.insert(v->AsNumber()).second) return Fail(where, "repeats another id");
    return true;
  }
  // The upper bound lies just under the largest float (about 3.4028e38), so the value stays finite
  // when Restore narrows it.
  bool Value32(const Value* v, const std::string& where) {
    return Number(v, where, false, 0, 3.4e38);
  }
  // Checks one measurement, the kind first, since the allowed members and the number of points
  // depend on it.
  bool Measurement(const Value& m, const std::string& where) {
    if (m.kind() != Value::Kind::Object) return Fail(where, "not an object");
    const Value* kind = m.Find("kind");
    if (!kind || kind->kind() != Value::Kind::String) return Fail(where + ".kind", "missing or not a text");
    const std::string& k = kind->AsString();
    if (k != "tape" && k != "chain" && k != "area" && k != "angle")
      return Fail(where + ".kind", "\"" + k + "\" is no kind of measurement");
    if (k == "chain") {
      // Only a chain may carry `facing` and `segments`; on another kind they count as unexpected
      // members.
      if (!Only(m, where, {"id", "kind", "name", "value", "points", "facing", "segments"})) return false;
    } else if (!Only(m, where, {"id", "kind", "name", "value", "points"})) {
      return false;
    }
    const Value* name = m.Find("name");
    if (!name || name->kind() != Value::Kind::String) return Fail(where + ".name", "missing or not a text");
    if (!Id(m.Find("id"), where + ".id") || !Value32(m.Find("value"), where + ".value")) return false;
    // A tape has exactly 2 points and an angle exactly 3, a chain has 2 to 10000 and an area 3 to
    // 10000. Restore relies on these minimums when it reads points[0] to points[2] and splits off
    // a chain's last point.
    const size_t least = k == "tape" ? 2 : k == "chain" ? 2 : 3;
    const size_t most = k == "tape" ? 2 : k == "angle" ? 3 : kMaxPoints;
    if (!Points(m.Find("points"), where + ".points", least, most)) return false;
    if (k != "chain") return true;
    const Value* facing = m.Find("facing");
    if (!facing) return Fail(where + ".facing", "missing");
    if (!Point(*facing, where + ".facing")) return false;
    const Value* segments = m.Find("segments");
    if (!segments || segments->kind() != Value::Kind::Array)
      return Fail(where + ".segments", "missing or not a list");
    if (segments->Items().size() > kMaxPoints) return Fail(where + ".segments", "too many");
    for (size_t i = 0; i < segments->Items().size(); ++i) {
      const Value& s = segments->Items()[i];
      const std::string at = where + ".segments[" + std::to_string(i) + "]";
      if (s.kind() != Value::Kind::Object) return Fail(at, "not an object");
      // A segment has no name or kind of its own here, and exactly two points, its start and end.
      if (!Only(s, at, {"id", "value", "points"}) || !Id(s.Find("id"), at + ".id") ||
          !Value32(s.Find("value"), at + ".value") || !Points(s.Find("points"), at + ".points", 2, 2))
        return false;
    }
    return true;
  }
};

}  // namespace

const char* RoomMeasurements::UnitOf(MeasurementKind kind) {
  switch (kind) {
    case MeasurementKind::Area: return "m2";
    case MeasurementKind::Angle: return "deg";
    default: return "m";
  }
}

// Stops at the first fault, so one bad measurement refuses the whole value. The counts may be
// absent, but the version and the list must be there unless the value is null.
bool RoomMeasurements::CheckKept(const Value& kept, std::string* fault) {
  std::string ignored;
  Checker c{fault ? fault : &ignored, {}};
  if (kept.kind() == Value::Kind::Null) return true;
  if (kept.kind() != Value::Kind::Object) return c.Fail("the kept measurements", "not an object");
  if (!c.Only(kept, "the kept measurements", {"version", "counts", "measurements"})) return false;
  const Value* version = kept.Find("version");
  if (!version || version->kind() != Value::Kind::Number || version->AsNumber() != kKeptVersion)
    return c.Fail("version", "missing or not " + std::to_string(kKeptVersion));
  if (const Value* counts = kept.Find("counts")) {
    if (counts->kind() != Value::Kind::Object) return c.Fail("counts", "not an object");
    if (!c.Only(*counts, "counts", {"tape", "chain", "angle"})) return false;
    // Whole numbers up to 2^53 convert exactly to the 64-bit counters in Restore.
    for (const auto& [name, n] : counts->Members())
      if (!c.Number(&n, "counts." + name, true, 0, kMaxId)) return false;
  }
  const Value* list = kept.Find("measurements");
  if (!list || list->kind() != Value::Kind::Array) return c.Fail("measurements", "missing or not a list");
  if (list->Items().size() > kMaxKept)
    return c.Fail("measurements", "more than " + std::to_string(kMaxKept));
  for (size_t i = 0; i < list->Items().size(); ++i)
    if (!c.Measurement(list->Items()[i], "measurements[" + std::to_string(i) + "]")) return false;
  return true;
}

// Without settings nothing is kept.
bool RoomMeasurements::Keeping() const {
  const Settings* s = settings.get();
  return s && s->keepMeasurements() != 0;
}

// Loads only while keeping is on. A null value passes the check, and Restore then returns at once
// because it is no object.
void RoomMeasurements::Start() {
  if (!settings) settings = Settings::Instance;
  if (!Keeping()) return;
  const Value kept = engine().Measurements().Load();
  std::string fault;
  if (!CheckKept(kept, &fault)) {
    Log("RestoreMeasurements(): the kept measurements cannot be used (" + fault +
        "); the run starts without them");
    return;
  }
  Restore(kept);
}

// A switched option is due even when it now reads off, because switching off must still write an
// empty list. A plain change is due only while keeping.
bool RoomMeasurements::Due() const { return (dirty_ && Keeping()) || keepChanged_; }

// Events only set flags, so several changes before this step end in one save.
void RoomMeasurements::LateUpdate() {
  if (Due()) SaveNow();
}

// The pointer leads into the table and holds until its record is erased, which List does for
// objects that are gone.
RoomMeasurements::Meta* RoomMeasurements::MetaOf(const SceneObject* o) {
  if (!o) return nullptr;
  auto it = meta_.find(o->Id().Key());
  return it == meta_.end() ? nullptr : &it->second;
}

// An id of zero or less takes the next free one; a given id is kept and pushes the counter past
// it. Restoring id 6 into a fresh room leaves the next id at 7, so later measurements still get
// larger ids. A second call for the same object replaces its record.
RoomMeasurements::Meta& RoomMeasurements::Add(MeasurementKind kind, const Ref<SceneObject>& object,
                                              std::string name, float value,
                                              std::vector<Vec3> points, int64_t id) {
  if (id <= 0) id = nextId_++;
  nextId_ = std::max(nextId_, id + 1);
  Meta& m = meta_[object ? object->Id().Key() : 0];
  m = Meta{id, kind, std::move(name), value, std::move(points), object};
  return m;
}

// Raises the counter before using it, so the first tape is "Tape 1". Areas do not come here, as
// their name arrives with the event.
std::string RoomMeasurements::NextName(MeasurementKind kind) {
  switch (kind) {
    case MeasurementKind::Chain: return "Chain " + std::to_string(++chains_);
    case MeasurementKind::Angle: return "Angle " + std::to_string(++angles_);
    default: return "Tape " + std::to_string(++tapes_);
  }
}

void RoomMeasurements::Changed() {
  dirty_ = true;
  ++version_;
}

// Records a measurement once it is fixed or finished. Started and discarded phases change nothing
// here, and neither does an event without an object.
void RoomMeasurements::OnMeasurement(const MeasurementEvent& e) {
  if (!e.object) return;
  if (e.phase == MeasurementPhase::Fixed) {
    if (e.kind == MeasurementKind::Tape || e.kind == MeasurementKind::Angle) {
      Add(e.kind, e.object, NextName(e.kind), e.value, e.points);
    } else if (e.kind == MeasurementKind::ChainSegment) {
      Add(e.kind, e.object, {}, e.value, e.points);  // named if it ever stands alone
    } else {
      return;
    }
  } else if (e.phase == MeasurementPhase::Finished) {
    // An area keeps the name the user sees beside its label, while a chain gets the next number.
    Add(e.kind, e.object, e.kind == MeasurementKind::Area ? e.name : NextName(e.kind), e.value,
        e.points);
  } else {
    return;
  }
  Changed();
}

// No record is removed here: the next List drops those whose objects are gone.
void RoomMeasurements::OnCleared() { Changed(); }

void RoomMeasurements::OnKeepChanged() {
  keepChanged_ = true;
  ++version_;
}

// This is more than a read: it drops dead records and may give a name to a segment that now stands
// alone, which raises the tape counter.
std::vector<RoomMeasurements::Entry> RoomMeasurements::List() {
  // Measurements whose objects are gone are forgotten.
  for (auto it = meta_.begin(); it != meta_.end();) it = it->second.object ? std::next(it) : meta_.erase(it);

  std::vector<Entry> out;
  auto add = [&](Meta& m, MeasurementKind kind, std::string label, Vec3 centre) {
    out.push_back({m.id, kind, m.name, m.value, std::move(label), m.points, m.object, centre});
  };
  if (OneDimension* one = oneDimension.get()) {
    // A segment is listed with its chain while the chain's label stands, as a tape of its own
    // once the chain is cleared.
    std::unordered_set<const SceneObject*> segments;
    // Collects the segments of chains whose label still stands, so that the tape loop below skips
    // them and they are not listed twice.
    for (const auto& c : one->chainRecords)
      if (c.label)
        for (const auto& s : c.segments)
          if (s) segments.insert(s.get());
    for (const auto& t : one->tapes) {
      // A tape still being drawn is left out until it is fixed.
      if (!t || t == one->currentlyEditing || segments.count(t.get())) continue;
      if (Meta* m = MetaOf(t.get())) {
        // The name is stored in the record, so a freed segment is numbered once and keeps that
        // name in later lists.
        if (m->name.empty()) m->name = NextName(MeasurementKind::Tape);
        add(*m, MeasurementKind::Tape, TapeText(*t), Mean(m->points));
      }
    }
    for (const auto& c : one->chainRecords) {
      // The chain being edited is skipped; its record is only made when it finishes.
      if (!c.label || (one->currentlyEditingMulti && one->currentMultiEditVisual == c.label)) continue;
      if (Meta* m = MetaOf(c.label.get())) {
        const InnerSection* pair = c.label->GetComponent<InnerSection>();
        add(*m, MeasurementKind::Chain, pair ? Text(pair->frontLabel) : std::string(),
            c.label->Position());
      }
    }
  }
  if (TwoDimension* two = twoDimension.get()) {
    for (const auto& a : two->areaMeasurements) {
      if (!a) continue;
      if (Meta* m = MetaOf(a.get())) {
        const TwoDimensionCanvas* labels = a->GetComponent<TwoDimensionCanvas>();
        add(*m, MeasurementKind::Area, labels ? Text(labels->frontText) : std::string(),
            labels && labels->canvas ? labels->canvas->Position() : Mean(m->points));
      }
    }
  }
  if (AngleMeasure* tool = angleMeasure.get()) {
    for (const auto& obj : tool->angles) {
      if (!obj || obj == tool->currentlyEditing) continue;
      if (Meta* m = MetaOf(obj.get())) {
        const Angle* a = obj->GetComponent<Angle>();
        // With its three points an angle is centred on the vertex, points[1], rather than on their
        // mean.
        add(*m, MeasurementKind::Angle, a ? Text(a->frontText) : std::string(),
            m->points.size() == 3 ? m->points[1] : Mean(m->points));
      }
    }
  }
  // Ids only grow, so descending order puts the newest first.
  std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.id > b.id; });
  return out;
}

// Builds the kept value from the current list, whether or not keeping is on; SaveNow decides what
// of it is stored.
Value RoomMeasurements::Kept() {
  Value root = Value::Object();
  root.Set("version", Value::Int(kKeptVersion));
  Value counts = Value::Object();
  // Must run before the counts are read. With tapes_ at 2, a segment freed from a cleared chain
  // becomes "Tape 3" here, and the count written has to be 3, or the next run would give out that
  // name again.
  std::vector<Entry> entries = List();
  counts.Set("tape", Value::Int(tapes_));
  counts.Set("chain", Value::Int(chains_));
  counts.Set("angle", Value::Int(angles_));
  root.Set("counts", std::move(counts));
  Value list = Value::Array();
  const OneDimension* one = oneDimension.get();
  // Walks the newest-first list backwards, so the oldest is written first.
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    const Entry& e = *it;
    Value m = Value::Object();
    m.Set("id", Value::Int(e.id));
    m.Set("kind", Value::String(KindName(e.kind)));
    m.Set("name", Value::String(e.name));
    m.Set("value", Value::Float(e.value));
    m.Set("points", Value::Vecs(e.points));
    if (e.kind == MeasurementKind::Chain) {
      // The label faces a point before it, upright: one a rigid move of the room carries along.
      const SceneObject* label = e.object.get();
      m.Set("facing", Value::Vec(label ? label->Position() + label->Rotation() * Vec3::Forward()
                                       : e.centre));
      Value segments = Value::Array();
      // Segments whose object or record is gone are left out, so this list can be shorter than the
      // chain's own.
      if (const OneDimension::ChainRecord* c = one ? one->ChainOf(label) : nullptr)
        for (const auto& s : c->segments)
          if (const Meta* sm = s ? MetaOf(s.get()) : nullptr) {
            Value seg = Value::Object();
            seg.Set("id", Value::Int(sm->id));
            seg.Set("value", Value::Float(sm->value));
            seg.Set("points", Value::Vecs(sm->points));
            segments.Push(std::move(seg));
          }
      m.Set("segments", std::move(segments));
    }
    list.Push(std::move(m));
  }
  root.Set("measurements", std::move(list));
  return root;
}

// Expects a value that CheckKept accepts: the members are dereferenced without a test. What
// already stands in the room stays, and the rebuilt measurements are added to it.
void RoomMeasurements::Restore(const Value& kept) {
  if (kept.kind() != Value::Kind::Object) return;
  if (!settings) settings = Settings::Instance;
  if (const Value* counts = kept.Find("counts")) {
    auto count = [&](const char* name, int64_t* n) {
      // Counters never go back: a kept 2 leaves a counter that already stands at 3 as it is.
      if (const Value* v = counts->Find(name)) *n = std::max(*n, static_cast<int64_t>(v->AsNumber()));
    };
    count("tape", &tapes_);
    count("chain", &chains_);
    count("angle", &angles_);
  }
  const Value* list = kept.Find("measurements");
  size_t rebuilt = 0;
  for (const Value& m : list ? list->Items() : std::vector<Value>{}) {
    const MeasurementKind kind = KindNamed(m.Find("kind")->AsString());
    const std::string& name = m.Find("name")->AsString();
    const int64_t id = static_cast<int64_t>(m.Find("id")->AsNumber());
    const float value = FloatOf(*m.Find("value"));
    std::vector<Vec3> points = PointsOf(m.Find("points"));
    Ref<SceneObject> obj;
    if (kind == MeasurementKind::Tape) {
      // A tool that is not set leaves `obj` empty, and the measurement is skipped further down.
      if (OneDimension* one = oneDimension.get()) obj = one->RestoreTape(points[0], points[1], value);
    } else if (kind == MeasurementKind::Chain) {
      OneDimension* one = oneDimension.get();
      if (!one) continue;
      std::vector<OneDimension::KeptSegment> segments;
      const Value* keptSegments = m.Find("segments");
      for (const Value& s : keptSegments->Items()) {
        const std::vector<Vec3> ends = PointsOf(s.Find("points"));
        segments.push_back({ends[0], ends[1], FloatOf(*s.Find("value"))});
      }
      // The last kept point is the chain's end and the others are its press points: four points
      // give three presses and one end.
      const std::vector<Vec3> press(points.begin(), points.end() - 1);
      obj = one->RestoreChain(press, points.back(), segments, value, PointOf(*m.Find("facing")));
      // Pairs the rebuilt segments with the kept ones by position, up to the shorter list, and
      // gives each its old id. Without these records a segment would not be listed as a tape after
      // its chain is cleared, nor be saved again with the chain.
      if (const OneDimension::ChainRecord* c = one->ChainOf(obj.get()))
        for (size_t i = 0; i < c->segments.size() && i < keptSegments->Items().size(); ++i) {
          const Value& s = keptSegments->Items()[i];
          if (c->segments[i])
            Add(MeasurementKind::ChainSegment, c->segments[i], {}, FloatOf(*s.Find("value")),
                PointsOf(s.Find("points")), static_cast<int64_t>(s.Find("id")->AsNumber()));
        }
    } else if (kind == MeasurementKind::Area) {
      if (TwoDimension* two = twoDimension.get()) obj = two->RestoreArea(points, name);
    } else if (AngleMeasure* tool = angleMeasure.get()) {
      obj = tool->RestoreAngle(points[0], points[1], points[2]);
    }
    if (!obj) continue;
    // The kept value is recorded as it was, not measured anew from the points.
    Add(kind, obj, name, value, std::move(points), id);
    ++rebuilt;
  }
  // Tells readers of version() that the list changed, but leaves dirty_ alone, so a restore by
  // itself does not cause a save.
  ++version_;
  Log("RestoreMeasurements(): " + std::to_string(rebuilt) + " kept measurement(s) rebuilt");
}

// Returns true when nothing is due, so a caller can use it at any time.
bool RoomMeasurements::SaveNow() {
  if (!Due()) return true;
  // Cleared before the store is asked, so a refused save is tried again after the next change and
  // not in every frame.
  dirty_ = keepChanged_ = false;
  // With keeping off, only the list is emptied below. The counts are still stored.
  Value kept = Kept();
  // Kept no more: what stands stays in the room for this run only.
  if (!Keeping()) kept.Set("measurements", Value::Array());
  MeasurementStore& store = engine().Measurements();
  if (store.Save(kept)) {
    // Forgetting the old fault after a success lets the same one be logged again if it returns.
    saveError_.clear();
    return true;
  }
  // Logs a fault only when it differs from the last, so repeated refusals for one reason give one
  // line.
  if (store.LastError() != saveError_) {
    saveError_ = store.LastError();
    Log("The measurements could not be kept: " + saveError_);
  }
  return false;
}

HS_DEFINE_COMPONENT(RoomMeasurements)
void RoomMeasurements::Declare(ClassBuilder<RoomMeasurements>& c) {
  // Only the references to the settings and the tools are declared as fields. The records and
  // counters are not among them; they pass between runs through Kept and Restore.
  c.HS_FIELD(settings).HS_FIELD(oneDimension).HS_FIELD(twoDimension).HS_FIELD(angleMeasure);
}

}  // namespace hs
