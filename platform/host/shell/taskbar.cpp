#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "platform/files.h"
#include "platform/machine.h"
#include "platform/shell.h"
#include "guard.h"

extern char** environ;

namespace platform::shell {

namespace detail {

namespace {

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
    auto* atoms = reinterpret_cast<Atom*>(data);
    for (unsigned long i = 0; i < count; ++i) found = found || atoms[i] == dock;
  }
  XFree(data);
  return found;
}

// A display connection whose errors (a window that went away meanwhile) are
// not fatal.
class Connection {
 public:
  explicit Connection(const std::string& name) {
    if (name.empty()) return;
    display_ = XOpenDisplay(name.c_str());
    if (display_ != nullptr) previous_ = XSetErrorHandler(IgnoreErrors);
  }
  ~Connection() {
    if (display_ == nullptr) return;
    XSync(display_, False);
    XSetErrorHandler(previous_);
    XCloseDisplay(display_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  Display* get() const { return display_; }

 private:
  Display* display_ = nullptr;
  XErrorHandler previous_ = nullptr;
};

// The dock windows themselves: children of a root window, or one level
// below, where a window manager has put them into frames of its own.
std::vector<Window> FindDocks(Display* display) {
  Atom type = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
  Atom dock = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DOCK", False);
  std::vector<Window> docks;
  for (int s = 0; s < ScreenCount(display); ++s) {
    Window root = RootWindow(display, s), parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, root, &root, &parent, &children, &count)) continue;
    for (unsigned int i = 0; i < count; ++i) {
      if (IsDock(display, children[i], type, dock)) {
        docks.push_back(children[i]);
        continue;
      }
      Window r = 0, p = 0, *inner = nullptr;
      unsigned int n = 0;
      if (XQueryTree(display, children[i], &r, &p, &inner, &n)) {
        for (unsigned int j = 0; j < n; ++j) {
          if (IsDock(display, inner[j], type, dock)) docks.push_back(inner[j]);
        }
        if (inner != nullptr) XFree(inner);
      }
    }
    if (children != nullptr) XFree(children);
  }
  return docks;
}

}  // namespace

// A window manager keeps the state of each window it manages in WM_STATE;
// while it puts a window into its frame, the window is unmapped for a moment
// but still in the normal state.
bool ManagedAsShown(Display* display, Window window) {
  Atom state = XInternAtom(display, "WM_STATE", False);
  Atom actual = None;
  int format = 0;
  unsigned long count = 0, left = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, state, 0, 2, False, state, &actual, &format, &count, &left, &data) !=
          Success ||
      data == nullptr) {
    return false;
  }
  constexpr long kNormalState = 1;
  const bool normal = actual == state && format == 32 && count >= 1 && reinterpret_cast<long*>(data)[0] == kNormalState;
  XFree(data);
  return normal;
}

std::vector<unsigned long> WithdrawDocks(const std::string& displayName) {
  Connection connection(displayName);
  Display* display = connection.get();
  std::vector<unsigned long> withdrawn;
  if (display == nullptr) return withdrawn;
  for (Window window : FindDocks(display)) {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes)) continue;
    if (attributes.map_state == IsUnmapped && !ManagedAsShown(display, window)) continue;
    // As a program withdraws its own window: unmapped, and a synthetic unmap
    // sent to the root, which tells a window manager to let go of it. A
    // window manager would refuse to show again the frame it put the window
    // in; the window itself it takes back when it is mapped again.
    XUnmapWindow(display, window);
    XEvent event{};
    event.xunmap.type = UnmapNotify;
    event.xunmap.event = attributes.root;
    event.xunmap.window = window;
    event.xunmap.from_configure = False;
    XSendEvent(display, attributes.root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    withdrawn.push_back(window);
  }
  return withdrawn;
}

bool MapWindows(const std::string& displayName, const std::vector<unsigned long>& windows) {
  Connection connection(displayName);
  Display* display = connection.get();
  if (display == nullptr) return false;
  for (unsigned long window : windows) XMapWindow(display, window);
  return true;
}

}  // namespace detail

namespace {

TaskbarRecorder* g_recorder = nullptr;

// The display whose docks were hidden, and which.
std::string g_dockDisplay;
std::vector<unsigned long> g_hiddenDocks;

std::string CurrentDisplay() {
  const char* name = std::getenv("DISPLAY");
  return name != nullptr ? name : "";
}

// The guard process watching this one: the socket to it, or -1. A process
// made by fork watches for itself: its parent's guard is not its own.
int g_guard = -1;
bool g_guardTried = false;
pid_t g_guardOwner = 0;

std::filesystem::path GuardProgram() {
  if (const char* named = std::getenv("PLATFORM_DESKTOP_GUARD"); named != nullptr && *named != '\0') return named;
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : exe.parent_path() / "desktop-guard";
}

bool StartGuard() {
  if (g_guardOwner != getpid()) {
    if (g_guard >= 0) close(g_guard);
    g_guard = -1;
    g_guardTried = false;
    g_guardOwner = getpid();
  }
  if (g_guard >= 0) return true;
  if (g_guardTried) return false;
  g_guardTried = true;
  const std::filesystem::path program = GuardProgram();
  if (program.empty() || access(program.c_str(), X_OK) != 0) return false;
  int sockets[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, sockets[1], 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // A session of its own: what ends the program's terminal or process group
  // does not end the guard.
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  const std::string path = program.string();
  char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, path.c_str(), &actions, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  close(sockets[1]);
  if (rc != 0) {
    close(sockets[0]);
    return false;
  }
  g_guard = sockets[0];
  return true;
}

// Sends one command; a guard that went away is forgotten (never a signal
// for this process).
void Tell(const std::vector<std::string>& fields) {
  if (g_guard < 0 || g_guardOwner != getpid()) return;
  std::string line;
  for (const std::string& field : fields) {
    if (!line.empty()) line += '\t';
    line += field;
  }
  line += '\n';
  std::size_t sent = 0;
  while (sent < line.size()) {
    const ssize_t n = send(g_guard, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) {
      close(g_guard);
      g_guard = -1;
      return;
    }
    sent += static_cast<std::size_t>(n);
  }
}

void TellDocks() {
  if (g_hiddenDocks.empty()) {
    Tell({"nodocks"});
    return;
  }
  std::vector<std::string> fields = {"docks", detail::Hex(g_dockDisplay)};
  for (unsigned long window : g_hiddenDocks) fields.push_back(detail::Hex(std::to_string(window)));
  Tell(fields);
}

std::string RegistryFileOfMachine() {
  std::error_code ec;
  return std::filesystem::absolute(Machine::Current().RegistryFile(), ec).string();
}

std::string RootName(HKEY root) { return std::to_string(root); }

void (*g_undo)() = nullptr;
constexpr int kFatalSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

extern "C" void RunUndoAndDie(int signal) {
  void (*undo)() = g_undo;
  g_undo = nullptr;
  if (undo != nullptr) undo();
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

}  // namespace

TaskbarRecorder::TaskbarRecorder() { g_recorder = this; }
TaskbarRecorder::~TaskbarRecorder() {
  if (g_recorder == this) g_recorder = nullptr;
}

bool HideTaskbar() {
  if (g_recorder != nullptr) {
    g_recorder->calls_.push_back(TaskbarCall::Hide);
    return true;
  }
  const std::string display = CurrentDisplay();
  // The guard first: a kill right after the docks went must find it watching.
  StartGuard();
  std::vector<unsigned long> withdrawn = detail::WithdrawDocks(display);
  if (withdrawn.empty()) return false;
  if (display != g_dockDisplay) g_hiddenDocks.clear();
  g_dockDisplay = display;
  g_hiddenDocks.insert(g_hiddenDocks.end(), withdrawn.begin(), withdrawn.end());
  TellDocks();
  return true;
}

bool ShowTaskbar() {
  if (g_recorder != nullptr) {
    g_recorder->calls_.push_back(TaskbarCall::Show);
    return true;
  }
  if (g_hiddenDocks.empty()) return false;
  const bool shown = detail::MapWindows(g_dockDisplay, g_hiddenDocks);
  g_hiddenDocks.clear();
  TellDocks();
  return shown;
}

bool RestoreValueOnEnd(HKEY root, std::string_view subKey, std::string_view valueName,
                       const std::optional<RegValue>& previous) {
  if (!StartGuard()) return false;
  std::string before = "-";
  if (previous) {
    before = std::to_string(previous->type) + ":" +
             detail::Hex(std::string_view(reinterpret_cast<const char*>(previous->data.data()), previous->data.size()));
  }
  Tell({"value", detail::Hex(RegistryFileOfMachine()), RootName(root), detail::Hex(subKey), detail::Hex(valueName),
        before});
  return g_guard >= 0;
}

void ForgetValueOnEnd(HKEY root, std::string_view subKey, std::string_view valueName) {
  Tell({"novalue", detail::Hex(RegistryFileOfMachine()), RootName(root), detail::Hex(subKey), detail::Hex(valueName)});
}

bool GuardRunning() { return g_guard >= 0 && g_guardOwner == getpid(); }

void OnFatalSignal(void (*undo)()) {
  g_undo = undo;
  for (int signal : kFatalSignals) std::signal(signal, undo != nullptr ? RunUndoAndDie : SIG_DFL);
}

}  // namespace platform::shell
