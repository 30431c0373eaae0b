#pragma once
// The kiosk lock-down: while the browser runs the taskbar is hidden and the
// current user's policy value "NoFileNew" is 1, which switches off the
// platform browser's new-window command. It is undone on every way out: Quit
// and closing the window give back the taskbar and the value the policy had
// before the browser started (a value that was not there is removed again);
// any other end (a start that fails after it, an exception, a signal, a kill)
// leaves that to the desktop guard of the platform shell, which the lock-down
// arms before it changes anything.

#include <string_view>

namespace zefa {

inline constexpr std::string_view kPolicyKey =
    "HKEY_CURRENT_USER\\Software\\Policies\\Microsoft\\Internet Explorer\\Restrictions";
inline constexpr std::string_view kPolicyValue = "NoFileNew";

// Hides the taskbar, creates the policy key and sets "NoFileNew" to 1.
void LockDown();
// Shows the taskbar and puts "NoFileNew" back as it was (the key stays).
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
