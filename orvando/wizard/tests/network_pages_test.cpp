// The network pages of the master and slave products: the mode choice, the
// stored configurations, the TCP/IP settings with their checks and stored
// choices, the review page with its save, and a master diskette built
// through the pages.
#include "wizard/network_pages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "build/app_profile.h"
#include "build/imaging_builders.h"
#include "build/tests/network_fixture.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "platform/ui/listview.h"
#include "wizard/ip_address.h"
#include "wizard_fixture.h"

namespace orvando {
namespace {

using namespace platform;
namespace ui = platform::ui;
using ui::headless::MessageBoxAnswer;
using ui::headless::User;
using testing::ActiveId;
using testing::WizardTest;

// Drives the network pages of the master and slave products and checks what they show, what they
// hand to the builder and what they store. Store puts configurations on disk before a run; inside
// RunApp the user walks from the Info page (155) over the mode page (135) to the stored list (137)
// or the driver pages (139 to 141), then to the settings (136) and the review page (138). The
// pages share the current builder, which Builder() reads in mid-run, while Setting and Stored read
// the registry and the configuration folder. Message boxes must be queued before the click that
// raises them.
const std::string kSetupSection = "class CNetworkSetupPage";
// These entry names are plain text, C++ expression and all. They have to agree letter for letter
// with what the page stores, or Setting finds nothing and gives kUnset.
const std::string kAutoAssign = "((CIMNetworkBuilder*)(CFloppyBuilder::Object))->m_AutoAssign";
const std::string kAutoDecrement = "((CIMNetworkBuilder*)(CFloppyBuilder::Object))->m_AutoDecrement";
const std::string kDhcp = "((CIMNetworkBuilder*)(CFloppyBuilder::Object))->m_DHCP";
// The default for an entry that does not exist. The stored choices are 0 or 1, so 99 tells "not
// written" from "written as off".
constexpr std::uint32_t kUnset = 99;

class NetworkPages : public testing::NetworkTestOn<WizardTest> {
 protected:
  void SetUp() override {
    NetworkTestOn<WizardTest>::SetUp();
    // Removes the stored choices of the settings page, so a check for kUnset shows that the run
    // itself wrote nothing.
    RegDeleteTree(HKEY_CURRENT_USER, "Software\\Orvando v1.0\\Orvando\\" + kSetupSection);
    // The products' own make.ini stay: install.ini is written here, not by Install.
    WriteHost("c/ORV/install.ini",
              "[Installation]\r\nIMMaster=Installed\r\nIMSlave=Installed\r\n[default]\r\ndos=Y\r\n");
  }
  // Store leaves the current folder at C:\ORV\PROG; it is set back before the base takes its
  // set-up down.
  void TearDown() override {
    SetCurrentDirectory("C:\\");
    NetworkTestOn<WizardTest>::TearDown();
  }
  // A stored configuration with the Acme NDIS driver.
  void Store(const std::string& name, const std::string& host, const char* address) {
    CTCPIPProtocol protocol;
    protocol.m_szComputerName = host;
    protocol.m_Ipaddress = ParseAddress(address);
    protocol.m_Netmask = ParseAddress("255.255.0.0");
    SetCurrentDirectory("C:\\ORV\\PROG");
    CDriver driver("Acme Networks", "Acme 100 NDIS");
    ASSERT_TRUE(CConfigDatabase().SaveConfiguration(name, protocol, driver)) << name;
  }
  // Reads the names from the configuration folder and not from the page. It is also called while
  // the wizard runs, so the program folder is put back as it was found.
  std::vector<std::string> Stored() {
    std::vector<std::string> names;
    std::string keep = g_ProgramFolder;
    g_ProgramFolder = "C:\\ORV\\PROG";
    CConfigDatabase().GetConfigurations(names);
    g_ProgramFolder = keep;
    return names;
  }
  // Looks the builder up anew at each call. It may be used just while a master or slave product is
  // the current one, that is inside the function given to RunApp: the result of the cast is
  // dereferenced without a check.
  static CIMNetworkBuilder& Builder() { return *dynamic_cast<CIMNetworkBuilder*>(CFloppyBuilder::Object); }
  static std::uint32_t Setting(const std::string& name) { return GetProfileInt(kSetupSection, name, kUnset); }
  // Reads the list of page 137, so that page has to be the active one.
  static std::vector<std::string> ListOf(User& u) {
    std::vector<std::string> names;
    for (const auto& item : u.Get<ui::ListBox>(1015).Items()) names.push_back(item.text);
    return names;
  }
  // From the Info page of the product to the network setup page of a stored configuration.
  static void LoadThroughPages(User& u, int entry) {
    ASSERT_TRUE(u.Next());
    ASSERT_EQ(ActiveId(u), 135);
    // Chooses the preconfigured road; with the button the page starts with, Next would lead to the
    // driver page 139.
    u.Click(1010);
    ASSERT_TRUE(u.Next());
    ASSERT_EQ(ActiveId(u), 137);
    // Nothing is selected when the list opens, and Next is disabled until something is.
    u.Select(1015, entry);
    ASSERT_TRUE(u.Next());
    ASSERT_EQ(ActiveId(u), 136);
  }
  // Besides the text this checks the caption. Tests that care about the icon or the buttons queue
  // their box directly.
  void ExpectBox(const std::string& text, int answer = ui::IDOK) {
    host_.ExpectMessageBox(MessageBoxAnswer{.text = text, .answer = answer, .caption = "Orvando"});
  }
};

TEST_F(NetworkPages, ModePageLeadsToTheListOrTheDriverPages) {
  RunApp({"/Build:M"}, [&](User& u) {
    ASSERT_TRUE(u.Next());
    ASSERT_EQ(ActiveId(u), 135);
    EXPECT_EQ(u.Win().Caption(), "Network Imagora Master - Network configuration mode page");
    // The manual set-up is what the page offers at first, which is why other tests reach the
    // driver page with two plain Next steps.
    EXPECT_TRUE(u.Get<ui::RadioButton>(1009).Value());
    EXPECT_TRUE(u.Sheet()->BackEnabled());
    EXPECT_TRUE(u.Sheet()->NextEnabled());
    // Preconfigured with no stored configuration: an empty list, only Back.
    u.Click(1010);
    ASSERT_TRUE(u.Next());
    ASSERT_EQ(ActiveId(u), 137);
    EXPECT_EQ(u.Get<ui::ListBox>(1015).ListCount(), 0);
    EXPECT_FALSE(u.IsEnabled(1016));
    EXPECT_FALSE(u.Sheet()->NextEnabled());
    EXPECT_TRUE(u.Sheet()->BackEnabled());
    ASSERT_TRUE(u.Back());
    EXPECT_EQ(ActiveId(u), 135);
    EXPECT_TRUE(u.Get<ui::RadioButton>(1010).Value());
    u.Click(1009);
    ASSERT_TRUE(u.Next());
    EXPECT_EQ(ActiveId(u), 139);
    EXPECT_FALSE(Builder().m_bPreconfigured);
    // Two steps: from the driver page to the mode page, and from there to the Info page.
    ASSERT_TRUE(u.Back());
    ASSERT_TRUE(u.Back());
    EXPECT_EQ(ActiveId(u), 155);
    u.Cancel();
  });
  EXPECT_EQ(host_.Verify(), "");
}

TEST_F(NetworkPages, ConfigurationsAreListedRemovedAndLoaded) {
  Store("Office", "PC01", "10.0.0.5");
  Store("Lab", "LAB7", "0.0.0.0");
  Store("Hall", "HALL", "10.0.1.1");
  RunApp({"/Build:M"}, [&](User& u) {
    ASSERT_TRUE(u.Next());
    u.Click(1010);
    ASSERT_TRUE(u.Next());
    ASSERT_EQ(ActiveId(u), 137);
    EXPECT_EQ(ListOf(u), (std::vector<std::string>{"Office", "Lab", "Hall"}));
    // With nothing selected there is nothing to remove or load, so the button 1016 and Next are
    // both off until Select below.
    EXPECT_EQ(u.Get<ui::ListBox>(1015).ListIndex(), -1);
    EXPECT_FALSE(u.IsEnabled(1016));
    EXPECT_FALSE(u.Sheet()->NextEnabled());
    u.Select(1015, 2);
    EXPECT_TRUE(u.IsEnabled(1016));
    EXPECT_TRUE(u.Sheet()->NextEnabled());
    // Cancel keeps it; OK removes it and the new last entry is selected.
    ExpectBox("Are you sure you want to delete the configuration:\n\nHall", ui::IDCANCEL);
    u.Click(1016);
    EXPECT_EQ(ListOf(u).size(), 3u);
    ExpectBox("Are you sure you want to delete the configuration:\n\nHall");
    u.Click(1016);
    EXPECT_EQ(ListOf(u), (std::vector<std::string>{"Office", "Lab"}));
    // The list on the page and the folder are compared separately: an entry that had gone from the
    // page alone would come back in the next run.
    EXPECT_EQ(Stored(), (std::vector<std::string>{"Office", "Lab"}));
    EXPECT_EQ(u.Get<ui::ListBox>(1015).ListIndex(), 1);
    EXPECT_EQ(u.Sheet()->ActivePage()->Focus(), &u.At(1015));
    EXPECT_TRUE(u.Sheet()->NextEnabled());
    // A double click goes on with the configuration: its address of 0 means DHCP.
    u.DoubleClick(1015, 1);
    ASSERT_EQ(ActiveId(u), 136);
    // Entry 1 is Lab, stored with 0.0.0.0. It arrives with its driver, the DHCP box checked, and
    // the two edits and the address counting disabled.
    EXPECT_EQ(Builder().m_ConfigName, "Lab");
    ASSERT_NE(Builder().m_pDriver, nullptr);
    EXPECT_EQ(u.Text(1017), "LAB7");
    EXPECT_TRUE(u.Get<ui::CheckBox>(1102).Checked());
    EXPECT_EQ(u.Text(1018), "DHCP");
    EXPECT_EQ(u.Text(1020), "DHCP");
    for (int id : {1018, 1020, 1021}) EXPECT_FALSE(u.IsEnabled(id)) << id;
    // Back to the list (kept as it was), another configuration replaces the page's values.
    ASSERT_TRUE(u.Back());
    ASSERT_EQ(ActiveId(u), 137);
    EXPECT_EQ(u.Get<ui::ListBox>(1015).ListIndex(), 1);
    u.Select(1015, 0);
    ASSERT_TRUE(u.Next());
    // Values and states both have to change over: from LAB7 with DHCP to PC01 with a fixed address
    // and enabled edits.
    EXPECT_EQ(u.Text(1017), "PC01");
    EXPECT_FALSE(u.Get<ui::CheckBox>(1102).Checked());
    EXPECT_EQ(u.Text(1018), "10.0.0.5");
    EXPECT_EQ(u.Text(1020), "255.255.0.0");
    EXPECT_TRUE(u.IsEnabled(1018));
    // Back through the history to the mode page, which drops the records when entered again.
    ASSERT_TRUE(u.Back());
    ASSERT_TRUE(u.Back());
    EXPECT_EQ(ActiveId(u), 135);
    ASSERT_TRUE(u.Back());
    ASSERT_TRUE(u.Next());
    // The mode page was left to the Info page and entered again with Next; that entry clears the
    // protocol and the driver loaded before.
    EXPECT_EQ(Builder().m_pProtocol, nullptr);
    EXPECT_EQ(Builder().m_pDriver, nullptr);
    u.Cancel();
  });
  EXPECT_EQ(host_.Verify(), "");
}

TEST_F(NetworkPages, SetupPageChecksItsEntries) {
  Store("Office", "PC01", "10.0.0.5");
  RunApp({"/Build:M"}, [&](User& u) {
    LoadThroughPages(u, 0);
    // Each row gives the page one bad entry, the message it must show and the control that must
    // then have the focus. A name of blanks counts as empty. In the last row the message names the
    // first letter without a place in the code page, the Ł.
    struct Case {
      const char* address;
      const char* mask;
      const char* name;
      const char* message;
      int focus;
    } cases[] = {
        {"", "255.255.0.0", "PC01", "Bad IP address", 1018},
        {"10.0.0.9", "", "PC01", "Bad  NET mask.", 1020},
        {"10.0.0.9", "255.255.255.0", "   ", "Bad computer name.", 1017},
        // The name goes into the diskette's files in the machine's code page (Windows-1252).
        {"10.0.0.9", "255.255.255.0", "PC-Łódź",
         "The character \"Ł\" (U+0141) cannot be stored: the code page of this machine (Windows-1252) has no place "
         "for it.",
         1017},
    };
    for (const Case& c : cases) {
      // All three fields are set for each row, because the page stays open and would otherwise
      // keep the bad entry of the row before.
      u.SetText(1018, c.address);
      u.SetText(1020, c.mask);
      u.SetText(1017, c.name);
      ExpectBox(c.message);
      // The result is not checked here; that the page refused shows in the active page and the
      // focus below.
      u.Next();
      EXPECT_EQ(ActiveId(u), 136) << c.message;
      EXPECT_EQ(u.Sheet()->ActivePage()->Focus(), &u.At(c.focus)) << c.message;
    }
    // Four refused attempts have left the registry untouched: the choices are written when the
    // page is accepted, not while it is checked.
    EXPECT_EQ(Setting(kAutoAssign), kUnset);
    // Accepted: the builder's protocol gets the trimmed name and the addresses; the choices are stored.
    u.SetText(1017, "  PC02 ");
    u.Check(1019);
    u.Check(1021);
    ASSERT_TRUE(u.Next());
    ASSERT_EQ(ActiveId(u), 138);
    ASSERT_NE(Builder().m_pProtocol, nullptr);
    EXPECT_EQ(Builder().m_pProtocol->m_szComputerName, "PC02");
    EXPECT_EQ(DottedAddress(Builder().m_pProtocol->m_Ipaddress), "10.0.0.9");
    EXPECT_EQ(DottedAddress(Builder().m_pProtocol->m_Netmask), "255.255.255.0");
    // The three choices are written together, the unchecked DHCP box as 0 and not as a missing
    // entry.
    EXPECT_EQ(Setting(kAutoAssign), 1u);
    EXPECT_EQ(Setting(kAutoDecrement), 1u);
    EXPECT_EQ(Setting(kDhcp), 0u);
    // DHCP: the edits show "DHCP" and are disabled; the builder gets 0 and the page keeps its address.
    ASSERT_TRUE(u.Back());
    ASSERT_EQ(ActiveId(u), 136);
    u.Check(1102);
    EXPECT_EQ(u.Text(1018), "DHCP");
    EXPECT_FALSE(u.IsEnabled(1021));
    u.Check(1102, false);
    EXPECT_EQ(u.Text(1018), "10.0.0.9");
    EXPECT_TRUE(u.IsEnabled(1021));
    u.Check(1102);
    ASSERT_TRUE(u.Next());
    EXPECT_EQ(Builder().m_pProtocol->m_Ipaddress, 0u);
    EXPECT_EQ(Setting(kDhcp), 1u);
    ASSERT_TRUE(u.Back());
    u.Check(1102, false);
    EXPECT_EQ(u.Text(1018), "10.0.0.9");
    u.Cancel();
  });
  EXPECT_EQ(host_.Verify(), "");
}

// The master refuses a name of blanks with "Bad computer name."; the slave goes on with an empty
// one. The stored address is 0, so the page opens with DHCP checked and the test need not set it.
TEST_F(NetworkPages, SlaveAcceptsAnEmptyNameAndChoicesComeBack) {
  Store("Office", "PC01", "0.0.0.0");
  RunApp({"/Build:S"}, [&](User& u) {
    LoadThroughPages(u, 0);
    u.SetText(1017, "");
    u.Check(1019);
    ASSERT_TRUE(u.Next());
    EXPECT_EQ(ActiveId(u), 138);
    EXPECT_EQ(Builder().m_pProtocol->m_szComputerName, "");
    u.Cancel();
  });
  EXPECT_EQ(host_.Verify(), "");
  // The choices were written at Next, so the Cancel that followed did not take them back.
  EXPECT_EQ(Setting(kAutoAssign), 1u);
  EXPECT_EQ(Setting(kDhcp), 1u);
  // A DHCP configuration leaves the address counting as it was stored.
  EXPECT_EQ(Setting(kAutoDecrement), kUnset);
  // The next run starts with the stored choices.
  RunApp({"/Build:S"}, [&](User& u) {
    LoadThroughPages(u, 0);
    // The box is checked although this run has not touched it: its state comes from the registry
    // and not from the stored configuration.
    EXPECT_TRUE(u.Get<ui::CheckBox>(1019).Checked());
    u.Cancel();
  });
  EXPECT_EQ(host_.Verify(), "");
}

TEST_F(NetworkPages, VerificationPageShowsAndStoresTheConfiguration) {
  Store("Office", "PC01", "10.0.0.5");
  RunApp({"/Build:M"}, [&](User& u) {
    LoadThroughPages(u, 0);
    ASSERT_TRUE(u.Next());
    ASSERT_EQ(ActiveId(u), 138);
    EXPECT_EQ(u.Win().Caption(), "Network Imagora Master - Configuration verification page");
    auto& list = u.Get<ui::ListView>(1003);
    ASSERT_EQ(list.ColumnCount(), 2);
    EXPECT_EQ(list.Column(0).text, "Parameter");
    EXPECT_EQ(list.Column(1).text, "Value");
    // The columns share the width of the list less 16 pixels, the second taking what the division
    // leaves over. With w at 200 they are 66 and 134 wide, together 200 again.
    int w = list.PixelRect().width - 16;
    EXPECT_EQ(list.Column(0).width, w / 3);
    EXPECT_EQ(list.Column(1).width, w - w / 3);
    // Twelve images, numbers 0 to 11, the range that SettingImage gives out for the settings that
    // have one.
    EXPECT_EQ(list.SmallImages().images.size(), 12u);
    ASSERT_GE(list.ItemCount(), 4);
    EXPECT_EQ(list.ItemText(0, 0), "Mode");
    EXPECT_EQ(list.ItemText(0, 1), "Imagora Master");
    // The picture numbers agree with the table of the last test: 11 and 0 are the first two rows
    // there.
    EXPECT_EQ(list.Item(0).image, 11);
    EXPECT_EQ(list.ItemText(1, 0), "Computer name");
    EXPECT_EQ(list.ItemText(1, 1), "PC01");
    EXPECT_EQ(list.Item(1).image, 0);
    // A loaded configuration brings its own name along, so saving without a change would use the
    // same name.
    EXPECT_EQ(u.Text(1067), "Office");
    // Save: an empty name is refused; another name is stored.
    u.SetText(1067, "");
    // Queued directly and not through ExpectBox, to check the icon: an exclamation mark for the
    // refusal, the information sign for the success below.
    host_.ExpectMessageBox(
        MessageBoxAnswer{.text = "Please enter the configuration name before.", .icon = ui::MB_ICONEXCLAMATION});
    u.Click(1066);
    EXPECT_EQ(u.Sheet()->ActivePage()->Focus(), &u.At(1067));
    u.SetText(1067, "Copy");
    host_.ExpectMessageBox(
        MessageBoxAnswer{.text = "Configuration Copy is successfully saved.", .icon = ui::MB_ICONINFORMATION});
    u.Click(1066);
    EXPECT_EQ(Stored(), (std::vector<std::string>{"Office", "Copy"}));
    // A loaded configuration counts as saved: no question at Next.
    ASSERT_TRUE(u.Next());
    // After the review page the road depends on whether the DOS files are there: 142 asks for
    // them, 132 is the diskette page.
    EXPECT_EQ(ActiveId(u), Builder().m_bDosMissing ? 142 : 132);
    u.Cancel();
  });
  EXPECT_EQ(host_.Verify(), "");
}

TEST_F(NetworkPages, ANameThatIsSavedCanBeLoaded) {
  Store("Office", "PC01", "10.0.0.5");
  // Exactly the limit. 255 characters must be stored and loaded again, while the 300 tried first
  // must be refused.
  const std::string longest(255, 'L');
  RunApp({"/Build:M"}, [&](User& u) {
    LoadThroughPages(u, 0);
    ASSERT_TRUE(u.Next());
    ASSERT_EQ(ActiveId(u), 138);
    // Past the limit: refused with the reason, nothing stored, the name left to correct.
    u.SetText(1067, std::string(300, 'L'));
    host_.ExpectMessageBox(MessageBoxAnswer{
        .text = "Error: The configuration name is too long: it can have at most 255 characters (letters outside the "
                "English alphabet count as two or three).",
        .icon = ui::MB_ICONEXCLAMATION});
    u.Click(1066);
    EXPECT_EQ(u.Sheet()->ActivePage()->Focus(), &u.At(1067));
    EXPECT_EQ(Stored(), (std::vector<std::string>{"Office"}));
    // Blanks around a name go, as the stored name would lose them.
    u.SetText(1067, "  Lab  ");
    ExpectBox("Configuration Lab is successfully saved.");
    u.Click(1066);
    u.SetText(1067, longest);
    ExpectBox("Configuration " + longest + " is successfully saved.");
    u.Click(1066);
    EXPECT_EQ(Stored(), (std::vector<std::string>{"Office", "Lab", longest}));
    // The longest name loads again through the pages.
    ASSERT_TRUE(u.Back());
    ASSERT_TRUE(u.Back());
    ASSERT_TRUE(u.Back());
    ASSERT_EQ(ActiveId(u), 135);
    ASSERT_TRUE(u.Next());
    ASSERT_EQ(ActiveId(u), 137);
    // Entered with Next, the list is filled anew and has the two names saved since it was first
    // shown.
    EXPECT_EQ(ListOf(u), (std::vector<std::string>{"Office", "Lab", longest}));
    u.Select(1015, 2);
    ASSERT_TRUE(u.Next());
    ASSERT_EQ(ActiveId(u), 136);
    EXPECT_EQ(Builder().m_ConfigName, longest);
    ASSERT_NE(Builder().m_pProtocol, nullptr);
    // The long name was saved from the loaded Office configuration, so it brings back that
    // computer name.
    EXPECT_EQ(u.Text(1017), "PC01");
    u.Cancel();
  });
  EXPECT_EQ(host_.Verify(), "");
}

TEST_F(NetworkPages, AConfigurationThatDoesNotLoadKeepsThePageAndSaysWhy) {
  Store("Office", "PC01", "10.0.0.5");
  RunApp({"/Build:M"}, [&](User& u) {
    ASSERT_TRUE(u.Next());
    u.Click(1010);
    ASSERT_TRUE(u.Next());
    ASSERT_EQ(ActiveId(u), 137);
    // The file goes after the list was filled, so Office is still offered and the load itself has
    // to notice. The first stored configuration lies in config.001.
    std::filesystem::remove(Host("c/ORV/PROG/configs.net/config.001/netset.ini"));
    u.Select(1015, 0);
    ExpectBox(
        "Error: Configuration \"Office\" can't be loaded: the file\n\nC:\\ORV\\PROG\\configs.net\\config.001\\netset.ini"
        "\n\nis missing.");
    u.Next();
    EXPECT_EQ(ActiveId(u), 137);
    // A failed load leaves the builder without a protocol, not with half a configuration.
    EXPECT_EQ(Builder().m_pProtocol, nullptr);
    u.Cancel();
  });
  EXPECT_EQ(host_.Verify(), "");
}

TEST_F(NetworkPages, UnsavedConfigurationIsOfferedAtNext) {
  Store("Office", "PC01", "10.0.0.5");
  RunApp({"/Build:M"}, [&](User& u) {
    LoadThroughPages(u, 0);
    // As a manual set-up reaches the page: nothing stored yet.
    Builder().m_bPreconfigured = false;
    // The builder was switched to the manual state before this step, so the review page treats the
    // loaded values as not yet saved.
    ASSERT_TRUE(u.Next());
    ASSERT_EQ(ActiveId(u), 138);
    // For a manual set-up the name box starts empty, which gives the question below its two
    // blanks.
    EXPECT_EQ(u.Text(1067), "");
    const std::string question = "Configuration  is not saved. Do you want to save it?";
    // Yes with no name: 319 and the page stays.
    host_.ExpectMessageBox(
        MessageBoxAnswer{.text = question, .answer = ui::IDYES, .buttons = ui::MB_YESNO, .icon = ui::MB_ICONQUESTION});
    // Queued second because it comes second: Yes starts the save, and the save finds no name.
    ExpectBox("Please enter the configuration name before.");
    u.Next();
    EXPECT_EQ(ActiveId(u), 138);
    // No goes on and stores nothing.
    host_.ExpectMessageBox(MessageBoxAnswer{.text = question, .answer = ui::IDNO});
    ASSERT_TRUE(u.Next());
    EXPECT_NE(ActiveId(u), 138);
    EXPECT_EQ(Stored(), (std::vector<std::string>{"Office"}));
    // Yes with a name stores it and goes on.
    ASSERT_TRUE(u.Back());
    ASSERT_TRUE(u.Back());
    ASSERT_TRUE(u.Next());
    ASSERT_EQ(ActiveId(u), 138);
    u.SetText(1067, "Second");
    host_.ExpectMessageBox(MessageBoxAnswer{.text = question, .answer = ui::IDYES});
    ExpectBox("Configuration Second is successfully saved.");
    ASSERT_TRUE(u.Next());
    EXPECT_NE(ActiveId(u), 138);
    EXPECT_EQ(Stored(), (std::vector<std::string>{"Office", "Second"}));
    u.Cancel();
  });
  EXPECT_EQ(host_.Verify(), "");
}

// Walks a stored configuration through to a diskette image with both counting choices on, then
// checks the builder for the next values and the image for the first ones.
TEST_F(NetworkPages, MasterDisketteBuiltThroughThePages) {
  REQUIRE_TOOLS("mkfs.fat", "fsck.fat", "mtype");
  Mkfs("a.img");
  Store("Office", "PC01", "10.0.0.5");
  std::vector<std::string> boxes;
  RunApp({"/Build:M"}, [&](User& u) {
    LoadThroughPages(u, 0);
    u.Check(1019);
    u.Check(1021);
    ASSERT_TRUE(u.Next());
    ASSERT_TRUE(u.Next());
    ASSERT_EQ(ActiveId(u), 132);
    host_.ExpectMessageBox("Insert diskette for 'Network Imagora Master'.\nPress OK to continue...");
    host_.ExpectWindow("CProgressDialog", [](User&) {});
    // The function keeps the text of the box so that its beginning can be checked after the run
    // without spelling out the whole message.
    host_.ExpectMessageBox([&](const ui::MessageBoxRequest& r) {
      boxes.push_back(r.text);
      return ui::IDOK;
    });
    ASSERT_TRUE(u.Click(1073));
    // Counted up for the next diskette.
    EXPECT_EQ(Builder().m_pProtocol->m_szComputerName, "PC2");
    EXPECT_EQ(DottedAddress(Builder().m_pProtocol->m_Ipaddress), "10.0.0.6");
    u.Finish();
  });
  EXPECT_EQ(host_.Verify(), "");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("Orvando has successfully built the diskette for Network Imagora Master."),
            std::string::npos);
  EXPECT_TRUE(FsckClean("a.img"));
  // The diskette has the values from before the counting: PC01 and 10.0.0.5.
  EXPECT_EQ(Mtools("mtype", "a.img", "::/WATTCP.CFG").output, "hostname=PC01\nmy_ip=10.0.0.5\nnetmask=255.255.0.0\n");
  EXPECT_EQ(Mtools("mtype", "a.img", "::/E100B.DOS").output, testing::kNdisImage);
}

// Does for a list given by the caller what ListOf does for control 1015.
std::vector<std::string> Entries(const ui::ListControl& list) {
  std::vector<std::string> names;
  for (const auto& item : list.Items()) names.push_back(item.text);
  return names;
}

TEST_F(NetworkPages, DatabaseDriverWithFixedResources) {
  RunApp({"/Build:M"}, [&](User& u) {
    ASSERT_TRUE(u.Next());
    ASSERT_TRUE(u.Next());
    ASSERT_EQ(ActiveId(u), 139);
    EXPECT_EQ(u.Win().Caption(), "Network Imagora Master - Driver selection page");
    auto& makers = u.Get<ui::ListBox>(1020);
    auto& drivers = u.Get<ui::ListBox>(1021);
    EXPECT_EQ(Entries(makers), (std::vector<std::string>{"Acme Networks", "Nova Cards"}));
    // The first maker and its first driver are selected on arrival, so Next works on this page
    // without a choice.
    EXPECT_EQ(makers.ListIndex(), 0);
    EXPECT_EQ(Entries(drivers), (std::vector<std::string>{"Acme 100 NDIS", "Acme Packet"}));
    EXPECT_EQ(drivers.ListIndex(), 0);
    // The filter takes effect at once on the driver list, and it stays on when another maker is
    // selected below.
    u.Check(1024);
    EXPECT_EQ(Entries(drivers), (std::vector<std::string>{"Acme 100 NDIS"}));
    u.Select(1020, 1);
    EXPECT_EQ(Entries(drivers), (std::vector<std::string>{"Nova PnP"}));
    u.Select(1020, 0);
    u.Check(1024, false);
    // Entry 1 exists again because the filter was taken off first; with it Acme has one driver.
    u.Select(1021, 1);
    ASSERT_TRUE(u.Next());
    ASSERT_EQ(ActiveId(u), 140);
    ASSERT_NE(Builder().m_pDriver, nullptr);
    EXPECT_EQ(Builder().m_pDriver->m_Drivername, "Acme Packet");
    // Both lines: Plug and Play at first, the lists disabled.
    EXPECT_TRUE(u.Get<ui::RadioButton>(1025).Value());
    for (int id : {1028, 1029, 1042, 1044}) EXPECT_FALSE(u.IsEnabled(id)) << id;
    // Leaves Plug and Play for fixed resources; the lists come alive with their first entries, 0
    // and 220, selected.
    u.Click(1046);
    for (int id : {1028, 1029, 1042, 1044}) EXPECT_TRUE(u.IsEnabled(id)) << id;
    EXPECT_EQ(u.Text(1028), "0");
    EXPECT_EQ(u.Text(1029), "220");
    // An address the list does not hold selects nothing: the page stays, without a message.
    u.SetText(1029, "310");
    u.Next();
    EXPECT_EQ(ActiveId(u), 140);
    // Entry 4 of the addresses is read as hexadecimal 300, so the builder must get 0x300, and
    // entry 10 of the interrupts gives 10.
    u.Select(1029, 4);
    u.Select(1028, 10);
    ASSERT_TRUE(u.Next());
    ASSERT_EQ(ActiveId(u), 136);
    EXPECT_EQ(Builder().m_pDriver->m_Port, 0x300);
    EXPECT_EQ(Builder().m_pDriver->m_Irq, 10);
    EXPECT_FALSE(Builder().m_pDriver->m_bPlugPlay);
    // The NDIS filter was checked and unchecked again before Next; its last state is the one that
    // is stored.
    EXPECT_EQ(GetProfileInt("class CNIC_type_selection_page", "m_NDIS", kUnset), 0u);
    // Plug and Play again: no resources.
    ASSERT_TRUE(u.Back());
    ASSERT_EQ(ActiveId(u), 140);
    u.Click(1025);
    ASSERT_TRUE(u.Next());
    // -1 stands for "no resource", for the port and the interrupt alike, and replaces the 0x300
    // and 10 chosen before.
    EXPECT_EQ(Builder().m_pDriver->m_Port, -1);
    EXPECT_EQ(Builder().m_pDriver->m_Irq, -1);
    EXPECT_TRUE(Builder().m_pDriver->m_bPlugPlay);
    // Back through the history to the mode page.
    for (int id : {140, 139, 135}) {
      ASSERT_TRUE(u.Back());
      EXPECT_EQ(ActiveId(u), id);
    }
    u.Cancel();
  });
  EXPECT_EQ(host_.Verify(), "");
}

// The first run finds the filter off and checks it, the second must find it on. The state is
// stored by Next on the driver page, so cancelling afterwards does not lose it.
TEST_F(NetworkPages, NdisFilterIsKeptForTheNextRun) {
  for (int run = 0; run < 2; ++run) {
    RunApp({"/Build:S"}, [&](User& u) {
      ASSERT_TRUE(u.Next());
      ASSERT_TRUE(u.Next());
      ASSERT_EQ(ActiveId(u), 139);
      EXPECT_EQ(u.Get<ui::CheckBox>(1024).Checked(), run == 1);
      if (run == 0) u.Check(1024);
      ASSERT_TRUE(u.Next());
      u.Cancel();
    });
    EXPECT_EQ(host_.Verify(), "");
  }
  EXPECT_EQ(GetProfileInt("class CNIC_type_selection_page", "m_NDIS", kUnset), 1u);
}

TEST_F(NetworkPages, UserSuppliedDriver) {
  WriteHost("c/drv/MYCARD.DOS", "MZ my card\r\n");
  WriteHost("c/drv/MYPKT.COM", "MZ my packet\r\n");
  RunApp({"/Build:M"}, [&](User& u) {
    ASSERT_TRUE(u.Next());
    ASSERT_TRUE(u.Next());
    ASSERT_EQ(ActiveId(u), 139);
    // "Have disk" leads to the user's driver although a driver is selected.
    u.Click(1075);
    ASSERT_EQ(ActiveId(u), 141);
    // The button drops the driver that was selected on the page before; the builder gets one again
    // when page 141 is accepted.
    EXPECT_EQ(Builder().m_pDriver, nullptr);
    EXPECT_EQ(u.Text(1036), "NDIS");
    EXPECT_TRUE(u.Get<ui::CheckBox>(1045).Checked());
    EXPECT_EQ(u.Get<ui::ComboBox>(1028).ListIndex(), -1);
    EXPECT_FALSE(u.IsEnabled(1028));
    EXPECT_FALSE(u.IsEnabled(1034));
    u.Check(1045, false);
    EXPECT_EQ(u.Text(1028), "0");
    EXPECT_EQ(u.Text(1029), "220");
    EXPECT_TRUE(u.IsEnabled(1029));
    u.Check(1045);
    // Going back to Plug and Play clears the selections as well as disabling the lists, so no port
    // is left over from the moment before.
    EXPECT_EQ(u.Get<ui::ComboBox>(1029).ListIndex(), -1);
    EXPECT_FALSE(u.IsEnabled(1029));
    // The path: none, one that does not exist.
    ExpectBox("You should enter path to driver before. ");
    u.Next();
    EXPECT_EQ(u.Sheet()->ActivePage()->Focus(), &u.At(1033));
    // The blanks around the path are cut off before the file is looked for, as the message shows
    // it without them.
    u.SetText(1032, " C:\\drv\\NONE.DOS ");
    ExpectBox("File:\n\nC:\\drv\\NONE.DOS\n\nnot found!");
    u.Next();
    EXPECT_EQ(ActiveId(u), 141);
    // Browsing with NDIS offers .dos files and names the driver after the file.
    host_.ExpectOpenFile("C:\\drv\\MYCARD.DOS", [](const ui::OpenFileRequest& r) {
      EXPECT_EQ(r.filter, "Dos Files (*.dos)|*.dos|All Files (*.*)|*.*||");
    });
    u.Click(1033);
    EXPECT_EQ(u.Text(1032), "C:\\drv\\MYCARD.DOS");
    EXPECT_EQ(u.Text(1058), "{MYCARD.DOS}");
    // PACKET without Plug and Play needs a command line.
    u.Select(1036, 0);
    EXPECT_TRUE(u.IsEnabled(1034));
    u.Check(1045, false);
    // For a packet driver the resource lists stay off even without Plug and Play: its settings go
    // into the command line instead.
    EXPECT_FALSE(u.IsEnabled(1028));
    host_.ExpectOpenFile("C:\\drv\\MYPKT.COM", [](const ui::OpenFileRequest& r) {
      EXPECT_EQ(r.filter, "Com Files (*.com)|*.com|All Files (*.*)|*.*||");
    });
    // Browsing a second time replaces the name made from the first file, so the driver ends up as
    // "{MYPKT.COM}".
    u.Click(1033);
    host_.ExpectMessageBox(
        MessageBoxAnswer{.text = "You should enter driver command line before!", .icon = ui::MB_ICONSTOP});
    u.Next();
    EXPECT_EQ(u.Sheet()->ActivePage()->Focus(), &u.At(1034));
    // Blanks are cut off here too: the builder gets "0x60", and gets it for both command lines
    // although Plug and Play is off.
    u.SetText(1034, "  0x60 ");
    u.SetText(1059, "Me");
    ASSERT_TRUE(u.Next());
    ASSERT_EQ(ActiveId(u), 136);
    ASSERT_NE(Builder().m_pDriver, nullptr);
    const CDriver& d = *Builder().m_pDriver;
    EXPECT_TRUE(d.m_bExternal);
    EXPECT_FALSE(d.m_bNdis);
    EXPECT_EQ(d.m_Cmdline, "0x60");
    EXPECT_EQ(d.m_PnpCmdline, "0x60");
    EXPECT_EQ(d.m_Drivername, "{MYPKT.COM}");
    EXPECT_EQ(d.m_Manufacturer, "Me");
    // The image is copied into the work folder.
    EXPECT_TRUE(platform::FileExists(g_WorkDir + "\\MYPKT.COM")) << g_WorkDir;
    u.Cancel();
  });
  EXPECT_EQ(host_.Verify(), "");
}

// The path is typed and not browsed. With Plug and Play off, an NDIS driver takes its port and
// interrupt from the lists: entry 2 of 220, 240, 260 is 0x260, entry 5 is interrupt 5. No command
// line is asked for, as it was for the packet driver.
TEST_F(NetworkPages, UserNdisDriverWithoutAPortIsRefused) {
  WriteHost("c/drv/MYCARD.DOS", "MZ my card\r\n");
  RunApp({"/Build:M"}, [&](User& u) {
    ASSERT_TRUE(u.Next());
    ASSERT_TRUE(u.Next());
    u.Click(1075);
    ASSERT_EQ(ActiveId(u), 141);
    u.SetText(1032, "C:\\drv\\MYCARD.DOS");
    u.Check(1045, false);
    u.Select(1029, 2);
    u.Select(1028, 5);
    ASSERT_TRUE(u.Next());
    ASSERT_EQ(ActiveId(u), 136);
    EXPECT_EQ(Builder().m_pDriver->m_Port, 0x260);
    EXPECT_EQ(Builder().m_pDriver->m_Irq, 5);
    EXPECT_TRUE(Builder().m_pDriver->m_bNdis);
    u.Cancel();
  });
  EXPECT_EQ(host_.Verify(), "");
}

TEST_F(NetworkPages, SettingImagesByStringId) {
  // Twelve string ids have a picture, and between them they use each number from 0 to 11 once. The
  // ids do not run without gaps, 207 is followed by 211 for instance, so the number cannot be had
  // by subtraction. The last two rows, 208 and 0, show that an id without a picture gives -1.
  const std::pair<unsigned, int> rows[] = {{203, 11}, {204, 0}, {205, 1}, {206, 2}, {207, 3},  {211, 4},  {212, 5},
                                           {213, 6},  {216, 7}, {217, 8}, {218, 9}, {219, 10}, {208, -1}, {0, -1}};
  for (auto [id, image] : rows) EXPECT_EQ(SettingImage(id), image) << id;
}

}  // namespace
}  // namespace orvando
