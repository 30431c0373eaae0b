// The browser window's proportional layout and the three-quarter rule.
#include <gtest/gtest.h>

#include <map>

#include "frm_zefa.h"
#include "proportional_layout.h"
#include "zefa_fixture.h"

namespace zefa {
namespace {

using namespace platform::ui;
using headless::User;

// There are 1440 twips to the inch, so 15 to a pixel at 96 pixels per inch. Resize takes pixels,
// while control geometry and ClientSize are in twips.
constexpr int kTwipsPerPixel = 15;

class ProportionalLayoutTest : public testing::ZefaFixture {
 protected:
  // Copies the rectangles, so the result keeps the old state when the window is resized later.
  // Being keyed by name, two snapshots can be compared as a whole.
  static std::map<std::string, Rect> Geometry(const Window& form) {
    std::map<std::string, Rect> out;
    for (const Control* c : form.Controls()) out[c->Name()] = c->Geometry();
    return out;
  }
  // If some selectors are visible and others hidden, both flags end up false and the check fails.
  // Otherwise the result says whether the group is shown.
  static bool SelectorsShown(const User& u) {
    bool all = true, none = true;
    for (std::string_view name : kSelectorControls) {
      const bool v = u.IsVisible(std::string(name));
      all = all && v;
      none = none && !v;
    }
    EXPECT_TRUE(all || none) << "the selectors and their labels go together";
    return all;
  }
};

// Three quarters of 15360 x 11520 is 11520 x 8640. Falling below the limit in one direction is
// enough to make the window narrow; meeting it exactly is not.
TEST_F(ProportionalLayoutTest, ThreeQuarterRuleIsStrict) {
  const Size screen = {15360, 11520};
  struct Case {
    Size window;
    bool narrow;
  } cases[] = {
      {{11520, 8640}, false},  // exactly three quarters both ways
      {{11519, 8640}, true},   // one twip narrower
      {{11520, 8639}, true},   // one twip lower
      {{15360, 11520}, false}, {{0, 0}, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NarrowWindow(c.window, screen), c.narrow) << c.window.width << "x" << c.window.height;
  }
}

TEST_F(ProportionalLayoutTest, ControlsFollowTheWindowAndComeBackToTheirDesign) {
  FrmZEFA frm(ProgramFolder());
  // Taken before the window runs, so it holds the described positions and not those of a first
  // layout.
  const std::map<std::string, Rect> design = Geometry(frm.Form());
  RunWindow(frm, [&](User& u) {
    Window& f = frm.Form();
    const Size screen = ScreenTwips();
    // The sizes have different proportions, so a mix-up of the horizontal and vertical scale
    // shows: 2000 x 300 stretches the width and shrinks the height.
    for (Size px : {Size{1700, 1100}, Size{913, 611}, Size{2000, 300},
                    Size{screen.width / kTwipsPerPixel, screen.height / kTwipsPerPixel}}) {
      ASSERT_TRUE(u.Resize(px));
      const Size client = f.ClientSize();
      const std::string where = std::to_string(px.width) + "x" + std::to_string(px.height);
      // The toolbar is one row of buttons of one size; each keeps its own left fraction.
      const Rect back = f.At("PictureBack").Geometry();
      for (std::string_view name : kToolbarButtons) {
        const Rect r = f.At(std::string(name)).Geometry();
        EXPECT_EQ(r.top, back.top) << name << " " << where;
        EXPECT_EQ(r.width, back.width) << name << " " << where;
        EXPECT_EQ(r.height, back.height) << name << " " << where;
        // Expected values come from the client area the window really got, with one twip allowed
        // for rounding. At a client width of 25500, the browser's design left of 120 becomes 120 *
        // 25500 / 13110 = 233.4, so 233 and 234 both pass.
        EXPECT_NEAR(r.left, double(design.at(std::string(name)).left) * client.width / 13110, 1.0) << name;
      }
      EXPECT_NEAR(back.height, 735.0 * client.height / 8625, 1.0) << where;
      const Rect browser = f.At("ZefaBrowser").Geometry();
      EXPECT_NEAR(browser.left, 120.0 * client.width / 13110, 1.0) << where;
      EXPECT_NEAR(browser.top, 1920.0 * client.height / 8625, 1.0) << where;
      EXPECT_NEAR(browser.width, 12855.0 * client.width / 13110, 1.0) << where;
      EXPECT_NEAR(browser.height, 6495.0 * client.height / 8625, 1.0) << where;
      // What never changes.
      EXPECT_EQ(f.At("ProgBar").Left(), 120) << where;
      EXPECT_EQ(f.At("ComboCategories").Height(), 360) << where;
      EXPECT_EQ(f.At("ComboNotes").Height(), 360) << where;
      EXPECT_FALSE(u.IsVisible("ComboURL")) << where;
      EXPECT_EQ(f.At("ComboURL").Geometry(), design.at("ComboURL")) << where;
      // The separator runs across the whole window and stays level.
      const Line& line = f.Get<Line>("Separator");
      EXPECT_EQ(line.X1(), 0) << where;
      EXPECT_EQ(line.X2(), client.width) << where;
      EXPECT_EQ(line.Y1(), line.Y2()) << where;
      EXPECT_NEAR(line.Y1(), 840.0 * client.height / 8625, 1.0) << where;
    }
    // A minimised window moves nothing.
    const std::map<std::string, Rect> before = Geometry(f);
    ASSERT_TRUE(u.Resize({100, 40}, WindowState::Minimized));
    EXPECT_EQ(Geometry(f), before);
    // Back at the size of the load step, every control is where its description put it.
    ASSERT_TRUE(u.Resize({13110 / kTwipsPerPixel, 8625 / kTwipsPerPixel}));
    // 13110 and 8625 divide evenly by 15, giving 874 x 575 pixels, so both scales are 1 here.
    // Rounding left over from the four sizes before would show, which means that a layout has to
    // start from the design values and not from the current positions.
    const Size client = f.ClientSize();
    ASSERT_EQ(client, (Size{13110 / kTwipsPerPixel * kTwipsPerPixel, 8625 / kTwipsPerPixel * kTwipsPerPixel}));
    for (const auto& [name, r] : Geometry(f)) {
      if (!design.contains(name) || name == "SoundTimer") continue;  // not laid out
      const Rect d = design.at(name);
      const double sx = double(client.width) / 13110, sy = double(client.height) / 8625;
      // The separator follows the full client width instead of its design width, so it needs its
      // own check.
      if (name == "Separator") {
        EXPECT_EQ(r.width, client.width);
        EXPECT_NEAR(r.top, d.top * sy, 1.0);
        continue;
      }
      EXPECT_NEAR(r.left, name == "ProgBar" ? d.left : d.left * sx, 1.0) << name;
      EXPECT_NEAR(r.top, d.top * sy, 1.0) << name;
      EXPECT_NEAR(r.width, d.width * sx, 1.0) << name;
      EXPECT_NEAR(r.height, name.starts_with("Combo") ? d.height : d.height * sy, 1.0) << name;
    }
  });
}

TEST_F(ProportionalLayoutTest, SelectorsHideInASmallWindowAlsoWhenMinimised) {
  FrmZEFA frm(ProgramFolder());
  RunWindow(frm, [&](User& u) {
    const Size screen = ScreenSize();
    // Maximised: the window fills the screen.
    EXPECT_TRUE(SelectorsShown(u));
    // Rounds three quarters of the screen up to the smallest size that is not narrow. For a width
    // of 1366, (4098 + 3) / 4 gives 1025, while 1024 would lie below the exact 1024.5. One pixel
    // less in either direction must then hide the selectors.
    const int w = (screen.width * 3 + 3) / 4, h = (screen.height * 3 + 3) / 4;
    ASSERT_TRUE(u.Resize({w, h}));
    EXPECT_TRUE(SelectorsShown(u));
    ASSERT_TRUE(u.Resize({w - 1, h}));
    EXPECT_FALSE(SelectorsShown(u));
    ASSERT_TRUE(u.Resize({w, h}));
    EXPECT_TRUE(SelectorsShown(u));
    ASSERT_TRUE(u.Resize({w, h - 1}));
    EXPECT_FALSE(SelectorsShown(u));
    ASSERT_TRUE(u.Resize({screen.width, screen.height}, WindowState::Maximized));
    EXPECT_TRUE(SelectorsShown(u));
    // Minimised, the rule still runs with the size the window reports.
    ASSERT_TRUE(u.Resize({160, 30}, WindowState::Minimized));
    EXPECT_FALSE(SelectorsShown(u));
    ASSERT_TRUE(u.Resize({screen.width, screen.height}, WindowState::Maximized));
    EXPECT_TRUE(SelectorsShown(u));
  });
}

}  // namespace
}  // namespace zefa
