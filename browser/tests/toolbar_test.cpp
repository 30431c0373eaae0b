// The toolbar: what each button does to the navigation state, the buttons and
// the browser, which buttons click, and the two roads out of the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "frm_zefa.h"
#include "settings.h"
#include "site_database.h"
#include "zefa_fixture.h"

namespace zefa {
namespace {

using namespace platform::ui;
using headless::User;

class ToolbarTest : public testing::ZefaFixture {
 protected:
  void SetUp() override {
    ZefaFixture::SetUp();
    // The base SetUp has to come first because db_ is used here. The row is in place before a test
    // builds its FrmZEFA.
    db_->AddRows(table::PW, {{"zefa"}});
  }
  std::string Click() const { return ProgramFolder() + "\\click.wav"; }
  std::string DoorSlam() const { return ProgramFolder() + "\\doorslam.wav"; }
};

// Clicks each button once in a single window, from the same starting state each time, and compares
// the request, sound, timer, flags, buttons and caption with the button's row.
TEST_F(ToolbarTest, EachButtonSetsItsOriginsButtonsAndRequest) {
  // Flags in the order FromList, FromLink, GoingBack, GoingForward, GoingHome, URLEntered;
  // before each click all of them are set and every button is on.
  struct Row {
    const char* button;
    // The whole text the fake browser records for the click.
    std::string request;
    bool clicks;
    std::array<bool, 6> flags;
    // Buttons from the switched list that must be off after the click. The others in that list
    // must still be on, so an empty list means that none went off.
    std::vector<std::string> offAfter;
  };
  // For buttons that leave the flags alone: the same six values that are set before the click.
  const std::array<bool, 6> kept{true, true, true, true, true, true};
  const Row rows[] = {
      {"PictureBack", "GoBack", true, {false, false, true, false, false, false}, {"PictureSave", "PictureFav"}},
      {"PictureFwd", "GoForward", true, {false, false, false, true, false, false}, {"PictureSave", "PictureFav"}},
      {"PictureStop", "Stop", true, kept, {"PictureStop"}},
      {"PictureRefresh", "Refresh", true, {false, false, false, false, false, false}, {}},
      {"PictureHome",
       "Navigate " + HomePageURL(),
       false,
       {true, false, false, false, true, false},
       {"PictureHome", "PictureFav", "PictureSave"}},
      {"PicturePrn", "Print without prompt", true, kept, {}},
      {"PictureHelp", "Navigate " + HelpPageURL(), true, kept, {}},
      {"PictureZefa", "Navigate " + InfoSiteURL(), false, kept, {}},
      {"PictureLogo", "Navigate " + ShopPageURL(), false, kept, {"PictureFav"}},
  };
  const char* switched[] = {"PictureBack", "PictureFwd", "PictureStop", "PictureRefresh",
                            "PictureHome", "PictureFav", "PictureSave"};
  FrmZEFA frm(ProgramFolder());
  RunWindow(frm, [&](User& u) {
    headless::FakeBrowser& browser = u.Browser("ZefaBrowser");
    // A load is already pending when the window opens; finishing it first keeps its effects out of
    // the first row.
    ASSERT_TRUE(browser.LoadPending());
    for (const Row& r : rows) {
      // The rows share one window, so what the row before left behind is undone here. PictureStop,
      // for one, switches itself off and would spoil the next row's check.
      for (const char* b : switched) frm.SetButton(b, true);
      frm.FromList = frm.FromLink = frm.GoingBack = frm.GoingForward = frm.GoingHome = frm.URLEntered = true;
      frm.Form().SetCaption("ZEFA - page");
      // With the timer off and the sounds cleared, an enabled timer or a played sound afterwards
      // comes from this row's click.
      frm.Form().Get<Timer>("SoundTimer").SetEnabled(false);
      sounds_->Clear();
      // Requests pile up over the rows, so the click is judged by the growth: exactly one more.
      const std::size_t before = browser.Requests().size();

      // A failed ASSERT returns from the lambda only: the remaining rows are skipped, but
      // RunWindow still gets control back.
      ASSERT_TRUE(u.Click(r.button)) << r.button;

      ASSERT_EQ(browser.Requests().size(), before + 1) << r.button;
      EXPECT_EQ(browser.Requests().back(), r.request) << r.button;
      EXPECT_EQ(sounds_->Played(), r.clicks ? std::vector<std::string>{Click()} : std::vector<std::string>{})
          << r.button;
      EXPECT_EQ(frm.Form().Get<Timer>("SoundTimer").Enabled(), r.clicks) << r.button;
      const std::array<bool, 6> flags{frm.FromList,     frm.FromLink,  frm.GoingBack,
                                      frm.GoingForward, frm.GoingHome, frm.URLEntered};
      EXPECT_EQ(flags, r.flags) << r.button;
      for (const char* b : switched) {
        const bool off = std::find(r.offAfter.begin(), r.offAfter.end(), b) != r.offAfter.end();
        EXPECT_EQ(u.IsEnabled(b), !off) << r.button << " leaves " << b;
      }
      EXPECT_EQ(frm.Form().Caption(), std::string(r.button) == "PictureRefresh" ? "ZEFA" : "ZEFA - page");
      // Finishes whatever load the click began, so that it cannot complete in the middle of the
      // next row.
      browser.LoadAllPending();
    }
    // Help shows its pressed picture only while it clicks; the address is the help page's.
    EXPECT_EQ(frm.Form().Get<PictureButton>("PictureHelp").Picture().file, ProgramFolder() + "\\help.gif");
  });
}

TEST_F(ToolbarTest, QuitSlamsTheDoorAndAClickInTheLastSecondEndsHalfASecondAfterIt) {
  FrmZEFA frm(ProgramFolder());
  RunWindow(frm, [&](User& u) {
    // The Quit picture follows the mouse button.
    u.Mouse(Event::MouseDown, "PictureQuit", {5, 5});
    EXPECT_EQ(frm.Form().Get<PictureButton>("PictureQuit").Picture().file, ProgramFolder() + "\\quit1.gif");
    u.Mouse(Event::MouseUp, "PictureQuit", {5, 5});
    EXPECT_EQ(frm.Form().Get<PictureButton>("PictureQuit").Picture().file, ProgramFolder() + "\\quit.gif");

    sounds_->Clear();
    ASSERT_TRUE(u.Click("PictureQuit"));
    EXPECT_EQ(sounds_->Played(), std::vector<std::string>{DoorSlam()});
    EXPECT_EQ(PolicyValue(), -1) << "absent before, absent after";
    u.Advance(std::chrono::milliseconds(600));
    // A click while quitting starts the 500 ms sound timer, and the program ends when that runs
    // out: 600 + 500 = 1100 ms after Quit was clicked.
    ASSERT_TRUE(u.Click("PicturePrn"));  // the window still works
    EXPECT_EQ(sounds_->Played(), (std::vector<std::string>{DoorSlam(), Click()}));
    // Stopping at 499 ms and then adding 1 pins the end to the exact millisecond.
    u.Advance(std::chrono::milliseconds(499));
    u.Pump();
    EXPECT_TRUE(u.IsOpen());
    u.Advance(std::chrono::milliseconds(1));
    u.Pump();
    EXPECT_FALSE(u.IsOpen());
  });
  // The program ended without the unload steps: the door slammed once.
  EXPECT_EQ(sounds_->Played(), (std::vector<std::string>{DoorSlam(), Click()}));
}

TEST_F(ToolbarTest, ClosingTheWindowRunsTheQuitStepsAndEndsAtOnce) {
  // Set before the form is built, so there is an earlier value to put back. It reads 1 while the
  // window is open and must be 0 again at the end, not absent.
  SetPolicyValue(0);
  FrmZEFA frm(ProgramFolder());
  RunWindow(frm, [&](User& u) {
    EXPECT_EQ(PolicyValue(), 1);
    sounds_->Clear();
    ASSERT_TRUE(u.Close());
    // No time is advanced here: unlike the Quit button, closing the window does not wait for a
    // sound to finish.
    EXPECT_FALSE(u.IsOpen());
  });
  // The form object outlives its window, so its state can still be read after RunWindow returns.
  EXPECT_TRUE(frm.Quitting);
  EXPECT_EQ(sounds_->Played(), std::vector<std::string>{DoorSlam()});
  EXPECT_EQ(PolicyValue(), 0);
  EXPECT_FALSE(taskbar_->TaskbarHidden());
}

TEST_F(ToolbarTest, AClickSoundOnlySwitchesTheTimerOffOutsideQuit) {
  FrmZEFA frm(ProgramFolder());
  RunWindow(frm, [&](User& u) {
    ASSERT_TRUE(u.Click("PicturePrn"));
    EXPECT_TRUE(frm.Form().Get<Timer>("SoundTimer").Enabled());
    EXPECT_EQ(frm.Form().Get<Timer>("SoundTimer").Interval(), 500u);
    // The same 500 ms that end the program after Quit only switch the timer off here, and the
    // window stays open.
    u.Advance(std::chrono::milliseconds(500));
    u.Pump();
    EXPECT_FALSE(frm.Form().Get<Timer>("SoundTimer").Enabled());
    EXPECT_TRUE(u.IsOpen());
  });
}

}  // namespace
}  // namespace zefa
