/*
 * Turns the running app's state into plain data for reading from outside: the measurements,
 * settings, first-run state and room each become a Value tree, and WriteDump writes them with the
 * scene's components, objects, audio, store and log as one object. The small helpers at the top
 * read single tapes, areas and angles, and treat a missing part as empty text, an empty list or
 * null. MeasurementsView joins their results and decides under which heading a tape appears.
 * WriteDump streams straight into the sink, so its order of calls is the order of the output.
 */
#include <algorithm>
#include <unordered_set>

#include "app/app.h"
#include "measure/angle/angle.h"
#include "measure/angle/angle_measure.h"
#include "measure/area/two_dimension.h"
#include "measure/length/inner_section.h"
#include "measure/length/measure_size_visual.h"
#include "measure/length/one_dimension.h"
#include "platform/services/audio.h"
#include "platform/reflection/describe.h"
#include "platform/drawing/line_visual.h"
#include "platform/services/passthrough_layer.h"
#include "platform/drawing/mesh.h"
#include "platform/drawing/visuals.h"
#include "audio/music_player.h"
#include "platform/drawing/ui.h"
#include "settings/settings.h"
#include "tutorial/tutorial.h"

namespace hs {

namespace {

// Takes the first text label found among the canvas's children; a missing canvas or label reads as
// empty text.
std::string LabelText(const SceneObject* canvas) {
  if (!canvas) return {};
  const TextLabel* l = canvas->GetComponentInChildren<TextLabel>();
  return l ? l->text() : std::string();
}

// Reads the front label alone to stand for the pair.
std::string PairText(const Ref<SceneObject>& obj) {
  if (!obj) return {};
  const InnerSection* s = obj->GetComponent<InnerSection>();
  return s && s->frontLabel ? s->frontLabel->text() : std::string();
}

// Describes one tape, either free-standing or a segment of a chain. The tool is needed only to
// tell whether this very tape is the one being stretched.
Value TapeView(const OneDimension& tool, const SceneObject& tape) {
  Value v = Value::Object();
  v.Set("state", Value::String(tool.currentlyEditing.get() == &tape ? "stretching" : "fixed"));
  const MeasureSizeVisual* visual = tape.GetComponent<MeasureSizeVisual>();
  Vec3 start = tape.Position();
  // Without an end section the tape reads as having no length: its end equals its start.
  Vec3 end = visual && visual->endSection ? visual->endSection->Position() : start;
  v.Set("start", Value::Vec(start));
  v.Set("end", Value::Vec(end));
  v.Set("labels", Value::Strings({LabelText(visual ? visual->frontCanvas.get() : nullptr),
                                  LabelText(visual ? visual->backCanvas.get() : nullptr)}));
  // The start section's mark comes first, then the inner sections in their stored order. Unset
  // ones are skipped, so a position in this list need not match an index in innerSections.
  std::vector<std::string> marks;
  if (visual) {
    if (visual->startSection) marks.push_back(PairText(visual->startSection));
    for (const auto& s : visual->innerSections)
      if (s) marks.push_back(PairText(s));
  }
  v.Set("marks", Value::Strings(marks));
  return v;
}

std::string Text(const Ref<TextLabel>& l) { return l ? l->text() : std::string(); }

Value AreaView(const SceneObject& area) {
  Value v = Value::Object();
  v.Set("name", Value::String(area.Name()));
  const TwoDimensionCanvas* labels = area.GetComponent<TwoDimensionCanvas>();
  v.Set("labels", Value::Strings({labels ? Text(labels->frontText) : "",
                                  labels ? Text(labels->backText) : ""}));
  const MeshSlot* slot = area.GetComponent<MeshSlot>();
  const Mesh* mesh = slot ? slot->mesh().get() : nullptr;
  // The vertices are given as the mesh stores them, with no transform applied here. The triangles
  // below index into this list, so both must come from the same mesh, unfiltered.
  v.Set("points", Value::Vecs(mesh ? mesh->vertices : std::vector<Vec3>{}));
  v.Set("triangles", Value::Ints(mesh ? mesh->triangles : std::vector<int32_t>{}));
  v.Set("labelPosition",
        labels && labels->canvas ? Value::Vec(labels->canvas->Position()) : Value::Null());
  return v;
}

Value AngleView(const Angle& a) {
  static const char* kStates[] = {"placed", "first-arm", "second-arm", "fixed"};
  Value v = Value::Object();
  // The parts count picks the name: 2 gives "second-arm", 3 gives "fixed". A count outside 0 to 3
  // falls back to "placed" and does not read past the table.
  v.Set("state", Value::String(a.parts >= 0 && a.parts <= 3 ? kStates[a.parts] : "placed"));
  v.Set("labels", Value::Strings({Text(a.frontText), Text(a.backText)}));
  v.Set("innerFill", a.innerCircle ? Value::Float(a.innerCircle->fillAmount()) : Value::Null());
  v.Set("outerFill", a.outerCircle ? Value::Float(a.outerCircle->fillAmount()) : Value::Null());
  // Listed in the order first, center, last, leaving out those not yet set, so an unfinished angle
  // gives fewer than three points.
  std::vector<Vec3> points;
  for (const auto* p : {&a.first, &a.center, &a.last})
    if (*p) points.push_back((*p)->Position());
  v.Set("points", Value::Vecs(points));
  return v;
}

}  // namespace

// Gathers the measurements by kind. The four kinds are present in the result even when their tool
// is missing, as empty arrays, so a reader need not test for the keys.
Value MeasurementsView(const App& app) {
  Value out = Value::Object();
  Value tapes = Value::Array();
  Value chains = Value::Array();
  if (const OneDimension* tool = app.oneDimension.get()) {
    // Segments are shown with their chains, not as tapes of their own. A chain cleared by
    // "clear chains" is gone with its label, but its last segment stays in the room until the
    // tapes are cleared: it is listed with the tapes.
    std::unordered_set<const SceneObject*> segments;
    // Collected before the tapes are walked, because a tape can only be left out once the segments
    // are known. With three tapes, two of them segments of a labelled chain, the result is one
    // tape and one chain of two segments.
    for (const auto& c : tool->chainRecords)
      if (c.label)
        for (const auto& s : c.segments)
          if (s) segments.insert(s.get());
    for (const auto& t : tool->tapes)
      if (t && !segments.count(t.get())) tapes.Push(TapeView(*tool, *t));
    for (const auto& c : tool->chainRecords) {
      // The label marks a chain as still present. The same test decides above whether its segments
      // are withheld from the tapes, so the two must change together or a tape is listed twice or
      // not at all.
      if (!c.label) continue;
      Value v = Value::Object();
      // Both conditions count: a multi-edit must be under way, and it must be on this chain's
      // label.
      bool open = tool->currentlyEditingMulti && tool->currentMultiEditVisual == c.label;
      v.Set("state", Value::String(open ? "open" : "finished"));
      v.Set("total", Value::String(PairText(c.label)));
      v.Set("points", Value::Vecs(c.points));
      Value segs = Value::Array();
      for (const auto& s : c.segments)
        if (s) segs.Push(TapeView(*tool, *s));
      v.Set("segments", std::move(segs));
      chains.Push(std::move(v));
    }
  }
  out.Set("tapes", std::move(tapes));
  out.Set("chains", std::move(chains));
  Value areas = Value::Array();
  if (const TwoDimension* tool = app.twoDimension.get()) {
    for (const auto& a : tool->areaMeasurements)
      if (a) areas.Push(AreaView(*a));
    // The outline in progress follows the finished areas and has a different shape: a state and
    // points, but no name, labels or triangles. Readers can tell it by its "state" key.
    if (tool->currentlyEditing) {
      Value v = Value::Object();
      v.Set("state", Value::String("outlining"));
      v.Set("points", Value::Vecs(tool->currentAreaPointsPositions));
      areas.Push(std::move(v));
    }
  }
  out.Set("areas", std::move(areas));
  Value angles = Value::Array();
  if (const AngleMeasure* tool = app.angleMeasure.get())
    for (const auto& obj : tool->angles)
      if (obj)
        if (const Angle* a = obj->GetComponent<Angle>()) angles.Push(AngleView(*a));
  out.Set("angles", std::move(angles));
  // As the measurements page lists them and the exports hold them, newest first.
  out.Set("list", MeasurementList(app));
  return out;
}

// Writes one complete object to the sink. Each key must be followed by exactly one value, and each
// Begin needs its End, so a new section belongs between two finished ones.
void WriteDump(const App& app, const std::string& label, ValueSink& out) {
  Engine& e = *app.engine;
  out.BeginObject();
  out.Key("label");
  out.String(label);
  out.Key("frame");
  out.Int(static_cast<int64_t>(e.Time().frameCount));
  out.Key("time");
  out.Float(e.Time().time);
  out.Key("seed");
  out.Int(e.randomSeed());
  out.Key("measurements");
  Write(out, MeasurementsView(app));
  out.Key("settings");
  Write(out, SettingsView(app));
  out.Key("firstRun");
  Write(out, FirstRunView(app));
  out.Key("room");
  Write(out, RoomView(e.room()));
  // The system's components, then every object, each in one walk over the scene.
  out.Key("components");
  out.BeginArray();
  // Skips the platform's own components here; the walk for "objects" below still visits the
  // objects that carry them.
  ForEachObject(e, [&out](const SceneObject& o) {
    for (const auto& c : o.Components())
      if (!c->IsPlatformComponent()) DescribeComponent(*c, out);
  });
  out.EndArray();
  out.Key("objects");
  out.BeginArray();
  ForEachObject(e, [&out](const SceneObject& o) { DescribeObject(o, out); });
  out.EndArray();
  out.Key("audio");
  out.BeginArray();
  // Filled during the audio walk and written after it, which saves another walk over the scene.
  // The first layer met is kept, and later ones are ignored.
  const PassthroughLayer* layer = nullptr;
  ForEachObject(e, [&out, &layer](const SceneObject& o) {
    for (const auto& c : o.Components()) {
      if (const auto* a = dynamic_cast<const AudioPlayer*>(c.get())) {
        out.BeginObject();
        out.Key("object");
        out.String(o.Path());
        // Describe adds its keys to the object opened here, so this code supplies the Begin and
        // End and must not reuse a key that Describe writes.
        a->Describe(out);
        out.Key("playing");
        out.Bool(a->IsPlaying());
        out.Key("time");
        out.Float(a->Time());
        out.EndObject();
      }
      if (!layer) layer = dynamic_cast<const PassthroughLayer*>(c.get());
    }
  });
  out.EndArray();
  // The camera view's style: the passthrough layer's edges, editor mode, controls and map.
  out.Key("passthrough");
  // The key is written either way, with null when the scene has no layer.
  if (layer) {
    out.BeginObject();
    layer->Describe(out);
    out.EndObject();
  } else {
    out.Null();
  }
  out.Key("store");
  out.BeginObject();
  // The type is written beside each value because the number alone may not tell an int from a
  // float.
  for (const auto& [key, value] : e.Store().Values()) {  // the keys come from a map: unique
    out.Key(key);
    out.BeginObject();
    out.Key("type");
    if (const auto* i = std::get_if<int32_t>(&value)) {
      out.String("int");
      out.Key("value");
      out.Int(*i);
    } else if (const auto* f = std::get_if<float>(&value)) {
      out.String("float");
      out.Key("value");
      out.Float(*f);
    } else {
      out.String("string");
      out.Key("value");
      // The last branch takes for granted that whatever is neither int nor float is a string;
      // std::get throws if the store ever holds another type.
      out.String(std::get<std::string>(value));
    }
    out.EndObject();
  }
  out.EndObject();
  out.Key("log");
  out.BeginArray();
  for (const std::string& line : e.device().log.TakeNew()) out.String(line);
  out.EndArray();
  out.EndObject();
}

// Lists the planes first and then the meshes in one array, told apart by "kind". An empty label
// becomes null, so that unlabelled differs from a label's text.
Value RoomView(const Room& room) {
  Value list = Value::Array();
  auto add = [&list](const std::string& id, const char* kind, const std::string& label) {
    Value v = Value::Object();
    v.Set("id", Value::String(id));
    v.Set("kind", Value::String(kind));
    v.Set("label", label.empty() ? Value::Null() : Value::String(label));
    list.Push(std::move(v));
  };
  for (const RoomPlane& p : room.planes()) add(p.id, "plane", p.label);
  for (const RoomMesh& m : room.meshes()) add(m.id, "mesh", m.label);
  return list;
}

// Walks the fields of the component's class description, so a new described option appears without
// a change here. Without a hub the result is an empty object.
Value SettingsView(const App& app) {
  Value out = Value::Object();
  if (const Settings* s = app.settings.get()) {
    // The options only: the hub's working flag and its scene references are not among them.
    for (const FieldInfo& f : static_cast<const Component&>(*s).Class().fields) {
      // Comparing through string_view compares the characters of the name, not pointers.
      if (f.reference || std::string_view(f.name) == "yourBool") continue;
      // A field's writer speaks to a sink, so a fresh builder for each field catches what it
      // writes and turns it into a Value.
      ValueBuilder value;
      f.write(*s, value);
      out.Set(f.name, value.Take());
    }
  }
  return out;
}

// Works at any stage of startup: a missing notice reads as null, a missing menu or tool as false,
// and a missing tutorial or music player as an empty object.
Value FirstRunView(const App& app) {
  Value v = Value::Object();
  Value notices = Value::Object();
  const App::Notices& n = app.notices;
  // Holds pointers to the app's references, so the table copies none of them.
  const std::pair<const char*, const Ref<PanelGroup>*> groups[] = {
      {"headset", &n.headset},     {"disclaimer", &n.disclaimer},
      {"connectionWarning", &n.connectionWarning}, {"tutorial", &n.tutorial},
      {"playTutorial", &n.playTutorial}};
  // As the user sees them: a fade's last step may leave a group a little beyond 0 or 1.
  for (const auto& [name, group] : groups)
    notices.Set(name, group->get() ? Value::Float(std::clamp(group->get()->alpha(), 0.0f, 1.0f))
                                   : Value::Null());
  v.Set("notices", std::move(notices));
  const Settings* s = app.settings.get();
  const SceneObject* menu = s ? s->handMenu.get() : nullptr;
  v.Set("handMenu", Value::Bool(menu && menu->ActiveSelf()));
  Value clicks = Value::Object();
  clicks.Set("tape", Value::Bool(app.oneDimension && app.oneDimension->canClick));
  clicks.Set("area", Value::Bool(app.twoDimension && app.twoDimension->canClick));
  v.Set("toolsTakeClicks", std::move(clicks));
  Value tutorial = Value::Object();
  if (const Tutorial* t = app.tutorial.get()) {
    tutorial.Set("step", Value::Int(t->currentTutorialStep));
    Value section = Value::Null();
    // The loop does not stop at a match: if several sections are active, the title of the last one
    // that has a labelled "Title" wins. With none, the section stays null.
    for (const Ref<SceneObject>& o : t->sections)
      if (o && o->ActiveSelf())
        if (const SceneObject* title = o->Find("Title"))
          if (const TextLabel* l = title->GetComponent<TextLabel>()) section = Value::String(l->text());
    tutorial.Set("section", std::move(section));
    tutorial.Set("nextStepEnabled", Value::Bool(t->nextStepEnabled));
    tutorial.Set("areaPoints", Value::Int(t->addedAreaPoints));
  }
  v.Set("tutorial", std::move(tutorial));
  Value music = Value::Object();
  if (const MusicPlayer* m = app.music.get()) {
    music.Set("text", Value::String(m->playerText ? m->playerText->text() : std::string()));
    const AudioPlayer* a = m->musicAudioSource.get();
    music.Set("playing", Value::Bool(a && a->IsPlaying()));
    // The track name is empty when the player has no audio source or no clip loaded, which differs
    // from a clip that is merely paused.
    music.Set("track", Value::String(a && a->clip() ? a->clip()->name : std::string()));
  }
  v.Set("music", std::move(music));
  return v;
}

}  // namespace hs
