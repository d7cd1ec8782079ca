#include "ui/menu_marks.h"

#include "platform/drawing/visuals.h"
#include "settings/settings.h"
#include "ui/menu_script.h"

namespace hs {

void MenuMarks::Start() {
  if (!settings) settings = Settings::Instance;
  Refresh();
}

void MenuMarks::Update() {
  const MenuScript* m = menu.get();
  const Settings* s = settings.get();
  if (!m || !s) return;
  if (m->currentMode != shownMode_ || (s->dominantHandRight() ? 1 : 0) != shownHand_) Refresh();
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
    const bool on = mark.mode.empty() ? mark.right == (shownHand_ == 1) : mark.mode == shownMode_;
    r->SetColor(on ? chosen : plain);
  }
}

HS_DEFINE_COMPONENT(MenuMarks)
void MenuMarks::Declare(ClassBuilder<MenuMarks>& c) {
  c.HS_FIELD(menu).HS_FIELD(settings).HS_FIELD(chosen).HS_FIELD(plain);
}

}  // namespace hs
