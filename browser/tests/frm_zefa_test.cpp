#include "frm_zefa.h"

#include <gtest/gtest.h>

#include "lockdown.h"
#include "settings.h"
#include "site_database.h"
#include "zefa_fixture.h"

namespace zefa {
namespace {

using namespace platform::ui;
using headless::MessageBoxAnswer;
using headless::User;

constexpr const char* kRefused =
    "The link you clicked attempted to connect to a search engine.  For security reasons the link is not allowed.";

class FrmZEFATest : public testing::ZefaFixture {
 protected:
  void SetUp() override {
    ZefaFixture::SetUp();
    db_->AddRows(table::Categories, {{"b"}, {"a"}, {"My Favorites"}, {"Animals"}});
    db_->AddRows(table::Sites, {{"Animals", "Zoo", "zoo.example/index.html"},
                                {"Animals", "Birds", "birds.example"},
                                {"My Favorites", "Home", "home.example"}});
    db_->AddRows(table::PW, {{"zefa"}});
  }
};

TEST_F(FrmZEFATest, LoadStepLeavesTheFirstState) {
  db_->AddRows(table::BlockedSites, {{"one.example"}, {"two.example"}, {"three.example"}});
  SetPolicyValue(0);
  FrmZEFA frm(ProgramFolder());
  RunWindow(frm, [&](User& u) {
    Window& f = frm.Form();
    struct Row {
      const char* button;
      bool enabled;
      const char* picture;
    } rows[] = {
        {"PictureBack", false, "\\back1.gif"},    {"PictureFwd", false, "\\forward1.gif"},
        {"PictureStop", true, "\\stop.gif"},      {"PictureRefresh", false, "\\recycle1.gif"},
        {"PictureHome", false, "\\home1.gif"},    {"PicturePrn", true, "\\print.gif"},
        {"PictureData", true, "\\data.gif"},      {"PictureFav", false, "\\favs1.gif"},
        {"PictureSave", false, "\\save1.gif"},    {"PictureHelp", true, "\\help.gif"},
        {"PictureQuit", true, "\\quit.gif"},      {"PictureLogo", true, "\\Logo.gif"},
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
    EXPECT_EQ(listed, (std::vector<std::string>{"Animals", "My Favorites", "a", "b", "Search the Internet"}));
    EXPECT_EQ(categories.ListIndex(), -1);
    EXPECT_FALSE(u.IsVisible("ComboURL"));
    EXPECT_EQ(frm.BlockedCount, 2);
    EXPECT_EQ(frm.BlockedSites, (std::vector<std::string>{"one.example", "two.example", "three.example"}));
    EXPECT_EQ(frm.CurrentTitle, "Zefa Home Page");
    EXPECT_FALSE(frm.PageLogged || frm.FromLink || frm.URLEntered || frm.FromList);
    EXPECT_EQ(u.Browser("ZefaBrowser").Requests(), std::vector<std::string>{"Navigate " + HomePageURL()});
    EXPECT_EQ(f.State(), WindowState::Maximized);
    // Locked down, last.
    EXPECT_TRUE(taskbar_->TaskbarHidden());
    EXPECT_EQ(PolicyValue(), 1);
  });
  // Closing the window undid it.
  EXPECT_FALSE(taskbar_->TaskbarHidden());
  EXPECT_EQ(PolicyValue(), 0);
}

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
  enum class Origin { StartUp, SiteList, Link, Typed, Home, Back, Forward, HelpBefore, InfoBefore, LogoBefore,
                      HelpAfter, InfoAfter, LogoAfter };
  struct OriginRow {
    Origin origin;
    const char* name;
    bool filtered;
  } origins[] = {
      {Origin::StartUp, "start-up", false},   {Origin::SiteList, "site list", false},
      {Origin::Link, "link", true},           {Origin::Typed, "typed", true},
      {Origin::Home, "home", false},          {Origin::Back, "back", false},
      {Origin::Forward, "forward", false},    {Origin::HelpBefore, "help before", false},
      {Origin::InfoBefore, "info before", false}, {Origin::LogoBefore, "logo before", false},
      {Origin::HelpAfter, "help after", true},    {Origin::InfoAfter, "info after", true},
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
          frm.FromList = frm.FromLink = frm.URLEntered = frm.GoingHome = frm.GoingBack = frm.GoingForward = false;
          switch (o.origin) {
            case Origin::StartUp: frm.PageLogged = false; break;
            case Origin::SiteList:
              frm.Form().Get<ComboBox>("ComboNotes").SetListIndex(-1);
              ASSERT_TRUE(u.SelectText("ComboCategories", "Animals"));
              ASSERT_TRUE(u.Select("ComboNotes", 0));
              break;
            case Origin::Link: break;
            case Origin::Typed: frm.URLEntered = true; break;  // as the address dialog's OK leaves it
            case Origin::Home: frm.PictureHome_Click(); break;
            case Origin::Back: frm.PictureBack_Click(); break;
            case Origin::Forward: frm.PictureFwd_Click(); break;
            case Origin::HelpBefore: frm.PageLogged = false; [[fallthrough]];
            case Origin::HelpAfter: frm.PictureHelp_Click(); break;
            case Origin::InfoBefore: frm.PageLogged = false; [[fallthrough]];
            case Origin::InfoAfter: frm.PictureZefa_Click(); break;
            case Origin::LogoBefore: frm.PageLogged = false; [[fallthrough]];
            case Origin::LogoAfter: frm.PictureLogo_Click(); break;
          }
          const bool refused = o.filtered && fr.matches[a];
          if (refused) host_->ExpectMessageBox(MessageBoxAnswer{.text = kRefused, .caption = "Zefa", .buttons = MB_OK});
          // The engine reports the navigation with the table's address.
          EXPECT_EQ(browser.FollowLink(addresses[a]), !refused)
              << o.name << " / " << addresses[a] << " / " << fr.name;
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
    const std::string caption = frm.Form().Caption();
    const std::string current = frm.CurrentURL;
    host_->ExpectMessageBox(kRefused);
    EXPECT_FALSE(browser.FollowLink("http://blocked.example/x"));
    EXPECT_TRUE(u.IsEnabled("PictureSave"));
    EXPECT_EQ(frm.Form().Caption(), caption);
    EXPECT_EQ(frm.CurrentURL, current);
    EXPECT_TRUE(frm.FromLink);
  });
}

TEST_F(FrmZEFATest, NavigateCompleteWritesHistoryOnce) {
  FrmZEFA frm(ProgramFolder());
  RunWindow(frm, [&](User& u) {
    headless::FakeBrowser& browser = u.Browser("ZefaBrowser");
    browser.SetTitle(HomePageURL(), "Zefa Home");
    ASSERT_TRUE(browser.LoadPending());
    EXPECT_TRUE(frm.PageLogged);
    EXPECT_FALSE(frm.TitleFound);
    EXPECT_EQ(frm.CurrentURL, StoredAddress(HomePageURL()));
    EXPECT_EQ(frm.Form().Caption(), "ZEFA - Zefa Home");
    ASSERT_TRUE(browser.FollowLink(HomePageURL()));  // same address: no new row
    EXPECT_TRUE(frm.TitleFound);
    frm.CurrentTitle = "Zefa Home Page";
    ASSERT_TRUE(browser.FollowLink("http://other.example/a/"));  // same name: no new row
    EXPECT_TRUE(frm.TitleFound);
    EXPECT_EQ(frm.CurrentURL, "other.example/a");
    EXPECT_TRUE(frm.NotFromDatabase);
  });
  // The history step runs at navigate-complete, before the page's own title
  // arrives, so it stores the title the window had.
  EXPECT_EQ(db_->Rows(table::Lists),
            (std::vector<std::vector<std::string>>{{"H", "Zefa Home Page", StoredAddress(HomePageURL())}}));
}

TEST_F(FrmZEFATest, HistoryLengthLimitAndPageLogged) {
  const std::string host = "http://long.example/";
  const std::string path255(255 - std::string("long.example/").size(), 'p');
  FrmZEFA frm(ProgramFolder());
  RunWindow(frm, [&](User& u) {
    headless::FakeBrowser& browser = u.Browser("ZefaBrowser");
    // A first page with a 256-character address: no row, but the filter is on from now.
    frm.CurrentTitle = "t1";
    browser.FollowLink(host + path255 + "q");
    EXPECT_TRUE(frm.PageLogged);
    frm.CurrentTitle = "t2";
    browser.FollowLink(host + path255);  // 255 characters: a row
    frm.CurrentTitle = std::string(256, 'n');
    browser.FollowLink("http://short.example/");  // a 256-character title: no row
    frm.CurrentTitle = std::string(255, 'n');
    browser.FollowLink("http://short2.example/");
  });
  std::vector<std::vector<std::string>> rows = db_->Rows(table::Lists);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][2], "long.example/" + path255);
  EXPECT_EQ(rows[1][1], std::string(255, 'n'));
}

TEST_F(FrmZEFATest, DatabaseLostDuringTheRunIsReportedAndTheWindowGoesOn) {
  FrmZEFA frm(ProgramFolder());
  RunWindow(frm, [&](User& u) {
    std::filesystem::remove(db_->File());
    host_->ExpectMessageBox([&](const MessageBoxRequest& r) {
      EXPECT_EQ(r.text.rfind("The site database \"" + frm.DatabasePath() + "\" cannot be used.\n\n", 0), 0u) << r.text;
      return IDOK;
    });
    EXPECT_TRUE(u.Browser("ZefaBrowser").LoadPending());
    EXPECT_TRUE(frm.PageLogged);
    EXPECT_TRUE(u.IsOpen());
  });
}

TEST_F(FrmZEFATest, NewWindowsAreRefusedAndCommandStateSetsButtons) {
  FrmZEFA frm(ProgramFolder());
  RunWindow(frm, [&](User& u) {
    headless::FakeBrowser& browser = u.Browser("ZefaBrowser");
    EXPECT_TRUE(browser.OpenNewWindow("http://popup.example/"));
    WebBrowser& control = frm.Form().Get<WebBrowser>("ZefaBrowser");
    control.RaiseCommandStateChange(CSC_NAVIGATEBACK, true);
    EXPECT_TRUE(u.IsEnabled("PictureBack"));
    EXPECT_EQ(frm.Form().Get<PictureButton>("PictureBack").Picture().file, ProgramFolder() + "\\back.gif");
    control.RaiseCommandStateChange(CSC_UPDATECOMMANDS, false);
    EXPECT_TRUE(u.IsEnabled("PictureBack"));
    control.RaiseCommandStateChange(CSC_NAVIGATEFORWARD, false);
    EXPECT_FALSE(u.IsEnabled("PictureFwd"));
    EXPECT_EQ(frm.Form().Get<PictureButton>("PictureFwd").Picture().file, ProgramFolder() + "\\forward1.gif");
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
    return IDOK;
  });
  {
    FrmZEFA frm(ProgramFolder());
    EXPECT_EQ(frm.Run(), 1);
  }
  {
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
  EXPECT_TRUE(taskbar_->Calls().empty());
  EXPECT_EQ(PolicyValue(), 0);
}

TEST_F(FrmZEFATest, MissingProgramFileEndsTheStart) {
  std::filesystem::remove(db_->Folder() / "H_point.cur");
  host_->ExpectMessageBox(MessageBoxAnswer{
      .text = "Zefa cannot start: the file \"" + ProgramFolder() + "\\H_point.cur\" is missing.", .caption = "Zefa"});
  FrmZEFA frm(ProgramFolder());
  EXPECT_EQ(frm.Run(), 1);
  EXPECT_TRUE(taskbar_->Calls().empty());
}

TEST_F(FrmZEFATest, FailedRunAfterTheLockDownUndoesIt) {
  FrmZEFA frm(ProgramFolder());
  host_->ExpectWindow("FrmZEFA", [&](User&) {
    EXPECT_TRUE(LockDownHeld());
    EXPECT_EQ(PolicyValue(), 1);
    throw std::runtime_error("the run broke");
  });
  EXPECT_THROW(frm.Run(), std::runtime_error);
  EXPECT_FALSE(LockDownHeld());
  EXPECT_EQ(PolicyValue(), 0);
  EXPECT_EQ(taskbar_->Calls(), (std::vector<platform::shell::TaskbarCall>{platform::shell::TaskbarCall::Hide,
                                                                          platform::shell::TaskbarCall::Show}));
}

TEST_F(FrmZEFATest, QuitUndoesTheLockDownAndEndsAfterTheTimer) {
  FrmZEFA frm(ProgramFolder());
  RunWindow(frm, [&](User& u) {
    EXPECT_TRUE(u.Click("PictureQuit"));
    EXPECT_EQ(PolicyValue(), 0);
    EXPECT_FALSE(taskbar_->TaskbarHidden());
    EXPECT_TRUE(u.IsOpen());
    u.Advance(std::chrono::milliseconds(999));
    EXPECT_TRUE(u.IsOpen());
    u.Advance(std::chrono::milliseconds(1));
    u.Pump();
    EXPECT_FALSE(u.IsOpen());
  });
  EXPECT_EQ(PolicyValue(), 0);
}

}  // namespace
}  // namespace zefa
