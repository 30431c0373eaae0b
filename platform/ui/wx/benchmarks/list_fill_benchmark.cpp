// How long filling a list takes in real windows: 100,000 entries into a list
// box, a drop-down list, a drop-down with an edit and a list view, shown on
// the screen, in one batch (AddItems) and one by one (AddItem, InsertItem).
// The goal is under a second for each. Run on a display:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/platform/ui_list_fill_benchmark

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/real_windows.h"
#include "platform/ui/ui.h"
#include "wx_app.h"

namespace {

using namespace platform::ui;

// Both fill functions use this count for their loops and for the items they report, so the rate in
// the output is per entry.
constexpr int kEntries = 100000;

// Shows the window, adds the columns and pumps the pending events before returning, so that none
// of the set-up is left over for a timed part. The second column has to exist because FillOneByOne
// writes the text of column 1.
std::unique_ptr<Window> ShownWindow() {
  WindowSpec spec;
  spec.kind = WindowKind::Form;
  spec.name = "FrmUpdate";
  spec.units = Units::Pixels;
  spec.clientSize = {640, 480};
  spec.controls = {
      {.kind = ControlKind::ListBox, .name = "ListBlocked", .rect = {8, 8, 300, 200}},
      {.kind = ControlKind::ComboBox, .name = "ComboList", .rect = {320, 8, 300, 200}, .style = style::kDropDownList},
      {.kind = ControlKind::ComboBox, .name = "ComboEdit", .rect = {320, 40, 300, 200}},
      {.kind = ControlKind::ListView, .name = "ListRows", .rect = {8, 220, 612, 250}},
  };
  auto w = std::make_unique<Window>(spec);
  w->Show();
  w->Get<ListView>("ListRows").InsertColumn(0, "Fragment", 300);
  w->Get<ListView>("ListRows").InsertColumn(1, "Category", 200);
  platform::ui::wx::PumpPending();
  return w;
}

// Built on the first call and then shared by every benchmark of the run. That call comes before
// the timed loop but needs the windows that main asks for first.
Window& TheWindow() {
  static std::unique_ptr<Window> window = ShownWindow();
  return *window;
}

std::string Text(int i) { return "blocked.example/fragment/" + std::to_string(i); }

// A cast to the wrong kind gives null and is skipped, so one function serves list boxes, combo
// boxes and list views. Pumping here keeps the work of clearing out of the next measurement.
void Empty(Window& w, const char* name) {
  if (auto* list = dynamic_cast<ListControl*>(&w.At(name))) list->Clear();
  if (auto* view = dynamic_cast<ListView*>(&w.At(name))) view->DeleteAllItems();
  platform::ui::wx::PumpPending();
}

// Builds the entries with the clock stopped, so the time covers AddItems and the pump after it.
// Both vectors are moved from, which is why each iteration builds them anew.
void FillInOneCall(benchmark::State& state, const char* name) {
  Window& w = TheWindow();
  for (auto _ : state) {
    state.PauseTiming();
    Empty(w, name);
    std::vector<ListEntry> entries;
    std::vector<ListViewItem> rows;
    for (int i = 0; i < kEntries; ++i) {
      entries.push_back({Text(i), i});
      ListViewItem row;
      row.text = Text(i);
      row.subItems = {"Blocked"};
      rows.push_back(std::move(row));
    }
    state.ResumeTiming();
    if (auto* list = dynamic_cast<ListControl*>(&w.At(name))) list->AddItems(std::move(entries));
    if (auto* view = dynamic_cast<ListView*>(&w.At(name))) view->AddItems(std::move(rows));
    // Whatever the toolkit does about it before the user sees it counts too.
    platform::ui::wx::PumpPending();
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
}

// Unlike FillInOneCall, this makes each string with the clock running, so its cost is part of the
// result.
void FillOneByOne(benchmark::State& state, const char* name) {
  Window& w = TheWindow();
  for (auto _ : state) {
    state.PauseTiming();
    Empty(w, name);
    state.ResumeTiming();
    if (auto* list = dynamic_cast<ListControl*>(&w.At(name))) {
      for (int i = 0; i < kEntries; ++i) list->AddItem(Text(i), i);
    }
    if (auto* view = dynamic_cast<ListView*>(&w.At(name))) {
      // The text of column 1 goes to the row number that InsertItem returns.
      for (int i = 0; i < kEntries; ++i) view->SetItemText(view->InsertItem(i, Text(i)), 1, "Blocked");
    }
    platform::ui::wx::PumpPending();
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
}

}  // namespace

// The second argument names the run in the report and the third is the control's name in the form.
// Iterations(3) replaces the library's own choice of a count.
BENCHMARK_CAPTURE(FillInOneCall, ListBox, "ListBlocked")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(FillInOneCall, DropDownList, "ComboList")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(FillInOneCall, DropDownWithEdit, "ComboEdit")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(FillInOneCall, ListView, "ListRows")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(FillOneByOne, ListBox, "ListBlocked")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(FillOneByOne, DropDownList, "ComboList")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(FillOneByOne, DropDownWithEdit, "ComboEdit")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(FillOneByOne, ListView, "ListRows")->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
  // Has to come before any benchmark opens the window; without a display the exit code is 1.
  if (!UseRealWindows()) {
    std::fprintf(stderr, "ui_list_fill_benchmark: no display (run it under xvfb-run)\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
