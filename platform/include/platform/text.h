#pragma once
// Formatting of message texts. Message texts come from string tables and data
// files, so a text may carry directives that do not fit the arguments a caller
// gives. Both formatters here check every directive against the arguments
// actually passed: nothing in a text can make them read past the arguments,
// write through a pointer or crash.
//
// Format (printf-style): flags "-+ #0", width, precision, '*' for either, the
// length modifiers h hh l ll L I I32 I64 j z t, and the conversions
// d i u o x X c s e E f F g G a A and "%%". Integer conversions take the
// width of a 32-bit program: no modifier and 'l' mean 32 bits, 'h' 16, "hh" 8,
// "ll" and "I64" 64; the argument is cut to that width as the old runtime read
// it. A directive is printed as it stands when
//   - it is unknown or unfinished ("%n", "%q", a '%' at the end of the text),
//   - its argument (or a '*' argument) is missing,
//   - its argument is of another kind (a number for "%s", a string for "%d"),
//   - its width or precision exceeds kMaxFieldWidth;
// a directive of the wrong kind still uses up its arguments, so the ones
// after it keep their places. Arguments left over are ignored.
//
// FormatStrings (positional, for string-table texts): "%1" ... "%9" are
// replaced by the first ... ninth string. A directive without its string,
// "%0", and a '%' before anything else stay as they stand; "%%" is not an
// escape ("%%1" gives "%" and the first string).

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace platform {

inline constexpr int kMaxFieldWidth = 4096;

// One argument of Format, with its kind.
class FormatArg {
 public:
  enum class Kind { Signed, Unsigned, Double, Char, String };

  FormatArg(char c) : kind_(Kind::Char), signed_(static_cast<unsigned char>(c)) {}
  FormatArg(bool b) : kind_(Kind::Unsigned), unsigned_(b ? 1 : 0) {}
  template <std::signed_integral T>
  requires(!std::same_as<T, char> && !std::same_as<T, bool>) FormatArg(T v) : kind_(Kind::Signed), signed_(v) {}
  template <std::unsigned_integral T>
  requires(!std::same_as<T, char> && !std::same_as<T, bool>) FormatArg(T v) : kind_(Kind::Unsigned), unsigned_(v) {}
  FormatArg(double v) : kind_(Kind::Double), double_(v) {}
  FormatArg(float v) : kind_(Kind::Double), double_(v) {}
  // A null pointer prints "(null)", as the old runtime did.
  FormatArg(const char* s) : kind_(Kind::String), string_(s ? std::string_view(s) : std::string_view("(null)")) {}
  FormatArg(std::string_view s) : kind_(Kind::String), string_(s) {}
  FormatArg(const std::string& s) : kind_(Kind::String), string_(s) {}

  Kind kind() const { return kind_; }
  std::uint64_t AsUnsigned() const { return kind_ == Kind::Unsigned ? unsigned_ : static_cast<std::uint64_t>(signed_); }
  double AsDouble() const { return double_; }
  std::string_view AsString() const { return string_; }
  bool IsInteger() const { return kind_ == Kind::Signed || kind_ == Kind::Unsigned || kind_ == Kind::Char; }

 private:
  Kind kind_;
  union {
    std::int64_t signed_;
    std::uint64_t unsigned_;
    double double_;
  };
  std::string_view string_;
};

std::string FormatArgs(std::string_view format, std::span<const FormatArg> args);

template <class... Args>
std::string Format(std::string_view format, const Args&... args) {
  if constexpr (sizeof...(Args) == 0) {
    return FormatArgs(format, {});
  } else {
    const FormatArg list[] = {FormatArg(args)...};
    return FormatArgs(format, list);
  }
}

std::string FormatStringList(std::string_view text, std::span<const std::string_view> strings);

inline std::string FormatStrings(std::string_view text, std::initializer_list<std::string_view> strings) {
  return FormatStringList(text, std::span<const std::string_view>(strings.begin(), strings.size()));
}

}  // namespace platform
