// The passthrough style operations of the hand menu: contrast, brightness, posterisation, edge
// highlighting and the two-colour gradient of the camera view's colour map, the built-in
// styles, and their storage through the settings hub.
#include <array>

#include "passthrough/passthrough_color_picker.h"
#include "platform/core/engine.h"
#include "platform/services/passthrough_layer.h"
#include "platform/drawing/ui.h"
#include "settings/settings.h"
#include "ui/menu_script.h"

namespace hs {

namespace {

struct BuiltInStyle {
  float contrast, brightness, posterize;
  Color edge;
  Color first, second;  // opaque; their transparency comes from the alpha keys
  float alpha0, alpha1;
};

constexpr std::array<BuiltInStyle, 5> kBuiltInStyles = {{
    {0.454f, 0.157f, 0.169f, Color(0.211f, 0.258f, 0.007f, 0.459f), Color(0.07f, 0, 0.349f),
     Color(1, 0.843f, 0.654f), 1, 1},
    {0.8f, 0.8f, 0, Color(1, 0.937f, 0, 1), Color(0.894f, 0.635f, 0.011f),
     Color(0.584f, 0.039f, 0.039f), 1, 1},
    {0.8f, 0.45f, 0.5f, Color(0.062f, 0.423f, 0.815f, 1), Color(0.101f, 0.039f, 0.447f),
     Color(0.509f, 0.619f, 0.898f), 1, 1},
    {0.454f, 0.157f, 0.169f, Color(0.058f, 0.372f, 0, 1), Color(0.254f, 0.541f, 0),
     Color(0.447f, 0.223f, 0), 1, 1},
    {0.454f, 0.157f, 0.169f, Color(0.639f, 0.596f, 0.529f, 0.52f), Color(0.219f, 0.219f, 0.219f),
     Color(0.654f, 0.635f, 0.6f), 0.5f, 0.5f},
}};

// The keys under which SetPassthrough stores a style, all seven written together.
constexpr std::array<const char*, 7> kStyleKeys = {
    "passthroughEdge",     "passthroughEdgeEnabled", "passthroughBrightness",
    "passthroughContrast", "passthroughPosterize",   "passthroughGradient0",
    "passthroughGradient1"};

void SetActive(const Ref<SceneObject>& o, bool active) {
  if (SceneObject* obj = o.get()) obj->SetActive(active);
}

Color WithAlpha(Color c, float a) { return {c.r, c.g, c.b, a}; }

}  // namespace

// --- the colour map ---

const Gradient& MenuScript::PassthroughGradient() {
  gradient = Gradient({colorKey[0], colorKey[1]}, {alphaKey[0], alphaKey[1]});
  return *gradient;
}

void MenuScript::SetPassthrough() {
  const Gradient& g = PassthroughGradient();
  PassthroughLayer* layer = passthroughLayer.get();
  if (layer) {
    // The layer draws its controls only in controls mode: the map follows them from the first
    // style change on, as a built-in style would make it.
    layer->SetColorMapEditorType(ColorMapEditorType::Controls);
    layer->SetColorMapControls(passthroughContrast, passthroughBrightness, passthroughPosterize,
                               &g);
  }
  Settings* s = settings.get();
  if (!s) return;
  // What is missing from the scene is not stored: nothing stored is overwritten with a guess.
  if (const ColorPicker* p = colorPicker1.get()) s->SetPassthroughEdge(p->color());
  if (layer) s->SetPassthroughEdgeEnabled(layer->edgeRenderingEnabled());
  s->SetPassthroughBrightness(passthroughBrightness);
  s->SetPassthroughContrast(passthroughContrast);
  s->SetPassthroughPosterize(passthroughPosterize);
  if (const ColorPicker* p = colorPicker2.get()) s->SetPassthroughGradient(0, p->color());
  if (const ColorPicker* p = colorPicker3.get()) s->SetPassthroughGradient(1, p->color());
}

// --- sliders and the edge toggle ---

void MenuScript::SetContrast(float f) {
  passthroughContrast = f;
  SetPassthrough();
}

void MenuScript::SetBrightness(float f) {
  passthroughBrightness = f;
  SetPassthrough();
}

void MenuScript::SetPosterize(float f) {
  passthroughPosterize = f;
  SetPassthrough();
}

void MenuScript::ShowEdgeControls(bool on) {
  SetActive(passthroughEdgeTitleEnabled, on);
  SetActive(passthroughEdgeColor, on);
  SetActive(passthroughEdgeSlider, on);
  SetActive(passthroughEdgeTitleDisabled, !on);
}

void MenuScript::SetPassthroughEdge(bool b) {
  if (PassthroughLayer* layer = passthroughLayer.get()) layer->SetEdgeRenderingEnabled(b);
  ShowEdgeControls(b);
  SetPassthrough();
}

// --- colours ---

void MenuScript::SetPassthroughEdgeColor() {
  if (const ColorPicker* p = colorPicker1.get())
    if (PassthroughLayer* layer = passthroughLayer.get()) layer->SetEdgeColor(p->color());
  SetPassthrough();
}

void MenuScript::SetFirstColor() {
  if (const ColorPicker* p = colorPicker2.get()) {
    colorKey[0].color = p->color();
    alphaKey[0].alpha = p->color().a;
  }
  SetPassthrough();
}

void MenuScript::SetSecondColor() {
  if (const ColorPicker* p = colorPicker3.get()) {
    colorKey[1].color = p->color();
    alphaKey[1].alpha = p->color().a;
  }
  SetPassthrough();
}

// --- built-in styles ---

void MenuScript::SetBuiltInPassthroughGradient(int32_t gradientNumber) {
  colorKey[0].time = 0;
  colorKey[1].time = 1;
  alphaKey[0].time = 0;
  alphaKey[1].time = 1;
  PassthroughLayer* layer = passthroughLayer.get();
  if (layer) layer->SetColorMapEditorType(ColorMapEditorType::Controls);

  if (gradientNumber >= 0 && gradientNumber < static_cast<int32_t>(kBuiltInStyles.size())) {
    const BuiltInStyle& style = kBuiltInStyles[static_cast<size_t>(gradientNumber)];
    passthroughContrast = style.contrast;
    passthroughBrightness = style.brightness;
    passthroughPosterize = style.posterize;
    if (layer) {
      layer->SetEdgeRenderingEnabled(true);
      layer->SetEdgeColor(style.edge);
    }
    colorKey[0].color = WithAlpha(style.first, 1);
    colorKey[1].color = WithAlpha(style.second, 1);
    alphaKey[0].alpha = style.alpha0;
    alphaKey[1].alpha = style.alpha1;
  }

  // The controls take the values as a user's change would (their bindings run again with the
  // same values and end in the same state).
  if (ColorPicker* p = colorPicker1.get())
    if (layer) p->SetColor(layer->edgeColor(), false, true, true, true, true);
  if (ColorPicker* p = colorPicker2.get())
    p->SetColor(WithAlpha(colorKey[0].color, alphaKey[0].alpha), false, true, true, true, true);
  if (ColorPicker* p = colorPicker3.get())
    p->SetColor(WithAlpha(colorKey[1].color, alphaKey[1].alpha), false, true, true, true, true);
  if (Toggle* t = enableEdge.get())
    if (PassthroughLayer* l = passthroughLayer.get()) t->SetIsOn(l->edgeRenderingEnabled());
  if (Slider* sl = brightness.get()) sl->SetValue(passthroughBrightness);
  if (Slider* sl = contrast.get()) sl->SetValue(passthroughContrast);
  if (Slider* sl = posterize.get()) sl->SetValue(passthroughPosterize);

  SetPassthrough();
}

// --- loading ---

void MenuScript::LoadPassthrough() {
  const Settings* s = settings.get();
  if (!s) return;
  passthroughContrast = s->GetPassthroughContrast();
  passthroughBrightness = s->GetPassthroughBrightness();
  passthroughPosterize = s->GetPassthroughPosterize();
  if (PassthroughLayer* layer = passthroughLayer.get()) {
    layer->SetEdgeRenderingEnabled(s->GetPassthroughEdgeEnabled());
    layer->SetEdgeColor(s->GetPassthroughEdge());
  }
  const Color first = s->GetPassthroughGradient(0);
  const Color second = s->GetPassthroughGradient(1);
  colorKey[0].color = first;
  colorKey[1].color = second;
  alphaKey[0].alpha = first.a;
  alphaKey[1].alpha = second.a;
}

bool MenuScript::StyleStored() const {
  const PrefStore& store = engine().Store();
  for (const char* key : kStyleKeys)
    if (!store.HasKey(key)) return false;
  return true;
}

// Before the first frame, once the settings hub holds the store (from its creation on).
//
// After a restart the view is the one the user left: a stored style (all seven of its values)
// is loaded and its colour map applied at once. Nothing is stored here.
//
// On a first start (no style stored) the controls show the look the view has: the edge picker
// the layer's edge colour, the gradient pickers the menu's gradient keys. When the scene has set
// the layer's colour map already, the menu takes that map's controls and end colours over, so
// that the keys, the pickers and the view agree. Either way the first style change stores what
// the user sees, not transparent black.
//
// The pickers may start before or after this (or, on a page that is hidden at start, only when
// the page first shows): each is given its colour here and does not load over it later.
void MenuScript::RestorePassthroughStyle() {
  if (!settings) return;
  PassthroughLayer* layer = passthroughLayer.get();
  if (StyleStored()) {
    LoadPassthrough();
    if (layer) {
      layer->SetColorMapEditorType(ColorMapEditorType::Controls);
      layer->SetColorMapControls(passthroughContrast, passthroughBrightness, passthroughPosterize,
                                 &PassthroughGradient());
    }
  } else if (layer && layer->colorMapEditorType() == ColorMapEditorType::Controls) {
    passthroughContrast = layer->contrast();
    passthroughBrightness = layer->brightness();
    passthroughPosterize = layer->posterize();
    if (const std::optional<Gradient>& g = layer->gradient()) {
      for (size_t i = 0; i < 2; ++i) {
        const Color c = g->Evaluate(static_cast<float>(i));
        colorKey[i].color = c;
        alphaKey[i].alpha = c.a;
      }
    }
  }
  ShowStyleInControls();
}

void MenuScript::ShowStyleInControls() {
  const PassthroughLayer* layer = passthroughLayer.get();
  if (PassthroughColorPicker* p = colorPicker1.get()) {
    if (layer) {
      p->ShowStyleColor(layer->edgeColor());
    } else {
      p->LoadStoredColor();
    }
  }
  if (PassthroughColorPicker* p = colorPicker2.get())
    p->ShowStyleColor(WithAlpha(colorKey[0].color, alphaKey[0].alpha));
  if (PassthroughColorPicker* p = colorPicker3.get())
    p->ShowStyleColor(WithAlpha(colorKey[1].color, alphaKey[1].alpha));
  if (layer) {
    if (Toggle* t = enableEdge.get()) t->SetIsOnWithoutNotify(layer->edgeRenderingEnabled());
    ShowEdgeControls(layer->edgeRenderingEnabled());
  }
  if (Slider* sl = brightness.get()) sl->SetValueWithoutNotify(passthroughBrightness);
  if (Slider* sl = contrast.get()) sl->SetValueWithoutNotify(passthroughContrast);
  if (Slider* sl = posterize.get()) sl->SetValueWithoutNotify(passthroughPosterize);
}

}  // namespace hs
