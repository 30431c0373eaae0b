#include "private_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace platform::ui::wx::testing {

namespace {

pid_t g_server = 0;
pid_t g_window_manager = 0;
std::string g_no_window_manager = "the display was set up without a window manager (run the test on its own)";

void Stop(pid_t& child) {
  if (child <= 0) return;
  kill(child, SIGTERM);
  waitpid(child, nullptr, 0);
  child = 0;
}

void StopServer() {
  Stop(g_window_manager);
  Stop(g_server);
}

// A window manager says it runs through this root property; it sets it once
// it has taken the screen over.
bool WindowManagerRuns(Display* display) {
  Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool runs = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type, &format,
                                 &count, &after, &data) == Success &&
              type == XA_WINDOW && count == 1;
  if (data) XFree(data);
  return runs;
}

bool WindowManagerRuns() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  bool runs = WindowManagerRuns(display);
  XCloseDisplay(display);
  return runs;
}

void StartWindowManager() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return;
  // Watched before openbox starts, so that its announcement cannot be missed.
  XSelectInput(display, DefaultRootWindow(display), PropertyChangeMask);
  XSync(display, False);
  pid_t child = fork();
  if (child < 0) {
    XCloseDisplay(display);
    return;
  }
  if (child == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    int quiet = open("/dev/null", O_WRONLY);
    if (quiet >= 0) {
      dup2(quiet, STDOUT_FILENO);
      dup2(quiet, STDERR_FILENO);
    }
    execlp("openbox", "openbox", static_cast<char*>(nullptr));
    _exit(127);
  }
  g_window_manager = child;
  // The deadline is generous, only against a window manager that never comes
  // up; the wait is on the display's events and on the child's end.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!WindowManagerRuns(display)) {
    if (waitpid(child, nullptr, WNOHANG) == child) {
      g_window_manager = 0;
      g_no_window_manager = "openbox could not be started";
      break;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      g_no_window_manager = "openbox did not take the display over";
      break;
    }
    pollfd events{.fd = ConnectionNumber(display), .events = POLLIN, .revents = 0};
    poll(&events, 1, 100);
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
    }
  }
  XCloseDisplay(display);
}

}  // namespace

void UsePrivateDisplay(bool window_manager) {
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
  if (window_manager) StartWindowManager();
}

std::string NoWindowManagerReason() { return WindowManagerRuns() ? std::string() : g_no_window_manager; }

}  // namespace platform::ui::wx::testing
