// Drive options over the demonstration disks: the boxes and the option word,
// the timeout in seconds and ticks, the default item, the setup password, and
// the sheet of several drives. Everything stays in the drive blocks.
#include <gtest/gtest.h>

#include "config_merge.h"
#include "hide_records.h"
#include "options_dlg.h"
#include "setup_app.h"
#include "setup_fixture.h"
#include "setup_resources.h"

namespace vtsetup::testing {
namespace {

using ui::IDCANCEL;
using ui::IDOK;

constexpr const char* kDialog = "COptionsDlg";
constexpr const char* kSheet = "COptionsSheet";

// Tests for the options dialog and its sheet. They set fields of the drive blocks directly, let a
// script work the windows, and compare the blocks afterwards. Load must come first, since it fills
// the blocks and takes the count of writes that ExpectNoDiskWrites compares with.
class OptionsDlgTest : public SetupFixture {
 protected:
  // Drive 0 (Win 98, Win XP) and drive 1 (MS DOS); Vantor on the drives named.
  void Load(std::initializer_list<int> vantor) {
    Demo(0, 0);
    Demo(1, 1);
    // Vantor is installed before the blocks are read, so that the reader finds it on the drives
    // named.
    for (int d : vantor) Install(d);
    ResetDriveBlocks();
    CDriveBlockUser reader;
    RebuildConfigurations();
    RestoreAllConfigurations();
    // Counted last, so that sectors written while preparing the disks do not count against the
    // dialog.
    writes = disks.WrittenSectors(0).size() + disks.WrittenSectors(1).size();
  }
  // Searches drive by drive, up to the end mark of each drive, and returns the first match. The
  // result is a reference into g_Configs, not a copy. An unknown name throws, which gtest reports
  // as a failure of the test.
  static OSDB_ENTRY_EX& Config(const std::string& name) {
    for (std::size_t d = 0; d < g_DriveBlocks.size(); ++d)
      for (std::size_t i = 0; i < g_ConfigEnd[d]; ++i)
        if (ConfigurationName(g_Configs[d][i]) == name) return g_Configs[d][i];
    throw std::runtime_error("no configuration " + name);
  }
  static std::vector<std::string> Entries(User& u) {
    std::vector<std::string> texts;
    for (const auto& e : u.Get<ui::ComboBox>(IDC_DEFAULT_ITEM).Items()) texts.push_back(e.text);
    return texts;
  }
  static bool Checked(User& u, int id) { return u.Get<ui::CheckBox>(id).Checked(); }
  void ExpectNoDiskWrites() {
    EXPECT_EQ(disks.WrittenSectors(0).size() + disks.WrittenSectors(1).size(), writes) << "only Save writes";
  }
  std::size_t writes = 0;
};

TEST_F(OptionsDlgTest, BoxesShowAndStoreTheOptionWordAndKeepOtherBits) {
  Load({0});
  // A reference, so the checks after the dialog read the block that the dialog has changed.
  DRIVE_BLOCK& block = g_DriveBlocks[0];
  // LILO has a box with the opposite sense: the bit set means IDC_NO_LILO is clear. FLOPPY_ONCE is
  // there to show that a bit the script does not touch survives.
  block.options = OPT_LILO | OPT_FLOPPY_ONCE | OPT_VIRUS_CHECK;
  block.timeout = 183;
  host.ExpectWindow(kDialog, [](User& u) {
    EXPECT_FALSE(Checked(u, IDC_BOOT_FLOPPY));
    EXPECT_FALSE(Checked(u, IDC_BOOT_OLD_MBR));
    EXPECT_FALSE(Checked(u, IDC_NO_LILO)) << "LILO in use";
    EXPECT_TRUE(Checked(u, IDC_VIRUS_CHECK));
    EXPECT_FALSE(Checked(u, IDC_HIDE_PRIMARIES));
    EXPECT_TRUE(Checked(u, IDC_TIMEOUT_ON));
    EXPECT_TRUE(u.IsEnabled(IDC_TIMEOUT));
    EXPECT_EQ(u.Text(IDC_TIMEOUT), "10");
    EXPECT_EQ(u.Text(IDC_SETUP_PASSWORD_STATE), "None");
    u.Check(IDC_NO_LILO);
    u.Check(IDC_BOOT_FLOPPY);
    u.Check(IDC_HIDE_PRIMARIES);
    u.Check(IDC_VIRUS_CHECK, false);
    // Clearing this box disables the seconds, and OK then stores NO_TIMEOUT instead of the 10
    // still in the edit.
    u.Check(IDC_TIMEOUT_ON, false);
    EXPECT_FALSE(u.IsEnabled(IDC_TIMEOUT));
    u.Click(IDOK);
  });
  COptionsDlg(nullptr).DoModal();
  EXPECT_EQ(host.Verify(), "");
  // From LILO, FLOPPY_ONCE and VIRUS_CHECK, the script's clicks drop LILO and VIRUS_CHECK and add
  // FLOPPY and HIDE_PRIMARIES, while FLOPPY_ONCE stays.
  EXPECT_EQ(block.options, OPT_FLOPPY | OPT_HIDE_PRIMARIES | OPT_FLOPPY_ONCE);
  EXPECT_EQ(block.timeout, NO_TIMEOUT);
  ExpectNoDiskWrites();
}

TEST_F(OptionsDlgTest, TimeoutInSecondsAndTicks) {
  struct Case {
    std::uint16_t stored;
    const char* shown;  // nullptr: box clear, edit disabled
    const char* typed;
    std::uint16_t applied;
  };
  // Ten seconds are 183 ticks, so one second is a little more than 18 ticks, and 18 stored ticks
  // show as 0 seconds. An empty edit is stored as 0 ticks, which is a timeout of no length and not
  // the same as NO_TIMEOUT.
  const Case cases[] = {
      {183, "10", "10", 183},
      {NO_TIMEOUT, nullptr, "99", TimeoutSecondsToTicks(99)},
      {0, "0", "", 0},
      {18, "0", "x5", TimeoutSecondsToTicks(5)},      // a numeric edit: the letter is refused
      {183, "10", "123", TimeoutSecondsToTicks(12)},  // the edit takes two characters
  };
  EXPECT_EQ(TimeoutSecondsToTicks(10), 183);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Load({0});
    g_DriveBlocks[0].timeout = c.stored;
    host.ExpectWindow(kDialog, [&](User& u) {
      EXPECT_EQ(Checked(u, IDC_TIMEOUT_ON), c.shown != nullptr);
      EXPECT_EQ(u.IsEnabled(IDC_TIMEOUT), c.shown != nullptr);
      // A null pointer must not reach the comparison with a string, so the text is checked just
      // for the cases that show one.
      if (c.shown != nullptr) {
        EXPECT_EQ(u.Text(IDC_TIMEOUT), c.shown);
      }
      // The NO_TIMEOUT case begins with the edit disabled; the box has to be set before anything
      // can be typed. For the other cases this changes nothing.
      u.Check(IDC_TIMEOUT_ON);
      EXPECT_TRUE(u.IsEnabled(IDC_TIMEOUT));
      u.Type(IDC_TIMEOUT, c.typed);
      u.Click(IDOK);
    });
    COptionsDlg(nullptr).DoModal();
    EXPECT_EQ(host.Verify(), "");
    EXPECT_EQ(g_DriveBlocks[0].timeout, c.applied);
    // Clears the shared state so that the next round can load the same drives again.
    ResetState();
  }
}

TEST_F(OptionsDlgTest, DefaultItemListNamesEveryConfigurationAndStoresTheChoice) {
  Load({0});
  DRIVE_BLOCK& block = g_DriveBlocks[0];
  // Key and start together name the default item. Both at 0 mean that there is none, and the list
  // then opens on "None".
  block.defaultKey = 0;
  block.defaultStart = 0;
  host.ExpectWindow(kDialog, [](User& u) {
    std::vector<std::string> entries = Entries(u);
    // A wrong count ends the script here, before the entries below are read out of range.
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0], "None");
    EXPECT_EQ(u.Get<ui::ComboBox>(IDC_DEFAULT_ITEM).ListIndex(), 0);
    // Searching backwards from position 0 can match just at the start, so a result of 0 means the
    // text begins with this prefix. The two Vantor drive items are tested here for drive 0, and
    // the third entry further down for drive 1.
    for (const std::string& e : {entries[1], entries[2]}) EXPECT_EQ(e.rfind("Drive 0,  Primary 0", 0), 0u) << e;
    // The last 9 characters are the colon, two spaces and the six letters of the name.
    EXPECT_EQ(entries[1].substr(entries[1].size() - 9), ":  Win 98");
    EXPECT_EQ(entries[3].rfind("Drive 1,  Primary 0", 0), 0u) << entries[3];
    EXPECT_EQ(entries[3].substr(entries[3].size() - 9), ":  MS DOS");
    // Entry 3 lies on drive 1, which has no Vantor here: the default of drive 0 may be a
    // configuration of another drive.
    u.Select(IDC_DEFAULT_ITEM, 3);
    u.Click(IDOK);
  });
  COptionsDlg(nullptr).DoModal();
  EXPECT_EQ(host.Verify(), "");
  EXPECT_TRUE(IsDefaultItem(0, Config("MS DOS")));

  // Shown as chosen next time; "None" clears it.
  host.ExpectWindow(kDialog, [](User& u) {
    EXPECT_EQ(u.Get<ui::ComboBox>(IDC_DEFAULT_ITEM).ListIndex(), 3);
    u.Select(IDC_DEFAULT_ITEM, 0);
    u.Click(IDOK);
  });
  COptionsDlg(nullptr).DoModal();
  EXPECT_EQ(host.Verify(), "");
  EXPECT_EQ(block.defaultKey, 0u);
  EXPECT_EQ(block.defaultStart, 0u);
}

TEST_F(OptionsDlgTest, SetupPasswordIsSealedChangedWithTheOldOneAndRemoved) {
  Load({0});
  DRIVE_BLOCK& block = g_DriveBlocks[0];
  host.ExpectWindow(kDialog, [](User& u) {
    // The password prompt opens inside this click and its script runs first, so the next line
    // already sees the new state. The windows are announced in the order they open.
    u.Click(IDC_CHANGE_SETUP_PASSWORD);
    EXPECT_EQ(u.Text(IDC_SETUP_PASSWORD_STATE), "********");
    u.Click(IDOK);
  });
  host.ExpectWindow("CNewPasswordDlg", [](User& u) {
    u.Type(IDC_PASSWORD, "admin");
    u.Type(IDC_PASSWORD_CONFIRM, "admin");
    u.Click(IDC_NEW_PASSWORD_OK);
  });
  COptionsDlg(nullptr).DoModal();
  EXPECT_EQ(host.Verify(), "");
  // The comparison works because sealing the same text gives the same result again.
  EXPECT_EQ(block.setupPassword, *SealSetupPassword("admin"));
  EXPECT_EQ(VerifySetupPassword("admin", 0), 0);

  host.ExpectWindow(kDialog, [](User& u) {
    EXPECT_EQ(u.Text(IDC_SETUP_PASSWORD_STATE), "********");
    u.Click(IDC_CHANGE_SETUP_PASSWORD);
    EXPECT_EQ(u.Text(IDC_SETUP_PASSWORD_STATE), "None");
    u.Click(IDOK);
  });
  host.ExpectWindow("COldPasswordDlg", [](User& u) {
    // Differs from the password in the case of one letter. The prompt reports it, stays open and
    // takes a second try.
    u.Type(IDC_PASSWORD, "Admin");
    u.Click(IDOK);
    EXPECT_TRUE(u.IsOpen());
    u.Type(IDC_PASSWORD, "admin");
    u.Click(IDOK);
  });
  host.ExpectMessageBox("Incorrect password");
  // OK with both fields left empty removes the password, which the options dialog then shows as
  // "None".
  host.ExpectWindow("CNewPasswordDlg", [](User& u) { u.Click(IDC_NEW_PASSWORD_OK); });
  COptionsDlg(nullptr).DoModal();
  EXPECT_EQ(host.Verify(), "");
  EXPECT_EQ(block.setupPassword, SealedSetupPassword{});
  ExpectNoDiskWrites();
}

TEST_F(OptionsDlgTest, CancelUndoesOptionsAndAPasswordChange) {
  Load({0});
  DRIVE_BLOCK& block = g_DriveBlocks[0];
  std::uint16_t options = block.options;
  host.ExpectWindow(kDialog, [](User& u) {
    // Turns the box to the opposite of what it shows, so there is a change to undo whatever the
    // option was at the start.
    u.Check(IDC_BOOT_OLD_MBR, !Checked(u, IDC_BOOT_OLD_MBR));
    u.Click(IDC_CHANGE_SETUP_PASSWORD);
    u.Click(IDCANCEL);
  });
  host.ExpectWindow("CNewPasswordDlg", [](User& u) {
    // This prompt is closed with its own OK, so the password was already accepted when Cancel of
    // the outer dialog takes it back.
    u.Type(IDC_PASSWORD, "x");
    u.Type(IDC_PASSWORD_CONFIRM, "x");
    u.Click(IDC_NEW_PASSWORD_OK);
  });
  COptionsDlg(nullptr).DoModal();
  EXPECT_EQ(host.Verify(), "");
  EXPECT_EQ(block.options, options);
  EXPECT_FALSE(HasSetupPassword(block));
}

TEST_F(OptionsDlgTest, SheetHasAPagePerVantorDriveAndAppliesOnlyPagesShown) {
  Load({0, 1});
  // Both drives get the same default, an item of drive 1. For drive 0 that is a foreign
  // configuration, and OK on the sheet must keep it for both.
  ASSERT_EQ(SetDefaultItem(0, Config("MS DOS")), 1);
  ASSERT_EQ(SetDefaultItem(1, Config("MS DOS")), 1);
  std::uint16_t options1 = g_DriveBlocks[1].options;
  host.ExpectWindow(kSheet, [](User& u) {
    ASSERT_NE(u.Sheet(), nullptr);
    EXPECT_EQ(u.Win().Caption(), "Vantor options");
    ASSERT_EQ(u.Sheet()->PageCount(), 2);
    EXPECT_EQ(u.Sheet()->PageAt(0).Title(), "Drive 0");
    EXPECT_EQ(u.Sheet()->PageAt(1).Title(), "Drive 1");
    EXPECT_FALSE(u.Sheet()->HasApplyButton());
    EXPECT_FALSE(u.Apply()) << "the sheet has no Apply button";
    auto& page0 = u.Sheet()->PageAt(0);
    auto& combo = page0.Get<ui::ComboBox>(IDC_DEFAULT_ITEM);
    EXPECT_EQ(combo.List(combo.ListIndex()).substr(combo.List(combo.ListIndex()).size() - 6), "MS DOS")
        << "the other drive's configuration is this drive's default";
    // Reaches the control through its page. Page 1 is not opened in this script, so its options
    // must come out as they went in.
    page0.Get<ui::CheckBox>(IDC_BOOT_FLOPPY).SetChecked(!page0.Get<ui::CheckBox>(IDC_BOOT_FLOPPY).Checked());
    u.Ok();
  });
  // The script above has only been announced and runs later, in RunModal, so this is still the
  // word before the change.
  std::uint16_t options0 = g_DriveBlocks[0].options;
  {
    COptionsSheet sheet(IDS_OPTIONS_CAPTION, nullptr);
    sheet.RunModal();
  }
  EXPECT_EQ(host.Verify(), "");
  // XOR matches the flipped box in both directions and shows that no other bit of the word moved.
  EXPECT_EQ(g_DriveBlocks[0].options, options0 ^ OPT_FLOPPY);
  EXPECT_EQ(g_DriveBlocks[1].options, options1) << "page never shown, options unchanged";
  EXPECT_TRUE(IsDefaultItem(0, Config("MS DOS")));
  EXPECT_TRUE(IsDefaultItem(1, Config("MS DOS")));

  // Cancel of the sheet restores what it found.
  host.ExpectWindow(kSheet, [](User& u) {
    // The second page has to be shown before its boxes can be worked. Cancel must then undo a page
    // that was really opened and changed.
    u.SelectTab(1);
    auto& page1 = u.Sheet()->PageAt(1);
    page1.Get<ui::CheckBox>(IDC_HIDE_PRIMARIES).SetChecked(!page1.Get<ui::CheckBox>(IDC_HIDE_PRIMARIES).Checked());
    u.Cancel();
  });
  {
    COptionsSheet sheet(IDS_OPTIONS_CAPTION, nullptr);
    sheet.RunModal();
  }
  EXPECT_EQ(host.Verify(), "");
  EXPECT_EQ(g_DriveBlocks[1].options, options1);
  ExpectNoDiskWrites();
}

TEST_F(OptionsDlgTest, MainWindowOpensTheDialogOrTheSheet) {
  struct Case {
    std::vector<int> vantor;
    const char* window;
  };
  // One drive with Vantor opens the plain dialog, two open the sheet with a page for each.
  for (const Case& c : {Case{{0}, kDialog}, Case{{0, 1}, kSheet}}) {
    SCOPED_TRACE(c.window);
    Demo(0, 0);
    Demo(1, 1);
    for (int d : c.vantor) Install(d);
    host.ExpectWindow("CSetupDlg", [](User& u) {
      // Ctrl+O opens the options inside this call, and the main window is closed after they are
      // gone.
      u.Key('O', ui::kCtrlMask);
      u.Close();
    });
    host.ExpectWindow(c.window, [](User& u) {
      // The same script serves both windows: a sheet is cancelled as a sheet, while the plain
      // dialog gets a click on its button.
      if (u.Sheet() != nullptr)
        u.Cancel();
      else
        u.Click(IDCANCEL);
    });
    CSetupApp app({});
    app.Run();
    EXPECT_EQ(host.Verify(), "");
    ResetState();
  }
}

}  // namespace
}  // namespace vtsetup::testing
