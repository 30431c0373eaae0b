// The application's start-up and the wizard sheet: the command line, the
// installed products, the start page, the title, the page history and Back.
#include <gtest/gtest.h>

#include <fstream>

#include "build/app_profile.h"
#include "build/builder.h"
#include "build/imaging_builders.h"
#include "platform/machine.h"
#include "platform/registry.h"
#include "wizard/ip_address.h"
#include "wizard_fixture.h"

namespace orvando {
namespace {

using namespace platform;
namespace ui = platform::ui;
using ui::headless::MessageBoxAnswer;
using ui::headless::User;
using testing::ActiveId;
using testing::TheSheet;
using testing::WizardTest;

const std::string kNotInstalled = "Internal Error!\nThe required component is not installed.";

// build is the value the variable must hold after parsing. It starts at -1, so -1 here means no
// switch named a product.
struct CommandLineCase {
  std::vector<std::string> args;
  int build;
};

TEST(CommandLine, BuildSwitchSelectsTheProduct) {
  const CommandLineCase cases[] = {
      {{"/Build:B"}, 0},
      {{"/Build:P"}, 1},
      {{"/Build:R"}, 2},
      {{"/Build:D"}, 3},
      {{"/Build:M"}, 4},
      {{"/Build:S"}, 5},
      {{"-Build:R"}, 2},
      {{"/build:P"}, 1},  // the word in any case
      {{"/BUILD:M"}, 4},
      {{"/Build:p"}, -1},  // the letter in upper case only
      {{"/Build:X"}, -1},
      {{"/Build:"}, -1},  // no seventh character
      {{"/Build"}, -1},
      {{"/C"}, -1},
      {{"Build:P"}, -1},              // not a switch
      {{"/Build:PS"}, 1},             // only the seventh character counts
      {{"/Build:B", "/Build:S"}, 5},  // a later switch overrides
      {{"/Build:B", "/Build:x"}, 0},  // an unknown letter leaves it
      {{"file.txt", "/Build:D", "/C"}, 3},
      {{}, -1},
  };
  for (const auto& c : cases) {
    // CCmdInfo stores its result in the variable it is given, so build has to outlive info. It
    // starts afresh for each case: a value left by the row before would hide a switch that did
    // nothing.
    int build = -1;
    CCmdInfo info(build);
    ParseCommandLine(c.args, info);
    std::string line;
    for (const auto& a : c.args) line += a + " ";
    EXPECT_EQ(build, c.build) << line;
  }
}

TEST_F(WizardTest, EachLetterStartsOnTheInfoPageOfItsProduct) {
  // Letters and titles are both indexed by product type, so their order matters: letters[3] is D,
  // which must open "Standalone Imagora - Info page" and leave a builder of type 3.
  const char* letters = "BPRDMS";
  const char* titles[] = {
      "Vantor", "Sectora", "Rescue disk", "Standalone Imagora", "Network Imagora Master", "Network Imagora Slave"};
  Install({0, 1, 2, 3, 4, 5}, "[default]\r\ndos=Y\r\n");
  for (int type = 0; type < 6; ++type) {
    // The checks on the builder and the sheet belong inside the script, because both objects are
    // gone once RunApp returns.
    RunApp({std::string("/Build:") + letters[type]}, [&](User& u) {
      EXPECT_EQ(ActiveId(u), 155);
      EXPECT_EQ(u.Win().Caption(), std::string(titles[type]) + " - Info page");
      EXPECT_FALSE(u.Sheet()->BackEnabled());  // the product was named
      EXPECT_TRUE(u.Sheet()->NextEnabled());
      ASSERT_NE(CFloppyBuilder::Object, nullptr);
      EXPECT_EQ(CFloppyBuilder::Object->m_nType, type);
      EXPECT_EQ(TheSheet().m_nInstalled, 6);
      u.Cancel();
    });
    EXPECT_EQ(host_.Verify(), "") << letters[type];
    // The builder goes with the wizard.
    EXPECT_EQ(CFloppyBuilder::Object, nullptr);
    EXPECT_EQ(COvwSheet::Object, nullptr);
  }
}

// Takes away one condition of being installed at a time: first the product's line in install.ini,
// then its make.ini, then install.ini itself. The null script makes RunApp announce no window, so
// the message box has to come instead of the sheet.
TEST_F(WizardTest, ProductNotInstalledStopsWithMessage500) {
  Install({0, 1, 2, 3, 4});  // all but the imaging slave
  host_.ExpectMessageBox(
      MessageBoxAnswer{.text = kNotInstalled, .caption = "Orvando", .buttons = ui::MB_OK, .icon = ui::MB_ICONSTOP});
  RunApp({"/Build:S"}, nullptr);
  EXPECT_EQ(host_.Verify(), "");
  EXPECT_EQ(CFloppyBuilder::Object, nullptr);

  // Installed in install.ini but without its make.ini, a product is not installed.
  std::filesystem::remove(Host("c/ORV/SC/make.ini"));
  host_.ExpectMessageBox(kNotInstalled);
  // P is product 1, whose line in install.ini still says Installed; only the file removed above
  // makes the difference.
  RunApp({"/Build:P"}, nullptr);
  EXPECT_EQ(host_.Verify(), "");

  // No install.ini at all.
  std::filesystem::remove(Host("c/ORV/install.ini"));
  host_.ExpectMessageBox(kNotInstalled);
  // The make.ini of product 0 is still in VT, so this refusal comes from the absent install.ini
  // alone.
  RunApp({"/Build:B"}, nullptr);
  EXPECT_EQ(host_.Verify(), "");
}

// Each product fails or passes for its own reason. The first two have the word, in different case,
// and the file. Sectora_RD has the file but the wrong word, IMStandalone the word but no file,
// IMMaster an empty value, and IMSlave a file but no key. That leaves a count of 2.
TEST_F(WizardTest, CheckInstalledProductsWantsTheWordAndTheMakeIni) {
  WriteHost("c/ORV/install.ini",
            "[Installation]\r\nVantor=INSTALLED\r\nSectora=installed\r\nSectora_RD=yes\r\nIMStandalone=installed\r\n"
            "IMMaster=\r\n");
  for (const char* folder : {"VT", "SC", "SCRD", "MASTER", "SLAVE"})
    WriteHost(std::string("c/ORV/") + folder + "/make.ini", "[file]\r\n");
  // The sheet is made here without InitInstance, and SetUp cleared the program folder, so it must
  // be set by hand before install.ini can be found.
  g_ProgramFolder = "C:\\ORV\\PROG";
  // A directory from which "..\install.ini" does not lead to the installation: the count can only
  // be right if CheckInstalledProducts changes to the program folder itself.
  SetCurrentDirectory("C:\\");
  COvwSheet sheet(0);
  EXPECT_EQ(sheet.CheckInstalledProducts(), 2);
  const bool expected[] = {true, true, false, false, false, false};  // IM has no make.ini
  for (int type = 0; type < 6; ++type) EXPECT_EQ(sheet.IsInstalled(type), expected[type]) << type;
  // The current directory is the caller's again.
  EXPECT_EQ(GetCurrentDirectory(), "C:\\");
}

TEST_F(WizardTest, StartsOnTheInitialPageWithoutASwitch) {
  Install({1, 5}, "[IniPageButtonNames]\r\nIMSlave=Imaging S&lave\r\n");
  RunApp({}, [&](User& u) {
    EXPECT_EQ(ActiveId(u), 131);
    EXPECT_EQ(u.Win().Caption(), "Orvando - Initial page");
    EXPECT_TRUE(u.Sheet()->NextEnabled());
    EXPECT_FALSE(u.Sheet()->BackEnabled());
    // Builders are made when a product is chosen, not when the sheet opens.
    EXPECT_EQ(CFloppyBuilder::Object, nullptr);
    // Only the two installed products, 25 pixels apart at the places of the first two buttons.
    const int shown[] = {1008, 1005};
    // The buttons of the four products left out of Install, in the order of ProductTable. They
    // must be disabled as well as invisible.
    const int hidden[] = {1007, 1092, 1006, 1004};
    for (int id : hidden) {
      EXPECT_FALSE(u.IsVisible(id)) << id;
      EXPECT_FALSE(u.IsEnabled(id)) << id;
    }
    auto& first = u.Get<ui::RadioButton>(shown[0]);
    auto& second = u.Get<ui::RadioButton>(shown[1]);
    EXPECT_TRUE(first.Visible() && second.Visible());
    EXPECT_TRUE(first.Value());
    EXPECT_FALSE(second.Value());
    // The first product shown moves up to the place of button 1007, although that button belongs
    // to a product that is hidden here.
    EXPECT_EQ(first.Geometry(), u.At(1007).Geometry());
    EXPECT_EQ(second.Left(), first.Left());
    EXPECT_EQ(second.Top() - first.Top(), 15);  // 25 pixels to the nearest dialog unit
    // Positions are held in dialog units, so the step of 25 pixels may come back one pixel off.
    EXPECT_NEAR(second.PixelRect().top - first.PixelRect().top, 25, 1);
    // Captions: the caption string, or the install.ini name when there is one.
    EXPECT_EQ(first.Text(), "Se&ctora");
    EXPECT_EQ(second.Text(), "Imaging S&lave");
    u.Cancel();
  });
  EXPECT_EQ(host_.Verify(), "");
}

TEST_F(WizardTest, NothingInstalledShowsTheNoteAndNoNext) {
  WriteHost("c/ORV/install.ini", "[Installation]\r\n");
  RunApp({}, [&](User& u) {
    EXPECT_EQ(ActiveId(u), 131);
    EXPECT_FALSE(u.Sheet()->NextEnabled());
    EXPECT_FALSE(u.Sheet()->BackEnabled());
    ui::Control* note = u.Find(0xFFFF);
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->Text(), "No components installed");
    EXPECT_TRUE(note->Visible());
    // The note stands where the first product button would have been.
    EXPECT_EQ(note->Top(), u.At(1007).Top());
    EXPECT_FALSE(u.Next());
    u.Cancel();
  });
  EXPECT_EQ(host_.Verify(), "");
}

// Goes 131, 155, 132, then back twice, then forward again with another product. The history holds
// the pages that were left, not the active one, so its count is 1 on the Info page and 2 on the
// page after it.
TEST_F(WizardTest, HistoryWalksBackTheWayTaken) {
  Install({0, 3}, "[IniPageButtonNames]\r\nVantor=The &&Boot Selector\r\n");
  RunApp({}, [&](User& u) {
    COvwSheet& sheet = TheSheet();
    ASSERT_TRUE(u.Next());  // Vantor is the first shown, checked
    EXPECT_EQ(ActiveId(u), 155);
    // Both ampersands go.
    EXPECT_EQ(sheet.m_TitlePrefix, "The Boot Selector");
    EXPECT_EQ(u.Win().Caption(), "The Boot Selector - Info page");
    EXPECT_EQ(u.Text(1117), "The Boot Selector");
    EXPECT_TRUE(u.At(1117).GetFont().bold);
    EXPECT_TRUE(u.Sheet()->BackEnabled());  // no product on the command line
    EXPECT_EQ(sheet.m_nHistory, 1);
    EXPECT_EQ(sheet.m_History[0], 131);
    ASSERT_TRUE(u.Next());
    EXPECT_EQ(ActiveId(u), 132);
    EXPECT_EQ(sheet.m_nHistory, 2);
    EXPECT_EQ(sheet.m_History[1], 155);
    // Still 0 after two steps forward; Back sets it to 1, and the next SelectProduct clears it
    // again.
    EXPECT_EQ(sheet.m_bGoingBack, 0);
    EXPECT_EQ(u.Win().Caption(), "The Boot Selector - Diskette preparation page");
    EXPECT_FALSE(u.Sheet()->NextEnabled());
    EXPECT_FALSE(u.Sheet()->FinishEnabled());  // until a diskette is built

    ASSERT_TRUE(u.Back());
    EXPECT_EQ(ActiveId(u), 155);
    EXPECT_EQ(sheet.m_bGoingBack, 1);
    EXPECT_EQ(sheet.m_nHistory, 1);
    ASSERT_TRUE(u.Back());
    EXPECT_EQ(ActiveId(u), 131);
    EXPECT_EQ(sheet.m_nHistory, 0);
    // Returning to the Initial page drops the product's prefix, so the title falls back to the
    // application's name.
    EXPECT_EQ(sheet.m_TitlePrefix, "");
    EXPECT_EQ(u.Win().Caption(), "Orvando - Initial page");
    // The choice is kept on the page.
    EXPECT_TRUE(u.Get<ui::RadioButton>(1007).Value());

    // The standalone imaging product goes to the auxiliary media page.
    u.Check(1006);
    ASSERT_TRUE(u.Next());
    EXPECT_EQ(sheet.m_TitlePrefix, "Standalone Imagora");
    ASSERT_TRUE(u.Next());
    EXPECT_EQ(ActiveId(u), 133);
    // Two again, not four: Back took the earlier entries off, and the new steps from 131 and 155
    // fill their places.
    EXPECT_EQ(sheet.m_nHistory, 2);
    u.Cancel();
  });
  EXPECT_EQ(host_.Verify(), "");
}

TEST_F(WizardTest, SameProductKeepsItsBuilderAnotherReplacesIt) {
  Install({0, 3});
  RunApp({}, [&](User& u) {
    u.Check(1006);
    ASSERT_TRUE(u.Next());
    auto* first = dynamic_cast<CIMSloneBuilder*>(CFloppyBuilder::Object);
    ASSERT_NE(first, nullptr);
    // Serves as a mark on this very builder: a replacement could happen to get the same address,
    // so the pointer comparison below is not enough by itself.
    first->b_cdrom = true;  // a media choice
    ASSERT_TRUE(u.Back());
    ASSERT_TRUE(u.Next());
    EXPECT_EQ(CFloppyBuilder::Object, first);
    EXPECT_TRUE(first->b_cdrom);
    ASSERT_TRUE(u.Back());
    u.Check(1007);
    ASSERT_TRUE(u.Next());
    ASSERT_NE(CFloppyBuilder::Object, nullptr);
    // The old pointer may no longer be valid here, so the new builder is recognised by its type
    // and not by comparing it with first.
    EXPECT_EQ(CFloppyBuilder::Object->m_nType, kProductVantor);
    EXPECT_EQ(dynamic_cast<CIMSloneBuilder*>(CFloppyBuilder::Object), nullptr);
    u.Cancel();
  });
  EXPECT_EQ(host_.Verify(), "");
}

TEST_F(WizardTest, SelectProductRefusesUnknownTypes) {
  Install({0});
  g_ProgramFolder = "C:\\ORV\\PROG";
  COvwSheet sheet(0);
  // -1 and 6 are the nearest values on either side of the valid types 0 to 5. Neither may create a
  // builder.
  EXPECT_EQ(sheet.SelectProduct(-1), 0);
  EXPECT_EQ(sheet.SelectProduct(6), 0);
  EXPECT_EQ(CFloppyBuilder::Object, nullptr);
  // Set as if Back had just been used, to show that choosing a product counts as going forward
  // again.
  sheet.m_bGoingBack = 1;
  EXPECT_EQ(sheet.SelectProduct(0), 1);
  EXPECT_EQ(sheet.m_bGoingBack, 0);
  EXPECT_EQ(sheet.m_TitlePrefix, "Vantor");
  EXPECT_EQ(sheet.m_InfoPage.m_nNextPage, 132);
}

// ProductTable gives the rescue disk page 142 after Info, but that holds only while the builder
// reports the DOS files missing. With dos=Y in install.ini the same product goes to 132.
TEST_F(WizardTest, RescueDiskGoesToTheDosFilesPageWhileTheyAreMissing) {
  Install({2});
  g_ProgramFolder = "C:\\ORV\\PROG";
  {
    // The inner block ends this sheet before the second one is made, since COvwSheet::Object can
    // point to only one.
    COvwSheet sheet(0);
    sheet.SelectProduct(kProductRescueDisk);
    ASSERT_TRUE(CFloppyBuilder::Object->m_bDosMissing);
    EXPECT_EQ(sheet.m_InfoPage.m_nNextPage, 142);
  }
  // SelectProduct keeps a builder of the same product, so the one that found the DOS files missing
  // must go before the second half. The pointer is cleared because it would otherwise be deleted
  // again.
  delete CFloppyBuilder::Object;
  CFloppyBuilder::Object = nullptr;
  Install({2}, "[default]\r\ndos=Y\r\n");
  COvwSheet sheet(0);
  sheet.SelectProduct(kProductRescueDisk);
  EXPECT_EQ(sheet.m_InfoPage.m_nNextPage, 132);
}

TEST_F(WizardTest, HistoryKeepsTheLatestPagesWhenFull) {
  Install({0});
  g_ProgramFolder = "C:\\ORV\\PROG";
  COvwSheet sheet(0);
  // Pushes 32 ids, 1000 to 1031, into 30 places. The first two drop out, so the history runs from
  // 1002 to 1031.
  for (int i = 0; i < COvwSheet::kHistorySize + 2; ++i) sheet.PushHistory(1000 + i);
  EXPECT_EQ(sheet.m_nHistory, COvwSheet::kHistorySize);
  EXPECT_EQ(sheet.m_History[0], 1002);
  EXPECT_EQ(sheet.m_History[COvwSheet::kHistorySize - 1], 1000 + COvwSheet::kHistorySize + 1);
}

TEST_F(WizardTest, StartUpSetsTheProgramFolderTheRegistryKeyAndTheIpClass) {
  Install({0});
  // A different key is set beforehand, so that the key found in the script can only come from
  // InitInstance.
  SetRegistryKey("elsewhere");
  RunApp({}, [&](User& u) {
    // The folder is the help file's path up to its last backslash.
    EXPECT_EQ(g_ProgramFolder, "C:\\ORV\\PROG");
    EXPECT_TRUE(CIpAddress::Registered());
    EXPECT_EQ(ProfileKey(), "Software\\Orvando v1.0\\Orvando");
    // The sheet's system menu carries the about item.
    const ui::MenuItem* about = u.Win().SystemMenu().Find(16);
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->text, "&About...");
    EXPECT_TRUE(u.Sheet()->HasHelpButton());
    u.Cancel();
  });
  EXPECT_EQ(host_.Verify(), "");
  // A settings write lands below the key.
  ASSERT_TRUE(WriteProfileInt(ClassSection("CTest"), "value", 7));
  HKEY key = 0;
  // Read back through the registry calls and not the profile functions, to prove where the value
  // really lies: the section becomes a subkey of the profile key.
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Orvando v1.0\\Orvando\\class CTest", KEY_READ, &key),
            ERROR_SUCCESS);
  DWORD value = 0;
  EXPECT_EQ(RegQueryDword(key, "value", value), ERROR_SUCCESS);
  EXPECT_EQ(value, 7u);
  RegCloseKey(key);

  // Without a backslash in the help file's path the program folder is the current directory.
  COvwApp app;
  // RunApp passes the full help path each time, so this case announces its window and starts the
  // application itself.
  host_.ExpectWindow("COvwSheet", [](User& u) { u.Cancel(); });
  app.InitInstance({}, "ORVANDO.HLP");
  EXPECT_EQ(g_ProgramFolder, "C:\\ORV\\PROG");
  EXPECT_EQ(host_.Verify(), "");
}

TEST_F(WizardTest, HelpOpensTheHelpFileOrNamesTheFileItCannotOpen) {
  Install({0, 3});
  // Announced once, for the first Help, when ORVANDO.HLP does not exist yet. The later calls to
  // Help must manage without a message box.
  host_.ExpectMessageBox(MessageBoxAnswer{.text = "Cannot find the help file \"C:\\ORV\\PROG\\ORVANDO.HLP\".",
                                          .caption = "Orvando",
                                          .buttons = ui::MB_OK,
                                          .icon = ui::MB_ICONEXCLAMATION});
  RunApp({}, [&](User& u) {
    EXPECT_TRUE(u.Help());
    // With the file there and a viewer named by the machine, there is nothing to say.
    WriteHost("c/ORV/PROG/ORVANDO.HLP", "help");
    // The viewer is appended to machine.ini and counts only after Load has read the file again.
    // The current directory is saved and put back around that, so the running wizard finds it
    // unchanged.
    std::ofstream(Host("machine.ini"), std::ios::app) << "[shell]\nhelp=true\n";
    std::string cwd = GetCurrentDirectory();
    Machine::Load(Host("machine.ini"));
    SetCurrentDirectory(cwd);
    ASSERT_TRUE(u.Next());  // Vantor is the first shown, checked
    EXPECT_EQ(ActiveId(u), 155);
    EXPECT_TRUE(u.Help()) << "every page's Help opens the same file";
    u.Cancel();
  });
  EXPECT_EQ(host_.Verify(), "");
}

}  // namespace
}  // namespace orvando
