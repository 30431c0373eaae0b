// The data manager's window: the load step, the set-up of every task and of
// the three sub-choices of "Change data for a site", the list and text-box
// handlers, and the site and category commands of tasks 0 to 3.
#include <gtest/gtest.h>

#include <filesystem>

#include "data_manager_fixture.h"

namespace zefa {
namespace {

using namespace platform::ui;
using headless::User;
using testing::Rows;

using Names = std::set<std::string>;

// A scripted user drives an FrmUpdate window, and the tests compare its controls, its public
// fields and the rows left in the database. OptionUpdate picks the task, which decides what
// CmdUpdateSites and CmdClear do; task 3 also needs a sub-choice through OptionChange. The Sel
// fields follow the lists and the New fields follow the entry boxes, so scripts that read a typed
// value first move the focus away from its box. Form state carries over from step to step within a
// script, which makes the order of the clicks part of what is tested.
class DataManagerTest : public testing::DataManagerFixture {};

TEST_F(DataManagerTest, LoadStepShowsNoTaskAndSortedCategories) {
  Run([&](User& u, FrmUpdate& dm) {
    EXPECT_EQ(u.Win().Caption(), "Data Manager");
    EXPECT_EQ(u.Text("LabelUpdate"), "Select an option below then look here for further instructions.");
    // The helper looks at task controls only; the four buttons that are visible from the start are
    // checked separately below.
    EXPECT_EQ(ShownTaskControls(u), Names{});
    EXPECT_EQ(u.Text("CmdUpdateSites"), "Update");
    EXPECT_EQ(u.Text("CmdClear"), "Clear");
    for (const char* always : {"CmdUpdateSites", "CmdClear", "CmdAbout", "CommandExit"})
      EXPECT_TRUE(u.IsVisible(always));
    // The rows are stored as b, a, c, so this order can only come from sorting.
    EXPECT_EQ(Entries(u, "ComboUpdateCategory"), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(Entries(u, "ComboChangeCategory"), (std::vector<std::string>{"a", "b", "c"}));
    // -1 stands for "no task" here and for "nothing chosen" in SelIndex.
    EXPECT_EQ(dm.UpdateIndex, -1);
    EXPECT_EQ(dm.SelIndex, -1);
    // Without a task "Update" does nothing and "Clear" only clears.
    EXPECT_TRUE(u.Click("CmdUpdateSites"));
    EXPECT_TRUE(u.Click("CmdClear"));
    // The address box rests on the bare prefix, not on an empty text.
    EXPECT_EQ(u.Text("TextUpdateURL"), "http://");
  });
  EXPECT_EQ(db_->Rows(table::Sites).size(), 4u);
}

// Nine tasks give 9 * 8 = 72 ordered pairs, all run in one window, so a control left over from an
// earlier task shows up as a difference in the set.
TEST_F(DataManagerTest, EveryTaskShowsItsOwnControlsCaptionsAndButtons) {
  // Gives the lists of tasks 4 and 6 an entry each while the list of task 5 stays empty; the
  // controls shown do not depend on that.
  db_->AddRows(table::Lists, {{"A", "Added", "added.example"}, {"H", "Seen", "seen.example"}});
  struct Case {
    int task;
    // The complete set of visible task controls: an extra one fails the comparison just as a
    // missing one does.
    Names shown;
    const char* update;  // nullptr: hidden
    // A null pointer means hidden here too, which applies to the password task alone.
    const char* clear;
    const char* instruction;
  } cases[] = {
      {0,
       {"LabelUpdateCategory", "ComboUpdateCategory", "LabelTextUpdateURL", "TextUpdateURL", "LabelTextUpdateName",
        "TextUpdateName"},
       "Update",
       "Clear",
       "Select the category for the site then enter the name and URL for the site then click 'Update'.  Click 'Clear' "
       "to clear the information in the boxes."},
      {1,
       {"LabelUpdateCategory", "ComboUpdateCategory", "LabelComboUpdateURL", "ComboUpdateURL", "LabelComboUpdateName",
        "ComboUpdateName"},
       "Update",
       "Clear",
       "Select the category for the site then select the name or URL for the site then click 'Update'.  Click "
       "'Clear' to clear the information in the boxes."},
      {2,
       {"LabelNewCategory", "TextNewCategory", "LabelUpdateCategory", "ComboUpdateCategory"},
       "Delete",
       "Add",
       "Enter a new category name and click 'Add' or Select a category and click 'Delete'."},
      {3,
       {"LabelOptionChange", "OptionChange(0)", "OptionChange(1)", "OptionChange(2)"},
       "Update",
       "Clear",
       "Select the information you want to change."},
      {4,
       {"LabelUpdateCategory", "ComboUpdateCategory", "LabelComboUpdateURL", "ComboUpdateURL", "LabelComboUpdateName",
        "ComboUpdateName"},
       "Update",
       "Delete",
       "Select a category for the new sites. Click 'Add' to add all sites to the database or click 'Delete' to clear "
       "the list."},
      {5,
       {"LabelComboUpdateURL", "ComboUpdateURL", "LabelComboUpdateName", "ComboUpdateName"},
       "Update",
       "Delete",
       "Click 'Delete' to clear the list or click 'Update' to delete the listed sites from the database."},
      {6,
       {"LabelComboUpdateURL", "ComboUpdateURL", "LabelComboUpdateName", "ComboUpdateName"},
       nullptr,
       "Clear",
       "Click 'Clear' to clear the list."},
      {7, {"LabelNewCategory", "TextNewCategory"}, "Change", nullptr, "Enter a new password below."},
      {8,
       {"LabelComboUpdateURL", "ComboUpdateURL", "LabelTextUpdateURL", "TextUpdateURL"},
       "Delete",
       "Add",
       "Select a site to delete from the list and click 'Delete' or enter a URL to add to the list and click 'Add'."},
  };
  Run([&](User& u, FrmUpdate& dm) {
    // Only the password task sets the mask and only the categories task removes it.
    char32_t mask = 0;
    // Follows the mask across all the clicks, because it outlives a change of task. After 7 then 4
    // the box is still masked; after 7 then 2 it is not.
    const auto masked = [&mask](int t) {
      if (t == 7) mask = U'*';
      if (t == 2) mask = 0;
    };
    // Each task after every other one: visibility never depends on the task before.
    for (const Case& before : cases) {
      for (const Case& c : cases) {
        if (c.task == before.task) continue;
        // A failed ASSERT leaves only the script, after which Run closes the window, so the test
        // still ends in order.
        ASSERT_TRUE(u.Click({"OptionUpdate", before.task}));
        masked(before.task);
        ASSERT_TRUE(u.Click({"OptionUpdate", c.task}));
        masked(c.task);
        const std::string where = "task " + std::to_string(c.task) + " after " + std::to_string(before.task);
        EXPECT_EQ(dm.UpdateIndex, c.task) << where;
        EXPECT_EQ(ShownTaskControls(u), c.shown) << where;
        EXPECT_EQ(u.Text("LabelUpdate"), c.instruction) << where;
        EXPECT_EQ(u.IsVisible("CmdUpdateSites"), c.update != nullptr) << where;
        // The caption is compared only while the button is visible; a hidden button's text is left
        // open.
        if (c.update != nullptr) {
          EXPECT_EQ(u.Text("CmdUpdateSites"), c.update) << where;
        }
        EXPECT_EQ(u.IsVisible("CmdClear"), c.clear != nullptr) << where;
        if (c.clear != nullptr) {
          EXPECT_EQ(u.Text("CmdClear"), c.clear) << where;
        }
        EXPECT_EQ(u.Get<TextBox>("TextNewCategory").PasswordChar(), mask) << where;
      }
    }
  });
}

// One window visits the tasks in a chosen order, because some captions and choices depend on what
// an earlier task left behind.
TEST_F(DataManagerTest, TaskListsAndFirstChoices) {
  db_->AddRows(table::Lists, {{"A", "Added", "added.example"},
                              {"H", "Seen", "seen.example"},
                              {"D", "Gone", "gone.example"},
                              {"A", "More", "more.example"}});
  Run([&](User& u, FrmUpdate& dm) {
    // 0: the first category (in sorted order) is chosen; no site lists.
    u.Click({"OptionUpdate", 0});
    // "b" is the first row of the table, so the choice is made after sorting.
    EXPECT_EQ(dm.SelCategory, "a");
    EXPECT_EQ(u.Text("LabelUpdateCategory"), "Select the category for the site");
    // 1: the first category's sites, sorted, nothing chosen.
    u.Click({"OptionUpdate", 1});
    // The sites are stored as Zoo, Birds, Ants. Both lists come out in the same order, so one
    // position means the same site in each.
    EXPECT_EQ(Entries(u, "ComboUpdateName"), (std::vector<std::string>{"Ants", "Birds", "Zoo"}));
    EXPECT_EQ(Entries(u, "ComboUpdateURL"), (std::vector<std::string>{"ants.example", "birds.example", "zoo.example"}));
    // A delete task starts without a site chosen, so the user has to pick one before "Update" can
    // remove anything.
    EXPECT_EQ(u.Get<ComboBox>("ComboUpdateURL").ListIndex(), -1);
    EXPECT_EQ(dm.SelIndex, -1);
    EXPECT_EQ(u.Text("LabelComboUpdateURL"), "Select the URL to delete");
    EXPECT_EQ(u.Text("LabelComboUpdateName"), "Select the name to delete");
    // 2: categories to delete, nothing chosen.
    u.Click({"OptionUpdate", 2});
    EXPECT_EQ(u.Get<ComboBox>("ComboUpdateCategory").ListIndex(), -1);
    // Task 1 had "a" chosen; the set-up of task 2 drops it.
    EXPECT_EQ(dm.SelCategory, "");
    // 4 after 2: the category label keeps the caption task 2 gave it; categories in table order.
    u.Click({"OptionUpdate", 4});
    EXPECT_EQ(u.Text("LabelUpdateCategory"), "Select a category to delete");
    EXPECT_EQ(Entries(u, "ComboUpdateCategory"), (std::vector<std::string>{"b", "a", "c"}));
    EXPECT_EQ(u.Get<ComboBox>("ComboUpdateCategory").ListIndex(), -1);
    // Only the two "A" rows appear, in table order; the "H" and "D" rows between them belong to
    // tasks 6 and 5.
    EXPECT_EQ(Entries(u, "ComboUpdateURL"), (std::vector<std::string>{"added.example", "more.example"}));
    EXPECT_EQ(Entries(u, "ComboUpdateName"), (std::vector<std::string>{"Added", "More"}));
    EXPECT_EQ(u.Text("LabelComboUpdateURL"), "URLs to be added");
    EXPECT_EQ(u.Text("LabelComboUpdateName"), "Sites to be added");
    u.Click({"OptionUpdate", 5});
    EXPECT_EQ(Entries(u, "ComboUpdateURL"), std::vector<std::string>{"gone.example"});
    EXPECT_EQ(u.Text("LabelComboUpdateURL"), "URLs to be deleted");
    u.Click({"OptionUpdate", 6});
    EXPECT_EQ(Entries(u, "ComboUpdateName"), std::vector<std::string>{"Seen"});
    EXPECT_EQ(u.Text("LabelComboUpdateName"), "Sites visited recently");
    EXPECT_EQ(dm.SelIndex, -1);
    u.Click({"OptionUpdate", 7});
    EXPECT_EQ(u.Text("LabelNewCategory"), "Enter a new password.");
    // 8: the blocked list in table order, its first entry chosen.
    u.Click({"OptionUpdate", 8});
    EXPECT_EQ(Entries(u, "ComboUpdateURL"), (std::vector<std::string>{"www.blocked.example", "Other.Example"}));
    // Unlike the site lists, this one starts with an entry chosen, so "Delete" works at once.
    EXPECT_EQ(dm.SelIndex, 0);
    EXPECT_EQ(dm.SelURL, "www.blocked.example");
    EXPECT_TRUE(dm.URLGiven);
    // The flag is set even though this task shows no name list.
    EXPECT_TRUE(dm.NameGiven);
    EXPECT_EQ(u.Text("LabelTextUpdateURL"), "Enter the URL to add.");
    EXPECT_EQ(u.Text("TextUpdateURL"), "http://");
    // 0 after 8: the entry labels keep what they last read.
    u.Click({"OptionUpdate", 0});
    EXPECT_EQ(u.Text("LabelTextUpdateURL"), "Enter the URL to add.");
    EXPECT_EQ(u.Text("LabelTextUpdateName"), "Enter the name for the site");
  });
}

// With rows present, these tasks or their sub-choices start on a first entry. With none, the
// fields must stay at "" and -1 instead of pointing at position 0 of an empty list.
TEST_F(DataManagerTest, EmptyTablesGiveNoFirstEntry) {
  db_->Clear(table::Categories);
  db_->Clear(table::BlockedSites);
  Run([&](User& u, FrmUpdate& dm) {
    for (int t : {0, 1, 3, 8}) {
      ASSERT_TRUE(u.Click({"OptionUpdate", t}));
      EXPECT_EQ(dm.SelCategory, "") << t;
      EXPECT_EQ(dm.SelIndex, -1) << t;
    }
    ASSERT_TRUE(u.Click({"OptionUpdate", 3}));
    ASSERT_TRUE(u.Click({"OptionChange", 0}));
    // Sub-choice 0 takes its new category from the first entry of the second category list, which
    // is empty as well.
    EXPECT_EQ(dm.NewCategory, "");
  });
}

// Each pass goes through task 0 and back to task 3, so it starts from a fresh set-up.
TEST_F(DataManagerTest, SubChoicesOfChangeData) {
  struct Case {
    int index;
    // Only what the sub-choice adds to the ten controls that all three have in common.
    Names further;
    const char* nameLabel;
    const char* instruction;
  } cases[] = {
      {0,
       {"LabelChangeCategory", "ComboChangeCategory"},
       "Select the name of the site.",
       "Select the current category, then select the name or URL for the site, then select the new category, then "
       "click 'Update'."},
      {1,
       {"LabelTextUpdateURL", "TextUpdateURL"},
       "Select the name of the site.",
       "Select a category, then select the current name or URL for the site, then enter the new URL, then click "
       "'Update'."},
      {2,
       {"LabelTextUpdateName", "TextUpdateName"},
       "Select the current name of the site.",
       "Select a category, then select the current name or URL for the site, then enter the new name, then click "
       "'Update'."},
  };
  Run([&](User& u, FrmUpdate& dm) {
    // The second round returns to sub-choice 0 after 2, so a setting left by a later sub-choice
    // would be noticed.
    for (int round = 0; round < 2; ++round) {
      for (const Case& c : cases) {
        // Coming back to the task, every sub-choice can be chosen again.
        ASSERT_TRUE(u.Click({"OptionUpdate", 0}));
        ASSERT_TRUE(u.Click({"OptionUpdate", 3}));
        // The buttons come back switched off, so clicking the one used last time counts as a new
        // choice.
        EXPECT_FALSE(u.Get<RadioButton>({"OptionChange", c.index}).Value());
        ASSERT_TRUE(u.Click({"OptionChange", c.index}));
        Names shown = {"LabelOptionChange",    "OptionChange(0)",     "OptionChange(1)",     "OptionChange(2)",
                       "LabelUpdateCategory",  "ComboUpdateCategory", "LabelComboUpdateURL", "ComboUpdateURL",
                       "LabelComboUpdateName", "ComboUpdateName"};
        shown.insert(c.further.begin(), c.further.end());
        EXPECT_EQ(ShownTaskControls(u), shown) << c.index;
        EXPECT_EQ(dm.ChangeIndex, c.index);
        EXPECT_EQ(u.Text("LabelUpdate"), c.instruction);
        EXPECT_EQ(u.Text("LabelComboUpdateName"), c.nameLabel);
        EXPECT_EQ(u.Text("LabelUpdateCategory"), "Select the current category for the site.");
        EXPECT_EQ(u.Text("LabelComboUpdateURL"), "Select the current URL of the site.");
        EXPECT_EQ(dm.SelCategory, "a");
        EXPECT_EQ(Entries(u, "ComboUpdateName"), (std::vector<std::string>{"Ants", "Birds", "Zoo"}));
        EXPECT_EQ(dm.SelIndex, -1);
        // Only the category sub-choice starts with a target chosen. The empty value for the other
        // two also shows that the "a" of an earlier pass is gone.
        EXPECT_EQ(dm.NewCategory, c.index == 0 ? "a" : "");
      }
    }
    // The loop ends on sub-choice 2, where the address box is hidden; its label holds the wording
    // of task 3 all the same.
    EXPECT_EQ(u.Text("LabelTextUpdateURL"), "Enter the new URL for the site.");
    EXPECT_EQ(u.Text("LabelTextUpdateName"), "Enter the new name for the site.");
  });
}

// A choice in either site list moves the other to the same position and fills SelURL and SelName
// together.
TEST_F(DataManagerTest, SiteListsKeepOnePosition) {
  Run([&](User& u, FrmUpdate& dm) {
    u.Click({"OptionUpdate", 1});
    // Position 2 of Ants, Birds, Zoo is "Zoo", so the address list must move to zoo.example.
    ASSERT_TRUE(u.Select("ComboUpdateName", 2));
    EXPECT_EQ(u.Get<ComboBox>("ComboUpdateURL").ListIndex(), 2);
    EXPECT_EQ(dm.SelIndex, 2);
    EXPECT_EQ(dm.SelURL, "zoo.example");
    EXPECT_EQ(dm.SelName, "Zoo");
    ASSERT_TRUE(u.Select("ComboUpdateURL", 1));
    EXPECT_EQ(u.Get<ComboBox>("ComboUpdateName").ListIndex(), 1);
    EXPECT_EQ(dm.SelName, "Birds");
    EXPECT_TRUE(dm.URLGiven && dm.NameGiven);
    // Another category drops the site chosen before.
    ASSERT_TRUE(u.Select("ComboUpdateCategory", 1));
    EXPECT_EQ(Entries(u, "ComboUpdateName"), std::vector<std::string>{"Bees"});
    EXPECT_EQ(dm.SelIndex, -1);
    EXPECT_EQ(dm.SelURL, "");
    // Both flags fall with the choice; otherwise a command could run on a site from the category
    // just left.
    EXPECT_FALSE(dm.URLGiven || dm.NameGiven);
    // In the blocked-sites task the hidden name list does not move.
    u.Click({"OptionUpdate", 8});
    ASSERT_TRUE(u.Select("ComboUpdateURL", 1));
    // Only the address list carries entries of this task, so the name list stays at -1 and SelName
    // stays empty.
    EXPECT_EQ(u.Get<ComboBox>("ComboUpdateName").ListIndex(), -1);
    EXPECT_EQ(dm.SelURL, "Other.Example");
    EXPECT_EQ(dm.SelName, "");
  });
}

TEST_F(DataManagerTest, TypedAddressRule) {
  struct Step {
    const char* typed;
    const char* newURL;
    bool given;
    const char* boxAfter;
  } steps[] = {
      {"HTTP://Www.Example.COM/", "www.example.com/", true, "HTTP://Www.Example.COM/"},
      {"Ftp://Files.Example", "ftp://files.example", true, "Ftp://Files.Example"},
      {"short", "ftp://files.example", true, "short"},  // 7 characters or fewer: as before
      {"http://", "", false, "http://"},
      {"a.b", "", false, "a.b"},
      {"https://X.org", "https://x.org", true, "https://X.org"},
      {"", "", false, "http://"},
      {"éééééééé", "éééééééé", true, "éééééééé"},  // eight characters in sixteen bytes
      {"HTTP://", "", false, "http://"},
  };
  Run([&](User& u, FrmUpdate& dm) {
    u.Click({"OptionUpdate", 0});
    for (const Step& s : steps) {
      ASSERT_TRUE(u.Type("TextUpdateURL", s.typed));
      // Leaving the box is what makes the form take over the text, so the focus moves before the
      // fields are read.
      ASSERT_TRUE(u.Focus("TextUpdateName"));
      EXPECT_EQ(dm.NewURL, s.newURL) << s.typed;
      EXPECT_EQ(dm.URLGiven, s.given) << s.typed;
      EXPECT_EQ(u.Text("TextUpdateURL"), s.boxAfter) << s.typed;
    }
    // A short address after the form was cleared gives no address.
    u.Click("CmdClear");
    // Six characters are too few to count as an address, and after the clear there is no earlier
    // one to fall back on.
    u.Type("TextUpdateURL", "abc.de");
    u.Focus("TextUpdateName");
    EXPECT_FALSE(dm.URLGiven);
    // The name box and the category box.
    u.Type("TextUpdateName", "My Site");
    u.Focus("TextUpdateURL");
    EXPECT_EQ(dm.NewName, "My Site");
    EXPECT_TRUE(dm.NameGiven);
    u.Type("TextUpdateName", "");
    u.Focus("TextUpdateURL");
    // Emptying the name box withdraws the name.
    EXPECT_FALSE(dm.NameGiven);
    u.Click({"OptionUpdate", 2});
    u.Type("TextNewCategory", "New one");
    u.Focus("ComboUpdateCategory");
    EXPECT_EQ(dm.NewCategory, "New one");
    u.Type("TextNewCategory", "");
    u.Focus("ComboUpdateCategory");
    // The category box behaves differently: leaving it empty keeps the last name typed.
    EXPECT_EQ(dm.NewCategory, "New one");
  });
}

// The checks run in the order category, name, address, and stop at the first that fails.
TEST_F(DataManagerTest, AddSiteChecksThenAddsAsOftenAsAsked) {
  db_->Clear(table::Categories);
  // The only category is chosen as soon as task 0 is set up, so the first click gets past the
  // category check.
  db_->AddRows(table::Categories, {{"a"}});
  Run([&](User& u, FrmUpdate&) {
    u.Click({"OptionUpdate", 0});
    // Name and address are both missing, but just the name is reported.
    ExpectMessage("You must enter a name for the site.");
    u.Click("CmdUpdateSites");
    u.Type("TextUpdateName", "New Site");
    u.Type("TextUpdateURL", "new.ex");  // too short to be an address
    ExpectMessage("You must enter a URL for the site.");
    u.Click("CmdUpdateSites");
    u.Type("TextUpdateURL", "HTTP://New.Example/Path");
    u.Click("CmdUpdateSites");
    // The form keeps its values after an add, and equal rows are not refused, so the second click
    // stores the same site again.
    u.Click("CmdUpdateSites");
    EXPECT_EQ(u.Text("TextUpdateName"), "New Site");
    // Clear empties the boxes; the category is chosen again to go on.
    u.Click("CmdClear");
    EXPECT_EQ(u.Text("TextUpdateURL"), "http://");
    // The clear dropped the category as well, so the first of the three checks fails now.
    ExpectMessage("You must select a category for the site.");
    u.Click("CmdUpdateSites");
  });
  Rows sites = db_->Rows(table::Sites);
  ASSERT_EQ(sites.size(), 6u);
  // The address is stored in lower case and without its prefix.
  EXPECT_EQ(sites[4], (std::vector<std::string>{"a", "New Site", "new.example/path"}));
  EXPECT_EQ(sites[5], sites[4]);
}

// The row to delete is found by address alone; neither the chosen name nor the category narrows
// the search.
TEST_F(DataManagerTest, DeleteSiteTakesTheFirstRowOfTheAddress) {
  // birds.example now stands in three rows, and the seeded "Birds" comes first.
  db_->AddRows(table::Sites, {{"c", "Other name", "birds.example"}, {"a", "Second birds", "birds.example"}});
  Run([&](User& u, FrmUpdate& dm) {
    u.Click({"OptionUpdate", 1});
    // No site is chosen yet, and the missing name is what gets reported.
    ExpectMessage("You must enter a name for the site.");
    u.Click("CmdUpdateSites");
    // "Second birds" is the third entry of "a"; the first row with its address goes.
    ASSERT_EQ(Entries(u, "ComboUpdateName"), (std::vector<std::string>{"Ants", "Birds", "Second birds", "Zoo"}));
    u.Select("ComboUpdateName", 2);
    u.Click("CmdUpdateSites");
    EXPECT_EQ(dm.SelIndex, -1);
    // A delete clears the form and empties the lists, so the category has to be chosen again
    // before the next one.
    EXPECT_EQ(Entries(u, "ComboUpdateName"), std::vector<std::string>{});
    // An address that is gone by now.
    u.Select("ComboUpdateCategory", 0);
    // "Birds" is gone, so the list reads Ants, Second birds, Zoo, and position 0 is ants.example.
    u.Select("ComboUpdateURL", 0);
    // The table changes behind the filled lists: the chosen ants.example no longer has a row, but
    // there is still a row to search.
    db_->Clear(table::Sites);
    db_->AddRows(table::Sites, {{"a", "Zoo", "zoo.example"}});
    ExpectMessage("URL or Location Name not found. Select a new URL or Location Name.");
    u.Click("CmdUpdateSites");
    // An empty table is not scanned: no message.
    u.Select("ComboUpdateCategory", 0);
    u.Select("ComboUpdateURL", 0);
    // The table is emptied only after the choice, so the command still has an address to look for.
    db_->Clear(table::Sites);
    u.Click("CmdUpdateSites");
  });
  EXPECT_EQ(db_->Rows(table::Sites), Rows{});
}

// Stops after a single delete so that the remaining rows can be compared; the test above empties
// the table later on. "Birds" is missing from the result, and "Second birds", which was chosen, is
// still there.
TEST_F(DataManagerTest, DeleteSiteLeavesTheOtherRows) {
  db_->AddRows(table::Sites, {{"c", "Other name", "birds.example"}, {"a", "Second birds", "birds.example"}});
  Run([&](User& u, FrmUpdate&) {
    u.Click({"OptionUpdate", 1});
    u.Select("ComboUpdateName", 2);  // "Second birds"
    u.Click("CmdUpdateSites");
  });
  EXPECT_EQ(db_->Rows(table::Sites), (Rows{{"a", "Zoo", "zoo.example"},
                                           {"a", "Ants", "ants.example"},
                                           {"b", "Bees", "bees.example"},
                                           {"c", "Other name", "birds.example"},
                                           {"a", "Second birds", "birds.example"}}));
}

// In this task CmdClear adds the typed category and CmdUpdateSites deletes the chosen one.
TEST_F(DataManagerTest, EditCategories) {
  Run([&](User& u, FrmUpdate&) {
    u.Click({"OptionUpdate", 2});
    ExpectMessage("You must enter a new category name.");
    u.Click("CmdClear");
    u.Type("TextNewCategory", "Dogs");
    u.Click("CmdClear");
    EXPECT_EQ(u.Text("TextNewCategory"), "");
    // Capitals sort before small letters, so "Dogs" comes ahead of "a".
    EXPECT_EQ(Entries(u, "ComboUpdateCategory"), (std::vector<std::string>{"Dogs", "a", "b", "c"}));
    // Right after an add the empty box is refused again.
    ExpectMessage("You must enter a new category name.");
    u.Click("CmdClear");
    u.Type("TextNewCategory", "a");  // no duplicate check
    u.Click("CmdClear");
    // Adding refilled the list without a choice, so the delete is refused until a category is
    // picked.
    ExpectMessage("You must select a category for the site.");
    u.Click("CmdUpdateSites");
    u.SelectText("ComboUpdateCategory", "a");
    u.Click("CmdUpdateSites");
    EXPECT_EQ(Entries(u, "ComboUpdateCategory"), (std::vector<std::string>{"Dogs", "a", "b", "c"}));
    // Both category lists are refilled after an edit, including the one that belongs to task 3.
    EXPECT_EQ(Entries(u, "ComboChangeCategory"), (std::vector<std::string>{"Dogs", "a", "b", "c"}));
  });
  // The table was b, a, c, Dogs, a. The delete took the first "a", so the one added later remains
  // at the end.
  EXPECT_EQ(db_->Rows(table::Categories), (Rows{{"b"}, {"c"}, {"Dogs"}, {"a"}}));
  // The category's sites stay.
  EXPECT_EQ(db_->Rows(table::Sites)[0], (std::vector<std::string>{"a", "Zoo", "zoo.example"}));
}

// Takes the three sub-choices through one window, each first without its new value where it starts
// with none, and ends with a site that can no longer be found.
TEST_F(DataManagerTest, ChangeDataOfASite) {
  db_->AddRows(table::Sites, {{"c", "Zoo", "zoo-two.example"}});
  Run([&](User& u, FrmUpdate& dm) {
    u.Click({"OptionUpdate", 3});
    // Before a sub-choice is made no category is chosen, and that is what is reported.
    ExpectMessage("You must select a category for the site.");
    u.Click("CmdUpdateSites");
    // The URL: typed with the prefix in capitals.
    u.Click({"OptionChange", 1});
    ExpectMessage("You must enter a URL for the site.");
    u.Click("CmdUpdateSites");
    u.Select("ComboUpdateName", 0);  // Ants
    // Choosing a site gives the address to look for, not the new one, so the box still has to be
    // filled in.
    ExpectMessage("You must enter a URL for the site.");
    u.Click("CmdUpdateSites");
    u.Type("TextUpdateURL", "HTTP://Ants.Example/New");
    u.Click("CmdUpdateSites");
    EXPECT_EQ(dm.SelURL, "ants.example");  // the form keeps its values
    // The category.
    u.Click({"OptionChange", 0});
    u.SelectText("ComboUpdateName", "Birds");
    u.SelectText("ComboChangeCategory", "b");
    u.Click("CmdUpdateSites");
    // The name: the first row with the address or the name, here the "a" Zoo.
    u.Click({"OptionChange", 2});
    u.Select("ComboUpdateCategory", 2);  // c
    u.SelectText("ComboUpdateName", "Zoo");
    // The chosen name "Zoo" does not count as the new name either.
    ExpectMessage("You must enter a name for the site.");
    u.Click("CmdUpdateSites");
    u.Type("TextUpdateName", "Big Zoo");
    // The search takes a row whose address or name matches. The first row is named "Zoo", so it is
    // renamed although its address differs from the chosen zoo-two.example.
    u.Click("CmdUpdateSites");
    // Not found: the first entries are chosen.
    db_->AddRows(table::Sites, {{"c", "Zebra", "zebra.example"}});
    u.Select("ComboUpdateCategory", 0);
    // Going to "a" and back refills the lists, so the row added a moment ago appears: Zebra at 0,
    // Zoo at 1.
    u.Select("ComboUpdateCategory", 2);
    u.Select("ComboUpdateName", 1);
    // Guards the steps below: they need a site other than the first entry chosen, or the return to
    // position 0 would prove nothing.
    ASSERT_EQ(dm.SelName, "Zoo");
    db_->Clear(table::Sites);
    // One unrelated row keeps the table from being empty, so it is searched and the failure is
    // reported.
    db_->AddRows(table::Sites, {{"x", "Other", "other.example"}});
    ExpectMessage("URL or location name not found. Enter a new URL or location name.");
    u.Click("CmdUpdateSites");
    EXPECT_EQ(dm.SelIndex, 0);
    // The lists were filled before the table was replaced, so the first entry is still "Zebra",
    // which has no row any more.
    EXPECT_EQ(dm.SelName, "Zebra");
    EXPECT_EQ(dm.SelURL, "zebra.example");
  });
  EXPECT_EQ(db_->Rows(table::Sites), (Rows{{"x", "Other", "other.example"}}));
}

// Repeats the three edits of the test above and stops there, so that their effect on the rows can
// be seen.
TEST_F(DataManagerTest, ChangedRowsBeforeTheLastStep) {
  db_->AddRows(table::Sites, {{"c", "Zoo", "zoo-two.example"}});
  Run([&](User& u, FrmUpdate&) {
    u.Click({"OptionUpdate", 3});
    u.Click({"OptionChange", 1});
    u.Select("ComboUpdateName", 0);
    u.Type("TextUpdateURL", "HTTP://Ants.Example/New");
    u.Click("CmdUpdateSites");
    u.Click({"OptionChange", 0});
    u.SelectText("ComboUpdateName", "Birds");
    u.SelectText("ComboChangeCategory", "b");
    u.Click("CmdUpdateSites");
    u.Click({"OptionChange", 2});
    u.Select("ComboUpdateCategory", 2);
    u.SelectText("ComboUpdateName", "Zoo");
    u.Type("TextUpdateName", "Big Zoo");
    u.Click("CmdUpdateSites");
  });
  // Each edit changes one column of one row and leaves the row in its place: the name in the
  // first, the category in the second, the address in the third. The "c" row keeps the name "Zoo".
  EXPECT_EQ(db_->Rows(table::Sites), (Rows{{"a", "Big Zoo", "zoo.example"},
                                           {"b", "Birds", "birds.example"},
                                           {"a", "Ants", "ants.example/new"},
                                           {"b", "Bees", "bees.example"},
                                           {"c", "Zoo", "zoo-two.example"}}));
}

TEST_F(DataManagerTest, ExitRefillsTheBrowsersCategoriesTheCloseBoxDoesNot) {
  // The reference stays valid through both runs, because the browser window outlives each data
  // manager.
  ComboBox& browserCategories = browser_->Form().Get<ComboBox>("ComboCategories");
  Run([&](User& u, FrmUpdate&) {
    u.Click({"OptionUpdate", 2});
    u.Type("TextNewCategory", "Dogs");
    u.Click("CmdClear");
  });
  // The first script leaves the window open, so Run uses the close box, and the browser's list has
  // not been filled.
  EXPECT_EQ(browserCategories.ListCount(), 0);
  Run([&](User& u, FrmUpdate&) {
    // The nested window has to be queued before the click on CmdAbout that opens it.
    host_->ExpectWindow("FrmAbout", [](User& about) { about.Click("CmdAboutOK"); });
    EXPECT_TRUE(u.Click("CmdAbout"));
    EXPECT_TRUE(u.Click("CommandExit"));
    // CommandExit has closed the window already, so Run does not use the close box this time.
    EXPECT_FALSE(u.IsOpen());
  });
  std::vector<std::string> entries;
  for (const ListEntry& e : browserCategories.Items()) entries.push_back(e.text);
  // The last entry is appended after sorting; sorted with the rest, its capital "S" would put it
  // between "Dogs" and "a".
  EXPECT_EQ(entries, (std::vector<std::string>{"Dogs", "a", "b", "c", "Search the Internet"}));
}

// The form is filled in completely before the file goes, so the click passes the checks and fails
// on the database itself.
TEST_F(DataManagerTest, LostDatabaseIsReportedAndTheWindowGoesOn) {
  Run([&](User& u, FrmUpdate&) {
    u.Click({"OptionUpdate", 0});
    u.Type("TextUpdateName", "Site");
    u.Type("TextUpdateURL", "site.example");
    std::filesystem::remove(db_->File());
    // The text goes on with details that vary, so a callback checks its beginning instead of
    // comparing the whole.
    host_->ExpectMessageBox([](const MessageBoxRequest& r) {
      EXPECT_EQ(r.text.rfind("The site database \"", 0), 0u) << r.text;
      EXPECT_EQ(r.caption, "Zefa");
      return IDOK;
    });
    u.Click("CmdUpdateSites");
    EXPECT_TRUE(u.IsOpen());
  });
}

// A site database that can be read but not written: every edit that cannot
// be stored says so, each time, and the window goes on.
TEST_F(DataManagerTest, EditsOfAReadOnlyDatabaseSaySoEachTime) {
  db_->MakeReadOnly();
  // Reading still works, which gives a copy to compare with after the failed edits.
  const Rows before = db_->Rows(table::Categories);
  int boxes = 0;
  // Queues one refusal and counts it when it is shown, so the total at the end proves that each
  // box appeared.
  const auto expectRefusal = [&] {
    host_->ExpectMessageBox([&](const MessageBoxRequest& r) {
      ++boxes;
      EXPECT_EQ(r.text.rfind("The site database \"", 0), 0u) << r.text;
      EXPECT_NE(r.text.find("readonly"), std::string::npos) << r.text;
      return IDOK;
    });
  };
  Run([&](User& u, FrmUpdate&) {
    u.Click({"OptionUpdate", 2});
    // The second attempt checks that the failure is reported again, not just the first time.
    for (int attempt = 0; attempt < 2; ++attempt) {
      u.Type("TextNewCategory", "New");
      expectRefusal();
      u.Click("CmdClear");
    }
    u.Click({"OptionUpdate", 8});
    // The lists of a task still fill, since that only takes reading.
    EXPECT_EQ(Entries(u, "ComboUpdateURL"), (std::vector<std::string>{"www.blocked.example", "Other.Example"}));
    u.Type("TextUpdateURL", "blocked.example");
    expectRefusal();
    u.Click("CmdClear");
    EXPECT_TRUE(u.IsOpen());
  });
  // Two attempts at a category and one at a blocked fragment.
  EXPECT_EQ(boxes, 3);
  EXPECT_EQ(db_->Rows(table::Categories), before);
  // The flag follows a stored change, not the attempt, so the browser is not told to reload.
  EXPECT_FALSE(browser_->BlocksChanged) << "nothing was stored";
}

}  // namespace
}  // namespace zefa
