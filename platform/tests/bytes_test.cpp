/*
 * Checks little-endian loads and stores, range checks and fixed-width strings on small stack
 * arrays. Stored values are examined byte by byte before being loaded back, so a store and a load
 * sharing the same wrong byte order would still fail. Offsets count bytes and need no alignment.
 */
#include "platform/core/bytes.h"

#include <array>
#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(Bytes, LittleEndianRoundTrip) {
  std::array<std::uint8_t, 16> buf{};
  StoreLe16(buf, 0, 0xAA55);
  StoreLe32(buf, 2, 0x12345678);
  StoreLe64(buf, 6, 0x0102030405060708ull);
  EXPECT_EQ(buf[0], 0x55);
  EXPECT_EQ(buf[1], 0xAA);
  EXPECT_EQ(buf[2], 0x78);
  EXPECT_EQ(buf[5], 0x12);
  EXPECT_EQ(buf[6], 0x08);
  EXPECT_EQ(buf[13], 0x01);
  EXPECT_EQ(LoadLe16(buf, 0), 0xAA55);
  EXPECT_EQ(LoadLe32(buf, 2), 0x12345678u);
  EXPECT_EQ(LoadLe64(buf, 6), 0x0102030405060708ull);
}

TEST(Bytes, AccessPastTheSpanThrows) {
  std::array<std::uint8_t, 4> buf{};
  EXPECT_THROW(LoadLe32(buf, 1), std::out_of_range);
  EXPECT_THROW(LoadLe16(buf, 3), std::out_of_range);
  EXPECT_THROW(Load8(buf, 4), std::out_of_range);
  // A wrapping sum would turn SIZE_MAX - 1 plus 4 into 2, which looks like it fits in the 4 bytes.
  EXPECT_THROW(StoreLe32(buf, SIZE_MAX - 1, 0), std::out_of_range);  // no wrap-around
  EXPECT_THROW(Slice(ConstBytes(buf), 2, 3), std::out_of_range);
  EXPECT_NO_THROW(LoadLe32(buf, 0));
  // Offset 4 is exactly the end, so an empty slice there is valid although Load8 at 4 throws.
  EXPECT_EQ(Slice(ConstBytes(buf), 4, 0).size(), 0u);
}

TEST(Bytes, FixedStringsStopAtZeroAndAtTheField) {
  std::array<std::uint8_t, 8> buf{'A', 'B', 0, 'C', 'D', 'E', 'F', 'G'};
  EXPECT_EQ(LoadFixedString(buf, 0, 8), "AB");
  EXPECT_EQ(LoadFixedString(buf, 3, 5), "CDEFG");  // no terminator: the field ends it
  StoreFixedString(buf, 0, 4, "WXYZ12", ' ');
  EXPECT_EQ(LoadFixedString(buf, 0, 4), "WXYZ");
  // Padding is part of the stored field: loading gives back the three spaces, since only a zero
  // byte ends the text early.
  StoreFixedString(buf, 4, 4, "q", ' ');
  EXPECT_EQ(LoadFixedString(buf, 4, 4), "q   ");
}

}  // namespace
}  // namespace platform
