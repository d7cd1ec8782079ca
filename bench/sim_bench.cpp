// The simulator's dump of a store with many keys: its cost grows in proportion to the keys.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/app.h"
#include "platform/core/engine.h"
#include "sim/runner.h"

namespace {

void BM_DumpStoreOfManyKeys(benchmark::State& state) {
  hs::Engine engine(std::make_unique<hs::MemoryPrefStore>());
  std::unique_ptr<hs::App> app = hs::BuildApp(engine);
  for (int64_t i = 0; i < state.range(0); ++i)
    engine.Store().SetInt("key" + std::to_string(i), static_cast<int32_t>(i));
  for (auto _ : state) benchmark::DoNotOptimize(hs::Dump(*app, "many"));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_DumpStoreOfManyKeys)->Arg(10000)->Arg(80000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
