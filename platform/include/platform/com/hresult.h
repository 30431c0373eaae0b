/*
 * Gives the object model one signed 32-bit result type, the tests for it and the named codes that
 * the other headers return. Every failure constant goes through MakeHresult, which turns a bit
 * pattern with the top bit set into a negative number, so a sign test is enough to tell failure
 * from success. Windows error codes enter the same number space through HresultFromWin32.
 */
#pragma once
// Result codes of the object model: negative means failure.

#include <cstdint>
#include <string>

namespace platform::com {

using HRESULT = std::int32_t;

// Keeps the bits and changes only the type: 0x80004005 becomes -2147467259.
constexpr HRESULT MakeHresult(std::uint32_t bits) { return static_cast<HRESULT>(bits); }
constexpr bool Succeeded(HRESULT hr) { return hr >= 0; }
constexpr bool Failed(HRESULT hr) { return hr < 0; }
// A Windows error code as a result (ERROR_FILE_NOT_FOUND -> 0x80070002).
constexpr HRESULT HresultFromWin32(std::uint32_t error) {
  // Zero must stay S_OK, since the OR would make it a failure. Only the low 16 bits survive, so
  // pass a plain Windows code; an HRESULT put through here loses its upper half.
  return error == 0 ? 0 : MakeHresult(0x80070000u | (error & 0xFFFFu));
}

inline constexpr HRESULT S_OK = 0;
// Counts as success: Succeeded(S_FALSE) is true, yet a comparison with S_OK fails.
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = MakeHresult(0x80004001);
inline constexpr HRESULT E_NOINTERFACE = MakeHresult(0x80004002);
inline constexpr HRESULT E_POINTER = MakeHresult(0x80004003);
inline constexpr HRESULT E_FAIL = MakeHresult(0x80004005);
inline constexpr HRESULT E_UNEXPECTED = MakeHresult(0x8000FFFF);
// Equal to HresultFromWin32(5); likewise E_OUTOFMEMORY is 14 and E_INVALIDARG 87, so converted
// Windows errors compare equal to these names.
inline constexpr HRESULT E_ACCESSDENIED = MakeHresult(0x80070005);
inline constexpr HRESULT E_OUTOFMEMORY = MakeHresult(0x8007000E);
inline constexpr HRESULT E_INVALIDARG = MakeHresult(0x80070057);
inline constexpr HRESULT CLASS_E_NOAGGREGATION = MakeHresult(0x80040110);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = MakeHresult(0x80040111);
inline constexpr HRESULT REGDB_E_READREGDB = MakeHresult(0x80040150);
inline constexpr HRESULT REGDB_E_WRITEREGDB = MakeHresult(0x80040151);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = MakeHresult(0x80040154);
inline constexpr HRESULT CO_E_CLASSSTRING = MakeHresult(0x800401F3);
inline constexpr HRESULT CO_E_DLLNOTFOUND = MakeHresult(0x800401F8);
inline constexpr HRESULT CO_E_ERRORINDLL = MakeHresult(0x800401F9);
inline constexpr HRESULT SELFREG_E_TYPELIB = MakeHresult(0x80040200);
inline constexpr HRESULT SELFREG_E_CLASS = MakeHresult(0x80040201);
// Same value as SELFREG_E_TYPELIB, and CONNECT_E_ADVISELIMIT equals SELFREG_E_CLASS. Only the call
// that returned the code tells them apart, and one switch cannot have cases for both.
inline constexpr HRESULT CONNECT_E_NOCONNECTION = MakeHresult(0x80040200);
inline constexpr HRESULT CONNECT_E_ADVISELIMIT = MakeHresult(0x80040201);
inline constexpr HRESULT CONNECT_E_CANNOTCONNECT = MakeHresult(0x80040202);
inline constexpr HRESULT DISP_E_UNKNOWNINTERFACE = MakeHresult(0x80020001);
inline constexpr HRESULT DISP_E_MEMBERNOTFOUND = MakeHresult(0x80020003);
inline constexpr HRESULT DISP_E_PARAMNOTFOUND = MakeHresult(0x80020004);
inline constexpr HRESULT DISP_E_TYPEMISMATCH = MakeHresult(0x80020005);
inline constexpr HRESULT DISP_E_UNKNOWNNAME = MakeHresult(0x80020006);
inline constexpr HRESULT DISP_E_EXCEPTION = MakeHresult(0x80020009);
inline constexpr HRESULT DISP_E_OVERFLOW = MakeHresult(0x8002000A);
inline constexpr HRESULT DISP_E_BADPARAMCOUNT = MakeHresult(0x8002000E);
inline constexpr HRESULT TYPE_E_INVDATAREAD = MakeHresult(0x80028018);
inline constexpr HRESULT TYPE_E_LIBNOTREGISTERED = MakeHresult(0x8002801D);
inline constexpr HRESULT TYPE_E_CANTLOADLIBRARY = MakeHresult(0x80029C4A);
// Errors a control's runtime raises: the runtime's error number in the low word.
inline constexpr HRESULT CTL_E_OVERFLOW = MakeHresult(0x800A0006);              // runtime error 6
// The low word 0x017C is 256 + 124 = 380.
inline constexpr HRESULT CTL_E_INVALIDPROPERTYVALUE = MakeHresult(0x800A017C);  // runtime error 380

// "0x800A0006" with the system's text where one is known ("Overflow").
std::string DescribeHresult(HRESULT hr);

}  // namespace platform::com
