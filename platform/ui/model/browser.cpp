// The web-browser control: the program's operations go to the engine, the
// engine's reports become events.
#include "platform/ui/browser.h"

#include "platform/ui/window.h"

namespace platform::ui {

void WebBrowser::Navigate(const std::string& url) {
  // Set before the engine is called: an engine that reports completion during the call clears the
  // flag, and setting it afterwards would leave the control busy.
  busy_ = true;
  if (engine_) engine_->Navigate(url);
}
void WebBrowser::GoBack() {
  if (engine_) engine_->GoBack();
}
void WebBrowser::GoForward() {
  if (engine_) engine_->GoForward();
}
void WebBrowser::Stop() {
  busy_ = false;
  if (engine_) engine_->Stop();
}
void WebBrowser::Refresh() {
  if (engine_) engine_->Refresh();
}
std::string WebBrowser::PrintWithoutPrompt() { return engine_ ? engine_->Print(false) : std::string(); }

bool WebBrowser::RaiseBeforeNavigate(const std::string& url) {
  EventArgs a = Parent().Args(Event::BeforeNavigate, this);
  a.text = url;
  Parent().Raise(a);
  // Busy only if no handler cancelled. The result is the cancel flag itself, so true tells the
  // engine not to go on.
  if (!a.cancel) busy_ = true;
  return a.cancel;
}

void WebBrowser::RaiseNavigateComplete(const std::string& url) {
  // Stored before the observer and the handlers hear of it, so both read the new address.
  location_ = url;
  Changed(Property::Navigation);
  EventArgs a = Parent().Args(Event::NavigateComplete, this);
  a.text = url;
  Parent().Raise(a);
}

bool WebBrowser::RaiseNewWindow(const std::string& url) {
  EventArgs a = Parent().Args(Event::NewWindow, this);
  a.text = url;
  Parent().Raise(a);
  // True means that a handler refused the new window.
  return a.cancel;
}

void WebBrowser::RaiseCommandStateChange(int command, bool enable) {
  // Just these two commands change the stored flags; any other still reaches the program as an
  // event.
  if (command == CSC_NAVIGATEBACK) canBack_ = enable;
  if (command == CSC_NAVIGATEFORWARD) canForward_ = enable;
  EventArgs a = Parent().Args(Event::CommandStateChange, this);
  a.value = command;
  a.flag = enable;
  Parent().Raise(a);
}

void WebBrowser::RaiseTitleChange(const std::string& title) {
  title_ = title;
  Changed(Property::Navigation);
  EventArgs a = Parent().Args(Event::TitleChange, this);
  a.text = title;
  Parent().Raise(a);
}

void WebBrowser::RaiseProgressChange(long progress, long maximum) {
  EventArgs a = Parent().Args(Event::ProgressChange, this);
  a.value = progress;
  a.value2 = maximum;
  Parent().Raise(a);
}

void WebBrowser::RaiseDocumentComplete(const std::string& url) {
  // Cleared before the event, so a handler sees the control idle, and one that calls Navigate
  // again leaves it busy.
  busy_ = false;
  EventArgs a = Parent().Args(Event::DocumentComplete, this);
  a.text = url;
  Parent().Raise(a);
}

}  // namespace platform::ui
