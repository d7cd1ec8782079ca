/*
 * Moves a panel group's opacity a little each frame until it reaches the end of its sweep.
 * StartFade writes direction and duration and calls StartFading, which sets _isFading; Update then
 * does the work until it clears that flag. The opacity is kept in _alpha and only ever written to
 * the group, never read back.
 */
#include "ui/canvas_fader_script.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/drawing/ui.h"

namespace hs {

// The starting opacity is the opposite end of the sweep, 0 for a fade-in. Unless the fade starts
// on creation, the group is not given it until StartFading.
void CanvasFaderScript::Awake() {
  if (fadeType == eFadeType::fade_in) {
    _alpha = 0;
  } else if (fadeType == eFadeType::fade_out) {
    _alpha = 1;
  }
  if (!_canvasGroup) Log("[warning] CanvasFadeScript: please add a Canvas Group to the Canvas");
  // A duration of zero would divide by zero, so the earlier speed stays.
  if (fadingDuration > 0) fadeSpeed = 1 / fadingDuration;
  if (_startFadeOnCreation) {
    setCanvasAlpha();
    _isFading = true;
  }
}

void CanvasFaderScript::StartFading() {
  // The duration the caller wrote applies to this fade.
  if (fadingDuration > 0) fadeSpeed = 1 / fadingDuration;
  setCanvasAlpha();
  _isFading = true;
}

void StartFade(const Ref<CanvasFaderScript>& fader, eFadeType type, std::optional<float> duration) {
  CanvasFaderScript* f = fader.get();
  if (!f) return;
  // Without a duration the fader keeps its last one: faded in over 2 s, it also fades out over 2
  // s.
  if (duration) f->fadingDuration = *duration;
  f->fadeType = type;
  f->StartFading();
}

void CanvasFaderScript::onFadeCompleted() { onCompleteEvent.Invoke(); }

void CanvasFaderScript::setCanvasAlpha() {
  if (PanelGroup* g = _canvasGroup.get()) g->SetAlpha(_alpha);
}

void CanvasFaderScript::Update() {
  if (!_isFading) return;
  // At a duration of 2 s the speed is 0.5, so a frame of 0.02 s moves the opacity by 0.01.
  const float step = engine().Time().deltaTime * fadeSpeed;
  if (fadeType == eFadeType::fade_out) {
    _alpha -= step;
    if (_alpha < 0.05f) onCompleteEvent.Invoke();
    if (_alpha <= 0) _isFading = false;
  } else if (fadeType == eFadeType::fade_in) {
    _alpha += step;
    if (_alpha > 0.95f) onCompleteEvent.Invoke();
    if (_alpha >= 1) _isFading = false;
  }
  // Any other direction holds the opacity, and the fade does not end by itself.
  setCanvasAlpha();
}

HS_DEFINE_COMPONENT(CanvasFaderScript)
void CanvasFaderScript::Declare(ClassBuilder<CanvasFaderScript>& c) {
  c.HS_FIELD(_alpha)
      .HS_FIELD(_isFading)
      .HS_FIELD(fadeType)
      .HS_FIELD(fadingDuration)
      .HS_FIELD(fadeSpeed)
      .HS_FIELD(_startFadeOnCreation)
      .Field("onCompleteEvent", &Self::completionListeners)
      .HS_FIELD(_canvasGroup);
  c.HS_OP(StartFading).HS_OP(onFadeCompleted);
}

}  // namespace hs
