/*
 * Pins how passwords are turned into bytes and how those bytes seal two things: the setup password
 * kept in a drive block and the 17 protected bytes of a menu item. A password of up to eight
 * characters is padded with zeros and drives a byte stream that is XORed into a buffer, so
 * applying the same stream again unseals it. Literal values fix the stream, and the sealing tests
 * then work out their expected bytes from it. Setup password tests go through the global drive
 * blocks and need the fixture; item tests work on a local item alone.
 */
#include "password_seal.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "memory_disks.h"
#include "vantor_install.h"

namespace vtsetup {
namespace {

// The buffer starts as zeros, so the XOR leaves the bare derived bytes. The password must have at
// most eight characters, because the optional is dereferenced unchecked.
std::vector<std::uint8_t> Derived(std::string_view password, std::size_t n) {
  std::vector<std::uint8_t> bytes(n);
  HashPassword(*PasswordToBytes(password), bytes.data(), n);
  return bytes;
}

std::string Hex(const std::vector<std::uint8_t>& bytes) {
  std::string s;
  // Two digits and the terminating zero.
  char two[3];
  for (std::uint8_t b : bytes) {
    std::snprintf(two, sizeof two, "%02x", b);
    s += two;
  }
  return s;
}

TEST(HashPassword, GoldenBytes) {
  // The boot program derives the same bytes; these pin the scrambler.
  EXPECT_EQ(Hex(Derived("secret", 17)), "cbaf8ceb736453f5f8d3cc162633040140");
  // Even the empty password derives bytes that are not all zero, so "no password" has to be a case
  // of its own in the sealing code.
  EXPECT_EQ(Hex(Derived("", 8)), "00bfbfb82a00e678");
  EXPECT_EQ(Hex(Derived("12345678", 8)), "5e5b7b1678a70f28");
}

// Setup passwords take 8 bytes of the stream and items 17. The shorter result must be a prefix of
// the longer one.
TEST(HashPassword, ByteKDoesNotDependOnTheLength) {
  for (std::string_view p : {"a", "secret", "12345678"}) {
    std::vector<std::uint8_t> eight = Derived(p, 8);
    for (std::size_t n : {10u, 17u}) {
      std::vector<std::uint8_t> longer = Derived(p, n);
      EXPECT_TRUE(std::equal(eight.begin(), eight.end(), longer.begin())) << p << " " << n;
    }
  }
  // It XORs into what the buffer holds.
  std::vector<std::uint8_t> buffer(8, 0xFF);
  HashPassword(*PasswordToBytes("secret"), buffer.data(), buffer.size());
  std::vector<std::uint8_t> plain = Derived("secret", 8);
  for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(buffer[i], plain[i] ^ 0xFF);
}

TEST(PasswordBytes, CharactersThenZeros) {
  EXPECT_EQ(*PasswordToBytes("abc"), (PasswordBytes{'a', 'b', 'c', 0, 0, 0, 0, 0}));
  EXPECT_EQ(*PasswordToBytes("abcdefgh"), (PasswordBytes{'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'}));
  EXPECT_EQ(*PasswordToBytes(""), PasswordBytes{});
  // Nine characters give no value at all; they are not cut to eight.
  EXPECT_FALSE(PasswordToBytes("abcdefghi"));
}

class SetupPasswordTest : public ::testing::Test {
 protected:
  // The drive blocks are global, so they are reset before and after each test. Only drives 0 and 1
  // exist here, which the absent-drive check relies on.
  void SetUp() override {
    ResetDriveBlocks();
    disks.Add(0);
    disks.Add(1);
    CDriveBlockUser user;
  }
  void TearDown() override { ResetDriveBlocks(); }
  // Must stay declared before disks, whose initialiser uses its path.
  fixtures::TempFolder folder;
  testing::MemoryDisks disks{folder.Path()};
};

TEST_F(SetupPasswordTest, SealingThenVerifying) {
  SealedSetupPassword sealed = *SealSetupPassword("Secret1");
  std::vector<std::uint8_t> expected = Derived("Secret1", 8);
  PasswordBytes plain = *PasswordToBytes("Secret1");
  // "Secret1" has seven characters, so the last sealed byte is 0 XOR the derived byte.
  for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(sealed[i], plain[i] ^ expected[i]);
  g_DriveBlocks[1].setupPassword = sealed;
  struct Case {
    std::string_view typed;
    int result;
  };
  // Wrong in turn by letter case, one character short, one too many, empty, and nine characters,
  // which cannot be turned into bytes and still count as a plain mismatch.
  const Case cases[] = {{"Secret1", 0}, {"secret1", 1}, {"Secret", 1}, {"Secret12", 1}, {"", 1}, {"Secret1xx", 1}};
  for (const Case& c : cases) EXPECT_EQ(VerifySetupPassword(c.typed, 1), c.result) << c.typed;
  EXPECT_EQ(VerifySetupPassword("Secret1", 2), 1);  // an absent drive has nothing to compare with
  // Eight characters use every byte.
  EXPECT_NE(*SealSetupPassword("abcdefgh"), *SealSetupPassword("abcdefgi"));
  EXPECT_FALSE(SealSetupPassword("abcdefghi"));
}

// An empty password seals to zeros instead of to its derived bytes. A block without a setup
// password therefore accepts the empty one, and the drive search answers -1.
TEST_F(SetupPasswordTest, EmptyPasswordIsNone) {
  EXPECT_EQ(*SealSetupPassword(""), SealedSetupPassword{});
  EXPECT_EQ(VerifySetupPassword("", 0), 0);
  EXPECT_FALSE(HasSetupPassword(g_DriveBlocks[0]));
  EXPECT_EQ(FindSetupPasswordDrive(), -1);
}

// ---------------------------------------------------------------------------

OSDB_ENTRY SplitItem() {
  OSDB_ENTRY item;
  item.SetName("Win NT split");
  item.method = METHOD_SPLIT;
  item.flags = 2;
  item.sealHead = 0x5C;
  item.start = 63;
  item.SetSplitSuffix('1', '3');
  item.sealBody[12] = 0xA5;  // carried unchanged
  return item;
}

TEST(ItemPassword, SealedFormGoldenBytes) {
  OSDB_ENTRY item = SplitItem();
  ASSERT_TRUE(SetItemPassword(item, LoadProtectedBytes(item), "pw"));
  std::array<std::uint8_t, OSDB_ENTRY_SIZE> bytes{};
  item.Store(bytes);
  // The protected bytes are not adjacent in the stored item: the head is byte 19 and the body
  // bytes 28 to 43, with start and offset between them.
  std::vector<std::uint8_t> sealed = {bytes[19]};
  sealed.insert(sealed.end(), bytes.begin() + 28, bytes.end());
  EXPECT_EQ(Hex(sealed), "e7d125421d73f33805fa0cf456379ec06c");
  // Sealed means P XOR the derived bytes of the password.
  std::vector<std::uint8_t> derived = Derived("pw", 17);
  // The first sealed byte is 0xE7, which is 0x5C XOR 0xBB. The password's own characters are
  // sealed at 1 to 8, and the split suffix follows at 9.
  EXPECT_EQ(sealed[0], 0x5C ^ derived[0]);
  EXPECT_EQ(sealed[1], 'p' ^ derived[1]);
  EXPECT_EQ(sealed[9], '1' ^ derived[9]);
  // The rest of the item is not touched.
  EXPECT_EQ(item.start, 63u);
  EXPECT_EQ(item.flags, 2);
}

TEST(ItemPassword, SetCheckChangeAndRemove) {
  const OSDB_ENTRY original = SplitItem();
  OSDB_ENTRY item = original;
  EXPECT_FALSE(item.HasPassword());
  ASSERT_TRUE(SetItemPassword(item, LoadProtectedBytes(item), "Pa55"));
  EXPECT_TRUE(item.HasPassword());
  EXPECT_NE(item.SplitSuffix(), original.SplitSuffix());  // readable only with the password

  ProtectedBytes out;
  // "Pa55Pa55" would pass if the password were repeated to fill eight characters instead of padded
  // with zeros.
  for (std::string_view wrong : {"pa55", "Pa5", "Pa555", "", "Pa55Pa55"}) {
    EXPECT_EQ(VerifyItemPassword(wrong, item, out), 1) << wrong;
    // A failed check hands out no unsealed bytes.
    EXPECT_EQ(out, ProtectedBytes{});
  }
  ASSERT_EQ(VerifyItemPassword("Pa55", item, out), 0);
  EXPECT_EQ(out[0], 0x5C);
  EXPECT_EQ(out[9], '1');
  EXPECT_EQ(out[10], '3');

  // Changing it: unseal with the old one, seal with the new one.
  ASSERT_TRUE(SetItemPassword(item, out, "new"));
  EXPECT_EQ(VerifyItemPassword("Pa55", item, out), 1);
  ASSERT_EQ(VerifyItemPassword("new", item, out), 0);
  // Removing it gives the item its former protected bytes.
  ASSERT_TRUE(SetItemPassword(item, out, ""));
  EXPECT_FALSE(item.HasPassword());
  // Equality covers the password bytes too, so removal has to leave them zero as they were in the
  // original.
  EXPECT_TRUE(item == original);

  // A password longer than 8 characters is refused and changes nothing.
  EXPECT_FALSE(SetItemPassword(item, LoadProtectedBytes(item), "123456789"));
  EXPECT_TRUE(item == original);
  EXPECT_EQ(VerifyItemPassword("123456789", item, out), 1);
}

}  // namespace
}  // namespace vtsetup
