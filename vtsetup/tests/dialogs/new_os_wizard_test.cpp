// The new-OS wizard over drives in memory, run by the headless host's user:
// its roads through the pages (the partition page passed over both ways when
// nothing suits, Back to the page that led there), the buttons on each page,
// the save offered first, and what Finish leaves on the disks and in the
// machine's record of restarts. The main window ends when the restart is taken.
#include "new_os_wizard.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "config_merge.h"
#include "platform/core/path.h"
#include "platform/shell.h"
#include "setup_app.h"
#include "setup_dlg.h"
#include "setup_fixture.h"
#include "setup_resources.h"

namespace vtsetup::testing {
namespace {

using ui::IDCANCEL;
using ui::IDNO;
using ui::IDYES;

constexpr const char* kWizard = "CNewOSWizard";
constexpr const char* kSaveFirst =
    "You will not be able to save changes after finishing the wizard. Do you want to apply changes NOW?";
constexpr const char* kOperationError = "Error has occured during operation.";

// The page and its buttons as the user sees them: "164 back next", "166 back finish:Reboot".
std::string State(User& u) {
  // Sheet() is dereferenced unchecked, so State may be called only while the open window is a
  // property sheet. An enabled button adds a word and a disabled one leaves none, which lets one
  // string comparison also prove that no other button is enabled.
  ui::PropertySheet& sheet = *u.Sheet();
  std::string state = std::to_string(sheet.ActivePage()->TemplateId());
  if (sheet.BackEnabled()) state += " back";
  if (sheet.NextEnabled()) state += " next";
  if (sheet.FinishEnabled()) state += " finish:" + sheet.FinishText();
  return state;
}

// Joins the cells of a row with one space in column order, so an empty cell would show up as two
// spaces in a row. Both the list of systems and the list of partitions are read through this,
// since the two pages use the same control id.
std::vector<std::string> ListRows(User& u) {
  std::vector<std::string> rows;
  auto& list = u.Get<ui::ListView>(IDC_NEW_OS_LIST);
  for (int r = 0; r < list.ItemCount(); ++r) {
    std::string row;
    for (int c = 0; c < list.ColumnCount(); ++c) row += (c ? " " : "") + list.ItemText(r, c);
    rows.push_back(row);
  }
  return rows;
}

void ChooseSystem(User& u, const std::string& name) {
  int row = RowOf(u, IDC_NEW_OS_LIST, name);
  // A fatal assertion in a helper leaves just the helper. When the name is missing, the script
  // goes on with the row that was selected before.
  ASSERT_GE(row, 0) << name;
  u.Select(IDC_NEW_OS_LIST, row);
}

class NewOsWizardTest : public SetupFixture {
 protected:
  // The drives as the main window holds them when the user opens the wizard.
  void Ready() {
    // The order matters: the blocks are cleared, the reader fills them from the disks, and the
    // configurations are built from what was read. MarkSaved comes last, so that the wizard finds
    // no unsaved changes and opens without its question.
    ResetDriveBlocks();
    CDriveBlockUser reader;
    RebuildConfigurations();
    MarkSaved();
  }
  void DemoWithVantor() {
    Demo(0, 0);
    Demo(1, 1);
    // Vantor goes onto the disk before Ready reads it, so the drive blocks already show it as
    // installed.
    Install(0);
    Ready();
  }
  // Drive 0 with Vantor and only the partitions given.
  void DriveWith(const std::array<std::optional<fixtures::EntrySpec>, 4>& entries) {
    disks.Add(0, 40000).SetTable(0, entries);
    Install(0);
    Ready();
  }
  // One line of the log counts as one restart. If the log does not exist the stream fails to open,
  // the loop does not run, and the result is 0, which is what tests without a restart expect.
  int Restarts() const {
    std::ifstream in(folder.Path() / std::string(platform::shell::RESTART_LOG));
    int lines = 0;
    for (std::string line; std::getline(in, line);) ++lines;
    return lines;
  }
  // Runs the wizard with the user's script; returns its result.
  int RunWizard(platform::ui::headless::Script script, bool* restarting = nullptr) {
    if (script) host.ExpectWindow(kWizard, std::move(script));
    CNewOSWizard wizard(nullptr);
    int result = wizard.DoModal();
    if (restarting != nullptr) *restarting = wizard.Restarting();
    return result;
  }
  // Reads the sector on the disk, not the copy in g_DriveBlocks, so a test sees what was really
  // written.
  PartitionTableEntry TableEntry(int slot) const { return TableEntryOf(disks.Sector(0, 0), slot); }
};

TEST_F(NewOsWizardTest, ATargetIsChosenMadeTheBootPartitionAndTheComputerRestarts) {
  DemoWithVantor();
  bool restarting = false;
  int result = RunWizard(
      [&](User& u) {
        EXPECT_EQ(State(u), "162 next");
        EXPECT_TRUE(u.Get<ui::RadioButton>(IDC_MEDIA_CDROM).Value());
        u.Next();
        EXPECT_EQ(State(u), "163 back next");
        EXPECT_EQ(ListRows(u),
                  (std::vector<std::string>{"Windows 95", "Windows 95 OSR2", "Windows 98", "Windows Me", "Windows NT",
                                            "Windows 2000", "Windows XP", "OS/2 Warp", "Linux", "Other"}));
        // The first system is selected from the start, so Next works on this page without a
        // choice.
        EXPECT_EQ(u.Get<ui::ListView>(IDC_NEW_OS_LIST).SelectedItem(), 0);
        ChooseSystem(u, "Windows 98");
        u.Next();
        EXPECT_EQ(State(u), "164 back next");
        // Drive 1's FAT16 partitions do not count: this system boots from drive 0 only.
        EXPECT_EQ(ListRows(u), (std::vector<std::string>{"0 Primary 00 FAT16 16", "0 Primary 01 FAT16 40"}));
        u.Select(IDC_NEW_OS_LIST, 1);
        // Leads to the last page. The walk then goes back and forward once more, to show that the
        // chosen row survives and that a double click does the work of Next.
        u.Next();
        EXPECT_EQ(State(u), "166 back finish:Reboot");
        u.Back();
        EXPECT_EQ(State(u), "164 back next");
        EXPECT_EQ(u.Get<ui::ListView>(IDC_NEW_OS_LIST).SelectedItem(), 1) << "the row chosen before";
        u.DoubleClick(IDC_NEW_OS_LIST, 1);
        EXPECT_EQ(State(u), "166 back finish:Reboot");
        // Checked just before Finish: walking the pages, even as far as the one with the Reboot
        // button, restarts nothing.
        EXPECT_EQ(Restarts(), 0);
        u.Finish();
      },
      &restarting);
  EXPECT_EQ(host.Verify(), "");
  EXPECT_EQ(result, ui::ID_WIZFINISH);
  EXPECT_TRUE(restarting);
  EXPECT_EQ(Restarts(), 1);
  // The partition not chosen is hidden: FAT16 is type 0x06, and its hidden form adds 0x10, giving
  // 0x16. Its boot flag is cleared, while the chosen entry 1 has the plain type 0x06 and the
  // active flag 0x80.
  EXPECT_EQ(TableEntry(0).type, 0x16);
  EXPECT_EQ(TableEntry(0).bootFlag, 0x00);
  EXPECT_EQ(TableEntry(1).type, 0x06);
  EXPECT_EQ(TableEntry(1).bootFlag, 0x80);
  EXPECT_TRUE(IsVantorInstalled(g_DriveBlocks[0])) << "the loader and its fields stay";
}

TEST_F(NewOsWizardTest, LinuxFromFloppyPassesThePartitionPageAndBootsFromTheFloppyOnce) {
  DemoWithVantor();
  std::array<std::uint8_t, 512> before = disks.Sector(0, 0);
  bool restarting = false;
  RunWizard(
      [&](User& u) {
        u.Click(IDC_MEDIA_FLOPPY);
        EXPECT_EQ(State(u), "162 next");
        u.Next();
        // A double click on a row is Next.
        u.DoubleClick(IDC_NEW_OS_LIST, RowOf(u, IDC_NEW_OS_LIST, "Linux"));
        EXPECT_EQ(State(u), "165 back finish:Reboot");
        u.Back();
        EXPECT_EQ(State(u), "163 back next") << "Back returns to the systems";
        u.Next();
        EXPECT_EQ(State(u), "165 back finish:Reboot");
        u.Finish();
      },
      &restarting);
  EXPECT_EQ(host.Verify(), "");
  EXPECT_TRUE(restarting);
  EXPECT_EQ(Restarts(), 1);
  std::array<std::uint8_t, 512> after = disks.Sector(0, 0);
  // Floppy boot is one bit added to the option word. Comparing with the old word OR the bit also
  // proves that the other options were kept.
  EXPECT_EQ(MbrVantorFields::Load(after).options, MbrVantorFields::Load(before).options | OPT_FLOPPY_ONCE);
  // The comparison starts at the partition table and runs to the end of the sector, so it covers
  // the four entries and the signature. The fields ahead of the table are left out because the
  // option word changes there.
  EXPECT_TRUE(std::equal(after.begin() + PARTITION_TABLE_OFFSET, after.end(), before.begin() + PARTITION_TABLE_OFFSET))
      << "no target: the table stays";
}

TEST_F(NewOsWizardTest, WithoutASuitablePartitionTheWizardSaysSoOrGoesOnWithoutATarget) {
  struct Case {
    const char* system;
    const char* finalState;
    int restarts;
  } cases[] = {
      {"Windows 98", "167 back finish:Finish", 0},
      {"Windows NT", "166 back finish:Reboot", 1},
      {"OS/2 Warp", "166 back finish:Reboot", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.system);
    // A host for this round alone, so expectations do not carry over to the next. RunWizard
    // scripts the fixture's host, which is why the wizard is run directly here.
    HeadlessHost caseHost;
    // The log grows by a line with each restart. Left in place, the OS/2 round would count 2
    // instead of 1. Removing a file that is not there is no error.
    std::filesystem::remove(folder.Path() / std::string(platform::shell::RESTART_LOG));
    // A Linux partition only: no file system the Windows systems know.
    DriveWith({fixtures::EntrySpec{.type = 0x83, .start = 63, .size = 20000, .boot = true}, std::nullopt, std::nullopt,
               std::nullopt});
    std::array<std::uint8_t, 512> before = disks.Sector(0, 0);
    caseHost.ExpectWindow(kWizard, [&](User& u) {
      u.Next();
      ChooseSystem(u, c.system);
      u.Next();
      EXPECT_EQ(State(u), c.finalState) << "the partition page was passed over";
      u.Back();
      EXPECT_EQ(State(u), "163 back next") << "and is passed over on the way back";
      u.Next();
      EXPECT_EQ(State(u), c.finalState);
      u.Finish();
    });
    CNewOSWizard wizard(nullptr);
    EXPECT_EQ(wizard.DoModal(), ui::ID_WIZFINISH);
    EXPECT_EQ(caseHost.Verify(), "");
    EXPECT_EQ(wizard.Restarting(), c.restarts == 1);
    EXPECT_EQ(Restarts(), c.restarts);
    // The whole sector is compared, so the option word is covered as well: starting from the CD,
    // the medium set at the outset, adds no floppy bit.
    EXPECT_EQ(disks.Sector(0, 0), before);
  }
}

// The table is empty, yet this road does not end on page 167: from the floppy, "Other" goes from
// the systems straight to page 165 and asks for no partition.
TEST_F(NewOsWizardTest, OtherFromFloppyOnAnEmptyDiskStillSetsTheFloppyBootAndRestarts) {
  DriveWith({std::nullopt, std::nullopt, std::nullopt, std::nullopt});
  RunWizard([&](User& u) {
    u.Click(IDC_MEDIA_FLOPPY);
    u.Next();
    ChooseSystem(u, "Other");
    u.Next();
    EXPECT_EQ(State(u), "165 back finish:Reboot");
    u.Finish();
  });
  EXPECT_EQ(host.Verify(), "");
  EXPECT_EQ(Restarts(), 1);
  EXPECT_NE(MbrVantorFields::Load(disks.Sector(0, 0)).options & OPT_FLOPPY_ONCE, 0);
}

TEST_F(NewOsWizardTest, UnsavedChangesAreOfferedFirst) {
  struct Case {
    int answer;
    bool wizardShown;
    bool savedAfter;
  } cases[] = {{IDCANCEL, false, false}, {IDYES, true, true}, {IDNO, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    HeadlessHost caseHost;
    // The disks are laid out anew in each round. Otherwise the 7 seconds that the Yes round saved
    // would still be on the disk in the No round, and the last check would fail.
    DemoWithVantor();
    // Changes the block in memory alone, after MarkSaved, which is what makes the state count as
    // unsaved.
    g_DriveBlocks[0].timeout = TimeoutSecondsToTicks(7);
    caseHost.ExpectMessageBox(Question(kSaveFirst, c.answer, ui::MB_YESNOCANCEL));
    if (c.wizardShown) caseHost.ExpectWindow(kWizard, [](User& u) { u.Cancel(); });
    CNewOSWizard wizard(nullptr);
    int result = wizard.DoModal();
    EXPECT_EQ(caseHost.Verify(), "");
    // A result of 0 means the wizard was not shown at all; IDCANCEL comes from the script's own
    // Cancel inside it.
    EXPECT_EQ(result, c.wizardShown ? IDCANCEL : 0);
    EXPECT_EQ(IsChangedSinceSave(), !c.savedAfter);
    // Drops the blocks in memory and reads them from the disk again, so the timeout below is the
    // saved one. IsChangedSinceSave has to be asked before this, while the edited blocks are still
    // there.
    ResetDriveBlocks();
    CDriveBlockUser reader;
    EXPECT_EQ(g_DriveBlocks[0].timeout == TimeoutSecondsToTicks(7), c.savedAfter) << "what the disk holds";
  }
}

TEST_F(NewOsWizardTest, ARefusedRestartIsReportedAndTheRewrittenTableStays) {
  DemoWithVantor();
  // Replaces the machine with one that refuses to restart.
  platform::Machine::LoadFromText("[os]\nfamily=NT\nversion=5.1\n[shell]\nrestart=false\n", folder.Path());
  host.ExpectMessageBox({.text = kOperationError, .caption = "Vantor Setup", .icon = ui::MB_ICONERROR});
  // Starts as true so that the false expected below must have come from the wizard.
  bool restarting = true;
  RunWizard(
      [&](User& u) {
        u.Next();
        ChooseSystem(u, "Windows XP");
        u.Next();
        u.Select(IDC_NEW_OS_LIST, 1);
        u.Next();
        u.Finish();
      },
      &restarting);
  EXPECT_EQ(host.Verify(), "");
  EXPECT_FALSE(restarting);
  EXPECT_EQ(TableEntry(1).bootFlag, 0x80);
  // The block in memory has to follow the sector that Finish wrote. With a stale copy there, the
  // next save would put the old table back.
  EXPECT_EQ(g_DriveBlocks[0].mbr, disks.Sector(0, 0)) << "a later save keeps the new table";
}

TEST_F(NewOsWizardTest, TheMainWindowEndsWhenTheRestartIsTaken) {
  // Ready is not called here, because the program reads the drives itself when it runs.
  Demo(0, 0);
  Install(0);
  host.ExpectWindow("CSetupDlg", [&](User& u) {
    EXPECT_TRUE(u.Win().MenuBar().Find(ID_INSTALL_NEW_OS)->enabled);
    // The wizard opens inside this call, and its script runs to the end before the call returns.
    // The next line therefore sees the main window after the restart was taken.
    u.Menu(ID_INSTALL_NEW_OS);
    EXPECT_FALSE(u.IsOpen()) << "the program ends as on a restart";
  });
  // Three times Next takes the selections offered on the pages, from 162 through 163 and 164 to
  // the last one, where Finish restarts.
  host.ExpectWindow(kWizard, [](User& u) {
    u.Next();
    u.Next();
    u.Next();
    u.Finish();
  });
  CSetupApp app({});
  EXPECT_EQ(app.Run(), 0);
  EXPECT_EQ(host.Verify(), "");
  EXPECT_EQ(Restarts(), 1);
}

TEST_F(NewOsWizardTest, HelpNamesTheFileItCannotOpen) {
  Demo(0, 0);
  Install(0);
  // A machine whose help viewer does nothing; the program's folder stays the current one.
  platform::Machine::LoadFromText("[os]\nfamily=NT\nversion=5.1\n[shell]\nhelp=true\n", folder.Path());
  ASSERT_TRUE(platform::SetCurrentDirectory(*platform::WindowsPathOf(folder.Path())));
  // Resolved against the current directory, so this must follow the change of directory above. The
  // message is expected to show the full path.
  std::string file = platform::GetFullPathName("winvt.hlp");
  host.ExpectMessageBox({.text = "Cannot find the help file \"" + file + "\".",
                         .caption = "Vantor Setup",
                         .icon = ui::MB_ICONEXCLAMATION});
  // The boxes are listed in the order they appear: F1 brings the first, the help finder's menu
  // item the second.
  host.ExpectMessageBox({.text = "Cannot find the help file \"" + file + "\".", .caption = "Vantor Setup"});
  host.ExpectWindow("CSetupDlg", [&](User& u) {
    u.Key(ui::VK_F1);
    u.Menu(ID_HELP_FINDER);
    // With the file and a viewer there is nothing to say.
    WriteBytes(folder.Path() / "winvt.hlp", {'h', 'e', 'l', 'p'});
    // No third box is announced, so a message at this point would show up as unexpected.
    u.Key(ui::VK_F1);
    u.Close();
  });
  CSetupApp app({});
  app.Run();
  EXPECT_EQ(host.Verify(), "");
}

}  // namespace
}  // namespace vtsetup::testing
