/*
 * Shortens addresses for storage and tests them against the blocked fragments. Assign filters the
 * list and hands it to the automaton; Refuses then only searches, stopping at the first hit.
 */
#include "navigation_filter.h"

#include "address_form.h"

namespace zefa {

namespace {
constexpr std::string_view kHttp = "http://";
}  // namespace

std::string StoredAddress(std::string_view address) {
  if (address.substr(0, kHttp.size()) == kHttp) address.remove_prefix(kHttp.size());
  if (!address.empty() && address.back() == '/') address.remove_suffix(1);
  return std::string(address);
}

void BlockedMatcher::Assign(const std::vector<std::string>& blockedSites) {
  std::vector<std::string> fragments;
  fragments.reserve(blockedSites.size());
  for (const std::string& entry : blockedSites) {
    std::string fragment = FragmentTestString(entry);
    if (!fragment.empty()) fragments.push_back(std::move(fragment));
  }
  // Counted before the move, after which the vector's size cannot be relied on.
  active_ = fragments.size();
  automaton_.Build(std::move(fragments));
}

bool BlockedMatcher::Refuses(std::string_view address) const {
  if (automaton_.Empty()) return false;
  for (const std::string& test : AddressTestStrings(address)) {
    if (automaton_.OccursIn(test)) return true;
  }
  return false;
}

}  // namespace zefa
