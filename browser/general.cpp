/*
 * Writes registry values and creates keys named by a full path. WriteRegDword and MakeRegKey both
 * pass through SplitRegPath first and stop when it yields root 0; then they open or create the key
 * and close it again. The outcome of each registry call goes to g_status and is not returned, so a
 * caller gets no sign of a failure.
 */
#include "general.h"

#include <array>

#include "platform/ui/backend.h"

namespace zefa::General {

namespace {

platform::HKEY g_root = 0;
// Holds an open key only between a successful open or create and the close that follows it.
platform::HKEY g_key = 0;
std::int32_t g_status = 0;

struct Hive {
  std::string_view name;
  platform::HKEY handle;
};
constexpr Hive kHives[] = {
    {"HKEY_CLASSES_ROOT", platform::HKEY_CLASSES_ROOT},
    {"HKEY_CURRENT_USER", platform::HKEY_CURRENT_USER},
    {"HKEY_LOCAL_MACHINE", platform::HKEY_LOCAL_MACHINE},
    {"HKEY_USERS", platform::HKEY_USERS},
    {"HKEY_PERFORMANCE_DATA", platform::HKEY_PERFORMANCE_DATA},
    {"HKEY_CURRENT_CONFIG", platform::HKEY_CURRENT_CONFIG},
    {"HKEY_DYN_DATA", platform::HKEY_DYN_DATA},
};

constexpr std::uint32_t kWriteAccess = 0x20006;  // set value, create sub key, standard write rights

}  // namespace

platform::HKEY HiveFromName(std::string_view name) {
  for (const Hive& hive : kHives) {
    if (hive.name == name) return hive.handle;
  }
  return 0;
}

void SplitRegPath(std::string& path, platform::HKEY& root) {
  std::size_t separator = path.find('\\');
  if (path.rfind("HKEY_", 0) != 0 || (!path.empty() && path.back() == '\\')) {
    platform::ui::MessageBox(nullptr, "Incorrect Format:\n\n" + path, "Zefa", platform::ui::MB_OK);
    root = 0;
    return;
  }
  // "HKEY_USERS\A\B" gives that root and leaves "A\B"; "HKEY_USERS" alone leaves an empty sub-key.
  // An unknown root such as "HKEY_X\A" gives 0 without a message.
  if (separator != std::string::npos) {
    root = HiveFromName(std::string_view(path).substr(0, separator));
    path = path.substr(separator + 1);
  } else {
    root = HiveFromName(path);
    path.clear();
  }
  g_root = root;
}

void WriteRegDword(std::string& path, std::string_view valueName, std::int32_t value) {
  platform::HKEY root = 0;
  SplitRegPath(path, root);
  if (root == 0) return;
  // Opening does not create: a missing key ends the call unwritten, which is why LockDown runs
  // MakeRegKey first.
  g_status = platform::RegOpenKeyEx(root, path, kWriteAccess, &g_key);
  if (g_status != 0) return;
  // The bytes go out lowest first, as REG_DWORD data is laid out: 1 becomes 01 00 00 00.
  const std::uint32_t bits = static_cast<std::uint32_t>(value);
  const std::array<std::uint8_t, 4> bytes = {static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
                                             static_cast<std::uint8_t>(bits >> 16),
                                             static_cast<std::uint8_t>(bits >> 24)};
  g_status = platform::RegSetValueEx(g_key, valueName, platform::REG_DWORD, platform::ConstBytes(bytes));
  platform::RegCloseKey(g_key);
}

void MakeRegKey(std::string& path) {
  platform::HKEY root = 0;
  SplitRegPath(path, root);
  if (root == 0) return;
  g_status = platform::RegCreateKeyEx(root, path, platform::KEY_ALL_ACCESS, &g_key, nullptr);
  if (g_status == 0) platform::RegCloseKey(g_key);
}

}  // namespace zefa::General
