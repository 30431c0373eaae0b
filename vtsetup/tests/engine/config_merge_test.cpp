/*
 * Tests how menu items stored on a drive are merged with the configurations detected on it, and
 * how the start-up sequence cleans up and writes the result. Most tests lay out a disk in memory,
 * list its partitions without detection, enter made-up configurations and stored items, merge, and
 * then check both the array and the stored items. A stored item replaces the configuration it
 * describes, follows the detected ones, or has its method overwritten by a mark when its partition
 * or system is gone. The drive blocks, partition lists and end positions are globals shared with
 * the engine, so each test starts and ends by clearing them.
 */
#include "config_merge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "detection_fixture.h"
#include "disk_image_builder.h"
#include "file_system_images.h"
#include "hide_records.h"
#include "load_cleanup.h"
#include "memory_disks.h"
#include "menu_items.h"
#include "os_kind.h"
#include "vantor_install.h"

namespace vtsetup {
namespace {

using fixtures::EntrySpec;
using fixtures::FileOf;
using testing::MemoryDisks;

// The layout of the test disks: two primaries, and an extended partition
// with one logical partition.
constexpr std::uint32_t kFirst = 63;
// The partitions take sectors 63 to 5062 and 6000 to 10999, and the extended one starts at 12000.
// They do not touch, so an offset from one does not fall into another by chance.
constexpr std::uint32_t kSecond = 6000;
constexpr std::uint32_t kExtended = 12000;
constexpr std::uint32_t kPartitionSize = 5000;
// Lies inside the second partition on purpose: an item belongs to a partition by its exact start,
// not by lying within it.
constexpr std::uint32_t kGoneStart = 7777;  // no partition starts here
constexpr LogicalHideBytes kAllLogicalsUnchanged = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// Gives the full width with its padding blanks, so expected labels have to be written with all 11
// characters.
std::string Text(const std::array<char, VOLUME_LABEL_SIZE>& label) { return {label.data(), label.size()}; }

// A FAT16 or FAT32 boot sector in memory with a volume label.
Sector FatBootSector(bool fat32, std::string_view label) {
  // Starts from zeros, and only the fields that tell the two file systems apart and locate the
  // label are filled. FAT32 keeps its label and the 0x29 signature further back, at 0x47 and 0x42
  // instead of 0x2B and 0x26.
  Sector s{};
  platform::StoreLe16(s, 0x0B, 512);
  s[0x0D] = 8;
  s[0x15] = 0xF8;
  std::size_t labelAt = fat32 ? 0x47 : 0x2B;
  s[fat32 ? 0x42 : 0x26] = 0x29;
  // The 16-bit count of sectors per FAT. FAT32 requires it to be 0, so it stays unset there.
  if (!fat32) platform::StoreLe16(s, 0x16, 32);
  // The label is copied without a length check or padding, so callers pass exactly 11 characters.
  std::copy(label.begin(), label.end(), reinterpret_cast<char*>(s.data()) + labelAt);
  s[0x1FE] = 0x55;
  s[0x1FF] = 0xAA;
  return s;
}

OSDB_ENTRY_EX Entry(std::uint32_t start, std::uint8_t flags, std::uint8_t kind = OS_WIN_98,
                    std::uint8_t method = METHOD_BOOTSECTOR, std::uint32_t offset = 0, std::string_view name = {}) {
  // Without a name the entry gets the usual one for its kind. The drive stays unset; Detect sets
  // it for configurations, and the merge is told the drive separately.
  OSDB_ENTRY_EX e;
  e.kind = kind;
  e.SetName(name.empty() ? OsKindName(kind) : name);
  e.start = start;
  e.offset = offset;
  e.method = method;
  e.flags = flags;
  return e;
}

class ConfigMergeTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  // Runs before and after each test, since all of this is global and would carry items, partitions
  // or end positions into the next one.
  static void Reset() {
    ResetDriveBlocks();
    for (auto& list : g_Partitions) list.Clear();
    g_ConfigEnd = {};
    g_LayoutFingerprint = {};
    g_KeepLiloItem = false;
  }

  // Gives each disk the same layout, so the one member for the logical partition's start is right
  // for whichever disk was added last. The returned disk can still be changed, but only before
  // ReadAndList does the sector content reach the blocks and lists.
  fixtures::DiskImage& LaidOutDisk(int d, std::uint64_t sectors = 20000) {
    fixtures::DiskImage& disk = disks.Add(d, sectors);
    disk.SetTable(0, {EntrySpec{0x06, kFirst, kPartitionSize, true}, EntrySpec{0x07, kSecond, kPartitionSize},
                      EntrySpec{0x05, kExtended, 6000}});
    logical = disk.AddChain(kExtended, {kExtended}, {{0x06, 3000}})[0];
    return disk;
  }
  // Reads the drive blocks and lists the partitions without detection.
  void ReadAndList() {
    CDriveBlockUser user;
    // The callback does nothing, so the partitions are listed but no configuration appears. The
    // tests enter those themselves and control their order.
    for (int d = 0; d < 4; ++d) ScanDrive(d, [](int, PARTITION_ENTRY&) {});
  }
  static DRIVE_BLOCK& Block(int d) { return g_DriveBlocks[d]; }
  // Points into the global list, or is null when no partition starts there. The pointer is good
  // only until the list is filled or cleared again.
  PARTITION_ENTRY* RecordAt(std::uint32_t start, int d = 0) {
    for (PARTITION_ENTRY& r : g_Partitions[d])
      if (r.entry.start == start) return &r;
    return nullptr;
  }
  // A configuration as the detection makes it.
  void Detect(OSDB_ENTRY_EX c) {
    // The partition has to exist, as detection makes no configuration without one. Nothing checks
    // for room in the array, so a test must not enter more than it holds.
    c.drive = 0;
    c.partitionRecord = RecordAt(c.start);
    ASSERT_TRUE(c.partitionRecord);
    configs[end++] = c;
  }
  static void Store(const OSDB_ENTRY& item, int d = 0) {
    MENU_BLOCK& menu = Block(d).menu;
    // Appends straight to the menu in memory, without the checks and slot handling of a normal
    // save. That allows marked or damaged items to be stored as they are. The item goes in first
    // and the count is raised after it.
    menu.SetItem(menu.Count(), item);
    menu.SetCount(static_cast<std::uint8_t>(menu.Count() + 1));
  }
  // A copy, so it shows the item as it was at the time of the call.
  static OSDB_ENTRY Stored(std::size_t i, int d = 0) { return Block(d).menu.Item(i); }
  void Merge() { MergeSavedItems(Block(0).menu, 0, g_Partitions[0], configs, end); }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < end; ++i) names.push_back(configs[i].NameText());
    return names;
  }

  fixtures::TempFolder folder;
  // Has to be declared after the folder, because members are built in this order and the disks
  // need its path. They are also destroyed before it.
  MemoryDisks disks{folder.Path()};
  std::uint32_t logical = 0;
  ConfigArray configs{};
  std::size_t end = 0;
};

// ---------------------------------------------------------------------------
// Merging stored items into detected configurations

TEST_F(ConfigMergeTest, AStoredDisabledCopyReplacesTheConfigurationItDescribes) {
  LaidOutDisk(0);
  Sector boot = FatBootSector(false, "GAMES      ");
  // Written before the blocks and partitions are read. The file system and label expected below
  // can come only from this sector.
  disks.Disk(0).WriteBytes(kFirst, boot);
  ReadAndList();
  Detect(Entry(kFirst, 0));
  Detect(Entry(kSecond, 0, OS_WIN_NT));
  OSDB_ENTRY_EX item = Entry(kFirst, ITEM_DISABLED | ITEM_CUSTOM | 1, OS_WIN_98, METHOD_BOOTSECTOR, 0, "Games");
  item.sealBody[0] = 0x5A;  // a password
  Store(item);

  Merge();
  // Two detected, one stored, still two: the item took the place of the first configuration
  // instead of being added.
  ASSERT_EQ(end, 2u);
  const OSDB_ENTRY_EX& c = configs[0];
  // Compares only the part that is stored on disk, including flags, name and the password bytes.
  // The run-time fields that follow are not in the item and have to be filled in by the merge.
  EXPECT_EQ(static_cast<const OSDB_ENTRY&>(c), static_cast<const OSDB_ENTRY&>(item));
  EXPECT_EQ(c.drive, 0);
  EXPECT_EQ(c.partitionRecord, RecordAt(kFirst));
  EXPECT_EQ(c.partition, 0);
  EXPECT_EQ(c.fsCode, FS_FAT16);  // classified from its sector again
  EXPECT_EQ(Text(c.label), "GAMES      ");
  // Names are padded with blanks to 15 characters, so the comparison needs the blanks.
  EXPECT_EQ(configs[1].NameText(), "Win NT         ");
  EXPECT_EQ(Stored(0), static_cast<const OSDB_ENTRY&>(item));  // unmarked
}

TEST_F(ConfigMergeTest, FurtherItemsOfATakenSectorFollowTheDetectedConfigurations) {
  LaidOutDisk(0);
  ReadAndList();
  Detect(Entry(kFirst, 0));
  Detect(Entry(kSecond, 0, OS_WIN_NT));
  Store(Entry(kFirst, 1, OS_WIN_98, METHOD_BOOTSECTOR, 0, "First"));
  Store(Entry(kFirst, 2, OS_WIN_98, METHOD_BOOTSECTOR, 0, "Second"));
  Store(Entry(kFirst, 3, OS_WIN_98, METHOD_BOOTSECTOR, 0, "Third"));
  // One configuration can be replaced only once. "First" takes its place, and the others are added
  // behind the detected ones in the order they were stored.
  Merge();
  EXPECT_EQ(Names(),
            (std::vector<std::string>{"First          ", "Win NT         ", "Second         ", "Third          "}));
  EXPECT_EQ(configs[2].partitionRecord, RecordAt(kFirst));
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(Stored(i).method, METHOD_BOOTSECTOR) << i;
}

TEST_F(ConfigMergeTest, ItemsWhosePartitionOrSystemIsGoneAreMarked) {
  struct Case {
    const char* name;
    OSDB_ENTRY_EX item;
    // GONE stands for a missing partition and REMOVED for a partition that is there without the
    // system. ITEM_KEEP protects only against the second: kept items of a deleted partition are
    // marked like the others.
    std::uint8_t mark;  // the method the stored item has afterwards
    bool shown;         // appended as a configuration
  };
  const std::vector<Case> cases = {
      {"partition deleted", Entry(kGoneStart, 1), METHOD_GONE, false},
      {"partition deleted, kept", Entry(kGoneStart, ITEM_KEEP | 1), METHOD_GONE, false},
      {"marked gone before, still gone", Entry(kGoneStart, 1, OS_WIN_98, METHOD_GONE), METHOD_GONE, false},
      {"system no longer detected", Entry(kSecond, 1), METHOD_REMOVED, false},
      {"system no longer detected, kept", Entry(kSecond, ITEM_KEEP | 1), METHOD_BOOTSECTOR, true},
      {"another offset of a detected partition", Entry(kFirst, 1, OS_WIN_98, METHOD_IMAGE, 100), METHOD_REMOVED, false},
      {"method 3 on a detected partition", Entry(kFirst, 1, OS_WIN_98, METHOD_OTHER_NO_PARTITION), METHOD_GONE, false},
  };
  LaidOutDisk(0);
  ReadAndList();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The array and the menu last through the whole loop, so both are emptied to keep a case from
    // seeing the items of the one before.
    end = 0;
    Block(0).menu = MENU_BLOCK::Empty();
    Detect(Entry(kFirst, 0));
    Store(c.item);
    Merge();
    ASSERT_EQ(Block(0).menu.Count(), 1);  // a mark never removes the item
    // Marking overwrites the method and leaves the item in place, so it can be recognised again if
    // the partition or system returns.
    OSDB_ENTRY expected = c.item;
    expected.method = c.mark;
    EXPECT_EQ(Stored(0), expected);
    // The detected configuration is always there; a second one appears only for the item with
    // ITEM_KEEP.
    ASSERT_EQ(end, c.shown ? 2u : 1u);
    EXPECT_EQ(configs[0].flags, 0);  // the detected configuration stays as detected
    if (c.shown) {
      EXPECT_EQ(configs[1].partitionRecord, RecordAt(c.item.start));
    }
  }
}

TEST_F(ConfigMergeTest, AnItemWhoseConfigurationIsBackLosesItsMark) {
  LaidOutDisk(0);
  ReadAndList();
  for (std::uint8_t mark : {METHOD_GONE, METHOD_REMOVED}) {
    // As an int, because a std::uint8_t would be printed as a character.
    SCOPED_TRACE(int{mark});
    end = 0;
    Block(0).menu = MENU_BLOCK::Empty();
    OSDB_ENTRY_EX linux = Entry(kFirst, 0, OS_LINUX, METHOD_LINUX, 4321);
    Detect(linux);
    // The mark has overwritten the stored method, so METHOD_LINUX can come back only from the
    // detected configuration. The second item gets it as well, though the first has already taken
    // that configuration.
    Store(Entry(kFirst, 1, OS_LINUX, mark, 4321));
    Store(Entry(kFirst, 2, OS_LINUX, mark, 4321, "Linux copy"));
    Merge();
    ASSERT_EQ(end, 2u);
    EXPECT_EQ(configs[0].method, METHOD_LINUX);
    EXPECT_EQ(configs[1].method, METHOD_LINUX);
    EXPECT_EQ(Stored(0).method, METHOD_LINUX);
    EXPECT_EQ(Stored(1).method, METHOD_LINUX);
  }
}

TEST_F(ConfigMergeTest, TwoDetectedConfigurationsOfOneSectorAreTakenInTurn) {
  LaidOutDisk(0);
  ReadAndList();
  // Both lie at start 63 and offset 99, so position alone cannot tell them apart. Each may be
  // taken once; otherwise the second item would overwrite the first or be added as a third.
  Detect(Entry(kFirst, 0, OS_LILO, METHOD_LINUX, 99));
  Detect(Entry(kFirst, 0, OS_LINUX, METHOD_LINUX, 99));
  Store(Entry(kFirst, 1, OS_LILO, METHOD_LINUX, 99));
  Store(Entry(kFirst, 2, OS_LINUX, METHOD_LINUX, 99));
  Merge();
  ASSERT_EQ(end, 2u);
  EXPECT_EQ(configs[0].Slot(), 1);
  EXPECT_EQ(configs[1].Slot(), 2);
  // The second item passed the first one's configuration on its way; that
  // leaves no trace in what is stored or shown.
  EXPECT_EQ(Stored(1).method, METHOD_LINUX);
  EXPECT_EQ(configs[1].method, METHOD_LINUX);
}

TEST_F(ConfigMergeTest, MethodTwoTakesTheBootSectorConfigurationOfItsPartition) {
  LaidOutDisk(0);
  ReadAndList();
  Detect(Entry(kFirst, 0, OS_WIN_NT, METHOD_IMAGE, 300));  // a BOOTSECT.DOS configuration first
  Detect(Entry(kFirst, 0, OS_WIN_NT));
  // Offset 77 fits neither configuration, so the match goes by partition. The image at offset 300
  // comes first in the array, but the item has to pass it and take the boot sector's.
  Store(Entry(kFirst, 1, OS_WIN_NT, METHOD_OTHER_ANY_OFFSET, 77, "Other"));
  Merge();
  ASSERT_EQ(end, 2u);
  // The image configuration still has the flags it was detected with, so the item did not touch
  // it.
  EXPECT_EQ(configs[0].flags, 0);
  EXPECT_EQ(configs[1].NameText(), "Other          ");
  EXPECT_EQ(configs[1].method, METHOD_OTHER_ANY_OFFSET);
}

TEST_F(ConfigMergeTest, PartitionNumberIsTheSlotOrTheOrdinal) {
  LaidOutDisk(0);
  ReadAndList();
  // Nothing is detected here, so both items need ITEM_KEEP. Without it they would be marked as
  // removed and not shown.
  Store(Entry(kSecond, ITEM_KEEP | 1));
  Store(Entry(logical, ITEM_KEEP | 1));
  Merge();
  ASSERT_EQ(end, 2u);
  // A primary is numbered by its place in the partition table, counting from 0, so the second is
  // 1. Logical partitions count on from FIRST_LOGICAL_PARTITION.
  EXPECT_EQ(configs[0].partition, 1);
  EXPECT_EQ(configs[1].partition, FIRST_LOGICAL_PARTITION);
  EXPECT_EQ(configs[1].partitionRecord, RecordAt(logical));
}

TEST_F(ConfigMergeTest, AnImportedBootSectorIsClassifiedFromItsStoredSlot) {
  LaidOutDisk(0);
  ReadAndList();
  // The slot as the import left it in memory; the disk's slot is still empty.
  StoreBootSector(Block(0), 1, FatBootSector(true, "IMPORTED   "));
  // An offset is added to the partition's start in 32 bits, and here it has to lead back before
  // the partition. 0 - 6000 + 54 gives 4294961350, and adding 6000 again wraps to 54.
  std::uint32_t offset = 0u - kSecond + BOOT_SECTOR_SLOT_FIRST + 1;  // wraps round to LBA 54
  OSDB_ENTRY_EX item = Entry(kSecond, ITEM_KEEP | 1, OS_WIN_98, METHOD_IMAGE, offset, "Imported");
  Store(item);
  // Forgets the transfers made while listing, so the check at the end sees only those of the
  // merge.
  disks.ClearTransfers();
  Merge();
  ASSERT_EQ(end, 1u);
  // Only the slot in memory says FAT32, so this shows that the merge looked there and not at the
  // disk.
  EXPECT_EQ(configs[0].fsCode, FS_FAT32);
  EXPECT_EQ(Text(configs[0].label), "IMPORTED   ");
  EXPECT_EQ(configs[0].partition, 1);
  EXPECT_TRUE(disks.Transfers().empty());
}

TEST_F(ConfigMergeTest, SectorsAreReadOnlyInsideTheConfigurationsPartition) {
  LaidOutDisk(0);
  ReadAndList();
  OSDB_ENTRY_EX detected = Entry(kFirst, 0);
  detected.fsCode = FS_FAT16;
  detected.label = {'D', 'E', 'T', 'E', 'C', 'T', 'E', 'D', ' ', ' ', ' '};
  Detect(detected);
  // A damaged offset far beyond the partition (and the disk).
  Store(Entry(kSecond, ITEM_KEEP | 1, OS_WIN_98, METHOD_IMAGE, 1000000));
  Store(Entry(kFirst, 1));
  disks.ClearTransfers();
  disks.FailRead(0, kFirst);  // and the sector of the other one cannot be read
  Merge();
  ASSERT_EQ(end, 2u);
  EXPECT_EQ(configs[1].fsCode, FS_NONE);
  // A failed read leaves the values the detection had found; it does not clear them.
  EXPECT_EQ(configs[0].fsCode, FS_FAT16);  // as detected
  EXPECT_EQ(Text(configs[0].label), "DETECTED   ");
  // The one transfer is the failing read of sector 63, which shows that the far sector was not
  // asked for.
  ASSERT_EQ(disks.Transfers().size(), 1u);
  EXPECT_EQ(disks.Transfers()[0].lba, kFirst);
}

TEST_F(ConfigMergeTest, TheOldMasterBootRecordItemUsesTheFirstPartition) {
  LaidOutDisk(0);
  disks.Add(1);  // no partitions
  ReadAndList();
  // Start 0 is no partition's start, so by the usual rule the item would be marked as gone. This
  // method is exempt and borrows the first partition's record.
  OSDB_ENTRY_EX oldMbr = Entry(0, ITEM_KEEP | 1, OS_OLD_MBR_SECTOR, METHOD_OLDMBR, 1);
  Store(oldMbr);
  Store(oldMbr, 1);
  disks.ClearTransfers();
  Merge();
  ASSERT_EQ(end, 1u);
  EXPECT_EQ(configs[0].partitionRecord, &g_Partitions[0][0]);
  EXPECT_EQ(configs[0].partition, 0);
  EXPECT_TRUE(disks.Transfers().empty());  // not classified

  std::size_t end1 = 0;
  ConfigArray configs1{};
  MergeSavedItems(Block(1).menu, 1, g_Partitions[1], configs1, end1);
  // Without a partition there is no record to borrow, so the item is not shown on this drive, yet
  // it stays stored for later.
  EXPECT_EQ(end1, 0u);
  EXPECT_EQ(Stored(0, 1), static_cast<const OSDB_ENTRY&>(oldMbr));  // kept, unmarked
}

TEST_F(ConfigMergeTest, AFullArrayTakesNoMoreItems) {
  LaidOutDisk(0);
  ReadAndList();
  // Leaves exactly one place free. Each configuration has its own offset, so none of the items
  // stored next matches one and all of them have to be added.
  for (std::size_t i = 0; i + 1 < MAX_CONFIGS_PER_DRIVE; ++i)
    Detect(Entry(kFirst, 0, OS_WIN_98, METHOD_IMAGE, static_cast<std::uint32_t>(i + 1)));
  for (std::uint8_t slot = 1; slot <= 3; ++slot) Store(Entry(kSecond, ITEM_KEEP | slot));
  Merge();
  ASSERT_EQ(end, MAX_CONFIGS_PER_DRIVE);
  EXPECT_EQ(configs[63].Slot(), 1);
  // Running out of room says nothing about the system, so the items that did not fit must not be
  // marked; a mark could lead to their removal.
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(Stored(i).method, METHOD_BOOTSECTOR) << i;  // kept, unmarked

  end = MAX_CONFIGS_PER_DRIVE + 5;  // a damaged end position is cut to the array
  Merge();
  EXPECT_EQ(end, MAX_CONFIGS_PER_DRIVE);
}

// ---------------------------------------------------------------------------
// Rebuild, restore and clean-up

void InstallVantorFields(DRIVE_BLOCK& block, std::uint16_t options) {
  MbrVantorFields f = MbrVantorFields::Load(block.mbr);
  f.magic = VT_MBR_MAGIC;
  // The checksum is taken from the code in this very block, so the fields match the sector they
  // are stored in.
  f.codeChecksum = CodeChecksum(block);
  f.Store(block.mbr);
  block.options = options;
}

TEST_F(ConfigMergeTest, TheLowestVantorDriveDecidesWhetherLiloItemsAreKept) {
  for (int d = 0; d < 3; ++d) LaidOutDisk(d);
  ReadAndList();
  struct Case {
    // One value per drive, in drive order. The first that is not -1 decides alone: in {-1, 0,
    // OPT_LILO} drive 1 says no, and drive 2 is not asked.
    std::array<int, 3> options;  // -1: no Vantor
    bool keep;
  };
  const std::vector<Case> cases = {
      {{-1, -1, -1}, false},
      {{-1, OPT_LILO, 0}, true},
      {{-1, 0, OPT_LILO}, false},
      {{OPT_FLOPPY, OPT_LILO, OPT_LILO}, false},
      {{OPT_LILO | OPT_FLOPPY, -1, -1}, true},
  };
  for (const Case& c : cases) {
    for (int d = 0; d < 3; ++d) {
      // Takes the sector from the disk again, which removes the fields an earlier case put there.
      Block(d).mbr = disks.Sector(d, 0);
      if (c.options[d] >= 0) InstallVantorFields(Block(d), static_cast<std::uint16_t>(c.options[d]));
    }
    // Starts from the opposite of what is expected, so a rebuild that left the flag alone would
    // fail in each case.
    g_KeepLiloItem = !c.keep;
    RebuildConfigurations();
    EXPECT_EQ(g_KeepLiloItem, c.keep) << c.options[0] << " " << c.options[1] << " " << c.options[2];
  }
}

TEST_F(ConfigMergeTest, RestoringAnAbsentDriveChangesNothing) {
  LaidOutDisk(0);
  ReadAndList();
  RebuildConfigurations();
  // A number no restore would produce, as drive 1 has no detected configurations. It survives only
  // if the absent drive is skipped.
  g_ConfigEnd[1] = 3;
  RestoreConfigurations(Block(1));
  RestoreAllConfigurations();
  EXPECT_EQ(g_ConfigEnd[1], 3u);
}

class ConfigMergeOnFileSystemsTest : public ConfigMergeTest {};

TEST_F(ConfigMergeOnFileSystemsTest, StartUpMergesCleansUpAndWritesBack) {
  REQUIRE_TOOLS(fixtures::kFatTools);
  constexpr std::uint32_t kFatSectors = 32768;
  // The first partition ends at sector 63 + 32768 - 1 = 32830, so this one lies clear of it. It
  // holds no file system, and nothing is detected there.
  constexpr std::uint32_t kEmptyStart = 40000;
  std::filesystem::path image = folder.Path() / "fat.img";
  ASSERT_TRUE(fixtures::MakeFatImage(image, 16, kFatSectors, {{"IO.SYS", FileOf(222390)}}));
  fixtures::DiskImage& disk = disks.Add(0, 50000);
  disk.SetTable(0, {EntrySpec{0x06, kFirst, kFatSectors, true}, EntrySpec{0x06, kEmptyStart, 5000}});
  ASSERT_TRUE(disk.PlaceFile(kFirst, image));
  // The name goes into the boot sector after the image is placed, since placing would overwrite
  // it. Together with IO.SYS in the file system it is meant to be detected as Windows 98.
  PutText(disk.Sector(kFirst), 0x1C0, "IO      SYS");
  disks.Add(1).SetTable(0, {EntrySpec{0x0C, 63, 19000, true}});

  { CDriveBlockUser user; }
  ASSERT_TRUE(Block(0).IsPresent() && Block(1).IsPresent());
  OSDB_ENTRY_EX games = Entry(kFirst, ITEM_DISABLED | 1, OS_WIN_98, METHOD_BOOTSECTOR, 0, "Games");
  OSDB_ENTRY_EX stale = Entry(kEmptyStart, 1);   // its system was removed
  OSDB_ENTRY_EX deleted = Entry(kGoneStart, 1);  // its partition was deleted
  for (OSDB_ENTRY_EX* item : {&games, &stale, &deleted}) {
    item->drive = 0;
    Store(*item);
  }
  // The hide records lie on drive 1, not beside their items. The clean-up therefore has to reach
  // another drive to remove the one of the stale item.
  for (OSDB_ENTRY_EX* item : {&games, &stale}) ASSERT_EQ(SetItemHideRecord(*item, 1, 0x2A, kAllLogicalsUnchanged), 1);

  // The order of the main dialog's creation and initialisation.
  RebuildConfigurations();
  RestoreAllConfigurations();
  // Acts on the marks the restore has just set, so it cannot come earlier. The item marked as
  // removed goes together with its hide record, while the one marked as gone stays.
  CleanupOnLoad();
  // Comes after the clean-up, so that the disk gets the cleaned menu and not the stale item.
  ASSERT_TRUE(WriteConfiguration());
  MarkSaved();

  ASSERT_EQ(g_ConfigEnd[0], 1u);
  const OSDB_ENTRY_EX& c = g_Configs[0][0];
  EXPECT_EQ(c.NameText(), "Games          ");
  EXPECT_EQ(c.flags, ITEM_DISABLED | 1);
  EXPECT_EQ(c.kind, OS_WIN_98);
  EXPECT_EQ(c.fsCode, FS_FAT16);
  EXPECT_EQ(g_ConfigEnd[1], 0u);

  // Restoring again starts from what was detected: nothing doubles.
  RestoreAllConfigurations();
  EXPECT_EQ(g_ConfigEnd[0], 1u);
  DeleteItemEverywhere(games);
  RestoreConfigurations(Block(0));
  ASSERT_EQ(g_ConfigEnd[0], 1u);
  // With its item deleted, the configuration appears as it was detected, with the usual name and
  // flags 0. Detected values are thus kept apart from the merged ones.
  EXPECT_EQ(g_Configs[0][0].NameText(), "Win 98         ");
  EXPECT_EQ(g_Configs[0][0].flags, 0);

  // What the next run reads: the stale item and its record are gone, the
  // deleted partition's item stays marked.
  ResetDriveBlocks();
  { CDriveBlockUser user; }
  // Three items were stored and one was cleaned up. "Games" is back because it was deleted only in
  // memory, after the write.
  ASSERT_EQ(Block(0).menu.Count(), 2);
  EXPECT_EQ(Stored(0).NameText(), "Games          ");
  OSDB_ENTRY expected = deleted;
  expected.method = METHOD_GONE;
  EXPECT_EQ(Stored(1), expected);
  // Of the two records written to drive 1 only the one for "Games" is left, recognised by the key
  // made from its item.
  ASSERT_EQ(HideRecordCount(Block(1).settings), 1u);
  EXPECT_EQ(Block(1).settings.Record(0).key, ItemKey(games));
}

}  // namespace
}  // namespace vtsetup
