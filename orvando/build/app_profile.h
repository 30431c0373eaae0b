#pragma once
// The application's own settings in the registry, as the class library keeps
// them: HKEY_CURRENT_USER\Software\<registry key>\<application name>\<section>,
// integers as 32-bit numbers, strings as strings. The registry key is string
// 12 ("Orvando v1.0"), the application name string 57344 ("Orvando").
// Records and wizard pages keep their last values in a section named after
// their class (ClassSection).

#include <cstdint>
#include <string>
#include <string_view>

namespace orvando {

// "Software\<registry key>\Orvando", below HKEY_CURRENT_USER.
std::string ProfileKey();
// The application sets the registry key at start (string 12); until then it is string 12 too.
void SetRegistryKey(std::string_view key);
// "class " followed by the class name: the section of a class's settings.
std::string ClassSection(std::string_view className);

// The default when the section or value is missing or holds another type.
std::uint32_t GetProfileInt(std::string_view section, std::string_view entry, std::uint32_t defaultValue);
std::string GetProfileString(std::string_view section, std::string_view entry, std::string_view defaultValue = {});
// True when the value was written.
bool WriteProfileInt(std::string_view section, std::string_view entry, std::uint32_t value);
bool WriteProfileString(std::string_view section, std::string_view entry, std::string_view value);

}  // namespace orvando
