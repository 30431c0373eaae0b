/*
 * Drives the browser's main window through a headless host and checks what a user or the system
 * would see: button states, message boxes, history rows, the taskbar and the policy value. The
 * usual pattern is to prepare the database and policy, build FrmZEFA, then act as the user inside
 * the RunWindow callback and read the tables once the window has closed. The window asks for the
 * home page at load, but that page stays pending until LoadPending, so a test decides when the
 * first page counts as logged. That matters because PageLogged switches the blocked list on for
 * several origins. Expected message boxes are registered before the action that raises them.
 */
#include "frm_zefa.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "lockdown.h"
#include "settings.h"
#include "site_database.h"
#include "zefa_fixture.h"

namespace zefa {
namespace {

using namespace platform::ui;
using headless::MessageBoxAnswer;
using headless::User;

// Compared with the box's text as a whole, so the two spaces between the sentences count.
constexpr const char* kRefused =
    "The link you clicked attempted to connect to a search engine.  For security reasons the link is not allowed.";

// Gives each test the same small site database on top of the base fixture. The blocked list and
// the history start without rows from here, so a test that needs some adds them before it builds
// the window.
class FrmZEFATest : public testing::ZefaFixture {
 protected:
  void SetUp() override {
    ZefaFixture::SetUp();
    // Deliberately unsorted and in mixed case, so that the order in the combo box shows that
    // sorting took place.
    db_->AddRows(table::Categories, {{"b"}, {"a"}, {"My Favorites"}, {"Animals"}});
    // Category, name, address. Two rows under "Animals" and one elsewhere let a test see that
    // choosing a category lists just its own sites.
    db_->AddRows(table::Sites, {{"Animals", "Zoo", "zoo.example/index.html"},
                                {"Animals", "Birds", "birds.example"},
                                {"My Favorites", "Home", "home.example"}});
    db_->AddRows(table::PW, {{"zefa"}});
  }
};

TEST_F(FrmZEFATest, LoadStepLeavesTheFirstState) {
  db_->AddRows(table::BlockedSites, {{"one.example"}, {"two.example"}, {"three.example"}});
  // A starting value of 0 differs both from the 1 set while locked down and from the -1 that
  // PolicyValue gives for an absent value, so the last check can tell a restored value from
  // either.
  SetPolicyValue(0);
  FrmZEFA frm(ProgramFolder());
  RunWindow(frm, [&](User& u) {
    Window& f = frm.Form();
    // In this table a picture whose name ends in 1 goes with a disabled button and the plain name
    // with an enabled one; state and picture have to change together.
    struct Row {
      const char* button;
      bool enabled;
      const char* picture;
    } rows[] = {
        {"PictureBack", false, "\\back1.gif"}, {"PictureFwd", false, "\\forward1.gif"},
        {"PictureStop", true, "\\stop.gif"},   {"PictureRefresh", false, "\\recycle1.gif"},
        {"PictureHome", false, "\\home1.gif"}, {"PicturePrn", true, "\\print.gif"},
        {"PictureData", true, "\\data.gif"},   {"PictureFav", false, "\\favs1.gif"},
        {"PictureSave", false, "\\save1.gif"}, {"PictureHelp", true, "\\help.gif"},
        {"PictureQuit", true, "\\quit.gif"},   {"PictureLogo", true, "\\Logo.gif"},
        {"PictureZefa", true, "\\zefa.gif"},
    };
    for (const Row& r : rows) {
      EXPECT_EQ(u.IsEnabled(r.button), r.enabled) << r.button;
      EXPECT_EQ(f.Get<PictureButton>(r.button).Picture().file, ProgramFolder() + r.picture) << r.button;
    }
    EXPECT_EQ(f.At("PictureZefa").MouseIcon().file, ProgramFolder() + "\\H_point.cur");
    EXPECT_EQ(f.At("PictureLogo").MouseIcon().file, ProgramFolder() + "\\H_point.cur");
    ComboBox& categories = f.Get<ComboBox>("ComboCategories");
    std::vector<std::string> listed;
    for (const ListEntry& e : categories.Items()) listed.push_back(e.text);
    // Capitals sort before small letters, so "My Favorites" precedes "a". The last entry is not a
    // row of the table and stays at the end, outside the sorting.
    EXPECT_EQ(listed, (std::vector<std::string>{"Animals", "My Favorites", "a", "b", "Search the Internet"}));
    EXPECT_EQ(categories.ListIndex(), -1);
    EXPECT_FALSE(u.IsVisible("ComboURL"));
    // The index of the last entry, not the number of entries: three rows give 2.
    EXPECT_EQ(frm.BlockedCount, 2);
    EXPECT_EQ(frm.BlockedSites, (std::vector<std::string>{"one.example", "two.example", "three.example"}));
    EXPECT_EQ(frm.CurrentTitle, "Zefa Home Page");
    EXPECT_FALSE(frm.PageLogged || frm.FromLink || frm.URLEntered || frm.FromList);
    // The home page has been requested but not loaded, which is why PageLogged is still false
    // above.
    EXPECT_EQ(u.Browser("ZefaBrowser").Requests(), std::vector<std::string>{"Navigate " + HomePageURL()});
    EXPECT_EQ(f.State(), WindowState::Maximized);
    // Locked down, last.
    EXPECT_TRUE(taskbar_->TaskbarHidden());
    EXPECT_EQ(PolicyValue(), 1);
  });
  // Closing the window undid it.
  EXPECT_FALSE(taskbar_->TaskbarHidden());
  // Back to the 0 from before the start, not removed and not left at 1.
  EXPECT_EQ(PolicyValue(), 0);
}

// The same rule as for a filled table, last index rather than count: no rows give 0 - 1 = -1, and
// a loop up to that value has nothing to visit.
TEST_F(FrmZEFATest, EmptyBlockedTableGivesMinusOne) {
  FrmZEFA frm(ProgramFolder());
  RunWindow(frm, [&](User& u) {
    EXPECT_EQ(frm.BlockedCount, -1);
    EXPECT_TRUE(frm.BlockedSites.empty());
    // Nothing is refused then, also after a page was logged.
    ASSERT_TRUE(u.Browser("ZefaBrowser").LoadPending());
    EXPECT_TRUE(u.Browser("ZefaBrowser").FollowLink("http://www.searchengine.example/"));
  });
}

// The filter as one table: where the navigation comes from, the form of its
// address, and the blocked fragments.
TEST_F(FrmZEFATest, FilterByOriginAddressAndFragment) {
  // The Before and After pairs press the same button; they differ in whether a page had been
  // logged when it was pressed.
  enum class Origin {
    StartUp,
    SiteList,
    Link,
    Typed,
    Home,
    Back,
    Forward,
    HelpBefore,
    InfoBefore,
    LogoBefore,
    HelpAfter,
    InfoAfter,
    LogoAfter
  };
  struct OriginRow {
    Origin origin;
    const char* name;
    // Whether the blocked list applies to this origin. Help, info and logo have no exemption of
    // their own: they pass before the first logged page and are filtered after it.
    bool filtered;
  } origins[] = {
      {Origin::StartUp, "start-up", false},
      {Origin::SiteList, "site list", false},
      {Origin::Link, "link", true},
      {Origin::Typed, "typed", true},
      {Origin::Home, "home", false},
      {Origin::Back, "back", false},
      {Origin::Forward, "forward", false},
      {Origin::HelpBefore, "help before", false},
      {Origin::InfoBefore, "info before", false},
      {Origin::LogoBefore, "logo before", false},
      {Origin::HelpAfter, "help after", true},
      {Origin::InfoAfter, "info after", true},
      {Origin::LogoAfter, "logo after", true},
  };
  const char* addresses[] = {
      "http://www.search.example/find/page", "https://www.search.example/find/page",
      "HTTP://www.search.example/find/page", "http://www.search.example/",
      "http://search.example/find/page",
  };
  struct FragmentRow {
    const char* name;
    std::vector<std::vector<std::string>> rows;
    std::vector<bool> matches;  // per address
  } fragments[] = {
      {"none", {}, {false, false, false, false, false}},
      {"empty", {{""}}, {false, false, false, false, false}},
      {"www. alone", {{"www."}}, {false, false, false, false, false}},
      {"host", {{"www.search.example"}}, {true, true, true, true, true}},
      {"part of a path", {{"/find/"}}, {true, true, true, false, true}},
      {"capitals", {{"SEARCH.Example"}}, {true, true, true, true, true}},
  };
  // Six fragment rows, 13 origins and five addresses make 390 navigations. 70 of them are refused:
  // five filtered origins times the 14 matches in the table. Each fragment row gets a new window,
  // so that its blocked list comes from the rows just written.
  for (const FragmentRow& fr : fragments) {
    db_->Clear(table::BlockedSites);
    db_->AddRows(table::BlockedSites, fr.rows);
    FrmZEFA frm(ProgramFolder());
    RunWindow(frm, [&](User& u) {
      headless::FakeBrowser& browser = u.Browser("ZefaBrowser");
      for (const OriginRow& o : origins) {
        for (std::size_t a = 0; a < std::size(addresses); ++a) {
          // Each case starts on a page that was logged, with no origin set.
          frm.PageLogged = true;
          // Flags can outlive a navigation: a link refused by the blocked list leaves FromLink
          // set. Without this reset one case would decide the outcome of the next.
          frm.FromList = frm.FromLink = frm.URLEntered = frm.GoingHome = frm.GoingBack = frm.GoingForward = false;
          switch (o.origin) {
            case Origin::StartUp: frm.PageLogged = false; break;
            case Origin::SiteList:
              // The previous round left this same row 0 chosen; each round starts from no
              // selection.
              frm.Form().Get<ComboBox>("ComboNotes").SetListIndex(-1);
              ASSERT_TRUE(u.SelectText("ComboCategories", "Animals"));
              ASSERT_TRUE(u.Select("ComboNotes", 0));
              break;
            case Origin::Link: break;
            case Origin::Typed: frm.URLEntered = true; break;  // as the address dialog's OK leaves it
            // The handlers are called directly from here on, so that a case does not depend on
            // whether the button is enabled at that moment.
            case Origin::Home: frm.PictureHome_Click(); break;
            case Origin::Back: frm.PictureBack_Click(); break;
            case Origin::Forward: frm.PictureFwd_Click(); break;
            // Only the flag differs from the After case; the click itself is shared by falling
            // through.
            case Origin::HelpBefore: frm.PageLogged = false; [[fallthrough]];
            case Origin::HelpAfter: frm.PictureHelp_Click(); break;
            case Origin::InfoBefore: frm.PageLogged = false; [[fallthrough]];
            case Origin::InfoAfter: frm.PictureZefa_Click(); break;
            case Origin::LogoBefore: frm.PageLogged = false; [[fallthrough]];
            case Origin::LogoAfter: frm.PictureLogo_Click(); break;
          }
          // Both conditions are needed. With "/find/", a link to the first address is refused, a
          // link to the fourth loads because it has no such path, and Home loads the first address
          // because its origin is exempt.
          const bool refused = o.filtered && fr.matches[a];
          // Registered first because the box comes up while FollowLink is still running.
          if (refused) host_->ExpectMessageBox(MessageBoxAnswer{.text = kRefused, .caption = "Zefa", .buttons = MB_OK});
          // The engine reports the navigation with the table's address.
          EXPECT_EQ(browser.FollowLink(addresses[a]), !refused) << o.name << " / " << addresses[a] << " / " << fr.name;
        }
      }
    });
  }
}

TEST_F(FrmZEFATest, RefusedLinkLeavesPageAndMarkButton) {
  db_->AddRows(table::BlockedSites, {{"www.blocked.example"}});
  FrmZEFA frm(ProgramFolder());
  RunWindow(frm, [&](User& u) {
    headless::FakeBrowser& browser = u.Browser("ZefaBrowser");
    browser.SetTitle(HomePageURL(), "Home");
    ASSERT_TRUE(browser.LoadPending());
    // Taken after the home page has loaded, so the comparisons below are with a real page's state
    // and not with the empty start.
    const std::string caption = frm.Form().Caption();
    const std::string current = frm.CurrentURL;
    host_->ExpectMessageBox(kRefused);
    EXPECT_FALSE(browser.FollowLink("http://blocked.example/x"));
    EXPECT_TRUE(u.IsEnabled("PictureSave"));
    EXPECT_EQ(frm.Form().Caption(), caption);
    EXPECT_EQ(frm.CurrentURL, current);
    // The origin flag stays set after a refusal by the blocked list, unlike after an address that
    // is not a web page, which leaves it alone.
    EXPECT_TRUE(frm.FromLink);
  });
}

TEST_F(FrmZEFATest, NavigateCompleteWritesHistoryOnce) {
  FrmZEFA frm(ProgramFolder());
  RunWindow(frm, [&](User& u) {
    headless::FakeBrowser& browser = u.Browser("ZefaBrowser");
    browser.SetTitle(HomePageURL(), "Zefa Home");
    // The same title as the home page on purpose: a title already in the history is enough to
    // suppress a new row, even for another address.
    browser.SetTitle("http://other.example/a/", "Zefa Home");
    ASSERT_TRUE(browser.LoadPending());
    EXPECT_TRUE(frm.PageLogged);
    // The history was empty, so the first page found no earlier row and wrote its own.
    EXPECT_FALSE(frm.TitleFound);
    EXPECT_EQ(frm.CurrentURL, StoredAddress(HomePageURL()));
    EXPECT_EQ(frm.CurrentTitle, "Zefa Home");
    EXPECT_EQ(frm.Form().Caption(), "ZEFA - Zefa Home");
    ASSERT_TRUE(browser.FollowLink(HomePageURL()));  // same address: no new row
    EXPECT_TRUE(frm.TitleFound);
    ASSERT_TRUE(browser.FollowLink("http://other.example/a/"));  // same title: no new row
    EXPECT_EQ(frm.CurrentURL, "other.example/a");
    EXPECT_TRUE(frm.NotFromDatabase);
  });
  // Three pages completed, one row: the second repeated the address and the third the title.
  EXPECT_EQ(db_->Rows(table::Lists),
            (std::vector<std::vector<std::string>>{{"H", "Zefa Home", StoredAddress(HomePageURL())}}));
}

// The history after it was cleared, page by page as a user browses: each new
// page gives one row with its own title, however late the engine tells it.
TEST_F(FrmZEFATest, HistoryRecordsEachPageWithItsOwnTitle) {
  // "H" rows are the visited pages and "A" rows the marks; both kinds share this table.
  db_->AddRows(table::Lists, {{"H", "Old", "old.example"}, {"A", "Marked", "marked.example"}});
  FrmZEFA frm(ProgramFolder());
  RunWindow(frm, [&](User& u) {
    headless::FakeBrowser& browser = u.Browser("ZefaBrowser");
    browser.SetTitle(HomePageURL(), "Zefa Home");
    browser.SetTitle("http://a.example/", "Page A");
    // This title arrives after the navigation has completed, so a row written too early would
    // carry an empty or a previous title.
    browser.SetLateTitle("http://b.example/", "Page B");
    browser.SetTitle("http://framed.example/", "Framed");
    // The frames report navigations of their own, but only the page around them may give a row.
    browser.SetFrames("http://framed.example/", {"http://ads.example/frame", "about:blank"});
    browser.SetTitle("http://zoo.example/index.html", "The zoo's own title");
    browser.SetTitle("http://moved.example/", "Moved here");
    // The history must hold the address arrived at, moved.example, and not the one that was
    // followed.
    browser.SetRedirect("http://move.example/", "http://moved.example/");
    browser.SetUnreachable("http://gone.example/");
    ASSERT_TRUE(browser.LoadPending());
    // "View the history list", "Clear" (task 6) leaves the marks.
    db_->Clear(table::Lists);
    // Clear empties the whole table, so the mark is put back by hand to get the state in which
    // only the history is gone.
    db_->AddRows(table::Lists, {{"A", "Marked", "marked.example"}});
    // The home page was already visited in this run. It must be recorded again, because the check
    // for duplicates goes by the table and not by what the window remembers.
    u.Click("PictureHome");
    ASSERT_TRUE(browser.LoadPending());
    ASSERT_TRUE(browser.FollowLink("http://a.example/"));
    ASSERT_TRUE(browser.FollowLink("http://b.example/"));
    EXPECT_EQ(frm.CurrentTitle, "Page B");
    ASSERT_TRUE(browser.FollowLink("http://untitled.example/one"));
    ASSERT_TRUE(browser.FollowLink("http://untitled.example/two"));  // an empty name is no duplicate
    ASSERT_FALSE(browser.FollowLink("http://gone.example/"));        // an error page is no page
    ASSERT_TRUE(browser.FollowLink("http://framed.example/"));
    ASSERT_TRUE(browser.FollowLink("http://move.example/"));
    ASSERT_TRUE(u.SelectText("ComboCategories", "Animals"));
    // For a page chosen from the site list the row takes the list's name, "Zoo", while
    // CurrentTitle takes the page's own title.
    ASSERT_TRUE(u.SelectText("ComboNotes", "Zoo"));
    ASSERT_TRUE(browser.LoadPending());
    EXPECT_EQ(frm.CurrentTitle, "The zoo's own title");
  });
  // In the order of the visits, after the mark. The unreachable page and the two frames are
  // absent.
  EXPECT_EQ(db_->Rows(table::Lists), (std::vector<std::vector<std::string>>{
                                         {"A", "Marked", "marked.example"},
                                         {"H", "Zefa Home", StoredAddress(HomePageURL())},
                                         {"H", "Page A", "a.example"},
                                         {"H", "Page B", "b.example"},
                                         {"H", "", "untitled.example/one"},
                                         {"H", "", "untitled.example/two"},
                                         {"H", "Framed", "framed.example"},
                                         {"H", "Moved here", "moved.example"},
                                         {"H", "Zoo", "zoo.example/index.html"},
                                     }));
}

TEST_F(FrmZEFATest, HistoryLengthLimitAndPageLogged) {
  const std::string host = "http://long.example/";
  // "long.example/" has 13 characters, so 242 letters bring the stored address to exactly 255; the
  // added "q" makes it 256. The scheme does not count, as it is not stored.
  const std::string path255(255 - std::string("long.example/").size(), 'p');
  FrmZEFA frm(ProgramFolder());
  RunWindow(frm, [&](User& u) {
    headless::FakeBrowser& browser = u.Browser("ZefaBrowser");
    browser.SetTitle("http://short.example/", std::string(256, 'n'));
    browser.SetTitle("http://short2.example/", std::string(255, 'n'));
    std::string accented;  // 255 characters, 510 bytes
    for (int i = 0; i < 255; ++i) accented += "\xC3\xBC";
    browser.SetTitle("http://short3.example/", accented);
    // A first page with a 256-character address: no row, but the filter is on from now.
    browser.FollowLink(host + path255 + "q");
    // Logged although no row was written: the flag that turns the filter on must not depend on the
    // history accepting the page.
    EXPECT_TRUE(frm.PageLogged);
    browser.FollowLink(host + path255);           // 255 characters: a row
    browser.FollowLink("http://short.example/");  // a 256-character title: no row
    browser.FollowLink("http://short2.example/");
    browser.FollowLink("http://short3.example/");  // characters count, not bytes
  });
  std::vector<std::vector<std::string>> rows = db_->Rows(table::Lists);
  // Five pages were visited and two were over the limit. This has to stop the test on failure,
  // since the lines below index the rows.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0][2], "long.example/" + path255);
  EXPECT_EQ(rows[1][1], std::string(255, 'n'));
  EXPECT_EQ(rows[2][2], "short3.example");
}

TEST_F(FrmZEFATest, DatabaseLostDuringTheRunIsReportedAndTheWindowGoesOn) {
  FrmZEFA frm(ProgramFolder());
  RunWindow(frm, [&](User& u) {
    // Removed while the window is open, so the start succeeds and the loss first shows when the
    // home page is to be recorded.
    std::filesystem::remove(db_->File());
    host_->ExpectMessageBox([&](const MessageBoxRequest& r) {
      // A position of 0 means that the text begins this way; the cause that follows is left open.
      EXPECT_EQ(r.text.rfind("The site database \"" + frm.DatabasePath() + "\" cannot be used.\n\n", 0), 0u) << r.text;
      return IDOK;
    });
    EXPECT_TRUE(u.Browser("ZefaBrowser").LoadPending());
    // The failed write must not keep the filter off for the rest of the run.
    EXPECT_TRUE(frm.PageLogged);
    EXPECT_TRUE(u.IsOpen());
  });
}

TEST_F(FrmZEFATest, NewWindowsAreRefusedAndCommandStateSetsButtons) {
  FrmZEFA frm(ProgramFolder());
  RunWindow(frm, [&](User& u) {
    headless::FakeBrowser& browser = u.Browser("ZefaBrowser");
    EXPECT_TRUE(browser.OpenNewWindow("http://popup.example/"));
    // The events are raised on the control itself, so the button states can be checked without any
    // navigation.
    WebBrowser& control = frm.Form().Get<WebBrowser>("ZefaBrowser");
    control.RaiseCommandStateChange(CSC_NAVIGATEBACK, true);
    EXPECT_TRUE(u.IsEnabled("PictureBack"));
    EXPECT_EQ(frm.Form().Get<PictureButton>("PictureBack").Picture().file, ProgramFolder() + "\\back.gif");
    // This event concerns neither direction. Its false must not be taken for the back button,
    // which stays enabled.
    control.RaiseCommandStateChange(CSC_UPDATECOMMANDS, false);
    EXPECT_TRUE(u.IsEnabled("PictureBack"));
    control.RaiseCommandStateChange(CSC_NAVIGATEFORWARD, false);
    EXPECT_FALSE(u.IsEnabled("PictureFwd"));
    EXPECT_EQ(frm.Form().Get<PictureButton>("PictureFwd").Picture().file, ProgramFolder() + "\\forward1.gif");
    // The reverse of the state at load, where Stop is enabled and Refresh is not.
    control.RaiseDocumentComplete("http://x/");
    EXPECT_FALSE(u.IsEnabled("PictureStop"));
    EXPECT_TRUE(u.IsEnabled("PictureRefresh"));
  });
}

TEST_F(FrmZEFATest, MissingOrIncompleteDatabaseEndsBeforeTheLockDown) {
  SetPolicyValue(0);
  std::filesystem::remove(db_->File());
  host_->ExpectMessageBox([&](const MessageBoxRequest& r) {
    EXPECT_NE(r.text.find("Zefa cannot start: the site database"), std::string::npos) << r.text;
    EXPECT_EQ(r.caption, "Zefa");
    // The file is named one way only, as the program knows it.
    EXPECT_NE(r.text.find(ProgramFolder() + "\\aZefa.mdb\" cannot be opened."), std::string::npos) << r.text;
    // The cause quoted in the message must also use the program's own path.
    EXPECT_NE(r.text.find("'" + ProgramFolder() + "\\aZefa.mdb'"), std::string::npos) << r.text;
    // The real folder on the test machine differs from ProgramFolder() and must not show through
    // in the message.
    EXPECT_EQ(r.text.find(db_->Folder().string()), std::string::npos) << r.text;
    return IDOK;
  });
  {
    FrmZEFA frm(ProgramFolder());
    EXPECT_EQ(frm.Run(), 1);
  }
  {
    // A readable file that holds only "Sites": opening succeeds, and the check of the tables has
    // to catch it. The inner block closes the database before the program opens it.
    platform::dao::Database db = platform::dao::Workspace::Default().CreateDatabaseFile(db_->File());
    db.CreateTable("Sites", {"Category", "Location Name", "URL"});
  }
  host_->ExpectMessageBox([&](const MessageBoxRequest& r) {
    EXPECT_NE(r.text.find("is incomplete.\n\nThe table \"Categories\" is missing."), std::string::npos) << r.text;
    return IDOK;
  });
  {
    FrmZEFA frm(ProgramFolder());
    EXPECT_EQ(frm.Run(), 1);
  }
  // Stricter than asking whether the taskbar is visible: a hide followed by a show would pass that
  // test but fail this one. It covers both failed starts.
  EXPECT_TRUE(taskbar_->Calls().empty());
  EXPECT_EQ(PolicyValue(), 0);
}

TEST_F(FrmZEFATest, MissingProgramFileEndsTheStart) {
  // The file is removed from the real folder, while the message names it by the program's path.
  std::filesystem::remove(db_->Folder() / "H_point.cur");
  host_->ExpectMessageBox(
      MessageBoxAnswer{.text = "Zefa cannot start: the file \"" + ProgramFolder() + "\\H_point.cur\" is missing.",
                       .caption = "Zefa"});
  FrmZEFA frm(ProgramFolder());
  EXPECT_EQ(frm.Run(), 1);
  EXPECT_TRUE(taskbar_->Calls().empty());
}

TEST_F(FrmZEFATest, FailedRunAfterTheLockDownUndoesIt) {
  FrmZEFA frm(ProgramFolder());
  // Run is called directly below, because the exception has to come out of it; this callback takes
  // the place of the user's part.
  host_->ExpectWindow("FrmZEFA", [&](User&) {
    EXPECT_TRUE(LockDownHeld());
    EXPECT_EQ(PolicyValue(), 1);
    throw std::runtime_error("the run broke");
  });
  EXPECT_THROW(frm.Run(), std::runtime_error);
  EXPECT_FALSE(LockDownHeld());
  // -1 stands for a value that does not exist, so the undo has to delete the value and not write a
  // default.
  EXPECT_EQ(PolicyValue(), -1) << "absent before, absent after";
  // Exactly one hide and one show, in that order.
  EXPECT_EQ(taskbar_->Calls(), (std::vector<platform::shell::TaskbarCall>{platform::shell::TaskbarCall::Hide,
                                                                          platform::shell::TaskbarCall::Show}));
}

TEST_F(FrmZEFATest, QuitUndoesTheLockDownAndEndsAfterTheTimer) {
  // 7 is neither the locked value nor a likely default, so finding it again proves that the old
  // value was kept and written back.
  SetPolicyValue(7);
  FrmZEFA frm(ProgramFolder());
  RunWindow(frm, [&](User& u) {
    EXPECT_EQ(PolicyValue(), 1);
    EXPECT_TRUE(u.Click("PictureQuit"));
    // The lock-down is undone at the click, while the window is still open, and not first when it
    // closes.
    EXPECT_EQ(PolicyValue(), 7) << "the value from before the start is back";
    EXPECT_FALSE(taskbar_->TaskbarHidden());
    EXPECT_TRUE(u.IsOpen());
    // 999 ms and then 1 ms pin the delay at exactly 1000 ms.
    u.Advance(std::chrono::milliseconds(999));
    EXPECT_TRUE(u.IsOpen());
    u.Advance(std::chrono::milliseconds(1));
    u.Pump();
    EXPECT_FALSE(u.IsOpen());
  });
  // The closing, which also undoes the lock-down, must leave the value already restored by Quit as
  // it is.
  EXPECT_EQ(PolicyValue(), 7);
}

// Only web pages load, whatever the blocked list says and wherever the
// address comes from; the empty document a frame may hold passes quietly.
TEST_F(FrmZEFATest, AddressesThatAreNotWebPagesAreRefusedWithAMessage) {
  FrmZEFA frm(ProgramFolder());
  RunWindow(frm, [&](User& u) {
    headless::FakeBrowser& browser = u.Browser("ZefaBrowser");
    browser.SetTitle(HomePageURL(), "Home");
    // One frame to pass without a word and one to be refused; the page around them still loads.
    browser.SetFrames(HomePageURL(), {"about:blank", "data:text/html,framed"});
    host_->ExpectMessageBox(
        MessageBoxAnswer{.text = "\"data:text/html,framed\" is not a web page.  For security reasons it is not opened.",
                         .caption = "Zefa",
                         .buttons = MB_OK});
    ASSERT_TRUE(browser.LoadPending());
    EXPECT_EQ(browser.RefusedFrames(), std::vector<std::string>{"data:text/html,framed"});
    EXPECT_EQ(frm.CurrentURL, StoredAddress(HomePageURL())) << "the empty frame changed nothing";
    const std::string caption = frm.Form().Caption();
    // 15 characters and 300 more make 315, well beyond the 120 that a message shows.
    const std::string longData = "data:text/html," + std::string(300, 'x');
    // The capitals in "FTP" check that the scheme is recognised whatever its case.
    for (const std::string& address : {std::string("file:///etc/passwd"), std::string("FTP://files.example/a"),
                                       std::string("mailto:someone@site.example"), longData}) {
      // The expected text cuts a long address to its first 120 characters and adds three dots; the
      // shorter ones appear whole.
      const std::string shown = address.size() > 120 ? address.substr(0, 120) + "..." : address;
      host_->ExpectMessageBox("\"" + shown + "\" is not a web page.  For security reasons it is not opened.");
      EXPECT_FALSE(browser.FollowLink(address)) << address;
      EXPECT_EQ(frm.Form().Caption(), caption) << address;
      EXPECT_FALSE(frm.FromLink) << "a refused address changes nothing: " << address;
    }
    // The one row is the home page; neither the frames nor the refused addresses were recorded.
    EXPECT_EQ(db_->Rows(table::Lists).size(), 1u);
  });
}

TEST_F(FrmZEFATest, PrintWithoutAPrinterSaysSo) {
  FrmZEFA frm(ProgramFolder());
  RunWindow(frm, [&](User& u) {
    headless::FakeBrowser& browser = u.Browser("ZefaBrowser");
    ASSERT_TRUE(browser.LoadPending());
    EXPECT_TRUE(u.Click("PicturePrn"));  // a printer: nothing to say
    browser.SetPrintFailure("Printer not found");
    host_->ExpectMessageBox(
        MessageBoxAnswer{.text = "The page cannot be printed.\n\nPrinter not found", .caption = "Zefa"});
    EXPECT_TRUE(u.Click("PicturePrn"));
    // The failed attempt counts as well: the request reaches the browser both times, and the
    // failure is reported afterwards.
    EXPECT_EQ(std::count(browser.Requests().begin(), browser.Requests().end(), "Print without prompt"), 2);
  });
}

// A site database that can be read but not written: the history and the
// marks say so once, and browsing goes on.
TEST_F(FrmZEFATest, AReadOnlyDatabaseIsSaidOnceAndBrowsingGoesOn) {
  // Done after SetUp has written its rows, so there is still something to read.
  db_->MakeReadOnly();
  FrmZEFA frm(ProgramFolder());
  int boxes = 0;
  // One expectation for the whole run; the counter checks at the end that it was used exactly
  // once.
  host_->ExpectMessageBox([&](const MessageBoxRequest& r) {
    ++boxes;
    EXPECT_EQ(r.text.rfind("The site database \"" + frm.DatabasePath() + "\" cannot be used.\n\n", 0), 0u) << r.text;
    EXPECT_NE(r.text.find("The pages you visit and mark are not recorded while this lasts."), std::string::npos);
    return IDOK;
  });
  RunWindow(frm, [&](User& u) {
    headless::FakeBrowser& browser = u.Browser("ZefaBrowser");
    browser.SetTitle("http://a.example/", "A");
    ASSERT_TRUE(browser.LoadPending());
    // After the home page these are three more pages that cannot be recorded, and the mark below
    // is a further attempt; none of them may bring up a second box.
    for (const char* page : {"http://a.example/", "http://b.example/", "http://c.example/"}) {
      ASSERT_TRUE(browser.FollowLink(page));
      EXPECT_EQ(frm.CurrentURL, StoredAddress(page));
    }
    EXPECT_TRUE(u.Click("PictureSave"));
    // Reading goes on as before.
    ASSERT_TRUE(u.SelectText("ComboCategories", "Animals"));
    // The two sites under "Animals", read from the same file that refuses writes.
    EXPECT_EQ(u.Get<ComboBox>("ComboNotes").ListCount(), 2);
  });
  EXPECT_EQ(boxes, 1);
}

}  // namespace
}  // namespace zefa
