#pragma once
// The address conversions of the sockets library. An IPv4 address in network
// byte order is the 32-bit value a 32-bit little-endian program sees for the
// four bytes in address order: "1.2.3.4" is 0x04030201 whatever the host.
//
// inet_addr takes the classic forms: "a.b.c.d", "a.b.c" (c is 16 bits),
// "a.b" (b is 24 bits) and "a" (32 bits), each part decimal, octal with a
// leading 0 or hexadecimal with 0x; anything else (an empty text, a part too
// large, a stray character) gives INADDR_NONE, which is also the value of
// "255.255.255.255".

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

inline constexpr std::uint32_t INADDR_NONE = 0xFFFFFFFFu;
inline constexpr std::uint32_t INADDR_ANY = 0;

std::uint32_t inet_addr(std::string_view text);
// The dotted form of an address in network byte order.
std::string inet_ntoa(std::uint32_t address);

// Between network and host byte order (the host being the 32-bit little-endian program).
constexpr std::uint32_t NetworkToHost32(std::uint32_t v) {
  return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}
constexpr std::uint32_t HostToNetwork32(std::uint32_t v) { return NetworkToHost32(v); }

}  // namespace platform
