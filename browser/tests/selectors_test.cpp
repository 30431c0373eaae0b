// The site selectors, the typed address behind the password, the favourites
// button, the mark button and the data-manager button's password gate.
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

#include "frm_zefa.h"
#include "settings.h"
#include "site_database.h"
#include "zefa_fixture.h"
#include "zefa_module.h"

namespace zefa {
namespace {

using namespace platform::ui;
using headless::MessageBoxAnswer;
using headless::User;
using Rows = std::vector<std::vector<std::string>>;

// The double space after the first sentence is part of the expected message.
constexpr const char* kRefused =
    "The link you clicked attempted to connect to a search engine.  For security reasons the link is not allowed.";

std::vector<std::string> Entries(const ComboBox& box) {
  std::vector<std::string> out;
  for (const ListEntry& e : box.Items()) out.push_back(e.text);
  return out;
}

// The helpers queue answers for dialogs on host_ and must be called before the click or choice
// that opens the dialog. The dialog code runs later, inside that action, which is why the lambdas
// keep their own copy of the text.
class SelectorsTest : public testing::ZefaFixture {
 protected:
  void SetUp() override {
    ZefaFixture::SetUp();
    // The rows are picked for the tests: categories out of order, one without sites, two sites
    // that share the name "Zoo", and an address stored with a trailing slash. Some tests rely on
    // the row order, for example Ants as row 3 of Sites.
    db_->AddRows(table::Categories, {{"b"}, {"a"}, {"d"}, {"c"}, {"My Favorites"}, {"Empty"}});
    db_->AddRows(table::Sites, {{"a", "Zoo", "zoo-one.example"},
                                {"a", "Birds", "birds.example/"},
                                {"a", "Zoo", "zoo-two.example"},
                                {"b", "Ants", "ants.example"},
                                {"My Favorites", "Fish", "fish.example"}});
    db_->AddRows(table::PW, {{"zefa"}});
    db_->AddRows(table::BlockedSites, {{"www.blocked.example"}});
  }
  // The password dialog, answered with `password` (three wrong tries close it).
  void ExpectPassword(const std::string& password) {
    host_->ExpectWindow("FrmPW", [password](User& u) {
      // The right password closes the dialog at the first try and ends the loop through IsOpen. A
      // wrong one runs three times, and each try raises one of the message boxes queued below.
      for (int i = 0; i < 3 && u.IsOpen(); ++i) {
        u.Type("TextPW", password);
        u.Click("CmdPWOK");
      }
    });
    if (password != "zefa") {
      for (int i = 0; i < 3; ++i) host_->ExpectMessageBox("The password you entered is not correct.");
    }
  }
  // The address dialog: OK with `address`, or Cancel when it is empty.
  void ExpectAddress(const std::string& address) {
    host_->ExpectWindow("FrmURL", [address](User& u) {
      if (address.empty()) {
        u.Click("CmdCancel");
      } else {
        u.Type("TextURL", address);
        u.Click("CmdURLOK");
      }
    });
  }
  // Clears the choice first, so that choosing the same entry twice in one test starts from no
  // selection each time. A failed ASSERT in here leaves just this helper; the calling test goes
  // on.
  static void ChooseTyped(User& u) {
    u.Win().Get<ComboBox>("ComboCategories").SetListIndex(-1);
    ASSERT_TRUE(u.SelectText("ComboCategories", "Search the Internet"));
  }
  // The index counts in the sorted list of the category, not in table order: in "a", 0 is Birds,
  // and 1 and 2 are the two Zoo entries. The category is chosen first because it decides what
  // ComboNotes holds.
  static void OpenSite(User& u, const char* category, int index) {
    u.Win().Get<ComboBox>("ComboNotes").SetListIndex(-1);
    ASSERT_TRUE(u.SelectText("ComboCategories", category));
    ASSERT_TRUE(u.Select("ComboNotes", index));
  }
};

// A data manager's lists, for LoadComboData's "update" target.
WindowSpec UpdateLists() {
  WindowSpec spec;
  spec.kind = WindowKind::Form;
  spec.name = "FrmUpdate";
  spec.units = Units::Twips;
  spec.clientSize = {6000, 3000};
  for (const char* name : {"ComboUpdateCategory", "ComboChangeCategory", "ComboUpdateName", "ComboUpdateURL"}) {
    spec.controls.push_back({.kind = ControlKind::ComboBox, .name = name, .style = style::kDropDownList});
  }
  return spec;
}

TEST_F(SelectorsTest, LoadComboDataFillsEitherWindowInCharacterOrder) {
  const std::string path = SiteDatabasePath(ProgramFolder());
  Window update(UpdateLists());
  ComboBox& category = update.Get<ComboBox>("ComboUpdateCategory");
  // This entry must be gone after the call, which shows that the list is emptied before it is
  // filled.
  category.AddItem("left over");
  LoadComboData("Category", "update", update, path);
  // Comparison by character code puts capitals before small letters: "E" is 69, "M" is 77 and "a"
  // is 97.
  const std::vector<std::string> sorted{"Empty", "My Favorites", "a", "b", "c", "d"};
  EXPECT_EQ(Entries(category), sorted);
  EXPECT_EQ(Entries(update.Get<ComboBox>("ComboChangeCategory")), sorted);

  // Two sites of one name keep their own addresses.
  category.SetListIndex(2);  // "a"
  LoadComboData("Site", "update", update, path);
  EXPECT_EQ(Entries(update.Get<ComboBox>("ComboUpdateName")), (std::vector<std::string>{"Birds", "Zoo", "Zoo"}));
  // Names and addresses are matched by index, so Birds at 0 must have its address at 0. The order
  // of the two Zoo addresses is not fixed, hence the comparison as a set.
  std::vector<std::string> urls = Entries(update.Get<ComboBox>("ComboUpdateURL"));
  ASSERT_EQ(urls.size(), 3u);
  EXPECT_EQ(urls[0], "birds.example/");
  EXPECT_EQ((std::set<std::string>{urls[1], urls[2]}), (std::set<std::string>{"zoo-one.example", "zoo-two.example"}));
  category.SetListIndex(0);  // "Empty": no site
  LoadComboData("Site", "update", update, path);
  EXPECT_TRUE(update.Get<ComboBox>("ComboUpdateName").Items().empty());
  EXPECT_TRUE(update.Get<ComboBox>("ComboUpdateURL").Items().empty());

  // An unknown kind of data or an unknown target window is an error of the caller and throws
  // instead of leaving the lists unfilled.
  EXPECT_THROW(LoadComboData("Sites", "update", update, path), std::invalid_argument);
  EXPECT_THROW(LoadComboData("Site", "elsewhere", update, path), std::invalid_argument);

  // The browser's selector ends with "Search the Internet", also with one category or none.
  for (const Rows& categories : {Rows{{"only"}}, Rows{}}) {
    db_->Clear(table::Categories);
    db_->AddRows(table::Categories, categories);
    // The window is built after the table has changed, so its selector is filled from the new
    // rows.
    FrmZEFA frm(ProgramFolder());
    RunWindow(frm, [&](User& u) {
      std::vector<std::string> expected;
      for (const auto& row : categories) expected.push_back(row[0]);
      expected.push_back("Search the Internet");
      EXPECT_EQ(Entries(u.Get<ComboBox>("ComboCategories")), expected);
    });
  }
}

TEST_F(SelectorsTest, ASiteChoiceOpensItsOwnAddressAsAListOrigin) {
  FrmZEFA frm(ProgramFolder());
  RunWindow(frm, [&](User& u) {
    headless::FakeBrowser& browser = u.Browser("ZefaBrowser");
    ASSERT_TRUE(browser.LoadPending());
    // Collects the request of each Zoo entry. Had both choices led to the same address, the set
    // would hold one element instead of two.
    std::set<std::string> opened;
    for (int i : {1, 2}) {
      OpenSite(u, "a", i);
      // The hidden address list follows the chosen index; this is how two sites with one name
      // reach different addresses.
      EXPECT_EQ(u.Get<ComboBox>("ComboURL").ListIndex(), i);
      EXPECT_TRUE(frm.FromList);
      EXPECT_FALSE(frm.FromLink || frm.URLEntered || frm.GoingHome || frm.GoingBack || frm.GoingForward);
      EXPECT_EQ(frm.CurrentTitle, "Zoo");
      EXPECT_TRUE(u.IsEnabled("PictureFav"));
      EXPECT_TRUE(u.IsEnabled("PictureSave"));
      opened.insert(browser.Requests().back());
      ASSERT_TRUE(browser.LoadPending());
    }
    EXPECT_EQ(opened, (std::set<std::string>{"Navigate http://zoo-one.example", "Navigate http://zoo-two.example"}));
    // A favourite is never offered for moving again.
    OpenSite(u, "My Favorites", 0);
    EXPECT_FALSE(u.IsEnabled("PictureFav"));
    EXPECT_TRUE(u.IsEnabled("PictureSave"));
    EXPECT_TRUE(sounds_->Played().empty());  // a site choice does not click
  });
}

TEST_F(SelectorsTest, TypedAddressNeedsThePasswordAndIsFilteredLikeALink) {
  FrmZEFA frm(ProgramFolder());
  RunWindow(frm, [&](User& u) {
    headless::FakeBrowser& browser = u.Browser("ZefaBrowser");
    ASSERT_TRUE(browser.LoadPending());
    // Counted after the start page has loaded, so an equal count later means that neither
    // abandoned attempt asked the browser for anything.
    const std::size_t start = browser.Requests().size();

    // A wrong password ends the road; so does Cancel in the address dialog.
    ExpectPassword("wrong");
    ChooseTyped(u);
    ExpectPassword("zefa");
    ExpectAddress("");
    ChooseTyped(u);
    EXPECT_EQ(browser.Requests().size(), start);
    EXPECT_FALSE(frm.URLEntered);

    ExpectPassword("zefa");
    ExpectAddress("typed.example/page");
    ChooseTyped(u);
    EXPECT_EQ(browser.Requests().back(), "Navigate http://typed.example/page");
    EXPECT_EQ(frm.CurrentURL, "http://typed.example/page");
    EXPECT_TRUE(frm.URLEntered);
    EXPECT_TRUE(u.IsEnabled("PictureSave"));
    ASSERT_TRUE(browser.LoadPending());
    EXPECT_TRUE(frm.NotFromDatabase);

    // A blocked address is refused with the link message, and a later Cancel
    // does not try it again.
    ExpectPassword("zefa");
    ExpectAddress("http://blocked.example/");
    ChooseTyped(u);
    host_->ExpectMessageBox(MessageBoxAnswer{.text = kRefused, .caption = "Zefa", .buttons = MB_OK});
    EXPECT_FALSE(browser.LoadPending());
    const std::size_t afterRefusal = browser.Requests().size();
    ExpectPassword("zefa");
    ExpectAddress("");
    ChooseTyped(u);
    EXPECT_EQ(browser.Requests().size(), afterRefusal);
    EXPECT_TRUE(browser.Pending().empty());
  });
}

TEST_F(SelectorsTest, FavouritesMoveTheSiteByAddressOrName) {
  FrmZEFA frm(ProgramFolder());
  RunWindow(frm, [&](User& u) {
    headless::FakeBrowser& browser = u.Browser("ZefaBrowser");
    ASSERT_TRUE(browser.LoadPending());
    // By its address, once the page has loaded (its own title differs from the name).
    browser.SetTitle("http://ants.example", "The ants' page");
    OpenSite(u, "b", 0);
    ASSERT_TRUE(browser.LoadPending());
    ASSERT_TRUE(u.IsEnabled("PictureFav"));
    sounds_->Clear();
    ASSERT_TRUE(u.Click("PictureFav"));
    EXPECT_EQ(sounds_->Played(), std::vector<std::string>{ProgramFolder() + "\\click.wav"});
    EXPECT_FALSE(u.IsEnabled("PictureFav"));

    // A stored address with a trailing "/" is found only by the name.
    browser.SetTitle("http://birds.example/", "Birds");
    OpenSite(u, "a", 0);
    ASSERT_TRUE(browser.LoadPending());
    // The stored "birds.example/" no longer equals the shortened current address, so the search by
    // address finds nothing and the page title "Birds" has to match the site's name.
    EXPECT_EQ(frm.CurrentURL, "birds.example");
    ASSERT_TRUE(u.Click("PictureFav"));

    // Neither address nor name: nothing moves.
    frm.CurrentURL = "nowhere.example";
    frm.CurrentTitle = "Nowhere";
    // The button went grey after the last move. It is enabled by hand so that the click reaches
    // the search with values that fit no row.
    frm.SetButton("PictureFav", true);
    ASSERT_TRUE(u.Click("PictureFav"));
  });
  // A move changes the category in place: the number and order of the rows stay, and names and
  // addresses are untouched, including the slash after birds.example.
  EXPECT_EQ(db_->Rows(table::Sites), (Rows{{"a", "Zoo", "zoo-one.example"},
                                           {"My Favorites", "Birds", "birds.example/"},
                                           {"a", "Zoo", "zoo-two.example"},
                                           {"My Favorites", "Ants", "ants.example"},
                                           {"My Favorites", "Fish", "fish.example"}}));
}

TEST_F(SelectorsTest, FavouritesDoNothingInsideMyFavorites) {
  FrmZEFA frm(ProgramFolder());
  RunWindow(frm, [&](User& u) {
    ASSERT_TRUE(u.SelectText("ComboCategories", "My Favorites"));
    // Address and title describe Ants, a site that would move from any other category, so the
    // unchanged row shows that the chosen category stops the move.
    frm.CurrentURL = "ants.example";
    frm.CurrentTitle = "Ants";
    frm.SetButton("PictureFav", true);
    ASSERT_TRUE(u.Click("PictureFav"));
    EXPECT_FALSE(u.IsEnabled("PictureFav"));
  });
  EXPECT_EQ(db_->Rows(table::Sites)[3][0], "b");
}

// A site opened from the list is marked "D", a page reached by a link or a typed address "A", and
// a page reached by Back gets no row. The Lists table also takes history rows of kind "H", which
// are filtered out before the comparison.
TEST_F(SelectorsTest, MarksByOrigin) {
  enum class Origin { SiteList, Link, Typed, Back, Loading };
  struct Case {
    const char* name;
    Origin origin;
    Rows added;  // the rows after the mark, beyond the history
  } cases[] = {
      {"site list", Origin::SiteList, {{"D", "Ants", "ants.example"}}},
      {"link", Origin::Link, {{"A", "Linked", "linked.example/a"}}},
      {"typed", Origin::Typed, {{"A", "Typed", "typed.example"}}},
      {"back", Origin::Back, {}},
      // navigate-complete has not yet shortened the address
      {"still loading", Origin::Loading, {{"D", "Ants", "http://ants.example"}}},
  };
  for (const Case& c : cases) {
    db_->Clear(table::Lists);
    FrmZEFA frm(ProgramFolder());
    RunWindow(frm, [&](User& u) {
      headless::FakeBrowser& browser = u.Browser("ZefaBrowser");
      browser.SetTitle("http://ants.example", "Ants' own title");
      browser.SetTitle("http://linked.example/a/", "Linked");
      browser.SetTitle("http://typed.example/", "Typed");
      ASSERT_TRUE(browser.LoadPending());
      switch (c.origin) {
        case Origin::SiteList:
          OpenSite(u, "b", 0);
          ASSERT_TRUE(browser.LoadPending());
          frm.CurrentTitle = "Ants";  // as the site's name, whatever the page calls itself
          break;
        case Origin::Link: ASSERT_TRUE(browser.FollowLink("http://linked.example/a/")); break;
        case Origin::Typed:
          ExpectPassword("zefa");
          ExpectAddress("typed.example/");
          ChooseTyped(u);
          ASSERT_TRUE(browser.LoadPending());
          break;
        case Origin::Back:
          ASSERT_TRUE(browser.FollowLink("http://linked.example/a/"));
          frm.SetButton("PictureBack", true);
          ASSERT_TRUE(u.Click("PictureBack"));
          ASSERT_TRUE(browser.LoadPending());
          frm.SetButton("PictureSave", true);  // only to reach the button
          break;
        case Origin::Loading: OpenSite(u, "b", 0); break;
      }
      ASSERT_TRUE(u.IsEnabled("PictureSave")) << c.name;
      ASSERT_TRUE(u.Click("PictureSave")) << c.name;
      EXPECT_FALSE(u.IsEnabled("PictureSave")) << c.name;
      EXPECT_FALSE(u.IsEnabled("PictureFav")) << c.name;
      // TitleFound tells whether the row was there already: false after the first mark and true
      // after the second. For Back it stays false both times, since no row was written.
      EXPECT_FALSE(frm.TitleFound) << c.name;
      // The same page marked again gets no second row.
      frm.SetButton("PictureSave", true);
      ASSERT_TRUE(u.Click("PictureSave"));
      EXPECT_EQ(frm.TitleFound, !c.added.empty()) << c.name;
    });
    Rows marks;
    for (const auto& row : db_->Rows(table::Lists)) {
      if (row[0] != "H") marks.push_back(row);
    }
    EXPECT_EQ(marks, c.added) << c.name;
  }
}

TEST_F(SelectorsTest, MarksKeepToTheFieldLengthAndAnExistingMarkOfEitherKind) {
  // "long.example/" has 13 characters, so 242 more make exactly 255, the longest address that
  // still gets a row. One more letter goes over the limit.
  const std::string address = "long.example/" + std::string(255 - 13, 'p');
  db_->AddRows(table::Lists, {{"D", "Known", "known.example"}});
  FrmZEFA frm(ProgramFolder());
  RunWindow(frm, [&](User& u) {
    ASSERT_TRUE(u.Browser("ZefaBrowser").LoadPending());
    struct Mark {
      std::string url, title;
      bool notFromDatabase;
    } marks[] = {
        {address + "q", "Long", true},  // 256 characters: no row
        {"t.example", std::string(256, 't'), true},
        {address, std::string(255, 't'), true},  // 255 each: a row
        {"known.example", "Known", true},        // an "A" mark where a "D" row exists: none
    };
    for (const Mark& m : marks) {
      // The page state is set directly instead of loading pages, so each click sees exactly these
      // values. ViaBackForward is reset as well, because it belongs to the state the mark depends
      // on.
      frm.CurrentURL = m.url;
      frm.CurrentTitle = m.title;
      frm.NotFromDatabase = m.notFromDatabase;
      frm.ViaBackForward = false;
      frm.SetButton("PictureSave", true);
      ASSERT_TRUE(u.Click("PictureSave"));
    }
  });
  Rows marks;
  for (const auto& row : db_->Rows(table::Lists)) {
    if (row[0] != "H") marks.push_back(row);
  }
  // The row that was there keeps its "D", and of the four clicks one adds a row. The columns are
  // kind, title and address.
  EXPECT_EQ(marks, (Rows{{"D", "Known", "known.example"}, {"A", std::string(255, 't'), address}}));
}

TEST_F(SelectorsTest, DataButtonAsksForThePasswordAndReloadsChangedBlockedSites) {
  FrmZEFA frm(ProgramFolder());
  int opened = 0;
  // Stands in for the data manager window: it replaces the blocked sites in the database and
  // raises BlocksChanged, which tells the browser window to read them again.
  frm.ShowDataManager = [&] {
    ++opened;
    db_->Clear(table::BlockedSites);
    db_->AddRows(table::BlockedSites, {{"new.example"}});
    frm.BlocksChanged = true;
  };
  RunWindow(frm, [&](User& u) {
    ASSERT_TRUE(u.Browser("ZefaBrowser").LoadPending());
    ExpectPassword("wrong");
    sounds_->Clear();
    ASSERT_TRUE(u.Click("PictureData"));
    EXPECT_EQ(sounds_->Played(), std::vector<std::string>{ProgramFolder() + "\\click.wav"});
    // After a wrong password the data manager is not opened and the list in memory stays as it
    // was.
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(frm.BlockedSites, std::vector<std::string>{"www.blocked.example"});

    ExpectPassword("zefa");
    ASSERT_TRUE(u.Click("PictureData"));
    EXPECT_EQ(opened, 1);
    // The flag is cleared once the list has been read again.
    EXPECT_FALSE(frm.BlocksChanged);
    EXPECT_EQ(frm.BlockedSites, std::vector<std::string>{"new.example"});
    EXPECT_EQ(frm.BlockedCount, 0);
    host_->ExpectMessageBox(kRefused);
    EXPECT_FALSE(u.Browser("ZefaBrowser").FollowLink("http://new.example/"));
    // The new list replaces the old one, so an address refused by the earlier list now loads.
    EXPECT_TRUE(u.Browser("ZefaBrowser").FollowLink("http://blocked.example/"));
  });
}

}  // namespace
}  // namespace zefa
