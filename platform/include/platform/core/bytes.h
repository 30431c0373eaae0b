#pragma once
// Little-endian loads and stores over byte spans. Every access is bounds-checked:
// an offset that would run past the span throws std::out_of_range, so a record
// read from a disk or a file can never make the program read or write beyond its
// buffer. Callers that parse outside data check lengths first and treat the
// exception as a programming error.

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

using Bytes = std::span<std::uint8_t>;
using ConstBytes = std::span<const std::uint8_t>;

namespace detail {
[[noreturn]] [[gnu::noinline, gnu::cold]] inline void ThrowOutOfRange(std::size_t spanSize, std::size_t offset,
                                                                      std::size_t width) {
  throw std::out_of_range("byte access at " + std::to_string(offset) + "+" + std::to_string(width) + " beyond " +
                          std::to_string(spanSize) + " bytes");
}
inline void CheckRange(std::size_t spanSize, std::size_t offset, std::size_t width) {
  if (offset > spanSize || width > spanSize - offset) [[unlikely]]
    ThrowOutOfRange(spanSize, offset, width);
}
}  // namespace detail

inline std::uint8_t Load8(ConstBytes s, std::size_t off) {
  detail::CheckRange(s.size(), off, 1);
  return s[off];
}
inline std::uint16_t LoadLe16(ConstBytes s, std::size_t off) {
  detail::CheckRange(s.size(), off, 2);
  return static_cast<std::uint16_t>(s[off] | (s[off + 1] << 8));
}
inline std::uint32_t LoadLe32(ConstBytes s, std::size_t off) {
  detail::CheckRange(s.size(), off, 4);
  return static_cast<std::uint32_t>(s[off]) | (static_cast<std::uint32_t>(s[off + 1]) << 8) |
         (static_cast<std::uint32_t>(s[off + 2]) << 16) | (static_cast<std::uint32_t>(s[off + 3]) << 24);
}
inline std::uint64_t LoadLe64(ConstBytes s, std::size_t off) {
  return static_cast<std::uint64_t>(LoadLe32(s, off)) | (static_cast<std::uint64_t>(LoadLe32(s, off + 4)) << 32);
}

inline void Store8(Bytes s, std::size_t off, std::uint8_t v) {
  detail::CheckRange(s.size(), off, 1);
  s[off] = v;
}
inline void StoreLe16(Bytes s, std::size_t off, std::uint16_t v) {
  detail::CheckRange(s.size(), off, 2);
  s[off] = static_cast<std::uint8_t>(v);
  s[off + 1] = static_cast<std::uint8_t>(v >> 8);
}
inline void StoreLe32(Bytes s, std::size_t off, std::uint32_t v) {
  detail::CheckRange(s.size(), off, 4);
  for (int i = 0; i < 4; ++i) s[off + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline void StoreLe64(Bytes s, std::size_t off, std::uint64_t v) {
  StoreLe32(s, off, static_cast<std::uint32_t>(v));
  StoreLe32(s, off + 4, static_cast<std::uint32_t>(v >> 32));
}

// A checked sub-span: [off, off + len) must lie inside s.
inline ConstBytes Slice(ConstBytes s, std::size_t off, std::size_t len) {
  detail::CheckRange(s.size(), off, len);
  return s.subspan(off, len);
}
inline Bytes Slice(Bytes s, std::size_t off, std::size_t len) {
  detail::CheckRange(s.size(), off, len);
  return s.subspan(off, len);
}

// A fixed-width character field: the text up to the first zero byte, never past the field.
inline std::string LoadFixedString(ConstBytes s, std::size_t off, std::size_t width) {
  ConstBytes field = Slice(s, off, width);
  std::size_t n = 0;
  while (n < field.size() && field[n] != 0) ++n;
  return std::string(reinterpret_cast<const char*>(field.data()), n);
}
// Writes text into a fixed-width field, cut to the field and padded with `pad`.
inline void StoreFixedString(Bytes s, std::size_t off, std::size_t width, std::string_view text, std::uint8_t pad = 0) {
  Bytes field = Slice(s, off, width);
  for (std::size_t i = 0; i < width; ++i) field[i] = i < text.size() ? static_cast<std::uint8_t>(text[i]) : pad;
}

}  // namespace platform
