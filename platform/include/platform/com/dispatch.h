#pragma once
// IDispatch: late-bound calls by dispatch id. Arguments are passed in their
// natural order (first argument first). A failure the called code raises comes
// back as DISP_E_EXCEPTION with the raised code and text in ExcepInfo.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/com/unknown.h"
#include "platform/com/variant.h"

namespace platform::com {

using DISPID = std::int32_t;

enum : DISPID {
  DISPID_UNKNOWN = -1,
  DISPID_VALUE = 0,
  DISPID_BACKCOLOR = -501,
  DISPID_FONT = -512,
  DISPID_FORECOLOR = -513,
  DISPID_ABOUTBOX = -552,
  DISPID_AMBIENT_BACKCOLOR = -701,
  DISPID_AMBIENT_DISPLAYNAME = -702,
  DISPID_AMBIENT_FONT = -703,
  DISPID_AMBIENT_FORECOLOR = -704,
  DISPID_AMBIENT_USERMODE = -709,
};

enum : std::uint16_t {
  DISPATCH_METHOD = 1,
  DISPATCH_PROPERTYGET = 2,
  DISPATCH_PROPERTYPUT = 4,
  DISPATCH_PROPERTYPUTREF = 8,
};

struct ExcepInfo {
  HRESULT scode = S_OK;
  std::string source;
  std::string description;
};

struct IDispatch : IUnknown {
  static constexpr IID kIid = MakeGuid("{00020400-0000-0000-C000-000000000046}");
  // One member name, compared without case; DISP_E_UNKNOWNNAME when there is none.
  virtual HRESULT GetIDsOfNames(std::string_view name, DISPID* id) = 0;
  // `result` and `exception` may be null.
  virtual HRESULT Invoke(DISPID id, std::uint16_t flags, std::span<Variant> args, Variant* result,
                         ExcepInfo* exception) = 0;

 protected:
  ~IDispatch() = default;
};

// Property get, put and method call; a raised failure comes back as its own
// code (the ExcepInfo's scode) rather than as DISP_E_EXCEPTION.
HRESULT GetProperty(IDispatch* object, DISPID id, Variant* value, ExcepInfo* exception = nullptr);
HRESULT PutProperty(IDispatch* object, DISPID id, Variant value, ExcepInfo* exception = nullptr);
HRESULT PutPropertyRef(IDispatch* object, DISPID id, Variant value, ExcepInfo* exception = nullptr);
HRESULT CallMethod(IDispatch* object, DISPID id, std::span<Variant> args, Variant* result = nullptr,
                   ExcepInfo* exception = nullptr);

// For implementations: fills ExcepInfo for a raised code and returns DISP_E_EXCEPTION.
HRESULT RaiseException(ExcepInfo* exception, HRESULT code, std::string_view source);

}  // namespace platform::com
