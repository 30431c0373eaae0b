#include "wx_web_browser.h"

#include <cmath>
#include <utility>

#include <wx/weakref.h>
#include <wx/webview.h>
#include <wx/wx.h>

#include <gdk/gdkx.h>
#include <webkit2/webkit2.h>

#include "platform/ui/browser.h"

namespace platform::ui::wx {

namespace {

std::string Utf8(const wxString& s) { return std::string(s.utf8_str()); }

bool IsWebScheme(std::string_view url) {
  const std::size_t colon = url.find(':');
  if (colon == std::string_view::npos) return false;
  std::string scheme(url.substr(0, colon));
  for (char& c : scheme) c = static_cast<char>(g_ascii_tolower(c));
  return scheme == "http" || scheme == "https";
}

std::string EscapedHtml(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c; break;
    }
  }
  return out;
}

std::string ErrorPage(const std::string& url, const std::string& reason) {
  const std::string title = EscapedHtml(kErrorPageTitle);
  return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title +
         "</title></head><body style=\"font-family: sans-serif; margin: 2em\"><h1 style=\"font-size: 1.4em\">" + title +
         "</h1><p>" + EscapedHtml(url) + "</p><p>" + EscapedHtml(reason) + "</p></body></html>";
}

// Links to anything but a web page never reach the engine's navigation
// policy when the engine refuses them itself (a "file:" link on a web page
// does nothing at all). This script, run in every frame, tells the view about
// such a click and keeps the link from being followed.
constexpr const char* kNonWebLinkHandler = "nonWebLink";
constexpr const char* kNonWebLinkGuard = R"(
(function () {
  document.addEventListener('click', function (event) {
    for (var node = event.target; node; node = node.parentNode) {
      if ((node.tagName === 'A' || node.tagName === 'AREA') && node.href) {
        var scheme = node.protocol;
        if (scheme !== 'http:' && scheme !== 'https:' && scheme !== 'javascript:') {
          event.preventDefault();
          window.webkit.messageHandlers.nonWebLink.postMessage(String(node.href));
        }
        return;
      }
    }
  }, true);
})();
)";

constexpr const char* kRedirectRefused = "The server sent the page on to an address that cannot be opened here.";

}  // namespace

// The engine object behind the wx widget, held with a reference of our own so
// that its signals can be disconnected even when wx has already destroyed the
// widget (a parent window deletes its children first).
struct WebBrowserView::Engine {
  WebKitWebView* web_view = nullptr;
  WebKitUserContentManager* content = nullptr;
  wxWeakRef<wxWebView> widget;
  // The page request under way, watched for a failure the engine reports
  // nowhere else.
  WebKitWebResource* main_resource = nullptr;

  void WatchMainResource(WebKitWebResource* resource, WebBrowserView* self) {
    ForgetMainResource(self);
    main_resource = WEBKIT_WEB_RESOURCE(g_object_ref(resource));
    g_signal_connect(main_resource, "failed", G_CALLBACK(&Engine::OnMainResourceFailed), self);
  }
  void ForgetMainResource(WebBrowserView* self) {
    if (main_resource == nullptr) return;
    g_signal_handlers_disconnect_by_data(main_resource, self);
    g_object_unref(main_resource);
    main_resource = nullptr;
  }

  static gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                 gpointer self) {
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const gchar* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (static_cast<WebBrowserView*>(self)->OnNavigationPolicy(uri ? uri : "",
                                                               webkit_navigation_action_is_redirect(action))) {
      return FALSE;
    }
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }

  static void OnLoadChanged(WebKitWebView*, WebKitLoadEvent stage, gpointer self) {
    static_cast<WebBrowserView*>(self)->OnLoadChanged(static_cast<int>(stage));
  }

  static gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent stage, gchar* uri, GError* error, gpointer self) {
    const bool cancelled = (error->domain == WEBKIT_NETWORK_ERROR && error->code == WEBKIT_NETWORK_ERROR_CANCELLED) ||
                           (error->domain == WEBKIT_POLICY_ERROR &&
                            error->code == WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE);
    return static_cast<WebBrowserView*>(self)->OnLoadFailed(static_cast<int>(stage), uri ? uri : "",
                                                            error->message ? error->message : "", cancelled);
  }

  static void OnResourceLoadStarted(WebKitWebView* web_view, WebKitWebResource* resource, WebKitURIRequest*,
                                    gpointer self) {
    if (resource == webkit_web_view_get_main_resource(web_view)) {
      auto* view = static_cast<WebBrowserView*>(self);
      view->engine_->WatchMainResource(resource, view);
    }
  }

  // A server's redirect to an address the engine will not follow ends the
  // request here, and nowhere else: no policy question, no load failure,
  // and no word of where the server wanted to go.
  static void OnMainResourceFailed(WebKitWebResource* resource, GError*, gpointer self) {
    auto* view = static_cast<WebBrowserView*>(self);
    if (resource != view->engine_->main_resource) return;
    const gchar* uri = webkit_web_resource_get_uri(resource);
    view->OnMainResourceFailed(uri ? uri : "");
  }

  static void OnLoading(GObject* object, GParamSpec*, gpointer self) {
    if (!webkit_web_view_is_loading(WEBKIT_WEB_VIEW(object))) static_cast<WebBrowserView*>(self)->OnEngineIdle();
  }

  static void OnTitle(GObject*, GParamSpec*, gpointer self) { static_cast<WebBrowserView*>(self)->OnTitle(); }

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

  static void OnScriptMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self) {
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    if (!jsc_value_is_string(value)) return;
    gchar* text = jsc_value_to_string(value);
    static_cast<WebBrowserView*>(self)->OnNonWebLink(text ? text : "");
    g_free(text);
  }

  static void OnPrintFailed(WebKitPrintOperation*, GError* error, gpointer reason) {
    *static_cast<std::string*>(reason) = error && error->message ? error->message : "The page cannot be printed.";
  }
  static void OnPrintFinished(WebKitPrintOperation* operation, gpointer) { g_object_unref(operation); }

  // The engine leaves what another window uncovered unpainted while the
  // view's window is not the active one (a modal window of the program runs
  // over it, a message box closed): the uncovered area stays grey until the
  // window is active again. Every exposure of the view's window is therefore
  // followed by a redraw of the whole view, which the engine does paint.
  guint redraw_source = 0;
  static GdkFilterReturn OnXEvent(GdkXEvent* xevent, GdkEvent*, gpointer data) {
    auto* engine = static_cast<Engine*>(data);
    const XEvent* event = static_cast<const XEvent*>(xevent);
    if (event->type != Expose || engine->redraw_source != 0) return GDK_FILTER_CONTINUE;
    GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(engine->web_view));
    GdkWindow* window = gtk_widget_get_window(top);
    if (window && GDK_IS_X11_WINDOW(window) && GDK_WINDOW_XID(window) == event->xexpose.window)
      engine->redraw_source = g_idle_add(&Engine::Redraw, engine);
    return GDK_FILTER_CONTINUE;
  }
  static gboolean Redraw(gpointer data) {
    auto* engine = static_cast<Engine*>(data);
    engine->redraw_source = 0;
    gtk_widget_queue_draw(GTK_WIDGET(engine->web_view));
    return G_SOURCE_REMOVE;
  }
};

WebBrowserView::WebBrowserView(wxWindow* parent, int left, int top, int width, int height, WebBrowserEvents events)
    : events_(std::move(events)) {
  // Created empty: the control's first navigation is the caller's own.
  view_ = wxWebView::New(parent, wxID_ANY, wxString(), wxPoint(left, top), wxSize(width, height));
  view_->EnableContextMenu(false);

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
  WebKitWebView* web_view = engine_->web_view;
  g_signal_connect(web_view, "create", G_CALLBACK(&Engine::OnCreate), this);
  // wx answers the engine's request for a window itself (it refuses it) and
  // only tells of it through its own event.
  view_->Bind(wxEVT_WEBVIEW_NEWWINDOW, &WebBrowserView::OnNewWindow, this);
  // wx's own handlers come first and let everything pass, since no wx event
  // of the view is bound; these decide.
  g_signal_connect(web_view, "decide-policy", G_CALLBACK(&Engine::OnDecidePolicy), this);
  g_signal_connect(web_view, "load-changed", G_CALLBACK(&Engine::OnLoadChanged), this);
  g_signal_connect(web_view, "load-failed", G_CALLBACK(&Engine::OnLoadFailed), this);
  g_signal_connect(web_view, "resource-load-started", G_CALLBACK(&Engine::OnResourceLoadStarted), this);
  g_signal_connect(web_view, "notify::title", G_CALLBACK(&Engine::OnTitle), this);
  g_signal_connect(web_view, "notify::is-loading", G_CALLBACK(&Engine::OnLoading), this);
  g_signal_connect(web_view, "notify::estimated-load-progress", G_CALLBACK(&Engine::OnProgress), this);

  engine_->content = WEBKIT_USER_CONTENT_MANAGER(g_object_ref(webkit_web_view_get_user_content_manager(web_view)));
  g_signal_connect(engine_->content, (std::string("script-message-received::") + kNonWebLinkHandler).c_str(),
                   G_CALLBACK(&Engine::OnScriptMessage), this);
  webkit_user_content_manager_register_script_message_handler(engine_->content, kNonWebLinkHandler);
  WebKitUserScript* guard = webkit_user_script_new(kNonWebLinkGuard, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(engine_->content, guard);
  webkit_user_script_unref(guard);
  gdk_window_add_filter(nullptr, &Engine::OnXEvent, engine_);
}

WebBrowserView::~WebBrowserView() {
  gdk_window_remove_filter(nullptr, &Engine::OnXEvent, engine_);
  if (engine_->redraw_source) g_source_remove(engine_->redraw_source);
  engine_->ForgetMainResource(this);
  g_signal_handlers_disconnect_by_data(engine_->content, this);
  webkit_user_content_manager_unregister_script_message_handler(engine_->content, kNonWebLinkHandler);
  g_object_unref(engine_->content);
  g_signal_handlers_disconnect_by_data(engine_->web_view, this);
  if (wxWebView* view = engine_->widget.get())
    view->Unbind(wxEVT_WEBVIEW_NEWWINDOW, &WebBrowserView::OnNewWindow, this);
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
  if (!engine_->widget.get()) return;
  // A request stopped before its page came leaves the old page on show; the
  // engine may not yet have said that it started.
  if (load_ == Load::Provisional) load_ = Load::Abandoned;
  if (webkit_web_view_is_loading(engine_->web_view)) stopped_ = true;
  webkit_web_view_stop_loading(engine_->web_view);
}

void WebBrowserView::Refresh() {
  if (engine_->widget.get()) webkit_web_view_reload(engine_->web_view);
}

std::string WebBrowserView::Print(bool prompt) {
  if (!engine_->widget.get()) return std::string();
  WebKitPrintOperation* operation = webkit_print_operation_new(engine_->web_view);
  // The operation runs on after this call; it is released when it finishes.
  g_signal_connect(operation, "finished", G_CALLBACK(&Engine::OnPrintFinished), nullptr);
  // A missing printer is reported while the call runs; the handler reads
  // into this call's own text, so it is gone again before the call returns.
  std::string reason;
  g_object_ref(operation);
  const gulong failed = g_signal_connect(operation, "failed", G_CALLBACK(&Engine::OnPrintFailed), &reason);
  if (prompt) {
    GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(engine_->web_view));
    webkit_print_operation_run_dialog(operation, GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr);
  } else {
    webkit_print_operation_print(operation);
  }
  g_signal_handler_disconnect(operation, failed);
  g_object_unref(operation);
  return reason;
}

std::string WebBrowserView::LocationURL() const {
  const gchar* uri = engine_->widget.get() ? webkit_web_view_get_uri(engine_->web_view) : nullptr;
  return uri ? uri : std::string();
}

std::string WebBrowserView::LocationName() const {
  const gchar* title = engine_->widget.get() ? webkit_web_view_get_title(engine_->web_view) : nullptr;
  return title ? title : std::string();
}

bool WebBrowserView::Busy() const { return load_ != Load::Idle; }

bool WebBrowserView::CanGoBack() const {
  wxWebView* view = engine_->widget.get();
  return view && view->CanGoBack();
}

bool WebBrowserView::CanGoForward() const {
  wxWebView* view = engine_->widget.get();
  return view && view->CanGoForward();
}

// ------------------------------------------------------------------ engine signals

bool WebBrowserView::OnNavigationPolicy(const std::string& url, bool redirect) {
  started_ = true;
  bool cancel = false;
  if (events_.before_navigate) events_.before_navigate(url, cancel);
  // Refused at a redirect: the request ends, and the old page stays.
  if (cancel && redirect && load_ == Load::Provisional) load_ = Load::Abandoned;
  if (!cancel) stopped_ = false;
  return !cancel;
}

void WebBrowserView::OnLoadChanged(int stage) {
  if (!started_) return;
  switch (static_cast<WebKitLoadEvent>(stage)) {
    case WEBKIT_LOAD_STARTED:
      load_ = load_ == Load::ErrorPending ? Load::ErrorPage : Load::Provisional;
      dropped_ = false;
      last_progress_ = -1;
      break;
    case WEBKIT_LOAD_REDIRECTED: break;
    case WEBKIT_LOAD_COMMITTED:
      // Only a requested page replaces the old one; the error page comes in
      // place of a page that never came.
      if (load_ != Load::Provisional) break;
      load_ = Load::Committed;
      reported_title_.clear();
      if (events_.navigate_complete) events_.navigate_complete(LocationURL());
      ReportCommandState();
      break;
    case WEBKIT_LOAD_FINISHED:
      // The failed request's own end comes before its error page.
      if (load_ == Load::ErrorPending || load_ == Load::Idle) break;
      EndLoad();
      break;
  }
}

bool WebBrowserView::OnLoadFailed(int stage, const std::string& url, const std::string& reason, bool cancelled) {
  // True keeps the engine's own error page away: the view shows its own, and
  // only for a request that failed on its way (a page that fails after it
  // was shown keeps what it has shown; a request that was refused or stopped
  // leaves the old page).
  if (load_ != Load::Provisional || static_cast<WebKitLoadEvent>(stage) == WEBKIT_LOAD_COMMITTED) return TRUE;
  if (cancelled) {
    load_ = Load::Abandoned;
    return TRUE;
  }
  ShowErrorPage(url, reason);
  return TRUE;
}

void WebBrowserView::OnMainResourceFailed(const std::string& url) {
  // The engine also ends refused, stopped and failed requests here, but then
  // it has said so before (the load is no longer waiting for its page). One
  // that it drops without a word is over once the engine stops loading.
  if (load_ != Load::Provisional) return;
  if (stopped_) {
    load_ = Load::Abandoned;
    return;
  }
  dropped_ = true;
  dropped_url_ = url;
  if (!webkit_web_view_is_loading(engine_->web_view)) OnEngineIdle();
}

void WebBrowserView::OnEngineIdle() {
  // The engine takes a new load only once it has let go of the dropped one.
  if (load_ != Load::Provisional || !dropped_) return;
  dropped_ = false;
  ShowErrorPage(dropped_url_, kRedirectRefused);
}

void WebBrowserView::ShowErrorPage(const std::string& url, const std::string& reason) {
  load_ = Load::ErrorPending;
  reported_title_.clear();
  webkit_web_view_load_alternate_html(engine_->web_view, ErrorPage(url, reason).c_str(), url.c_str(), nullptr);
}

void WebBrowserView::EndLoad() {
  const bool newPage = load_ == Load::Committed || load_ == Load::ErrorPage;
  load_ = Load::Idle;
  stopped_ = false;
  engine_->ForgetMainResource(this);
  if (newPage) {
    ReportTitle();
  } else if (!reported_title_.empty() && events_.title_change) {
    // Without a new page the old one stays, and its title is said again for
    // the caption that the navigation's start replaced.
    events_.title_change(reported_title_);
  }
  ReportCommandState();
  if (events_.document_complete) events_.document_complete(LocationURL());
}

void WebBrowserView::OnTitle() {
  if (!started_ || load_ == Load::ErrorPending) return;
  ReportTitle();
}

void WebBrowserView::ReportTitle() {
  // The engine empties the title while a new page replaces the old one, and a
  // page without a title has none: neither is a title to report.
  const std::string title = LocationName();
  if (title.empty() || title == reported_title_) return;
  reported_title_ = title;
  if (events_.title_change) events_.title_change(title);
}

void WebBrowserView::OnEngineProgress(double fraction) {
  if (load_ != Load::Provisional && load_ != Load::Committed) return;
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

void WebBrowserView::OnNewWindow(wxWebViewEvent& event) {
  // Links with a target of their own and script requests come this way; the
  // engine's request was already refused there, so nothing opens whatever
  // the answer.
  OnEngineNewWindow(Utf8(event.GetURL()));
}

void WebBrowserView::OnNonWebLink(const std::string& url) {
  // Only what the script is there for; a page cannot use it to announce
  // web addresses that it never navigates to.
  if (!started_ || IsWebScheme(url) || !events_.before_navigate) return;
  bool cancel = false;
  events_.before_navigate(url, cancel);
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
