/*
 * Checks money held as a 64-bit count of ten-thousandths, so "12.5" is 125000. Parsing, products
 * and conversions to whole numbers round halves to the even neighbour, and results outside the
 * range come back as an empty optional. Quotients stay exact in Ratio until the caller picks a
 * rounding.
 */
#include "platform/com/currency.h"

#include <gtest/gtest.h>

#include <limits>

namespace platform::com {
namespace {

// Meant for literals known to parse: value() throws on an empty optional, which fails the test.
Currency Cy(const char* text) { return Currency::Parse(text).value(); }

TEST(ComCurrency, ParseAndFormatHalvesToEven) {
  struct Case {
    const char* in;
    std::int64_t count;
    const char* out;
  };
  // 0.00005 is half a count and goes to 0, 0.00015 is one and a half and goes to 2. The slightly
  // larger 0.000050000000001 is above the half and goes to 1, so digits past the fifth decimal
  // must still count.
  for (auto c :
       {Case{"60", 600000, "60"}, Case{"12.5", 125000, "12.5"}, Case{"-0.0001", -1, "-0.0001"}, Case{"0.00005", 0, "0"},
        Case{"0.00015", 2, "0.0002"}, Case{"0.000050000000001", 1, "0.0001"}, Case{" 3 ", 30000, "3"}}) {
    auto v = Currency::Parse(c.in);
    ASSERT_TRUE(v.has_value()) << c.in;
    EXPECT_EQ(v->count, c.count) << c.in;
    EXPECT_EQ(v->ToString(), c.out) << c.in;
  }
  // The last text is all digits, but times 10000 it exceeds the largest 64-bit integer.
  for (const char* bad : {"", "-", "1e3", "12a", "922337203685478"}) EXPECT_FALSE(Currency::Parse(bad)) << bad;
}

TEST(ComCurrency, QuotientsAreExactRationalsRoundedOnce) {
  EXPECT_EQ(Ratio::Of(Cy("1"), Cy("3"))->ToCurrency()->count, 3333);
  EXPECT_EQ(Ratio::Of(Cy("2"), Cy("3"))->ToCurrency()->count, 6667);
  EXPECT_EQ(Ratio::Of(Cy("1500"), 255)->Round(), 6);  // 5.88
  EXPECT_EQ(Ratio::Of(Cy("1400"), 255)->Round(), 5);  // 5.49
  EXPECT_EQ(Ratio::Of(Cy("9.99"), Cy("10"))->Floor(), 0);
  // Floor goes towards minus infinity: -0.1 gives -1, where truncation would give 0.
  EXPECT_EQ(Ratio::Of(Cy("-1"), Cy("10"))->Floor(), -1);
  EXPECT_EQ(Ratio::Of(std::int64_t{5}, std::int64_t{2})->Round(), 2);
  EXPECT_EQ(Ratio::Of(std::int64_t{7}, std::int64_t{2})->Round(), 4);
  EXPECT_FALSE(Ratio::Of(Cy("1"), Cy("0")).has_value());
  // Both operands fit, but the quotient 9e18 would need a count of 9e22.
  EXPECT_FALSE(Ratio::Of(Cy("900000000000000"), Cy("0.0001"))->ToCurrency().has_value());
}

TEST(ComCurrency, ArithmeticIsExactAndReportsOverflow) {
  EXPECT_EQ(CyMulInt(Cy("0.3333"), 150)->ToString(), "49.995");
  EXPECT_EQ(CyMul(Cy("0.3333"), Cy("150"))->ToString(), "49.995");
  EXPECT_EQ(CyMul(Cy("0.0001"), Cy("0.5"))->count, 0);  // 0.00005 to even
  EXPECT_EQ(CyMul(Cy("0.0003"), Cy("0.5"))->count, 2);  // 0.00015 to even
  EXPECT_EQ(CyRound(Cy("12.5")), 12);
  EXPECT_EQ(CyRound(Cy("13.5")), 14);
  EXPECT_EQ(CyRound(Cy("-2.5")), -2);
  EXPECT_EQ(CyFloor(Cy("-0.5")), -1);
  const Currency max = Currency::FromCount(std::numeric_limits<std::int64_t>::max());
  EXPECT_FALSE(CyAdd(max, Cy("0.0001")));
  EXPECT_FALSE(CySub(Currency::FromCount(std::numeric_limits<std::int64_t>::min()), Cy("1")));
  EXPECT_FALSE(CyMulInt(max, 2));
  // The half rounds to the even 2147483648, one past the 32-bit maximum; the next case rounds down
  // and fits.
  EXPECT_FALSE(CyToLong(Cy("2147483647.5")));
  EXPECT_EQ(CyToLong(Cy("2147483646.5")), 2147483646);
  EXPECT_EQ(Currency::FromDouble(0.00005)->count, 0);
  EXPECT_EQ(Currency::FromDouble(-1.5)->count, -15000);
  EXPECT_FALSE(Currency::FromDouble(1e30));
  EXPECT_FALSE(Currency::FromInteger(std::numeric_limits<std::int64_t>::max()));
}

}  // namespace
}  // namespace platform::com
