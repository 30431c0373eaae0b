#pragma once
// Small text helpers shared by the object model's parsers.

#include <cctype>
#include <string_view>

namespace platform::com::detail {

inline std::string_view TrimSpaces(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

}  // namespace platform::com::detail
