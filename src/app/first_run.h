// The first run's panels: the headset panel (shown at start), the disclaimer, the connection
// warning, the tutorial panel with its eight sections and the play-tutorial panel that offers
// the tutorial, each with its fader, all floating in front of the user's head.
#pragma once

#include <vector>

#include "platform/core/engine.h"
#include "platform/drawing/ui.h"

namespace hs {

class CanvasFaderScript;

struct FirstRunParts {
  struct Notice {
    Ref<SceneObject> root;  // carries the fader, the group and the head following
    Ref<CanvasFaderScript> fader;
    Ref<PanelGroup> group;
  };
  Notice headset, disclaimer, connectionWarning, tutorial, playTutorial;
  // "TutorialPanel/Canvas/Section0" to "Section7", hidden until their step.
  std::vector<Ref<SceneObject>> sections;
};

// Builds the panels; `head` is the camera they follow.
FirstRunParts BuildFirstRunPanels(Engine& e, SceneObject* head);

}  // namespace hs
