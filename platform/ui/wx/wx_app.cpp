#include "wx_app.h"

#include <cstdlib>
#include <thread>

#include <wx/evtloop.h>
#include <wx/wx.h>

#include <gtk/gtk.h>

namespace platform::ui::wx {

namespace {

class HostApp : public wxApp {
 public:
  // The process's windows belong to whoever created them; wx is not to end
  // the process when the last one closes.
  bool OnInit() override {
    SetExitOnFrameDelete(false);
    return true;
  }
};

enum class StartState { NotTried, Started, NoDisplay };
StartState g_state = StartState::NotTried;
wxGUIEventLoop* g_loop = nullptr;

void DispatchOnce() {
  bool any = false;
  while (g_main_context_iteration(nullptr, FALSE)) any = true;
  if (wxTheApp) {
    wxTheApp->ProcessPendingEvents();
    any = wxTheApp->ProcessIdle() || any;
  }
  if (!any) std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

}  // namespace

bool StartWx() {
  if (g_state != StartState::NotTried) return g_state == StartState::Started;
  g_state = StartState::NoDisplay;
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) return false;
  static int argc = 1;
  static char name[] = "platform";
  static char* argv[] = {name, nullptr};
  wxApp::SetInstance(new HostApp);
  if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) return false;
  // Code outside a modal run (tests, start-up) still needs an active loop for
  // wx's queued calls and idle processing.
  g_loop = new wxGUIEventLoop;
  wxEventLoopBase::SetActive(g_loop);
  g_state = StartState::Started;
  return true;
}

bool WxStarted() { return g_state == StartState::Started; }

bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return done();
    DispatchOnce();
  }
  return true;
}

void PumpFor(std::chrono::milliseconds duration) {
  auto deadline = std::chrono::steady_clock::now() + duration;
  while (std::chrono::steady_clock::now() < deadline) DispatchOnce();
}

}  // namespace platform::ui::wx
