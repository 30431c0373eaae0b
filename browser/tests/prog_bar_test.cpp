// ProgBar: the progress control created from the registry with the window's
// stored settings, driven by the page loads, placed on resize, and the window
// without it when the control is not registered.
#include <gtest/gtest.h>

#include "frm_zefa.h"
#include "platform/ui/activex_host.h"
#include "platform/com/font.h"
#include "platform/com/registration.h"
#include "prog_bar.h"
#include "site_database.h"
#include "zefa_fixture.h"

namespace zefa {
namespace {

using namespace platform::ui;
using namespace platform::com;
using headless::User;

class ProgBarTest : public testing::ZefaFixture {
 protected:
  void SetUp() override {
    ZefaFixture::SetUp();
    db_->AddRows(table::PW, {{"zefa"}});
  }
  static IDispatch* Bar(FrmZEFA& frm) {
    ActiveXHost* host = ActiveXHost::Of(frm.Form().Get<ActiveXSite>("ProgBar"));
    return host != nullptr ? host->Object() : nullptr;
  }
  static Variant Property(IDispatch* bar, std::string_view name) {
    DISPID id = 0;
    EXPECT_EQ(bar->GetIDsOfNames(name, &id), S_OK) << name;
    Variant v;
    EXPECT_EQ(GetProperty(bar, id, &v), S_OK) << name;
    return v;
  }
  static std::string Cy(IDispatch* bar, std::string_view name) { return Property(bar, name).AsCy().ToString(); }
};

TEST_F(ProgBarTest, CreatedFromTheRegistryWithTheStoredSettings) {
  FrmZEFA frm(ProgramFolder());
  RunWindow(frm, [&](User& u) {
    IDispatch* bar = Bar(frm);
    ASSERT_NE(bar, nullptr);
    // The dispatch ids the window carries are the control's own.
    DISPID id = 0;
    ASSERT_EQ(bar->GetIDsOfNames("Value", &id), S_OK);
    EXPECT_EQ(id, DISPID_ProgBar_Value);
    ASSERT_EQ(bar->GetIDsOfNames("MaxValue", &id), S_OK);
    EXPECT_EQ(id, DISPID_ProgBar_MaxValue);

    EXPECT_EQ(Property(bar, "CaptionLeft").AsString(), "");
    EXPECT_EQ(Property(bar, "CaptionRight").AsString(), "");
    EXPECT_EQ(Property(bar, "CaptionUnit").AsString(), "%");
    EXPECT_EQ(Property(bar, "ForeColor").AsI4(), 0);
    EXPECT_EQ(Cy(bar, "MinValue"), "0");
    EXPECT_EQ(Cy(bar, "MaxValue"), "100");
    std::optional<FontDesc> font = DescribeFont(Property(bar, "Font").AsUnknown());
    ASSERT_TRUE(font.has_value());
    EXPECT_EQ(font->name, "MS Sans Serif");
    EXPECT_EQ(font->size.ToString(), "8.25");
    EXPECT_FALSE(font->bold);
    // Visible from the window's creation until the first document complete.
    EXPECT_TRUE(u.IsVisible("ProgBar"));
  });
}

TEST_F(ProgBarTest, ProgressSetsTheRangeThenTheValueAndShowsUnlessZero) {
  struct Step {
    long progress, maximum;
    bool visible;
    const char* max;
    const char* value;
  } steps[] = {
      {0, 100, false, "100", "0"},                                   // a zero progress does not show the bar
      {50, 100, true, "100", "50"}, {150, 200, true, "200", "150"},  // the new maximum comes first: not clamped to 100
      {5, 0, true, "1", "1"},                                        // the control makes an empty range 1 wide
      {-1, 100, true, "100", "0"},                                   // the engine's end mark shows as the minimum
      {0, 100, true, "100", "0"},                                    // shown stays shown until the document is complete
  };
  FrmZEFA frm(ProgramFolder());
  RunWindow(frm, [&](User& u) {
    WebBrowser& browser = frm.Form().Get<WebBrowser>("ZefaBrowser");
    ASSERT_TRUE(u.Browser("ZefaBrowser").LoadPending());
    EXPECT_FALSE(u.IsVisible("ProgBar"));
    IDispatch* bar = Bar(frm);
    ASSERT_NE(bar, nullptr);
    for (const Step& s : steps) {
      browser.RaiseProgressChange(s.progress, s.maximum);
      EXPECT_EQ(u.IsVisible("ProgBar"), s.visible) << s.progress << "/" << s.maximum;
      EXPECT_EQ(Cy(bar, "MaxValue"), s.max) << s.progress << "/" << s.maximum;
      EXPECT_EQ(Cy(bar, "Value"), s.value) << s.progress << "/" << s.maximum;
    }
    browser.RaiseDocumentComplete("http://x/");
    EXPECT_FALSE(u.IsVisible("ProgBar"));
    // A whole page load shows it on the way and hides it at the end.
    bool shownDuringLoad = false;
    frm.Form().On(Event::ProgressChange, "ZefaBrowser",
                  [&](EventArgs&) { shownDuringLoad = shownDuringLoad || u.IsVisible("ProgBar"); });
    ASSERT_TRUE(u.Browser("ZefaBrowser").FollowLink("http://page.example/"));
    EXPECT_TRUE(shownDuringLoad);
    EXPECT_FALSE(u.IsVisible("ProgBar"));
  });
}

TEST_F(ProgBarTest, ResizeKeepsTheLeftEdgeAndScalesTopWidthAndHeight) {
  FrmZEFA frm(ProgramFolder());
  RunWindow(frm, [&](User& u) {
    ActiveXSite& site = frm.Form().Get<ActiveXSite>("ProgBar");
    // Twice the design client area (13110 x 8625 twips), in pixels of 15 twips.
    ASSERT_TRUE(u.Resize({13110 * 2 / 15, 8625 * 2 / 15}));
    const Size client = frm.Form().ClientSize();
    EXPECT_EQ(site.Left(), 120);
    EXPECT_NEAR(site.Top(), 8400.0 * client.height / 8625, 1.0);
    EXPECT_NEAR(site.Width(), 1695.0 * client.width / 13110, 1.0);
    EXPECT_NEAR(site.Height(), 225.0 * client.height / 8625, 1.0);
    // The control draws at the site's new size.
    Pixels picture;
    site.Paint(picture);
    EXPECT_EQ(ActiveXHost::Of(site)->Control()->Surface().Width(), site.PixelRect().width);
    EXPECT_EQ(picture.width, site.PixelRect().width);

    const Rect before = site.Geometry();
    ASSERT_TRUE(u.Resize({100, 50}, WindowState::Minimized));
    EXPECT_EQ(site.Geometry(), before);
    ASSERT_TRUE(u.Resize({13110 / 15, 8625 / 15}));
    EXPECT_EQ(site.Left(), 120);
    EXPECT_NEAR(site.Top(), 8400, 1.0);
    EXPECT_NEAR(site.Width(), 1695, 1.0);
    EXPECT_NEAR(site.Height(), 225, 1.0);
  });
}

TEST_F(ProgBarTest, WithoutARegisteredControlTheUserIsToldAndBrowsingGoesOn) {
  ASSERT_EQ(UnregisterServerModule(ProgBarModule()), S_OK);
  const std::string expected =
      "Zefa shows no page-loading progress: the progress bar \"PrjFillmeter.Fillmeter\" is "
      "not registered on this computer.\n\nRegister \"" +
      ProgBarModule() + "\" and start Zefa again.";
  host_->ExpectMessageBox(headless::MessageBoxAnswer{.text = expected, .caption = "Zefa", .buttons = MB_OK});
  FrmZEFA frm(ProgramFolder());
  RunWindow(frm, [&](User& u) {
    EXPECT_EQ(Bar(frm), nullptr);
    EXPECT_FALSE(u.IsVisible("ProgBar"));
    frm.Form().Get<WebBrowser>("ZefaBrowser").RaiseProgressChange(50, 100);
    EXPECT_FALSE(u.IsVisible("ProgBar"));
    ASSERT_TRUE(u.Browser("ZefaBrowser").LoadPending());
    ASSERT_TRUE(u.Resize({800, 600}));
    EXPECT_TRUE(frm.PageLogged);
  });
  EXPECT_EQ(PolicyValue(), -1) << "the lock-down was undone: absent before, absent after";
}

}  // namespace
}  // namespace zefa
