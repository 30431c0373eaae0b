// Orvando, the boot-diskette builder: one wizard over the products installed
// beside its program folder.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/ui/real_windows.h"
#include "wizard/ovw_app.h"

int main(int argc, char** argv) {
  if (!platform::ui::UseRealWindows()) {
    std::fprintf(stderr, "orvando: no display to show the wizard on\n");
    return 1;
  }
  std::vector<std::string> args(argv + 1, argv + argc);
  orvando::COvwApp app;
  app.InitInstance(args, orvando::DefaultHelpFilePath());
  return 0;
}
