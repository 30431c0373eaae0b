// One full paint of a bar in each style against one solid fill of the same
// raster: a paint writes each pixel about once, so it should stay within one
// and a half times the fill. The bar is 400 x 24 across, or 24 x 400 upright
// (filling from the bottom). A paint after the colours changed also builds the
// gradient again; BM_PaintNewColours shows what that costs.

#include <benchmark/benchmark.h>

#include "fillmeter.h"
#include "platform/gfx/raster.h"

namespace {

using namespace fillmeter;

void BM_SolidFill(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  platform::gfx::Raster raster(w, h);
  platform::gfx::Rgb colour = 0;
  for (auto _ : state) {
    raster.FillBox(0, 0, w - 1, h - 1, ++colour);
    benchmark::DoNotOptimize(raster.Pixels().data());
  }
  state.SetLabel(std::to_string(w) + " x " + std::to_string(h));
}
BENCHMARK(BM_SolidFill)->Args({400, 24})->Args({24, 400});

platform::com::ComPtr<Fillmeter> Bar(benchmark::State& state) {
  const bool upright = state.range(2) != 0;
  auto control = Fillmeter::Create();
  control->InitNew();
  control->SetExtent((upright ? 24 : 400) * 15, (upright ? 400 : 24) * 15);
  control->OnTimer(kTimer1Id);
  control->SetFillStyle(static_cast<std::int16_t>(state.range(0)));
  control->SetColorStyle(static_cast<std::int16_t>(state.range(1)));
  if (upright) control->SetDirection(Down_Up);
  control->SetValue(platform::com::Currency::FromCount(600000));
  state.SetLabel(std::string(state.range(0) ? "blocks" : "continuous") + (state.range(1) ? " gradient" : " mono") +
                 (upright ? ", upright" : ""));
  return control;
}

void BM_Paint(benchmark::State& state) {
  auto control = Bar(state);
  for (auto _ : state) {
    control->Draw();
    benchmark::DoNotOptimize(control->Surface().Pixels().data());
  }
  control->Close();
}
BENCHMARK(BM_Paint)->ArgsProduct({{Continuous, Blocks}, {Mono, Gradient}, {0, 1}});

void BM_PaintNewColours(benchmark::State& state) {
  auto control = Bar(state);
  platform::com::OLE_COLOR start = 0xFF0000;
  for (auto _ : state) {
    control->SetColorStart(start ^= 0x000001);  // the set paints
    benchmark::DoNotOptimize(control->Surface().Pixels().data());
  }
  control->Close();
}
BENCHMARK(BM_PaintNewColours)->Args({Continuous, Gradient, 0})->Args({Continuous, Gradient, 1});

}  // namespace

BENCHMARK_MAIN();
