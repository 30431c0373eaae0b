// The about box: a form of the forms runtime, loaded fresh by each AboutBox
// call and centred on the screen.

#include <gtest/gtest.h>

#include "control_host.h"
#include "frm_about.h"
#include "platform/ui/headless.h"

namespace fillmeter::testing {
namespace {

using platform::ui::headless::HeadlessHost;
using platform::ui::headless::User;

// The tests run the about box on a headless host with a fixed 800 x 600 screen, which makes the
// centred position a known number. A script is queued under the window's name before the form is
// shown; it then plays the user, checks the form and presses the button that ends the modal run.
// Verify afterwards reports expectations that were not met.
HeadlessHost::Options Screen800x600() {
  HeadlessHost::Options options;
  options.screen = {800, 600};
  return options;
}

TEST(FrmAbout, EachAboutBoxShowsANewlyLoadedCentredForm) {
  HeadlessHost host(Screen800x600());
  int shown = 0;
  auto script = [&](User& u) {
    ++shown;
    EXPECT_EQ(u.Win().Caption(), std::string(28, ' ') + "About");
    EXPECT_EQ(u.Text("Label1"), "FM Progress Bar");
    EXPECT_EQ(u.Text("Label2"), "Version 1.0");
    EXPECT_EQ(u.Text("Frame1"), "Support / Orders");
    EXPECT_EQ(u.Text("Command1"), "Ok");
    EXPECT_EQ(u.Win().ClientSize(), (platform::ui::Size{4035, 2520}));
    // 12000 x 9000 twips: left 3937, top 3052 twips.
    EXPECT_EQ(u.Win().ScreenOrigin(), (platform::ui::Point{262, 203}));
    const auto& logo = u.Get<platform::ui::StaticPicture>("Picture2").Picture();
    ASSERT_TRUE(logo.pixels);
    EXPECT_EQ(logo.pixels->width, 72);
    EXPECT_EQ(logo.pixels->height, 38);
    EXPECT_TRUE(u.Click("Command1"));
  };
  // Queued twice, one script for each AboutBox call below.
  host.ExpectWindow("frmAbout", script);
  host.ExpectWindow("frmAbout", script);
  HostedControl h;
  // Starts as a number so that the later IsEmpty check proves the call cleared it.
  Variant result = Variant::I4(1);
  EXPECT_EQ(CallMethod(h.control.get(), DISPID_Fillmeter_AboutBox, {}, &result), S_OK);
  EXPECT_TRUE(result.IsEmpty());
  EXPECT_EQ(CallMethod(h.control.get(), DISPID_Fillmeter_AboutBox, {}), S_OK);
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(host.Verify(), "");
}

TEST(FrmAbout, TheLoadStepPlacesTheFormByItsOuterSize) {
  HeadlessHost host(Screen800x600());
  FrmAbout about;
  host.ExpectWindow("frmAbout", [](User& u) { u.Click("Command1"); });
  about.Form().RunModal();
  // In twips. Centring the 4035 wide client area alone would give (12000 - 4035) / 2 = 3982, so
  // 3937 shows that the frame is counted.
  EXPECT_EQ(about.Left(), 3937);
  EXPECT_EQ(about.Top(), 3052);
  EXPECT_FALSE(about.Form().IsOpen());
  EXPECT_EQ(host.Verify(), "");
}

// No HeadlessHost is created here, so the call has nothing to show the form on.
TEST(FrmAbout, AHostWithoutAFormsRuntimeGetsAFailure) {
  HostedControl h;
  EXPECT_EQ(CallMethod(h.control.get(), DISPID_Fillmeter_AboutBox, {}), E_FAIL);
}

}  // namespace
}  // namespace fillmeter::testing
