#pragma once
// The code module General: writing registry values by full key path
// ("HKEY_CURRENT_USER\Software\..."), as the kiosk lock-down needs them.
// WriteRegDword and MakeRegKey hand their path argument on to SplitRegPath,
// so the caller's variable is left holding the sub-key part; callers pass a
// fresh copy of the full path to each call.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/registry.h"

namespace zefa::General {

// The predefined root of that exact name, or 0.
platform::HKEY HiveFromName(std::string_view name);
// Splits P into its root and sub-key part; a malformed path ("HKEY_" missing
// or a trailing "\") is reported in a message box and gives root 0.
void SplitRegPath(std::string& path, platform::HKEY& root);
// Writes a 32-bit value into an existing key.
void WriteRegDword(std::string& path, std::string_view valueName, std::int32_t value);
// Creates the key and every missing key above it (or opens it), then closes it.
void MakeRegKey(std::string& path);

}  // namespace zefa::General
