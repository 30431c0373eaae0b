// The demonstration machine as the launcher makes it (the disks, the files a
// user brings along and "machine.ini"), through the real disk-access library:
// every road of the wizards has what it needs there.
#include <gtest/gtest.h>

#include <filesystem>

#include "boot_ini.h"
#include "config_merge.h"
#include "demo_disks.h"
#include "detection_fixture.h"
#include "dialog_table.h"
#include "drive_block.h"
#include "new_os_partitions.h"
#include "partition_list.h"
#include "platform/files/volume.h"
#include "platform/ui/headless.h"
#include "setup_resources.h"
#include "vantor_install.h"
#include "wizard.h"

namespace vtsetup {
namespace {

namespace fs = std::filesystem;
namespace ui = platform::ui;
using ui::headless::User;

const std::vector<std::string> kSfdisk = {"sfdisk"};

class DemoMachineTest : public DetectionTest {
 protected:
  void SetUp() override {
    DetectionTest::SetUp();
    REQUIRE_TOOLS(fixtures::kFatTools);
    REQUIRE_TOOLS(kSfdisk);
    ResetDriveBlocks();
    ResetDialogs();
    ForgetPartitionDriveLetters();
    ASSERT_TRUE(fixtures::MakeDemoMachine(folder.Path()));
    LoadMachine(std::string(fixtures::DEMO_MACHINE_INI));
    if (HasFatalFailure()) return;
    // The launcher puts them into the folder the program runs in, here C:.
    for (const char* file : {"mbr.com", "boot.com", "bootsect.bin"})
      fs::copy_file(Temp(file), Temp("c") / file, fs::copy_options::overwrite_existing);
    CDriveBlockUser reader;
    RebuildConfigurations();
    RestoreAllConfigurations();
  }
  void TearDown() override {
    platform::ResetVolumes();
    ResetDriveBlocks();
    ForgetPartitionDriveLetters();
    DetectionTest::TearDown();
  }
  static OSDB_ENTRY_EX* Named(int d, const std::string& name) {
    for (std::size_t i = 0; i < g_ConfigEnd[d]; ++i)
      if (g_Configs[d][i].NameText().rfind(name, 0) == 0) return &g_Configs[d][i];
    return nullptr;
  }
};

TEST_F(DemoMachineTest, EveryRoadOfTheWizardsHasWhatItNeeds) {
  EXPECT_EQ(Names(Configs(0)), (std::vector<std::string>{"Win 98         ", "Win XP         "}));
  EXPECT_EQ(Names(Configs(1)), (std::vector<std::string>{"MS DOS         "}));
  for (const DRIVE_BLOCK& block : g_DriveBlocks) {
    if (!block.IsPresent()) continue;
    EXPECT_TRUE(MayWriteArea(block)) << AreaRefusalText(block);
  }

  // Installing reads the stand-ins beside the program.
  ASSERT_EQ(InstallVantor(g_DriveBlocks[0]), INSTALL_DONE);

  // boot.ini of the lettered Win XP volume splits into its three entries.
  OSDB_ENTRY_EX* xp = Named(0, "Win XP");
  ASSERT_NE(xp, nullptr);
  EXPECT_EQ(ItemDriveLetter(g_DriveBlocks[0], *xp), 4) << "D: (3 is C:)";
  std::vector<std::string> entries;
  SplitBootIni(
      *xp,
      [](std::string_view, std::string_view rest, void* out) {
        static_cast<std::vector<std::string>*>(out)->push_back(CWizardBootIniPage::DescriptionOf(rest));
      },
      &entries);
  EXPECT_EQ(entries, (std::vector<std::string>{"Microsoft Windows XP Professional", "Windows XP, safe mode",
                                               "Microsoft Windows 98"}));

  // A primary without a system for the unrecognized OS, on drive 1.
  std::vector<PARTITION_ENTRY*> free = ListedPartitions(PartitionListMode::FreePrimaries);
  ASSERT_EQ(free.size(), 1u);
  EXPECT_EQ(free[0]->drive, 1);
  EXPECT_EQ(free[0]->entry.start, fixtures::DEMO_FREE_START);

  // Every partition for "Other", a logical one among them; both of drive 0 for Windows 98.
  int other = 0, win98 = 0, logical = 0;
  for (int d = 0; d < 2; ++d) {
    for (std::size_t i = 0; i < g_Partitions[d].Count(); ++i) {
      const PARTITION_ENTRY& e = g_Partitions[d][i];
      other += SuitsNewOs(NEW_OS_OTHER, d, e);
      win98 += SuitsNewOs(NEW_OS_WIN98, d, e);
      logical += e.IsLogical();
    }
  }
  EXPECT_EQ(other, 5);
  EXPECT_EQ(win98, 2);
  EXPECT_EQ(logical, 1);
}

// The boot sector beside the program is one the import takes.
TEST_F(DemoMachineTest, TheBootSectorBesideTheProgramIsImported) {
  ui::headless::HeadlessHost host;
  CWizard wizard(nullptr);
  host.ExpectWindow("CWizard", [&](User& u) {
    ASSERT_EQ(u.Sheet()->ActivePage()->TemplateId(), IDD_WIZARD_IMPORT);
    u.Select(IDC_WIZARD_PARTITIONS, 3);  // drive 1, the primary without a system
    u.Type(IDC_WIZARD_NAME, std::string(fixtures::DEMO_BOOT_SECTOR_FILE));
    u.Next();
    EXPECT_EQ(u.Sheet()->ActivePage()->TemplateId(), IDD_WIZARD_END1);
    u.Type(IDC_WIZARD_NAME, "Imported");
    u.Next();
    u.Finish();
  });
  EXPECT_EQ(wizard.StartAtPage(nullptr, IDD_WIZARD_IMPORT), ui::ID_WIZFINISH);
  EXPECT_EQ(host.Verify(), "");
  EXPECT_EQ(wizard.m_NewItem.drive, 1);
  EXPECT_EQ(wizard.m_NewItem.start, fixtures::DEMO_FREE_START);
}

}  // namespace
}  // namespace vtsetup
