#include "app/app.h"
#include "measure/length/inner_section.h"
#include "measure/length/measure_size_visual.h"
#include "measure/length/one_dimension.h"
#include "platform/visuals.h"
#include "settings/settings.h"

namespace hs {

namespace {

std::string LabelText(const SceneObject* canvas) {
  if (!canvas) return {};
  const TextLabel* l = canvas->GetComponentInChildren<TextLabel>();
  return l ? l->text() : std::string();
}

std::string PairText(const Ref<SceneObject>& obj) {
  if (!obj) return {};
  const InnerSection* s = obj->GetComponent<InnerSection>();
  return s && s->frontLabel ? s->frontLabel->text() : std::string();
}

Value TapeView(const OneDimension& tool, const SceneObject& tape) {
  Value v = Value::Object();
  v.Set("state", Value::String(tool.currentlyEditing.get() == &tape ? "stretching" : "fixed"));
  const MeasureSizeVisual* visual = tape.GetComponent<MeasureSizeVisual>();
  Vec3 start = tape.Position();
  Vec3 end = visual && visual->endSection ? visual->endSection->Position() : start;
  v.Set("start", Value::Vec(start));
  v.Set("end", Value::Vec(end));
  v.Set("labels", Value::Strings({LabelText(tape.Find("FrontCanvas")),
                                  LabelText(tape.Find("BackCanvas"))}));
  std::vector<std::string> marks;
  if (visual) {
    if (visual->startSection) marks.push_back(PairText(visual->startSection));
    for (const auto& s : visual->innerSections)
      if (s) marks.push_back(PairText(s));
  }
  v.Set("marks", Value::Strings(marks));
  return v;
}

}  // namespace

Value MeasurementsView(const App& app) {
  Value out = Value::Object();
  Value tapes = Value::Array();
  Value chains = Value::Array();
  if (const OneDimension* tool = app.oneDimension.get()) {
    for (const auto& t : tool->tapes)
      if (t) tapes.Push(TapeView(*tool, *t));
    for (const auto& c : tool->chainRecords) {
      if (!c.label) continue;
      Value v = Value::Object();
      bool open = tool->currentlyEditingMulti && tool->currentMultiEditVisual == c.label;
      v.Set("state", Value::String(open ? "open" : "finished"));
      v.Set("total", Value::String(PairText(c.label)));
      v.Set("points", Value::Vecs(c.points));
      chains.Push(std::move(v));
    }
  }
  out.Set("tapes", std::move(tapes));
  out.Set("chains", std::move(chains));
  return out;
}

Value SettingsView(const App& app) {
  Value v = Value::Object();
  if (const Settings* s = app.settings.get()) {
    s->Describe(v);
  }
  return v;
}

}  // namespace hs
