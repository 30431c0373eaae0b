#pragma once
// The window tests of this suite run on an X server of their own: they type
// and click through the server, so no window of another test (CTest runs
// tests side by side on one display) may take the keyboard or the pointer
// from them.

namespace platform::ui::wx::testing {

// Starts Xvfb on a free display and points DISPLAY at it, once per process
// and before the window system starts. Without Xvfb on the PATH the display
// in DISPLAY is kept. The server ends with the process.
void UsePrivateDisplay();

}  // namespace platform::ui::wx::testing
