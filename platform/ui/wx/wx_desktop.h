#pragma once
// What the backend asks the desktop: whether a window manager runs, and
// giving a window the keyboard. Kept apart because the X headers' names
// clash with the model's.

class wxTopLevelWindow;

namespace platform::ui::wx {

// Whether a window manager that maximises windows runs on the display.
// Without one the backend sizes a maximised window itself.
bool WindowManagerMaximizes();

// Raises the window and gives it the keyboard focus, with a window manager
// or without one.
void PresentWindow(wxTopLevelWindow* top);

// Tells the window manager which caption buttons and frame functions the
// window has (window managers otherwise give a dialog all of them).
struct FrameFunctions {
  bool minimize = false;
  bool maximize = false;
  bool close = true;
  bool resize = false;
};
void SetFrameFunctions(wxTopLevelWindow* top, FrameFunctions functions);

}  // namespace platform::ui::wx
