#pragma once
// The desktop shell: the taskbar that a kiosk program hides while it runs,
// changes that are given back however the program ends, sounds played in the
// background, addresses and help files opened with the desktop's programs,
// and the restart of the computer.
//
// On X11 the taskbar is every dock window of the display (the panels a
// desktop keeps at a screen edge). Hiding withdraws each visible one, as a
// program withdraws its own window, so that a window manager lets go of it
// too; showing maps again the ones that were hidden, and the window manager
// takes them back. Without a display both calls do nothing and report false.
//
// What a program changes for a while is given back even when it is killed:
// the first change starts a small guard process, "desktop-guard" beside the
// program's executable (or where the environment variable
// PLATFORM_DESKTOP_GUARD names it), which outlives the program and, the
// moment the program has ended without giving the changes back itself, shows
// the hidden docks again and puts the registry values back. Without the
// guard the changes last until the program gives them back.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry.h"

namespace platform::shell {

// True when the taskbar was found and changed.
bool HideTaskbar();
bool ShowTaskbar();

enum class TaskbarCall { Hide, Show };

// While one exists, taskbar calls are recorded here instead of reaching the
// display (tests).
class TaskbarRecorder {
 public:
  TaskbarRecorder();
  ~TaskbarRecorder();
  TaskbarRecorder(const TaskbarRecorder&) = delete;
  TaskbarRecorder& operator=(const TaskbarRecorder&) = delete;

  const std::vector<TaskbarCall>& Calls() const { return calls_; }
  // The taskbar as a user would see it after the recorded calls.
  bool TaskbarHidden() const { return !calls_.empty() && calls_.back() == TaskbarCall::Hide; }

 private:
  friend bool HideTaskbar();
  friend bool ShowTaskbar();
  std::vector<TaskbarCall> calls_;
};

// A registry value of the current machine that the program changes for a
// while: should the program end before ForgetValueOnEnd, the guard puts back
// `previous` (its type and data; nullopt: the value was absent and is
// removed again). The key itself stays. False when no guard could be started.
bool RestoreValueOnEnd(HKEY root, std::string_view subKey, std::string_view valueName,
                       const std::optional<RegValue>& previous);
void ForgetValueOnEnd(HKEY root, std::string_view subKey, std::string_view valueName);
// True while a guard process watches this one.
bool GuardRunning();

// Runs `undo` once when the process is ended by a signal (hang-up, interrupt,
// quit, terminate, or a crash), then lets the signal end the process as it
// would have. Pass nullptr to forget it. `undo` runs inside the signal
// handler, so it may only do what is safe there; desktop and registry changes
// are the guard's.
void OnFatalSignal(void (*undo)());

// Plays a wave file (a Windows path) asynchronously: the call returns at once
// and the sound goes on in the background; a sound still playing is cut off.
// False, quietly, when the file is missing or no wave file, or when the
// machine has no way to play it. Where the sound device itself is missing the
// call still returns true (the player starts and gives up on its own); it
// never blocks on the device.
//
// On Linux the file is handed to the first sound player found on PATH
// ("aplay", "paplay", "pw-play"), started as a process of its own whose
// output goes nowhere; cutting a sound off ends that process.
bool PlaySound(std::string_view file);
// Cuts off the sound that is playing, if any.
void StopSound();

// While one exists, sounds are recorded here instead of being played (tests).
// A file that PlaySound would refuse is still refused, and not recorded.
class SoundRecorder {
 public:
  SoundRecorder();
  ~SoundRecorder();
  SoundRecorder(const SoundRecorder&) = delete;
  SoundRecorder& operator=(const SoundRecorder&) = delete;

  // The files played, as passed to PlaySound, in order.
  const std::vector<std::string>& Played() const { return played_; }
  void Clear() { played_.clear(); }

 private:
  friend bool PlaySound(std::string_view file);
  std::vector<std::string> played_;
};

// Opens an address (a web page, "mailto:" or a file) with the program the
// desktop associates with it, as the shell's "open" verb does. Returns a value
// above 32 on success, else the shell's error code: 2 the file was not found,
// 31 no program is associated with it (or the desktop has no opener), 5 the
// opener refused. On Linux the address is handed to "xdg-open" as its one
// argument, never through a shell; the call waits for the opener, which
// returns once the program is started.
int OpenURL(std::string_view address);

// While one exists, OpenURL records the address here and answers `result`
// instead of starting anything (tests).
class UrlRecorder {
 public:
  explicit UrlRecorder(int result = 33);
  ~UrlRecorder();
  UrlRecorder(const UrlRecorder&) = delete;
  UrlRecorder& operator=(const UrlRecorder&) = delete;

  const std::vector<std::string>& Opened() const { return opened_; }
  void SetResult(int result) { result_ = result; }

 private:
  friend int OpenURL(std::string_view address);
  std::vector<std::string> opened_;
  int result_;
};

// Restarting the computer, as a program asks for it before an operating
// system is installed. What a restart does is the machine description's
// choice:
//   [shell]  restart=/usr/bin/systemctl reboot
// (a program and its arguments, separated by blanks, double quotes around one
// that holds blanks; started directly, never through a shell). A machine that
// names no action (the built-in one, demonstration and test machines) is never
// restarted: the request is recorded as one line in RESTART_LOG in the
// machine's folder, the folder of its registry file. Either way a request that
// was taken means the caller ends now, as a program ends when its computer
// restarts.
enum class RestartResult {
  Restarting,  // the machine's action ran and reported success
  Recorded,    // no action named: the request was written to RESTART_LOG
  Refused,     // the action ran and reported failure
  Failed,      // the action could not be started, or the request could not be recorded
};
inline constexpr std::string_view RESTART_LOG = "restart.log";
RestartResult RestartComputer();
inline bool RestartTaken(RestartResult r) { return r == RestartResult::Restarting || r == RestartResult::Recorded; }

// Opens a help file (a Windows path; a relative one is taken against the
// current directory) at its contents, with the viewer the machine description
// names,
//   [shell]  help=/usr/bin/some-viewer --contents     (the file's host path is added last)
// or else with the program the desktop associates with that kind of file
// ("xdg-mime" tells whether there is one, "xdg-open" starts it). The call
// returns once the viewer has been started; it does not wait for it to close.
enum class HelpResult {
  Opened,
  FileNotFound,  // the file is not there (or is on a drive the host cannot show a viewer)
  NoViewer,      // no viewer is named, and the desktop has none for the file
  ViewerFailed,  // the viewer could not be started or refused the file
};
HelpResult OpenHelpFile(std::string_view file);
// For the user, naming the file: why it could not be opened ("" for Opened).
std::string HelpFailureText(HelpResult result, std::string_view file);

// A named lock that marks that a program runs, as a named semaphore does that
// nobody waits on: opening it tells whether another holder already had the
// name open. Names are shared by every process on the same machine (the
// machine description in use) and compared exactly; the lock goes when its
// last holder closes it or ends. Two opens in one process count as two
// holders.
class NamedLock {
 public:
  ~NamedLock();
  NamedLock(const NamedLock&) = delete;
  NamedLock& operator=(const NamedLock&) = delete;

  // Creates or opens the lock; null when the machine cannot keep it.
  static std::unique_ptr<NamedLock> Open(std::string_view name);
  // Another holder had the name open when this one opened it.
  bool AlreadyExisted() const { return existed_; }

 private:
  NamedLock(int fd, bool existed) : fd_(fd), existed_(existed) {}
  int fd_;
  bool existed_;
};

}  // namespace platform::shell
