// Zefa, the restricted browser: one window over the site database of its
// program folder.
#include <cstdio>

#include "frm_zefa.h"
#include "platform/files.h"
#include "platform/ui/real_windows.h"

int main() {
  if (!platform::ui::UseRealWindows()) {
    std::fprintf(stderr, "zefa: no display to show the window on\n");
    return 1;
  }
  zefa::FrmZEFA frm(platform::ProgramFolder());
  return frm.Run();
}
