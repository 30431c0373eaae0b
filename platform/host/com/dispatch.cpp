/*
 * Sends property reads, property writes and method calls on an automation object through a single
 * Invoke path. The wrappers choose the dispatch flag and shape the arguments, and Call turns an
 * exception into the error code it carries. RaiseException serves the object's side: it fills the
 * record and returns the DISP_E_EXCEPTION that Call resolves.
 */
#include "platform/com/dispatch.h"

namespace platform::com {

namespace {

HRESULT Call(IDispatch* object, DISPID id, std::uint16_t flags, std::span<Variant> args, Variant* result,
             ExcepInfo* exception) {
  if (!object) return E_POINTER;
  // A local record stands in when the caller passes none, so that scode can still be read after
  // Invoke.
  ExcepInfo local;
  ExcepInfo* info = exception ? exception : &local;
  HRESULT hr = object->Invoke(id, flags, args, result, info);
  if (hr == DISP_E_EXCEPTION && Failed(info->scode)) return info->scode;
  return hr;
}

}  // namespace

HRESULT GetProperty(IDispatch* object, DISPID id, Variant* value, ExcepInfo* exception) {
  return Call(object, id, DISPATCH_PROPERTYGET, {}, value, exception);
}

HRESULT PutProperty(IDispatch* object, DISPID id, Variant value, ExcepInfo* exception) {
  return Call(object, id, DISPATCH_PROPERTYPUT, std::span<Variant>(&value, 1), nullptr, exception);
}

HRESULT PutPropertyRef(IDispatch* object, DISPID id, Variant value, ExcepInfo* exception) {
  return Call(object, id, DISPATCH_PROPERTYPUTREF, std::span<Variant>(&value, 1), nullptr, exception);
}

HRESULT CallMethod(IDispatch* object, DISPID id, std::span<Variant> args, Variant* result, ExcepInfo* exception) {
  return Call(object, id, DISPATCH_METHOD, args, result, exception);
}

HRESULT RaiseException(ExcepInfo* exception, HRESULT code, std::string_view source) {
  if (exception) {
    exception->scode = code;
    exception->source = source;
    std::string text = DescribeHresult(code);
    // The text after the code.
    const auto blank = text.find(' ');
    // "0x80004005 Unspecified error" leaves "Unspecified error"; a code without a known text has
    // no blank and gives an empty description.
    exception->description = blank == std::string::npos ? std::string() : text.substr(blank + 1);
  }
  return DISP_E_EXCEPTION;
}

}  // namespace platform::com
