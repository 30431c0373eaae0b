#pragma once
// The web-browser control as a real widget: a wxWebView on WebKitGTK whose
// engine signals are turned into the control's own events (before-navigate
// with a cancel flag, navigate-complete, new-window with a cancel flag,
// command-state change for back and forward, title change, progress change,
// document complete). Every event arrives on the thread that runs the wx
// event loop.

#include <functional>
#include <string>

class wxWindow;
class wxWebView;
class wxWebViewEvent;

namespace platform::ui::wx {

// The command numbers of the command-state event.
inline constexpr int kCommandForward = 1;
inline constexpr int kCommandBack = 2;

// The maximum the progress event reports; progress runs from 0 up to it.
inline constexpr int kProgressMaximum = 100;

struct WebBrowserEvents {
  std::function<void(const std::string& url, bool& cancel)> before_navigate;
  std::function<void(const std::string& url)> navigate_complete;
  // Whatever the handler answers, no second window is ever opened: a page
  // that asks for one only produces this event.
  std::function<void(const std::string& url, bool& cancel)> new_window;
  std::function<void(int command, bool enable)> command_state_change;
  std::function<void(const std::string& title)> title_change;
  std::function<void(int progress, int maximum)> progress_change;
  std::function<void(const std::string& url)> document_complete;
};

class WebBrowserView {
 public:
  WebBrowserView(wxWindow* parent, int left, int top, int width, int height, WebBrowserEvents events);
  ~WebBrowserView();
  WebBrowserView(const WebBrowserView&) = delete;
  WebBrowserView& operator=(const WebBrowserView&) = delete;

  wxWindow* Window() const;

  void Navigate(const std::string& url);
  void GoBack();
  void GoForward();
  void Stop();
  void Refresh();
  // Prints the page on the default printer; with prompt, the print dialog
  // asks first.
  void Print(bool prompt);

  std::string LocationURL() const;
  std::string LocationName() const;
  bool Busy() const;
  bool CanGoBack() const;
  bool CanGoForward() const;

  // Replaces the handlers (the model attaches them after creating the view).
  void SetEvents(WebBrowserEvents events);

 private:
  struct Engine;
  void OnNavigating(wxWebViewEvent& event);
  void OnNavigated(wxWebViewEvent& event);
  void OnLoaded(wxWebViewEvent& event);
  void OnNewWindow(wxWebViewEvent& event);
  void OnTitleChanged(wxWebViewEvent& event);
  void OnEngineProgress(double fraction);
  void OnEngineNewWindow(const std::string& url);
  void ReportCommandState();

  wxWebView* view_ = nullptr;
  Engine* engine_ = nullptr;
  WebBrowserEvents events_;
  bool reported_back_ = false;
  bool reported_forward_ = false;
  // Between document complete and the next navigation the engine may still
  // announce progress of sub-resources; it is not passed on, so a progress
  // display hidden at document complete stays hidden.
  bool loading_ = false;
  int last_progress_ = -1;
};

}  // namespace platform::ui::wx
