#include "private_display.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace platform::ui::wx::testing {

namespace {

pid_t g_server = 0;

void StopServer() {
  if (g_server <= 0) return;
  kill(g_server, SIGTERM);
  waitpid(g_server, nullptr, 0);
  g_server = 0;
}

}  // namespace

void UsePrivateDisplay() {
  static bool tried = false;
  if (tried) return;
  tried = true;
  int ready[2];
  if (pipe(ready) != 0) return;
  pid_t child = fork();
  if (child < 0) {
    close(ready[0]);
    close(ready[1]);
    return;
  }
  if (child == 0) {
    // The server goes when the test process goes, however it ends.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    close(ready[0]);
    int quiet = open("/dev/null", O_WRONLY);
    if (quiet >= 0) {
      dup2(quiet, STDOUT_FILENO);
      dup2(quiet, STDERR_FILENO);
    }
    std::string fd = std::to_string(ready[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  close(ready[1]);
  // The server writes its display number once it takes connections.
  std::string number;
  char ch = 0;
  while (read(ready[0], &ch, 1) == 1 && ch != '\n') number += ch;
  close(ready[0]);
  if (number.empty()) {
    waitpid(child, nullptr, 0);
    return;  // no Xvfb here: the display the tests were given
  }
  g_server = child;
  std::atexit(StopServer);
  setenv("DISPLAY", (":" + number).c_str(), 1);
}

}  // namespace platform::ui::wx::testing
