#include "wizard/copy_dialog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>

#include "build/build_dialogs.h"
#include "build/tests/orvando_fixture.h"
#include "platform/files.h"
#include "wizard/ovw_sheet.h"

namespace orvando {
namespace {

using namespace platform;
using platform::ui::headless::User;
using testing::OrvandoTest;
using testing::Pattern;

class CopyDialog : public OrvandoTest {};

TEST_F(CopyDialog, RunsToTheEndAndShowsFullBars) {
  WriteHost("c/src/A.BIN", Pattern(70000, 1));
  WriteHost("c/src/B.BIN", Pattern(5, 2));
  COvwSheet sheet(0);
  sheet.m_TitlePrefix = "Sectora";
  std::string caption, fileText, totalText, pathText;
  int fileBar = -1, fileMax = -1, totalBar = -1;
  host_.ExpectWindow("CProgressDialog", [&](User& u) {
    caption = u.Win().Caption();
    ASSERT_TRUE(u.WaitFor([&] { return u.Win().ModalDone(); }));
    fileText = u.Text(IDC_FILE_PERCENT);
    totalText = u.Text(IDC_TOTAL_PERCENT);
    pathText = u.Text(IDC_COPY_TEXT);
    fileBar = u.Get<ui::ProgressBar>(IDC_FILE_BAR).Pos();
    fileMax = u.Get<ui::ProgressBar>(IDC_FILE_BAR).Max();
    totalBar = u.Get<ui::ProgressBar>(IDC_TOTAL_BAR).Pos();
  });
  std::filesystem::create_directories(Host("c/dst"));
  // The sheet shows the build's copies, under its title prefix.
  EXPECT_EQ(ShowCopyDialog("C:\\src\\", "C:\\dst", nullptr), 1);
  EXPECT_EQ(caption, "Sectora - Copying Files");
  EXPECT_EQ(fileText, "100% file copy complete");
  // Sizes count in whole 512-byte units, so the total bar stops short of the end.
  EXPECT_EQ(totalText, " 99% total copy complete");
  EXPECT_EQ(pathText, "From:\tC:\\src\\B.BIN\nTo:\tC:\\dst\\B.BIN");
  EXPECT_EQ(fileBar, 1);
  EXPECT_EQ(fileMax, 1);
  EXPECT_EQ(totalBar, 99);
  EXPECT_EQ(ReadHostBytes("c/dst/A.BIN"), Pattern(70000, 1));
  EXPECT_EQ(host_.Verify(), "");
}

TEST_F(CopyDialog, CancelEndsTheCopyWithZero) {
  WriteHost("c/sys/ONE.BIN", Pattern(100, 1));
  WriteHost("c/sys/THREE.BIN", Pattern(100, 3));
  WriteHost("c/ORV/install.ini", "[dos.files]\r\nONE.BIN\r\nTWO.BIN\r\nTHREE.BIN\r\n");
  std::filesystem::create_directories(Host("c/ORV/dos"));
  CIniFile list("..\\install.ini", "dos.files", false);

  // The worker asks about the missing second file on its own thread; the
  // answer waits until the user has pressed Cancel in the copy dialog. The
  // box wakes nothing on the dialog's thread, which waits for it here; the
  // worker only posts to the dialog, so neither wait needs the other's
  // messages pumped. The deadlines are only guards.
  std::atomic<int> boxes{0};
  std::promise<void> boxShown, cancelPressed;
  std::shared_future<void> cancelled = cancelPressed.get_future().share();
  host_.ExpectMessageBox([&](const ui::MessageBoxRequest& r) {
    EXPECT_EQ(r.text, "Can't copy\nfrom:\tC:\\sys\\TWO.BIN\nTo:\tC:\\ORV\\dos\\TWO.BIN");
    if (boxes.fetch_add(1) == 0) boxShown.set_value();
    EXPECT_EQ(cancelled.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    return ui::IDRETRY;
  });
  bool modelessShown = false, secondPressTaken = true, cancelEnabled = true;
  std::future<void> shown = boxShown.get_future();
  host_.ExpectWindow("CProgressDialog", [&](User& u) {
    ASSERT_EQ(shown.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    u.Pump();
    ASSERT_EQ(boxes.load(), 1);
    EXPECT_TRUE(u.IsEnabled(ui::IDCANCEL));
    EXPECT_TRUE(u.Click(ui::IDCANCEL));
    cancelEnabled = u.IsEnabled(ui::IDCANCEL);
    modelessShown = host_.FindWindow("CModeLessDialog") != nullptr;
    secondPressTaken = u.Click(ui::IDCANCEL);
    cancelPressed.set_value();
  });
  CProgressDialog dialog("C:\\sys", "..\\dos", &list, "");
  EXPECT_EQ(dialog.DoModal(), 0);
  EXPECT_FALSE(cancelEnabled);
  EXPECT_TRUE(modelessShown);
  EXPECT_FALSE(secondPressTaken);
  EXPECT_EQ(host_.FindWindow("CModeLessDialog"), nullptr);
  EXPECT_EQ(boxes.load(), 1);  // the retry found the stop flag: no second box
  EXPECT_TRUE(std::filesystem::exists(Host("c/ORV/dos/ONE.BIN")));
  EXPECT_FALSE(std::filesystem::exists(Host("c/ORV/dos/TWO.BIN")));
  EXPECT_FALSE(std::filesystem::exists(Host("c/ORV/dos/THREE.BIN")));
  EXPECT_EQ(host_.Verify(), "");
}

}  // namespace
}  // namespace orvando
