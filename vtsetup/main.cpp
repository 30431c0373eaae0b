// VT Setup32, the boot-selector configurator: one modal dialog over the
// drives of the machine.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "platform/ui/no_display.h"
#include "platform/ui/real_windows.h"
#include "setup_app.h"

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  if (!platform::ui::UseRealWindows()) {
    // A script does its work without the window; only the window needs a display.
    if (!vtsetup::RunsWithoutWindow(arguments)) {
      std::fprintf(stderr, "vtsetup: no display to show the window on\n");
      return 1;
    }
    platform::ui::UseNoDisplay(vtsetup::KeepMessageInScriptLog);
  }
  try {
    vtsetup::CSetupApp app(std::move(arguments));
    return app.Run();
  } catch (const std::exception& e) {
    // A machine description that cannot be read, for one, or a window that a
    // script run would show without a display.
    std::fprintf(stderr, "vtsetup: %s\n", e.what());
    return 1;
  }
}
