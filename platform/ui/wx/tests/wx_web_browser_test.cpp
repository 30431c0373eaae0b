// The web-browser control of a real window against pages served from
// 127.0.0.1 by the test's own server: the order of its events as the
// window's handlers see them, cancelled navigations, redirects and frames,
// failed loads, links to addresses that are not web pages, refused new
// windows, title, progress and back/forward state.
//
// Nothing here waits for a while to see that nothing happens. Where a test
// must show that a refused navigation never loads, it loads another page
// afterwards and waits for that one: the engine handles one page's
// navigations in order, so anything the refused one could still have done
// would have shown before the next page is complete.

#include "wx_web_browser.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "local_web_server.h"
#include "platform/ui/ui.h"
#include "wx_app.h"
#include "wx_backend.h"
#include "wx_desktop.h"
#include "wx_test_display.h"
#include "x_input.h"

namespace platform::ui::wx {
namespace {

namespace ui = ::platform::ui;

using namespace std::chrono_literals;
using testing::LocalWebServer;

// Generous, but bounded: a first page makes the engine start its web process.
constexpr auto kLoadTimeout = 30s;

struct Event {
  std::string kind;  // before, complete, document, title, progress, newwindow, command
  std::string text;  // address or title
  int a = 0;
  int b = 0;
};

class WebBrowserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_WX_DISPLAY();
    // Everything comes from the loopback server; no proxy may stand between.
    setenv("no_proxy", "127.0.0.1,localhost", 1);
    ASSERT_NE(server_.Port(), 0);
    server_.Add("/first", {"<html><head><title>First page</title></head><body><p>first</p></body></html>"});
    server_.Add("/second", {"<html><head><title>Second page</title></head><body><p>second</p></body></html>"});
    server_.Add("/slow",
                {"<html><head><title>Slow page</title></head><body><img src='/slow.png'><p>slow</p></body></html>"});
    server_.Add("/slow.png", {"not really a picture", "image/png", 600});
    server_.Add("/blocked", {"<html><head><title>Blocked</title></head><body>blocked</body></html>"});
    cancelled_.insert(server_.Url("/blocked"));

    ui::WindowSpec spec;
    spec.kind = ui::WindowKind::Form;
    spec.name = "FrmBrowserTest";
    spec.caption = "Web browser test";
    spec.units = ui::Units::Twips;
    spec.clientSize = {9600, 7200};
    spec.controls = {{.kind = ui::ControlKind::WebBrowser, .name = "ZefaBrowser", .rect = {0, 0, 9600, 7200}}};
    window_ = std::make_unique<ui::Window>(spec);
    AttachHandlers(*window_);
    window_->Show();
    browser_ = &window_->Get<ui::WebBrowser>("ZefaBrowser");
  }

  void TearDown() override {
    if (window_) window_->Destroy();
    window_.reset();
    PumpPending();
  }

  void AttachHandlers(ui::Window& w) {
    using ui::Event;
    using ui::EventArgs;
    w.On(Event::BeforeNavigate, "ZefaBrowser", [this](EventArgs& a) {
      log_.push_back({"before", *a.text});
      if (cancelled_.count(*a.text) || a.text->rfind("http", 0) != 0) a.cancel = true;
    });
    w.On(Event::NavigateComplete, "ZefaBrowser", [this](EventArgs& a) { log_.push_back({"complete", *a.text}); });
    w.On(Event::DocumentComplete, "ZefaBrowser", [this](EventArgs& a) { log_.push_back({"document", *a.text}); });
    w.On(Event::TitleChange, "ZefaBrowser", [this](EventArgs& a) {
      EXPECT_FALSE(a.text->empty()) << "an empty title is never reported";
      log_.push_back({"title", *a.text});
    });
    w.On(Event::ProgressChange, "ZefaBrowser", [this](EventArgs& a) {
      log_.push_back({"progress", "", static_cast<int>(a.value), static_cast<int>(a.value2)});
    });
    w.On(Event::NewWindow, "ZefaBrowser", [this](EventArgs& a) {
      log_.push_back({"newwindow", a.text.value_or("")});
      a.cancel = cancel_new_windows_;
    });
    w.On(Event::CommandStateChange, "ZefaBrowser", [this](EventArgs& a) {
      log_.push_back({"command", "", static_cast<int>(a.value), a.flag ? 1 : 0});
    });
  }

  // Index of the first event of that kind (and address or title) at or after
  // from; -1 when there is none.
  int Find(const std::string& kind, const std::string& text = {}, int from = 0) const {
    for (int i = from; i < static_cast<int>(log_.size()); ++i)
      if (log_[i].kind == kind && (text.empty() || log_[i].text == text)) return i;
    return -1;
  }
  int Count(const std::string& kind, const std::string& text = {}) const {
    int n = 0;
    for (const Event& e : log_) n += e.kind == kind && (text.empty() || e.text == text);
    return n;
  }

  bool WaitFor(const std::string& kind, const std::string& text = {}) {
    return PumpUntil([&] { return Find(kind, text) >= 0; }, kLoadTimeout);
  }

  void LoadAndWait(const std::string& path) {
    browser_->Navigate(server_.Url(path));
    ASSERT_TRUE(WaitFor("document", server_.Url(path))) << "no document complete for " << path;
  }

  // Loads another page and waits until it is complete (see the top).
  void LoadNextPage() {
    const int from = static_cast<int>(log_.size());
    browser_->Navigate(server_.Url("/second"));
    ASSERT_TRUE(PumpUntil([&] { return Find("document", server_.Url("/second"), from) >= 0; }, kLoadTimeout));
  }

  LocalWebServer server_;
  std::unique_ptr<ui::Window> window_;
  ui::WebBrowser* browser_ = nullptr;
  std::vector<Event> log_;
  std::set<std::string> cancelled_;
  bool cancel_new_windows_ = true;
};

TEST_F(WebBrowserTest, OnePageRaisesItsEventsInOrderWithTitleAndProgress) {
  const std::string url = server_.Url("/slow");
  LoadAndWait("/slow");
  ASSERT_TRUE(WaitFor("title", "Slow page")) << "the page's title is reported";

  int before = Find("before", url);
  int complete = Find("complete", url);
  int document = Find("document", url);
  ASSERT_EQ(before, 0) << "before-navigate comes first";
  ASSERT_GT(complete, before);
  ASSERT_GT(document, complete);
  EXPECT_GT(Find("title", "Slow page"), complete) << "the title belongs to the new page";
  EXPECT_EQ(Count("before", url), 1) << "one before-navigate per navigation";
  EXPECT_EQ(Count("complete"), 1);
  EXPECT_EQ(Count("title"), 1);

  // Progress arrives between the start and the end of the load, within its
  // maximum, and has reached the maximum when the document is complete.
  std::vector<Event> progress;
  for (int i = before; i < document; ++i)
    if (log_[i].kind == "progress") progress.push_back(log_[i]);
  ASSERT_GE(progress.size(), 2u) << "a page with a slow picture reports progress on its way";
  for (const auto& p : progress) {
    EXPECT_EQ(p.b, kProgressMaximum);
    EXPECT_GE(p.a, 0);
    EXPECT_LE(p.a, p.b);
  }
  EXPECT_EQ(progress.back().a, kProgressMaximum);
  EXPECT_EQ(Find("progress", "", document), -1) << "no progress after document complete";

  EXPECT_EQ(browser_->LocationURL(), url);
  EXPECT_EQ(browser_->LocationName(), "Slow page");
  EXPECT_EQ(server_.RequestCount("/slow"), 1);
}

TEST_F(WebBrowserTest, TitlesOfPagesWithAndWithoutOne) {
  server_.Add("/untitled", {"<html><body>no title</body></html>"});
  server_.Add("/retitled", {"<html><head><title>One</title></head><body>"
                            "<script>window.addEventListener('load', function () {"
                            "  setTimeout(function () { document.title = 'Two'; }, 0); });</script></body></html>"});
  LoadAndWait("/first");
  ASSERT_TRUE(WaitFor("title", "First page"));
  // The engine empties the title while the next page replaces this one; a
  // page without a title of its own reports none at all.
  LoadAndWait("/untitled");
  LoadAndWait("/retitled");
  ASSERT_TRUE(WaitFor("title", "Two")) << "a title a script sets is reported too";
  const int untitled = Find("complete", server_.Url("/untitled"));
  const int retitled = Find("complete", server_.Url("/retitled"));
  ASSERT_GE(untitled, 0);
  ASSERT_GT(retitled, untitled);
  EXPECT_EQ(Find("title", "", untitled), Find("title", "One")) << "nothing between the untitled page and the next";
  EXPECT_GT(Find("title", "One"), retitled);
  EXPECT_GT(Find("title", "Two"), Find("title", "One"));
}

TEST_F(WebBrowserTest, CancelledNavigationsDoNotLoad) {
  // The page asks for the blocked page itself, once it has loaded.
  server_.Add("/leaves", {"<html><head><title>Leaves</title></head><body><script>"
                          "window.addEventListener('load', function () {"
                          "  setTimeout(function () { location.href = '/blocked'; }, 0); });"
                          "</script></body></html>"});
  struct Case {
    const char* how;
    bool by_page;
  };
  for (const Case& c : {Case{"navigate called by the program", false}, Case{"the page's own navigation", true}}) {
    SCOPED_TRACE(c.how);
    log_.clear();
    const std::string shown = c.by_page ? "/leaves" : "/first";
    LoadAndWait(shown);
    if (!c.by_page) browser_->Navigate(server_.Url("/blocked"));
    ASSERT_TRUE(WaitFor("before", server_.Url("/blocked")));
    EXPECT_EQ(browser_->LocationURL(), server_.Url(shown)) << "the page on show stays";
    LoadNextPage();

    EXPECT_EQ(server_.RequestCount("/blocked"), 0) << "a cancelled navigation never reaches the server";
    EXPECT_EQ(Find("complete", server_.Url("/blocked")), -1);
    EXPECT_EQ(Find("document", server_.Url("/blocked")), -1) << "nothing completes for a cancelled navigation";
    EXPECT_EQ(Find("title", "Blocked"), -1);
    // The refusal ended nothing that was not under way: no document complete
    // between the refusal and the next page.
    const int refused = Find("before", server_.Url("/blocked"));
    EXPECT_EQ(Find("document", "", refused), Find("document", server_.Url("/second")));
  }
}

TEST_F(WebBrowserTest, RedirectsAskBeforeTheyAreFollowed) {
  server_.Add("/moved", {"moved", "text/html", 0, "301 Moved Permanently", "/first"});
  server_.Add("/moved-to-blocked", {"moved", "text/html", 0, "302 Found", "/blocked"});

  browser_->Navigate(server_.Url("/moved"));
  ASSERT_TRUE(WaitFor("document", server_.Url("/first")));
  const int first = Find("before", server_.Url("/moved"));
  const int second = Find("before", server_.Url("/first"));
  ASSERT_EQ(first, 0);
  ASSERT_GT(second, first) << "the address the server sent it to is asked for too";
  EXPECT_GT(Find("complete", server_.Url("/first")), second) << "the page completes at its final address";
  EXPECT_EQ(Find("complete", server_.Url("/moved")), -1);
  ASSERT_TRUE(WaitFor("title", "First page"));

  // Refused at the redirect: the page on show stays, says its title again
  // (the navigation's start may have changed what shows it) and the load ends.
  log_.clear();
  browser_->Navigate(server_.Url("/moved-to-blocked"));
  ASSERT_TRUE(WaitFor("document"));
  EXPECT_GE(Find("before", server_.Url("/blocked")), 0);
  EXPECT_EQ(Find("complete"), -1);
  EXPECT_LT(Find("title", "First page"), Find("document"));
  EXPECT_EQ(server_.RequestCount("/blocked"), 0);
  EXPECT_EQ(browser_->LocationURL(), server_.Url("/first"));

  // A redirect to an address that is not a web page is ended by the engine
  // itself, silently; the control shows its error page instead.
  server_.Add("/moved-to-file", {"moved", "text/html", 0, "302 Found", "file:///etc/hostname"});
  log_.clear();
  browser_->Navigate(server_.Url("/moved-to-file"));
  ASSERT_TRUE(WaitFor("document"));
  ASSERT_TRUE(WaitFor("title", ui::kErrorPageTitle));
  EXPECT_EQ(Find("complete"), -1);
}

TEST_F(WebBrowserTest, FramesAskBeforeTheyLoad) {
  server_.Add("/framed", {"<html><head><title>Framed</title></head><body>"
                          "<iframe src='/second'></iframe><iframe src='/blocked'></iframe></body></html>"});
  LoadAndWait("/framed");
  const int complete = Find("complete", server_.Url("/framed"));
  const int document = Find("document", server_.Url("/framed"));
  ASSERT_GE(complete, 0);
  for (const char* frame : {"/second", "/blocked"}) {
    const int before = Find("before", server_.Url(frame));
    EXPECT_GT(before, complete) << frame << ": frames load once the page is shown";
    EXPECT_LT(before, document) << frame << ": and before it is complete";
  }
  EXPECT_EQ(Count("complete"), 1) << "a frame completes no navigation of the page";
  EXPECT_EQ(server_.RequestCount("/second"), 1);
  EXPECT_EQ(server_.RequestCount("/blocked"), 0) << "a refused frame is never fetched";
}

TEST_F(WebBrowserTest, AFailedLoadShowsTheErrorPage) {
  // A port on the loopback address that nothing listens on.
  std::string refused;
  {
    LocalWebServer gone;
    refused = gone.Url("/nothing");
  }
  LoadAndWait("/first");
  ASSERT_TRUE(WaitFor("title", "First page"));
  log_.clear();
  browser_->Navigate(refused);
  ASSERT_TRUE(WaitFor("document", refused));
  ASSERT_TRUE(WaitFor("title", ui::kErrorPageTitle));
  EXPECT_EQ(Find("before", refused), 0);
  EXPECT_EQ(Find("complete"), -1) << "an error page completes no navigation";
  EXPECT_FALSE(browser_->Busy());

  // The control goes on working after a failure.
  log_.clear();
  LoadAndWait("/second");
  EXPECT_GE(Find("complete", server_.Url("/second")), 0);
}

TEST_F(WebBrowserTest, LinksToOtherAddressesAreReportedAndNeverFollowed) {
  server_.Add("/links", {"<html><head><title>Links</title></head><body>"
                         "<a id='f' href='file:///etc/hostname'>file</a> <a id='d' href='data:text/html,hi'>data</a>"
                         "<script>window.addEventListener('load', function () { setTimeout(function () {"
                         "  document.getElementById('f').click(); document.getElementById('d').click(); }, 0); });"
                         "</script></body></html>"});
  LoadAndWait("/links");
  ASSERT_TRUE(WaitFor("before", "file:///etc/hostname")) << "the engine refuses file: links without a word";
  ASSERT_TRUE(WaitFor("before", "data:text/html,hi"));
  LoadNextPage();
  EXPECT_EQ(Count("complete"), 2) << "only the two web pages completed";
  EXPECT_EQ(Find("title", "hi"), -1);
}

int CountToplevelWindows() {
  GList* windows = gtk_window_list_toplevels();
  int count = 0;
  for (GList* it = windows; it; it = it->next)
    if (gtk_widget_get_visible(GTK_WIDGET(it->data))) ++count;
  g_list_free(windows);
  return count;
}

TEST_F(WebBrowserTest, PagesNeverOpenASecondWindow) {
  server_.Add("/opened", {"<html><head><title>Opened</title></head><body>opened</body></html>"});
  server_.Add("/script-opens",
              {"<html><head><title>Opener</title></head><body>"
               "<script>setTimeout(function(){ window.open('/opened', 'other', 'width=300,height=200'); }, 50);"
               "</script></body></html>"});
  server_.Add("/link-opens",
              {"<html><head><title>Linker</title></head><body><a id='a' href='/opened' target='_blank'>open</a>"
               "<script>setTimeout(function(){ document.getElementById('a').click(); }, 50);</script>"
               "</body></html>"});

  struct Case {
    const char* page;
    bool cancel;
  };
  const int windows_before = CountToplevelWindows();
  for (const Case& c : {Case{"/script-opens", true}, Case{"/script-opens", false}, Case{"/link-opens", true},
                        Case{"/link-opens", false}}) {
    SCOPED_TRACE(std::string(c.page) + (c.cancel ? " refused by the handler" : " not refused by the handler"));
    log_.clear();
    cancel_new_windows_ = c.cancel;
    LoadAndWait(c.page);
    ASSERT_TRUE(WaitFor("newwindow")) << "the request for a window is reported";
    EXPECT_EQ(log_[Find("newwindow")].text, server_.Url("/opened"));
    EXPECT_EQ(browser_->LocationURL(), server_.Url(c.page)) << "the opener stays where it was";
    LoadNextPage();

    EXPECT_EQ(CountToplevelWindows(), windows_before) << "no window was opened";
    EXPECT_EQ(server_.RequestCount("/opened"), 0) << "the new window's page is never fetched";
    EXPECT_EQ(Find("before", server_.Url("/opened")), -1);
  }
}

TEST_F(WebBrowserTest, BackAndForwardReportTheirCommandState) {
  LoadAndWait("/first");
  EXPECT_EQ(Find("command"), -1) << "nothing to go back to after the first page";

  LoadAndWait("/second");
  int back_on = Find("command");
  ASSERT_GE(back_on, 0);
  EXPECT_EQ(log_[back_on].a, ui::CSC_NAVIGATEBACK);
  EXPECT_EQ(log_[back_on].b, 1);
  EXPECT_TRUE(browser_->CanGoBack());

  log_.clear();
  browser_->GoBack();
  ASSERT_TRUE(WaitFor("document", server_.Url("/first")));
  int before = Find("before", server_.Url("/first"));
  ASSERT_GE(before, 0) << "going back navigates like any other navigation";
  EXPECT_LT(before, Find("complete", server_.Url("/first")));
  bool forward_on = false, back_off = false;
  for (const auto& e : log_) {
    if (e.kind != "command") continue;
    forward_on |= e.a == ui::CSC_NAVIGATEFORWARD && e.b == 1;
    back_off |= e.a == ui::CSC_NAVIGATEBACK && e.b == 0;
  }
  EXPECT_TRUE(forward_on);
  EXPECT_TRUE(back_off);

  log_.clear();
  browser_->GoForward();
  ASSERT_TRUE(WaitFor("document", server_.Url("/second")));
  EXPECT_EQ(browser_->LocationURL(), server_.Url("/second"));
}

TEST_F(WebBrowserTest, RefreshLoadsThePageAgainAndStopEndsALoad) {
  LoadAndWait("/first");
  ASSERT_TRUE(WaitFor("title", "First page"));
  log_.clear();
  browser_->Refresh();
  ASSERT_TRUE(WaitFor("document", server_.Url("/first")));
  ASSERT_TRUE(WaitFor("title", "First page"));
  EXPECT_EQ(server_.RequestCount("/first"), 2);

  server_.Add("/stalled", {"<html><body>late</body></html>", "text/html", 5000});
  log_.clear();
  browser_->Navigate(server_.Url("/stalled"));
  ASSERT_TRUE(PumpUntil([&] { return server_.RequestCount("/stalled") == 1; }, kLoadTimeout));
  EXPECT_TRUE(browser_->Busy());
  browser_->Stop();
  // A stopped load ends like any other: with a document complete, and the
  // page on show says its title again.
  ASSERT_TRUE(WaitFor("document"));
  EXPECT_FALSE(browser_->Busy());
  EXPECT_GE(Find("title", "First page"), 0);
  EXPECT_EQ(browser_->LocationURL(), server_.Url("/first")) << "a stopped navigation leaves the page on show";
  EXPECT_EQ(Find("complete", server_.Url("/stalled")), -1);
}

// The page under windows that a window manager frames, as on a desktop.
class ManagedWebBrowserTest : public WebBrowserTest {
 protected:
  void SetUp() override {
    REQUIRE_WX_DISPLAY_WITH_WINDOW_MANAGER();
    WebBrowserTest::SetUp();
  }
};

// While a modal window runs, the page under it still repaints what another
// window uncovers: here a second modal window, opened over the page from the
// first and closed again, as a message box over the password dialog is.
TEST_F(ManagedWebBrowserTest, ThePageRepaintsWhatAClosedWindowUncoversWhileAModalWindowRuns) {
  constexpr long kPage = 0xCC0000;
  server_.Add("/red", {"<html><head><title>Red</title></head><body style='background: #cc0000'></body></html>"});
  LoadAndWait("/red");
  wxTopLevelWindow* top = TopLevelOf(*window_);
  ASSERT_TRUE(PumpUntil([&] { return FrameRectOf(top).has_value(); }, 10s)) << "the window manager framed nothing";
  const ui::Point page = window_->ScreenOrigin();
  // Every spot a window covered shows the page again: its middle, and its
  // title bar, drawn by the window manager.
  auto page_shows_everywhere = [&](const wxRect& covered) {
    for (wxPoint spot : {wxPoint(covered.x + covered.width / 2, covered.y + covered.height / 2),
                         wxPoint(covered.x + covered.width / 2, covered.y + 5), wxPoint(covered.x + 5, covered.y + 5),
                         wxPoint(covered.GetRight() - 5, covered.GetBottom() - 5)})
      if (testing::ScreenColour(spot.x, spot.y) != kPage) return false;
    return true;
  };
  ASSERT_TRUE(
      PumpUntil([&] { return page_shows_everywhere(wxRect(page.x + 200, page.y + 100, 200, 150)); }, kLoadTimeout))
      << "the page never showed";

  auto small_window = [](const char* name, int width, int height) {
    ui::WindowSpec spec;
    spec.kind = ui::WindowKind::Dialog;
    spec.name = name;
    spec.caption = name;
    spec.units = ui::Units::Pixels;
    spec.clientSize = {width, height};
    spec.centered = false;
    return spec;
  };
  ui::Window outer(small_window("Outer", 120, 60));
  outer.SetOwner(window_.get());
  wxRect covered;
  bool repainted = false;
  int ticks = 0;
  outer.On(ui::Event::Timer, ui::Ref(1), [&](ui::EventArgs&) {
    outer.KillTimer(1);
    ui::Window inner(small_window("Inner", 200, 120));
    inner.SetOwner(&outer);
    inner.On(ui::Event::Timer, ui::Ref(2), [&](ui::EventArgs&) {
      // Closed once the window manager has framed it where it was put.
      std::optional<wxRect> frame = FrameRectOf(TopLevelOf(inner));
      if (!frame || frame->x < page.x + 200) return;
      covered = *frame;
      inner.KillTimer(2);
      inner.EndModal(IDOK);
    });
    inner.Create();
    inner.SetScreenOrigin({page.x + 250, page.y + 150});
    inner.SetTimer(2, 20);
    inner.RunModal();
    outer.SetTimer(3, 20);
  });
  // The outer window runs on until the page shows again where the inner one
  // was; the count only guards against a page that never does.
  outer.On(ui::Event::Timer, ui::Ref(3), [&](ui::EventArgs&) {
    repainted = page_shows_everywhere(covered);
    if (repainted || ++ticks > 500) outer.EndModal(IDOK);
  });
  outer.Create();
  outer.SetScreenOrigin({page.x + 20, page.y + 20});
  outer.SetTimer(1, 50);
  outer.RunModal();
  EXPECT_FALSE(covered.IsEmpty());
  EXPECT_TRUE(repainted) << "the page stays grey where the closed window was";
  outer.Destroy();
}

}  // namespace
}  // namespace platform::ui::wx
