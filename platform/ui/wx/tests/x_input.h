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

}  // namespace platform::ui::wx::testing
