/*
 * Builds tagged values and converts them from one type to another. Integers, booleans, currency
 * counts and error codes share one 64-bit field and both floating types share one double, so the
 * tag decides which field is meaningful. ChangeType first resolves by-reference values, then
 * handles objects and text itself; the other targets go through ToNumber, which yields an integer,
 * a currency or a double, and are range-checked on the way out. ToColor builds on ChangeType and
 * accepts both the signed and the unsigned reading of 32 bits.
 */
#include "trim_spaces.h"
#include "platform/core/path.h"
#include "platform/com/variant.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

#include "platform/com/dispatch.h"

namespace platform::com {

Variant Variant::I2(std::int16_t v) {
  Variant x;
  x.type_ = VT_I2;
  x.i64_ = v;
  return x;
}
Variant Variant::I4(std::int32_t v) {
  Variant x;
  x.type_ = VT_I4;
  x.i64_ = v;
  return x;
}
Variant Variant::UI1(std::uint8_t v) {
  Variant x;
  x.type_ = VT_UI1;
  x.i64_ = v;
  return x;
}
Variant Variant::UI2(std::uint16_t v) {
  Variant x;
  x.type_ = VT_UI2;
  x.i64_ = v;
  return x;
}
Variant Variant::UI4(std::uint32_t v) {
  Variant x;
  x.type_ = VT_UI4;
  x.i64_ = v;
  return x;
}
Variant Variant::R4(float v) {
  Variant x;
  x.type_ = VT_R4;
  x.r8_ = v;
  return x;
}
Variant Variant::R8(double v) {
  Variant x;
  x.type_ = VT_R8;
  x.r8_ = v;
  return x;
}
Variant Variant::Cy(Currency v) {
  Variant x;
  x.type_ = VT_CY;
  x.i64_ = v.count;
  return x;
}
// VARIANT_TRUE is -1, so true becomes -1 when converted to a signed integer and does not fit the
// unsigned targets.
Variant Variant::Bool(bool v) { return BoolRaw(v ? VARIANT_TRUE : VARIANT_FALSE); }
// Keeps the given value instead of normalising it, so BoolRaw(1) and Bool(true) compare unequal.
Variant Variant::BoolRaw(VARIANT_BOOL v) {
  Variant x;
  x.type_ = VT_BOOL;
  x.i64_ = v;
  return x;
}
Variant Variant::Str(std::string_view v) {
  Variant x;
  x.type_ = VT_BSTR;
  x.str_ = v;
  return x;
}
Variant Variant::Error(HRESULT v) {
  Variant x;
  x.type_ = VT_ERROR;
  x.i64_ = v;
  return x;
}
Variant Variant::Null() {
  Variant x;
  x.type_ = VT_NULL;
  return x;
}
// Stores only the address. The pointee must outlive this variant and its copies, because
// ChangeType reads through the pointer at conversion time.
Variant Variant::ByRefI2(std::int16_t* v) {
  Variant x;
  x.type_ = VT_BYREF | VT_I2;
  x.ref_ = v;
  return x;
}
Variant Variant::ByRefR4(float* v) {
  Variant x;
  x.type_ = VT_BYREF | VT_R4;
  x.ref_ = v;
  return x;
}

// Takes its own reference, which the destructor gives back; the caller keeps the one it had. Null
// is accepted and gives an object variant that holds nothing.
Variant Variant::Dispatch(IDispatch* v) {
  Variant x;
  x.type_ = VT_DISPATCH;
  x.unk_ = v;
  if (v) v->AddRef();
  return x;
}

Variant Variant::Unknown(IUnknown* v) {
  Variant x;
  x.type_ = VT_UNKNOWN;
  x.unk_ = v;
  if (v) v->AddRef();
  return x;
}

// Both copies end up owning a reference, so each destructor's Release is matched by one AddRef.
Variant::Variant(const Variant& o)
    : type_(o.type_), i64_(o.i64_), r8_(o.r8_), str_(o.str_), unk_(o.unk_), ref_(o.ref_) {
  if (unk_) unk_->AddRef();
}

Variant::Variant(Variant&& o) noexcept
    : type_(o.type_), i64_(o.i64_), r8_(o.r8_), str_(std::move(o.str_)), unk_(o.unk_), ref_(o.ref_) {
  // The reference moves without an AddRef, so the source must forget the pointer or its destructor
  // would release it a second time.
  o.type_ = VT_EMPTY;
  o.unk_ = nullptr;
}

// The parameter is already a copy or a moved value, so swapping is enough. The old contents leave
// with o and are released by its destructor, which also makes self-assignment harmless.
Variant& Variant::operator=(Variant o) noexcept {
  std::swap(type_, o.type_);
  std::swap(i64_, o.i64_);
  std::swap(r8_, o.r8_);
  std::swap(str_, o.str_);
  std::swap(unk_, o.unk_);
  std::swap(ref_, o.ref_);
  return *this;
}

Variant::~Variant() {
  if (unk_) unk_->Release();
}

// Compares without converting: I2(1) and I4(1) differ because their tags do. Objects and
// by-reference values compare by address, not by content.
bool operator==(const Variant& a, const Variant& b) {
  if (a.type_ != b.type_) return false;
  switch (a.type_) {
    case VT_R4:
    case VT_R8: return a.r8_ == b.r8_;
    case VT_BSTR: return a.str_ == b.str_;
    case VT_DISPATCH:
    case VT_UNKNOWN: return a.unk_ == b.unk_;
    case VT_BYREF | VT_I2:
    case VT_BYREF | VT_R4: return a.ref_ == b.ref_;
    default: return a.i64_ == b.i64_;
  }
}

namespace {

using detail::TrimSpaces;
using platform::EqualsNoCase;

// A number on its way between types: exact when it came from an integer or
// currency, a double otherwise.
struct Number {
  // Says which of the three value fields below is meaningful; the others keep their defaults.
  enum Kind { Integer, Money, Real } kind = Integer;
  std::int64_t integer = 0;
  Currency money;
  double real = 0;
};

Number IntegerNumber(std::int64_t v) {
  Number n;
  n.integer = v;
  return n;
}
Number MoneyNumber(Currency v) {
  Number n;
  n.kind = Number::Money;
  n.money = v;
  return n;
}
Number RealNumber(double v) {
  Number n;
  n.kind = Number::Real;
  n.real = v;
  return n;
}

// Tries the forms in order: boolean words, &H hexadecimal, exact currency, then double. *n is
// written only on success.
HRESULT NumberFromString(std::string_view text, Number* n) {
  text = TrimSpaces(text);
  if (EqualsNoCase(text, "True")) {
    *n = IntegerNumber(-1);
    return S_OK;
  }
  if (EqualsNoCase(text, "False")) {
    *n = IntegerNumber(0);
    return S_OK;
  }
  if (text.size() > 2 && text[0] == '&' && (text[1] == 'H' || text[1] == 'h')) {
    // "&H8000000F" is the 32-bit pattern, as the runtime reads colour constants.
    std::uint64_t v = 0;
    auto r = std::from_chars(text.data() + 2, text.data() + text.size(), v, 16);
    // The whole text must be consumed, so "&H12G" is a mismatch and not 0x12.
    if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return DISP_E_TYPEMISMATCH;
    // Up to 32 bits are accepted. Patterns above 0x7FFFFFFF turn negative: "&H8000000F" gives
    // -2147483633, while "&HFFFF" stays 65535.
    if (v > 0xFFFFFFFFull) return DISP_E_OVERFLOW;
    *n = IntegerNumber(v > 0x7FFFFFFF ? static_cast<std::int32_t>(static_cast<std::uint32_t>(v))
                                      : static_cast<std::int64_t>(v));
    return S_OK;
  }
  // Must come before the double parse below, which reads text[0].
  if (text.empty()) return DISP_E_TYPEMISMATCH;
  // Decimal text without an exponent stays exact.
  if (text.find_first_of("eE") == std::string_view::npos) {
    // Text that Parse does not accept is not an error yet; it falls through to the double parse.
    if (auto cy = Currency::Parse(std::string(text))) {
      *n = MoneyNumber(*cy);
      return S_OK;
    }
  }
  double d = 0;
  // from_chars does not accept a leading plus sign, so it is stepped over here.
  auto r = std::from_chars(text.data() + (text[0] == '+' ? 1 : 0), text.data() + text.size(), d);
  if (r.ec == std::errc::result_out_of_range) return DISP_E_OVERFLOW;
  if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return DISP_E_TYPEMISMATCH;
  *n = RealNumber(d);
  return S_OK;
}

// Empty counts as zero. Types without a numeric reading, such as Null, errors and objects, give
// DISP_E_TYPEMISMATCH.
HRESULT ToNumber(const Variant& in, Number* n) {
  switch (in.Type()) {
    case VT_EMPTY: *n = Number{}; return S_OK;
    case VT_I2: *n = IntegerNumber(in.AsI2()); return S_OK;
    case VT_I4: *n = IntegerNumber(in.AsI4()); return S_OK;
    case VT_UI1: *n = IntegerNumber(in.AsUI1()); return S_OK;
    case VT_UI2: *n = IntegerNumber(in.AsUI2()); return S_OK;
    case VT_UI4: *n = IntegerNumber(in.AsUI4()); return S_OK;
    case VT_BOOL: *n = IntegerNumber(in.AsBool()); return S_OK;
    case VT_CY: *n = MoneyNumber(in.AsCy()); return S_OK;
    case VT_R4:
    case VT_R8: *n = RealNumber(in.AsR8()); return S_OK;
    case VT_BSTR: return NumberFromString(in.AsString(), n);
    default: break;
  }
  return DISP_E_TYPEMISMATCH;
}

// To an integer in [lo, hi], halves to even.
HRESULT ToInteger(const Number& n, std::int64_t lo, std::int64_t hi, std::int64_t* out) {
  std::int64_t v = 0;
  switch (n.kind) {
    case Number::Integer: v = n.integer; break;
    case Number::Money: v = CyRound(n.money); break;
    case Number::Real: {
      if (!std::isfinite(n.real)) return DISP_E_OVERFLOW;
      // 2.5 becomes 2 and 3.5 becomes 4.
      const double r = std::nearbyint(n.real);  // the default rounding mode: halves to even
      // Tested while still a double, because casting an out-of-range double to an integer is
      // undefined. For I2, 32767.5 rounds to 32768 and is refused, while -32768.5 rounds to -32768
      // and fits.
      if (r < static_cast<double>(lo) - 0.5 || r > static_cast<double>(hi) + 0.5) return DISP_E_OVERFLOW;
      v = static_cast<std::int64_t>(r);
      break;
    }
  }
  // The range test for integers and currency, which skip the one above.
  if (v < lo || v > hi) return DISP_E_OVERFLOW;
  *out = v;
  return S_OK;
}

double ToReal(const Number& n) {
  switch (n.kind) {
    case Number::Integer: return static_cast<double>(n.integer);
    case Number::Money: return n.money.ToDouble();
    case Number::Real: return n.real;
  }
  return 0;
}

std::string RealToString(double d) {
  // Fifteen significant digits, the precision the runtime shows.
  char text[32];
  // %G drops trailing zeros and switches to an exponent from 1E+15 up. The longest result, with
  // sign, point and three-digit exponent, fits easily in the buffer.
  std::snprintf(text, sizeof text, "%.15G", d);
  return text;
}

}  // namespace

// *out is assigned only on success, so a failed conversion leaves the caller's value as it was.
HRESULT ChangeType(const Variant& original, VARTYPE to, Variant* out) {
  if (!out) return E_POINTER;
  // Working on a copy lets out point at original, and keeps a held object alive until the result
  // has its own reference.
  Variant in = original;
  if (auto* p = original.ByRefI2()) in = Variant::I2(*p);
  if (auto* p = original.ByRefR4()) in = Variant::R4(*p);
  // Comes before the Null test, so Null to Null succeeds.
  if (in.Type() == to) {
    *out = in;
    return S_OK;
  }
  if (to == VT_EMPTY) {
    *out = Variant();
    return S_OK;
  }
  // Null converts only to itself or to Empty, and both cases have returned by now.
  if (in.Type() == VT_NULL) return DISP_E_TYPEMISMATCH;
  if (to == VT_DISPATCH || to == VT_UNKNOWN) {
    IUnknown* unk = in.AsUnknown();
    if (!unk) return DISP_E_TYPEMISMATCH;
    if (to == VT_UNKNOWN) {
      *out = Variant::Unknown(unk);
      return S_OK;
    }
    // disp holds the reference from QueryInterface, and Variant::Dispatch adds a separate one for
    // the result.
    ComPtr<IDispatch> disp;
    if (Failed(unk->QueryInterface(IDispatch::kIid, disp.Put()))) return DISP_E_TYPEMISMATCH;
    *out = Variant::Dispatch(disp.get());
    return S_OK;
  }
  if (to == VT_BSTR) {
    switch (in.Type()) {
      case VT_EMPTY: *out = Variant::Str(""); return S_OK;
      case VT_BOOL: *out = Variant::Str(in.AsBool() ? "True" : "False"); return S_OK;
      case VT_CY: *out = Variant::Str(in.AsCy().ToString()); return S_OK;
      case VT_R4:
      case VT_R8: *out = Variant::Str(RealToString(in.AsR8())); return S_OK;
      default: break;
    }
    // Only integer types get through ToNumber here, since the other convertible types returned
    // earlier; that is why n.integer can be used without looking at n.kind.
    Number n;
    if (HRESULT hr = ToNumber(in, &n); Failed(hr)) return hr;
    *out = Variant::Str(std::to_string(n.integer));
    return S_OK;
  }
  Number n;
  if (HRESULT hr = ToNumber(in, &n); Failed(hr)) return hr;
  std::int64_t v = 0;
  HRESULT hr = S_OK;
  switch (to) {
    case VT_I2:
      hr = ToInteger(n, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max(), &v);
      if (Succeeded(hr)) *out = Variant::I2(static_cast<std::int16_t>(v));
      return hr;
    case VT_I4:
      hr = ToInteger(n, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(), &v);
      if (Succeeded(hr)) *out = Variant::I4(static_cast<std::int32_t>(v));
      return hr;
    case VT_UI1:
      hr = ToInteger(n, 0, 255, &v);
      if (Succeeded(hr)) *out = Variant::UI1(static_cast<std::uint8_t>(v));
      return hr;
    case VT_UI2:
      hr = ToInteger(n, 0, 65535, &v);
      if (Succeeded(hr)) *out = Variant::UI2(static_cast<std::uint16_t>(v));
      return hr;
    case VT_UI4:
      hr = ToInteger(n, 0, std::numeric_limits<std::uint32_t>::max(), &v);
      if (Succeeded(hr)) *out = Variant::UI4(static_cast<std::uint32_t>(v));
      return hr;
    case VT_BOOL: {
      // Tests the unrounded value, so 0.4 is true although it would convert to integer 0.
      const bool truth = n.kind == Number::Integer ? n.integer != 0
                         : n.kind == Number::Money ? n.money.count != 0
                                                   : n.real != 0;
      *out = Variant::Bool(truth);
      return S_OK;
    }
    case VT_R4: {
      const double d = ToReal(n);
      // Only finite values can overflow, 1E39 for example; infinities and NaN pass through to the
      // float.
      if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max()) return DISP_E_OVERFLOW;
      *out = Variant::R4(static_cast<float>(d));
      return S_OK;
    }
    case VT_R8: *out = Variant::R8(ToReal(n)); return S_OK;
    case VT_CY: {
      std::optional<Currency> cy;
      if (n.kind == Number::Integer) cy = Currency::FromInteger(n.integer);
      if (n.kind == Number::Money) cy = n.money;
      if (n.kind == Number::Real) cy = Currency::FromDouble(n.real);
      // Stays empty when the integer or double has no currency equivalent.
      if (!cy) return DISP_E_OVERFLOW;
      *out = Variant::Cy(*cy);
      return S_OK;
    }
    default: return DISP_E_TYPEMISMATCH;
  }
}

HRESULT ToColor(const Variant& in, OLE_COLOR* out) {
  if (in.Type() == VT_I4) {
    *out = static_cast<OLE_COLOR>(in.AsI4());
    return S_OK;
  }
  if (in.Type() == VT_UI4) {
    *out = in.AsUI4();
    return S_OK;
  }
  Variant v;
  HRESULT hr = ChangeType(in, VT_I4, &v);
  // A double of 2147483663 does not fit I4 but fits UI4, giving 0x8000000F. Values below -2^31
  // fail both attempts and return the overflow.
  if (hr == DISP_E_OVERFLOW) {
    // Values from 2^31 up are colours too (system colours above all).
    if (Failed(hr = ChangeType(in, VT_UI4, &v))) return hr;
    *out = v.AsUI4();
    return S_OK;
  }
  if (Failed(hr)) return hr;
  *out = static_cast<OLE_COLOR>(v.AsI4());
  return S_OK;
}

}  // namespace platform::com
