// Zefa's navigation filter: the test string of any address, the stored form
// of visited addresses and the matching of blocked fragments. A fragment on
// the blocked list refuses every address that holds it, in any letter case.
//
// Input: the address, then the blocked fragments one a line.

#include <algorithm>
#include <cctype>

#include "fuzz_support.h"
#include "navigation_filter.h"

namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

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

  std::string test = zefa::FilterTestString(parts[0]);
  matcher.Refuses(test);
  std::string stored = zefa::StoredAddress(parts[0]);
  fuzz::Check(stored.size() <= parts[0].size(), "a stored address grew");

  for (const auto& site : blocked) {
    std::string fragment = Lower(site);
    if (fragment.rfind("www.", 0) == 0) fragment.erase(0, 4);
    if (fragment.empty()) continue;
    std::string holding = "x" + fragment + "y";
    fuzz::Check(matcher.Refuses(holding), "an address holding a blocked fragment is let through");
    std::string upper = holding;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    fuzz::Check(matcher.Refuses(upper), "a blocked fragment in upper case is let through");
  }
  return 0;
}
