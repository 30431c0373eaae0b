#include "lockdown.h"

#include <atomic>
#include <string>

#include "general.h"
#include "platform/shell.h"

namespace zefa {

namespace {

std::atomic<bool> g_held{false};

void UndoOnSignal() {
  if (g_held.load()) UndoLockDown();
}

}  // namespace

void LockDown() {
  platform::shell::HideTaskbar();
  std::string path(kPolicyKey);
  General::MakeRegKey(path);
  path = std::string(kPolicyKey);
  General::WriteRegDword(path, kPolicyValue, 1);
  g_held = true;
  platform::shell::OnFatalSignal(UndoOnSignal);
}

void UndoLockDown() {
  platform::shell::ShowTaskbar();
  std::string path(kPolicyKey);
  General::WriteRegDword(path, kPolicyValue, 0);
  g_held = false;
}

bool LockDownHeld() { return g_held.load(); }

LockDownGuard::~LockDownGuard() {
  if (g_held.load()) UndoLockDown();
  platform::shell::OnFatalSignal(nullptr);
}

}  // namespace zefa
