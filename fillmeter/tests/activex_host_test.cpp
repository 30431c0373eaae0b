// The control in an ActiveX site of a form, as a program shows it: created
// from the registry by the site's program identifier, painted into the site,
// ticked by the window's timer, driven by the mouse.

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <fstream>

#include "control_host.h"
#include "platform/ui/activex_host.h"
#include "platform/com/registration.h"
#include "platform/files.h"
#include "platform/machine.h"
#include "platform/ui/headless.h"
#include "platform/ui/window.h"

namespace fillmeter::testing {
namespace {

namespace fs = std::filesystem;
using namespace platform;
using platform::ui::headless::HeadlessHost;
using platform::ui::headless::User;

// Gives each test its own machine with the control's module registered, plus a form holding one
// site for it.
class ActiveXHostTest : public ::testing::Test {
 protected:
  // The order matters: the settings file must exist before the machine loads it, and the machine
  // must be loaded before registration writes to its registry. A failed ASSERT here skips the test
  // body, but TearDown still runs.
  void SetUp() override {
    // Tests run side by side in processes of their own: one machine each.
    folder_ = fs::temp_directory_path() /
              (std::string("fillmeter_activex_") + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
               "_" + std::to_string(std::random_device{}()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    std::ofstream(folder_ / "machine.ini") << "[registry]\nfile=registry.ini\n";
    Machine::Load(folder_ / "machine.ini");
    module_ = WindowsPathOf(fs::path(FILLMETER_MODULE_PATH)).value_or("");
    ASSERT_EQ(com::RegisterServerModule(module_), com::S_OK);
  }
  void TearDown() override {
    // The machine is reset before the folder it was loaded from is deleted.
    Machine::Reset();
    fs::remove_all(folder_);
  }
  static ui::WindowSpec FormWithBar() {
    ui::WindowSpec spec;
    spec.kind = ui::WindowKind::Form;
    spec.name = "FrmHost";
    spec.units = ui::Units::Twips;
    spec.clientSize = {4500, 1500};
    spec.font = {.name = "MS Sans Serif", .points = 8.25};
    spec.controls = {{.kind = ui::ControlKind::ActiveXSite,
                      .name = "ProgBar",
                      .rect = {150, 150, 3000, 300},
                      .progId = "PrjFillmeter.Fillmeter"}};
    return spec;
  }
  // Counts pure white pixels while leaving out two pixels on each side, so that light border edges
  // are not taken for caption text. A 200 x 20 picture is searched over 196 x 16 pixels; one under
  // five pixels in either direction gives 0.
  static int WhitePixels(const ui::Pixels& p) {
    int n = 0;
    for (int y = 2; y < p.height - 2; ++y)
      for (int x = 2; x < p.width - 2; ++x) n += p.At(x, y) == 0xFFFFFF;
    return n;
  }

  fs::path folder_;
  std::string module_;
};

TEST_F(ActiveXHostTest, TheSiteShowsTheControlAndItsTimerSynchronisesIt) {
  // Declared before the form so that it is destroyed after it.
  HeadlessHost host;
  ui::Window form(FormWithBar());
  auto& site = form.Get<ui::ActiveXSite>("ProgBar");
  auto bag = com::PropertyBag::FromText("CaptionVisible = False\nCaptionLeft = \"\"\nCaptionRight = \"\"\n");
  com::ActiveXHost* bar = nullptr;
  ASSERT_EQ(com::ActiveXHost::Attach(site, bag.get(), &bar), com::S_OK);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(com::ActiveXHost::Of(site), bar);

  // The script is registered before RunModal, which runs it while the form is open. An ASSERT
  // inside leaves only this lambda, not the test.
  host.ExpectWindow("FrmHost", [&](User& u) {
    ui::Pixels picture;
    site.Paint(picture);
    // 3000 twips at 15 per pixel make 200 pixels.
    ASSERT_EQ(picture.width, 200);
    EXPECT_EQ(picture.At(100, 0), 0x808080u) << "the lowered border";
    EXPECT_GT(WhitePixels(picture), 0) << "the caption stays until the synchronisation";
    // The step has to reach the first timer tick; a longer interval in the control would need a
    // larger one.
    u.Advance(std::chrono::milliseconds(600));
    site.Paint(picture);
    EXPECT_EQ(WhitePixels(picture), 0) << "the first tick applied CaptionVisible";
    // The program drives it by dispatch id; the site shows the change.
    ASSERT_EQ(com::PutProperty(bar->Object(), DISPID_Fillmeter_Value, com::Variant::I4(10)), com::S_OK);
    site.Paint(picture);
    // No time passes between the put and this paint, so the put itself must renew the picture.
    EXPECT_EQ(picture.At(30, 2), 0xC0C0C0u);
    u.Close();
  });
  form.RunModal();
  EXPECT_EQ(host.Verify(), "");
  auto saved = com::PropertyBag::Create();
  ASSERT_EQ(bar->Save(saved.get()), com::S_OK);
  // The program put a 32-bit integer, yet the saved value is a currency.
  EXPECT_EQ(saved->Get("Value")->AsCy(), Cy("10"));
  com::ActiveXHost::Detach(site);
  EXPECT_EQ(com::ActiveXHost::Of(site), nullptr);
}

TEST_F(ActiveXHostTest, AClassThatIsNotRegisteredLeavesTheSiteEmpty) {
  HeadlessHost host;
  // Undoes the registration from SetUp, so the site's program identifier no longer resolves and
  // attaching fails before any object exists.
  ASSERT_EQ(com::UnregisterServerModule(module_), com::S_OK);
  ui::Window form(FormWithBar());
  auto& site = form.Get<ui::ActiveXSite>("ProgBar");
  com::ActiveXHost* bar = nullptr;
  EXPECT_EQ(com::ActiveXHost::Attach(site, nullptr, &bar), com::CO_E_CLASSSTRING);
  EXPECT_EQ(bar, nullptr);
  EXPECT_FALSE(site.HasPainter());
}

}  // namespace
}  // namespace fillmeter::testing
