// desktop-guard: started by a program that changes the desktop for a while
// (platform/shell.h); gives the changes back when that program has ended
// without doing so. Its commands arrive on standard input.
#include <unistd.h>

#include "shell/guard.h"

int main() {
  // Nothing of the program it watches stays open here but the line to it.
  close_range(3, ~0U, 0);
  return platform::shell::detail::RunDesktopGuard(0);
}
