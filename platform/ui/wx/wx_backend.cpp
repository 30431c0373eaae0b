#include "wx_backend.h"

#include <chrono>
#include <filesystem>
#include <future>
#include <memory>

#include <wx/evtloop.h>
#include <wx/filedlg.h>
#include <wx/utils.h>
#include <wx/wx.h>

#include "platform/files.h"
#include "platform/ui/real_windows.h"
#include "platform/ui/sheet.h"
#include "wx_app.h"
#include "wx_message_box.h"
#include "wx_window_view.h"

namespace platform::ui::wx {

namespace {

wxString Wx(const std::string& s) { return wxString::FromUTF8(s); }

std::shared_ptr<WindowView> SharedViewOf(const Window& window) {
  auto& data = const_cast<Window&>(window).BackendData();
  return std::static_pointer_cast<WindowView>(data);
}

// How long one turn of a modal run waits for an event before it looks at the
// model again (a run also ends from a timer or a posted message).
constexpr int kModalTurnMs = 20;

// A turn stops dispatching once the run has ended: a slow turn would
// otherwise hand the ended window events that came after its end (another
// tick of a timer whose handler ended the run).
void DispatchTurn(wxGUIEventLoop& loop, const Window& window) {
  loop.DispatchTimeout(kModalTurnMs);
  while (!window.ModalDone() && loop.Pending()) loop.Dispatch();
  wxTheApp->ProcessPendingEvents();
  wxTheApp->ProcessIdle();
}

}  // namespace

WindowView* ViewOf(const Window& window) { return SharedViewOf(window).get(); }

Window* ModelOf(const wxWindow* top) {
  if (!top) return nullptr;
  for (WindowView* view : WindowView::Shown())
    if (view->Alive() && view->Top() == top) return &view->Model();
  return nullptr;
}

wxTopLevelWindow* TopLevelOf(const Window& window) {
  WindowView* view = ViewOf(window);
  if (!view || !view->Alive()) return nullptr;
  return view->Top();
}

WxBackend::WxBackend() = default;
WxBackend::~WxBackend() = default;

void WxBackend::Attach(Window& window) {
  auto view = std::make_shared<WindowView>(*this, window);
  if (auto* page = dynamic_cast<Page*>(&window); page && page->Sheet()) {
    if (WindowView* sheet = ViewOf(*page->Sheet()))
      view->SetPageParent(sheet->PagePanel(page->Sheet()->IndexOf(*page)));
  }
  window.BackendData() = view;
  window.SetObserver(view.get());
  view->Build();
}

void WxBackend::Detach(Window& window) {
  if (auto view = SharedViewOf(window)) view->Close();
  window.SetObserver(nullptr);
}

void WxBackend::Show(Window& window) {
  if (WindowView* view = ViewOf(window)) view->ShowWindow();
}

void WxBackend::Hide(Window& window) {
  if (WindowView* view = ViewOf(window)) view->HideWindow();
}

void WxBackend::RunModal(Window& window) {
  // The window that gets the keyboard back when this one closes: its owner,
  // else the one that had the keyboard before.
  Window* owner = window.Owner();
  if (!owner) {
    if (wxWindow* focus = wxWindow::FindFocus()) owner = ModelOf(wxGetTopLevelParent(focus));
  }
  std::weak_ptr<void> owner_view;
  if (owner) owner_view = owner->BackendData();
  Show(window);
  {
    // Every other window takes no input while this one runs, as a modal
    // window's owner did; runs nest.
    wxTopLevelWindow* top = TopLevelOf(window);
    std::unique_ptr<wxWindowDisabler> disabler;
    if (top) disabler = std::make_unique<wxWindowDisabler>(top);
    wxGUIEventLoop loop;
    wxEventLoopActivator active(&loop);
    while (!window.ModalDone()) DispatchTurn(loop, window);
  }
  window.FinishModalRun();
  // The owner takes the keyboard again at once: its accelerators work
  // without a click into it first.
  if (auto view = std::static_pointer_cast<WindowView>(owner_view.lock()); view && view->Alive()) view->TakeKeyboard();
}

int WxBackend::ShowMessageBox(const MessageBoxRequest& request) { return RunMessageBox(request); }

int WxBackend::MessageBox(const MessageBoxRequest& request) {
  if (wxIsMainThread()) return ShowMessageBox(request);
  // A worker's box is shown by the user-interface thread; the worker waits.
  auto answer = std::make_shared<std::promise<int>>();
  std::future<int> result = answer->get_future();
  MessageBoxRequest copy = request;
  wxTheApp->CallAfter([this, answer, copy] { answer->set_value(ShowMessageBox(copy)); });
  return result.get();
}

std::optional<std::string> WxBackend::OpenFile(const OpenFileRequest& request) {
  if (!wxIsMainThread()) {
    auto answer = std::make_shared<std::promise<std::optional<std::string>>>();
    auto result = answer->get_future();
    wxTheApp->CallAfter([this, answer, request] { answer->set_value(OpenFile(request)); });
    return result.get();
  }
  wxString wildcard;
  for (const FileFilter& f : ParseFileFilter(request.filter)) {
    if (!wildcard.empty()) wildcard += "|";
    wildcard += Wx(f.text) + "|" + Wx(f.pattern);
  }
  if (wildcard.empty()) wildcard = "All files (*.*)|*";
  wxString folder;
  if (!request.initialDir.empty()) {
    if (auto host = HostPathOf(request.initialDir)) folder = Wx(host->string());
  }
  // A file name with its folder opens the chooser in that folder, as the
  // system's dialog does with a path in its file buffer.
  wxString name = Wx(request.fileName);
  if (request.fileName.find_first_of("\\:") != std::string::npos) {
    if (auto host = HostPathOf(request.fileName)) {
      std::error_code ec;
      if (folder.empty() && std::filesystem::is_directory(host->parent_path(), ec))
        folder = Wx(host->parent_path().string());
      name = Wx(host->filename().string());
    }
  }
  long style = wxFD_OPEN;
  if (request.flags & OFN_FILEMUSTEXIST) style |= wxFD_FILE_MUST_EXIST;
  wxWindow* parent = request.owner ? TopLevelOf(*request.owner) : nullptr;
  wxFileDialog dialog(parent, request.title.empty() ? wxString("Open") : Wx(request.title), folder, name, wildcard,
                      style);
  if (request.filterIndex >= 1) dialog.SetFilterIndex(request.filterIndex - 1);
  if (dialog.ShowModal() != wxID_OK) return std::nullopt;
  std::string chosen(dialog.GetPath().utf8_str());
  if (auto windows = WindowsPathOf(std::filesystem::path(chosen))) return *windows;
  return std::nullopt;
}

int WxBackend::TrackPopupMenu(Window& owner, const Menu& menu, Point screen) {
  wxTopLevelWindow* top = TopLevelOf(owner);
  if (!top) return 0;
  wxMenu popup;
  WindowView::MenuIds ids;
  WindowView::FillMenu(popup, menu, ids);
  int chosen = top->GetPopupMenuSelectionFromUser(popup, top->ScreenToClient(wxPoint(screen.x, screen.y)));
  auto it = ids.to_model.find(chosen);
  return it == ids.to_model.end() ? 0 : it->second;
}

void WxBackend::SetWaitCursor(bool on) {
  if (on) {
    if (wait_depth_++ == 0) wxBeginBusyCursor();
  } else if (wait_depth_ > 0 && --wait_depth_ == 0) {
    wxEndBusyCursor();
  }
}

void WxBackend::Beep(unsigned) { wxBell(); }

Size WxBackend::ScreenSize() const {
  wxSize s = wxGetDisplaySize();
  return {s.x, s.y};
}

Point WxBackend::CursorPos() const {
  wxPoint p = wxGetMousePosition();
  return {p.x, p.y};
}

std::uint64_t WxBackend::TickCount() const {
  using namespace std::chrono;
  return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

int WxBackend::Pump() {
  int before = posted_handled_;
  PumpPending();
  return posted_handled_ - before;
}

}  // namespace platform::ui::wx

namespace platform::ui {

bool UseRealWindows() {
  static wx::WxBackend* backend = nullptr;
  // Once started, the real windows come back when another backend (a test's
  // headless host) took their place.
  if (backend) {
    SetBackend(backend);
    return true;
  }
  if (!wx::StartWx()) return false;
  backend = new wx::WxBackend;
  SetBackend(backend);
  return true;
}

}  // namespace platform::ui
