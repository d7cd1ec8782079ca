// The simulator's dump of a store with many keys: its cost grows in proportion to the keys.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/app.h"
#include "platform/core/engine.h"
#include "platform/reflection/json_writer.h"

namespace {

void BM_DumpStoreOfManyKeys(benchmark::State& state) {
  hs::Engine engine(std::make_unique<hs::MemoryPrefStore>());
  std::unique_ptr<hs::App> app = hs::BuildApp(engine);
  for (int64_t i = 0; i < state.range(0); ++i)
    engine.Store().SetInt("key" + std::to_string(i), static_cast<int32_t>(i));
  std::string text;
  for (auto _ : state) {
    text.clear();
    hs::JsonWriter w(text, {.indent = 1});
    hs::WriteDump(*app, "many", w);
    benchmark::DoNotOptimize(text.data());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_DumpStoreOfManyKeys)->Arg(10000)->Arg(80000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
