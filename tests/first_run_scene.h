// The real scene on a store of the test's choosing (empty: a first run), stepped in frames of
// 1/64 s, which add up exactly, so that times of the start-up and the tutorial can be compared
// exactly. Every line of the run's story (start-up, tutorial, music, measurements) is recorded
// with the time of the frame in which it happened.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/app.h"
#include "audio/music_player.h"
#include "measure/area/two_dimension.h"
#include "measure/length/one_dimension.h"
#include "platform/core/engine.h"
#include "platform/services/pref_store.h"
#include "platform/drawing/ui.h"
#include "settings/settings.h"
#include "tutorial/tutorial.h"
#include "ui/canvas_fader_script.h"
#include "ui/menu_script.h"

namespace hs {

// Reaches the tutorial's private steps from tests.
struct TutorialTestAccess {
  static void Step(Tutorial& t, int32_t step) { t.TutorialStep(step); }
};

struct FirstRunScene {
  static constexpr double kFrame = 1.0 / 64;

  explicit FirstRunScene(std::unique_ptr<PrefStore> s = std::make_unique<MemoryPrefStore>())
      : store(s.get()), e(std::move(s)), app(BuildApp(e)) {
    app->OnStory([this](const std::string& line) { story.emplace_back(Now(), line); });
    app->OnMeasurement([this](const MeasurementEvent& m) {
      story.emplace_back(Now(), MeasurementLine(m));
    });
  }

  PrefStore* store;
  Engine e;
  std::unique_ptr<App> app;
  std::vector<std::pair<double, std::string>> story;

  double Now() const { return e.Time().timeAsDouble; }
  void Frame() { e.Step(kFrame); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  // Runs frames until the time of the last one is at least `t`.
  void RunUntil(double t) {
    while (Now() < t - 1e-9) Frame();
  }
  void RunFor(double seconds) { RunUntil(Now() + seconds); }
  // Presses `buttons` on `hand` in the next frame and runs it.
  void Press(uint32_t buttons, Hand hand = Hand::Right) {
    e.headset().Press(buttons, hand);
    Frame();
  }

  // When `line` was told first (the story's lines start with it), or -1.
  double TimeOf(const std::string& line) const {
    for (const auto& [t, l] : story)
      if (l.rfind(line, 0) == 0) return t;
    return -1;
  }
  int Count(const std::string& line) const {
    int n = 0;
    for (const auto& entry : story) n += entry.second.rfind(line, 0) == 0;
    return n;
  }
  std::string Story() const {
    std::string out;
    for (const auto& [t, l] : story) out += std::to_string(t) + " " + l + "\n";
    return out;
  }

  Settings& settings() { return *app->settings; }
  Tutorial& tutorial() { return *app->tutorial; }
  MusicPlayer& music() { return *app->music; }
  MenuScript& menu() { return *app->menu; }
  OneDimension& tape() { return *app->oneDimension; }
  TwoDimension& area() { return *app->twoDimension; }
  bool ToolsTakeClicks() const { return app->oneDimension->canClick && app->twoDimension->canClick; }
  bool ToolsLocked() const { return !app->oneDimension->canClick && !app->twoDimension->canClick; }
  bool MenuShown() const { return app->menu->object().ActiveSelf(); }
  float Opacity(const Ref<PanelGroup>& group) const { return group->alpha(); }
  // The section shown now (-1: none; -2: more than one).
  int Section() {
    int shown = -1;
    for (size_t i = 0; i < tutorial().sections.size(); ++i)
      if (tutorial().sections[i]->ActiveSelf()) shown = shown == -1 ? static_cast<int>(i) : -2;
    return shown;
  }
};

}  // namespace hs
