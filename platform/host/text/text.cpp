/*
 * Formats text from printf directives with typed arguments, and fills numbered markers from a list
 * of strings. Each directive is parsed into its parts, its arguments are checked against the
 * conversion, and only then is a value written: strings and characters are padded here, while
 * numbers go through snprintf with a newly built directive. A directive that cannot be parsed or
 * served is printed as written, so bad text or missing arguments never reach snprintf.
 */
#include "platform/text.h"

#include <cstdio>
#include <string>

namespace platform {
namespace {

// The length decides how many bits of an integer argument count: Long and Size are cut to 32 like
// None, and floating conversions ignore it.
enum class Length { None, Char, Short, Long, LongLong, LongDouble, Size };

// A star leaves its number at -1 during parsing; FormatArgs fills it in from the arguments before
// the directive is used.
struct Directive {
  std::string flags;
  int width = -1;      // -1: none
  int precision = -1;  // -1: none
  bool widthStar = false;
  bool precisionStar = false;
  Length length = Length::None;
  char conversion = 0;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads a run of digits; false when the number passes the field limit, so
// that a text cannot ask for a gigabyte of padding.
bool ReadNumber(std::string_view s, std::size_t& i, int& out) {
  long long value = 0;
  while (i < s.size() && IsDigit(s[i])) {
    value = value * 10 + (s[i] - '0');
    // Tested before the next digit is taken, so the value cannot overflow. On failure the whole
    // directive is printed as text.
    if (value > kMaxFieldWidth) return false;
    ++i;
  }
  out = static_cast<int>(value);
  return true;
}

// Parses the directive that starts after the '%' at `i`. On success `i` is one
// past the conversion character.
bool ParseDirective(std::string_view s, std::size_t& i, Directive& d) {
  while (i < s.size() && std::string_view("-+ #0").find(s[i]) != std::string_view::npos) {
    // Each flag is kept once, so repeated flags cannot lengthen the directive built later.
    if (d.flags.find(s[i]) == std::string::npos) d.flags += s[i];
    ++i;
  }
  if (i < s.size() && s[i] == '*') {
    d.widthStar = true;
    ++i;
  } else if (i < s.size() && IsDigit(s[i])) {
    if (!ReadNumber(s, i, d.width)) return false;
  }
  if (i < s.size() && s[i] == '.') {
    ++i;
    if (i < s.size() && s[i] == '*') {
      d.precisionStar = true;
      ++i;
    } else {
      // A point without digits means precision 0, not "none": "%.f" prints no decimals.
      d.precision = 0;
      if (!ReadNumber(s, i, d.precision)) return false;
    }
  }
  auto starts = [&](std::string_view m) { return s.substr(i, m.size()) == m; };
  // Longer prefixes are tried before their shorter beginnings: "h" before "hh" would leave an h as
  // the conversion, and "I" before "I64" would leave the 6.
  if (starts("hh")) {
    d.length = Length::Char;
    i += 2;
  } else if (starts("h")) {
    d.length = Length::Short;
    i += 1;
  } else if (starts("ll")) {
    d.length = Length::LongLong;
    i += 2;
  } else if (starts("l")) {
    d.length = Length::Long;
    i += 1;
  } else if (starts("L")) {
    d.length = Length::LongDouble;
    i += 1;
  } else if (starts("I64")) {
    d.length = Length::LongLong;
    i += 3;
  } else if (starts("I32")) {
    d.length = Length::Long;
    i += 3;
  } else if (starts("I") || starts("z") || starts("t")) {
    // Pointer-sized in a 32-bit program.
    d.length = Length::Size;
    i += 1;
  } else if (starts("j")) {
    d.length = Length::LongLong;
    i += 1;
  }
  if (i >= s.size()) return false;
  d.conversion = s[i];
  if (std::string_view("diuoxXcseEfFgGaA").find(d.conversion) == std::string_view::npos) return false;
  ++i;
  return true;
}

bool IsIntegerConversion(char c) { return std::string_view("diuoxX").find(c) != std::string_view::npos; }
bool IsFloatConversion(char c) { return std::string_view("eEfFgGaA").find(c) != std::string_view::npos; }

// The argument as the old runtime would have read it for this length.
std::int64_t CutSigned(std::uint64_t bits, Length length) {
  // The narrowing brings the sign back: the bits of 255 read as Char give -1.
  switch (length) {
    case Length::Char: return static_cast<std::int8_t>(bits);
    case Length::Short: return static_cast<std::int16_t>(bits);
    case Length::LongLong: return static_cast<std::int64_t>(bits);
    default: return static_cast<std::int32_t>(bits);
  }
}
// The same cut without a sign: all bits set give 255 for Char and 65535 for Short.
std::uint64_t CutUnsigned(std::uint64_t bits, Length length) {
  switch (length) {
    case Length::Char: return static_cast<std::uint8_t>(bits);
    case Length::Short: return static_cast<std::uint16_t>(bits);
    case Length::LongLong: return bits;
    default: return static_cast<std::uint32_t>(bits);
  }
}

// snprintf with a directive that this file built itself from checked parts.
template <class T>
void AppendPrintf(std::string& out, const std::string& spec, T value) {
  char small[256];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  int n = std::snprintf(small, sizeof small, spec.c_str(), value);
  if (n < 0) return;
  // n leaves out the closing zero, so a text of exactly 256 characters no longer fits and takes
  // the second pass.
  if (static_cast<std::size_t>(n) < sizeof small) {
    out.append(small, static_cast<std::size_t>(n));
    return;
  }
  std::string big(static_cast<std::size_t>(n) + 1, '\0');
  std::snprintf(big.data(), big.size(), spec.c_str(), value);
#pragma GCC diagnostic pop
  out.append(big.data(), static_cast<std::size_t>(n));
}

// Pads with spaces only and never shortens: "ab" in width 5 gains three spaces, in width 1 none.
void Pad(std::string& out, std::string_view body, int width, bool left) {
  std::size_t w = width > 0 ? static_cast<std::size_t>(width) : 0;
  if (!left && body.size() < w) out.append(w - body.size(), ' ');
  out.append(body);
  if (left && body.size() < w) out.append(w - body.size(), ' ');
}

}  // namespace

std::string FormatArgs(std::string_view s, std::span<const FormatArg> args) {
  std::string out;
  out.reserve(s.size());
  std::size_t next = 0;  // next unused argument
  std::size_t i = 0;
  while (i < s.size()) {
    char c = s[i];
    if (c != '%') {
      out += c;
      ++i;
      continue;
    }
    const std::size_t start = i;
    ++i;
    if (i < s.size() && s[i] == '%') {
      out += '%';
      ++i;
      continue;
    }
    Directive d;
    if (!ParseDirective(s, i, d)) {
      // Unknown or unfinished: the '%' stands for itself and the scan goes on
      // right after it, so the rest of the text is printed as written.
      out += '%';
      i = start + 1;
      continue;
    }
    const std::string_view literal = s.substr(start, i - start);
    const std::size_t needed = (d.widthStar ? 1 : 0) + (d.precisionStar ? 1 : 0) + 1;
    // next never passes args.size(), so the subtraction cannot wrap.
    if (args.size() - next < needed) {
      out.append(literal);
      // Uses up what is left, so later directives also print as written instead of taking an
      // argument meant for this one. With one argument, "%*d %d" comes out unchanged.
      next = args.size();
      continue;
    }
    bool ok = true;
    if (d.widthStar) {
      const FormatArg& a = args[next++];
      if (!a.IsInteger()) {
        ok = false;
      } else {
        std::int64_t w = CutSigned(a.AsUnsigned(), Length::None);
        if (w < 0) {
          // A negative width means left alignment: -6 and 42 for "%*d" give 42 followed by four
          // spaces. The 64-bit w lets even the smallest 32-bit value be negated.
          if (d.flags.find('-') == std::string::npos) d.flags += '-';
          w = -w;
        }
        if (w > kMaxFieldWidth) ok = false;
        d.width = static_cast<int>(w);
      }
    }
    if (d.precisionStar) {
      const FormatArg& a = args[next++];
      if (!a.IsInteger()) {
        ok = false;
      } else {
        std::int64_t p = CutSigned(a.AsUnsigned(), Length::None);
        if (p > kMaxFieldWidth) ok = false;
        // A negative precision counts as none given, as in printf.
        d.precision = p < 0 ? -1 : static_cast<int>(p);
      }
    }
    const FormatArg& a = args[next++];
    const char conv = d.conversion;
    if (conv == 's') {
      ok = ok && a.kind() == FormatArg::Kind::String;
    } else if (conv == 'c') {
      ok = ok && a.IsInteger();
    } else if (IsIntegerConversion(conv)) {
      ok = ok && a.IsInteger();
    } else {
      ok = ok && a.kind() == FormatArg::Kind::Double;
    }
    if (!ok) {
      // The arguments were already taken, so the directives after a mismatch still meet their own.
      out.append(literal);
      continue;
    }
    const bool left = d.flags.find('-') != std::string::npos;
    if (conv == 's') {
      std::string_view text = a.AsString();
      if (d.precision >= 0 && text.size() > static_cast<std::size_t>(d.precision))
        text = text.substr(0, static_cast<std::size_t>(d.precision));
      Pad(out, text, d.width, left);
      continue;
    }
    if (conv == 'c') {
      const char ch = static_cast<char>(a.AsUnsigned() & 0xFF);
      // The explicit length of one keeps a zero character in the output, where a C string would
      // end.
      Pad(out, std::string_view(&ch, 1), d.width, left);
      continue;
    }
    // The length written in the text is dropped: the value is cut to size first and then passed as
    // long long. For "%5hd", 70000 becomes 4464 and prints through "%5lld".
    std::string spec = "%" + d.flags;
    if (d.width >= 0) spec += std::to_string(d.width);
    if (d.precision >= 0) spec += "." + std::to_string(d.precision);
    if (IsFloatConversion(conv)) {
      spec += conv;
      AppendPrintf(out, spec, a.AsDouble());
    } else if (conv == 'd' || conv == 'i') {
      spec += "lld";
      AppendPrintf(out, spec, static_cast<long long>(CutSigned(a.AsUnsigned(), d.length)));
    } else {
      spec += "ll";
      spec += conv;
      AppendPrintf(out, spec, static_cast<unsigned long long>(CutUnsigned(a.AsUnsigned(), d.length)));
    }
  }
  return out;
}

// Replaces %1 to %9 by the strings at those places. Inserted text is not scanned again, so a
// marker inside a string stays as it is.
std::string FormatStringList(std::string_view text, std::span<const std::string_view> strings) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
      // Only one digit is read: "%10" is the first string followed by a 0.
      const std::size_t index = static_cast<std::size_t>(text[i + 1] - '1');
      if (index < strings.size()) {
        out.append(strings[index]);
      } else {
        // A marker without a string stays visible in the result.
        out.append(text.substr(i, 2));
      }
      ++i;
      continue;
    }
    out += text[i];
  }
  return out;
}

}  // namespace platform
