// The first page of the wizard in a real window, pictured for people to look
// at (PROJECT_SCREENSHOT_DIR). Needs a display: skipped without one, failed
// without one under CI.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "platform/ui/backend.h"
#include "platform/ui/real_windows.h"
#include "test_support/test_support.h"
#include "wizard_fixture.h"

namespace orvando {
namespace {

namespace ui = platform::ui;
using testing::WizardTest;

constexpr unsigned kTakePicture = ui::WM_USER + 77;

TEST_F(WizardTest, FirstPageInARealWindow) {
  Install({0, 1, 2, 3, 4, 5});
  // GTK keeps its own settings in memory during tests.
  setenv("GSETTINGS_BACKEND", "memory", 0);
  REQUIRE_OR_SKIP(ui::UseRealWindows(), "no X display; run the window test under xvfb-run");
  g_ProgramFolder = "C:\\ORV\\PROG";
  const std::filesystem::path picture = test_support::ScreenshotFolder() / "orvando_initial_page.png";
  std::filesystem::remove(picture);

  bool saved = false;
  int activeId = 0;
  std::string caption;
  {
    COvwSheet sheet(0);
    sheet.CheckInstalledProducts();
    sheet.On(ui::Event::Load, [&](ui::EventArgs&) { sheet.Post(kTakePicture); });
    // The picture is taken once the sheet is on the screen: until then the
    // message comes again after what is pending (mapping, layout, drawing).
    // The deadline is only a guard.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    sheet.OnMessage(kTakePicture, [&](const ui::Message&) -> std::intptr_t {
      ui::DoEvents();
      saved = ui::SaveWindowPicture(sheet, picture.string());
      if (!saved && std::chrono::steady_clock::now() < deadline) {
        sheet.Post(kTakePicture);
        return 0;
      }
      activeId = sheet.ActivePage() ? sheet.ActivePage()->TemplateId() : 0;
      caption = sheet.Caption();
      sheet.EndModal(ui::IDCANCEL);
      return 0;
    });
    EXPECT_EQ(sheet.RunModal(), ui::IDCANCEL);
  }
  EXPECT_TRUE(saved);
  EXPECT_EQ(activeId, 131);
  EXPECT_EQ(caption, "Orvando - Initial page");
  EXPECT_TRUE(std::filesystem::exists(picture));
  EXPECT_GT(std::filesystem::file_size(picture), 1000u);
}

}  // namespace
}  // namespace orvando
