#pragma once
// The desktop shell: the taskbar that a kiosk program hides while it runs, a
// last chance to undo such changes when the process is killed, and sounds
// played in the background.
//
// On X11 the taskbar is every dock window of the display (the panels a
// desktop keeps at a screen edge); hiding unmaps them and showing maps them
// again. Without a display both calls do nothing and report false.

#include <string>
#include <string_view>
#include <vector>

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

// Runs `undo` once when the process is ended by a signal (hang-up, interrupt,
// quit, terminate, or a crash), then lets the signal end the process as it
// would have. Pass nullptr to forget it. `undo` must be safe to run at any
// point of the program.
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

}  // namespace platform::shell
