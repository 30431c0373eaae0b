// VT Setup32, the boot-selector configurator: one modal dialog over the
// drives of the machine.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "platform/ui/real_windows.h"
#include "setup_app.h"

int main(int argc, char** argv) {
  if (!platform::ui::UseRealWindows()) {
    std::fprintf(stderr, "vtsetup: no display to show the window on\n");
    return 1;
  }
  std::vector<std::string> arguments(argv + 1, argv + argc);
  try {
    vtsetup::CSetupApp app(std::move(arguments));
    return app.Run();
  } catch (const std::exception& e) {
    // A machine description that cannot be read, for one.
    std::fprintf(stderr, "vtsetup: %s\n", e.what());
    return 1;
  }
}
