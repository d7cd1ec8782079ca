// Fades one panel group in or out at a constant rate and raises a completion event near the end.
//
// Callers write `fadeType` and `fadingDuration`, then call StartFading. A fade continues from
// the fader's current opacity; `fadingDuration` is the time of a full sweep from 0 to 1 or back.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/reflection/fields.h"

namespace hs {

class PanelGroup;

// Direction of a fader.
enum class eFadeType : int32_t { fade_in = 0, fade_out = 1 };

class CanvasFaderScript : public Component {
  HS_COMPONENT(CanvasFaderScript)
 public:
  void Awake() override;
  void Update() override;

  float _alpha = 1;  // the opacity handed to the panel group; not clamped
  bool _isFading = false;
  eFadeType fadeType = eFadeType::fade_in;  // set in the scene
  float fadingDuration = 1;                 // seconds of a full sweep
  float fadeSpeed = 1;                      // opacity per second: 1 / fadingDuration
  bool _startFadeOnCreation = false;        // set in the scene
  // Raised in every frame of a fade from the one whose opacity passes 0.95 (fade-in) or 0.05
  // (fade-out) up to the one that ends it.
  ChangeEvent onCompleteEvent;
  Ref<PanelGroup> _canvasGroup;  // set in the scene

  // Starts a fade in the direction of fadeType, from the current opacity.
  void StartFading();
  void onFadeCompleted();

 private:
  void setCanvasAlpha();
  int32_t completionListeners() const { return static_cast<int32_t>(onCompleteEvent.ListenerCount()); }
};

// What a caller of a fader does: writes the direction and, when `duration` is given, the time of
// a full sweep, then starts the fade. Nothing for none.
void StartFade(const Ref<CanvasFaderScript>& fader, eFadeType type,
               std::optional<float> duration = std::nullopt);

}  // namespace hs
