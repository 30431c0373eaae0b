// Speed of the two steps that run at every navigation: the blocked-list test
// (10,000 fragments) and the history step over a "Lists" table of 100,000 rows.
// Each should stay well under 1 ms.
#include <benchmark/benchmark.h>

#include "navigation_filter.h"
#include "site_database.h"
#include "test_database.h"

namespace {

void BM_BeforeNavigateFilter(benchmark::State& state) {
  std::vector<std::string> blocked;
  for (int i = 0; i < 10000; ++i) blocked.push_back("www.blocked-site-" + std::to_string(i) + ".example");
  zefa::BlockedMatcher matcher;
  matcher.Assign(blocked);
  const std::string address = "https://www.allowed-site.example/some/path/to/a/page.html?query=value&more=1";
  for (auto _ : state) {
    bool refused = matcher.Refuses(zefa::FilterTestString(address));
    benchmark::DoNotOptimize(refused);
  }
}
BENCHMARK(BM_BeforeNavigateFilter)->Unit(benchmark::kMicrosecond);

void BM_HistoryStep(benchmark::State& state) {
  zefa::testing::TempSiteDatabase temp;
  std::vector<std::vector<std::string>> rows;
  for (int i = 0; i < 100000; ++i) {
    rows.push_back({i % 3 ? "H" : "A", "Page title " + std::to_string(i), "site" + std::to_string(i) + ".example/page"});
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

}  // namespace

BENCHMARK_MAIN();
