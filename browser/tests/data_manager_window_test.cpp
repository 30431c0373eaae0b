// The data manager in a real window: a site chosen in "Delete a site", its
// picture written for people to look at, then Exit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "data_manager_fixture.h"
#include "forwarding_backend.h"
#include "platform/ui/backend.h"
#include "platform/ui/real_windows.h"
#include "test_support/test_support.h"

namespace zefa {
namespace {

using namespace platform::ui;

constexpr unsigned kChoose = WM_USER + 70;
constexpr unsigned kPicture = WM_USER + 71;

// The real backend; when the data manager's modal run starts, the steps of
// the session are posted to it, so they run inside that run.
class SteeringBackend : public testing::ForwardingBackend {
 public:
  using ForwardingBackend::ForwardingBackend;
  void RunModal(Window& w) override {
    if (w.Name() == "FrmUpdate" && onRun) onRun(w);
    ForwardingBackend::RunModal(w);
  }
  int MessageBox(const MessageBoxRequest& request) override {
    boxes.push_back(request.text);
    return IDOK;
  }

  std::function<void(Window&)> onRun;
  std::vector<std::string> boxes;
};

class DataManagerWindowTest : public testing::DataManagerFixture {};

TEST_F(DataManagerWindowTest, DeleteASiteInARealWindow) {
  browser_.reset();
  host_.reset();
  REQUIRE_OR_SKIP(UseRealWindows(), "no X display; run under xvfb-run to picture the data manager");
  Backend& real = RequireBackend();
  SteeringBackend backend(real);
  SetBackend(&backend);
  browser_ = std::make_unique<FrmZEFA>(ProgramFolder());

  const std::filesystem::path out = test_support::ScreenshotFolder();
  const std::string picture = (out / "zefa_data_manager.png").string();
  std::filesystem::remove(picture);
  bool chosen = false, saved = false, exited = false;
  int tries = 0;
  backend.onRun = [&](Window& w) {
    w.OnMessage(kChoose, [&](const Message&) -> std::intptr_t {
      chosen = w.UserClick(Ref("OptionUpdate", 1)) && w.UserSelect("ComboUpdateName", 1);
      w.Post(kPicture);
      return 0;
    });
    w.OnMessage(kPicture, [&](const Message&) -> std::intptr_t {
      // What the choice changed is drawn first.
      DoEvents();
      saved = SaveWindowPicture(w, picture);
      // The window may not be on the screen yet: try again a little later.
      if (!saved && ++tries < 25) {
        w.Post(kPicture);
        return 0;
      }
      exited = w.UserClick("CommandExit");
      return 0;
    });
    w.Post(kChoose);
  };
  FrmUpdate manager(*browser_);
  manager.Show(nullptr);
  // The real windows stay usable for the tests that run after this one.
  SetBackend(&real);

  EXPECT_TRUE(chosen);
  EXPECT_EQ(manager.SelName, "Birds");
  EXPECT_EQ(manager.SelURL, "birds.example");
  EXPECT_TRUE(saved) << picture;
  EXPECT_TRUE(std::filesystem::exists(picture)) << picture;
  EXPECT_TRUE(exited);
  EXPECT_EQ(backend.boxes, std::vector<std::string>{});
  // Exit refilled the browser's category selector.
  EXPECT_EQ(browser_->Form().Get<ComboBox>("ComboCategories").ListCount(), 4);
}

}  // namespace
}  // namespace zefa
