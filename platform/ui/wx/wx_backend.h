#pragma once
// The wx backend of the ui model: every model window becomes a real GTK
// window, every control a widget. Model changes reach the widgets through the
// window observer at once; user input goes into the model through the
// window's User... members, which apply the old runtime's rules and then call
// the program's handlers.

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/backend.h"
#include "platform/ui/window.h"

class wxTopLevelWindow;
class wxWindow;

namespace platform::ui::wx {

class WindowView;

class WxBackend final : public Backend {
 public:
  WxBackend();
  ~WxBackend() override;

  const char* Name() const override { return "wx"; }
  void Attach(Window& window) override;
  void Detach(Window& window) override;
  void Show(Window& window) override;
  void Hide(Window& window) override;
  void RunModal(Window& window) override;
  int MessageBox(const MessageBoxRequest& request) override;
  std::optional<std::string> OpenFile(const OpenFileRequest& request) override;
  int TrackPopupMenu(Window& owner, const Menu& menu, Point screen) override;
  void SetWaitCursor(bool on) override;
  void Beep(unsigned type) override;
  Size ScreenSize() const override;
  Point CursorPos() const override;
  std::uint64_t TickCount() const override;
  int Pump() override;

  // Counts messages handled for Pump's answer.
  void CountPosted(int n) { posted_handled_ += n; }

 private:
  int ShowMessageBox(const MessageBoxRequest& request);
  std::atomic<int> posted_handled_{0};
  int wait_depth_ = 0;
};

// The view of a window the backend shows, or null.
WindowView* ViewOf(const Window& window);
// The model window (not a page) whose real window is `top`, or null.
Window* ModelOf(const wxWindow* top);
// The real window behind a model window (a sheet's page: the sheet's), or null.
wxTopLevelWindow* TopLevelOf(const Window& window);

}  // namespace platform::ui::wx
