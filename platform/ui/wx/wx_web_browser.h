#pragma once
// The web-browser control as a real widget: a wxWebView on WebKitGTK. The
// engine's own signals (navigation policy, load stages, failures, title,
// progress, requests for windows) are turned into the control's events in the
// order and with the guarantees that platform/ui/browser.h gives. Every event
// arrives on the thread that runs the wx event loop.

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
  // asks first. Empty when printing started, else the engine's reason.
  std::string Print(bool prompt);

  std::string LocationURL() const;
  std::string LocationName() const;
  bool Busy() const;
  bool CanGoBack() const;
  bool CanGoForward() const;

  // Replaces the handlers (the model attaches them after creating the view).
  void SetEvents(WebBrowserEvents events);

 private:
  struct Engine;
  // Where the page load under way is.
  enum class Load {
    Idle,          // nothing loading (a page is on show, or none yet)
    Provisional,   // a new page is being requested
    Committed,     // the new page replaced the old one and is loading
    Abandoned,     // the request ended without a page: the old page stays
    ErrorPending,  // the request failed; the error page is on its way
    ErrorPage,     // the error page is loading
  };

  bool OnNavigationPolicy(const std::string& url, bool redirect);
  void OnLoadChanged(int stage);
  bool OnLoadFailed(int stage, const std::string& url, const std::string& reason, bool cancelled);
  void OnMainResourceFailed(const std::string& url);
  void OnEngineIdle();
  void ShowErrorPage(const std::string& url, const std::string& reason);
  void OnTitle();
  void OnEngineProgress(double fraction);
  void OnEngineNewWindow(const std::string& url);
  void OnNonWebLink(const std::string& url);
  void OnNewWindow(wxWebViewEvent& event);
  void EndLoad();
  void ReportTitle();
  void ReportCommandState();

  wxWebView* view_ = nullptr;
  Engine* engine_ = nullptr;
  WebBrowserEvents events_;
  bool reported_back_ = false;
  bool reported_forward_ = false;
  // Nothing is reported before the caller's first navigation: the blank page
  // wx loads when it creates the view is no navigation of the caller's.
  bool started_ = false;
  Load load_ = Load::Idle;
  int last_progress_ = -1;
  // The title last passed on for the page on show.
  std::string reported_title_;
  // The request under way was dropped by the engine without a word.
  bool dropped_ = false;
  // Stop was asked for while the engine was loading.
  bool stopped_ = false;
  std::string dropped_url_;
};

}  // namespace platform::ui::wx
