// The properties of a configuration over the demonstration disks: what it
// shows, the name stored at every keystroke, Apply as the point Cancel returns
// to, and the temporary slot of a configuration that had none.
#include <gtest/gtest.h>

#include "config_merge.h"
#include "hide_records.h"
#include "menu_items.h"
#include "password_dlgs.h"
#include "properties_dlg.h"
#include "setup_fixture.h"
#include "setup_resources.h"

namespace vtsetup::testing {
namespace {

using ui::IDCANCEL;
using ui::IDOK;

// Drives the properties dialog through scripted users and checks both what it shows and what it
// leaves in the global configuration array and in drive 0's menu block. A test loads the
// demonstration disk, picks a configuration by name, registers a script for the dialog's window
// and then runs the dialog, so the script has to be in place before Run. Afterwards the stored
// names and slots are read back from the menu block, and the host's Verify has to return an empty
// text.
constexpr const char* kProperties = "CPropertiesDlg";

class PropertiesDlgTest : public SetupFixture {
 protected:
  // Disks and installation come first, since the configurations are rebuilt from them. The reader
  // is a local, alive through both configuration calls and gone when Load returns.
  void Load() {
    Demo(0, 0);
    Install(0);
    ResetDriveBlocks();
    CDriveBlockUser reader;
    RebuildConfigurations();
    RestoreAllConfigurations();
  }
  // Returns a reference into the live array of drive 0, so a test can edit the entry in place. The
  // first entry with the name wins; a name that is not there throws and so fails the test.
  static OSDB_ENTRY_EX& Config(const std::string& name) {
    for (std::size_t i = 0; i < g_ConfigEnd[0]; ++i)
      if (ConfigurationName(g_Configs[0][i]) == name) return g_Configs[0][i];
    throw std::runtime_error("no configuration " + name);
  }
  // Slots of drive 0's stored items by name.
  static std::vector<std::pair<std::string, int>> StoredSlots() {
    std::vector<std::pair<std::string, int>> out;
    const MENU_BLOCK& menu = g_DriveBlocks[0].menu;
    for (std::size_t i = 0; i < StoredItemCount(menu); ++i) {
      OSDB_ENTRY item = menu.Item(i);
      std::string name = item.NameText();
      // Cuts at the first NUL and then trims trailing spaces, so "Work" padded with either gives
      // "Work". For an all-blank name find_last_not_of returns npos, npos + 1 wraps to 0, and the
      // whole string is erased.
      name = name.substr(0, name.find('\0'));
      name.erase(name.find_last_not_of(' ') + 1);
      out.emplace_back(name, item.Slot());
    }
    return out;
  }
  static bool HasStored(const std::string& name, int slot) {
    for (const auto& [n, s] : StoredSlots())
      if (n == name && s == slot) return true;
    return false;
  }
};

// A detected configuration begins with slot 0. The dialog lends it slot 1 while open; with nothing
// changed, OK has to take the slot and the stored item away again.
TEST_F(PropertiesDlgTest, ShowsTheConfigurationAndADetectedOneEndsWithoutASlot) {
  Load();
  OSDB_ENTRY_EX& c = Config("Win 98");
  ASSERT_EQ(c.Slot(), 0);
  host.ExpectWindow(kProperties, [](User& u) {
    EXPECT_EQ(u.Text(IDC_CONFIGURATION_NAME), "Win 98");
    EXPECT_EQ(u.Text(IDC_PROPERTIES_DISK), "0");
    // rfind with position 0 is a starts-with test, so the rest of the text may vary.
    EXPECT_EQ(u.Text(IDC_PROPERTIES_TYPE).rfind("Primary 0", 0), 0u) << u.Text(IDC_PROPERTIES_TYPE);
    EXPECT_FALSE(u.Text(IDC_PROPERTIES_FILE_SYSTEM).empty());
    EXPECT_EQ(u.Text(IDC_PROPERTIES_OS).rfind("Win", 0), 0u) << u.Text(IDC_PROPERTIES_OS);
    EXPECT_EQ(u.Text(IDC_ITEM_PASSWORD_STATE), "None");
    EXPECT_FALSE(u.IsVisible(IDC_VALIDATE)) << "a valid configuration";
    EXPECT_FALSE(u.IsEnabled(IDC_APPLY));
    EXPECT_TRUE(HasStored("Win 98", 1)) << "slot 1 while the dialog runs";
    u.Click(IDOK);
  });
  CPropertiesDlg(nullptr).Run(c);
  EXPECT_EQ(host.Verify(), "");
  EXPECT_EQ(c.Slot(), 0);
  EXPECT_FALSE(HasStored("Win 98", 1));
  EXPECT_FALSE(GetItemHideRecord(c, 0, false)) << "and no hide records";
}

TEST_F(PropertiesDlgTest, AHideFlagKeepsTheTemporarySlotWithItsRecords) {
  Load();
  OSDB_ENTRY_EX& c = Config("Win 98");
  host.ExpectWindow(kProperties, [](User& u) {
    auto& list = u.Get<ui::ListView>(IDC_PROPERTIES_PARTITIONS);
    EXPECT_TRUE(u.IsEnabled(IDC_PROPERTIES_PARTITIONS));
    EXPECT_EQ(list.ColumnCount(), 6) << "with the hide column";
    EXPECT_EQ(list.ItemText(1, 5), "Unchanged");
    EXPECT_FALSE(u.IsEnabled(IDC_APPLY));
    u.Select(IDC_PROPERTIES_PARTITIONS, 1);
    u.Click(IDC_PROPERTIES_HIDE);
    EXPECT_EQ(list.ItemText(1, 5), "Hide");
    EXPECT_TRUE(u.IsEnabled(IDC_APPLY)) << "the blocks differ from the snapshot";
    // A second click on Hide takes the flag back, and a double click on the row sets it just as
    // the button does. The script ends on Hide, so OK has something to keep.
    u.Click(IDC_PROPERTIES_HIDE);
    EXPECT_EQ(list.ItemText(1, 5), "Unchanged");
    u.DoubleClick(IDC_PROPERTIES_PARTITIONS, 1);
    EXPECT_EQ(list.ItemText(1, 5), "Hide");
    u.Click(IDOK);
  });
  CPropertiesDlg(nullptr).Run(c);
  EXPECT_EQ(host.Verify(), "");
  EXPECT_TRUE(HasStored("Win 98", 1));
  OSDB_ENTRY_EX& stored = Config("Win 98");
  EXPECT_EQ(stored.Slot(), 1);
  auto record = GetItemHideRecord(stored, 0, false);
  ASSERT_TRUE(record);
  // Two bits per primary slot, slot 0 in the top pair: 10 is unchanged and 01 is hide. 0x9A is 10
  // 01 10 10, so slot 1 alone is hidden, which is the row the script chose.
  EXPECT_EQ(g_DriveBlocks[0].settings.Record(*record).primaryHide, 0x9A);

  // Once a hide flag was applied, the slot stays although OK then sees every partition unchanged.
  host.ExpectWindow(kProperties, [](User& u) {
    u.Select(IDC_PROPERTIES_PARTITIONS, 0);
    u.Click(IDC_PROPERTIES_UNHIDE);
    u.Click(IDC_APPLY);
    u.Click(IDC_PROPERTIES_UNHIDE);  // cleared again: Unchanged
    u.Click(IDOK);
  });
  CPropertiesDlg(nullptr).Run(Config("Win XP"));
  EXPECT_EQ(host.Verify(), "");
  EXPECT_TRUE(HasStored("Win XP", 1));
}

TEST_F(PropertiesDlgTest, NameIsStoredAtOnceAndCancelReturnsToTheLastApply) {
  Load();
  OSDB_ENTRY_EX& c = Config("Win XP");
  // Replaces the slot bits and keeps the other flags. With slot 3 already saved, the configuration
  // needs no temporary slot, and the checks can look for 3.
  c.flags = static_cast<std::uint8_t>((c.flags & ~ITEM_SLOT_MASK) | 3);
  ASSERT_EQ(SaveItem(c), 1);
  host.ExpectWindow(kProperties, [](User& u) {
    u.Type(IDC_CONFIGURATION_NAME, "Work");
    EXPECT_TRUE(HasStored("Work", 3)) << "stored at every keystroke";
    EXPECT_TRUE(u.IsEnabled(IDC_APPLY));
    u.Click(IDC_APPLY);
    EXPECT_FALSE(u.IsEnabled(IDC_APPLY));
    u.Type(IDC_CONFIGURATION_NAME, "Play");
    EXPECT_TRUE(HasStored("Play", 3));
    u.Click(IDCANCEL);
  });
  CPropertiesDlg(nullptr).Run(c);
  EXPECT_EQ(host.Verify(), "");
  EXPECT_TRUE(HasStored("Work", 3)) << "back to the Apply, slot 3 kept";
  EXPECT_FALSE(HasStored("Play", 3));

  // Without an Apply, Cancel returns to the state at opening, which is the Work kept by the first
  // run. Config("Work") below would throw if the array had missed that name.
  host.ExpectWindow(kProperties, [](User& u) {
    u.Type(IDC_CONFIGURATION_NAME, "Gone");
    u.Click(IDCANCEL);
  });
  CPropertiesDlg(nullptr).Run(Config("Work"));
  EXPECT_EQ(host.Verify(), "");
  EXPECT_TRUE(HasStored("Work", 3));
}

// The name goes to disk in the machine's single-byte code page: a letter it
// holds is one byte; one it cannot hold is refused with a message, and the
// edit shows the name as stored.
TEST_F(PropertiesDlgTest, NameIsStoredInTheCodePageAndACharacterItLacksIsRefused) {
  Load();
  OSDB_ENTRY_EX& c = Config("Win XP");
  c.flags = static_cast<std::uint8_t>((c.flags & ~ITEM_SLOT_MASK) | 3);
  ASSERT_EQ(SaveItem(c), 1);
  host.ExpectWindow(kProperties, [this](User& u) {
    u.Type(IDC_CONFIGURATION_NAME, "Café");
    // In UTF-8 the é takes two bytes; the stored name holds the single byte 0xE9.
    EXPECT_TRUE(HasStored("Caf\xE9", 3)) << ::testing::PrintToString(StoredSlots());
    // Registered before Append, because the refusal shows its message while the letter is being
    // added.
    host.ExpectMessageBox({.text = "The character \"ł\" (U+0142) cannot be stored: the code page of this machine "
                                   "(Windows-1252) has no place for it.",
                           .answer = IDOK,
                           .caption = "Vantor Setup"});
    u.Append(IDC_CONFIGURATION_NAME, "ł");
    EXPECT_EQ(u.Text(IDC_CONFIGURATION_NAME), "Café");
    EXPECT_TRUE(HasStored("Caf\xE9", 3));
    u.Click(IDOK);
  });
  CPropertiesDlg(nullptr).Run(c);
  EXPECT_EQ(host.Verify(), "");
}

TEST_F(PropertiesDlgTest, BlankNameDisablesOkAndCancelOfADetectedOneLeavesNoSlot) {
  Load();
  OSDB_ENTRY_EX& c = Config("Win 98");
  host.ExpectWindow(kProperties, [](User& u) {
    for (const char* blank : {"", "   "}) {
      u.Type(IDC_CONFIGURATION_NAME, blank);
      EXPECT_FALSE(u.IsEnabled(IDOK)) << '"' << blank << '"';
      EXPECT_FALSE(u.IsEnabled(IDC_APPLY));
    }
    u.Type(IDC_CONFIGURATION_NAME, "Old one");
    EXPECT_TRUE(u.IsEnabled(IDOK));
    u.Click(IDCANCEL);
  });
  CPropertiesDlg(nullptr).Run(c);
  EXPECT_EQ(host.Verify(), "");
  EXPECT_EQ(c.Slot(), 0);
  EXPECT_EQ(ConfigurationName(c), "Win 98");
  EXPECT_FALSE(HasStored("Old one", 1));
  EXPECT_FALSE(HasStored("Win 98", 1));
}

TEST_F(PropertiesDlgTest, OkStartsDisabledForABlankNameAndTheInformationIconIsThere) {
  Load();
  OSDB_ENTRY_EX& c = Config("Win XP");
  // Saves a blank name past the dialog's own check, which would not let OK take one.
  c.name.fill(' ');
  ASSERT_EQ(SaveItem(c), 1);
  host.ExpectWindow(kProperties, [](User& u) {
    EXPECT_EQ(u.Text(IDC_CONFIGURATION_NAME), "");
    EXPECT_FALSE(u.IsEnabled(IDOK)) << "a blank name cannot be taken";
    std::vector<ui::StaticPicture*> icons;
    for (ui::Control* control : u.Win().Controls())
      if (auto* picture = dynamic_cast<ui::StaticPicture*>(control)) icons.push_back(picture);
    ASSERT_EQ(icons.size(), 1u);
    ASSERT_TRUE(icons[0]->Picture().pixels);
    EXPECT_EQ(icons[0]->Picture().pixels->width, 32);
    EXPECT_EQ(icons[0]->Geometry().left, 7) << "at the top left";
    u.Type(IDC_CONFIGURATION_NAME, "Named");
    EXPECT_TRUE(u.IsEnabled(IDOK));
    u.Click(IDOK);
  });
  CPropertiesDlg(nullptr).Run(c);
  EXPECT_EQ(host.Verify(), "");
}

TEST_F(PropertiesDlgTest, PasswordChangeShowsTheLockAndIsUndoneByCancel) {
  Load();
  OSDB_ENTRY_EX& c = Config("Win XP");
  c.flags = static_cast<std::uint8_t>((c.flags & ~ITEM_SLOT_MASK) | 2);
  ASSERT_EQ(SaveItem(c), 1);
  auto newPassword = [this](const std::string& password) {
    // The password is captured by value: the script runs later, when the string passed to
    // newPassword is gone.
    host.ExpectWindow("CNewPasswordDlg", [password](User& u) {
      u.Type(IDC_PASSWORD, password);
      u.Type(IDC_PASSWORD_CONFIRM, password);
      u.Click(IDC_NEW_PASSWORD_OK);
    });
  };
  // Builds the same script for both endings, with the button that closes the dialog as its one
  // difference.
  auto changeThen = [](int answer) {
    return [answer](User& u) {
      u.Click(IDC_CHANGE_PASSWORD);
      EXPECT_EQ(u.Text(IDC_ITEM_PASSWORD_STATE), "********");
      EXPECT_TRUE(u.IsEnabled(IDC_APPLY));
      u.Click(answer);
    };
  };
  // Expectations are listed in the order the windows open: the properties first, then the password
  // window its button brings up.
  host.ExpectWindow(kProperties, changeThen(IDOK));
  newPassword("pw");
  CPropertiesDlg(nullptr).Run(Config("Win XP"));

  host.ExpectWindow(kProperties, changeThen(IDCANCEL));
  // The item has a password now, so a change asks for the old one before the new.
  host.ExpectWindow("COldPasswordDlg", [](User& u) {
    u.Type(IDC_PASSWORD, "pw");
    u.Click(IDOK);
  });
  newPassword("pw2");
  CPropertiesDlg(nullptr).Run(Config("Win XP"));
  EXPECT_EQ(host.Verify(), "");
  ProtectedBytes unsealed{};
  EXPECT_EQ(VerifyItemPassword("pw", Config("Win XP"), unsealed), 0) << "Cancel undid the second change";
  RestoreAllConfigurations();
  EXPECT_EQ(VerifyItemPassword("pw", Config("Win XP"), unsealed), 0) << "in the drive block too";
}

}  // namespace
}  // namespace vtsetup::testing
