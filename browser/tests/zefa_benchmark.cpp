// Speed of the steps that run at every navigation: the blocked-list test of
// one address against 10,000, 100,000 and 1,000,000 fragments (goal: under
// 1 ms at 1,000,000), the building of that list when it changes, and the
// history step over a "Lists" table of 100,000 rows; and the data manager's
// "Edit blocked sites" with 10,004 and 100,000 fragments (its list opens at
// once).
#include <benchmark/benchmark.h>

#include "frm_update.h"
#include "frm_zefa.h"
#include "navigation_filter.h"
#include "platform/files.h"
#include "platform/machine.h"
#include "platform/ui/headless.h"
#include "site_database.h"
#include "test_database.h"

namespace {

// Fragments as administrators type them: whole host names, parts of names and
// folders, some with "www." or a scheme in front.
std::vector<std::string> Fragments(std::int64_t count) {
  std::vector<std::string> blocked;
  blocked.reserve(static_cast<std::size_t>(count));
  for (std::int64_t i = 0; i < count; ++i) {
    switch (i % 4) {
      case 0: blocked.push_back("www.blocked-site-" + std::to_string(i) + ".example"); break;
      case 1: blocked.push_back("http://games" + std::to_string(i) + ".example/"); break;
      case 2: blocked.push_back("/hidden-folder-" + std::to_string(i) + "/"); break;
      default: blocked.push_back("chat" + std::to_string(i * 7919 % 1000003)); break;
    }
  }
  return blocked;
}

void BM_BeforeNavigateFilter(benchmark::State& state) {
  zefa::BlockedMatcher matcher;
  matcher.Assign(Fragments(state.range(0)));
  // An address that passes: every byte of it is looked at.
  const std::string address =
      "https://www.allowed-site.example/some/path/to/a/page.html?query=value&more=1&%66older=%2Fx";
  for (auto _ : state) {
    bool refused = matcher.Refuses(address);
    benchmark::DoNotOptimize(refused);
  }
}
BENCHMARK(BM_BeforeNavigateFilter)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

void BM_BeforeNavigateFilterRefused(benchmark::State& state) {
  zefa::BlockedMatcher matcher;
  matcher.Assign(Fragments(state.range(0)));
  const std::string address = "http://www.GAMES" + std::to_string(state.range(0) - 3) + ".example/index.html";
  for (auto _ : state) {
    bool refused = matcher.Refuses(address);
    if (!refused) state.SkipWithError("the blocked address was not refused");
    benchmark::DoNotOptimize(refused);
  }
}
BENCHMARK(BM_BeforeNavigateFilterRefused)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// Runs at start-up and each time the data manager changed the list.
void BM_BuildBlockedList(benchmark::State& state) {
  const std::vector<std::string> blocked = Fragments(state.range(0));
  for (auto _ : state) {
    zefa::BlockedMatcher matcher;
    matcher.Assign(blocked);
    benchmark::DoNotOptimize(matcher.ActiveCount());
  }
}
BENCHMARK(BM_BuildBlockedList)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_HistoryStep(benchmark::State& state) {
  zefa::testing::TempSiteDatabase temp;
  std::vector<std::vector<std::string>> rows;
  for (int i = 0; i < 100000; ++i) {
    rows.push_back(
        {i % 3 ? "H" : "A", "Page title " + std::to_string(i), "site" + std::to_string(i) + ".example/page"});
  }
  temp.AddRows(zefa::table::Lists, rows);
  {
    platform::dao::Database db = temp.Open();
    zefa::EnsureSiteDatabaseIndexes(db);
  }
  // A page seen before: the step finds it and adds nothing, as on most navigations.
  for (auto _ : state) {
    platform::dao::Database db = temp.Open();
    bool found = zefa::HistoryStep(db, "site99998.example/page", "Page title 99998");
    db.Close();
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_HistoryStep)->Unit(benchmark::kMicrosecond);

// The blocked list read as the start-up and the data manager read it.
void BM_ReadBlockedList(benchmark::State& state) {
  zefa::testing::TempSiteDatabase temp;
  std::vector<std::vector<std::string>> rows;
  for (const std::string& fragment : Fragments(state.range(0))) rows.push_back({fragment});
  temp.AddRows(zefa::table::BlockedSites, rows);
  for (auto _ : state) {
    platform::dao::Database db = temp.Open();
    std::vector<std::string> read = zefa::LoadBlockedSites(db);
    db.Close();
    benchmark::DoNotOptimize(read.size());
  }
}
BENCHMARK(BM_ReadBlockedList)->Arg(10004)->Arg(100000)->Unit(benchmark::kMillisecond);

// The task's set-up, as a click on its option button runs it: the blocked
// list read from the site database and put into the window's list.
void BM_EditBlockedSitesTask(benchmark::State& state) {
  zefa::testing::TempSiteDatabase temp;
  std::vector<std::vector<std::string>> rows;
  for (const std::string& fragment : Fragments(state.range(0))) rows.push_back({fragment});
  temp.AddRows(zefa::table::BlockedSites, rows);
  platform::Machine::LoadFromText("", temp.Folder());
  const std::string folder = *platform::WindowsPathOf(temp.Folder());
  platform::ui::headless::HeadlessHost host;
  zefa::FrmZEFA browser(folder.substr(0, folder.size() - (folder.back() == '\\' ? 1 : 0)));
  zefa::FrmUpdate manager(browser);
  host.ExpectWindow("FrmUpdate", [&](platform::ui::headless::User& u) {
    for (auto _ : state) manager.OptionUpdate_Click(zefa::task::BlockedSites);
    if (u.Get<platform::ui::ComboBox>("ComboUpdateURL").ListCount() != state.range(0)) {
      state.SkipWithError("the list is not complete");
    }
    u.Close();
  });
  manager.Show(nullptr);
  platform::Machine::Reset();
}
BENCHMARK(BM_EditBlockedSitesTask)->Arg(10004)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
