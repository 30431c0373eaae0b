#pragma once
// What the backend asks the desktop: whether a window manager runs, and
// giving a window the keyboard. Kept apart because the X headers' names
// clash with the model's.

#include <optional>

#include <wx/gdicmn.h>

class wxTopLevelWindow;
class wxWindow;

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

// Where a widget's top-left corner is on the screen, as the X server has it.
// The toolkit's own idea lags behind while a window manager frames the
// window: until it has heard how large the frame is, it takes the frame's
// corner for the client area's. Empty while the window is not realised.
std::optional<wxPoint> ScreenOriginOf(wxWindow* widget);

// A top-level window's rectangle with the frame its window manager drew
// around it; empty while no window manager has framed it.
std::optional<wxRect> FrameRectOf(wxTopLevelWindow* top);

// Asks the window manager to put the window's frame with its top-left corner
// at a point of the screen.
void MoveFrameTo(wxTopLevelWindow* top, wxPoint corner);

}  // namespace platform::ui::wx
