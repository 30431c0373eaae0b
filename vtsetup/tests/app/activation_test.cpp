// The activation and deactivation dialogs over drives in memory: which drive
// can be chosen, which boxes enable clearing the boot menus, and what reaches
// the disks when removal succeeds or fails.
#include <gtest/gtest.h>

#include "activation.h"
#include "setup_fixture.h"

namespace vtsetup::testing {
namespace {

using ui::IDOK;

// A test sets up the disks first and then calls ReadDrives, which fills g_DriveBlocks for the
// dialogs; a later change on a disk shows there after another call.
class ActivationTest : public SetupFixture {
 protected:
  // The blocks as the main dialog would have them.
  void ReadDrives() {
    ResetDriveBlocks();
    if (!IsDiskLibraryLoaded()) {
      ASSERT_EQ(LoadDiskLibrary(), RWD_SUCCESS);
    }
    reader_.emplace();
  }
  // Reads the drives again, so the answer after a dialog comes from the disks and not from blocks
  // the dialog left in memory.
  bool VantorOnDisk(int d) {
    ReadDrives();
    return IsVantorInstalled(g_DriveBlocks[static_cast<std::size_t>(d)]);
  }
  std::optional<CDriveBlockUser> reader_;
};

TEST_F(ActivationTest, OnlyADriveWithoutVantorCanBeChosen) {
  Demo(0, 0);
  Demo(1, 1);
  Install(1);
  ReadDrives();
  CActivateDlg dlg(nullptr);
  // The script is handed over before DoModal because it runs while DoModal does; its last
  // double-click is what makes DoModal return IDOK.
  host.ExpectWindow("CActivateDlg", [&](User& u) {
    auto& list = u.Get<ui::ListView>(IDC_ACTIVATE_LIST);
    ASSERT_EQ(list.ItemCount(), 2);
    EXPECT_EQ(list.ItemText(0), "0");
    EXPECT_EQ(list.ItemText(0, 2), "Inactive");
    EXPECT_EQ(list.ItemText(1, 2), "Active");
    EXPECT_NE(list.ItemText(0, 1).find(" MB"), std::string::npos) << list.ItemText(0, 1);
    EXPECT_TRUE(u.IsEnabled(IDOK));
    u.Select(IDC_ACTIVATE_LIST, 1);
    EXPECT_FALSE(u.IsEnabled(IDOK));
    u.DoubleClick(IDC_ACTIVATE_LIST, 1);
    EXPECT_TRUE(u.IsOpen()) << "a drive with Vantor is not taken";
    u.Select(IDC_ACTIVATE_LIST, 0);
    u.DoubleClick(IDC_ACTIVATE_LIST, 0);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.m_nDriveIndex, 0);
  EXPECT_EQ(host.Verify(), "");
}

TEST_F(ActivationTest, OneDriveIsConfirmedAndRemoved) {
  Demo(0, 0);
  Install(0);
  ReadDrives();
  {
    CDeactivateDlg dlg(nullptr);
    host.ExpectWindow("CDeactivateDlg", [&](User& u) {
      EXPECT_EQ(u.Text(IDC_DEACTIVATE_TEXT), "Confirm Vantor disactivation on hard drive 0");
      u.Click(ID_DISACTIVATE);
    });
    EXPECT_EQ(dlg.DoModal(), ID_DISACTIVATE);
  }
  EXPECT_EQ(host.Verify(), "");
  EXPECT_FALSE(VantorOnDisk(0));
}

TEST_F(ActivationTest, FailedRemovalIsReportedAndTheDialogStillCloses) {
  Demo(0, 0);
  Install(0);
  ReadDrives();
  disks.FailWrite(0, 0);
  // Forgets the writes of Install, so that WrittenSectors below lists what the dialog itself
  // wrote.
  disks.ClearTransfers();
  {
    CDeactivateDlg dlg(nullptr);
    host.ExpectWindow("CDeactivateDlg", [&](User& u) {
      u.Check(IDC_CLEAR_ALL_MENUS);
      u.Click(ID_DISACTIVATE);
    });
    host.ExpectMessageBox(ui::headless::MessageBoxAnswer{.text = "Error has occured during operation.",
                                                         .caption = "Vantor Setup",
                                                         .icon = ui::MB_ICONERROR});
    // The result names the button pressed, not the outcome: it is ID_DISACTIVATE here as after a
    // removal that worked.
    EXPECT_EQ(dlg.DoModal(), ID_DISACTIVATE);
  }
  EXPECT_EQ(host.Verify(), "");
  for (std::uint32_t lba : disks.WrittenSectors(0))
    EXPECT_NE(lba, MENU_SECTOR) << "the boot menu is not cleared after a failed removal";
  disks.ClearFaults();
  EXPECT_TRUE(VantorOnDisk(0));
}

TEST_F(ActivationTest, SeveralDrivesAreChosenOneByOne) {
  Demo(0, 0);
  Demo(1, 1);
  Install(0);
  Install(1);
  ReadDrives();
  {
    CDeactivateDlg one(nullptr);
    EXPECT_EQ(one.DoModal(), -1) << "more than one drive carries Vantor";
  }
  CDeactivateDrivesDlg dlg(nullptr);
  host.ExpectWindow("CDeactivateDrivesDlg", [&](User& u) {
    EXPECT_EQ(u.Text(IDC_DRIVE_BOX_FIRST).rfind("Drive 0, Size ", 0), 0u) << u.Text(IDC_DRIVE_BOX_FIRST);
    EXPECT_EQ(u.Text(IDC_DRIVE_BOX_FIRST + 1).rfind("Drive 1, Size ", 0), 0u);
    EXPECT_FALSE(u.IsVisible(IDC_DRIVE_BOX_FIRST + 2));
    EXPECT_FALSE(u.IsEnabled(IDC_CLEAR_ALL_MENUS));
    u.Check(IDC_DRIVE_BOX_FIRST);
    // Clearing the menus needs a tick for both drives that carry Vantor: one of two leaves the box
    // disabled, two of two enable it, and taking drive 1 off again disables it and also removes
    // its own tick.
    EXPECT_FALSE(u.IsEnabled(IDC_CLEAR_ALL_MENUS));
    u.Check(IDC_DRIVE_BOX_FIRST + 1);
    EXPECT_TRUE(u.IsEnabled(IDC_CLEAR_ALL_MENUS));
    u.Check(IDC_CLEAR_ALL_MENUS);
    u.Check(IDC_DRIVE_BOX_FIRST + 1, false);
    EXPECT_FALSE(u.IsEnabled(IDC_CLEAR_ALL_MENUS));
    EXPECT_EQ(u.Get<ui::CheckBox>(IDC_CLEAR_ALL_MENUS).Value(), 0);
    // Only drive 1 is taken off.
    u.Check(IDC_DRIVE_BOX_FIRST, false);
    u.Check(IDC_DRIVE_BOX_FIRST + 1);
    u.Click(IDOK);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.m_BoxDrive[0], 0);
  // m_BoxDrive maps a box to its drive: box 0 to drive 0, while box 2, hidden above, has no drive.
  EXPECT_EQ(dlg.m_BoxDrive[2], NO_DRIVE_BOX);
  EXPECT_EQ(host.Verify(), "");
  EXPECT_TRUE(VantorOnDisk(0));
  EXPECT_FALSE(VantorOnDisk(1));
}

// A drive the program never writes (here write-protected ones) is neither
// offered for activation nor for removal: the warning at start said why.
TEST_F(ActivationTest, ADriveThatIsNeverWrittenIsNotOffered) {
  // Drives 0 and 1 are without Vantor, 2 and 3 carry it; 1 and 2 are then write-protected. That
  // leaves drive 0 to activate and drive 3 to remove. Install must come before SetReadOnly, since
  // it has to write to drive 2.
  Demo(0, 0);
  Demo(1, 1);
  Demo(2, 1);
  Demo(3, 1);
  Install(2);
  Install(3);
  disks.SetReadOnly(1);
  disks.SetReadOnly(2);
  // ReadDrives does not call LoadDiskLibrary while the library is loaded, so an earlier load would
  // hide the new write protection.
  UnloadDiskLibrary();  // the drives are asked again
  ReadDrives();
  disks.ClearTransfers();
  {
    CActivateDlg dlg(nullptr);
    host.ExpectWindow("CActivateDlg", [&](User& u) {
      ASSERT_EQ(u.Get<ui::ListView>(IDC_ACTIVATE_LIST).ItemCount(), 4);
      EXPECT_TRUE(u.IsEnabled(IDOK));
      u.Select(IDC_ACTIVATE_LIST, 1);
      EXPECT_FALSE(u.IsEnabled(IDOK)) << "drive 1 is never written";
      u.DoubleClick(IDC_ACTIVATE_LIST, 1);
      EXPECT_TRUE(u.IsOpen());
      u.Click(ui::IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), ui::IDCANCEL);
  }
  CDeactivateDlg dlg(nullptr);
  host.ExpectWindow("CDeactivateDlg", [&](User& u) {
    // Two usable drives would make this dialog return -1, so the text also shows that drive 2 is
    // not counted.
    EXPECT_EQ(u.Text(IDC_DEACTIVATE_TEXT), "Confirm Vantor disactivation on hard drive 3")
        << "drive 2 carries Vantor too, but is never written";
    u.Click(ID_DEACTIVATE_CANCEL);
  });
  EXPECT_EQ(dlg.DoModal(), ID_DEACTIVATE_CANCEL);
  EXPECT_EQ(host.Verify(), "");
  EXPECT_TRUE(disks.WrittenSectors(2).empty());
}

// Clearing every boot menu passes over a drive that is never written and holds none.
TEST_F(ActivationTest, ClearingAllMenusIsNotFailedByADriveLeftAlone) {
  Demo(0, 0);
  disks.Add(1).SetTable(0, {fixtures::EntrySpec{0xEE, 1, 19999}});  // a GPT disk
  Install(0);
  ReadDrives();
  disks.ClearTransfers();
  CDeactivateDlg dlg(nullptr);
  host.ExpectWindow("CDeactivateDlg", [&](User& u) {
    // This box sends the clearing over the other drives too; no message box is expected, so
    // passing over drive 1 must not count as a failure.
    u.Check(IDC_CLEAR_ALL_MENUS);
    u.Click(ID_DISACTIVATE);
  });
  EXPECT_EQ(dlg.DoModal(), ID_DISACTIVATE);
  EXPECT_EQ(host.Verify(), "");
  EXPECT_TRUE(disks.WrittenSectors(1).empty());
  EXPECT_FALSE(VantorOnDisk(0));
}

}  // namespace
}  // namespace vtsetup::testing
