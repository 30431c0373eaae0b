/*
 * Hides and shows the dock windows of an X display, and runs an undo step when a fatal signal
 * arrives. While a recorder exists, hide and show calls are only noted in it and report success
 * without touching a display. Otherwise each call opens its own connection, looks for the docks
 * afresh and unmaps or maps what it finds, so no list of hidden windows is kept between calls.
 */
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <csignal>
#include <cstdlib>
#include <mutex>

#include "platform/shell.h"

namespace platform::shell {

namespace {

TaskbarRecorder* g_recorder = nullptr;

// Xlib's default handler ends the process, and a window closed between the tree query and a later
// request would trigger it.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

bool IsDock(Display* display, Window window, Atom type, Atom dock) {
  Atom actual = None;
  int format = 0;
  unsigned long count = 0, left = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, type, 0, 16, False, XA_ATOM, &actual, &format, &count, &left, &data) !=
          Success ||
      data == nullptr) {
    return false;
  }
  bool found = false;
  if (actual == XA_ATOM && format == 32) {
    // Xlib hands out format 32 items as longs, the size of an Atom, even where a long has 64 bits.
    auto* atoms = reinterpret_cast<Atom*>(data);
    for (unsigned long i = 0; i < count; ++i) found = found || atoms[i] == dock;
  }
  XFree(data);
  return found;
}

// Maps or unmaps every dock window that is a child of a root window (or one
// level below, where some window managers reparent).
bool SetDocksMapped(bool mapped) {
  const char* name = std::getenv("DISPLAY");
  if (name == nullptr || *name == '\0') return false;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  XErrorHandler previous = XSetErrorHandler(IgnoreErrors);
  Atom type = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
  Atom dock = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DOCK", False);
  bool changed = false;
  for (int s = 0; s < ScreenCount(display); ++s) {
    Window root = RootWindow(display, s), parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, root, &root, &parent, &children, &count)) continue;
    for (unsigned int i = 0; i < count; ++i) {
      Window target = 0;
      if (IsDock(display, children[i], type, dock)) {
        target = children[i];
      } else {
        Window r = 0, p = 0, *inner = nullptr;
        unsigned int n = 0;
        if (XQueryTree(display, children[i], &r, &p, &inner, &n)) {
          for (unsigned int j = 0; j < n && target == 0; ++j) {
            // The outer child becomes the target, not the dock inside it, so a frame goes and
            // comes back together with its dock.
            if (IsDock(display, inner[j], type, dock)) target = children[i];
          }
          if (inner != nullptr) XFree(inner);
        }
      }
      if (target == 0) continue;
      if (mapped) {
        XMapWindow(display, target);
      } else {
        XUnmapWindow(display, target);
      }
      changed = true;
    }
    if (children != nullptr) XFree(children);
  }
  // Errors arrive late; the sync draws them in while they are still ignored, before the previous
  // handler is put back.
  XSync(display, False);
  XSetErrorHandler(previous);
  XCloseDisplay(display);
  return changed;
}

void (*g_undo)() = nullptr;
constexpr int kFatalSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

extern "C" void RunUndoAndDie(int signal) {
  void (*undo)() = g_undo;
  // Cleared first, so that a second fatal signal during the undo does not start it again.
  g_undo = nullptr;
  if (undo != nullptr) undo();
  // With the default action back, the raised signal ends the process with its true cause.
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

}  // namespace

TaskbarRecorder::TaskbarRecorder() { g_recorder = this; }
TaskbarRecorder::~TaskbarRecorder() {
  // A recorder made later stays in place when an earlier one goes.
  if (g_recorder == this) g_recorder = nullptr;
}

bool HideTaskbar() {
  if (g_recorder != nullptr) {
    g_recorder->calls_.push_back(TaskbarCall::Hide);
    return true;
  }
  return SetDocksMapped(false);
}

bool ShowTaskbar() {
  if (g_recorder != nullptr) {
    g_recorder->calls_.push_back(TaskbarCall::Show);
    return true;
  }
  return SetDocksMapped(true);
}

void OnFatalSignal(void (*undo)()) {
  g_undo = undo;
  for (int signal : kFatalSignals) std::signal(signal, undo != nullptr ? RunUndoAndDie : SIG_DFL);
}

}  // namespace platform::shell
