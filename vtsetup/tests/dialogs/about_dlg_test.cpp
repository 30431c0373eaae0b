// The about box and its hyperlinks: which controls become links with which
// address, what a click opens, and what the user sees when it fails.
#include <gtest/gtest.h>

#include "about_dlg.h"
#include "platform/shell.h"
#include "platform/ui/headless.h"

namespace vtsetup {
namespace {

namespace ui = platform::ui;
using ui::headless::HeadlessHost;
using ui::headless::User;

TEST(AboutDlg, LinksTakeTheirAddressesAndOpenThem) {
  HeadlessHost host;
  platform::shell::UrlRecorder opener(33);
  AboutBoxSettings settings;
  CAboutDlg about(nullptr, settings);
  host.ExpectWindow("CAboutDlg", [&](User& u) {
    EXPECT_EQ(u.Win().Caption(), "About Velmora Vantor");
    // The template has the home page and two e-mail addresses only.
    EXPECT_EQ(about.m_Links[0].Url(), settings.homePage);
    EXPECT_FALSE(about.m_Links[1].Attached());
    EXPECT_EQ(about.m_Links[2].Url(), "mailto:" + settings.infoEmail);
    EXPECT_EQ(about.m_Links[3].Url(), "mailto:" + settings.supportEmail);
    EXPECT_FALSE(about.m_Links[4].Attached());
    EXPECT_EQ(u.At(IDC_ABOUT_HOME_PAGE).Tooltip(), settings.homePage);
    EXPECT_TRUE(u.At(IDC_ABOUT_HOME_PAGE).GetFont().underline);
    EXPECT_EQ(u.At(IDC_ABOUT_HOME_PAGE).ForeColor(), ui::RGB(0, 0, 0xEE));

    u.Click(IDC_ABOUT_SUPPORT_EMAIL);
    EXPECT_TRUE(about.m_Links[3].Visited());
    EXPECT_EQ(u.At(IDC_ABOUT_SUPPORT_EMAIL).ForeColor(), ui::RGB(0x55, 0x1A, 0x8B));

    // The mouse over a link shows the highlight colour until it leaves.
    u.Mouse(ui::Event::MouseMove, IDC_ABOUT_HOME_PAGE, {1, 1}, 0);
    EXPECT_TRUE(about.m_Links[0].Hovering());
    EXPECT_EQ(u.At(IDC_ABOUT_HOME_PAGE).ForeColor(), about.m_Links[0].m_clrHover);
    u.Mouse(ui::Event::MouseMove, IDC_ABOUT_HOME_PAGE, {-5, 1}, 0);
    EXPECT_FALSE(about.m_Links[0].Hovering());

    // A failed open beeps, explains and leaves the link unvisited.
    opener.SetResult(26);
    u.Click(IDC_ABOUT_HOME_PAGE);
    EXPECT_FALSE(about.m_Links[0].Visited());
    EXPECT_EQ(u.At(IDC_ABOUT_HOME_PAGE).ForeColor(), ui::RGB(0, 0, 0xEE));
    EXPECT_EQ(host.BeepCount(), 1);
    u.Click(ui::IDOK);
  });
  host.ExpectMessageBox(
      ui::headless::MessageBoxAnswer{.text = "Unable to open hyperlink:\n\nA sharing violation occurred. ",
                                     .icon = ui::MB_ICONEXCLAMATION});
  EXPECT_EQ(about.DoModal(), ui::IDOK);
  EXPECT_EQ(host.Verify(), "");
  EXPECT_EQ(opener.Opened(), (std::vector<std::string>{"mailto:" + settings.supportEmail, settings.homePage}));
}

TEST(AboutDlg, OpenErrorTexts) {
  struct Case {
    int code;
    const char* text;
  } cases[] = {
      {0, "The operating system is out\nof memory or resources."},
      {2, "The specified file was not found."},
      {26, "A sharing violation occurred. "},
      {31, "There is no application associated\nwith the given filename extension."},
      {32, "The specified dynamic-link library was not found."},
      {7, "Unknown Error (7) occurred."},
      {-1, "Unknown Error (-1) occurred."},
  };
  for (const Case& c : cases) EXPECT_EQ(OpenErrorText(c.code), c.text) << c.code;
}

}  // namespace
}  // namespace vtsetup
