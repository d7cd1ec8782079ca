/*
 * Keeps the state of panels, groups and controls, and carries a pointer's press through to a named
 * operation. PressAt or DragTo turns a point into a value or click, the control stores it and
 * marks itself changed, and CallBinding then passes the binding's arguments to the engine's
 * registry. Whether a press may happen is decided beforehand by Reachable, which joins the
 * control's own flags with the groups found by walking up its parents. Marks and ListControls only
 * read this state, for drawing and for listing.
 */
#include "platform/drawing/ui.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/reflection/describe.h"
#include "platform/core/engine.h"
#include "platform/maths/format.h"
#include "platform/drawing/line_visual.h"
#include "platform/core/log.h"
#include "platform/drawing/visuals.h"

namespace hs {

// --- panels and groups ---

HS_DEFINE_COMPONENT(Panel)
void Panel::Declare(ClassBuilder<Panel>& c) {
  c.Shows("panel").HS_FIELD(size).HS_FIELD(layer).HS_FIELD(raycastTarget);
}

void Panel::Awake() { engine().RegisterPanel(this); }
void Panel::SetSize(Vec2 s) { SetShown(size_, s); }
void Panel::SetLayer(int layer) { SetShown(layer_, layer); }
void Panel::SetRaycastTarget(bool b) { SetShown(raycastTarget_, b); }

HS_DEFINE_COMPONENT(PanelGroup)
void PanelGroup::Declare(ClassBuilder<PanelGroup>& c) {
  c.Shows("group")
      .HS_FIELD(alpha)
      .HS_FIELD(interactable)
      .Field("blocksRays", &Self::blocksRaycasts);
}

// The opacity of everything below changes with the group's: the subtree is recorded.
void PanelGroup::SetAlpha(float a) {
  // Without this return, setting the same alpha again would record the whole subtree for nothing.
  if (a == alpha_) return;
  alpha_ = a;
  object().TouchSubtree(kJournalChanged);
}
void PanelGroup::SetInteractable(bool b) { SetShown(interactable_, b); }
void PanelGroup::SetBlocksRaycasts(bool b) { SetShown(blocksRaycasts_, b); }

GroupState GroupStateAt(const SceneObject& obj) {
  GroupState s;
  for (const SceneObject* o = &obj; o; o = o->Parent()) {
    for (const auto& c : o->Components()) {
      const auto* g = dynamic_cast<const PanelGroup*>(c.get());
      // A disabled group counts as absent: its alpha of 0 hides nothing. Two enabled groups at 0.5
      // give 0.25.
      if (!g || !g->enabled) continue;
      s.alpha *= g->alpha();
      s.interactable = s.interactable && g->interactable();
      s.blocksRaycasts = s.blocksRaycasts && g->blocksRaycasts();
    }
  }
  return s;
}

bool RayMeetsRect(const SceneObject& obj, Vec2 size, Vec3 origin, Vec3 dir, bool frontOnly,
                  float* distance, Vec2* local) {
  const Quat rot = obj.Rotation();
  const Vec3 normal = rot * Vec3::Forward();
  const float facing = Dot(dir, normal);
  // A ray nearly parallel to the plane is refused before the division by `facing`. The tests are
  // negated comparisons so that a NaN also counts as a miss.
  if (frontOnly ? !(facing > 1e-6f) : !(std::fabs(facing) >= 1e-6f)) return false;
  const Vec3 centre = obj.Position();
  // With the centre at (0, 0, 2), the origin at zero and both directions (0, 0, 1), t is 2. A
  // negative t means that the plane lies behind the ray's start.
  const float t = Dot(centre - origin, normal) / facing;
  if (!(t >= 0)) return false;
  // The conjugate undoes the rotation but not the scale, so p lies along the object's axes in
  // world metres. The half extents are therefore scaled, and the result is divided by the scale to
  // match `size`: width 0.2 at scale 2 reaches 0.2 each way, and p.x = 0.1 becomes 0.05.
  // `distance` and `local` are written only on a hit.
  const Vec3 p = rot.Conjugate() * (origin + dir * t - centre);
  const Vec3 scale = obj.LossyScale();
  const float hx = 0.5f * size.x * std::fabs(scale.x), hy = 0.5f * size.y * std::fabs(scale.y);
  if (std::fabs(p.x) > hx || std::fabs(p.y) > hy) return false;
  *distance = t;
  *local = {scale.x != 0 ? p.x / scale.x : 0, scale.y != 0 ? p.y / scale.y : 0};
  return true;
}

// --- bindings of controls ---

namespace {

std::string ArgText(const Arg& a) {
  if (const bool* b = std::get_if<bool>(&a)) return *b ? "true" : "false";
  if (const int* i = std::get_if<int>(&a)) return std::to_string(*i);
  if (const float* f = std::get_if<float>(&a)) return FormatFloat(*f);
  std::string out = "\"";
  for (char ch : std::get<std::string>(a)) {
    // Quotes and backslashes are escaped so that the closing quote stays unambiguous.
    if (ch == '"' || ch == '\\') out += '\\';
    out += ch;
  }
  return out + "\"";
}

}  // namespace

std::string ControlBinding::Text() const {
  std::string out = name + "(";
  for (size_t i = 0; i < args.size(); ++i) out += (i ? ", " : "") + ArgText(args[i]);
  return out + ")";
}

// --- controls ---

namespace {

// The fields every control shows, before its own.
template <class T>
void ControlFields(ClassBuilder<T>& c) {
  c.Field("size", &Control::size).Field("interactable", &Control::interactable);
}

// A mark's colour on a control that takes input or not.
Color MarkColor(const Control& c, Color color) {
  // Only the control's own flag dims its marks; the state of its groups is not consulted here.
  if (!c.interactable()) color.a *= c.look.inactiveAlpha;
  return color;
}

}  // namespace

void Write(ValueSink& out, const ControlMark& m) {
  out.BeginObject();
  out.Key("at");
  Write(out, m.at);
  out.Key("size");
  Write(out, m.size);
  out.Key("color");
  Write(out, m.color);
  out.EndObject();
}

void Control::SetSize(Vec2 s) { SetShown(size_, s); }
void Control::SetInteractable(bool b) { SetShown(interactable_, b); }

bool Control::Reachable(std::string* why) const {
  auto no = [why](const char* reason) {
    if (why) *why = reason;
    return false;
  };
  // The first failing test supplies the reason, and the walk up the groups comes after the
  // control's own flags. On success *why is left untouched.
  if (!object().ActiveInHierarchy()) return no("it is hidden (not active)");
  if (!enabled) return no("it is disabled");
  if (!interactable_) return no("it is not interactable");
  const GroupState g = GroupStateAt(object());
  if (!(g.alpha > 0)) return no("its panel group is transparent");
  if (!g.interactable) return no("its panel group is not interactable");
  if (!g.blocksRaycasts) return no("its panel group does not block rays");
  return true;
}

void Control::CallBinding(std::vector<Arg> extra) const {
  if (!binding) return;
  // The arguments are copied so that a call never adds to the binding itself: "area" in the scene
  // and 0.5 from a slider are sent as ("area", 0.5), and the next call starts from "area" again.
  std::vector<Arg> args = binding.args;
  for (Arg& a : extra) args.push_back(std::move(a));
  std::string reason;
  if (!engine().bindings().Call(binding.name, args, &reason))
    Log(object().Path() + ": " + reason);
}

HS_DEFINE_COMPONENT(Button)
void Button::Declare(ClassBuilder<Button>& c) {
  c.Shows("button");
  ControlFields(c);
  c.Field("clicks", &Self::Clicks);
}

void Button::Click() {
  // Counted before the binding runs, so an operation that reads Clicks sees this click included.
  ++clicks_;
  Touch();
  CallBinding();
}

HS_DEFINE_COMPONENT(Slider)
void Slider::Declare(ClassBuilder<Slider>& c) {
  c.Shows("slider");
  ControlFields(c);
  c.HS_FIELD(value)
      .Field("min", &Self::minValue)
      .Field("max", &Self::maxValue)
      .HS_FIELD(wholeNumbers)
      .Field("marks", &Self::Marks);
}

float Slider::Constrain(float v) const {
  if (std::isnan(v)) v = min_;
  // Sorting the limits lets a reversed range work: with min 10 and max 0, 12 becomes 10. NaN has
  // already been replaced by min_, since it would pass both comparisons.
  const float lo = std::min(min_, max_), hi = std::max(min_, max_);
  v = v < lo ? lo : (v > hi ? hi : v);
  return whole_ ? std::round(v) : v;
}

void Slider::SetRange(float min, float max, bool wholeNumbers) {
  if (min == min_ && max == max_ && wholeNumbers == whole_) return;
  min_ = min;
  max_ = max;
  whole_ = wholeNumbers;
  // Constrain reads the members, so the new limits must be stored first.
  value_ = Constrain(value_);
  Touch();
}

void Slider::SetValue(float v) {
  const float c = Constrain(v);
  // The comparison uses the constrained value, so a drag within one whole step or past an end
  // calls nothing: at 3 on a whole-number slider from 0 to 10, 3.3 becomes 3 and returns. Storing
  // before the call also means that an operation which sets the same value again stops here
  // instead of recursing.
  if (c == value_) return;
  value_ = c;
  Touch();
  CallBinding({Arg(value_)});
}

void Slider::SetValueWithoutNotify(float v) { SetShown(value_, Constrain(v)); }

float Slider::ValueAt(float x) const {
  const float w = size().x;
  if (!(w > 0)) return min_;
  // Shifts the centre-based x to a share of the width: x = 0.05 on a 0.2 wide track gives 0.75, or
  // 7.5 in a range of 0 to 10.
  float u = x / w + 0.5f;
  u = u < 0 ? 0 : (u > 1 ? 1 : u);
  return min_ + u * (max_ - min_);
}

float Slider::TrackX(float v) const {
  const float span = max_ - min_;
  // The inverse of ValueAt: 7.5 in 0 to 10 gives 0.75, then x = 0.05 at width 0.2. An empty range
  // puts the handle in the middle instead of dividing by zero.
  const float u = span != 0 ? (Constrain(v) - min_) / span : 0.5f;
  return (u - 0.5f) * size().x;
}

std::vector<ControlMark> Slider::Marks() const {
  const float w = size().x, h = size().y;
  const Renderer* track = object().GetComponent<Renderer>();
  const float trackHeight = track ? track->size().y : h * 0.4f;
  const float x = TrackX(value_);
  std::vector<ControlMark> marks;
  // The fill runs from the left edge to the handle's centre: with w = 0.2 and x = 0.05 it is 0.15
  // long and centred at -0.025. The handle is pushed after it and keeps a width of at least 0.005.
  const float fill = x + w / 2;
  if (fill > 1e-5f) marks.push_back({{-w / 2 + fill / 2, 0}, {fill, trackHeight}, MarkColor(*this, look.accent)});
  marks.push_back({{x, 0}, {std::max(0.005f, h * 0.35f), h * 0.9f}, MarkColor(*this, look.handle)});
  return marks;
}

HS_DEFINE_COMPONENT(Toggle)
void Toggle::Declare(ClassBuilder<Toggle>& c) {
  c.Shows("toggle");
  ControlFields(c);
  c.HS_FIELD(isOn).Field("marks", &Self::Marks);
}

std::vector<ControlMark> Toggle::Marks() const {
  const float w = size().x, h = size().y, knob = h * 0.7f;
  // At the default 0.05 by 0.03 the knob sits at 0.01 or -0.01; a toggle taller than it is wide
  // keeps it centred.
  const float x = (isOn_ ? 1.0f : -1.0f) * std::max(0.0f, w / 2 - h / 2);
  return {{{x, 0}, {knob, knob}, MarkColor(*this, isOn_ ? look.accent : look.knobOff)}};
}

void Toggle::SetIsOn(bool b) {
  if (b == isOn_) return;
  isOn_ = b;
  Touch();
  CallBinding({Arg(isOn_)});
}

void Toggle::SetIsOnWithoutNotify(bool b) { SetShown(isOn_, b); }

HS_DEFINE_COMPONENT(ColorPicker)
void ColorPicker::Declare(ClassBuilder<ColorPicker>& c) {
  c.Shows("colorPicker");
  ControlFields(c);
  c.HS_FIELD(color);
}

void ColorPicker::PressAt(Vec2 local) {
  const Vec2 s = size();
  auto unit = [](float x, float w) {
    // Points beyond the edge take the edge's colour, and a side without length gives the middle,
    // 0.5.
    float u = w > 0 ? x / w + 0.5f : 0.5f;
    return u < 0 ? 0.0f : (u > 1 ? 1.0f : u);
  };
  Color c = ColorFromHsv(unit(local.x, s.x), 1, unit(local.y, s.y));
  c.a = color_.a;
  Pick(c);
}

void ColorPicker::SetColor(Color c, bool firstRun, bool picker, bool sliders, bool hex, bool hue) {
  (void)sliders;
  (void)hue;  // the widget has no separate sliders to refresh
  // The colour is stored first because Announce sends color_. There is no early return for an
  // equal colour, so picking the same one again is announced again.
  SetShown(color_, c);
  if (picker)
    if (Image* s = swatch.get()) s->SetColor(c);
  if (hex)
    if (TextLabel* t = hexText.get()) t->SetText("#" + ColorHex(c.r, c.g, c.b, c.a));
  if (!firstRun) Announce();
}

void ColorPicker::Pick(Color c) { SetColor(c, false, true, true, true, true); }

void ColorPicker::Announce() {
  // Listeners of newColor run before the binding. The binding gets no colour argument, so its
  // operation has to read the colour itself.
  newColor.Invoke(color_);
  CallBinding();
}

// --- the listing ---

std::vector<ControlInfo> ListControls(const Engine& e) {
  std::vector<ControlInfo> out;
  ForEachObject(e, [&out](const SceneObject& o) {
    for (const auto& c : o.Components()) {
      const auto* control = dynamic_cast<const Control*>(c.get());
      if (!control) continue;
      const SceneObject* panel = nullptr;
      // The loop does not stop at the first match, so the last panel found on the way up, the
      // outermost, remains.
      for (const SceneObject* a = &o; a; a = a->Parent())
        if (a->GetComponent<Panel>()) panel = a;
      std::string binding;
      if (control->binding) {
        // Sliders and toggles append their value at call time, so without scene arguments the bare
        // name is listed; a button's would read as name().
        const bool passesValue = dynamic_cast<const Slider*>(control) ||
                                 dynamic_cast<const Toggle*>(control);
        binding = passesValue && control->binding.args.empty() ? control->binding.name
                                                               : control->binding.Text();
      }
      // The entry borrows the control's pointer and owns nothing, so it must not be used after the
      // control is gone.
      out.push_back({o.Path(), control->Kind(), binding, panel ? panel->Path() : "", control});
    }
  });
  return out;
}

}  // namespace hs
