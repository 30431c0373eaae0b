/*
 * Turns dotted address text into a 32-bit number in network byte order, and back. Reading accepts
 * one to four parts, each in decimal, octal or hexadecimal, and works in host order until the
 * final swap; a malformed or too large part gives INADDR_NONE. Writing gives four decimal parts.
 */
#include "platform/sockets.h"

#include <array>

namespace platform {

namespace {

// One part of an address: decimal, octal (leading 0) or hexadecimal (0x).
bool ParsePart(std::string_view text, std::uint64_t& value) {
  if (text.empty()) return false;
  unsigned base = 10;
  std::size_t i = 0;
  if (text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    i = 2;
    if (i == text.size()) return false;
  } else if (text[0] == '0') {
    // A lone 0 also lands here and reads as zero; 08 fails, because 8 is not below the base.
    base = 8;
  }
  value = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    unsigned d;
    if (c >= '0' && c <= '9')
      d = static_cast<unsigned>(c - '0');
    else if (c >= 'a' && c <= 'f')
      d = static_cast<unsigned>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F')
      d = static_cast<unsigned>(c - 'A' + 10);
    else
      return false;
    if (d >= base) return false;
    value = value * base + d;
    // Checked after each digit, so the 64-bit value cannot wrap however long the text is.
    if (value > 0xFFFFFFFFull) return false;
  }
  return true;
}

}  // namespace

std::uint32_t inet_addr(std::string_view text) {
  std::array<std::uint64_t, 4> parts{};
  std::size_t count = 0;
  std::size_t start = 0;
  for (;;) {
    std::size_t dot = text.find('.', start);
    std::string_view part = text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    // A fifth part is refused here, and so is an empty one, as in "1..2" or after a trailing dot.
    if (count == parts.size() || !ParsePart(part, parts[count])) return INADDR_NONE;
    ++count;
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  // The last part fills the bytes the others leave.
  const std::uint64_t lastLimit[] = {0xFFFFFFFFull, 0xFFFFFFull, 0xFFFFull, 0xFFull};
  for (std::size_t i = 0; i + 1 < count; ++i)
    if (parts[i] > 0xFF) return INADDR_NONE;
  // "127.1" has two parts, so the last may reach 0xFFFFFF; the result is 0x7F000001, that is
  // 127.0.0.1.
  if (parts[count - 1] > lastLimit[count - 1]) return INADDR_NONE;
  std::uint32_t host = static_cast<std::uint32_t>(parts[count - 1]);
  for (std::size_t i = 0; i + 1 < count; ++i) host |= static_cast<std::uint32_t>(parts[i]) << (24 - 8 * i);
  return HostToNetwork32(host);
}

std::string inet_ntoa(std::uint32_t address) {
  std::uint32_t host = NetworkToHost32(address);
  std::string text;
  // The shift has to be signed: the loop ends when it drops to -8.
  for (int shift = 24; shift >= 0; shift -= 8) {
    if (!text.empty()) text += '.';
    text += std::to_string((host >> shift) & 0xFF);
  }
  return text;
}

}  // namespace platform
