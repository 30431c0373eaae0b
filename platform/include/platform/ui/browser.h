#pragma once
// The web-browser control. The model holds what the program reads (the
// location, the title, whether Back and Forward are possible) and passes the
// program's operations to an engine that the backend supplies: WebKitGTK in
// the wx backend, a fake that the test drives in the headless host.
//
// Events the engine reports, raised as events of the control on its window
// (handlers by the control's name), with their arguments in EventArgs:
//   BeforeNavigate      args.text = address; set args.cancel to refuse (the page stays)
//   NavigateComplete    args.text = address
//   NewWindow           set args.cancel to refuse the new window
//   CommandStateChange  args.value = command (CSC_*), args.flag = enabled
//   TitleChange         args.text = title
//   ProgressChange      args.value = progress, args.value2 = maximum (-1 progress: done)
//   DocumentComplete    args.text = address
// An engine calls the Raise... members below, on the window's thread.

#include <string>

#include "platform/ui/control.h"

namespace platform::ui {

inline constexpr int CSC_UPDATECOMMANDS = -1;
inline constexpr int CSC_NAVIGATEFORWARD = 1;
inline constexpr int CSC_NAVIGATEBACK = 2;

class BrowserEngine {
 public:
  virtual ~BrowserEngine() = default;
  // Each starts an operation and returns at once; events follow later.
  virtual void Navigate(const std::string& url) = 0;
  virtual void GoBack() = 0;
  virtual void GoForward() = 0;
  virtual void Stop() = 0;
  virtual void Refresh() = 0;
  // Prints the page; `prompt` false prints without asking the user.
  virtual void Print(bool prompt) = 0;
};

class WebBrowser : public Control {
 public:
  using Control::Control;

  // Operations of the program. Without an engine they are dropped.
  void Navigate(const std::string& url);
  void GoBack();
  void GoForward();
  void Stop();
  void Refresh();
  void PrintWithoutPrompt();

  const std::string& LocationURL() const { return location_; }
  const std::string& LocationName() const { return title_; }
  bool Busy() const { return busy_; }
  bool CanGoBack() const { return canBack_; }
  bool CanGoForward() const { return canForward_; }

  // The engine's side. Each raises the event; the two with a cancel flag
  // return true when the handler cancelled.
  bool RaiseBeforeNavigate(const std::string& url);
  void RaiseNavigateComplete(const std::string& url);
  bool RaiseNewWindow(const std::string& url);
  void RaiseCommandStateChange(int command, bool enable);
  void RaiseTitleChange(const std::string& title);
  void RaiseProgressChange(long progress, long maximum);
  void RaiseDocumentComplete(const std::string& url);

  void SetEngine(BrowserEngine* engine) { engine_ = engine; }
  BrowserEngine* Engine() const { return engine_; }

 private:
  BrowserEngine* engine_ = nullptr;
  std::string location_{};
  std::string title_{};
  bool busy_ = false;
  bool canBack_ = false;
  bool canForward_ = false;
};

}  // namespace platform::ui
