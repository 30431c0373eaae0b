#pragma once
// For the tests in real windows: a backend that hands everything to the real
// one, so that a test can take over a part of it (answer message boxes, step
// into a modal run).

#include "platform/ui/backend.h"
#include "platform/ui/window.h"

namespace zefa::testing {

class ForwardingBackend : public platform::ui::Backend {
 public:
  explicit ForwardingBackend(platform::ui::Backend& real) : real_(real) {}
  const char* Name() const override { return real_.Name(); }
  void Attach(platform::ui::Window& w) override { real_.Attach(w); }
  void Detach(platform::ui::Window& w) override { real_.Detach(w); }
  void Show(platform::ui::Window& w) override { real_.Show(w); }
  void Hide(platform::ui::Window& w) override { real_.Hide(w); }
  void RunModal(platform::ui::Window& w) override { real_.RunModal(w); }
  int MessageBox(const platform::ui::MessageBoxRequest& request) override { return real_.MessageBox(request); }
  std::optional<std::string> OpenFile(const platform::ui::OpenFileRequest& r) override { return real_.OpenFile(r); }
  int TrackPopupMenu(platform::ui::Window& owner, const platform::ui::Menu& menu, platform::ui::Point screen) override {
    return real_.TrackPopupMenu(owner, menu, screen);
  }
  void SetWaitCursor(bool on) override { real_.SetWaitCursor(on); }
  void Beep(unsigned type) override { real_.Beep(type); }
  platform::ui::Size ScreenSize() const override { return real_.ScreenSize(); }
  platform::ui::Point CursorPos() const override { return real_.CursorPos(); }
  std::uint64_t TickCount() const override { return real_.TickCount(); }
  int Pump() override { return real_.Pump(); }

 private:
  platform::ui::Backend& real_;
};

}  // namespace zefa::testing
