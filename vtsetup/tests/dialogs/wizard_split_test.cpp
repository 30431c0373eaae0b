// The wizard's split of a boot.ini entry, on the demonstration disk with its
// Win XP partition lettered D: through the real disk-access library: the
// rows of the boot menu, the split file and items it leaves, and what the
// pages do when boot.ini cannot be split or the partition has no letter.
#include <gtest/gtest.h>

#include "boot_ini.h"
#include "config_merge.h"
#include "detection_fixture.h"
#include "drive_block.h"
#include "dialog_table.h"
#include "platform/files/volume.h"
#include "platform/ui/headless.h"
#include "setup_resources.h"
#include "wizard.h"

namespace vtsetup {
namespace {

namespace ui = platform::ui;
using ui::IDCANCEL;
using ui::ID_WIZFINISH;
using ui::headless::HeadlessHost;
using ui::headless::User;

// Runs the wizard headless over a disk image built here, and checks that choosing a line of
// boot.ini produces split files on D: and split items in drive 0's menu block. Make writes the
// image and the machine description, then reads the drive and rebuilds the configurations; the
// tests script the wizard's pages and afterwards read files and items back. Drive blocks, volumes
// and partition letters are global state, so the fixture resets them between its tests.
constexpr const char* kWizard = "CWizard";
constexpr std::uint32_t kWinXpStart = 63;
constexpr std::uint32_t kWinXpSectors = 32768;
// Defined before kBootIni, which is built from it: within one source file, such constants are
// initialised in the order they are written.
const std::string kWin2000 = "multi(0)disk(0)rdisk(0)partition(1)\\WINNT";
const std::string kBootIni =
    "[boot loader]\r\n"
    "timeout=30\r\n"
    "default=multi(0)disk(0)rdisk(0)partition(2)\\WINDOWS\r\n"
    "[operating systems]\r\n"
    "multi(0)disk(0)rdisk(0)partition(2)\\WINDOWS=\"Microsoft Windows XP Professional\" /fastdetect\r\n" +
    kWin2000 +
    "=  Windows2000 /fastdetect\r\n"
    "C:\\=\"Recovery Console\"\r\n";

int PageOf(User& u) { return u.Sheet()->ActivePage() ? u.Sheet()->ActivePage()->TemplateId() : 0; }

std::vector<std::string> Rows(User& u, int list) {
  std::vector<std::string> rows;
  for (const auto& item : u.Get<ui::ListView>(list).Items()) rows.push_back(item.text);
  return rows;
}

// The fallback text makes an absent file fail a comparison visibly, where an empty string could
// pass for an empty file.
std::string ReadText(std::string_view path) { return platform::ReadWholeFile(path).value_or("<missing>"); }

ui::headless::MessageBoxAnswer ErrorBox(const std::string& text) {
  return {.text = text, .caption = "Vantor Setup", .icon = ui::MB_ICONERROR};
}

class ConfigWizardSplitTest : public DetectionTest {
 protected:
  void SetUp() override {
    DetectionTest::SetUp();
    REQUIRE_TOOLS(fixtures::kFatTools);
    ResetDriveBlocks();
    ResetDialogs();
    ForgetPartitionDriveLetters();
  }
  void TearDown() override {
    platform::ResetVolumes();
    ResetDriveBlocks();
    ForgetPartitionDriveLetters();
    DetectionTest::TearDown();
  }
  // Drive 0x80 with Win XP on FAT16 and `bootIni` beside its loader, the
  // partition lettered D: unless `lettered` is false.
  void Make(const std::string& bootIni, bool lettered = true) {
    ASSERT_TRUE(fixtures::MakeFatImage(
        Temp("xp.img"), 16, kWinXpSectors,
        {{"NTLDR", fixtures::FileOf(1000), "2001-03-01 10:00"}, {"BOOT.INI", fixtures::TextFile(bootIni)}}));
    // 63 + 32768 + 2000 = 34831 sectors: the partition with 2000 more behind it.
    fixtures::DiskImage disk(kWinXpStart + kWinXpSectors + 2000);
    disk.SetTable(0, {fixtures::EntrySpec{0x06, kWinXpStart, kWinXpSectors, true}});
    ASSERT_TRUE(disk.PlaceFile(kWinXpStart, Temp("xp.img")));
    // The loader's boot code names the file it loads.
    platform::Bytes boot = disk.Sector(kWinXpStart);
    ClearBootCode(boot);
    PutText(boot, 0x180, "NTLDR");
    ASSERT_TRUE(disk.Save(Temp("disk0.img")));
    std::string machine = "[os]\nfamily=NT\nversion=5.1\n[disks]\n0x80=disk0.img\n[drives]\nC=c\n";
    // For the start of 63 this adds D=partition:0x80:63. Without the line the partition exists but
    // has no letter, the case in which a split is refused.
    if (lettered) machine += "D=partition:0x80:" + std::to_string(kWinXpStart) + "\n";
    LoadMachine(machine);
    // A failed ASSERT inside a called function returns from that function alone, so the failure
    // has to be looked for here before going on.
    if (HasFatalFailure()) return;
    ResetDriveBlocks();
    CDriveBlockUser reader;
    RebuildConfigurations();
    RestoreAllConfigurations();
  }
  // Split items also have the kind OS_WIN_XP, so the method has to rule them out. The pointer
  // leads into the global array, which is restored at the start of each call; null means no such
  // configuration.
  static OSDB_ENTRY_EX* WinXp() {
    RestoreAllConfigurations();
    for (std::size_t i = 0; i < g_ConfigEnd[0]; ++i)
      if (g_Configs[0][i].kind == OS_WIN_XP && g_Configs[0][i].method != METHOD_SPLIT) return &g_Configs[0][i];
    return nullptr;
  }
  static std::vector<OSDB_ENTRY> SplitItems() {
    std::vector<OSDB_ENTRY> items;
    const MENU_BLOCK& menu = g_DriveBlocks[0].menu;
    for (std::size_t i = 0; i < StoredItemCount(menu); ++i)
      if (menu.Item(i).method == METHOD_SPLIT) items.push_back(menu.Item(i));
    return items;
  }
  static std::string Suffix(const OSDB_ENTRY& item) {
    auto s = item.SplitSuffix();
    return {s[0], s[1]};
  }

  HeadlessHost host;
  // Lets a script written before the wizard is constructed reach its members; a test that uses it
  // sets it before the run.
  CWizard* wizard_ = nullptr;
};

// A quoted text runs to the closing quote or, if that is missing, to the end of the line. Without
// a quote, leading blanks are skipped and the first word is taken. The result stops at 255
// characters: 300 q's give 255.
TEST(BootIniDescriptions, QuotedTextOrTheFirstWord) {
  struct Case {
    std::string rest;
    std::string shown;
  } cases[] = {
      {"\"Microsoft Windows XP Professional\" /fastdetect\r\nnext=x", "Microsoft Windows XP Professional"},
      {" \t Windows2000 /fastdetect\r\n", "Windows2000"},
      {"\"Unclosed quote\r\nnext", "Unclosed quote"},
      {"Alone", "Alone"},
      {"", ""},
      {"\"" + std::string(300, 'q') + "\"", std::string(255, 'q')},
  };
  for (const Case& c : cases) EXPECT_EQ(CWizardBootIniPage::DescriptionOf(c.rest), c.shown) << c.rest;
}

TEST_F(ConfigWizardSplitTest, SplitRoadWritesTheSplitFileAndStoresTheSplitItems) {
  Make(kBootIni);
  ASSERT_NE(WinXp(), nullptr);
  CWizard wizard(nullptr);
  host.ExpectWindow(kWizard, [&](User& u) {
    EXPECT_EQ(PageOf(u), IDD_WIZARD_NT_STYLE);
    EXPECT_FALSE(u.Sheet()->BackEnabled()) << "the start page";
    EXPECT_TRUE(u.Sheet()->NextEnabled());
    EXPECT_EQ(Rows(u, IDC_WIZARD_CONFIGS), (std::vector<std::string>{"Win XP"}));
    u.Next();
    EXPECT_EQ(PageOf(u), IDD_WIZARD_BOOT_INI);
    EXPECT_TRUE(u.Sheet()->BackEnabled());
    EXPECT_EQ(Rows(u, IDC_WIZARD_CONFIGS),
              (std::vector<std::string>{"Microsoft Windows XP Professional", "Windows2000", "Recovery Console"}));
    u.Select(IDC_WIZARD_CONFIGS, 1);
    u.Next();
    EXPECT_EQ(PageOf(u), IDD_WIZARD_END1);
    EXPECT_EQ(u.Text(IDC_WIZARD_NAME), "") << "a split item arrives without a name";
    EXPECT_FALSE(u.Sheet()->NextEnabled());
    u.Type(IDC_WIZARD_NAME, "W2K");
    u.Next();
    u.Finish();
  });
  EXPECT_EQ(wizard.StartAtPage(nullptr, IDD_WIZARD_NT_STYLE), ID_WIZFINISH);
  EXPECT_EQ(host.Verify(), "");

  // The base file carries timeout and default from boot.ini, 30 and the WINDOWS path; the file of
  // the chosen line has 0 and that line's own path. The file extension ends in the item's suffix,
  // 10 here and 00 for the base.
  EXPECT_EQ(ReadText("D:\\vtnt.i10"), "0\r\n" + kWin2000 + "\r\n");
  EXPECT_EQ(ReadText("D:\\vtnt.i00"), "30\r\nmulti(0)disk(0)rdisk(0)partition(2)\\WINDOWS\r\n");
  auto items = SplitItems();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(Suffix(items[0]), "00") << "the base split item";
  EXPECT_EQ(Suffix(items[1]), "10");
  // The name is a fixed-length field, so just the three typed characters are compared.
  EXPECT_EQ(std::string(items[1].name.data(), 3), "W2K");
  EXPECT_EQ(items[1].start, kWinXpStart);
  // The kind comes from the configuration that was split, not from the Windows2000 line chosen.
  EXPECT_EQ(items[1].kind, OS_WIN_XP);
  EXPECT_FALSE(items[1].HasPassword());
  EXPECT_NE(items[1].Slot(), items[0].Slot());
  EXPECT_EQ(items[1].flags & ITEM_CUSTOM, ITEM_CUSTOM);
}

TEST_F(ConfigWizardSplitTest, ABootIniThatCannotBeSplitLeavesTheListEmpty) {
  Make("[boot loader]\r\ntimeout=30\r\ndefault=x\r\n");  // no [operating systems]
  host.ExpectWindow(kWizard, [&](User& u) {
    u.Next();
    EXPECT_EQ(PageOf(u), IDD_WIZARD_BOOT_INI);
    // The page is reached in spite of the error, but empty, with Back and Cancel as the ways out.
    EXPECT_EQ(u.Get<ui::ListView>(IDC_WIZARD_CONFIGS).ItemCount(), 0);
    EXPECT_FALSE(u.Sheet()->NextEnabled());
    EXPECT_TRUE(u.Sheet()->BackEnabled());
    u.Cancel();
  });
  host.ExpectMessageBox(ErrorBox("Error has occured during operation."));
  CWizard wizard(nullptr);
  EXPECT_EQ(wizard.StartAtPage(nullptr, IDD_WIZARD_NT_STYLE), IDCANCEL);
  EXPECT_EQ(host.Verify(), "");
}

TEST_F(ConfigWizardSplitTest, APartitionWithoutALetterIsNotSplit) {
  Make(kBootIni, false);
  OSDB_ENTRY_EX* xp = WinXp();
  ASSERT_NE(xp, nullptr);
  const char* noLetter = "Setup can not split configurations for partitions without drive letter.";
  // From the context menu: refused before the wizard shows.
  host.ExpectMessageBox(ErrorBox(noLetter));
  CWizard direct(nullptr);
  EXPECT_EQ(direct.StartAtPage(xp, IDD_WIZARD_BOOT_INI), IDCANCEL);
  EXPECT_EQ(host.Verify(), "");

  host.ExpectWindow(kWizard, [&](User& u) {
    u.Next();
    EXPECT_EQ(PageOf(u), IDD_WIZARD_NT_STYLE) << "Next stays";
    u.Cancel();
  });
  host.ExpectMessageBox(ErrorBox(noLetter));
  CWizard wizard(nullptr);
  EXPECT_EQ(wizard.StartAtPage(nullptr, IDD_WIZARD_NT_STYLE), IDCANCEL);
  EXPECT_EQ(host.Verify(), "");
}

TEST_F(ConfigWizardSplitTest, ThePageMadeUnderAnotherBranchFillsWhenTheSplitIsChosen) {
  Make(kBootIni);
  host.ExpectWindow(kWizard, [&](User& u) {
    u.Next();
    EXPECT_EQ(PageOf(u), IDD_WIZARD_EXIST);
    u.Next();
    EXPECT_EQ(PageOf(u), IDD_WIZARD_END1) << "the pages between were made, and refused";
    // Being made and being filled are separate: the page exists already, yet its three rows must
    // appear when the split branch reaches it later.
    EXPECT_TRUE(wizard_->m_BootIniPage.Initialised());
    u.Back();
    u.Back();
    EXPECT_EQ(PageOf(u), IDD_WIZARD_FIRST);
    u.Click(IDC_WIZARD_FROM_BOOT_INI);
    u.Next();
    EXPECT_EQ(PageOf(u), IDD_WIZARD_NT_STYLE);
    u.Next();
    EXPECT_EQ(PageOf(u), IDD_WIZARD_BOOT_INI);
    EXPECT_EQ(u.Get<ui::ListView>(IDC_WIZARD_CONFIGS).ItemCount(), 3);
    u.Next();
    EXPECT_EQ(u.Text(IDC_WIZARD_SOURCE), "Win XP         ");
    u.Cancel();
  });
  CWizard wizard(nullptr);
  wizard_ = &wizard;
  EXPECT_EQ(wizard.DoModal(), IDCANCEL);
  EXPECT_EQ(host.Verify(), "");
}

TEST_F(ConfigWizardSplitTest, EveryLineOfALongBootMenuIsOffered) {
  std::string bootIni =
      "[boot loader]\r\ntimeout=5\r\ndefault=multi(0)disk(0)rdisk(0)partition(2)\\W0\r\n"
      "[operating systems]\r\n";
  // Seventy entries, W0 to W69, so the last row has index 69.
  for (int i = 0; i < 70; ++i)
    bootIni +=
        "multi(0)disk(0)rdisk(0)partition(2)\\W" + std::to_string(i) + "=\"System " + std::to_string(i) + "\"\r\n";
  Make(bootIni);
  host.ExpectWindow(kWizard, [&](User& u) {
    EXPECT_EQ(PageOf(u), IDD_WIZARD_BOOT_INI);
    EXPECT_FALSE(u.Sheet()->BackEnabled());
    auto& list = u.Get<ui::ListView>(IDC_WIZARD_CONFIGS);
    ASSERT_EQ(list.ItemCount(), 70);
    EXPECT_EQ(list.ItemText(69), "System 69");
    u.DoubleClick(IDC_WIZARD_CONFIGS, 69);
    EXPECT_EQ(PageOf(u), IDD_WIZARD_END1);
    u.Cancel();
  });
  CWizard wizard(nullptr);
  EXPECT_EQ(wizard.StartAtPage(WinXp(), IDD_WIZARD_BOOT_INI), IDCANCEL);
  EXPECT_EQ(host.Verify(), "");
  // The file is there although the wizard was cancelled, so it is written on leaving the boot.ini
  // page, not at Finish. The suffix is 10 for row 69, as it was for row 1 in the full road above:
  // it is not the row number.
  EXPECT_EQ(ReadText("D:\\vtnt.i10"), "0\r\nmulti(0)disk(0)rdisk(0)partition(2)\\W69\r\n");
}

}  // namespace
}  // namespace vtsetup
