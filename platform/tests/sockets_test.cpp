/*
 * Runs inet_addr and inet_ntoa over tables of texts, valid and refused. Expected addresses stand
 * in host order, so results go through NetworkToHost32 before they are compared. The second test
 * feeds one function into the other.
 */
#include "platform/sockets.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(SocketsTest, AddressFormsAndTheirRefusals) {
  struct Row {
    const char* text;
    std::uint32_t host;  // INADDR_NONE for a refused text
  };
  // The last part fills all the bytes left over: in "10.65536" it has 24 bits, so 65536 = 0x010000
  // gives 0x0A010000, while 16777216 needs a 25th bit and is refused. A leading 0 means octal.
  const Row rows[] = {
      {"192.168.0.1", 0xC0A80001u},   {"10.0.1.0", 0x0A000100u},   {"0.0.0.0", 0u},
      {"255.255.255.0", 0xFFFFFF00u}, {"10.1.2", 0x0A010002u},     {"10.65536", 0x0A010000u},
      {"10.65535", 0x0A00FFFFu},      {"3232235521", 0xC0A80001u}, {"0x7f.1", 0x7F000001u},
      {"010.0.0.1", 0x08000001u},     {"", INADDR_NONE},           {"1.2.3.4.5", INADDR_NONE},
      {"256.1.1.1", INADDR_NONE},     {"1.2.3.", INADDR_NONE},     {"1..2", INADDR_NONE},
      {"1.2.3.4x", INADDR_NONE},      {"08.1.1.1", INADDR_NONE},   {"0x", INADDR_NONE},
      {"4294967296", INADDR_NONE},    {" 1.2.3.4", INADDR_NONE},   {"10.16777216", INADDR_NONE},
      {"1.2.65536", INADDR_NONE},
  };
  for (const auto& r : rows) {
    std::uint32_t got = inet_addr(r.text);
    EXPECT_EQ(got == INADDR_NONE ? INADDR_NONE : NetworkToHost32(got), r.host) << '"' << r.text << '"';
  }
  // Network order is the order of the bytes in memory on the 32-bit program.
  EXPECT_EQ(inet_addr("1.2.3.4"), 0x04030201u);
}

TEST(SocketsTest, DottedFormRoundTrips) {
  for (const char* text : {"0.0.0.0", "192.168.1.255", "255.255.255.255", "10.0.0.1"})
    EXPECT_EQ(inet_ntoa(inet_addr(text)), text);
  EXPECT_EQ(inet_ntoa(HostToNetwork32(0xC0A80100u)), "192.168.1.0");
}

}  // namespace
}  // namespace platform
