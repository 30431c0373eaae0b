// The data manager's saved-list, history, password and blocked-site commands,
// and what the browser window makes of them once the data manager closed.
#include <gtest/gtest.h>

#include "data_manager_fixture.h"
#include "password_check.h"
#include "platform/crypto.h"

namespace zefa {
namespace {

using namespace platform::ui;
using headless::MessageBoxAnswer;
using headless::User;
using testing::Rows;

// The tests seed the tables through db_, drive the window inside Run and, mostly after it has
// closed, compare the rows left. A script picks a task with OptionUpdate and then clicks
// CmdUpdateSites or CmdClear, whose effect depends on that task. Message boxes and child windows
// are queued before the click that raises them. Rows of the lists table carry their kind in the
// first column: "A" for sites to add, "D" for sites to delete, "H" for history. The final test
// goes through the browser window's own button instead of Run.
constexpr const char* kRefused =
    "The link you clicked attempted to connect to a search engine.  For security reasons the link is not allowed.";

class DataManagerListsTest : public testing::DataManagerFixture {
 protected:
  // Filters on the first column and keeps the table order, so a test can check one kind of row
  // while other kinds share the table.
  Rows ListsOfKind(const std::string& kind) const {
    Rows out;
    for (const auto& row : db_->Rows(table::Lists)) {
      if (row[0] == kind) out.push_back(row);
    }
    return out;
  }
  // Queues the answer to the question asked before a password is stored, so it has to be called
  // ahead of the click. IDOK lets the row be written, IDCANCEL leaves it alone.
  void ExpectConfirmation(int answer) const {
    host_->ExpectMessageBox(MessageBoxAnswer{.text = "Do you want to store the new password?",
                                             .answer = answer,
                                             .caption = "Password Confirmation",
                                             .buttons = MB_OKCANCEL});
  }
};

// Five of the seven rows are "A" marks. First and Third are new, the other three are refused, so
// the four seeded sites become six. A mark counts as known when its name or its address is in the
// table, whatever the category: "Zoo" is refused although it is filed under "a" and the new sites
// go to "c".
TEST_F(DataManagerListsTest, AddSavedSitesSkipsKnownOnesAndRemovesEveryMark) {
  db_->AddRows(table::Lists, {{"A", "First", "first.example"},
                              {"H", "Seen", "seen.example"},
                              {"A", "Zoo", "zoo-new.example"},  // a known name
                              {"A", "Third", "third.example"},
                              {"D", "Gone", "gone.example"},
                              {"A", "Again", "first.example"},   // the address added just before
                              {"A", "Other", "ants.example"}});  // a known address
  Run([&](User& u, FrmUpdate& dm) {
    u.Click({"OptionUpdate", 4});
    u.SelectText("ComboUpdateCategory", "c");
    // The message quotes the address of the mark even when the name was what matched. The boxes
    // are queued in the table order of the marks.
    ExpectMessage("zoo-new.example was found in the database.  It was not added again.");
    ExpectMessage("first.example was found in the database.  It was not added again.");
    ExpectMessage("ants.example was found in the database.  It was not added again.");
    u.Click("CmdUpdateSites");
    // Refused marks leave the list together with the added ones, so nothing is offered a second
    // time.
    EXPECT_EQ(Entries(u, "ComboUpdateURL"), std::vector<std::string>{});
    EXPECT_EQ(dm.SelIndex, -1);
    EXPECT_TRUE(u.IsVisible("ComboUpdateURL"));
  });
  Rows sites = db_->Rows(table::Sites);
  ASSERT_EQ(sites.size(), 6u);
  // New rows follow the four seeded ones and take the chosen category.
  EXPECT_EQ(sites[4], (std::vector<std::string>{"c", "First", "first.example"}));
  EXPECT_EQ(sites[5], (std::vector<std::string>{"c", "Third", "third.example"}));
  EXPECT_EQ(ListsOfKind("A"), Rows{});
  EXPECT_EQ(ListsOfKind("H").size(), 1u);
  EXPECT_EQ(ListsOfKind("D").size(), 1u);
}

TEST_F(DataManagerListsTest, AddSavedSitesNeedsACategoryAndTakesAnyNumberOfRows) {
  std::vector<std::vector<std::string>> marks;
  for (int i = 0; i < 60; ++i)
    marks.push_back({"A", "Site " + std::to_string(i), "s" + std::to_string(i) + ".example"});
  db_->AddRows(table::Lists, marks);
  // Without the seeded sites none of the sixty marks can be refused as known, and the final count
  // is exactly the number added.
  db_->Clear(table::Sites);
  Run([&](User& u, FrmUpdate&) {
    u.Click({"OptionUpdate", 4});
    EXPECT_EQ(Entries(u, "ComboUpdateURL").size(), 60u);
    ExpectMessage("You must select a cetegory for the new sites.");
    u.Click("CmdUpdateSites");
    // The category is checked before a row is moved: no site is stored and all sixty marks survive
    // the refusal.
    EXPECT_EQ(db_->Rows(table::Sites), Rows{});
    EXPECT_EQ(ListsOfKind("A").size(), 60u);
    // The form was cleared: the task is chosen again to go on.
    u.Click({"OptionUpdate", 5});
    // The stop at task 5 makes this a change of task rather than a click on the task already
    // chosen.
    u.Click({"OptionUpdate", 4});
    // This task lists categories in table order (b, a, c), so position 1 is "a".
    u.Select("ComboUpdateCategory", 1);
    u.Click("CmdUpdateSites");
  });
  Rows sites = db_->Rows(table::Sites);
  ASSERT_EQ(sites.size(), 60u);
  // Mark 59 landing at index 59 shows that the order is kept and that nothing is dropped at the
  // end.
  EXPECT_EQ(sites[59], (std::vector<std::string>{"a", "Site 59", "s59.example"}));
  EXPECT_EQ(db_->Rows(table::Lists), Rows{});
}

TEST_F(DataManagerListsTest, AnEmptyListsTableOnlyClearsTheForm) {
  Run([&](User& u, FrmUpdate& dm) {
    for (int t : {4, 5}) {
      u.Click({"OptionUpdate", t});
      u.Click("CmdUpdateSites");  // no category needed: nothing to take
      EXPECT_EQ(dm.SelCategory, "") << t;
    }
  });
  EXPECT_EQ(db_->Rows(table::Sites).size(), 4u);
}

// Marks are matched by address. Two of the three "D" addresses are found and their sites go; the
// third yields the one message. All "D" rows are then removed, while the "A" row stays although it
// shares birds.example with a deleted site.
TEST_F(DataManagerListsTest, DeleteSavedSitesReportsUnknownAddresses) {
  db_->AddRows(table::Lists, {{"D", "Birds", "birds.example"},
                              {"A", "Kept", "birds.example"},
                              {"D", "Nowhere", "nowhere.example"},
                              {"D", "Zoo", "zoo.example"}});
  Run([&](User& u, FrmUpdate&) {
    u.Click({"OptionUpdate", 5});
    ExpectMessage("nowhere.example was not found in the database.");
    u.Click("CmdUpdateSites");
  });
  EXPECT_EQ(db_->Rows(table::Sites), (Rows{{"a", "Ants", "ants.example"}, {"b", "Bees", "bees.example"}}));
  EXPECT_EQ(db_->Rows(table::Lists), (Rows{{"A", "Kept", "birds.example"}}));
}

// birds.example is not in the emptied table either, yet no message is queued: an empty table is
// not searched, so the not-found report does not come up. The mark is removed all the same.
TEST_F(DataManagerListsTest, DeleteSavedSitesFromAnEmptySitesTableSaysNothing) {
  db_->AddRows(table::Lists, {{"D", "Birds", "birds.example"}});
  db_->Clear(table::Sites);
  Run([&](User& u, FrmUpdate&) {
    u.Click({"OptionUpdate", 5});
    u.Click("CmdUpdateSites");
  });
  EXPECT_EQ(db_->Rows(table::Lists), Rows{});
}

TEST_F(DataManagerListsTest, RemoveOneSavedEntry) {
  db_->AddRows(table::Lists, {{"H", "Seen", "two.example"},
                              {"A", "One", "one.example"},
                              {"A", "Two", "two.example"},
                              {"D", "Two", "two.example"},
                              {"A", "Three", "three.example"}});
  Run([&](User& u, FrmUpdate& dm) {
    u.Click({"OptionUpdate", 4});
    u.Click("CmdClear");  // nothing chosen: nothing happens
    EXPECT_EQ(Entries(u, "ComboUpdateURL").size(), 3u);
    u.Select("ComboUpdateName", 1);
    u.Click("CmdClear");
    EXPECT_EQ(Entries(u, "ComboUpdateURL"), (std::vector<std::string>{"one.example", "three.example"}));
    EXPECT_EQ(Entries(u, "ComboUpdateName"), (std::vector<std::string>{"One", "Three"}));
    // Dropping the choice after a removal is what makes a repeated click harmless; a position left
    // at 1 would now point at "Three".
    EXPECT_EQ(dm.SelIndex, -1);
    EXPECT_EQ(u.Get<ComboBox>("ComboUpdateURL").ListIndex(), -1);
    u.Click("CmdClear");  // a second click without a new choice
    EXPECT_EQ(Entries(u, "ComboUpdateURL").size(), 2u);
    // An entry whose row is gone leaves the list all the same.
    u.Click({"OptionUpdate", 5});
    u.Select("ComboUpdateURL", 0);
    // The table is replaced behind the open form, so the list still shows a "D" entry that has no
    // row, while an "A" row exists that must not be taken in its place.
    db_->Clear(table::Lists);
    db_->AddRows(table::Lists, {{"A", "One", "one.example"}});
    u.Click("CmdClear");
    EXPECT_EQ(Entries(u, "ComboUpdateURL"), std::vector<std::string>{});
  });
  EXPECT_EQ(db_->Rows(table::Lists), (Rows{{"A", "One", "one.example"}}));
}

// The row is looked up by kind and address, not by name. The "H" row has the right address but the
// wrong kind, so the search passes it and stops at "Two", although "Two again" was chosen.
TEST_F(DataManagerListsTest, RemoveOneSavedEntryKeepsTheOtherRows) {
  db_->AddRows(table::Lists, {{"H", "Seen", "two.example"},
                              {"A", "One", "one.example"},
                              {"A", "Two", "two.example"},
                              {"D", "Two", "two.example"},
                              {"A", "Two again", "two.example"}});
  Run([&](User& u, FrmUpdate&) {
    u.Click({"OptionUpdate", 4});
    u.Select("ComboUpdateName", 2);  // "Two again": the first "A" row of its address goes
    u.Click("CmdClear");
  });
  EXPECT_EQ(db_->Rows(table::Lists), (Rows{{"H", "Seen", "two.example"},
                                           {"A", "One", "one.example"},
                                           {"D", "Two", "two.example"},
                                           {"A", "Two again", "two.example"}}));
}

// Unlike the two mark tasks, the history task needs no chosen entry: one click on CmdClear removes
// both "H" rows.
TEST_F(DataManagerListsTest, ClearingTheHistoryLeavesTheMarks) {
  db_->AddRows(table::Lists, {{"H", "One", "one.example"},
                              {"A", "Two", "two.example"},
                              {"H", "Three", "three.example"},
                              {"D", "Four", "four.example"}});
  Run([&](User& u, FrmUpdate&) {
    u.Click({"OptionUpdate", 6});
    EXPECT_EQ(Entries(u, "ComboUpdateName"), (std::vector<std::string>{"One", "Three"}));
    // Click returns false for a control that is not visible, which lets the script check that the
    // command cannot be reached.
    EXPECT_FALSE(u.Click("CmdUpdateSites"));  // hidden
    u.Click("CmdClear");
    EXPECT_EQ(Entries(u, "ComboUpdateURL"), std::vector<std::string>{});
    EXPECT_EQ(Entries(u, "ComboUpdateName"), std::vector<std::string>{});
  });
  EXPECT_EQ(db_->Rows(table::Lists), (Rows{{"A", "Two", "two.example"}, {"D", "Four", "four.example"}}));
}

// Takes one window through an empty box, a cancelled change and a confirmed one, then checks what
// was stored.
TEST_F(DataManagerListsTest, ChangePasswordStoresOnlyAHash) {
  const std::string secret = "N3w pass";
  Run([&](User& u, FrmUpdate&) {
    u.Click({"OptionUpdate", 7});
    EXPECT_FALSE(u.Click("CmdClear"));  // hidden
    ExpectMessage("You must enter a new password.");
    // The empty box is refused before the confirmation is asked, so only the message is queued
    // here.
    u.Click("CmdUpdateSites");
    u.Type("TextNewCategory", secret);
    // The mask affects the display alone: eight characters show as eight asterisks, while Text
    // still returns what was typed.
    EXPECT_EQ(u.Get<TextBox>("TextNewCategory").DisplayText(), std::string(secret.size(), '*'));
    ExpectConfirmation(IDCANCEL);
    u.Click("CmdUpdateSites");
    // Cancelling keeps the typed text and the stored row, so the next click can ask again without
    // retyping.
    EXPECT_EQ(u.Text("TextNewCategory"), secret);
    EXPECT_EQ(db_->Rows(table::PW), (Rows{{"zefa"}}));
    ExpectConfirmation(IDOK);
    u.Click("CmdUpdateSites");
    // The categories task takes the mask away again.
    u.Click({"OptionUpdate", 2});
    EXPECT_EQ(u.Get<TextBox>("TextNewCategory").PasswordChar(), 0);
  });
  const Rows stored = db_->Rows(table::PW);
  // The row is replaced, not joined by a second one.
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_TRUE(platform::crypto::IsPasswordHash(stored[0][0]));
  EXPECT_EQ(stored[0][0].find(secret), std::string::npos);
  const std::string path = SiteDatabasePath(ProgramFolder());
  EXPECT_EQ(CheckAdministratorPassword(path, secret).verdict, PasswordVerdict::Match);
  EXPECT_EQ(CheckAdministratorPassword(path, "zefa").verdict, PasswordVerdict::NoMatch);
  // The typed password must not turn up in the host's log either.
  for (const std::string& line : host_->Log()) EXPECT_EQ(line.find(secret), std::string::npos) << line;
}

// With no row to overwrite, the command has to insert one; the check then passes through the same
// lookup as for a replaced password.
TEST_F(DataManagerListsTest, ChangePasswordIntoAnEmptyTableAddsTheRow) {
  db_->Clear(table::PW);
  Run([&](User& u, FrmUpdate&) {
    u.Click({"OptionUpdate", 7});
    u.Type("TextNewCategory", "first");
    ExpectConfirmation(IDOK);
    u.Click("CmdUpdateSites");
  });
  EXPECT_EQ(CheckAdministratorPassword(SiteDatabasePath(ProgramFolder()), "first").verdict, PasswordVerdict::Match);
}

TEST_F(DataManagerListsTest, BlockedFragmentsAddAndDelete) {
  // 250 + 5 = 255 characters, exactly the limit; the case that appends "p" has 256 and is refused.
  const std::string long255 = std::string(250, 'l') + ".exam";
  std::string accented255;  // 255 characters in 510 bytes
  // Each of these characters takes two bytes in UTF-8, so a limit counted in bytes would refuse
  // the string.
  for (int i = 0; i < 255; ++i) accented255 += "\xC3\xBC";
  constexpr const char* kEmpty = "You must enter a URL to add to the list.";
  constexpr const char* kTooLong = "A URL in the list can have at most 255 characters.";
  struct Case {
    std::string typed;
    std::string stored;  // empty: refused with the message
    // The default suits every refused case but the overlong one, which names its own message.
    const char* message = kEmpty;
  } cases[] = {
      {"http://Search.Example/", "Search.Example/"},
      {"HTTP://Caps.Example", "Caps.Example"},
      {"  https://Secure.Example/page \t", "Secure.Example/page"},
      {"HttpS://Mixed.Example", "Mixed.Example"},
      {"Plain", "Plain"},
      {"http://", ""},
      {"", ""},
      {"   ", ""},
      {"http://www.", ""},
      {"HTTPS://WWW.", ""},
      {"WWW.", ""},
      {"www.x", "www.x"},
      {"http://" + long255, long255},
      {long255 + "p", "", kTooLong},
      {accented255, accented255},
  };
  std::vector<std::string> expected = {"www.blocked.example", "Other.Example"};
  Run([&](User& u, FrmUpdate& dm) {
    u.Click({"OptionUpdate", 8});
    for (const Case& c : cases) {
      // Reset for each case, so the flag tells about this click alone.
      browser_->BlocksChanged = false;
      u.Type("TextUpdateURL", c.typed);
      if (c.stored.empty()) ExpectMessage(c.message);
      u.Click("CmdClear");
      if (!c.stored.empty()) expected.push_back(c.stored);
      EXPECT_EQ(Entries(u, "ComboUpdateURL"), expected) << c.typed;
      EXPECT_EQ(browser_->BlocksChanged, !c.stored.empty()) << c.typed;
      // Accepted or refused, the click leaves the first entry chosen.
      EXPECT_EQ(dm.SelURL, "www.blocked.example") << c.typed;
    }
    // Delete takes the chosen fragment; the list comes back with its first entry chosen.
    browser_->BlocksChanged = false;
    u.SelectText("ComboUpdateURL", "Plain");
    u.Click("CmdUpdateSites");
    EXPECT_TRUE(browser_->BlocksChanged);
    EXPECT_EQ(dm.SelIndex, 0);
    u.Click("CmdUpdateSites");
    EXPECT_EQ(Entries(u, "ComboUpdateURL"),
              (std::vector<std::string>{"Other.Example", "Search.Example/", "Caps.Example", "Secure.Example/page",
                                        "Mixed.Example", "www.x", long255, accented255}));
  });
  // Two seeded fragments plus eight accepted minus two deleted leave eight, in table order and
  // with their letter case kept.
  EXPECT_EQ(db_->Rows(table::BlockedSites), (Rows{{"Other.Example"},
                                                  {"Search.Example/"},
                                                  {"Caps.Example"},
                                                  {"Secure.Example/page"},
                                                  {"Mixed.Example"},
                                                  {"www.x"},
                                                  {long255},
                                                  {accented255}}));
}

TEST_F(DataManagerListsTest, DeletingFromAnEmptyBlockedListChangesNothing) {
  db_->Clear(table::BlockedSites);
  Run([&](User& u, FrmUpdate& dm) {
    u.Click({"OptionUpdate", 8});
    EXPECT_EQ(dm.SelIndex, -1);
    // With nothing chosen the command stores nothing, so the flag stays down and the browser has
    // no reason to reload.
    u.Click("CmdUpdateSites");
    EXPECT_FALSE(browser_->BlocksChanged);
  });
}

// The whole road: the Data button, the password, the data manager, and the
// browser's filter afterwards.
TEST_F(DataManagerListsTest, BrowserReloadsTheBlockedListWhenTheDataManagerCloses) {
  // With a single fragment in the table, one delete is enough to empty it.
  db_->Clear(table::BlockedSites);
  db_->AddRows(table::BlockedSites, {{"www.blocked.example"}});
  // Opening the data manager from the browser asks for the password first, so this is queued
  // before FrmUpdate ahead of each click on PictureData.
  const auto password = [this] {
    host_->ExpectWindow("FrmPW", [](User& u) {
      u.Type("TextPW", "zefa");
      u.Click("CmdPWOK");
    });
  };
  FrmZEFA& frm = *browser_;
  RunWindow(frm, [&](User& u) {
    headless::FakeBrowser& browser = u.Browser("ZefaBrowser");
    ASSERT_TRUE(browser.LoadPending());
    host_->ExpectMessageBox(kRefused);
    EXPECT_FALSE(browser.FollowLink("http://blocked.example/"));
    // The last blocked fragment goes: nothing is refused any more.
    password();
    host_->ExpectWindow("FrmUpdate", [](User& dm) {
      dm.Click({"OptionUpdate", 8});
      dm.Click("CmdUpdateSites");
      dm.Close();  // the close box: the blocked list is reloaded all the same
    });
    // The click returns after both windows have closed, so the lines below see the reloaded state.
    ASSERT_TRUE(u.Click("PictureData"));
    EXPECT_FALSE(frm.BlocksChanged);
    // An empty list is marked by -1, not 0.
    EXPECT_EQ(frm.BlockedCount, -1);
    EXPECT_TRUE(browser.FollowLink("http://blocked.example/"));
    // A fragment added in any letter case blocks again once the data manager closed.
    password();
    host_->ExpectWindow("FrmUpdate", [](User& dm) {
      dm.Click({"OptionUpdate", 8});
      dm.Type("TextUpdateURL", "http://Other.EXAMPLE");
      dm.Click("CmdClear");
      dm.Click("CommandExit");
    });
    ASSERT_TRUE(u.Click("PictureData"));
    // The fragment keeps its typed capitals, while the lower-case link below is still refused.
    EXPECT_EQ(frm.BlockedSites, std::vector<std::string>{"Other.EXAMPLE"});
    host_->ExpectMessageBox(kRefused);
    EXPECT_FALSE(browser.FollowLink("http://other.example/page"));
  });
}

}  // namespace
}  // namespace zefa
