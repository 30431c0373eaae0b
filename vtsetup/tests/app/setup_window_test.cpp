// The main dialog in a real window on the display (Xvfb in the test run):
// pictures of both views for people to look at.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/ui/real_windows.h"
#include "setup_app.h"
#include "setup_dlg.h"
#include "setup_fixture.h"
#include "setup_resources.h"
#include "test_support/test_support.h"

namespace vtsetup::testing {
namespace {

class SetupWindowTest : public SetupFixture {};

TEST_F(SetupWindowTest, MainDialogInARealWindow) {
  Demo(0, 0);
  Demo(1, 1);
  Install(0);
  REQUIRE_OR_SKIP(ui::UseRealWindows(), "no X display; run the window pictures under xvfb-run");
  ASSERT_EQ(LoadDiskLibrary(), RWD_SUCCESS);
  CSetupApp app({});
  app.m_nViewMode = 1;
  std::vector<std::string> pictures;
  bool twoListsShown = false;
  bool oneListShown = false;
  {
    CSetupDlg dlg(app);
    ui::Window& wnd = dlg.Wnd();
    int step = 0;
    wnd.AddControl({.kind = ui::ControlKind::Timer, .name = "PictureTimer", .interval = 700});
    wnd.On(ui::Event::Timer, "PictureTimer", [&](ui::EventArgs&) {
      ui::DoEvents();
      if (step == 0) {
        twoListsShown = wnd.At(IDC_MENU_LIST).Visible() && wnd.Get<ui::ListView>(IDC_MENU_LIST).ItemCount() > 0;
        // A window the user cannot resize keeps its designed width, menu bar or not.
        EXPECT_EQ(wnd.ClientSize().width, SetupDialogSpec().clientSize.width);
        pictures.push_back((test_support::ScreenshotFolder() / "vtsetup_main_dialog.png").string());
        EXPECT_TRUE(ui::SaveWindowPicture(wnd, pictures.back()));
        wnd.UserClick(IDC_SWITCH_VIEW);
      } else if (step == 1) {
        oneListShown = wnd.At(IDC_CONFIG_LIST).Visible();
        pictures.push_back((test_support::ScreenshotFolder() / "vtsetup_main_dialog_boot_menu_only.png").string());
        EXPECT_TRUE(ui::SaveWindowPicture(wnd, pictures.back()));
        wnd.UserClose();
      } else {
        wnd.EndModal(ui::IDCANCEL);  // the close did not end it: leave instead of hanging
      }
      ++step;
    });
    dlg.DoModal();
  }
  ui::SetBackend(nullptr);
  EXPECT_TRUE(twoListsShown);
  EXPECT_TRUE(oneListShown);
  ASSERT_EQ(pictures.size(), 2u);
  for (const std::string& p : pictures) {
    EXPECT_TRUE(std::filesystem::exists(p)) << p;
    EXPECT_GT(std::filesystem::file_size(p), 1000u) << p;
  }
  EXPECT_EQ(app.m_nViewMode, 0);
}

}  // namespace
}  // namespace vtsetup::testing
