#pragma once
// The desktop guard's side of the shell: the dock windows of an X display,
// and the process that gives back what a program changed when the program
// ends without doing so. Shared by the platform library and the guard's own
// executable; not part of the API.
//
// The program talks to its guard over a stream socket, one command a line,
// every field hex-encoded and separated by a tab:
//   docks DISPLAY ID...      these dock windows are hidden: show them at the end
//   nodocks                  they were shown again
//   value FILE ROOT KEY NAME PREVIOUS
//                            a value of the registry in FILE to put back at the
//                            end: PREVIOUS is "-" (remove it) or TYPE:DATA
//   novalue FILE ROOT KEY NAME
// The program's end closes the socket; the guard then does what is left,
// the registry values first and the docks last (so that a dock seen again
// means that everything is back), and ends.

#include <string>
#include <string_view>
#include <vector>

namespace platform::shell::detail {

// The dock windows of the display that are on show, withdrawn from it (and
// from its window manager); returns them. Empty without a display.
std::vector<unsigned long> WithdrawDocks(const std::string& display);
// Maps the windows again (a window manager takes them back); false when the
// display cannot be opened.
bool MapWindows(const std::string& display, const std::vector<unsigned long>& windows);

std::string Hex(std::string_view bytes);
std::string Unhex(std::string_view hex);

// The guard's work on the command stream `input` (a socket or pipe): returns
// when the stream ends or the guard is asked to end by a signal, after
// giving back what was left to give back.
int RunDesktopGuard(int input);

}  // namespace platform::shell::detail
