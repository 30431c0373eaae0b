// The configuration wizard over the demonstration disks in memory, one road
// at a time: the pages it passes (refusing pages skipped both ways), the
// buttons on each, and the bytes each road leaves in the drive blocks.
#include <gtest/gtest.h>

#include "config_merge.h"
#include "hide_records.h"
#include "menu_items.h"
#include "password_dlgs.h"
#include "password_seal.h"
#include "setup_app.h"
#include "setup_dlg.h"
#include "setup_fixture.h"
#include "setup_resources.h"
#include "vantor_install.h"
#include "wizard.h"

namespace vtsetup::testing {
namespace {

using fixtures::EntrySpec;
using ui::IDCANCEL;
using ui::IDNO;
using ui::IDOK;
using ui::IDYES;
using ui::ID_WIZFINISH;

// Scripts a user through the wizard's pages and then compares the stored items, hide records and
// boot sectors in the global drive blocks with what the road should have left. Load puts the
// demonstration disks in place and fills the drive blocks and configuration arrays; helpers then
// look entries up by name or give them slots and hide records. Scripts are registered before the
// wizard runs, and windows or messages that open inside it have expectations of their own. Some
// tests call the wizard's copy step directly, or reach the wizard through the whole application.
constexpr const char* kWizard = "CWizard";
constexpr std::uint32_t kWin98Start = 63;
// The second partition follows the first without a gap: 63 + 32768 = 32831.
constexpr std::uint32_t kWinXpStart = 63 + 32768;

// Gives 0 when the window has no sheet or the sheet no active page, so a comparison fails instead
// of crashing.
int PageOf(User& u) {
  const ui::Page* p = u.Sheet() ? u.Sheet()->ActivePage() : nullptr;
  return p ? p->TemplateId() : 0;
}

// The enabled wizard buttons: "Back|Next", "Back|Finish", ...
std::string Buttons(User& u) {
  const ui::PropertySheet& s = *u.Sheet();
  std::string out;
  // Writing std::pair for the first element fixes the type for the other two. Back and Next
  // enabled give "Back|Next"; with nothing enabled the text is empty.
  for (auto [on, name] : {std::pair{s.BackEnabled(), "Back"}, {s.NextEnabled(), "Next"}, {s.FinishEnabled(), "Finish"}})
    if (on) out += std::string(out.empty() ? "" : "|") + name;
  return out;
}

// Returns the whole fixed-length field with its padding, so a comparison also covers what follows
// the typed characters.
std::string NameBytes(const OSDB_ENTRY& item) { return std::string(item.name.data(), item.name.size()); }

class ConfigWizardTest : public SetupFixture {
 protected:
  // Demonstration disk 0 (Win 98, Win XP) with Vantor on drive 0, read and detected.
  void Load(bool withUnrecognizedDrive = false) {
    Demo(0, 0);
    if (withUnrecognizedDrive) {
      // A Linux partition with nothing on it: no system is recognised there.
      fixtures::DiskImage& disk = disks.Add(1, 20000);
      disk.SetTable(0, {EntrySpec{0x83, 63, 5000}});
    }
    Install(0);
    ResetDriveBlocks();
    CDriveBlockUser reader;
    RebuildConfigurations();
    RestoreAllConfigurations();
  }
  // Restores the arrays at each call, so a test that edits an entry through the returned reference
  // stores it with SaveItem before looking anything up again. An unknown name throws.
  static OSDB_ENTRY_EX& Config(const std::string& name, int d = 0) {
    RestoreAllConfigurations();
    for (std::size_t i = 0; i < g_ConfigEnd[static_cast<std::size_t>(d)]; ++i)
      if (ConfigurationName(g_Configs[static_cast<std::size_t>(d)][i]) == name)
        return g_Configs[static_cast<std::size_t>(d)][i];
    throw std::runtime_error("no configuration " + name);
  }
  // The stored items of drive d.
  static std::vector<OSDB_ENTRY> Stored(int d = 0) {
    std::vector<OSDB_ENTRY> items;
    const MENU_BLOCK& menu = g_DriveBlocks[static_cast<std::size_t>(d)].menu;
    for (std::size_t i = 0; i < StoredItemCount(menu); ++i) items.push_back(menu.Item(i));
    return items;
  }
  // Matches by prefix, and the first stored item that fits wins: "Win 98" would also match "Win 98
  // #01". The item is copied into one static object, since the vector searched here is gone on
  // return. The next successful lookup therefore overwrites what an earlier pointer shows; a miss
  // returns null and leaves it.
  static const OSDB_ENTRY* StoredNamed(const std::string& prefix, int d = 0) {
    static OSDB_ENTRY found;
    for (const OSDB_ENTRY& item : Stored(d))
      if (NameBytes(item).rfind(prefix, 0) == 0) return &(found = item);
    return nullptr;
  }
  // Filled with 0xFF, so that a record made with it speaks of primary slots alone.
  static LogicalHideBytes AllUnchanged() {
    LogicalHideBytes l;
    l.fill(0xFF);
    return l;
  }
  // Gives the configuration a slot and a record that hides primary slot 0
  // (or what primaryHide says), made for another layout of drive 0 when `invalid`.
  static void HideFirstPartition(OSDB_ENTRY_EX& c, std::uint8_t slot, bool invalid, std::uint8_t primaryHide = 0x6A) {
    // The entry has its slot and is saved before the record is made for it. The default 0x6A is 01
    // 10 10 10 in pairs from slot 0: 01 hides slot 0, and 10 leaves the others unchanged.
    c.flags = static_cast<std::uint8_t>((c.flags & ~ITEM_SLOT_MASK) | slot);
    ASSERT_EQ(SaveItem(c), 1);
    ASSERT_EQ(SetItemHideRecord(c, 0, primaryHide, AllUnchanged()), 1);
    if (!invalid) return;
    auto index = GetItemHideRecord(c, 0, false);
    ASSERT_TRUE(index);
    HIDE_RECORD r = g_DriveBlocks[0].settings.Record(*index);
    // Flipping one bit is enough to make the fingerprint differ from that of the present layout,
    // whatever its value.
    r.fingerprint ^= 1;
    g_DriveBlocks[0].settings.SetRecord(*index, r);
  }
  void WriteSector(const std::string& name, std::size_t size, bool signature, std::uint8_t fill = 0xEB) {
    std::vector<std::uint8_t> bytes(size, fill);
    // The signature goes in just when the file reaches a full sector, so a 511-byte file has none
    // even if asked for. Without it the two bytes are zeroed, whatever the fill.
    if (size >= SECTOR_SIZE) {
      bytes[510] = signature ? 0x55 : 0;
      bytes[511] = signature ? 0xAA : 0;
    }
    WriteBytes(folder.Path() / name, bytes);
  }
  CWizard* wizard_ = nullptr;
};

// ---------------------------------------------------------------------------
// A copy of an existing configuration

TEST_F(ConfigWizardTest, CopyRoadFromTheFirstPageStoresTheCopyAndGivesItsSourceASlot) {
  Load();
  CWizard wizard(nullptr);
  host.ExpectWindow(kWizard, [&](User& u) {
    EXPECT_EQ(PageOf(u), IDD_WIZARD_FIRST);
    EXPECT_EQ(Buttons(u), "Next");
    EXPECT_TRUE(u.Get<ui::RadioButton>(IDC_WIZARD_FROM_EXISTING).Value());
    EXPECT_TRUE(u.IsEnabled(IDC_WIZARD_FROM_BOOTSECTOR)) << "drive 0 has free boot-sector slots";
    EXPECT_TRUE(u.IsEnabled(IDC_WIZARD_FROM_BOOT_INI)) << "Win XP on FAT16 can be split";
    EXPECT_FALSE(u.IsEnabled(IDC_WIZARD_FROM_UNRECOGNIZED)) << "every partition has its system";
    u.Next();
    EXPECT_EQ(PageOf(u), IDD_WIZARD_EXIST) << "the page of invalid configurations refuses";
    EXPECT_EQ(Buttons(u), "Back|Next");
    EXPECT_EQ(Rows(u, IDC_WIZARD_CONFIGS), (std::vector<std::string>{"Win 98", "Win XP"}));
    u.Select(IDC_WIZARD_CONFIGS, 0);
    u.Next();
    EXPECT_EQ(PageOf(u), IDD_WIZARD_END1) << "the source pages refuse";
    EXPECT_EQ(Buttons(u), "Back|Next");
    EXPECT_EQ(u.Text(IDC_WIZARD_SOURCE), "Win 98         ");
    // The name fills its 15 characters: Win 98 padded to 12, then #01.
    EXPECT_EQ(u.Text(IDC_WIZARD_NAME), "Win 98      #01");
    EXPECT_EQ(u.Text(IDC_WIZARD_PASSWORD), "None");
    u.Back();
    EXPECT_EQ(PageOf(u), IDD_WIZARD_EXIST);
    u.Back();
    EXPECT_EQ(PageOf(u), IDD_WIZARD_FIRST);
    u.Next();
    u.Next();
    u.Type(IDC_WIZARD_NAME, "");
    EXPECT_EQ(Buttons(u), "Back") << "a blank name goes nowhere";
    u.Type(IDC_WIZARD_NAME, "Cop");
    // The edit writes to the new item while typing: 3 letters and 12 NULs make up the 15 bytes.
    EXPECT_EQ(NameBytes(wizard.m_NewItem), std::string("Cop") + std::string(12, '\0'));
    u.Next();
    EXPECT_EQ(PageOf(u), IDD_WIZARD_END2);
    EXPECT_EQ(Buttons(u), "Back|Finish");
    EXPECT_EQ(u.Text(IDC_WIZARD_NAME), "Cop");
    auto& list = u.Get<ui::ListView>(IDC_WIZARD_PARTITIONS);
    EXPECT_EQ(list.ItemText(0, 5), "Unchanged");
    EXPECT_EQ(list.ItemText(1, 5), "Unchanged");
    EXPECT_FALSE(u.IsEnabled(IDC_WIZARD_DEFAULT)) << "a new item has default flags";
    EXPECT_FALSE(u.Get<ui::CheckBox>(IDC_WIZARD_HIDE).Checked());
    u.Select(IDC_WIZARD_PARTITIONS, 1);
    u.Click(IDC_WIZARD_HIDE);
    EXPECT_TRUE(u.IsEnabled(IDC_WIZARD_DEFAULT));
    u.Finish();
  });
  EXPECT_EQ(wizard.DoModal(), ID_WIZFINISH);
  EXPECT_EQ(host.Verify(), "");

  const OSDB_ENTRY* source = StoredNamed("Win 98");
  const OSDB_ENTRY* copy = StoredNamed("Cop");
  ASSERT_NE(source, nullptr) << "the source keeps its place with a slot of its own";
  ASSERT_NE(copy, nullptr);
  // Both pointers lead to the same static object, which now holds the copy. So the source is
  // looked up anew for its flags, and the copy again after that. The copy took slot 1, and the
  // source, which had none, was given slot 2.
  EXPECT_EQ(StoredNamed("Win 98")->flags, 0x02) << "the slot after the copy's";
  copy = StoredNamed("Cop");
  EXPECT_EQ(copy->flags, ITEM_CUSTOM | 1);
  EXPECT_EQ(copy->start, kWin98Start);
  EXPECT_EQ(copy->offset, 0u);
  EXPECT_EQ(copy->kind, OS_WIN_98);
  EXPECT_EQ(copy->method, METHOD_BOOTSECTOR);
  EXPECT_FALSE(copy->HasPassword());
  OSDB_ENTRY_EX* created = wizard.CreatedConfiguration();
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(ConfigurationName(*created), "Cop");
  auto record = GetItemHideRecord(*created, 0, false);
  ASSERT_TRUE(record);
  EXPECT_EQ(g_DriveBlocks[0].settings.Record(*record).primaryHide, 0x9A) << "slot 1 hidden";
}

TEST_F(ConfigWizardTest, CopiesAreNumberedByTheConfigurationsOfTheirPartition) {
  // The number starts from how many configurations the partition has, the source included: one
  // gives #01, two give #02. If that number is taken, the next is used, so a second configuration
  // already numbered #02 leads to #03.
  struct Case {
    std::vector<std::string> othersOfThePartition;  // stored copies already there
    std::string expected;
  } cases[] = {
      {{}, "Win 98      #01"},
      {{"Old one"}, "Win 98      #02"},
      {{"Old one     #02"}, "Win 98      #03"},  // 02 is taken: characters 13-14 of a configuration there
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    Load();
    // Stored with a slot of its own, so that the copies below do not take its place.
    OSDB_ENTRY_EX& source = Config("Win 98");
    source.flags = 1;
    ASSERT_EQ(SaveItem(source), 1);
    // Copies start at slot 5, so that slots 2 to 4 are free and the lowest of them, 2, is the
    // answer expected below.
    std::uint8_t slot = 5;
    for (const std::string& other : c.othersOfThePartition) {
      OSDB_ENTRY_EX copy = Config("Win 98");
      copy.SetName(other);
      copy.flags = slot++;
      ASSERT_EQ(SaveItem(copy), 1);
    }
    CWizard wizard(nullptr);
    // The copy step is called directly, without a window; it works from m_pSource and leaves its
    // result in m_NewItem.
    wizard.m_pSource = &Config("Win 98");
    ASSERT_EQ(wizard.CopyAsNewConfiguration(), 1);
    EXPECT_EQ(NameBytes(wizard.m_NewItem), c.expected);
    EXPECT_EQ(wizard.m_NewItem.Slot(), 2) << "the lowest slot no stored item of the sector has";
    ResetState();
  }
}

TEST_F(ConfigWizardTest, StartAtTheCopyPageAsksForThePasswordAndTheCopyHasNone) {
  Load();
  OSDB_ENTRY_EX& source = Config("Win 98");
  // The password is set on an entry that has a slot, and the entry is saved afterwards, so the
  // stored item is the sealed one.
  source.flags = 3;
  ASSERT_TRUE(SetItemPassword(source, LoadProtectedBytes(source), "pw"));
  ASSERT_EQ(SaveItem(source), 1);
  const std::uint8_t sealHead = Config("Win 98").sealHead;
  // The prompt comes ahead of the wizard's own window, because the copy is made before the first
  // page shows.
  host.ExpectWindow("COldPasswordDlg", [](User& u) {
    u.Type(IDC_PASSWORD, "pw");
    u.Click(IDOK);
  });
  host.ExpectWindow(kWizard, [&](User& u) {
    EXPECT_EQ(PageOf(u), IDD_WIZARD_END1);
    EXPECT_EQ(Buttons(u), "Next") << "no Back on the start page";
    EXPECT_EQ(u.Text(IDC_WIZARD_PASSWORD), "None");
    EXPECT_EQ(u.Text(IDC_WIZARD_NAME), "Win 98      #01");
    u.Next();
    u.Back();
    EXPECT_EQ(PageOf(u), IDD_WIZARD_END1);
    EXPECT_EQ(Buttons(u), "Next");
    u.Next();
    u.Finish();
  });
  CWizard wizard(nullptr);
  EXPECT_EQ(wizard.StartAtPage(&Config("Win 98"), IDD_WIZARD_END1), ID_WIZFINISH);
  EXPECT_EQ(host.Verify(), "");
  const OSDB_ENTRY* copy = StoredNamed("Win 98      #01");
  ASSERT_NE(copy, nullptr);
  EXPECT_FALSE(copy->HasPassword());
  ProtectedBytes unsealed{};
  // Verifying also yields the source's unsealed bytes, and their first one is what an unprotected
  // copy has to hold.
  ASSERT_EQ(VerifyItemPassword("pw", Config("Win 98"), unsealed), 0);
  EXPECT_EQ(copy->sealHead, unsealed[0]) << "the copy's protected bytes are open, not sealed";
  EXPECT_EQ(Config("Win 98").sealHead, sealHead) << "the source keeps its password";
}

TEST_F(ConfigWizardTest, ACopyOfASplitItemWithAPasswordKeepsItsSuffixInTheOpen) {
  Load();
  // A separate entry that is not saved here: the copy step works from the pointer it is given.
  OSDB_ENTRY_EX split = Config("Win XP");
  split.method = METHOD_SPLIT;
  split.SetSplitSuffix('1', '3');
  split.SetName("Recovery");
  split.flags = 2;
  ASSERT_TRUE(SetItemPassword(split, LoadProtectedBytes(split), "pw"));
  // Shows that the suffix is among the sealed bytes. Otherwise finding 1 and 3 in the copy would
  // prove nothing.
  ASSERT_NE(split.SplitSuffix(), (std::array<char, 2>{'1', '3'})) << "sealed";
  host.ExpectWindow("COldPasswordDlg", [](User& u) {
    u.Type(IDC_PASSWORD, "pw");
    u.Click(IDOK);
  });
  CWizard wizard(nullptr);
  wizard.m_pSource = &split;
  ASSERT_EQ(wizard.CopyAsNewConfiguration(), 1);
  EXPECT_EQ(host.Verify(), "");
  EXPECT_FALSE(wizard.m_NewItem.HasPassword());
  EXPECT_EQ(wizard.m_NewItem.SplitSuffix(), (std::array<char, 2>{'1', '3'}));
  EXPECT_EQ(wizard.m_NewItem.method, METHOD_SPLIT);
}

TEST_F(ConfigWizardTest, CancelledPasswordOrAFullMenuKeepThePage) {
  Load();
  OSDB_ENTRY_EX& source = Config("Win 98");
  source.flags = 3;
  ASSERT_TRUE(SetItemPassword(source, LoadProtectedBytes(source), "pw"));
  ASSERT_EQ(SaveItem(source), 1);
  host.ExpectWindow("COldPasswordDlg", [](User& u) { u.Click(IDCANCEL); });
  CWizard cancelled(nullptr);
  EXPECT_EQ(cancelled.StartAtPage(&Config("Win 98"), IDD_WIZARD_END1), IDCANCEL) << "no copy, no run";
  EXPECT_EQ(host.Verify(), "");

  // A menu that holds 23 items takes no copy: Finish says so and stays.
  const OSDB_ENTRY_EX xp = Config("Win XP");
  // The loop is bound by the stored count rather than by i, since the Win 98 saved above already
  // takes a place. Slots are i + 1, as slot 0 means that there is none.
  for (std::uint8_t i = 0; StoredItemCount(g_DriveBlocks[0].menu) < MAX_STORED_ITEMS; ++i) {
    OSDB_ENTRY_EX filler = xp;
    filler.flags = static_cast<std::uint8_t>(i + 1);
    filler.SetName("Filler " + std::to_string(i));
    ASSERT_EQ(SaveItem(filler), 1);
  }
  const MENU_BLOCK before = g_DriveBlocks[0].menu;
  host.ExpectWindow(kWizard, [&](User& u) {
    u.Next();
    u.Finish();
    EXPECT_EQ(PageOf(u), IDD_WIZARD_END2);
    u.Cancel();
  });
  host.ExpectMessageBox({.text = "Too many configurations.", .caption = "Vantor Setup", .icon = ui::MB_ICONERROR});
  CWizard full(nullptr);
  EXPECT_EQ(full.StartAtPage(&Config("Filler 0"), IDD_WIZARD_END1), IDCANCEL);
  EXPECT_EQ(host.Verify(), "");
  EXPECT_EQ(g_DriveBlocks[0].menu, before) << "Cancel leaves the menu as it was";
}

TEST_F(ConfigWizardTest, AnotherSourceAfterBackRedoesTheHideRecordsAndDropsThoseOfTheFirst) {
  Load();
  // Both can use slot 4, since they start at different sectors and slots are told apart per
  // sector.
  HideFirstPartition(Config("Win 98"), 4, false);
  HideFirstPartition(Config("Win XP"), 4, false, 0x9A);  // hides slot 1
  OSDB_ENTRY_EX firstCopy;
  host.ExpectWindow(kWizard, [&](User& u) {
    u.Next();
    u.Select(IDC_WIZARD_CONFIGS, RowOf(u, IDC_WIZARD_CONFIGS, "Win 98"));
    u.Next();
    // A password stores the new configuration at once.
    u.Click(IDC_WIZARD_CHANGE_PASSWORD);
    EXPECT_EQ(u.Text(IDC_WIZARD_PASSWORD), "********");
    u.Next();
    EXPECT_EQ(u.Get<ui::ListView>(IDC_WIZARD_PARTITIONS).ItemText(0, 5), "Hide") << "the source's hide flags";
    // Kept so that the first copy's records can still be asked for once m_NewItem describes the
    // second.
    firstCopy = wizard_->m_NewItem;
    ASSERT_TRUE(GetItemHideRecord(firstCopy, 0, false));
    ASSERT_NE(StoredNamed("Win 98      #01"), nullptr);
    u.Back();
    u.Back();
    u.Select(IDC_WIZARD_CONFIGS, RowOf(u, IDC_WIZARD_CONFIGS, "Win XP"));
    u.Next();
    EXPECT_EQ(u.Text(IDC_WIZARD_PASSWORD), "None");
    u.Next();
    EXPECT_EQ(u.Get<ui::ListView>(IDC_WIZARD_PARTITIONS).ItemText(0, 5), "Unchanged") << "Win XP's flags now";
    EXPECT_EQ(u.Get<ui::ListView>(IDC_WIZARD_PARTITIONS).ItemText(1, 5), "Hide");
    EXPECT_FALSE(GetItemHideRecord(firstCopy, 0, false)) << "the first copy's records are gone";
    EXPECT_EQ(StoredNamed("Win 98      #01"), nullptr) << "and so is its stored entry";
    u.Finish();
  });
  host.ExpectWindow("CNewPasswordDlg", [](User& u) {
    u.Type(IDC_PASSWORD, "pw");
    u.Type(IDC_PASSWORD_CONFIRM, "pw");
    u.Click(IDC_NEW_PASSWORD_OK);
  });
  CWizard wizard(nullptr);
  wizard_ = &wizard;
  EXPECT_EQ(wizard.DoModal(), ID_WIZFINISH);
  EXPECT_EQ(host.Verify(), "");
  EXPECT_NE(StoredNamed("Win XP      #01"), nullptr);
  EXPECT_EQ(StoredNamed("Win 98      #01"), nullptr);
  EXPECT_FALSE(GetItemHideRecord(firstCopy, 0, false));
}

// ---------------------------------------------------------------------------
// An imported boot sector

TEST_F(ConfigWizardTest, ImportRoadRefusesBadFilesAndKeepsTheSectorInAFreeSlot) {
  Load();
  WriteSector("short.bin", 511, true);
  WriteSector("unsigned.bin", 512, false);
  WriteSector("zero.bin", 512, false, 0);
  WriteSector("good.bin", 600, true);  // the first 512 bytes are the sector
  // Asked for before the run, while the slot is still free; the wizard is expected to take this
  // same one.
  const std::uint8_t slot = FindFreeBootSectorSlot(g_DriveBlocks[0]);
  ASSERT_NE(slot, NO_FREE_BOOT_SECTOR_SLOT);
  CWizard wizard(nullptr);
  host.ExpectWindow(kWizard, [&](User& u) {
    EXPECT_EQ(PageOf(u), IDD_WIZARD_IMPORT);
    EXPECT_EQ(Buttons(u), "") << "no Back on the start page, no file yet";
    EXPECT_EQ(Rows(u, IDC_WIZARD_PARTITIONS), (std::vector<std::string>{"0", "0"}));
    u.Select(IDC_WIZARD_PARTITIONS, 1);
    // A name in the edit is enough to enable Next; the file is examined when Next is clicked. The
    // missing file gives the first message below, and the other three the second: 511 bytes, no
    // signature, and zeros throughout.
    for (const char* bad : {"missing.bin", "short.bin", "unsigned.bin", "zero.bin"}) {
      u.Type(IDC_WIZARD_NAME, bad);
      EXPECT_EQ(Buttons(u), "Next");
      u.Next();
      EXPECT_EQ(PageOf(u), IDD_WIZARD_IMPORT) << bad;
    }
    u.Type(IDC_WIZARD_NAME, "");
    EXPECT_EQ(Buttons(u), "");
    u.Click(IDC_WIZARD_BROWSE);
    EXPECT_EQ(u.Text(IDC_WIZARD_NAME), "good.bin");
    // Done twice, since a repeated Next must arrive at slot 1 again instead of moving on to 2.
    for (int pass = 0; pass < 2; ++pass) {
      u.Next();
      EXPECT_EQ(PageOf(u), IDD_WIZARD_END1);
      EXPECT_EQ(u.Text(IDC_WIZARD_SOURCE), "EXTERNAL BOOTSECTOR");
      EXPECT_EQ(u.Text(IDC_WIZARD_NAME), "");
      EXPECT_EQ(Buttons(u), "Back") << "an imported sector has no name yet";
      EXPECT_EQ(wizard.m_NewItem.flags, ITEM_KEEP | 1) << "the same flags at every Next";
      u.Back();
      EXPECT_EQ(PageOf(u), IDD_WIZARD_IMPORT);
    }
    u.Next();
    u.Type(IDC_WIZARD_NAME, "Imported");
    u.Next();
    u.Finish();
  });
  for (int i = 0; i < 4; ++i) {
    host.ExpectMessageBox({.text = i == 0 ? "Can not open file." : "Invalid bootsector.",
                           .caption = "Vantor Setup",
                           .icon = ui::MB_ICONERROR});
  }
  host.ExpectOpenFile("good.bin", [](const ui::OpenFileRequest& r) {
    EXPECT_EQ(r.filter, "");
    EXPECT_EQ(r.flags, ui::OFN_FILEMUSTEXIST | ui::OFN_HIDEREADONLY);
    EXPECT_EQ(r.fileName, "");
  });
  EXPECT_EQ(wizard.StartAtPage(nullptr, IDD_WIZARD_IMPORT), ID_WIZFINISH);
  EXPECT_EQ(host.Verify(), "");

  const OSDB_ENTRY* item = StoredNamed("Imported");
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->start, kWinXpStart);
  // The item keeps its partition's start, but its address is that of the kept sector: the first
  // boot-sector slot plus the slot found free before the run.
  EXPECT_EQ(ItemLba(*item), BOOT_SECTOR_SLOT_FIRST + slot);
  EXPECT_EQ(item->flags, ITEM_KEEP | ITEM_CUSTOM | 1);
  EXPECT_EQ(item->method, METHOD_IMAGE);
  EXPECT_EQ(item->partition, 1);
  EXPECT_EQ(item->kind, OS_UNKNOWN);
  const Sector& kept = g_DriveBlocks[0].bootSectors[slot];
  EXPECT_EQ(kept[0], 0xEB);
  EXPECT_EQ(kept[510], 0x55);
  EXPECT_EQ(kept[511], 0xAA);
}

// ---------------------------------------------------------------------------
// A partition whose system was not recognised

TEST_F(ConfigWizardTest, UnrecognizedRoadSkipsTheOtherBranchesBothWays) {
  Load(true);
  CWizard wizard(nullptr);
  host.ExpectWindow(kWizard, [&](User& u) {
    ASSERT_TRUE(u.IsEnabled(IDC_WIZARD_FROM_UNRECOGNIZED));
    u.Click(IDC_WIZARD_FROM_UNRECOGNIZED);
    u.Next();
    EXPECT_EQ(PageOf(u), IDD_WIZARD_UNRECOGNIZED);
    EXPECT_EQ(Buttons(u), "Back|Next");
    EXPECT_EQ(Rows(u, IDC_WIZARD_PARTITIONS), (std::vector<std::string>{"1"}));
    EXPECT_EQ(u.Get<ui::ListView>(IDC_WIZARD_PARTITIONS).ItemText(0, 1), "Primary");
    u.Back();
    EXPECT_EQ(PageOf(u), IDD_WIZARD_FIRST);
    // The radio button still holds the choice, so Next returns to the same page without another
    // click.
    u.Next();
    // A double click does what Next does. The second pass checks that repeating it keeps slot 1.
    for (int pass = 0; pass < 2; ++pass) {
      u.DoubleClick(IDC_WIZARD_PARTITIONS, 0);  // Next
      EXPECT_EQ(PageOf(u), IDD_WIZARD_END1);
      EXPECT_EQ(u.Text(IDC_WIZARD_SOURCE), "UNRECOGNIZED OS");
      EXPECT_EQ(wizard.m_NewItem.flags, ITEM_KEEP | 1);
      u.Back();
    }
    u.Next();
    u.Type(IDC_WIZARD_NAME, "Linux");
    u.Next();
    u.Finish();
  });
  EXPECT_EQ(wizard.DoModal(), ID_WIZFINISH);
  EXPECT_EQ(host.Verify(), "");
  // The partition is on the second drive, so its item is looked for in that drive's menu.
  const OSDB_ENTRY* item = StoredNamed("Linux", 1);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->flags, ITEM_KEEP | ITEM_CUSTOM | 1);
  EXPECT_EQ(item->method, METHOD_BOOTSECTOR);
  EXPECT_EQ(item->start, 63u);
  EXPECT_EQ(item->offset, 0u);
  EXPECT_EQ(item->partition, 0);
  EXPECT_EQ(item->kind, OS_UNKNOWN);
}

// ---------------------------------------------------------------------------
// Invalid configurations

TEST_F(ConfigWizardTest, EachRoundOfCorrectionsHasItsOwnUndo) {
  Load();
  // Both records get a fingerprint that does not match, so there are two configurations to
  // correct, one for each round.
  HideFirstPartition(Config("Win 98"), 1, true);
  HideFirstPartition(Config("Win XP"), 1, true);
  ASSERT_TRUE(HasInvalidConfigurations());
  host.ExpectWindow(kWizard, [&](User& u) {
    EXPECT_EQ(PageOf(u), IDD_WIZARD_INVALID);
    EXPECT_EQ(Buttons(u), "Next") << "never Back";
    EXPECT_EQ(Rows(u, IDC_WIZARD_CONFIGS), (std::vector<std::string>{"Win 98", "Win XP"}));
    EXPECT_EQ(u.Get<ui::ListView>(IDC_WIZARD_CONFIGS).ColumnCount(), 5) << "Name, Disk, Type, N, File system";
    u.Select(IDC_WIZARD_CONFIGS, 0);
    u.Next();
    EXPECT_EQ(PageOf(u), IDD_WIZARD_END2) << "no name page for a correction";
    u.Back();
    EXPECT_EQ(PageOf(u), IDD_WIZARD_INVALID);
    u.Next();
    EXPECT_EQ(u.Get<ui::ListView>(IDC_WIZARD_PARTITIONS).ItemText(0, 5), "Hide");
    u.Select(IDC_WIZARD_PARTITIONS, 1);
    u.Click(IDC_WIZARD_UNHIDE);
    // Finish closes this round, and the same StartAtPage call opens the next, as another
    // configuration is still invalid.
    u.Finish();
  });
  host.ExpectWindow(kWizard, [&](User& u) {
    EXPECT_EQ(Rows(u, IDC_WIZARD_CONFIGS), (std::vector<std::string>{"Win XP"})) << "the second round";
    u.Next();
    u.Click(IDC_WIZARD_UNHIDE);
    u.Cancel();
  });
  CWizard wizard(nullptr);
  EXPECT_EQ(wizard.StartAtPage(nullptr, IDD_WIZARD_INVALID), IDCANCEL);
  EXPECT_EQ(host.Verify(), "");
  EXPECT_FALSE(IsItemInvalid(Config("Win 98"))) << "the first round's Finish stays";
  auto record = GetItemHideRecord(Config("Win 98"), 0, false);
  ASSERT_TRUE(record);
  // The record began as 0x6A, 01 10 10 10. Making slot 1 visible turns its pair into 00, which
  // gives 01 00 10 10, or 0x4A.
  EXPECT_EQ(g_DriveBlocks[0].settings.Record(*record).primaryHide, 0x4A) << "slot 0 hidden, slot 1 made visible";
  EXPECT_TRUE(IsItemInvalid(Config("Win XP")));
  record = GetItemHideRecord(Config("Win XP"), 0, false);
  EXPECT_EQ(g_DriveBlocks[0].settings.Record(*record).primaryHide, 0x6A) << "the second round's change went";
}

TEST_F(ConfigWizardTest, DeletingTheLastInvalidConfigurationFinishes) {
  Load();
  HideFirstPartition(Config("Win 98"), 2, true);
  host.ExpectWindow(kWizard, [&](User& u) {
    EXPECT_TRUE(u.IsEnabled(IDC_WIZARD_DELETE));
    u.Click(IDC_WIZARD_DELETE);
    EXPECT_EQ(Rows(u, IDC_WIZARD_CONFIGS), (std::vector<std::string>{"Win 98"})) << "No keeps it";
    // The questions are answered in the order registered below, so the first click is refused and
    // the second goes through.
    u.Click(IDC_WIZARD_DELETE);
    EXPECT_FALSE(u.IsOpen()) << "nothing left: Finish";
  });
  host.ExpectMessageBox(Question("Are you sure?", IDNO, ui::MB_YESNO));
  host.ExpectMessageBox(Question("Are you sure?", IDYES, ui::MB_YESNO));
  CWizard wizard(nullptr);
  // Deleting the last one counts as finishing, and as nothing was created, CreatedConfiguration
  // returns null.
  EXPECT_EQ(wizard.StartAtPage(nullptr, IDD_WIZARD_INVALID), ID_WIZFINISH);
  EXPECT_EQ(host.Verify(), "");
  EXPECT_FALSE(HasInvalidConfigurations());
  EXPECT_EQ(StoredNamed("Win 98"), nullptr);
  EXPECT_EQ(wizard.CreatedConfiguration(), nullptr);
}

// ---------------------------------------------------------------------------
// Opened by the main dialog

TEST_F(ConfigWizardTest, MainDialogOpensTheWizardAndSelectsItsNewConfiguration) {
  // Load is not used: the application reads the disks itself when it runs.
  Demo(0, 0);
  Install(0);
  host.ExpectWindow("CSetupDlg", [&](User& u) {
    // The wizard runs inside this key press, so the next line already sees the list with the new
    // configuration selected.
    u.Key('N', ui::kCtrlMask);
    EXPECT_EQ(u.Get<ui::ListView>(IDC_CONFIG_LIST).ItemText(u.Get<ui::ListView>(IDC_CONFIG_LIST).SelectedItem()),
              "Second");
    u.Menu(ID_EXIT);
  });
  host.ExpectWindow(kWizard, [](User& u) {
    u.Next();
    u.Select(IDC_WIZARD_CONFIGS, 1);
    u.Next();
    u.Type(IDC_WIZARD_NAME, "Second");
    u.Next();
    u.Finish();
  });
  // No leaves without applying the changes. This question comes last because it is the exit that
  // raises it.
  host.ExpectMessageBox(
      Question("Do you want to apply changes to Vantor configuration before quit?", IDNO, ui::MB_YESNOCANCEL));
  CSetupApp app({});
  app.Run();
  EXPECT_EQ(host.Verify(), "");
}

TEST_F(ConfigWizardTest, YesToTheInvalidConfigurationsAtExitOpensTheWizard) {
  Demo(0, 0);
  Install(0);
  {
    // Stores a record that is still valid and writes it to disk, then clears the drive blocks, so
    // the application has to read it back. The braces end the reader before the application
    // starts.
    ResetDriveBlocks();
    CDriveBlockUser reader;
    RebuildConfigurations();
    RestoreAllConfigurations();
    HideFirstPartition(Config("Win 98"), 1, false);
    ASSERT_TRUE(WriteConfiguration());
    ResetDriveBlocks();
  }
  const char* invalid = "Invalid configurations are still present. Do you want to correct it NOW?";
  // The fingerprint is changed with the dialog open, after the application has loaded, which turns
  // the valid record into an invalid one.
  host.ExpectWindow("CSetupDlg", [&](User& u) {
    // Another layout of drive 0 since the record was made.
    g_LayoutFingerprint[0] ^= 0x10;
    // This first Close asks about the invalid configurations, and Yes leads to the wizard instead
    // of the exit. With them corrected, the second Close gets as far as the question about
    // applying changes.
    u.Close();
    EXPECT_TRUE(u.IsOpen()) << "the corrections come first";
    EXPECT_FALSE(HasInvalidConfigurations());
    u.Close();
  });
  host.ExpectMessageBox(Question(invalid, IDYES, ui::MB_YESNO));
  host.ExpectWindow(kWizard, [](User& u) {
    EXPECT_EQ(PageOf(u), IDD_WIZARD_INVALID);
    u.Next();
    u.Finish();
  });
  host.ExpectMessageBox(
      Question("Do you want to apply changes to Vantor configuration before quit?", IDNO, ui::MB_YESNOCANCEL));
  CSetupApp app({});
  app.Run();
  EXPECT_EQ(host.Verify(), "");
}

}  // namespace
}  // namespace vtsetup::testing
