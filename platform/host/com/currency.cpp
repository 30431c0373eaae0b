/*
 * Calculates with amounts held as a 64-bit count of 1/kCurrencyScale units, and with ratios of
 * such amounts. Sums, products and ratios are worked out in 128 bits and then pass through Fit,
 * which answers nullopt where 64 bits would overflow. Lost digits are rounded half to even, except
 * in the floor functions. Parse turns its text into a ratio, so it shares the single rounding step
 * of Ratio::ToCurrency.
 */
#include "platform/com/currency.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace platform::com {

namespace {

using i128 = __int128;

constexpr i128 kMin = std::numeric_limits<std::int64_t>::min();
constexpr i128 kMax = std::numeric_limits<std::int64_t>::max();

std::optional<std::int64_t> Fit(i128 v) {
  if (v < kMin || v > kMax) return std::nullopt;
  return static_cast<std::int64_t>(v);
}

// n / d rounded half to even; d > 0.
i128 DivideHalfEven(i128 n, i128 d) {
  // For -5 / 2 the division gives q = -2, r = -1, which becomes q = -3, r = 1. Twice r equals d
  // and q is odd, so the result is -2, the even neighbour of -2.5.
  i128 q = n / d, r = n % d;
  if (r < 0) {
    r += d;
    --q;
  }  // floor division: 0 <= r < d
  const i128 twice = 2 * r;
  if (twice > d || (twice == d && (q & 1) != 0)) ++q;
  return q;
}

i128 DivideFloor(i128 n, i128 d) {
  // C++ division cuts towards zero, which is one too high when the remainder and divisor differ in
  // sign: -7 / 2 gives -3, corrected to -4.
  i128 q = n / d, r = n % d;
  if (r != 0 && ((r < 0) != (d < 0))) --q;
  return q;
}

// Keeps the products below in range: numerators stay within 64-bit times 10^4,
// denominators within 64-bit, so times 10^4 again is far below 2^127.
std::optional<Ratio> Normalised(i128 n, i128 d) {
  if (d == 0) return std::nullopt;
  if (d < 0) {
    n = -n;
    d = -d;
  }
  return Ratio{n, d};
}

}  // namespace

std::optional<Currency> Currency::FromInteger(std::int64_t n) {
  auto v = Fit(static_cast<i128>(n) * kCurrencyScale);
  if (!v) return std::nullopt;
  return Currency{*v};
}

std::optional<Currency> Currency::FromDouble(double v) {
  if (!std::isfinite(v)) return std::nullopt;
  const double scaled = v * kCurrencyScale;
  // As a double the upper literal is 2^63 itself, one more than the largest count, hence >=. The
  // lower one is exact and still allowed.
  if (scaled >= 9223372036854775807.0 || scaled < -9223372036854775808.0) return std::nullopt;
  double whole = std::floor(scaled);
  const double rest = scaled - whole;
  if (rest > 0.5 || (rest == 0.5 && std::fmod(whole, 2.0) != 0)) whole += 1;
  if (whole >= 9223372036854775807.0) return std::nullopt;
  return Currency{static_cast<std::int64_t>(whole)};
}

std::string Currency::ToString() const {
  const bool negative = count < 0;
  // Negated as unsigned, because the smallest 64-bit value has no positive counterpart.
  const unsigned long long magnitude =
      negative ? 0ULL - static_cast<unsigned long long>(count) : static_cast<unsigned long long>(count);
  std::string text = std::to_string(magnitude / kCurrencyScale);
  unsigned long long fraction = magnitude % kCurrencyScale;
  if (fraction != 0) {
    // Adding the scale keeps leading zeros: a fraction of 50 becomes 10050, then "0050", and ends
    // as "005".
    std::string digits = std::to_string(fraction + kCurrencyScale).substr(1);
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
    text += "." + digits;
  }
  return negative ? "-" + text : text;
}

std::optional<Currency> Currency::Parse(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  i128 whole = 0;
  bool digits = false;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    whole = whole * 10 + (text[i] - '0');
    digits = true;
    // Checked after each digit, so a long run of digits cannot overflow even 128 bits.
    if (whole > kMax) return std::nullopt;
  }
  // Places beyond the ninth only matter as "something after a half", so they
  // collapse into one sticky digit.
  i128 fraction = 0, fractionScale = 1;
  bool dropped = false;
  if (i < text.size() && text[i] == '.') {
    for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
      digits = true;
      if (fractionScale < 1000000000) {
        fraction = fraction * 10 + (text[i] - '0');
        fractionScale *= 10;
      } else if (text[i] != '0') {
        dropped = true;
      }
    }
  }
  // "0.00005000001" lies just above half a unit. The extra 1 makes it round up to 0.0001; without
  // it the value would look like an exact half and go to 0.
  if (dropped) {
    fraction = fraction * 10 + 1;
    fractionScale *= 10;
  }
  while (i < text.size() && text[i] == ' ') ++i;
  // ".5" and "5." are accepted, but a lone point or sign, or other text after the number, is not.
  if (!digits || i != text.size()) return std::nullopt;
  i128 n = whole * fractionScale + fraction;
  if (negative) n = -n;
  // The scale is at least 1, so Normalised has a value here. ToCurrency can still answer nullopt
  // for an amount too large.
  auto r = Normalised(n, fractionScale);
  return r->ToCurrency();
}

std::optional<Currency> CyAdd(Currency a, Currency b) {
  auto v = Fit(static_cast<i128>(a.count) + b.count);
  if (!v) return std::nullopt;
  return Currency{*v};
}

std::optional<Currency> CySub(Currency a, Currency b) {
  auto v = Fit(static_cast<i128>(a.count) - b.count);
  if (!v) return std::nullopt;
  return Currency{*v};
}

std::optional<Currency> CyMul(Currency a, Currency b) {
  // The product of two counts carries the scale twice, so one is divided out: 1.5 times 1.5 is
  // 15000 * 15000 / 10000 = 22500, or 2.25.
  auto v = Fit(DivideHalfEven(static_cast<i128>(a.count) * b.count, kCurrencyScale));
  if (!v) return std::nullopt;
  return Currency{*v};
}

std::optional<Currency> CyMulInt(Currency a, std::int64_t n) {
  auto v = Fit(static_cast<i128>(a.count) * n);
  if (!v) return std::nullopt;
  return Currency{*v};
}

std::optional<Ratio> Ratio::Of(Currency a, Currency b) { return Normalised(a.count, b.count); }
std::optional<Ratio> Ratio::Of(std::int64_t a, std::int64_t b) { return Normalised(a, b); }
std::optional<Ratio> Ratio::Of(Currency a, std::int64_t b) {
  // The plain integer is brought to the same unit as the amount; between two amounts the scale
  // cancels by itself.
  return Normalised(a.count, static_cast<i128>(b) * kCurrencyScale);
}

std::optional<Currency> Ratio::ToCurrency() const {
  auto v = Fit(DivideHalfEven(numerator * kCurrencyScale, denominator));
  if (!v) return std::nullopt;
  return Currency{*v};
}

std::optional<std::int64_t> Ratio::Round() const { return Fit(DivideHalfEven(numerator, denominator)); }
std::optional<std::int64_t> Ratio::Floor() const { return Fit(DivideFloor(numerator, denominator)); }

std::int64_t CyRound(Currency c) {
  // The paint rounds hundreds of these a picture: 64-bit arithmetic suffices here.
  std::int64_t q = c.count / kCurrencyScale, r = c.count % kCurrencyScale;
  if (r < 0) {
    r += kCurrencyScale;
    --q;
  }
  if (2 * r > kCurrencyScale || (2 * r == kCurrencyScale && (q & 1) != 0)) ++q;
  return q;
}
std::int64_t CyFloor(Currency c) { return static_cast<std::int64_t>(DivideFloor(c.count, kCurrencyScale)); }

std::optional<std::int32_t> CyToLong(Currency c) {
  // Rounded before the range check: 2147483647.4999 fits, while 2147483647.5 rounds to 2147483648
  // and is refused.
  const std::int64_t v = CyRound(c);
  if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
  return static_cast<std::int32_t>(v);
}

}  // namespace platform::com
