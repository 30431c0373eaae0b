#pragma once
// The private-profile (ini file) functions with the system's behaviour, on
// files of any drive through the files layer (platform/files.h).
//
// Reading: section and key names compare without case; names and values are
// trimmed of blanks and tabs; a value in one pair of matching quotes ('...' or
// "...") loses them; a line without '=' is a key with an empty value; "a=b=c"
// is key "a" with value "b=c"; lines starting with ';' are comments; the first
// of two equal sections or keys counts. Files may end lines with CR LF, LF or
// a CR alone. Names asked for are trimmed the same way, also by the writes,
// which write them trimmed.
//
// Buffers: a single string is cut to size-1 characters plus its zero (a
// returned default too) and the result is the number of characters copied.
// Lists (section names, key names, whole sections) are zero-separated with a
// second zero at the end; a list that does not fit is cut to size-2 characters
// and ends in two zeros, and the result is then size-2 (also for a list that
// would fill the buffer exactly, zeros included).
//
// Writing replaces the one line it changes (written "key=value" with the
// key's name as it stands in the file) and keeps every other byte of the file;
// new lines end with CR LF; a new key goes after the last line of its section,
// a new section at the end of the file, a missing file is created. The file is
// replaced as a whole (temporary file and rename), so a reader never sees half
// a write.
//
// Text: the files hold the machine's ANSI code page (platform/code_page.h),
// the callers UTF-8. Sizes count characters, as the code page's bytes did;
// a value cut to its size, or to the bytes a buffer has room for, is cut
// between characters. A name or value the code page cannot hold is not
// written: the write fails with ERROR_NO_UNICODE_TRANSLATION.
//
// A file name without a folder lives in the Windows folder (%windir% of the
// machine's environment); other relative names are taken against the current
// directory. Last error: ERROR_FILE_NOT_FOUND for a missing file, section or
// key (the default is returned), ERROR_SUCCESS when the value was found, also
// for a section that is there but holds no entries.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

using DWORD = std::uint32_t;
using UINT = std::uint32_t;

// With a section and a key: the value or the default (null means ""), whose
// trailing blanks are dropped. A null key lists the section's keys (the lines
// with '='), a null section the file's sections.
DWORD GetPrivateProfileString(std::optional<std::string_view> section, std::optional<std::string_view> key,
                              std::optional<std::string_view> defaultValue, char* buffer, DWORD size,
                              std::string_view file);
// The leading decimal number of the value (an optional sign, then digits; 0
// when there are none); the default when the key is missing.
UINT GetPrivateProfileInt(std::string_view section, std::string_view key, int defaultValue, std::string_view file);
// The entries of a section as "key=value" (or "key" for a line without '='),
// trimmed, quotes kept, as a list.
DWORD GetPrivateProfileSection(std::string_view section, char* buffer, DWORD size, std::string_view file);
DWORD GetPrivateProfileSectionNames(char* buffer, DWORD size, std::string_view file);

// A null value deletes the key, a null key the whole section with its lines.
// A null section fails with ERROR_FILE_NOT_FOUND (all three null: nothing to do).
bool WritePrivateProfileString(std::optional<std::string_view> section, std::optional<std::string_view> key,
                               std::optional<std::string_view> value, std::string_view file);
// Replaces every line of the section (comments included) by the given entries,
// a zero-separated list ("a=1\0b=2\0", a second zero or the end closes it);
// an empty list leaves the section without entries. Creates the section.
bool WritePrivateProfileSection(std::string_view section, std::string_view entries, std::string_view file);

// Helpers for callers without buffers, with the same size rules.
std::string GetProfileStringValue(std::string_view section, std::string_view key, std::string_view defaultValue,
                                  DWORD size, std::string_view file);
// Splits a zero-separated list as the functions above return it.
std::vector<std::string> SplitProfileList(const char* buffer, DWORD length);

}  // namespace platform
