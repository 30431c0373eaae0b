#pragma once
// VARIANT: the tagged value that dispatch calls, events and property bags
// carry. Strings are held as text (BSTR in the system); 16-bit booleans are -1
// for true and 0 for false. VT_BYREF values point at the caller's storage.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/com/currency.h"
#include "platform/com/unknown.h"

namespace platform::com {

struct IDispatch;

using VARTYPE = std::uint16_t;
enum : VARTYPE {
  VT_EMPTY = 0,
  VT_NULL = 1,
  VT_I2 = 2,
  VT_I4 = 3,
  VT_R4 = 4,
  VT_R8 = 5,
  VT_CY = 6,
  VT_BSTR = 8,
  VT_DISPATCH = 9,
  VT_ERROR = 10,
  VT_BOOL = 11,
  VT_UNKNOWN = 13,
  VT_UI1 = 17,
  VT_UI2 = 18,
  VT_UI4 = 19,
  VT_BYREF = 0x4000,
};

using VARIANT_BOOL = std::int16_t;
inline constexpr VARIANT_BOOL VARIANT_TRUE = -1;
inline constexpr VARIANT_BOOL VARIANT_FALSE = 0;

// OLE_COLOR travels as a 32-bit integer: 0x00BBGGRR, or 0x80000000 | index for a system colour.
using OLE_COLOR = std::uint32_t;

class Variant {
 public:
  Variant() = default;
  static Variant I2(std::int16_t v);
  static Variant I4(std::int32_t v);
  static Variant UI1(std::uint8_t v);
  static Variant UI2(std::uint16_t v);
  static Variant UI4(std::uint32_t v);
  static Variant R4(float v);
  static Variant R8(double v);
  static Variant Cy(Currency v);
  static Variant Bool(bool v);
  static Variant BoolRaw(VARIANT_BOOL v);  // keeps any 16-bit value
  static Variant Str(std::string_view v);
  static Variant Dispatch(IDispatch* v);  // takes a reference
  static Variant Unknown(IUnknown* v);    // takes a reference
  static Variant Error(HRESULT v);
  static Variant Null();
  // OLE_COLOR as the system passes it: VT_I4 with the colour's bits.
  static Variant Color(OLE_COLOR v) { return I4(static_cast<std::int32_t>(v)); }
  static Variant ByRefI2(std::int16_t* v);
  static Variant ByRefR4(float* v);

  Variant(const Variant& other);
  Variant(Variant&& other) noexcept;
  Variant& operator=(Variant other) noexcept;
  ~Variant();

  VARTYPE Type() const { return type_; }
  bool IsEmpty() const { return type_ == VT_EMPTY; }

  // Reads of the held type; a read of another type gives 0 or empty.
  std::int16_t AsI2() const { return type_ == VT_I2 ? static_cast<std::int16_t>(i64_) : 0; }
  std::int32_t AsI4() const { return type_ == VT_I4 ? static_cast<std::int32_t>(i64_) : 0; }
  std::uint8_t AsUI1() const { return type_ == VT_UI1 ? static_cast<std::uint8_t>(i64_) : 0; }
  std::uint16_t AsUI2() const { return type_ == VT_UI2 ? static_cast<std::uint16_t>(i64_) : 0; }
  std::uint32_t AsUI4() const { return type_ == VT_UI4 ? static_cast<std::uint32_t>(i64_) : 0; }
  Currency AsCy() const { return type_ == VT_CY ? Currency{i64_} : Currency{}; }
  VARIANT_BOOL AsBool() const { return type_ == VT_BOOL ? static_cast<VARIANT_BOOL>(i64_) : 0; }
  double AsR8() const { return type_ == VT_R8 || type_ == VT_R4 ? r8_ : 0; }
  const std::string& AsString() const { return str_; }
  IDispatch* AsDispatch() const { return type_ == VT_DISPATCH ? reinterpret_cast<IDispatch*>(unk_) : nullptr; }
  IUnknown* AsUnknown() const { return type_ == VT_DISPATCH || type_ == VT_UNKNOWN ? unk_ : nullptr; }
  std::int16_t* ByRefI2() const { return type_ == (VT_BYREF | VT_I2) ? static_cast<std::int16_t*>(ref_) : nullptr; }
  float* ByRefR4() const { return type_ == (VT_BYREF | VT_R4) ? static_cast<float*>(ref_) : nullptr; }

  // Same type and same value (objects by identity).
  friend bool operator==(const Variant& a, const Variant& b);

 private:
  VARTYPE type_ = VT_EMPTY;
  std::int64_t i64_ = 0;
  double r8_ = 0;
  std::string str_;
  IUnknown* unk_ = nullptr;  // owns one reference for VT_DISPATCH / VT_UNKNOWN
  void* ref_ = nullptr;
};

// VariantChangeType: converts between the numeric types, booleans, currency
// and strings. Out of range fails with DISP_E_OVERFLOW, a string that is not a
// number or a conversion that does not exist with DISP_E_TYPEMISMATCH. Strings
// to numbers accept decimal text ("12.5", "-3") and "&H" hexadecimal; booleans
// become -1/0 and "True"/"False". A by-reference value converts what it points at.
HRESULT ChangeType(const Variant& in, VARTYPE to, Variant* out);

// An OLE_COLOR from a 32-bit integer of either signedness (other numbers via ChangeType to VT_I4).
HRESULT ToColor(const Variant& in, OLE_COLOR* out);

}  // namespace platform::com
