// The web view, hosted in-process controls and timers, whose work is done
// by something other than a native widget of their own.

#include <utility>

#include "platform/ui/browser.h"
#include "wx_control_adapter.h"
#include "wx_pictures.h"
#include "wx_web_browser.h"
#include "wx_window_view.h"

namespace platform::ui::wx {

namespace {

// Passes the control's operations on to the WebKit view.
class WebKitEngine final : public BrowserEngine {
 public:
  // Holds a reference without owning it, so the WebBrowserView must outlive the engine's last
  // call.
  explicit WebKitEngine(WebBrowserView& view) : view_(view) {}
  void Navigate(const std::string& url) override { view_.Navigate(url); }
  void GoBack() override { view_.GoBack(); }
  void GoForward() override { view_.GoForward(); }
  void Stop() override { view_.Stop(); }
  void Refresh() override { view_.Refresh(); }
  std::string Print(bool prompt) override { return view_.Print(prompt); }

 private:
  WebBrowserView& view_;
};

// Links model and web view in both directions: browser events are raised on the model, and the
// model's commands reach the view through the engine. The ControlView owns both the view and the
// engine.
class BrowserControlView final : public ControlAdapter {
 public:
  wxWindow* Create(WindowView& host, ControlView& view, wxPoint pos, wxSize size) const override {
    auto* browser = static_cast<WebBrowser*>(view.model);
    WebBrowserEvents events;
    // Each callback captures the flag along with the model pointer and tests it before touching
    // the model, because a browser event may arrive after the window has gone. In that case cancel
    // keeps the value the caller gave it.
    auto alive = host.AliveFlag();
    events.before_navigate = [alive, browser](const std::string& url, bool& cancel) {
      if (*alive) cancel = browser->RaiseBeforeNavigate(url);
    };
    events.navigate_complete = [alive, browser](const std::string& url) {
      if (*alive) browser->RaiseNavigateComplete(url);
    };
    events.new_window = [alive, browser](const std::string& url, bool& cancel) {
      if (*alive) cancel = browser->RaiseNewWindow(url);
    };
    events.command_state_change = [alive, browser](int command, bool enable) {
      if (*alive) browser->RaiseCommandStateChange(command, enable);
    };
    events.title_change = [alive, browser](const std::string& title) {
      if (*alive) browser->RaiseTitleChange(title);
    };
    events.progress_change = [alive, browser](int progress, int maximum) {
      if (*alive) browser->RaiseProgressChange(progress, maximum);
    };
    events.document_complete = [alive, browser](const std::string& url) {
      if (*alive) browser->RaiseDocumentComplete(url);
    };
    // The order matters: the engine refers to the view, and the model receives a plain pointer to
    // the engine, so each must exist before the next step.
    view.browser = std::make_unique<WebBrowserView>(host.Client(), pos.x, pos.y, size.x, size.y, std::move(events));
    view.engine = std::make_unique<WebKitEngine>(*view.browser);
    browser->SetEngine(view.engine.get());
    return view.browser->Window();
  }

  // Takes back the plain pointer given out in Create, so that the model does not call an engine
  // its ControlView has destroyed.
  void Retire(ControlView& view) const override { static_cast<WebBrowser*>(view.model)->SetEngine(nullptr); }
};

class SiteView final : public ControlAdapter {
 public:
  wxWindow* Create(WindowView& host, ControlView& view, wxPoint pos, wxSize size) const override {
    auto* site = static_cast<ActiveXSite*>(view.model);
    // The painter captures the model's pointer and reads it on every paint, so changes appear at
    // the next repaint without copying state. The model has to outlive the widget.
    return new PaintedWidget(host.Client(), pos, size, [site](wxDC& dc, wxSize s) { PaintSite(dc, s, *site); });
  }
  void Bind(WindowView&, ControlView& view, const ControlInput& in) const override { BindPictureMouse(view, in); }
};

// A timer has no widget: the view runs its countdown.
class TimerView final : public ControlAdapter {
 public:
  // Null is the regular result here, so code that uses a ControlView's widget has to allow for
  // there being none.
  wxWindow* Create(WindowView&, ControlView&, wxPoint, wxSize) const override { return nullptr; }
};

}  // namespace

// The adapter classes are local to this file; the rest of the program reaches them through these
// functions as plain ControlAdapter references.
const ControlAdapter& WebBrowserAdapter() { return TheAdapter<BrowserControlView>(); }
const ControlAdapter& SiteAdapter() { return TheAdapter<SiteView>(); }
const ControlAdapter& TimerAdapter() { return TheAdapter<TimerView>(); }

}  // namespace platform::ui::wx
