#include "wx_web_browser.h"

#include <cmath>
#include <utility>

#include <wx/weakref.h>
#include <wx/webview.h>
#include <wx/wx.h>

#include <webkit2/webkit2.h>

namespace platform::ui::wx {

namespace {

std::string Utf8(const wxString& s) { return std::string(s.utf8_str()); }

}  // namespace

// The engine object behind the wx widget, held with a reference of our own so
// that its signals can be disconnected even when wx has already destroyed the
// widget (a parent window deletes its children first).
struct WebBrowserView::Engine {
  WebKitWebView* web_view = nullptr;
  wxWeakRef<wxWebView> widget;

  static void OnProgress(GObject* object, GParamSpec*, gpointer self) {
    static_cast<WebBrowserView*>(self)->OnEngineProgress(
        webkit_web_view_get_estimated_load_progress(WEBKIT_WEB_VIEW(object)));
  }

  // A page's window.open (and any other request for a second window) ends
  // here. Returning no view refuses it; the handler only hears about it.
  static GtkWidget* OnCreate(WebKitWebView*, WebKitNavigationAction* action, gpointer self) {
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const gchar* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    static_cast<WebBrowserView*>(self)->OnEngineNewWindow(uri ? uri : "");
    return nullptr;
  }

  static void OnPrintFinished(WebKitPrintOperation* operation, gpointer) { g_object_unref(operation); }
};

WebBrowserView::WebBrowserView(wxWindow* parent, int left, int top, int width, int height,
                               WebBrowserEvents events)
    : events_(std::move(events)) {
  // Created empty: the control's first navigation is the caller's own, so no
  // blank page runs through the handlers before it.
  view_ = wxWebView::New(parent, wxID_ANY, wxString(), wxPoint(left, top), wxSize(width, height));
  view_->EnableContextMenu(false);
  view_->Bind(wxEVT_WEBVIEW_NAVIGATING, &WebBrowserView::OnNavigating, this);
  view_->Bind(wxEVT_WEBVIEW_NAVIGATED, &WebBrowserView::OnNavigated, this);
  view_->Bind(wxEVT_WEBVIEW_LOADED, &WebBrowserView::OnLoaded, this);
  view_->Bind(wxEVT_WEBVIEW_NEWWINDOW, &WebBrowserView::OnNewWindow, this);
  view_->Bind(wxEVT_WEBVIEW_TITLE_CHANGED, &WebBrowserView::OnTitleChanged, this);

  engine_ = new Engine;
  engine_->widget = view_;
  engine_->web_view = WEBKIT_WEB_VIEW(view_->GetNativeBackend());
  g_object_ref(engine_->web_view);

  WebKitSettings* settings = webkit_web_view_get_settings(engine_->web_view);
  // Let every script request for a window reach the create signal, where it
  // is reported and refused; otherwise the engine drops those it thinks
  // unwanted without a word and the handler never hears of them.
  webkit_settings_set_javascript_can_open_windows_automatically(settings, TRUE);

  // wx answers the engine's create signal by handing back this same view,
  // which the engine does not expect of a new window and aborts on. Its
  // handler (connected with the wx control as its data) is replaced by ours,
  // which refuses every new window.
  guint create_signal = g_signal_lookup("create", WEBKIT_TYPE_WEB_VIEW);
  g_signal_handlers_disconnect_matched(engine_->web_view,
                                       static_cast<GSignalMatchType>(G_SIGNAL_MATCH_ID | G_SIGNAL_MATCH_DATA),
                                       create_signal, 0, nullptr, nullptr, static_cast<wxWindow*>(view_));
  g_signal_connect(engine_->web_view, "create", G_CALLBACK(&Engine::OnCreate), this);
  g_signal_connect(engine_->web_view, "notify::estimated-load-progress", G_CALLBACK(&Engine::OnProgress), this);
}

WebBrowserView::~WebBrowserView() {
  g_signal_handlers_disconnect_by_data(engine_->web_view, this);
  if (wxWebView* view = engine_->widget.get()) {
    view->Unbind(wxEVT_WEBVIEW_NAVIGATING, &WebBrowserView::OnNavigating, this);
    view->Unbind(wxEVT_WEBVIEW_NAVIGATED, &WebBrowserView::OnNavigated, this);
    view->Unbind(wxEVT_WEBVIEW_LOADED, &WebBrowserView::OnLoaded, this);
    view->Unbind(wxEVT_WEBVIEW_NEWWINDOW, &WebBrowserView::OnNewWindow, this);
    view->Unbind(wxEVT_WEBVIEW_TITLE_CHANGED, &WebBrowserView::OnTitleChanged, this);
  }
  g_object_unref(engine_->web_view);
  delete engine_;
}

wxWindow* WebBrowserView::Window() const { return engine_->widget.get(); }

void WebBrowserView::SetEvents(WebBrowserEvents events) { events_ = std::move(events); }

void WebBrowserView::Navigate(const std::string& url) {
  if (wxWebView* view = engine_->widget.get()) view->LoadURL(wxString::FromUTF8(url));
}

void WebBrowserView::GoBack() {
  if (wxWebView* view = engine_->widget.get(); view && view->CanGoBack()) view->GoBack();
}

void WebBrowserView::GoForward() {
  if (wxWebView* view = engine_->widget.get(); view && view->CanGoForward()) view->GoForward();
}

void WebBrowserView::Stop() {
  if (wxWebView* view = engine_->widget.get()) view->Stop();
}

void WebBrowserView::Refresh() {
  if (wxWebView* view = engine_->widget.get()) view->Reload();
}

void WebBrowserView::Print(bool prompt) {
  wxWebView* view = engine_->widget.get();
  if (!view) return;
  WebKitPrintOperation* operation = webkit_print_operation_new(engine_->web_view);
  // The operation runs on after this call; it is released when it finishes.
  g_signal_connect(operation, "finished", G_CALLBACK(&Engine::OnPrintFinished), nullptr);
  if (prompt) {
    GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(engine_->web_view));
    webkit_print_operation_run_dialog(operation, GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr);
  } else {
    webkit_print_operation_print(operation);
  }
}

std::string WebBrowserView::LocationURL() const {
  wxWebView* view = engine_->widget.get();
  return view ? Utf8(view->GetCurrentURL()) : std::string();
}

std::string WebBrowserView::LocationName() const {
  wxWebView* view = engine_->widget.get();
  return view ? Utf8(view->GetCurrentTitle()) : std::string();
}

bool WebBrowserView::Busy() const {
  wxWebView* view = engine_->widget.get();
  return view && view->IsBusy();
}

bool WebBrowserView::CanGoBack() const {
  wxWebView* view = engine_->widget.get();
  return view && view->CanGoBack();
}

bool WebBrowserView::CanGoForward() const {
  wxWebView* view = engine_->widget.get();
  return view && view->CanGoForward();
}

void WebBrowserView::OnNavigating(wxWebViewEvent& event) {
  bool cancel = false;
  if (events_.before_navigate) events_.before_navigate(Utf8(event.GetURL()), cancel);
  if (cancel) {
    event.Veto();
    return;
  }
  loading_ = true;
  last_progress_ = -1;
}

void WebBrowserView::OnNavigated(wxWebViewEvent& event) {
  // The blank page wx loads when it creates the view is no navigation of
  // the caller's.
  if (!loading_) return;
  if (events_.navigate_complete) events_.navigate_complete(Utf8(event.GetURL()));
  ReportCommandState();
}

void WebBrowserView::OnLoaded(wxWebViewEvent& event) {
  // A navigation the handler cancelled never started, so the engine has
  // nothing to complete; a finish without a load under way is not a document.
  if (!loading_) return;
  loading_ = false;
  ReportCommandState();
  if (events_.document_complete) events_.document_complete(Utf8(event.GetURL()));
}

void WebBrowserView::OnNewWindow(wxWebViewEvent& event) {
  // Links with a target of their own come this way, through wx; the engine's
  // request was already ignored there, so nothing opens whatever the answer.
  OnEngineNewWindow(Utf8(event.GetURL()));
}

void WebBrowserView::OnTitleChanged(wxWebViewEvent& event) {
  if (events_.title_change) events_.title_change(Utf8(event.GetString()));
}

void WebBrowserView::OnEngineProgress(double fraction) {
  if (!loading_) return;
  int progress = static_cast<int>(std::lround(fraction * kProgressMaximum));
  if (progress == last_progress_) return;
  last_progress_ = progress;
  if (events_.progress_change) events_.progress_change(progress, kProgressMaximum);
}

void WebBrowserView::OnEngineNewWindow(const std::string& url) {
  bool cancel = false;
  if (events_.new_window) events_.new_window(url, cancel);
  // Not cancelled or cancelled: this control never opens a second window.
}

void WebBrowserView::ReportCommandState() {
  bool back = CanGoBack();
  bool forward = CanGoForward();
  if (forward != reported_forward_) {
    reported_forward_ = forward;
    if (events_.command_state_change) events_.command_state_change(kCommandForward, forward);
  }
  if (back != reported_back_) {
    reported_back_ = back;
    if (events_.command_state_change) events_.command_state_change(kCommandBack, back);
  }
}

}  // namespace platform::ui::wx
