// Marks the choices the hand menu stands at: the button of the current measuring mode and the
// buttons of the dominant hand are drawn in the chosen colour, their neighbours in the plain
// one, and each on/off switch reads "On" or "Off" beside it, as its option stands. It looks at
// the menu's mode and the hub's options every frame and changes what it shows only on a change.
#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/maths/math.h"
#include "platform/reflection/fields.h"

namespace hs {

class MenuScript;
class Renderer;
class Settings;
class TextLabel;

class MenuMarks : public Component {
  HS_COMPONENT(MenuMarks)
 public:
  void Start() override;
  void Update() override;

  // A button's background and the choice it stands for: a mode text, or a hand.
  struct Mark {
    Ref<Renderer> background;
    std::string mode;  // empty for a hand's button
    bool right = false;  // a hand's button: the right hand's
  };
  std::vector<Mark> marks;
  // A switch's state text and the option it shows: "snapToGrid", "snapToAngles",
  // "tipsOnSurfaces", "keepMeasurements" or "imperial" (the unit system).
  struct Switch {
    Ref<TextLabel> text;
    std::string option;
  };
  std::vector<Switch> switches;
  Ref<MenuScript> menu;
  Ref<Settings> settings;  // Settings.Instance when not set in the scene
  Color chosen{0.16f, 0.42f, 0.72f, 0.95f};
  Color plain{0.18f, 0.2f, 0.24f, 0.95f};

 private:
  void Refresh();
  std::string shownMode_;
  int shownHand_ = -1;  // 1 right, 0 left, -1 not yet shown
  std::vector<int> shownSwitches_;  // per switch: 1 on, 0 off, -1 not yet shown
  void RefreshSwitches();
};

}  // namespace hs
