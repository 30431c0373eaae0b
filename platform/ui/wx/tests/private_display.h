#pragma once
// The window tests of this suite run on an X server of their own: they type
// and click through the server, so no window of another test (CTest runs
// tests side by side on one display) may take the keyboard or the pointer
// from them.

#include <string>

namespace platform::ui::wx::testing {

// Starts Xvfb on a free display and points DISPLAY at it, once per process
// and before the window system starts. Without Xvfb on the PATH the display
// in DISPLAY is kept. The server ends with the process.
//
// With window_manager, openbox manages the display from the start (the
// window system learns once, when it starts, whether a window manager is
// there). A later call changes nothing: the first call of a process decides.
void UsePrivateDisplay(bool window_manager = false);

// Why the display in DISPLAY has no window manager managing it, or empty when
// one does.
std::string NoWindowManagerReason();

}  // namespace platform::ui::wx::testing
