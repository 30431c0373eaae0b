#pragma once
// The seam between the model and what shows it. A program links the model
// (target platform_ui) and one backend, and installs the backend at start-up
// before it creates a window:
//   real program:  the wx backend (platform/ui/wx/), which shows real windows;
//   tests:         the headless host (headless.h), which runs scripted users.
//
// How a backend plugs in:
//   1. Derive from Backend and implement every member; call SetBackend(&b).
//   2. Attach(window) is called when a window is created (before its Create and
//      Load handlers run): set yourself as its observer (Window::SetObserver),
//      build what shows it from Window::Controls() (geometry in the window's
//      units: convert with geometry.h), give every WebBrowser an engine
//      (WebBrowser::SetEngine) and start the countdown of every running Timer.
//      Detach(window) is called when it closes: forget it, stop its timers.
//   3. Model changes reach you through WindowObserver. Re-read the named aspect
//      from the model; a Timer's Property::Timer means "restart or stop its
//      countdown"; when it runs out call Timer::Fire(generation) on the
//      window's thread.
//   4. User input goes into the model through Window::User... and
//      PropertySheet::User... (they apply the rules and call the handlers),
//      never straight into handlers. After each input call
//      PropertySheet::RunPendingPresses on a sheet.
//   5. RunModal(window) returns when window.ModalDone() holds, handling input,
//      timers and posted messages meanwhile (Window::DispatchPosted for every
//      window that WindowObserver::MessagePosted named). Runs nest.
//   6. MessageBox may be called from any thread; show it on the calling thread
//      or marshal it to the user-interface thread and wait for the answer.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/constants.h"
#include "platform/ui/geometry.h"
#include "platform/ui/menu.h"

namespace platform::ui {

class Window;

struct MessageBoxRequest {
  std::string text{};
  std::string caption{};
  unsigned style = MB_OK;  // buttons | icon | default button | modality and placement
  const Window* owner = nullptr;
  unsigned Buttons() const { return style & MB_TYPEMASK; }
  unsigned Icon() const { return style & MB_ICONMASK; }
  // 0-based index of the default button.
  int DefaultButton() const { return static_cast<int>((style & MB_DEFMASK) >> 8); }
  bool Topmost() const { return (style & MB_TOPMOST) != 0; }
};

// The results a box with these buttons can give, in button order.
std::vector<int> MessageBoxResults(unsigned style);

// One entry of an open-file dialog's filter.
struct FileFilter {
  std::string text{};     // "Bootsector files (*.bin)"
  std::string pattern{};  // "*.bin;*.sec"
  bool operator==(const FileFilter&) const = default;
};
// Parses the "text|pattern|text|pattern||" form. A trailing part without its
// pattern is dropped.
std::vector<FileFilter> ParseFileFilter(std::string_view filter);

struct OpenFileRequest {
  std::string title{};       // empty: "Open"
  std::string filter{};      // "text|pattern||"
  int filterIndex = 1;       // 1-based
  std::string fileName{};    // initial name
  std::string initialDir{};  // Windows path, or empty
  std::string defaultExt{};
  unsigned flags = 0;  // OFN_*
  const Window* owner = nullptr;
};

class Backend {
 public:
  virtual ~Backend();
  virtual const char* Name() const = 0;

  // Window lifecycle (see above).
  virtual void Attach(Window& window) = 0;
  virtual void Detach(Window& window) = 0;
  virtual void Show(Window& window) = 0;
  virtual void Hide(Window& window) = 0;
  virtual void RunModal(Window& window) = 0;

  // Common dialogs. MessageBox returns IDOK, IDCANCEL, IDRETRY, IDYES, IDNO ...
  virtual int MessageBox(const MessageBoxRequest& request) = 0;
  // The chosen file as a Windows path, or nullopt when the user cancelled.
  virtual std::optional<std::string> OpenFile(const OpenFileRequest& request) = 0;
  // A context menu at a screen point; the chosen command or 0.
  virtual int TrackPopupMenu(Window& owner, const Menu& menu, Point screen) = 0;

  // Small services.
  virtual void SetWaitCursor(bool on) = 0;
  virtual void Beep(unsigned type) = 0;
  virtual Size ScreenSize() const = 0;          // pixels
  virtual Point CursorPos() const = 0;          // screen pixels
  virtual std::uint64_t TickCount() const = 0;  // milliseconds since some start
  // Handles what is pending (input, timers, posted messages) and returns.
  virtual int Pump() = 0;  // returns how many posted messages were handled
};

// The backend of this process. Installing null removes it; with none
// installed, creating a window throws std::logic_error.
void SetBackend(Backend* backend);
Backend* CurrentBackend();
Backend& RequireBackend();

// --- The services as the programs call them ---------------------------------
int MessageBox(const Window* owner, std::string_view text, std::string_view caption, unsigned style = MB_OK);
std::optional<std::string> GetOpenFileName(const OpenFileRequest& request);
void Beep(unsigned type = BEEP_DEFAULT);
Size ScreenSize();   // pixels
Size ScreenTwips();  // the same in twips
Point CursorPos();
std::uint64_t TickCount();
void DoEvents();
// The modal window that takes input now (the innermost running one), or null.
Window* ActiveModalWindow();

// The hourglass while an object lives; nested objects keep it until the last ends.
class WaitCursor {
 public:
  WaitCursor();
  ~WaitCursor();
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace platform::ui
