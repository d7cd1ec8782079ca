/*
 * Remembers what was last drawn and compares it with the menu and the options, so colours and
 * texts are written only after a change. A new mode or dominant hand makes Refresh recolour the
 * whole set of marks, while RefreshSwitches keeps a remembered state for each switch and rewrites
 * just those that differ.
 */
#include "ui/menu_marks.h"

#include "platform/drawing/visuals.h"
#include "settings/settings.h"
#include "ui/menu_script.h"

namespace hs {

namespace {

bool OptionOn(const Settings& s, const std::string& option) {
  if (option == "snapToGrid") return s.snapToGrid();
  if (option == "snapToAngles") return s.snapToAngles();
  if (option == "tipsOnSurfaces") return s.tipsOnSurfaces() != 0;
  if (option == "keepMeasurements") return s.keepMeasurements() != 0;
  if (option == "imperial") return s.unitSystem() == "imperial";
  // A name that matches no option reads as off.
  return false;
}

}  // namespace

void MenuMarks::Start() {
  if (!settings) settings = Settings::Instance;
  Refresh();
  RefreshSwitches();
}

void MenuMarks::RefreshSwitches() {
  const Settings* s = settings.get();
  if (!s) return;
  // New entries start at -1, which equals neither on nor off, so their text is written on the
  // first pass.
  shownSwitches_.resize(switches.size(), -1);
  for (size_t i = 0; i < switches.size(); ++i) {
    const int on = OptionOn(*s, switches[i].option) ? 1 : 0;
    if (on == shownSwitches_[i]) continue;
    shownSwitches_[i] = on;
    if (TextLabel* t = switches[i].text.get()) t->SetText(on ? "On" : "Off");
  }
}

void MenuMarks::Update() {
  const MenuScript* m = menu.get();
  const Settings* s = settings.get();
  if (!m || !s) return;
  if (m->currentMode != shownMode_ || (s->dominantHandRight() ? 1 : 0) != shownHand_) Refresh();
  RefreshSwitches();
}

void MenuMarks::Refresh() {
  const MenuScript* m = menu.get();
  const Settings* s = settings.get();
  if (!m || !s) return;
  shownMode_ = m->currentMode;
  shownHand_ = s->dominantHandRight() ? 1 : 0;
  for (const Mark& mark : marks) {
    Renderer* r = mark.background.get();
    if (!r) continue;
    // An empty mode means a hand's button: with the left hand dominant shownHand_ is 0, and the
    // marks whose `right` is false get the chosen colour.
    const bool on = mark.mode.empty() ? mark.right == (shownHand_ == 1) : mark.mode == shownMode_;
    r->SetColor(on ? chosen : plain);
  }
}

HS_DEFINE_COMPONENT(MenuMarks)
void MenuMarks::Declare(ClassBuilder<MenuMarks>& c) {
  c.HS_FIELD(menu).HS_FIELD(settings).HS_FIELD(chosen).HS_FIELD(plain);
}

}  // namespace hs
