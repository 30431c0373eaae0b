#pragma once
// The rules by which the browser window decides whether a followed link or a
// typed address may be opened, and how visited addresses are stored.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zefa {

// The part of an address the filter looks at: the address less its "http://"
// or "https://" scheme (either in any letter case) and less one trailing "/".
// Any other address (a blank page, another scheme) gives an empty text.
std::string FilterTestString(std::string_view address);

// An address as "Lists" stores it: less a leading "http://" and one trailing "/".
std::string StoredAddress(std::string_view address);

// "Lists" holds at most this many characters per field.
inline constexpr std::size_t kListsFieldLimit = 255;

// The blocked address fragments, prepared for matching. A fragment matches
// anywhere in the test string, without regard to ASCII letter case (host names
// are case-insensitive and the web engine reports them in lower case); a
// leading "www." is ignored; a fragment that is empty after that takes no part,
// since it would match every address.
class BlockedMatcher {
 public:
  void Assign(const std::vector<std::string>& blockedSites);
  bool Refuses(std::string_view testString) const;
  std::size_t ActiveCount() const { return fragments_.size(); }

 private:
  std::vector<std::string> fragments_;  // lower case, without "www."
};

}  // namespace zefa
