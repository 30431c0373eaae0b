#pragma once
// The kiosk lock-down: while the browser runs the taskbar is hidden and the
// current user's policy value "NoFileNew" is 1, which switches off the
// platform browser's new-window command. It is undone on every way out: Quit,
// closing the window, a start that fails after it, and a fatal signal.

#include <string_view>

namespace zefa {

inline constexpr std::string_view kPolicyKey =
    "HKEY_CURRENT_USER\\Software\\Policies\\Microsoft\\Internet Explorer\\Restrictions";
inline constexpr std::string_view kPolicyValue = "NoFileNew";

// Hides the taskbar, creates the policy key and sets "NoFileNew" to 1.
void LockDown();
// Shows the taskbar and sets "NoFileNew" to 0 (the key stays).
void UndoLockDown();
// True from LockDown until UndoLockDown.
bool LockDownHeld();

// Undoes a lock-down still held when it goes out of scope (a start that
// fails, an exception that ends the program).
class LockDownGuard {
 public:
  LockDownGuard() = default;
  ~LockDownGuard();
  LockDownGuard(const LockDownGuard&) = delete;
  LockDownGuard& operator=(const LockDownGuard&) = delete;
};

}  // namespace zefa
