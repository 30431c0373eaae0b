#pragma once
// Real windows on the screen (the wx backend, target platform_ui_wx). A
// program installs it at start-up, before its first window; a screenshot
// test pictures a shown window with it.

#include <string>

#include "platform/ui/window.h"

namespace platform::ui {

// Starts the window system on the display and installs the backend that
// shows every window for real. False when no display can be opened; then
// no backend is installed.
bool UseRealWindows();

// Writes a PNG picture of a shown window, frame and caption included, to a
// path of the host (not a Windows path: pictures are for the people who
// run the tests). False when the window is not shown, when it shows only a
// few colours (it was not drawn: blank, black or one flat face; no file is
// left at the path then) or when the file cannot be written.
bool SaveWindowPicture(const Window& window, const std::string& host_path);

// The same for the message box or common dialog that is open now (the
// newest one); false when there is none or it was not drawn.
bool SaveDialogPicture(const std::string& host_path);

}  // namespace platform::ui
