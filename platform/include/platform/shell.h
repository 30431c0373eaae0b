#pragma once
// The desktop shell: the taskbar that a kiosk program hides while it runs, and
// a last chance to undo such changes when the process is killed.
//
// On X11 the taskbar is every dock window of the display (the panels a
// desktop keeps at a screen edge); hiding unmaps them and showing maps them
// again. Without a display both calls do nothing and report false.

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

}  // namespace platform::shell
