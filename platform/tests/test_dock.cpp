// A stand-in for a desktop panel, for the tests of the kiosk lock-down: a
// small window of type _NET_WM_WINDOW_TYPE_DOCK at the bottom of the screen
// that says on standard output, one line each, when it becomes visible
// ("shown") and when it stops being so ("hidden"), and "window 0x..." once
// with its own id. It ends when its display goes away, or with "timeout"
// after the given number of seconds (a guard for tests that wait for a line).
// On SIGUSR1 it says how it is now ("now shown" or "now hidden"), after every
// change before it.
//
//   test-dock [SECONDS]        the dock
//   test-dock --close WINDOW   asks a window to close, as its close box does
//                              (WM_DELETE_WINDOW), with or without a window manager
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <sys/socket.h>

#include <csignal>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

volatile std::sig_atomic_t g_asked = 0;
extern "C" void Ask(int) { g_asked = 1; }

int CloseWindow(Display* display, const char* id) {
  Window window = std::strtoul(id, nullptr, 0);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XSync(display, False);
  return 0;
}

// Visible, and where a window manager runs, in the frame it gives it: a
// dock on show is one the window manager has taken.
bool Viewable(Display* display, Window window) {
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) return false;
  Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  Atom actual = None;
  int format = 0;
  unsigned long count = 0, left = 0;
  unsigned char* data = nullptr;
  const bool managed = XGetWindowProperty(display, attributes.root, check, 0, 1, False, XA_WINDOW, &actual, &format,
                                          &count, &left, &data) == Success &&
                       count == 1;
  if (data != nullptr) XFree(data);
  if (!managed) return true;
  Window root = 0, parent = 0, *children = nullptr;
  unsigned int n = 0;
  if (!XQueryTree(display, window, &root, &parent, &children, &n)) return false;
  if (children != nullptr) XFree(children);
  return parent != root;
}

}  // namespace

int main(int argc, char** argv) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "test-dock: cannot open the display\n");
    return 2;
  }
  if (argc == 3 && std::strcmp(argv[1], "--close") == 0) return CloseWindow(display, argv[2]);
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 120;

  const int screen = DefaultScreen(display);
  const int width = DisplayWidth(display, screen);
  const int height = DisplayHeight(display, screen);
  constexpr int kHeight = 32;
  XSetWindowAttributes attributes{};
  attributes.background_pixel = 0x3050A0;
  attributes.event_mask = StructureNotifyMask | VisibilityChangeMask | PropertyChangeMask;
  Window dock = XCreateWindow(display, RootWindow(display, screen), 0, height - kHeight, width, kHeight, 0,
                              CopyFromParent, InputOutput, CopyFromParent, CWBackPixel | CWEventMask, &attributes);
  XStoreName(display, dock, "test-dock");
  Atom type = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
  Atom dockType = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DOCK", False);
  XChangeProperty(display, dock, type, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&dockType), 1);
  // The space it keeps at the bottom of the screen, as panels tell window managers.
  long strut[12] = {0, 0, 0, kHeight, 0, 0, 0, 0, 0, 0, 0, width - 1};
  XChangeProperty(display, dock, XInternAtom(display, "_NET_WM_STRUT_PARTIAL", False), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(strut), 12);
  XChangeProperty(display, dock, XInternAtom(display, "_NET_WM_STRUT", False), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(strut), 4);
  XSizeHints hints{};
  hints.flags = PPosition | PSize;
  hints.x = 0;
  hints.y = height - kHeight;
  hints.width = width;
  hints.height = kHeight;
  XSetWMNormalHints(display, dock, &hints);
  XMapWindow(display, dock);
  std::printf("window 0x%lx\n", dock);
  std::fflush(stdout);

  struct sigaction ask {};
  ask.sa_handler = Ask;
  sigemptyset(&ask.sa_mask);
  sigaction(SIGUSR1, &ask, nullptr);

  bool shown = false;
  const auto report = [&](bool now) {
    if (now == shown) return;
    shown = now;
    std::printf("%s\n", shown ? "shown" : "hidden");
    std::fflush(stdout);
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    // Each unmapping is reported, however soon the window is mapped again;
    // it is visible when it and every window it sits in are mapped.
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == UnmapNotify && event.xunmap.window == dock) report(false);
      report(Viewable(display, dock));
    }
    report(Viewable(display, dock));
    if (g_asked) {
      g_asked = 0;
      std::printf("now %s\n", shown ? "shown" : "hidden");
      std::fflush(stdout);
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      std::printf("timeout\n");
      return 1;
    }
    // The round trips above may have read events into the queue: those first.
    if (XQLength(display) > 0) continue;
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    if (poll(&connection, 1, static_cast<int>(left.count())) < 0) {
      if (errno == EINTR) continue;
      return 3;
    }
    if (connection.revents & (POLLHUP | POLLERR)) return 0;
    if ((connection.revents & POLLIN) && XEventsQueued(display, QueuedAfterReading) == 0) {
      // Readable but nothing to read: the display has gone.
      char byte;
      if (recv(ConnectionNumber(display), &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0) return 0;
    }
  }
}
