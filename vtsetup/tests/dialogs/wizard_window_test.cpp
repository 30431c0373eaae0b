// The wizard's pages, the hide-flag dialog and the inaccessible dialog in
// real windows on the display (Xvfb in the test run): a picture of each, for
// people to look at, in the screenshot folder's "vtsetup".
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "config_merge.h"
#include "detection_fixture.h"
#include "hide_flag_dlg.h"
#include "hide_records.h"
#include "inaccessible_dlg.h"
#include "menu_items.h"
#include "platform/files/volume.h"
#include "platform/ui/real_windows.h"
#include "properties_dlg.h"
#include "setup_fixture.h"
#include "wizard.h"
#include "test_support/test_support.h"

namespace vtsetup::testing {
namespace {

using fixtures::EntrySpec;

// Runs `window` modally and calls `step` with 0, 1, 2 ... on a timer, each
// time after the window had a while to draw itself, until it returns false;
// the window is ended when it has not ended itself after many steps.
class PictureRun {
 public:
  // The timer control is added here, so the run must be built before the window opens modally, and
  // it must outlive that call because the handler keeps `this`. A step may name the PictureRun it
  // belongs to, since it is first called from a tick.
  PictureRun(ui::Window& window, std::function<bool(int)> step) : window_(window), step_(std::move(step)) {
    window.AddControl({.kind = ui::ControlKind::Timer, .name = "PictureTimer", .interval = 500});
    window.On(ui::Event::Timer, "PictureTimer", [this](ui::EventArgs&) {
      ui::DoEvents();
      if (done_) return;
      // The step runs before the limit is looked at: after step 40 `n_` is 41, so a run that keeps
      // returning true gets steps 0 to 40 and ends after about 20 seconds.
      if (!step_(n_++) || n_ > 40) {
        done_ = true;
        window_.At("PictureTimer").SetEnabled(false);
        // A step may already have ended the window, for example with UserCancel; it is not ended a
        // second time.
        if (window_.IsOpen() && !window_.ModalDone()) window_.EndModal(ui::IDCANCEL);
      }
    });
  }
  // A picture of the window as it is now, under `name`.
  void Picture(const std::string& name) {
    std::string file = (test_support::ScreenshotFolder("vtsetup") / (name + ".png")).string();
    // A failed save is reported without stopping the run, and the name is still kept: `files`
    // counts the pictures tried, and ExpectPictures finds the missing one.
    EXPECT_TRUE(ui::SaveWindowPicture(window_, file)) << file;
    files.push_back(file);
  }
  std::vector<std::string> files;

 private:
  ui::Window& window_;
  std::function<bool(int)> step_;
  int n_ = 0;
  bool done_ = false;
};

// The existence test is repeated before file_size, which throws for a missing file. The limit of
// 1000 bytes catches files that exist but hold next to nothing.
void ExpectPictures(const std::vector<std::string>& files, std::size_t count) {
  EXPECT_EQ(files.size(), count);
  for (const std::string& f : files) {
    EXPECT_TRUE(std::filesystem::exists(f)) << f;
    if (std::filesystem::exists(f)) {
      EXPECT_GT(std::filesystem::file_size(f), 1000u) << f;
    }
  }
}

// Looked up anew at each call, because Next and Back change the active page and a kept reference
// would go on meaning the old one.
ui::Page& Active(CWizard& w) { return *w.ActivePage(); }

class ConfigWizardWindowTest : public SetupFixture {
 protected:
  void Load() {
    Demo(0, 0);
    // A partition whose system is not recognised, for the unrecognised-OS page.
    fixtures::DiskImage& disk = disks.Add(1, 20000);
    disk.SetTable(0, {EntrySpec{0x83, 63, 5000}});
    Install(0);
    ResetDriveBlocks();
    CDriveBlockUser reader;
    RebuildConfigurations();
    RestoreAllConfigurations();
  }
  // Returns the entry in the global table, not a copy, so a test that changes it changes the live
  // configuration. The first of two equal names wins; an unknown name throws, which fails the
  // test.
  static OSDB_ENTRY_EX& Config(const std::string& name) {
    for (std::size_t i = 0; i < g_ConfigEnd[0]; ++i)
      if (ConfigurationName(g_Configs[0][i]) == name) return g_Configs[0][i];
    throw std::runtime_error("no configuration " + name);
  }
  void TearDown() override {
    // Takes back the choice made by UseRealWindows, also after a skip or a failed assertion, so
    // that it does not carry over into the next test.
    ui::SetBackend(nullptr);
    SetupFixture::TearDown();
  }
};

// One wizard walks through the branches, and each tick notes the page on show before it acts. Nine
// ticks give nine page numbers but seven pictures, because steps 3 and 5 only work the controls
// and leave the picture to the next tick.
TEST_F(ConfigWizardWindowTest, PagesOfTheCopyImportUnrecognizedAndSplitBranches) {
  Load();
  REQUIRE_OR_SKIP(ui::UseRealWindows(), "no X display; run the window pictures under xvfb-run");
  ASSERT_EQ(LoadDiskLibrary(), RWD_SUCCESS);
  CWizard wizard(nullptr);
  std::vector<int> pages;
  PictureRun run(wizard, [&](int step) {
    pages.push_back(wizard.ActivePage()->TemplateId());
    switch (step) {
      // The result of UserNext decides whether the run goes on, so a refused move ends it early
      // and shows as a short page list.
      case 0: run.Picture("wizard_206_first_page"); return wizard.UserNext();
      case 1: run.Picture("wizard_207_existing_configuration"); return wizard.UserNext();
      case 2: run.Picture("wizard_146_name_and_password"); return wizard.UserNext();
      case 3:
        Active(wizard).UserSelect(IDC_WIZARD_PARTITIONS, 1);
        Active(wizard).UserClick(IDC_WIZARD_HIDE);
        return true;
      case 4:
        run.Picture("wizard_147_hide_flags");
        // Three steps back lead from the hide flags over the name page and the existing
        // configuration to the first page, where the next source is chosen. The import and
        // unrecognised-OS pages lie one step from it.
        wizard.UserBack();
        wizard.UserBack();
        wizard.UserBack();
        Active(wizard).UserClick(IDC_WIZARD_FROM_BOOTSECTOR);
        return wizard.UserNext();
      case 5: Active(wizard).UserSetText(IDC_WIZARD_NAME, "C:\\bootsect.bin"); return true;
      case 6:
        run.Picture("wizard_205_import");
        wizard.UserBack();
        Active(wizard).UserClick(IDC_WIZARD_FROM_UNRECOGNIZED);
        return wizard.UserNext();
      case 7:
        run.Picture("wizard_226_unrecognized_os");
        wizard.UserBack();
        Active(wizard).UserClick(IDC_WIZARD_FROM_BOOT_INI);
        return wizard.UserNext();
      case 8:
        run.Picture("wizard_208_nt_configuration");
        wizard.UserCancel();
        return false;
      default: return false;
    }
  });
  // Cancel is also the result when PictureRun ends the window itself, so this alone does not prove
  // a complete walk; the page list does.
  EXPECT_EQ(wizard.DoModal(), ui::IDCANCEL);
  EXPECT_EQ(pages,
            (std::vector<int>{IDD_WIZARD_FIRST, IDD_WIZARD_EXIST, IDD_WIZARD_END1, IDD_WIZARD_END2, IDD_WIZARD_END2,
                              IDD_WIZARD_IMPORT, IDD_WIZARD_IMPORT, IDD_WIZARD_UNRECOGNIZED, IDD_WIZARD_NT_STYLE}));
  ExpectPictures(run.files, 7);
}

TEST_F(ConfigWizardWindowTest, InvalidConfigurationsPageAndTheTwoDialogs) {
  Load();
  REQUIRE_OR_SKIP(ui::UseRealWindows(), "no X display; run the window pictures under xvfb-run");
  ASSERT_EQ(LoadDiskLibrary(), RWD_SUCCESS);
  // Win 98 with a record made for another layout, and records of a drive that is gone.
  OSDB_ENTRY_EX& win98 = Config("Win 98");
  win98.flags = 1;
  ASSERT_EQ(SaveItem(win98), 1);
  LogicalHideBytes logical;
  logical.fill(0xFF);
  ASSERT_EQ(SetItemHideRecord(win98, 0, 0x6A, logical), 1);
  // Takes the record out, flips the lowest bit of its fingerprint and stores it back. Exclusive-or
  // with 1 gives a different value whatever the old one was, and the other fields stay as they
  // were.
  HIDE_RECORD r = g_DriveBlocks[0].settings.Record(*GetItemHideRecord(win98, 0, false));
  r.fingerprint ^= 1;
  g_DriveBlocks[0].settings.SetRecord(*GetItemHideRecord(win98, 0, false), r);
  std::uint32_t lba = 1000;
  // The three records share one item key and differ in name and in `lba`, which runs 1000, 1001,
  // 1002.
  for (std::string name : {"Old Windows", "Games", "Work disk"}) {
    HideNameHead head{};
    std::copy_n(name.begin(), std::min(name.size(), head.size()), head.begin());
    ASSERT_EQ(SetHideRecord(g_DriveBlocks[0], MakeItemKey(1, 0x0ABCDEF), lba++, head, 0x6A, logical), 1);
  }

  CWizard wizard(nullptr);
  PictureRun wizardRun(wizard, [&](int step) {
    if (step == 0) {
      wizardRun.Picture("wizard_145_invalid_configurations");
      wizard.UserCancel();
    }
    return false;
  });
  wizard.StartAtPage(nullptr, IDD_WIZARD_INVALID);

  CHideFlagDlg hideFlag(nullptr);
  // Selection and picture are in separate ticks so that the window can draw the chosen partition
  // in between.
  PictureRun hideRun(hideFlag.Wnd(), [&](int step) {
    if (step == 0) {
      hideFlag.Wnd().UserSelect(IDC_HIDE_PARTITIONS, 0);
      return true;
    }
    hideRun.Picture("hide_flag_dialog");
    hideFlag.Wnd().UserClick(ui::IDCANCEL);
    return false;
  });
  hideFlag.Run(win98, "Win 98");

  CInaccessibleDlg inaccessible(nullptr);
  PictureRun inaccessibleRun(inaccessible.Wnd(), [&](int) {
    inaccessibleRun.Picture("inaccessible_configurations");
    inaccessible.Wnd().UserClick(ui::IDCANCEL);
    return false;
  });
  inaccessible.DoModal();

  CPropertiesDlg properties(nullptr);
  PictureRun propertiesRun(properties.Wnd(), [&](int step) {
    if (step == 0) {
      properties.Wnd().UserSelect(IDC_PROPERTIES_PARTITIONS, 1);
      properties.Wnd().UserClick(IDC_PROPERTIES_UNHIDE);
      return true;
    }
    propertiesRun.Picture("properties_with_hide_flags");
    properties.Wnd().UserClick(ui::IDCANCEL);
    return false;
  });
  properties.Run(Config("Win XP"));

  // Counted after all four windows have run, so a missing picture of one does not keep the others
  // from being taken.
  ExpectPictures(wizardRun.files, 1);
  ExpectPictures(hideRun.files, 1);
  ExpectPictures(inaccessibleRun.files, 1);
  ExpectPictures(propertiesRun.files, 1);
}

// The boot.ini page needs a partition with a drive letter, which the disks in
// memory cannot give: a disk image on a machine that letters its partition.
class ConfigWizardBootIniWindowTest : public DetectionTest {
 protected:
  void TearDown() override {
    ui::SetBackend(nullptr);
    platform::ResetVolumes();
    ResetDriveBlocks();
    DetectionTest::TearDown();
  }
};

TEST_F(ConfigWizardBootIniWindowTest, BootMenuPage) {
  REQUIRE_TOOLS(fixtures::kFatTools);
  const std::string bootIni =
      "[boot loader]\r\ntimeout=30\r\ndefault=multi(0)disk(0)rdisk(0)partition(1)\\WINDOWS\r\n"
      "[operating systems]\r\n"
      "multi(0)disk(0)rdisk(0)partition(1)\\WINDOWS=\"Microsoft Windows XP Professional\" /fastdetect\r\n"
      "multi(0)disk(0)rdisk(0)partition(1)\\WINNT=\"Microsoft Windows 2000 Professional\" /fastdetect\r\n"
      "C:\\=\"Recovery Console\"\r\n";
  ASSERT_TRUE(fixtures::MakeFatImage(
      Temp("xp.img"), 16, 32768,
      {{"NTLDR", fixtures::FileOf(1000), "2001-03-01 10:00"}, {"BOOT.INI", fixtures::TextFile(bootIni)}}));
  // 63 sectors before the partition, its own 32768 and 2000 spare ones make 34831; the partition
  // ends at sector 32830.
  fixtures::DiskImage disk(63 + 32768 + 2000);
  disk.SetTable(0, {EntrySpec{0x06, 63, 32768, true}});
  ASSERT_TRUE(disk.PlaceFile(63, Temp("xp.img")));
  // Sector 63 is the boot sector of the placed file system. It is changed after PlaceFile, which
  // would overwrite it, and before Save, which writes the image out.
  platform::Bytes boot = disk.Sector(63);
  ClearBootCode(boot);
  PutText(boot, 0x180, "NTLDR");
  ASSERT_TRUE(disk.Save(Temp("disk0.img")));
  LoadMachine("[os]\nfamily=NT\nversion=5.1\n[disks]\n0x80=disk0.img\n[drives]\nC=c\nD=partition:0x80:63\n");
  ResetDriveBlocks();
  CDriveBlockUser reader;
  RebuildConfigurations();
  RestoreAllConfigurations();
  REQUIRE_OR_SKIP(ui::UseRealWindows(), "no X display; run the window pictures under xvfb-run");
  CWizard wizard(nullptr);
  PictureRun run(wizard, [&](int step) {
    // Opens on the page before the menu and moves on with Next; were that refused, the run would
    // end without a picture and the count below would fail.
    if (step == 0) return wizard.UserNext();
    run.Picture("wizard_210_boot_ini_menu");
    wizard.UserCancel();
    return false;
  });
  EXPECT_EQ(wizard.StartAtPage(nullptr, IDD_WIZARD_NT_STYLE), ui::IDCANCEL);
  ExpectPictures(run.files, 1);
}

}  // namespace
}  // namespace vtsetup::testing
