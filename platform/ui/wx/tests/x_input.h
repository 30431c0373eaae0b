#pragma once
// Input as the X server delivers it, for window tests: keys go to the window
// that has the keyboard focus, as a user's keys would. Kept apart from the
// tests because the X headers' names clash with the platform's.

#include <string_view>

class wxTopLevelWindow;

namespace platform::ui::wx::testing {

// Presses and releases one key (an X key symbol name: "s", "Return",
// "Escape", "F2") with the modifiers held ("ctrl", "alt", "shift" in any
// order, separated by '+', or empty). False when the X test extension or
// the key is missing.
bool PressKey(std::string_view modifiers, std::string_view key);

// Types text key by key (ASCII letters, digits and punctuation).
bool TypeText(std::string_view text);

// Moves the pointer to a point of the screen.
bool MovePointer(int x, int y);
// Presses and releases the left button where the pointer is; twice for a
// double click.
bool ClickPointer(int clicks = 1);

// The X window that has the keyboard focus now (0 none, 1 the pointer's).
unsigned long FocusedXWindow();
// Whether the keys typed now go to this window, and the toolkit knows it.
bool HasKeyboard(wxTopLevelWindow* top);
// Waits until the X server has answered everything asked so far, so that the
// events those requests cause (focus changes) are queued for the toolkit.
void Sync();

// Where a top-level window is on the screen, as the X server has it: its
// client area, and the frame the window manager drew around it (the client
// area itself while no window manager has framed it).
struct ScreenPlacement {
  int x = 0, y = 0, width = 0, height = 0;
  int frame_x = 0, frame_y = 0, frame_width = 0, frame_height = 0;
  bool framed = false;  // the window manager said how large its frame is
};
ScreenPlacement PlacementOf(wxTopLevelWindow* top);

// The colour (0xRRGGBB) shown at a point of the screen, as the X server has
// it now; -1 when it cannot be read.
long ScreenColour(int x, int y);

}  // namespace platform::ui::wx::testing
