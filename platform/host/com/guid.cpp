/*
 * Turns GUIDs and HRESULTs into text. GuidToString gives the braced upper-case form from which the
 * registry code builds its key names, and DescribeHresult gives the code in hex, followed by a
 * message when the code is in its table.
 */
#include <cstdio>

#include "platform/com/guid.h"
#include "platform/com/hresult.h"

namespace platform::com {

std::string GuidToString(const GUID& g) {
  // 38 characters and the terminating zero: two braces, four hyphens and 32 hex digits.
  char text[39];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.data1, g.data2, g.data3,
                g.data4[0], g.data4[1], g.data4[2], g.data4[3], g.data4[4], g.data4[5], g.data4[6], g.data4[7]);
  return text;
}

// The hex code comes first and contains no blank, so a caller can cut the message off after the
// first blank, as RaiseException does. E_POINTER gives "0x80004003 Invalid pointer"; a code
// outside the table gives the hex digits alone.
std::string DescribeHresult(HRESULT hr) {
  struct Known {
    HRESULT code;
    const char* text;
  };
  static constexpr Known kKnown[] = {
      {S_OK, "The operation completed successfully."},
      {E_NOTIMPL, "Not implemented"},
      {E_NOINTERFACE, "No such interface supported"},
      {E_POINTER, "Invalid pointer"},
      {E_FAIL, "Unspecified error"},
      {E_UNEXPECTED, "Catastrophic failure"},
      {E_OUTOFMEMORY, "Ran out of memory"},
      {E_INVALIDARG, "The parameter is incorrect."},
      {CLASS_E_NOAGGREGATION, "Class does not support aggregation (or class object is remote)"},
      {CLASS_E_CLASSNOTAVAILABLE, "ClassFactory cannot supply requested class"},
      {REGDB_E_CLASSNOTREG, "Class not registered"},
      {REGDB_E_WRITEREGDB, "Could not write key to registry"},
      {CO_E_CLASSSTRING, "Invalid class string"},
      {CO_E_DLLNOTFOUND, "DLL for class not found"},
      {CO_E_ERRORINDLL, "Error in the DLL"},
      {DISP_E_MEMBERNOTFOUND, "Member not found."},
      {DISP_E_TYPEMISMATCH, "Type mismatch."},
      {DISP_E_UNKNOWNNAME, "Unknown name."},
      {DISP_E_EXCEPTION, "Exception occurred."},
      {DISP_E_OVERFLOW, "Out of present range."},
      {DISP_E_BADPARAMCOUNT, "Invalid number of parameters."},
      {TYPE_E_INVDATAREAD, "Error reading from file."},
      {TYPE_E_LIBNOTREGISTERED, "Library not registered."},
      {TYPE_E_CANTLOADLIBRARY, "Error loading type library/DLL."},
      {CTL_E_OVERFLOW, "Overflow"},
      {CTL_E_INVALIDPROPERTYVALUE, "Invalid property value"},
  };
  char code[16];
  // The cast shows the bits of a negative HRESULT as eight hex digits; with the prefix and the
  // zero that takes 11 of the 16 characters.
  std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
  for (const Known& k : kKnown)
    if (k.code == hr) return std::string(code) + " " + k.text;
  return code;
}

}  // namespace platform::com
