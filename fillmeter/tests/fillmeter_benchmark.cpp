// One full paint of a 400 x 24 bar in each style against one solid fill of
// the same raster; the paint should stay within three times the fill.

#include <benchmark/benchmark.h>

#include "fillmeter.h"
#include "platform/gfx/raster.h"

namespace {

using namespace fillmeter;

void BM_SolidFill(benchmark::State& state) {
  platform::gfx::Raster raster(400, 24);
  platform::gfx::Rgb colour = 0;
  for (auto _ : state) {
    raster.FillBox(0, 0, 399, 23, ++colour);
    benchmark::DoNotOptimize(raster.Pixels().data());
  }
}
BENCHMARK(BM_SolidFill);

void BM_Paint(benchmark::State& state) {
  auto control = Fillmeter::Create();
  control->InitNew();
  control->SetExtent(400 * 15, 24 * 15);
  control->OnTimer(kTimer1Id);
  control->SetFillStyle(static_cast<std::int16_t>(state.range(0)));
  control->SetColorStyle(static_cast<std::int16_t>(state.range(1)));
  control->SetValue(platform::com::Currency::FromCount(600000));
  for (auto _ : state) {
    control->Draw();
    benchmark::DoNotOptimize(control->Surface().Pixels().data());
  }
  state.SetLabel(std::string(state.range(0) ? "blocks" : "continuous") + (state.range(1) ? " gradient" : " mono"));
  control->Close();
}
BENCHMARK(BM_Paint)->Args({Continuous, Mono})->Args({Continuous, Gradient})->Args({Blocks, Mono})->Args({Blocks, Gradient});

}  // namespace

BENCHMARK_MAIN();
