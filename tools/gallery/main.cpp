// The control gallery: the form with one control of each kind (File, Wizard
// opens the three-page wizard). Run it on a display, or under xvfb-run.

#include <cstdio>

#include "gallery_windows.h"
#include "platform/ui/real_windows.h"

int main() {
  if (!platform::ui::UseRealWindows()) {
    std::fprintf(stderr, "gallery: cannot open the display (is DISPLAY set?)\n");
    return 1;
  }
  auto form = gallery::MakeGalleryForm();
  form->RunModal();
  return 0;
}
