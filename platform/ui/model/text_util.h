/*
 * Counts, cuts, decodes and compares UTF-8 text by telling lead bytes from continuation bytes,
 * without checking that the input is well formed. Counting and cutting use the same test for where
 * a character starts, so what FirstChars returns never counts more characters than its limit. The
 * two comparisons fold case one byte at a time with std::tolower.
 */
#pragma once
// UTF-8 helpers for the model: lengths and limits count characters, not bytes.
#include <cctype>
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/code_page.h"

namespace platform::ui::detail {

inline std::size_t CharCount(std::string_view s) {
  std::size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

// The first `chars` characters of s.
inline std::string FirstChars(std::string_view s, std::size_t chars) {
  std::size_t i = 0, n = 0;
  while (i < s.size()) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
      if (n == chars) break;
      ++n;
    }
    ++i;
  }
  return std::string(s.substr(0, i));
}

inline void DropLastChar(std::string& s) {
  while (!s.empty()) {
    unsigned char c = static_cast<unsigned char>(s.back());
    s.pop_back();
    if ((c & 0xC0) != 0x80) break;
  }
}

using platform::AppendUtf8;

// Decodes one character at s[i] and advances i; malformed bytes come out as themselves.
inline char32_t NextChar(std::string_view s, std::size_t& i) {
  unsigned char c = static_cast<unsigned char>(s[i++]);
  // The lead byte tells how many bytes follow: E2 82 AC starts with 2 from E2, takes six bits from
  // each of the others and gives 0x20AC. The loop also ends with s, so a sequence cut short gives
  // what was read so far.
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
  char32_t v = extra == 3 ? (c & 0x07) : extra == 2 ? (c & 0x0F) : extra == 1 ? (c & 0x1F) : c;
  for (int k = 0; k < extra && i < s.size(); ++k) v = (v << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  return v;
}

inline bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

inline int CompareNoCase(std::string_view a, std::string_view b) {
  std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    int x = std::tolower(static_cast<unsigned char>(a[i])), y = std::tolower(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

}  // namespace platform::ui::detail
