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
//
// What a page load raises, in this order (both engines keep it):
//   BeforeNavigate for the address, and again for each address a server
//     redirects it to (a refusal there ends the load: the page on show stays);
//   ProgressChange while the page is requested;
//   NavigateComplete once the new page replaces the old one (its final address);
//   CommandStateChange when Back or Forward changed;
//   BeforeNavigate for each frame of the page, while it loads;
//   ProgressChange; TitleChange with the page's title, when it has one (a page
//     without a title reports none, and no empty title is ever reported);
//   DocumentComplete.
// The title can also come after DocumentComplete (the engine learns it late,
// or a script changes it); TitleChange is raised whenever it changes.
// A load that ends without a page of its own still ends with DocumentComplete:
//   one the engine cannot complete (no connection, no such host) shows an
//   error page instead, with TitleChange for that page and no NavigateComplete;
//   one that is refused at a redirect, stopped, or that the engine gives up on
//   leaves the page on show and raises its title again.
// Links to addresses that are not web pages ("file:", "mailto:", ...) raise
// BeforeNavigate when clicked, even where the engine would refuse them on its
// own without a word; they never load.

#include <string>

#include "platform/ui/control.h"

namespace platform::ui {

inline constexpr int CSC_UPDATECOMMANDS = -1;
inline constexpr int CSC_NAVIGATEFORWARD = 1;
inline constexpr int CSC_NAVIGATEBACK = 2;

// The title of the page an engine shows when a page cannot be loaded.
inline constexpr const char* kErrorPageTitle = "The page cannot be shown";

class BrowserEngine {
 public:
  virtual ~BrowserEngine() = default;
  // Each starts an operation and returns at once; events follow later.
  virtual void Navigate(const std::string& url) = 0;
  virtual void GoBack() = 0;
  virtual void GoForward() = 0;
  virtual void Stop() = 0;
  virtual void Refresh() = 0;
  // Prints the page; `prompt` false prints without asking the user. Returns
  // an empty text when printing started, else why it could not ("Printer not
  // found").
  virtual std::string Print(bool prompt) = 0;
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
  // Empty when printing started (or there is no engine), else the reason.
  std::string PrintWithoutPrompt();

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
