#pragma once
// CURRENCY: a 64-bit signed count of ten-thousandths. Sums, differences and
// products are exact on the count; a quotient is the exact rational number,
// rounded half to even only where it is stored (to four places) or made an
// integer. Every operation reports overflow instead of wrapping.

#include <cstdint>
#include <optional>
#include <string>

namespace platform::com {

inline constexpr std::int64_t kCurrencyScale = 10000;

struct Currency {
  std::int64_t count = 0;  // ten-thousandths

  static constexpr Currency FromCount(std::int64_t c) { return Currency{c}; }
  // nullopt when n * 10000 does not fit.
  static std::optional<Currency> FromInteger(std::int64_t n);
  // Halves to even at the fourth place; nullopt for NaN or out of range.
  static std::optional<Currency> FromDouble(double v);

  double ToDouble() const { return static_cast<double>(count) / kCurrencyScale; }
  // The shortest decimal form: "60", "12.5", "-0.0001".
  std::string ToString() const;
  // Decimal text with an optional sign and up to any number of places (rounded half to even).
  static std::optional<Currency> Parse(const std::string& text);

  friend constexpr bool operator==(Currency a, Currency b) { return a.count == b.count; }
  friend constexpr auto operator<=>(Currency a, Currency b) { return a.count <=> b.count; }
};

std::optional<Currency> CyAdd(Currency a, Currency b);
std::optional<Currency> CySub(Currency a, Currency b);
// The product, rounded half to even to four places.
std::optional<Currency> CyMul(Currency a, Currency b);
std::optional<Currency> CyMulInt(Currency a, std::int64_t n);

// An exact quotient of two numbers held as CURRENCY counts or integers.
struct Ratio {
  __int128 numerator = 0;
  __int128 denominator = 1;  // never 0 once made by MakeRatio

  static std::optional<Ratio> Of(Currency a, Currency b);          // a / b; nullopt when b is 0
  static std::optional<Ratio> Of(std::int64_t a, std::int64_t b);  // a / b; nullopt when b is 0
  static std::optional<Ratio> Of(Currency a, std::int64_t b);      // a / b; nullopt when b is 0

  // Cy(x): to four places, halves to even.
  std::optional<Currency> ToCurrency() const;
  // Round(x): to an integer, halves to even.
  std::optional<std::int64_t> Round() const;
  // Int(x): the largest integer not above x.
  std::optional<std::int64_t> Floor() const;
};

// Round(c): to an integer, halves to even.
std::int64_t CyRound(Currency c);
// Int(c): the largest integer not above c.
std::int64_t CyFloor(Currency c);
// CLng(c): halves to even; nullopt outside the 32-bit range.
std::optional<std::int32_t> CyToLong(Currency c);

}  // namespace platform::com
