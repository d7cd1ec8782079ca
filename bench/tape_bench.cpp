// The tape's hot paths: one stretch update of a long tape, and whole frames of a heavy scene.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "app/app.h"
#include "measure/length/float_extensions.h"
#include "measure/length/inner_section.h"
#include "measure/length/measure_size_visual.h"
#include "measure/length/one_dimension.h"
#include "later_run.h"
#include "platform/core/engine.h"
#include "platform/core/journal.h"

namespace {

constexpr double kFrame = 1.0 / 72;

void Press(hs::Engine& e) {
  e.headset().Press(hs::kPrimaryIndexTrigger, hs::Hand::Right);
  e.Step(kFrame);
}

void MoveRight(hs::Engine& e, hs::Vec3 p) {
  e.headset().controllers[1].pose.position = p;
  e.Step(kFrame);
}

// The scene with one tape being stretched from (0, 1, 0) to `end`.
struct StretchedTape {
  hs::Engine e{hs::bench::LaterRunStore()};
  std::unique_ptr<hs::App> app = hs::BuildApp(e);
  hs::OneDimension& tool = *app->oneDimension;
  hs::Vec3 start{0, 1, 0};
  hs::SceneObject* tape = nullptr;
  explicit StretchedTape(hs::Vec3 end) {
    e.Step(kFrame);
    MoveRight(e, start);
    Press(e);
    MoveRight(e, end);
    tape = tool.currentlyEditing.get();
  }
};

// One stretch update of a tape that carries about 1000 marks (1000 m at the default 1 m
// spacing); the end moves across a mark every update, so each update adds or removes one mark
// and moves the other 999.
void BM_TapeStretch1000MarksGrowShrink(benchmark::State& state) {
  StretchedTape s({999.5f, 1, 0});
  bool grow = true;
  for (auto _ : state) {
    s.tool.UpdateTape(s.tape, s.start, {grow ? 1000.5f : 999.5f, 1, 0});
    grow = !grow;
  }
  state.counters["marks"] =
      static_cast<double>(s.tool.currentlyEditingMeasureSizeVisual->innerSections.size());
}
BENCHMARK(BM_TapeStretch1000MarksGrowShrink);

// The same tape moved sideways: the tape turns, no mark is added or removed. With a journal
// reader open (as the page's mirror keeps one), each update is also taken, as a frame is.
void BM_TapeStretch1000MarksMove(benchmark::State& state) {
  StretchedTape s({1000.2f, 1, 0});
  std::unique_ptr<hs::JournalReader> reader;
  if (state.range(0)) reader = std::make_unique<hs::JournalReader>(s.e.journal());
  float z = 0;
  size_t moved = 0, takes = 0;
  for (auto _ : state) {
    z = z == 0 ? 0.01f : 0.0f;
    s.tool.UpdateTape(s.tape, s.start, {1000.2f, 1, z});
    if (reader) {
      moved += reader->Take().moved.size();
      ++takes;
    }
  }
  state.counters["moved"] = takes ? static_cast<double>(moved) / static_cast<double>(takes) : 0;
}
BENCHMARK(BM_TapeStretch1000MarksMove)->ArgName("reader")->Arg(0)->Arg(1);

// Creating one ruler mark as a growing tape does: the mark template instantiated at its place
// under the tape's marks, its two labels written, its label pivot turned. The marks are
// destroyed in batches outside the timing.
void BM_TapeMarkCreate(benchmark::State& state) {
  StretchedTape s({0.5f, 1, 0});
  hs::MeasureSizeVisual& visual = *s.tool.currentlyEditingMeasureSizeVisual;
  const hs::Quat turn = hs::Quat::Euler(0, 180, 0);
  std::vector<hs::SceneObject*> made;
  made.reserve(1000);
  int k = 0;
  for (auto _ : state) {
    hs::SceneObject* mark = s.e.Instantiate(visual.sectionTemplate, {static_cast<float>(++k), 1, 0},
                                            hs::Quat::Identity(), visual.sectionsParent.get());
    hs::InnerSection* pair = mark->GetComponent<hs::InnerSection>();
    pair->SetTexts(hs::MarkText(k, "m"));
    pair->canvasPivot->SetLocalRotation(turn);
    made.push_back(mark);
    if (made.size() == 1000) {
      state.PauseTiming();
      for (hs::SceneObject* m : made) s.e.Destroy(m);
      made.clear();
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_TapeMarkCreate);

// A tape growing by one mark per update, as when its end passes the next metre: one mark is
// created and the end mark moves; the others stay. Every 1000 marks the tape shrinks back
// outside the timing.
void BM_TapeGrowByOneMark(benchmark::State& state) {
  StretchedTape s({0.5f, 1, 0});
  hs::MeasureSizeVisual& visual = *s.tool.currentlyEditingMeasureSizeVisual;
  int marks = 0;
  for (auto _ : state) {
    ++marks;
    const float end = static_cast<float>(marks) + 0.5f;
    visual.UpdateDistance(end, s.start, {end, 1, 0});
    if (marks == 1000) {
      state.PauseTiming();
      visual.UpdateDistance(0.5f, s.start, {0.5f, 1, 0});
      marks = 0;
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_TapeGrowByOneMark);

// A whole frame while one short tape is being stretched, with `state.range(0)` fixed tapes of
// 100 marks each standing in the room (0 or 100: 10,000 idle marks), and with a journal reader
// open when `state.range(1)` (taking each frame's changes, as the page does).
void BM_FrameStretchingWithFixedTapes(benchmark::State& state) {
  hs::Engine e{hs::bench::LaterRunStore()};
  auto app = hs::BuildApp(e);
  std::unique_ptr<hs::JournalReader> reader;
  if (state.range(1)) reader = std::make_unique<hs::JournalReader>(e.journal());
  e.Step(kFrame);
  for (int i = 0; i < state.range(0); ++i) {
    float z = static_cast<float>(i) * 0.1f;
    MoveRight(e, {0, 1, z});
    Press(e);
    MoveRight(e, {100.5f, 1, z});
    Press(e);
  }
  MoveRight(e, {0, 1, -1});
  Press(e);
  bool flip = false;
  for (auto _ : state) {
    flip = !flip;
    e.headset().controllers[1].pose.position = {flip ? 2.0f : 2.05f, 1, -1};
    e.Step(kFrame);
    if (reader) reader->Take();
  }
  state.counters["tapes"] = static_cast<double>(app->oneDimension->tapes.size());
}
BENCHMARK(BM_FrameStretchingWithFixedTapes)
    ->ArgNames({"tapes", "reader"})
    ->Args({0, 0})
    ->Args({100, 0})
    ->Args({0, 1})
    ->Args({100, 1});

}  // namespace
