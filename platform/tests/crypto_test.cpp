/*
 * Checks password hashing, recognition of stored hashes and the comparison of equal strings.
 */
#include "platform/crypto.h"

#include <gtest/gtest.h>

namespace platform::crypto {
namespace {

TEST(CryptoTest, HashVerifiesOnlyTheExactPassword) {
  std::optional<std::string> hash = HashPassword("Zefa pass");
  ASSERT_TRUE(hash.has_value());
  EXPECT_TRUE(IsPasswordHash(*hash));
  EXPECT_TRUE(VerifyPassword(*hash, "Zefa pass"));
  // Near misses in case, in leading or trailing spaces and in length, plus the empty password:
  // input is compared as given, without trimming or folding.
  for (const char* wrong : {"zefa pass", "Zefa pass ", " Zefa pass", "Zefa", ""}) {
    EXPECT_FALSE(VerifyPassword(*hash, wrong)) << wrong;
  }
  // Salted: the same password never gives the same text twice.
  EXPECT_NE(*HashPassword("Zefa pass"), *hash);
}

TEST(CryptoTest, PlainValuesAreNotHashes) {
  for (const char* plain : {"zefa", "$argon2i$v=19$m=1,t=1,p=1$x$y", "", "$argon2id"}) {
    EXPECT_FALSE(IsPasswordHash(plain)) << plain;
    // A stored value that is not a hash matches nothing, not even itself, so there is no fallback
    // to comparing plain text.
    EXPECT_FALSE(VerifyPassword(plain, plain)) << plain;
  }
}

TEST(CryptoTest, ConstantTimeEquals) {
  EXPECT_TRUE(ConstantTimeEquals("zefa", "zefa"));
  EXPECT_TRUE(ConstantTimeEquals("", ""));
  EXPECT_FALSE(ConstantTimeEquals("zefa", "Zefa"));
  // Texts of different length are unequal even when one begins with the other.
  EXPECT_FALSE(ConstantTimeEquals("zefa", "zefa "));
  EXPECT_FALSE(ConstantTimeEquals("zefa", ""));
}

}  // namespace
}  // namespace platform::crypto
