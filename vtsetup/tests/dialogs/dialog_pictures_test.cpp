// The new-OS wizard, the options sheet, the password list and the properties
// in real windows on the display (Xvfb in the test run): a picture of each
// page for people to look at, in the screenshot folder's "vtsetup".
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "config_merge.h"
#include "menu_items.h"
#include "new_os_wizard.h"
#include "options_dlg.h"
#include "password_dlgs.h"
#include "password_seal.h"
#include "platform/ui/real_windows.h"
#include "properties_dlg.h"
#include "setup_fixture.h"
#include "setup_resources.h"
#include "test_support/test_support.h"

namespace vtsetup::testing {
namespace {

class DialogPicturesTest : public SetupFixture {
 protected:
  void SetUp() override {
    SetupFixture::SetUp();
    if (IsSkipped()) return;
    Demo(0, 0);
    Demo(1, 1);
    Install(0);
    Install(1);
    REQUIRE_OR_SKIP(ui::UseRealWindows(), "no X display; run the window pictures under xvfb-run");
    ASSERT_EQ(LoadDiskLibrary(), RWD_SUCCESS);
    ResetDriveBlocks();
    CDriveBlockUser reader;
    RebuildConfigurations();
    RestoreAllConfigurations();
    MarkSaved();
  }
  void TearDown() override {
    ui::SetBackend(nullptr);
    SetupFixture::TearDown();
  }

  // Shows `window` modally; each tick of a timer takes the picture of what
  // is shown under the next name and then runs that step's action. The run
  // ends after the last step.
  struct Step {
    std::string picture;  // "" for none
    std::function<void()> action;
  };
  void Run(ui::Window& window, std::vector<Step> steps, const std::function<int()>& run) {
    std::size_t next = 0;
    window.AddControl({.kind = ui::ControlKind::Timer, .name = "PictureTimer", .interval = 500});
    window.On(ui::Event::Timer, "PictureTimer", [&](ui::EventArgs&) {
      ui::DoEvents();
      if (next == steps.size()) {
        window.EndModal(ui::IDCANCEL);  // the last action did not end it: leave instead of hanging
        return;
      }
      Step& step = steps[next++];
      if (!step.picture.empty()) {
        std::string path = (test_support::ScreenshotFolder("vtsetup") / (step.picture + ".png")).string();
        EXPECT_TRUE(ui::SaveWindowPicture(window, path)) << path;
        pictures_.push_back(path);
      }
      if (step.action) step.action();
      if (auto* sheet = dynamic_cast<ui::PropertySheet*>(&window)) sheet->RunPendingPresses();
    });
    run();
  }
  void ExpectPictures(std::size_t count) {
    EXPECT_EQ(pictures_.size(), count);
    for (const std::string& p : pictures_) {
      EXPECT_TRUE(std::filesystem::exists(p)) << p;
      if (std::filesystem::exists(p)) {
        EXPECT_GT(std::filesystem::file_size(p), 2000u) << p;
      }
    }
  }
  std::vector<std::string> pictures_;
};

TEST_F(DialogPicturesTest, EachPageOfTheNewOsWizard) {
  std::vector<int> seen;
  {
    CNewOSWizard wizard(nullptr);
    auto page = [&wizard]() -> ui::Page& { return *wizard.ActivePage(); };
    auto note = [&] { seen.push_back(page().TemplateId()); };
    Run(wizard,
        {{"new_os_162_media",
          [&] {
            note();
            wizard.UserNext();
          }},
         {"new_os_163_system",
          [&] {
            note();
            page().UserSelect(IDC_NEW_OS_LIST, 2);
            wizard.UserNext();
          }},
         {"new_os_164_target",
          [&] {
            note();
            wizard.UserNext();
          }},
         {"new_os_166_cdrom",
          [&] {
            note();
            wizard.UserBack();
            wizard.UserBack();
            wizard.UserBack();
            page().UserClick(IDC_MEDIA_FLOPPY);
            wizard.UserNext();
            page().UserSelect(IDC_NEW_OS_LIST, 8);  // Linux
            wizard.UserNext();
          }},
         {"new_os_165_floppy",
          [&] {
            note();
            wizard.UserCancel();
          }}},
        [&] { return wizard.DoModal(); });
  }
  // No partition of the second drive suits a system of drive 0.
  g_Partitions[0].Clear();
  {
    CNewOSWizard wizard(nullptr);
    auto page = [&wizard]() -> ui::Page& { return *wizard.ActivePage(); };
    Run(wizard,
        {{"", [&] { wizard.UserNext(); }},
         {"",
          [&] {
            page().UserSelect(IDC_NEW_OS_LIST, 0);
            wizard.UserNext();
          }},
         {"new_os_167_no_partition",
          [&] {
            seen.push_back(page().TemplateId());
            wizard.UserCancel();
          }}},
        [&] { return wizard.DoModal(); });
  }
  EXPECT_EQ(seen, (std::vector<int>{162, 163, 164, 166, 165, 167}));
  ExpectPictures(6);
}

TEST_F(DialogPicturesTest, TheOptionsSheetWithAPagePerDrive) {
  bool secondFilled = false;
  {
    COptionsSheet sheet(IDS_OPTIONS_CAPTION, nullptr);
    Run(sheet,
        {{"options_drive_0", [&] { sheet.UserSelectTab(1); }},
         {"options_drive_1",
          [&] {
            ui::Page& page = sheet.PageAt(1);
            secondFilled = sheet.ActiveIndex() == 1 && page.Initialised() &&
                           page.Get<ui::ComboBox>(IDC_DEFAULT_ITEM).ListCount() > 1;
            sheet.UserCancel();
          }}},
        [&] { return sheet.RunModal(); });
  }
  EXPECT_TRUE(secondFilled) << "the second drive's page shows its options";
  ExpectPictures(2);
}

TEST_F(DialogPicturesTest, ThePasswordListAndTheProperties) {
  auto config = [](const std::string& name) -> OSDB_ENTRY_EX& {
    for (std::size_t i = 0; i < g_ConfigEnd[0]; ++i)
      if (ConfigurationName(g_Configs[0][i]) == name) return g_Configs[0][i];
    throw std::runtime_error("no configuration " + name);
  };
  // One item with a password, so that both locks show.
  OSDB_ENTRY_EX& xp = config("Win XP");
  ASSERT_TRUE(SetItemPassword(xp, LoadProtectedBytes(xp), "pw"));
  ASSERT_EQ(SaveItem(xp), 1);
  {
    CPasswordSettingDlg dlg(nullptr);
    Run(dlg.Wnd(), {{"password_setting", [&] { dlg.Wnd().UserClick(ui::IDCANCEL); }}}, [&] { return dlg.DoModal(); });
  }
  {
    CPropertiesDlg dlg(nullptr);
    Run(dlg.Wnd(), {{"properties", [&] { dlg.Wnd().UserClick(ui::IDCANCEL); }}},
        [&] { return dlg.Run(config("Win 98")); });
  }
  // A name of blanks only: OK cannot be pressed.
  OSDB_ENTRY_EX& blank = config("Win 98");
  blank.name.fill(' ');
  ASSERT_EQ(SaveItem(blank), 1);
  {
    CPropertiesDlg dlg(nullptr);
    Run(dlg.Wnd(), {{"properties_blank_name", [&] { dlg.Wnd().UserClick(ui::IDCANCEL); }}},
        [&] { return dlg.Run(blank); });
  }
  ExpectPictures(3);
}

}  // namespace
}  // namespace vtsetup::testing
