// One session in a real window (the web engine included) against a local web
// server: the home page loads and is logged, the page's window.open is
// refused, its link to a blocked host is refused with the message, the
// progress bar shows while a page loads and hides when it is complete, pictures
// of the window are written for people to look at, and Quit ends the program.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "forwarding_backend.h"
#include "frm_zefa.h"
#include "navigation_filter.h"
#include "platform/ui/activex_host.h"
#include "platform/machine.h"
#include "platform/ui/backend.h"
#include "platform/ui/real_windows.h"
#include "settings.h"
#include "site_database.h"
#include "test_support/test_support.h"
#include "zefa_fixture.h"

namespace zefa {
namespace {

using namespace platform::ui;

constexpr const char* kRefused =
    "The link you clicked attempted to connect to a search engine.  For security reasons the link is not allowed.";
constexpr unsigned kFinish = WM_USER + 77;

// The real backend, except that message boxes are answered here (and kept),
// so that the session runs without a person.
class AnsweringBackend : public testing::ForwardingBackend {
 public:
  using ForwardingBackend::ForwardingBackend;
  int MessageBox(const MessageBoxRequest& request) override {
    boxes.push_back(request.caption + ": " + request.text);
    if (onBox) onBox();
    return IDOK;
  }

  std::vector<std::string> boxes;
  std::function<void()> onBox;
};

// python3's web server on a free port of 127.0.0.1, serving one folder. It
// says its port on the first line of its output, which is read as it comes.
class LocalSite {
 public:
  explicit LocalSite(const std::filesystem::path& folder) : folder_(folder) {
    const std::filesystem::path said = folder / "server.out";
    pidFile_ = folder / "server.pid";
    if (std::system(("mkfifo '" + said.string() + "'").c_str()) != 0) return;
    // Its first line goes to standard output, the requests it logs to the error output.
    std::string command = "python3 -u -m http.server 0 --bind 127.0.0.1 --directory '" + folder.string() + "' > '" +
                          said.string() + "' 2> '" + (folder / "server.log").string() + "' & echo $! > '" +
                          pidFile_.string() + "'";
    if (std::system(command.c_str()) != 0) return;
    std::ifstream out(said);
    std::string line;
    std::getline(out, line);  // "Serving HTTP on 127.0.0.1 port 40123 (http://127.0.0.1:40123/) ..."
    std::size_t at = line.find(" port ");
    if (at != std::string::npos) port_ = std::atoi(line.c_str() + at + 6);
  }
  ~LocalSite() {
    std::ifstream in(pidFile_);
    long pid = 0;
    if (in >> pid && pid > 0) std::system(("kill " + std::to_string(pid)).c_str());
  }
  int Port() const { return port_; }

 private:
  std::filesystem::path folder_, pidFile_;
  int port_ = 0;
};

class EndToEndTest : public testing::ZefaFixture {};

TEST_F(EndToEndTest, SessionInARealWindow) {
  // The fixture's headless host steps aside for the real windows.
  host_.reset();
  REQUIRE_OR_SKIP(UseRealWindows(), "no X display; run under xvfb-run for the end-to-end run");
  REQUIRE_OR_SKIP(std::system("python3 --version > /dev/null 2>&1") == 0, "python3 is needed for the local web server");
  Backend& real = RequireBackend();
  AnsweringBackend backend(real);
  SetBackend(&backend);

  // The web site: a home page that asks for a new window and then follows a
  // link to a blocked host.
  const std::filesystem::path site = db_->Folder() / "site";
  std::filesystem::create_directories(site / "_browser");
  std::ofstream(site / "_browser" / "index.html")
      << "<!DOCTYPE html><html><head><title>End to end home</title></head><body>"
         "<h1>ZEFA end-to-end home page</h1><p><a id=\"away\" href=\"#\">a blocked host</a></p>"
         "<script>document.getElementById('away').href = 'http://localhost:' + location.port + '/away.html';"
         "window.addEventListener('load', function () {"
         "  setTimeout(function () { window.open('/popup.html', 'extra'); }, 300);"
         "  setTimeout(function () { document.getElementById('away').click(); }, 900);"
         "});</script></body></html>";
  std::ofstream(site / "away.html") << "<html><head><title>Away</title></head><body>away</body></html>";
  std::ofstream(site / "popup.html") << "<html><head><title>Popup</title></head><body>popup</body></html>";
  LocalSite server(site);
  ASSERT_GT(server.Port(), 0) << "the local web server did not start";
  platform::SetEnvironmentVariable(kHostVariable, "127.0.0.1:" + std::to_string(server.Port()));
  const char* processHost = std::getenv(kHostVariable);
  if (processHost != nullptr) GTEST_SKIP() << "ZEFA_HOST is set for this process; the run would leave the local site";

  db_->AddRows(table::BlockedSites, {{"localhost"}});
  db_->AddRows(table::Categories, {{"My Favorites"}});
  db_->AddRows(table::PW, {{"zefa"}});

  FrmZEFA frm(ProgramFolder());
  Window& form = frm.Form();
  bool newWindowRefused = false;
  int documents = 0;
  bool timedOut = false;
  bool quitTaken = false;
  std::string picture;
  form.On(Event::NewWindow, "ZefaBrowser", [&](EventArgs& e) { newWindowRefused = e.cancel; });
  // Runs after the window's own handlers, so it sees what they did to ProgBar.
  ActiveXSite& progBar = form.Get<ActiveXSite>("ProgBar");
  bool progBarShown = false, progBarHiddenAtEnd = true;
  std::string progressPicture;
  form.On(Event::ProgressChange, "ZefaBrowser", [&](EventArgs& e) {
    if (!progBar.Visible()) return;
    progBarShown = true;
    if (progressPicture.empty() && e.value > 0 && e.value < e.value2) {
      progressPicture = (test_support::ScreenshotFolder() / "zefa_page_loading.png").string();
      SaveWindowPicture(form, progressPicture);
    }
  });
  form.On(Event::DocumentComplete, "ZefaBrowser", [&](EventArgs&) {
    ++documents;
    progBarHiddenAtEnd = progBarHiddenAtEnd && !progBar.Visible();
  });
  // After the refusal: let the page settle, take the picture, close the window.
  backend.onBox = [&] { form.Post(kFinish); };
  form.OnMessage(kFinish, [&](const Message&) -> std::intptr_t {
    picture = (test_support::ScreenshotFolder() / "zefa_browser_window.png").string();
    DoEvents();
    SaveWindowPicture(form, picture);
    // Quit: the lock-down is undone at once, the program ends a second later.
    quitTaken = form.UserClick("PictureQuit");
    return 0;
  });
  // A session that stalls ends after a while instead of hanging the test.
  form.AddControl({.kind = ControlKind::Timer, .name = "EndToEndGuard", .interval = 30000});
  form.On(Event::Timer, "EndToEndGuard", [&](EventArgs&) {
    timedOut = true;
    form.UserClose();
  });

  EXPECT_EQ(frm.Run(), 0);
  // The real windows stay usable for the tests that run after this one.
  SetBackend(&real);

  EXPECT_TRUE(progBarShown) << "ProgBar was not shown while a page loaded";
  EXPECT_TRUE(progBarHiddenAtEnd);
  if (!progressPicture.empty()) {
    EXPECT_TRUE(std::filesystem::exists(progressPicture)) << progressPicture;
  }

  EXPECT_FALSE(timedOut) << "the session did not reach the blocked link, or Quit did not end it";
  EXPECT_TRUE(quitTaken);
  EXPECT_TRUE(frm.Quitting);
  EXPECT_GE(documents, 1);
  EXPECT_TRUE(newWindowRefused);
  EXPECT_EQ(backend.boxes, std::vector<std::string>{std::string("Zefa: ") + kRefused});
  const std::string home = StoredAddress(HomePageURL());
  bool logged = false;
  for (const std::vector<std::string>& row : db_->Rows(table::Lists))
    logged = logged || (row[0] == "H" && row[2] == home);
  EXPECT_TRUE(logged) << "no history row for " << home;
  for (const std::vector<std::string>& row : db_->Rows(table::Lists)) EXPECT_EQ(row[2].find("away"), std::string::npos);
  ASSERT_FALSE(picture.empty());
  EXPECT_TRUE(std::filesystem::exists(picture)) << picture;
  EXPECT_EQ(PolicyValue(), -1) << "absent before the start, absent after it";
  EXPECT_FALSE(taskbar_->TaskbarHidden());
}

// The history of a session in which the pages lead on by themselves: each
// page's link is followed once the page has loaded. The engine tells the
// titles after the pages replaced each other, one of them only once its
// script has set it, one page has none and one is reached through a server's
// redirect: the history has one row per page, each with the page's own title.
TEST_F(EndToEndTest, HistoryOfFollowedLinksInARealWindow) {
  host_.reset();
  REQUIRE_OR_SKIP(UseRealWindows(), "no X display; run under xvfb-run for the end-to-end run");
  REQUIRE_OR_SKIP(std::system("python3 --version > /dev/null 2>&1") == 0, "python3 is needed for the local web server");
  Backend& real = RequireBackend();
  AnsweringBackend backend(real);
  SetBackend(&backend);

  const std::filesystem::path site = db_->Folder() / "site";
  std::filesystem::create_directories(site / "_browser");
  std::filesystem::create_directories(site / "folder");
  const auto page = [&](const std::filesystem::path& file, const std::string& head, const std::string& next,
                        const std::string& script = "") {
    std::ofstream(site / file) << "<!DOCTYPE html><html><head>" << head << "</head><body><p><a id=\"next\" href=\""
                               << next << "\">next</a></p><script>" << script
                               << "window.addEventListener('load', function () { setTimeout(function () {"
                                  "  document.getElementById('next').click(); }, 0); });</script></body></html>";
  };
  page("_browser/index.html", "<title>Home of the session</title>", "/a.html");
  page("a.html", "<title>Page A</title>", "/b.html");
  page("b.html", "", "/c.html", "document.title = 'Page B, named by its script';");
  page("c.html", "", "/folder");  // no title; python's server sends /folder on to /folder/
  std::ofstream(site / "folder" / "index.html")
      << "<!DOCTYPE html><html><head><title>The folder</title></head><body>the end</body></html>";
  LocalSite server(site);
  ASSERT_GT(server.Port(), 0) << "the local web server did not start";
  platform::SetEnvironmentVariable(kHostVariable, "127.0.0.1:" + std::to_string(server.Port()));
  if (std::getenv(kHostVariable) != nullptr) GTEST_SKIP() << "ZEFA_HOST is set for this process";
  db_->AddRows(table::PW, {{"zefa"}});

  FrmZEFA frm(ProgramFolder());
  Window& form = frm.Form();
  bool timedOut = false;
  // The last page's title ends the session.
  form.On(Event::TitleChange, "ZefaBrowser", [&](EventArgs& e) {
    if (e.text == std::optional<std::string>("The folder")) form.UserClose();
  });
  form.AddControl({.kind = ControlKind::Timer, .name = "EndToEndGuard", .interval = 30000});
  form.On(Event::Timer, "EndToEndGuard", [&](EventArgs&) {
    timedOut = true;
    form.UserClose();
  });
  EXPECT_EQ(frm.Run(), 0);
  // The real windows stay usable for the tests that run after this one.
  SetBackend(&real);
  EXPECT_FALSE(timedOut) << "the session did not reach its last page";
  EXPECT_EQ(backend.boxes, std::vector<std::string>{});

  const std::string host = "127.0.0.1:" + std::to_string(server.Port());
  EXPECT_EQ(db_->Rows(table::Lists), (std::vector<std::vector<std::string>>{
                                         {"H", "Home of the session", host + "/_browser/index.html"},
                                         {"H", "Page A", host + "/a.html"},
                                         {"H", "Page B, named by its script", host + "/b.html"},
                                         {"H", "", host + "/c.html"},
                                         {"H", "The folder", host + "/folder"},
                                     }));
}

}  // namespace
}  // namespace zefa
