/*
 * Keeps an application's settings in the registry below HKEY_CURRENT_USER, one subkey per section.
 * Each read or write opens its own key and closes it on return, so no handle stays open between
 * calls. SetRegistryKey moves the path for later calls only, so it belongs before the first
 * access.
 */
#include "app_profile.h"

#include "messages.h"
#include "platform/registry.h"

namespace orvando {

using namespace platform;

namespace {

// An open key that closes itself.
class Key {
 public:
  Key(std::string_view section, bool create) {
    std::string path = ProfileKey() + "\\" + std::string(section);
    // Only writing creates a section; reading a missing one fails and leaves the registry
    // unchanged.
    LSTATUS status = create ? RegCreateKeyEx(HKEY_CURRENT_USER, path, KEY_WRITE | KEY_READ, &key_, nullptr)
                            : RegOpenKeyEx(HKEY_CURRENT_USER, path, KEY_READ, &key_);
    if (status != ERROR_SUCCESS) key_ = 0;
  }
  ~Key() {
    if (key_) RegCloseKey(key_);
  }
  // A copy would close the same handle twice.
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  explicit operator bool() const { return key_ != 0; }
  HKEY get() const { return key_; }

 private:
  HKEY key_ = 0;
};

}  // namespace

namespace {
// The name is loaded on first use rather than during static initialization.
std::string& RegistryKeyName() {
  static std::string key(LoadString(IDS_REGISTRY_KEY));
  return key;
}
}  // namespace

void SetRegistryKey(std::string_view key) { RegistryKeyName() = std::string(key); }

std::string ProfileKey() { return "Software\\" + RegistryKeyName() + "\\" + std::string(LoadString(IDS_APP_TITLE)); }

std::string ClassSection(std::string_view className) { return "class " + std::string(className); }

std::uint32_t GetProfileInt(std::string_view section, std::string_view entry, std::uint32_t defaultValue) {
  Key key(section, false);
  DWORD value = 0;
  // A key that did not open skips the query, and any failure gives the default, so callers cannot
  // tell a missing entry from one that holds the default.
  if (!key || RegQueryDword(key.get(), entry, value) != ERROR_SUCCESS) return defaultValue;
  return value;
}

std::string GetProfileString(std::string_view section, std::string_view entry, std::string_view defaultValue) {
  Key key(section, false);
  std::string text;
  if (!key || RegQueryString(key.get(), entry, text) != ERROR_SUCCESS) return std::string(defaultValue);
  return text;
}

bool WriteProfileInt(std::string_view section, std::string_view entry, std::uint32_t value) {
  Key key(section, true);
  return key && RegSetDword(key.get(), entry, value) == ERROR_SUCCESS;
}

bool WriteProfileString(std::string_view section, std::string_view entry, std::string_view value) {
  Key key(section, true);
  return key && RegSetString(key.get(), entry, value) == ERROR_SUCCESS;
}

}  // namespace orvando
