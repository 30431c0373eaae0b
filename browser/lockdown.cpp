#include "lockdown.h"

#include <optional>
#include <string>

#include "general.h"
#include "platform/registry.h"
#include "platform/shell.h"

namespace zefa {

namespace {

bool g_held = false;
// "NoFileNew" as it was before the lock-down; nullopt when it was not there.
std::optional<platform::RegValue> g_before;

std::string PolicySubKey() { return std::string(kPolicyKey.substr(kPolicyKey.find('\\') + 1)); }

std::optional<platform::RegValue> ReadPolicyValue() {
  platform::HKEY key = 0;
  if (platform::RegOpenKeyEx(platform::HKEY_CURRENT_USER, PolicySubKey(), platform::KEY_READ, &key) != 0) {
    return std::nullopt;
  }
  platform::RegValue value;
  const bool found = platform::RegQueryValue(key, kPolicyValue, value) == 0;
  platform::RegCloseKey(key);
  return found ? std::optional<platform::RegValue>(value) : std::nullopt;
}

void PutPolicyValueBack() {
  platform::HKEY key = 0;
  if (platform::RegOpenKeyEx(platform::HKEY_CURRENT_USER, PolicySubKey(), platform::KEY_ALL_ACCESS, &key) != 0) return;
  if (g_before) {
    platform::RegSetValueEx(key, kPolicyValue, g_before->type, platform::ConstBytes(g_before->data));
  } else {
    platform::RegDeleteValue(key, kPolicyValue);
  }
  platform::RegCloseKey(key);
}

}  // namespace

void LockDown() {
  // Running it again while it holds changes nothing, and keeps the value
  // from before the first.
  if (!g_held) {
    g_before = ReadPolicyValue();
    // The guard learns what to give back before anything changes.
    platform::shell::RestoreValueOnEnd(platform::HKEY_CURRENT_USER, PolicySubKey(), kPolicyValue, g_before);
  }
  platform::shell::HideTaskbar();
  std::string path(kPolicyKey);
  General::MakeRegKey(path);
  path = std::string(kPolicyKey);
  General::WriteRegDword(path, kPolicyValue, 1);
  g_held = true;
}

void UndoLockDown() {
  platform::shell::ShowTaskbar();
  if (g_held) PutPolicyValueBack();
  platform::shell::ForgetValueOnEnd(platform::HKEY_CURRENT_USER, PolicySubKey(), kPolicyValue);
  g_held = false;
}

bool LockDownHeld() { return g_held; }

LockDownGuard::~LockDownGuard() {
  if (g_held) UndoLockDown();
}

}  // namespace zefa
