// Zefa's navigation filter: the normal form of any address and fragment, the
// stored form of visited addresses and the matching of blocked fragments. The
// automaton must refuse exactly the addresses in whose test strings a plain
// search finds a fragment's test string.
//
// Input: the address, then the blocked fragments one a line.

#include <algorithm>

#include "address_form.h"
#include "fuzz_support.h"
#include "navigation_filter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto parts = fuzz::SplitParts(fuzz::AsText(data, size), 2);
  std::vector<std::string> blocked;
  for (std::size_t start = 0; start < parts[1].size();) {
    std::size_t end = std::min(parts[1].find('\n', start), parts[1].size());
    blocked.emplace_back(parts[1].substr(start, end - start));
    start = end + 1;
  }
  zefa::BlockedMatcher matcher;
  matcher.Assign(blocked);
  fuzz::Check(matcher.ActiveCount() <= blocked.size(), "more active fragments than blocked sites");

  const std::vector<std::string> tests = zefa::AddressTestStrings(parts[0]);
  bool found = false;
  for (const auto& site : blocked) {
    const std::string fragment = zefa::FragmentTestString(site);
    if (fragment.empty()) continue;
    for (const std::string& t : tests) found = found || t.find(fragment) != std::string::npos;
  }
  fuzz::Check(matcher.Refuses(parts[0]) == found, "the automaton and a plain search disagree");

  std::string stored = zefa::StoredAddress(parts[0]);
  fuzz::Check(stored.size() <= parts[0].size(), "a stored address grew");
  return 0;
}
