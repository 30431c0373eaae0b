#pragma once
// The rules by which the browser window decides whether a navigation may be
// opened, and how visited addresses are stored.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "substring_automaton.h"

namespace zefa {

// An address as "Lists" stores it: less a leading "http://" and one trailing "/".
std::string StoredAddress(std::string_view address);

// "Lists" holds at most this many characters per field, as does "Blocked
// Sites" per fragment.
inline constexpr std::size_t kListsFieldLimit = 255;
// Characters, not bytes, count against the limit (UTF-8 text).
inline std::size_t CharacterCount(std::string_view text) {
  std::size_t count = 0;
  for (unsigned char c : text) count += (c & 0xC0) != 0x80 ? 1 : 0;
  return count;
}

// The blocked address fragments, prepared for matching: each fragment and each
// tested address are brought into the normal form of address_form.h, and a
// fragment matches when it occurs anywhere in one of the address's test
// strings. A fragment that is empty in that form (an empty value, "www."
// alone, "http://" alone) takes no part, since it would match every address.
// The fragments are built into one automaton when the list is assigned, so a
// test costs the same for ten fragments as for a million.
class BlockedMatcher {
 public:
  void Assign(const std::vector<std::string>& blockedSites);
  // True when a fragment occurs in the web address `address`; addresses that
  // are not web addresses have no test string and are refused by none.
  bool Refuses(std::string_view address) const;
  std::size_t ActiveCount() const { return active_; }

 private:
  SubstringAutomaton automaton_;
  std::size_t active_ = 0;
};

}  // namespace zefa
