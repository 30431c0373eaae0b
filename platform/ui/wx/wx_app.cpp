#include "wx_app.h"

#include <cstdio>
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

bool DispatchPendingEvents() {
  bool any = false;
  while (g_main_context_iteration(nullptr, FALSE)) any = true;
  if (wxTheApp) {
    wxTheApp->ProcessPendingEvents();
    any = wxTheApp->ProcessIdle() || any;
  }
  return any;
}

void DispatchOnce() {
  if (!DispatchPendingEvents()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

// A compact, classic look: GTK's default theme makes controls taller than
// the boxes the programs' tables give them; these rules let text boxes,
// buttons and lists fit their design sizes. Drop-downs open a list under
// the box, as the old ones did, rather than a menu over it (a menu of a
// long list also takes minutes to fill).
constexpr char kCompactStyle[] = R"css(
button { min-height: 0; min-width: 0; padding: 0 6px; border-radius: 2px; }
entry { min-height: 0; padding: 0 3px; border-radius: 0; }
combobox button, combobox entry { min-height: 0; padding-top: 0; padding-bottom: 0; }
combobox { -GtkComboBox-appears-as-list: 1; }
combobox box button { padding-left: 6px; padding-right: 4px; }
checkbutton, radiobutton { min-height: 0; padding: 0; }
check, radio { min-height: 11px; min-width: 11px; margin: 0 3px 0 0; padding: 0; }
checkbutton label, radiobutton label { padding: 0; margin: 0; }
progressbar trough, progressbar progress { min-height: 10px; border-radius: 0; }
notebook tab { min-height: 0; padding: 2px 8px; }
menubar > menuitem { min-height: 0; padding: 2px 8px; }
menu menuitem { min-height: 0; padding: 3px 10px; }
scrollbar slider { min-width: 8px; min-height: 8px; }
)css";

void ApplyCompactStyle() {
  GtkCssProvider* provider = gtk_css_provider_new();
  gtk_css_provider_load_from_data(provider, kCompactStyle, -1, nullptr);
  gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(provider),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(provider);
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
  // A failed wx check is reported on stderr, never in a dialog that would
  // wait for a user who is not there (tests, kiosk start-up).
  wxSetAssertHandler(
      [](const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg) {
        std::fprintf(stderr, "wx check failed: %s:%d %s: %s %s\n", static_cast<const char*>(file.utf8_str()), line,
                     static_cast<const char*>(func.utf8_str()), static_cast<const char*>(cond.utf8_str()),
                     static_cast<const char*>(msg.utf8_str()));
      });
  wxInitAllImageHandlers();
  ApplyCompactStyle();
  g_loop = new wxGUIEventLoop;
  wxEventLoopBase::SetActive(g_loop);
  g_state = StartState::Started;
  return true;
}

bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return done();
    DispatchOnce();
  }
  return true;
}

void PumpPending() { DispatchPendingEvents(); }

void PumpFor(std::chrono::milliseconds duration) {
  auto deadline = std::chrono::steady_clock::now() + duration;
  while (std::chrono::steady_clock::now() < deadline) DispatchOnce();
}

}  // namespace platform::ui::wx
