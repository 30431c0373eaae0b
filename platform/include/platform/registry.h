#pragma once
// The registry of the emulated machine: five hives of keys holding named
// values, kept in the one text file that the machine names
// (Machine::RegistryFile). Key and value names compare without regard to
// case and keep the case they were first written in. Functions return the
// Windows codes: ERROR_SUCCESS, ERROR_FILE_NOT_FOUND for a missing key or
// value, ERROR_MORE_DATA for a buffer that is too small, ERROR_ACCESS_DENIED
// for a write through a key opened for reading, ERROR_KEY_DELETED for a
// handle whose key another call removed, ERROR_INVALID_HANDLE for a handle
// that is not open.
//
// Every change is written at once to a temporary file that replaces the
// registry file with a rename, under an advisory lock held across the
// read-modify-write, so two processes never lose each other's updates; a
// call that finds the file changed by another process reads it again first.
//
// HKEY_CLASSES_ROOT is a view of the key SOFTWARE\Classes of
// HKEY_LOCAL_MACHINE and HKEY_CURRENT_CONFIG one of its key
// SYSTEM\CurrentControlSet\Hardware Profiles\Current, as on an NT machine.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/bytes.h"
#include "platform/core/error.h"

namespace platform {

using HKEY = std::uint32_t;
using DWORD = std::uint32_t;
using LSTATUS = std::int32_t;
using REGSAM = std::uint32_t;

// The handles of the predefined roots, as the system numbers them.
inline constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
inline constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
inline constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;
inline constexpr HKEY HKEY_USERS = 0x80000003u;
inline constexpr HKEY HKEY_PERFORMANCE_DATA = 0x80000004u;  // not kept: ERROR_INVALID_HANDLE
inline constexpr HKEY HKEY_CURRENT_CONFIG = 0x80000005u;
inline constexpr HKEY HKEY_DYN_DATA = 0x80000006u;  // not kept: ERROR_INVALID_HANDLE

enum : DWORD {
  REG_NONE = 0,
  REG_SZ = 1,
  REG_EXPAND_SZ = 2,
  REG_BINARY = 3,
  REG_DWORD = 4,
  REG_DWORD_BIG_ENDIAN = 5,
  REG_LINK = 6,
  REG_MULTI_SZ = 7,
  REG_QWORD = 11,
};

enum : DWORD { REG_CREATED_NEW_KEY = 1, REG_OPENED_EXISTING_KEY = 2 };

enum : REGSAM {
  KEY_QUERY_VALUE = 0x0001,
  KEY_SET_VALUE = 0x0002,
  KEY_CREATE_SUB_KEY = 0x0004,
  KEY_ENUMERATE_SUB_KEYS = 0x0008,
  KEY_NOTIFY = 0x0010,
  KEY_CREATE_LINK = 0x0020,
  KEY_WOW64_64KEY = 0x0100,
  KEY_WOW64_32KEY = 0x0200,
  DELETE_ACCESS = 0x00010000,  // the standard DELETE right
  READ_CONTROL = 0x00020000,
  KEY_READ = 0x00020019,
  KEY_WRITE = 0x00020006,
  KEY_EXECUTE = 0x00020019,
  KEY_ALL_ACCESS = 0x000F003F,
};

// Opens `subKey` below `key` ("" opens the key itself again). A sub-key path
// uses '\' between names; a leading '\' is ERROR_BAD_PATHNAME.
LSTATUS RegOpenKeyEx(HKEY key, std::string_view subKey, REGSAM access, HKEY* result);
// Opens or creates `subKey` with every missing key above it; `disposition`
// (may be null) tells REG_CREATED_NEW_KEY from REG_OPENED_EXISTING_KEY.
LSTATUS RegCreateKeyEx(HKEY key, std::string_view subKey, REGSAM access, HKEY* result, DWORD* disposition);
LSTATUS RegCloseKey(HKEY key);

// Value names: "" is the key's default (unnamed) value. Data is stored as
// given; strings are expected to carry their terminating zero, as the system
// stores them (RegSetString adds it).
LSTATUS RegSetValueEx(HKEY key, std::string_view valueName, DWORD type, ConstBytes data);
// The system's buffer rules: with `data` null only the size (and type) is
// reported; a buffer shorter than the value gives ERROR_MORE_DATA with the
// needed size in *dataSize and leaves the buffer as it was. `type`, `data`
// and `dataSize` may be null (data needs dataSize).
LSTATUS RegQueryValueEx(HKEY key, std::string_view valueName, DWORD* type, std::uint8_t* data, DWORD* dataSize);
LSTATUS RegDeleteValue(HKEY key, std::string_view valueName);

// Deletes a key that has no sub-keys (ERROR_ACCESS_DENIED otherwise, as NT does).
LSTATUS RegDeleteKey(HKEY key, std::string_view subKey);
// Deletes `subKey` with everything below it; with "" it empties `key` of its
// sub-keys and values and leaves the key itself.
LSTATUS RegDeleteTree(HKEY key, std::string_view subKey);

// Sub-keys in the order of their names (without case), values in the order
// they were created; ERROR_NO_MORE_ITEMS past the end.
LSTATUS RegEnumKeyEx(HKEY key, DWORD index, std::string& name);
LSTATUS RegEnumValue(HKEY key, DWORD index, std::string& name, DWORD* type, std::vector<std::uint8_t>* data);
LSTATUS RegQueryInfoKey(HKEY key, DWORD* subKeys, DWORD* values);

// Typed helpers over the calls above.
struct RegValue {
  DWORD type = REG_NONE;
  std::vector<std::uint8_t> data;
};
LSTATUS RegQueryValue(HKEY key, std::string_view valueName, RegValue& value);
LSTATUS RegSetDword(HKEY key, std::string_view valueName, DWORD value);
LSTATUS RegSetString(HKEY key, std::string_view valueName, std::string_view text, DWORD type = REG_SZ);
// ERROR_INVALID_DATA when the value is there with another type.
LSTATUS RegQueryDword(HKEY key, std::string_view valueName, DWORD& value);
// REG_SZ or REG_EXPAND_SZ (kept unexpanded), up to its first zero.
LSTATUS RegQueryString(HKEY key, std::string_view valueName, std::string& text, DWORD* type = nullptr);

}  // namespace platform
