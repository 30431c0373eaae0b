/*
 * Tests how each drive's configuration block is read from the first track, guarded, edited in
 * memory and written back, using disk images held by the fixture instead of real drives. A test
 * first shapes an image, then calls ReadAll to fill g_DriveBlocks, then calls the item,
 * hide-record or snapshot functions on those blocks and checks the block, the image's sectors or
 * the log of transfers. The sectors that matter are LBA 53-57 for stored boot sectors, 58-59 for
 * settings and 60-61 for the menu. The blocks and the list of detected configurations are globals,
 * so they have to be reset between tests and between the cases of a table. Changes to an image
 * made after ReadAll are not seen until the drive is read again.
 */
#include "drive_block.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <string>
#include <vector>

#include "disk_image_builder.h"
#include "hide_records.h"
#include "memory_disks.h"
#include "menu_items.h"
#include "os_kind.h"
#include "partition_scan.h"
#include "platform/core/path.h"
#include "platform/files.h"
#include "vantor_install.h"

namespace vtsetup {
namespace {

using fixtures::EntrySpec;
using testing::MemoryDisks;

// Builds a configuration as a scan would hand it over. The flags byte carries the option bits and
// the slot number together, so ITEM_KEEP | 1 means slot 1 with ITEM_KEEP set. Without a name the
// item gets the plain name of its kind, which the customisation tests rely on.
OSDB_ENTRY_EX Item(int drive, std::uint32_t start, std::uint32_t offset, std::uint8_t flags,
                   std::uint8_t kind = OS_WIN_98, std::string_view name = {}) {
  OSDB_ENTRY_EX e;
  e.drive = static_cast<std::uint8_t>(drive);
  e.kind = kind;
  // The name is chosen from the kind, so a caller that passes neither gets an OS_WIN_98 item under
  // that kind's own name.
  e.SetName(name.empty() ? OsKindName(kind) : name);
  e.start = start;
  e.offset = offset;
  e.flags = flags;
  return e;
}

// The slot number is passed as the whole flags byte, so these items carry no option bits. The
// suffix '0','0' marks the parent of a split configuration; other suffixes, such as '1','0', mark
// its children.
OSDB_ENTRY_EX SplitItem(int drive, std::uint32_t start, char x, char y, std::uint8_t slot) {
  OSDB_ENTRY_EX e = Item(drive, start, 0, slot, OS_WIN_NT);
  e.method = METHOD_SPLIT;
  e.SetSplitSuffix(x, y);
  return e;
}

Sector Filled(std::uint8_t value) {
  Sector s;
  s.fill(value);
  return s;
}

// Gives each test empty global blocks and its own set of disks. g_Configs itself is not cleared:
// setting the counts in g_ConfigEnd to zero puts old entries out of reach, and AddConfig then
// overwrites them from index 0.
class DriveBlockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetDriveBlocks();
    g_ConfigEnd = {};
    g_LayoutFingerprint = {};
  }
  void TearDown() override {
    ResetDriveBlocks();
    g_ConfigEnd = {};
  }

  // A disk partitioned as DOS left it: one partition from the second track on.
  fixtures::DiskImage& PlainDisk(int d, unsigned sectorsPerTrack = 63) {
    // LBA 1 to 62 stay zero, since the partition covers LBA 63 to 19062. Loops call this again for
    // the same drive and depend on getting a fresh image, otherwise data from one case would
    // decide the next.
    fixtures::DiskImage& disk = disks.Add(d, 20000, sectorsPerTrack);
    disk.SetTable(0, {EntrySpec{0x0C, 63, 19000, true}});
    return disk;
  }
  // The short life of this object is enough to read the drives. The blocks live in g_DriveBlocks
  // and stay filled after it is destroyed.
  void ReadAll() { CDriveBlockUser user; }
  DRIVE_BLOCK& Block(int d) { return g_DriveBlocks[d]; }
  // Appends a copy to the list of the configuration's own drive, so the fields must be complete
  // before the call; later changes to the argument do not reach the list.
  void AddConfig(const OSDB_ENTRY_EX& c) { g_Configs[c.drive][g_ConfigEnd[c.drive]++] = c; }

  fixtures::TempFolder folder;
  // Must be declared after folder, because members are initialised in declaration order and this
  // one takes the folder's path.
  MemoryDisks disks{folder.Path()};
};

// ---------------------------------------------------------------------------
// Reading

TEST_F(DriveBlockTest, DriveWithoutVantorReadsAsAFreshArea) {
  PlainDisk(0);
  ReadAll();
  const DRIVE_BLOCK& b = Block(0);
  ASSERT_TRUE(b.IsPresent());
  EXPECT_EQ(b.index, 0);
  EXPECT_EQ(b.options, OPT_FLOPPY);
  EXPECT_EQ(b.setupPassword, SealedSetupPassword{});
  // The image holds no menu at all, so the magic can only come from the empty menu that reading
  // puts in its place. The settings below are made up in the same way.
  EXPECT_TRUE(b.menu.HasMagic());
  EXPECT_EQ(b.menu.Count(), 0);
  EXPECT_TRUE(b.settings.HasMagic());
  EXPECT_EQ(b.settings.Timeout(), NO_TIMEOUT);
  EXPECT_EQ(b.timeout, NO_TIMEOUT);
  EXPECT_EQ(b.defaultKey, 0u);
  EXPECT_FALSE(b.liloInOldMbr);
  EXPECT_FALSE(b.foreignTrack);
  EXPECT_EQ(b.mbr, disks.Sector(0, 0));
  // Reading must leave the disk alone: the fresh menu and settings exist in memory until a
  // configuration write.
  EXPECT_TRUE(disks.WrittenSectors(0).empty());
  // Until the block is written, every read makes a new identifier.
  std::uint32_t first = b.settings.DriveId();
  ReadDriveBlock(Block(0), 0);
  EXPECT_NE(Block(0).settings.DriveId(), first);
  for (int d = 1; d < 4; ++d) EXPECT_EQ(Block(d).index, DRIVE_ABSENT);
}

TEST_F(DriveBlockTest, DriveWithLessThan63SectorsPerTrackIsNeverTouched) {
  PlainDisk(1, 62);
  ReadAll();
  EXPECT_EQ(Block(1).index, DRIVE_ABSENT);
  // The drive has to be ruled out by its geometry before any sector is transferred, so not even a
  // read may appear in the log.
  for (const testing::Transfer& t : disks.Transfers()) EXPECT_NE(t.drive, 1u);
  // An absent drive is skipped and does not count as a failure, so the save succeeds with nothing
  // to do.
  EXPECT_TRUE(WriteConfiguration());
  EXPECT_TRUE(disks.Transfers().empty());
}

TEST_F(DriveBlockTest, InstalledDriveGivesItsFieldsMenuSlotsAndSettings) {
  fixtures::DiskImage& disk = PlainDisk(0);
  // The loader's fields as an install leaves them.
  platform::Bytes mbr0 = disk.Sector(0);
  // A varying pattern gives the checksum real code bytes to work on instead of zeros.
  for (std::size_t i = 0; i < 0x1A0; ++i) mbr0[i] = static_cast<std::uint8_t>(i * 3);
  MbrVantorFields fields;
  fields.setupPassword = {9, 8, 7, 6, 5, 4, 3, 2};
  // The extra bit 0x4000 is included so that the comparison below shows the option word is read
  // whole.
  fields.options = OPT_OLD_MBR | OPT_LILO | 0x4000;
  fields.magic = VT_MBR_MAGIC;
  // Taken before Store puts the fields into the sector. IsVantorInstalled must still find it
  // correct afterwards, so storing the fields must not disturb the checksum.
  fields.codeChecksum = CodeChecksumOf(mbr0);
  fields.Store(mbr0);
  platform::Bytes old = disk.Sector(1);
  std::copy_n("LILO", 4, old.begin() + 507);  // the last place the search looks
  MENU_BLOCK menu = MENU_BLOCK::Empty();
  menu.SetItem(0, Item(0, 63, 0, ITEM_CUSTOM, OS_WIN_98, "Games"));
  menu.SetCount(1);
  disk.WriteBytes(60, menu.DiskBytes());
  // Each slot gets a different mark in byte 7, 1 for LBA 53 up to 5 for LBA 57, so slots read in
  // the wrong order would show.
  for (std::uint32_t k = 0; k < 5; ++k) disk.Sector(53 + k)[7] = static_cast<std::uint8_t>(k + 1);
  SETTINGS_BLOCK settings = SETTINGS_BLOCK::Created(0x12345678);
  settings.SetTimeout(182);
  settings.SetDefaultKey(0x02345678);
  settings.SetDefaultStart(63);
  disk.WriteBytes(58, settings.DiskBytes());

  ReadAll();
  const DRIVE_BLOCK& b = Block(0);
  ASSERT_TRUE(b.IsPresent());
  EXPECT_TRUE(IsVantorInstalled(b));
  EXPECT_EQ(b.options, fields.options);
  EXPECT_EQ(b.setupPassword, fields.setupPassword);
  EXPECT_TRUE(b.liloInOldMbr);
  EXPECT_EQ(b.menu.Count(), 1);
  // Stored names are filled with blanks to 15 characters: five letters here and ten blanks.
  EXPECT_EQ(b.menu.Item(0).NameText(), "Games          ");
  for (std::size_t k = 0; k < 5; ++k) EXPECT_EQ(b.bootSectors[k][7], k + 1);
  EXPECT_EQ(b.settings.DriveId(), 0x12345678u);
  // Timeout and default item are copied out of the settings into fields of the block itself. From
  // then on the two can differ, as the round-trip test shows.
  EXPECT_EQ(b.timeout, 182);
  EXPECT_EQ(b.defaultKey, 0x02345678u);
  EXPECT_EQ(b.defaultStart, 63u);
  EXPECT_FALSE(b.foreignTrack);
}

TEST_F(DriveBlockTest, MenuWithoutMagicFreesTheSlotsAndTheNextWriteOverwritesThem) {
  fixtures::DiskImage& disk = PlainDisk(0);
  // Without this settings block the 0xAB sectors would count as another program's data and the
  // save below would leave them alone.
  disk.WriteBytes(58, SETTINGS_BLOCK::Created(77).DiskBytes());  // the area is Vantor's
  for (std::uint32_t lba = 53; lba < 58; ++lba) disk.WriteBytes(lba, Filled(0xAB));
  ReadAll();
  EXPECT_EQ(Block(0).menu.Count(), 0);
  // Slot 0 is free although LBA 53 is full of 0xAB: with no valid menu, the slot contents are
  // dropped on reading and held as zeros, which is what the write then puts on the disk.
  EXPECT_EQ(FindFreeBootSectorSlot(Block(0)), 0);
  EXPECT_FALSE(Block(0).foreignTrack);
  ASSERT_TRUE(WriteConfiguration());
  for (std::uint32_t lba = 53; lba < 58; ++lba) EXPECT_EQ(disks.Sector(0, lba), Sector{}) << lba;
}

TEST_F(DriveBlockTest, FailedReadMakesTheDriveAbsentAndUnwritten) {
  PlainDisk(0);
  PlainDisk(1);
  // LBA 59 is the second settings sector. One unreadable sector is enough to give up the whole
  // drive, since a block read in part could later be written over good data.
  disks.FailRead(1, 59);
  ReadAll();
  EXPECT_TRUE(Block(0).IsPresent());
  EXPECT_EQ(Block(1).index, DRIVE_ABSENT);
  // Takes the BIOS drive number, 0x80 plus the index, so 0x81 is drive 1.
  EXPECT_FALSE(IsDriveUsable(0x81));
  disks.ClearTransfers();
  EXPECT_TRUE(WriteConfiguration());
  EXPECT_TRUE(disks.WrittenSectors(1).empty());
  EXPECT_FALSE(disks.WrittenSectors(0).empty());
  EXPECT_EQ(InstallVantor(Block(1)), INSTALL_FAILED);
  EXPECT_TRUE(disks.WrittenSectors(1).empty());
}

// ---------------------------------------------------------------------------
// Another program's data in the first track

// The boot program an earlier install wrote: sector k of "boot.com".
Sector BootProgramSector(std::uint32_t k) { return Filled(static_cast<std::uint8_t>(0x60 + k)); }

// Each case changes a plain disk and states whether its first track then belongs to someone else.
// For a foreign track every writing function called here must refuse and LBA 0-62 must stay byte
// for byte the same; otherwise a save must go through.
TEST_F(DriveBlockTest, ForeignDataInTheFirstTrackIsNeverWritten) {
  // "boot.com" in the current folder, as beside the program.
  auto here = platform::WindowsPathOf(folder.Path());
  ASSERT_TRUE(here);
  // The current directory belongs to the whole process, so it is remembered here and put back at
  // the end for the tests that follow.
  std::string previousFolder = platform::GetCurrentDirectory();
  ASSERT_TRUE(platform::SetCurrentDirectory(*here));
  {
    // The inner scope closes the stream, which flushes the file, before any drive is read and
    // compared with it.
    std::ofstream boot(folder.Path() / "boot.com", std::ios::binary);
    for (std::uint32_t k = 0; k < BOOT_PROGRAM_SECTORS; ++k)
      boot.write(reinterpret_cast<const char*>(BootProgramSector(k).data()), SECTOR_SIZE);
  }
  using Disk = fixtures::DiskImage;
  // The lambdas in the table capture nothing, so they convert to this plain function pointer.
  struct Case {
    const char* what;
    void (*prepare)(Disk&);
    bool foreign;
  };
  const Case cases[] = {
      {"empty gap", [](Disk&) {}, false},
      {"protective entry of a GPT disk",
       [](Disk& d) {
         // The entry starts at LBA 1 and runs to the last of the 20000 sectors, so it covers the
         // whole first track.
         d.SetTable(0, {EntrySpec{0xEE, 1, 19999}});
       },
       true},
      {"partition inside the first track",
       [](Disk& d) {
         // Covers LBA 40 to 59, and with it the boot-sector slots and the settings.
         d.SetEntry(0, 1, EntrySpec{0x83, 40, 20});
       },
       true},
      {"loader code in the gap", [](Disk& d) { d.Sector(2)[0] = 0x52; }, true},
      {"data in the menu sectors", [](Disk& d) { d.Sector(61)[100] = 1; }, true},
      {"data in a boot-sector slot", [](Disk& d) { d.Sector(55)[7] = 1; }, true},
      {"data in the use-counter sector", [](Disk& d) { d.Sector(52)[300] = 1; }, true},
      {"boot program of an earlier install with its settings",
       [](Disk& d) {
         // The same byte makes the track foreign in an earlier case. Here the valid settings block
         // at LBA 58 is what marks the area as ours.
         d.Sector(2)[0] = 0x52;
         d.WriteBytes(58, SETTINGS_BLOCK::Created(5).DiskBytes());
       },
       false},
      {"a use counter does not vouch for other data in the gap",
       [](Disk& d) {
         d.Sector(9)[0] = 0x52;
         StoreUseCount(d.Sector(52), 1);
       },
       true},
      {"our boot program and use counter",
       [](Disk& d) {
         // Recognition goes by content and place: LBA 2 + k must hold sector k of the file, filled
         // with 0x60 + k. A later case puts sector 0 at LBA 3, where 0x61 bytes belong, and is
         // refused.
         for (std::uint32_t k = 0; k < BOOT_PROGRAM_SECTORS; ++k) d.WriteBytes(2 + k, BootProgramSector(k));
         StoreUseCount(d.Sector(52), 1);
       },
       false},
      {"an install that stopped after the saved record and part of the boot program",
       [](Disk& d) {
         d.Sector(0)[0] = 0xFA;
         d.WriteBytes(1, d.ReadSector(0));
         // Seven matching sectors followed by zeros are accepted, so an interrupted install can be
         // run again.
         for (std::uint32_t k = 0; k < 7; ++k) d.WriteBytes(2 + k, BootProgramSector(k));
       },
       false},
      {"our boot program at the wrong place", [](Disk& d) { d.WriteBytes(3, BootProgramSector(0)); }, true},
      {"a copy of LBA 0 in LBA 1 beside other data in the gap",
       [](Disk& d) {
         d.Sector(0)[0] = 0xFA;
         d.WriteBytes(1, d.ReadSector(0));
         // The copy in LBA 1 accounts for that sector alone; the byte in LBA 20 remains
         // unexplained and decides the result.
         d.Sector(20)[0] = 0x52;
       },
       true},
      {"a table with a zero head in LBA 1 beside a loader without code and data in the gap",
       [](Disk& d) {
         // Clears the 0x1BE (446) bytes in front of the partition table. The heads of LBA 0 and
         // LBA 1 are then equal, but only because both are zero, and that must not pass for a
         // saved record.
         std::fill_n(d.Sector(0).begin(), 0x1BE, std::uint8_t{0});
         d.SetTable(1, {EntrySpec{0x07, 2048, 4096}});
         d.Sector(30)[11] = 0x33;
       },
       true},
      {"a table with a zero head in LBA 1 and nothing else",
       [](Disk& d) {
         std::fill_n(d.Sector(0).begin(), 0x1BE, std::uint8_t{0});
         d.SetTable(1, {EntrySpec{0x07, 2048, 4096}});
       },
       true},
      {"removed loader: the saved record kept the old table, beside our boot program",
       [](Disk& d) {
         d.Sector(0)[0] = 0xFA;
         d.WriteBytes(1, d.ReadSector(0));
         // Now the tables of LBA 1 and LBA 0 differ while the bytes in front of them still match.
         // The saved record must be recognised by its head, because the table may have changed
         // since it was saved.
         d.SetEntry(1, 1, EntrySpec{0x83, 9000, 100});
         for (std::uint32_t k = 0; k < BOOT_PROGRAM_SECTORS; ++k) d.WriteBytes(2 + k, BootProgramSector(k));
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetDriveBlocks();
    disks.ClearTransfers();
    Disk& disk = PlainDisk(0);
    c.prepare(disk);
    std::vector<std::array<std::uint8_t, 512>> before;
    // Taken after prepare and before the read, so it also catches a write made while reading.
    for (std::uint32_t lba = 0; lba < 63; ++lba) before.push_back(disks.Sector(0, lba));
    ReadAll();
    ASSERT_TRUE(Block(0).IsPresent());
    EXPECT_EQ(Block(0).foreignTrack, c.foreign);
    EXPECT_EQ(MayWriteArea(Block(0)), !c.foreign);
    if (c.foreign) {
      EXPECT_EQ(AreaRefusalText(Block(0)),
                "Drive 0 is read but not written: its first track holds another program's data.");
      EXPECT_EQ(InstallVantor(Block(0)), INSTALL_FOREIGN_DATA);
      EXPECT_EQ(IncrementUseCount(Block(0)), AREA_FOREIGN_DATA);
      EXPECT_FALSE(ClearConfiguration(Block(0)));
      MarkSaved();
      // Nothing was changed, so a save that leaves the drive alone loses nothing.
      EXPECT_TRUE(WriteConfiguration());
      EXPECT_TRUE(disks.WrittenSectors(0).empty());
      for (std::uint32_t lba = 0; lba < 63; ++lba) EXPECT_EQ(disks.Sector(0, lba), before[lba]) << lba;
    } else {
      EXPECT_EQ(AreaRefusalText(Block(0)), "");
      EXPECT_TRUE(WriteConfiguration());
      // Nine sectors make up a full save: two for the menu, five for the stored boot sectors and
      // two for the settings.
      EXPECT_EQ(disks.WrittenSectors(0).size(), 9u);
    }
  }
  platform::SetCurrentDirectory(previousFolder);
}

// ---------------------------------------------------------------------------
// Writing

TEST_F(DriveBlockTest, WriteConfigurationRoundTripsMenuSlotsAndSettings) {
  PlainDisk(0);
  PlainDisk(2);
  ReadAll();
  DRIVE_BLOCK& b = Block(0);
  OSDB_ENTRY_EX games = Item(0, 63, 0, ITEM_CUSTOM | 1, OS_WIN_98, "Games");
  // The offset is unsigned, so 53 - 63 wraps round, and start + offset wraps back to 53, the LBA
  // of slot 0. This item is the user of the boot sector stored below.
  OSDB_ENTRY_EX imported = Item(0, 63, 53 - 63, ITEM_KEEP, OS_UNKNOWN, "Imported");
  ASSERT_EQ(StoreMenuItem(b, games), 1);
  ASSERT_EQ(StoreMenuItem(b, imported), 1);
  StoreBootSector(b, 0, Filled(0x3C));
  HIDE_RECORD hidden;
  hidden.key = ItemKey(games);
  hidden.start = 63;
  hidden.SetPrimaryState(1, HideState::Hide);
  b.settings.SetRecord(0, hidden);
  // This record has a key but hides and shows nothing. The write must drop it, which takes the
  // stored count from 2 to 1.
  HIDE_RECORD noEffect;
  noEffect.key = 1;
  b.settings.SetRecord(1, noEffect);
  b.settings.SetHideCount(2);
  b.timeout = 91;  // reaches the settings sectors only through the installation

  disks.ClearTransfers();
  ASSERT_TRUE(WriteConfiguration());
  // Menu, stored boot sectors, settings; every write read back.
  const std::vector<testing::Transfer> expected = {{0, true, 60, 2},  {0, false, 60, 2}, {0, true, 53, 5},
                                                   {0, false, 53, 5}, {0, true, 58, 2},  {0, false, 58, 2}};
  std::vector<testing::Transfer> drive0;
  for (const testing::Transfer& t : disks.Transfers())
    if (t.drive == 0) drive0.push_back(t);
  EXPECT_EQ(drive0, expected);
  EXPECT_EQ(disks.WrittenSectors(2).size(), 9u);  // every present drive, changed or not

  // Golden header bytes of both blocks.
  auto menuSector = disks.Sector(0, 60);
  // Four bytes of magic, the item count 2 and two more header bytes; the first item starts at
  // offset 7 with its kind, and its name follows at offset 8.
  const std::array<std::uint8_t, 8> menuHead = {0xB9, 0x17, 0x55, 0xEE, 2, 0, 0, OS_WIN_98};
  EXPECT_TRUE(std::equal(menuHead.begin(), menuHead.end(), menuSector.begin()));
  EXPECT_EQ(std::string(menuSector.begin() + 8, menuSector.begin() + 23), "Games          ");
  auto settingsSector = disks.Sector(0, 58);
  EXPECT_EQ(platform::LoadLe32(settingsSector, 0), SETTINGS_MAGIC);
  EXPECT_EQ(settingsSector[8], 1);  // the record that changes nothing was dropped
  EXPECT_EQ(platform::LoadLe16(settingsSector, 11), NO_TIMEOUT);
  EXPECT_EQ(disks.Sector(0, 53), Filled(0x3C));

  // Copied after the write, because the write dropped a record, and before the reset, because b
  // refers to the global block that the reset empties.
  DriveBlockValues written = b.Working();
  ResetDriveBlocks();
  ReadAll();
  EXPECT_TRUE(Block(0).menu == written.menu);
  EXPECT_TRUE(Block(0).settings == written.settings);
  EXPECT_EQ(Block(0).bootSectors, written.bootSectors);
}

TEST_F(DriveBlockTest, WriteThatDoesNotVerifyStopsTheDrivesSequence) {
  // The log counts a lost sector as written, so the lists show what was attempted. Losing LBA 60
  // ends the sequence after the menu; losing LBA 55 ends it after the five slots, before the
  // settings at LBA 58.
  struct Case {
    std::uint32_t lostSector;
    std::vector<std::uint32_t> written;
  };
  const Case cases[] = {
      {60, {60, 61}},
      {55, {60, 61, 53, 54, 55, 56, 57}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lostSector);
    ResetDriveBlocks();
    disks.ClearFaults();
    PlainDisk(0);
    PlainDisk(1);
    ReadAll();
    // Slot 2 is LBA 53 + 2 = 55. It needs contents other than zero, since losing a write of zeros
    // onto a zero sector would still read back correctly.
    StoreBootSector(Block(0), 2, Filled(1));
    disks.ClearTransfers();
    disks.LoseWrite(0, c.lostSector);
    EXPECT_FALSE(WriteConfiguration());
    EXPECT_EQ(disks.WrittenSectors(0), c.written);
    EXPECT_EQ(disks.WrittenSectors(1).size(), 9u);  // the other drive is written all the same
  }
}

// ---------------------------------------------------------------------------
// Menu items

TEST_F(DriveBlockTest, StoringItemsBySectorAndSlot) {
  PlainDisk(0);
  ReadAll();
  DRIVE_BLOCK& b = Block(0);
  // A second configuration of a sector with a new slot is appended; stored again, it is overwritten in place.
  ASSERT_EQ(StoreMenuItem(b, Item(0, 63, 0, 1, OS_WIN_98, "First")), 1);
  ASSERT_EQ(StoreMenuItem(b, Item(0, 63, 0, 2, OS_WIN_98, "Second")), 1);
  EXPECT_EQ(b.menu.Count(), 2);
  ASSERT_EQ(StoreMenuItem(b, Item(0, 63, 0, 2, OS_WIN_98, "Second again")), 1);
  EXPECT_EQ(b.menu.Count(), 2);
  EXPECT_EQ(b.menu.Item(1).NameText(), "Second again   ");
  // A stored slot 0 is taken over by the next configuration of its sector.
  ASSERT_EQ(StoreMenuItem(b, Item(0, 100, 0, ITEM_DISABLED)), 1);
  ASSERT_EQ(StoreMenuItem(b, Item(0, 100, 0, 3, OS_WIN_98, "Three")), 1);
  EXPECT_EQ(b.menu.Count(), 3);
  EXPECT_EQ(b.menu.Item(2).Slot(), 3);
  // Flags 0 (slot 0 among them): nothing to remember, so a stored slot 0 copy goes.
  EXPECT_EQ(StoreMenuItem(b, Item(0, 100, 0, 0)), 1);
  EXPECT_EQ(b.menu.Count(), 3);  // the stored item of that sector has slot 3
  ASSERT_EQ(StoreMenuItem(b, Item(0, 300, 0, ITEM_DISABLED)), 1);
  EXPECT_EQ(b.menu.Count(), 4);
  EXPECT_EQ(StoreMenuItem(b, Item(0, 300, 0, 0)), 1);
  EXPECT_EQ(b.menu.Count(), 3);
  // Removal goes by sector and slot, and the remaining items keep their order.
  RemoveMenuItem(b, Item(0, 100, 0, 3));
  EXPECT_EQ(b.menu.Count(), 2);
  EXPECT_EQ(b.menu.Item(1).NameText(), "Second again   ");
}

TEST_F(DriveBlockTest, TheMenuHoldsTwentyThreeItems) {
  PlainDisk(0);
  ReadAll();
  DRIVE_BLOCK& b = Block(0);
  // Items take 44 bytes each after a 7-byte header. 7 + 23 * 44 = 1019 fits into the two menu
  // sectors of 1024 bytes; a 24th item would end at 1063.
  for (std::uint32_t i = 0; i < 22; ++i) ASSERT_EQ(StoreMenuItem(b, Item(0, 1000 + i, 0, ITEM_KEEP)), 1);
  EXPECT_EQ(StoreMenuItem(b, Item(0, 2000, 0, ITEM_KEEP)), 1);
  EXPECT_EQ(b.menu.Count(), 23);
  MENU_BLOCK full = b.menu;
  EXPECT_EQ(StoreMenuItem(b, Item(0, 3000, 0, ITEM_KEEP)), 0);
  EXPECT_TRUE(b.menu == full);
  // Overwriting a stored item still works in a full block.
  EXPECT_EQ(StoreMenuItem(b, Item(0, 2000, 0, ITEM_KEEP, OS_WIN_ME)), 1);
  // A damaged count on the disk is cut to what the block can hold.
  ResetDriveBlocks();
  MENU_BLOCK damaged = MENU_BLOCK::Empty();
  damaged.SetCount(200);
  disks.Disk(0).WriteBytes(60, damaged.DiskBytes());
  ReadAll();
  EXPECT_EQ(Block(0).menu.Count(), MAX_STORED_ITEMS);
}

TEST_F(DriveBlockTest, RemovingTheLastUserOfAStoredBootSectorFreesIt) {
  PlainDisk(0);
  ReadAll();
  DRIVE_BLOCK& b = Block(0);
  StoreBootSector(b, 2, Filled(0x55));
  // Imported sectors: start + offset is the slot's LBA (the offset wraps round).
  OSDB_ENTRY_EX a = Item(0, 63, 55u - 63u, ITEM_KEEP | 1);
  OSDB_ENTRY_EX c = Item(0, 63, 55u - 63u, ITEM_KEEP | 2);
  ASSERT_EQ(StoreMenuItem(b, a), 1);
  ASSERT_EQ(StoreMenuItem(b, c), 1);
  // Both items point at LBA 55, so removing the first must leave the sector in place for the
  // second.
  EXPECT_FALSE(IsOnlyItemAt(b, a));
  RemoveMenuItem(b, a);
  EXPECT_EQ(b.bootSectors[2], Filled(0x55));
  EXPECT_TRUE(IsOnlyItemAt(b, c));
  RemoveMenuItem(b, c);
  EXPECT_EQ(b.bootSectors[2], Sector{});
  EXPECT_EQ(b.menu.Count(), 0);
  EXPECT_EQ(FindFreeBootSectorSlot(b), 0);
  // No menu item points at these sectors, yet all five slots count as taken afterwards.
  for (std::uint8_t k = 0; k < 5; ++k) StoreBootSector(b, k, Filled(k + 1));
  EXPECT_EQ(FindFreeBootSectorSlot(b), NO_FREE_BOOT_SECTOR_SLOT);
}

TEST_F(DriveBlockTest, PurgeEnableDisableAndSave) {
  PlainDisk(0);
  ReadAll();
  DRIVE_BLOCK& b = Block(0);
  OSDB_ENTRY_EX gone = Item(0, 63, 0, ITEM_KEEP | 1);
  gone.method = METHOD_REMOVED;
  OSDB_ENTRY_EX kept = Item(0, 63, 0, ITEM_KEEP | 2);
  OSDB_ENTRY_EX gone2 = Item(0, 63, 0, ITEM_KEEP | 3);
  gone2.method = METHOD_REMOVED;
  // The removed items lie on both sides of the kept one, so a purge that skips an entry after
  // closing a gap, or stops at the first hit, would fail.
  for (const auto& i : {gone, kept, gone2}) ASSERT_EQ(StoreMenuItem(b, i), 1);
  PurgeRemovedItems(b);
  ASSERT_EQ(b.menu.Count(), 1);
  EXPECT_EQ(b.menu.Item(0).Slot(), 2);

  // Disabling a detected configuration keeps it as flags 0x80; enabling it removes that copy again.
  OSDB_ENTRY_EX detected = Item(0, 5000, 0, 0);
  // The item was not in the menu before, so disabling it adds one; the item passed in is updated
  // too, as its flags show after enabling.
  ASSERT_EQ(DisableItem(detected), 1);
  EXPECT_EQ(b.menu.Count(), 2);
  EXPECT_EQ(b.menu.Item(1).flags, ITEM_DISABLED);
  ASSERT_EQ(EnableItem(detected), 1);
  EXPECT_EQ(detected.flags, 0);
  EXPECT_EQ(b.menu.Count(), 1);

  struct Case {
    std::string_view name;
    bool password;
    bool custom;
  };
  const Case cases[] = {{"Win 98", false, false}, {"Win 98 games", false, true}, {"Win 98", true, true}};
  for (const Case& c : cases) {
    // Every case starts with ITEM_CUSTOM set, so SaveItem has to work the bit out anew: it stays
    // for a name other than the kind's own or for a password, and is cleared otherwise. Sector and
    // slot are the same each time, so the cases overwrite menu item 1 in turn.
    OSDB_ENTRY_EX item = Item(0, 7000, 0, ITEM_CUSTOM | 1, OS_WIN_98, c.name);
    if (c.password) item.sealBody[0] = 0x41;
    ASSERT_EQ(SaveItem(item), 1);
    EXPECT_EQ((item.flags & ITEM_CUSTOM) != 0, c.custom) << c.name;
    EXPECT_EQ(b.menu.Item(1).flags, item.flags);
  }
}

TEST_F(DriveBlockTest, CustomisedNameReachesTheItemsHideRecordsOnEveryDrive) {
  PlainDisk(0);
  PlainDisk(1);
  ReadAll();
  OSDB_ENTRY_EX item = Item(0, 63, 0, 1, OS_WIN_XP, "Old name");
  // An item has a separate hide record on each drive; the last argument asks for it to be created
  // if there is none.
  ASSERT_TRUE(GetItemHideRecord(item, 0, true));
  ASSERT_TRUE(GetItemHideRecord(item, 1, true));
  item.SetName("Work machine");
  item.name[12] = '\0';  // a name cut short by a zero byte is blank padded
  // This query also has effects: it pads the name with blanks and copies its start into the item's
  // hide records on all drives. The checks below depend on this call.
  EXPECT_TRUE(IsItemCustomised(item));
  for (int d = 0; d < 2; ++d) {
    HIDE_RECORD r = Block(d).settings.Record(0);
    EXPECT_EQ(std::string(r.nameHead.begin(), r.nameHead.end()), "Work machine") << d;
  }
  OSDB_ENTRY_EX plain = Item(0, 63, 0, 1, OS_WIN_XP);
  plain.name[6] = '\0';  // "Win XP" then a zero: the kind's name
  EXPECT_FALSE(IsItemCustomised(plain));
  // Deleting the item takes its records on all drives with it.
  ASSERT_EQ(StoreMenuItem(Block(0), item), 1);
  DeleteItemEverywhere(item);
  EXPECT_EQ(Block(0).menu.Count(), 0);
  EXPECT_EQ(Block(0).settings.HideCount(), 0);
  EXPECT_EQ(Block(1).settings.HideCount(), 0);
}

TEST_F(DriveBlockTest, FreeSlotsAndCopies) {
  PlainDisk(0);
  ReadAll();
  DRIVE_BLOCK& b = Block(0);
  OSDB_ENTRY_EX item = Item(0, 63, 0, 0);
  // The answer lies above the second argument: 0 gives 1, and 1 gives 2 even while slot 1 is still
  // free.
  EXPECT_EQ(ChooseFreeSlot(item, 0), 1);
  EXPECT_EQ(ChooseFreeSlot(item, 1), 2);
  // Not stored yet: a copy with slot 1 is stored.
  OSDB_ENTRY_EX out;
  ASSERT_EQ(EnsureItemStored(b, item, out), 1);
  EXPECT_EQ(b.menu.Item(0).Slot(), 1);
  EXPECT_EQ(out.start, 63u);
  EXPECT_FALSE(IsSlotFree(b, item, 1));
  EXPECT_EQ(ChooseFreeSlot(item, 2), 3);
  // Stored with slot 0: out gets the stored item and the stored item takes slot 1.
  OSDB_ENTRY_EX other = Item(0, 900, 0, ITEM_DISABLED, OS_WIN_ME, "Mine");
  ASSERT_EQ(StoreMenuItem(b, other), 1);
  ASSERT_EQ(EnsureItemStored(b, Item(0, 900, 0, 0), out), 1);
  EXPECT_EQ(out.NameText(), "Mine           ");
  EXPECT_EQ(out.Slot(), 0);
  EXPECT_EQ(b.menu.Item(1).Slot(), 1);
  // Stored with a slot: out's stored part is cleared.
  ASSERT_EQ(EnsureItemStored(b, Item(0, 900, 0, 0), out), 1);
  // The cast limits the comparison to the stored part; fields that exist only in the extended
  // entry are not looked at.
  EXPECT_TRUE(static_cast<const OSDB_ENTRY&>(out) == OSDB_ENTRY{});
  // With two items stored there is room for 21 more, which slots 2 to 22 use up; from slot 23 on
  // the full menu refuses.
  for (std::uint8_t s = 2; s <= 31; ++s)
    ASSERT_EQ(StoreMenuItem(b, Item(0, 2, 0, s)), s <= 22 ? 1 : 0);  // two are stored already
}

TEST_F(DriveBlockTest, SplitSuffixes) {
  PlainDisk(0);
  ReadAll();
  DRIVE_BLOCK& b = Block(0);
  OSDB_ENTRY_EX parent = SplitItem(0, 63, '0', '0', 1);
  EXPECT_TRUE(HasNoSplitItems(b, 63));
  ASSERT_EQ(StoreMenuItem(b, parent), 1);
  EXPECT_FALSE(HasNoSplitItems(b, 63));
  EXPECT_TRUE(HasNoSplitChildren(b, 63));
  // The suffix is packed with its first character in the low byte and its second in the high byte,
  // so "10" is 0x3031.
  EXPECT_EQ(FreeSplitSuffix(b, parent), '1' | '0' << 8);
  ASSERT_EQ(StoreMenuItem(b, SplitItem(0, 63, '1', '0', 2)), 1);
  ASSERT_EQ(StoreMenuItem(b, SplitItem(0, 63, '1', '1', 3)), 1);
  EXPECT_FALSE(HasNoSplitChildren(b, 63));
  EXPECT_FALSE(IsSplitSuffixFree(b, parent, '1', '1'));
  EXPECT_EQ(FreeSplitSuffix(b, parent), '1' | '2' << 8);
  // A full block of split items of one sector: "10"-"32" are taken.
  DRIVE_BLOCK full = b;
  full.menu = MENU_BLOCK::Empty();
  OSDB_ENTRY_EX probe = SplitItem(0, 63, '0', '0', 0);
  // Only the first 23 suffixes fit: ten from "10", ten from "20" and then "30" to "32". The
  // remaining rounds store nothing, so "33" is the first one free.
  for (char x = '1'; x <= '9'; ++x)
    for (char y = '0'; y <= '9'; ++y) {
      OSDB_ENTRY_EX taken = SplitItem(0, 63, x, y, 1);
      std::size_t n = full.menu.Count();
      if (n < MAX_STORED_ITEMS) {
        full.menu.SetItem(n, taken);
        full.menu.SetCount(static_cast<std::uint8_t>(n + 1));
      }
    }
  EXPECT_EQ(FreeSplitSuffix(full, probe), '3' | '3' << 8);
}

TEST_F(DriveBlockTest, QueriesOverTheDetectedConfigurations) {
  PlainDisk(0);
  ReadAll();
  DRIVE_BLOCK& b = Block(0);
  // The configurations point at these locals, so they must stay in scope for as long as the
  // queries run.
  PARTITION_ENTRY fat, ntfs;
  fat.fsCode = FS_FAT32;
  ntfs.fsCode = FS_NTFS;
  // The copy number takes the last two of the 15 name characters, where IsCopyNumberUsed looks for
  // it.
  OSDB_ENTRY_EX nt = Item(0, 63, 0, 0, OS_WIN_NT, "Win NT       01");
  nt.partitionRecord = &fat;
  OSDB_ENTRY_EX xpNtfs = Item(0, 5000, 0, 0, OS_WIN_XP);
  xpNtfs.partitionRecord = &ntfs;
  AddConfig(nt);
  AddConfig(xpNtfs);
  AddConfig(SplitItem(0, 63, '0', '0', 1));
  AddConfig(SplitItem(0, 63, '1', '0', 2));

  EXPECT_TRUE(IsDetectedAt(b, 63));
  EXPECT_FALSE(IsDetectedAt(b, 64));
  // An ordinary item is matched by sector, which finds the NT entry and both split items at 63. A
  // split item must match in its suffix as well, which leaves one.
  EXPECT_EQ(CountMatchingConfigs(b, Item(0, 63, 0, 0)), 3u);
  EXPECT_EQ(CountMatchingConfigs(b, SplitItem(0, 63, '1', '0', 0)), 1u);
  EXPECT_TRUE(IsCopyNumberUsed(b, Item(0, 63, 0, 0), '0', '1'));
  EXPECT_FALSE(IsCopyNumberUsed(b, Item(0, 63, 0, 0), '0', '2'));

  struct Case {
    OSDB_ENTRY_EX config;
    bool splittable;
  };
  OSDB_ENTRY_EX win98 = Item(0, 63, 0, 0, OS_WIN_98);
  win98.partitionRecord = &fat;
  // An NT system on FAT32 can be split, but not one on NTFS, nor Windows 98. Of the split items
  // the parent "00" qualifies and a child does not.
  const Case cases[] = {{nt, true},
                        {xpNtfs, false},
                        {win98, false},
                        {SplitItem(0, 63, '0', '0', 1), true},
                        {SplitItem(0, 63, '1', '0', 1), false}};
  for (const Case& c : cases) EXPECT_EQ(IsSplittable(c.config), c.splittable) << c.config.NameText();
  EXPECT_TRUE(HasSplittableConfigurations());
  // Cutting the list to two entries drops the split parent, and replacing the first removes the NT
  // entry. What is left is Windows 98 and the NTFS system, neither of them splittable.
  g_ConfigEnd[0] = 2;
  g_Configs[0][0] = win98;
  EXPECT_FALSE(HasSplittableConfigurations());
}

// ---------------------------------------------------------------------------
// Snapshots

TEST_F(DriveBlockTest, UndoRestoresEverythingACancelledDialogChanged) {
  PlainDisk(0);
  PlainDisk(1);
  ReadAll();
  DRIVE_BLOCK& b = Block(0);
  OSDB_ENTRY_EX item = Item(0, 63, 0, 1, OS_WIN_98, "Before");
  ASSERT_EQ(StoreMenuItem(b, item), 1);
  // Two reference states are kept: the last save, and the moment a dialog opened. They are the
  // same here, so undoing must also clear the "changed since save" answer.
  MarkSaved();
  TakeUndoSnapshot();
  DriveBlockValues before0 = Block(0).Working(), before1 = Block(1).Working();
  EXPECT_FALSE(IsChangedSinceSnapshot());
  EXPECT_FALSE(IsChangedSinceSave());

  item.SetName("After");
  item.flags |= ITEM_DISABLED;
  ASSERT_EQ(StoreMenuItem(b, item), 1);
  // Changes drive 1 as well, so that the undo has to restore more than the drive the item is on.
  ASSERT_TRUE(GetItemHideRecord(item, 1, true));
  b.timeout = 5;
  StoreBootSector(b, 4, Filled(9));
  EXPECT_TRUE(IsChangedSinceSnapshot());
  EXPECT_TRUE(IsChangedSinceSave());

  RestoreUndoSnapshot();
  EXPECT_TRUE(Block(0).menu == before0.menu);
  EXPECT_TRUE(Block(1).settings == before1.settings);
  EXPECT_EQ(Block(0).timeout, before0.timeout);
  EXPECT_EQ(Block(0).bootSectors, before0.bootSectors);
  EXPECT_FALSE(IsChangedSinceSnapshot());
  EXPECT_FALSE(IsChangedSinceSave());
}

TEST_F(DriveBlockTest, WhatEachComparisonLooksAt) {
  PlainDisk(0);
  ReadAll();
  DRIVE_BLOCK& b = Block(0);
  // The snapshot comparison takes in the unused places of menu and settings but not the stored
  // boot sectors. The save comparison does the reverse: it ignores places beyond the counts but
  // notices a changed boot sector. With an empty menu, byte 7 + 44 * 3 = 139 lies in the unused
  // place of item 3.
  struct Case {
    const char* what;
    void (*change)(DRIVE_BLOCK&);
    bool sinceSnapshot;
    bool sinceSave;
  };
  const Case cases[] = {
      {"stored boot sector", [](DRIVE_BLOCK& x) { x.bootSectors[1][0] = 1; }, false, true},
      {"unused rest of the menu", [](DRIVE_BLOCK& x) { x.menu.MemoryBytes()[7 + 44 * 3] = 1; }, true, false},
      {"place of a record not held", [](DRIVE_BLOCK& x) { x.settings.MemoryBytes()[32 + 32 * 2] = 1; }, true, false},
      {"option word", [](DRIVE_BLOCK& x) { x.options ^= OPT_VIRUS_CHECK; }, true, true},
      {"setup password", [](DRIVE_BLOCK& x) { x.setupPassword[7] = 1; }, true, true},
      {"default item", [](DRIVE_BLOCK& x) { x.defaultStart = 63; }, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MarkSaved();
    TakeUndoSnapshot();
    c.change(b);
    EXPECT_EQ(IsChangedSinceSnapshot(), c.sinceSnapshot);
    EXPECT_EQ(IsChangedSinceSave(), c.sinceSave);
    // Takes the change back, so that each case differs from its reference states in one thing.
    RestoreUndoSnapshot();
  }
}

// ---------------------------------------------------------------------------
// Options and setup password

TEST_F(DriveBlockTest, VirtualItemsAndTheSetupPasswordFollowTheFirstVantorDrive) {
  PlainDisk(0);
  PlainDisk(1);
  ReadAll();
  SetOldMbrItem();  // no drive carries Vantor: nothing
  EXPECT_EQ(Block(0).options, OPT_FLOPPY);
  EXPECT_EQ(Block(1).options, OPT_FLOPPY);
  // Vantor on drive 1 only (its master boot record image as installed).
  DRIVE_BLOCK& b1 = Block(1);
  // Loading the fields first keeps the ones not set here. Only the image in memory is changed, and
  // that is what the installed check looks at.
  MbrVantorFields f = MbrVantorFields::Load(b1.mbr);
  f.magic = VT_MBR_MAGIC;
  f.codeChecksum = CodeChecksum(b1);
  f.Store(b1.mbr);
  ASSERT_TRUE(IsVantorInstalled(b1));
  // These functions take no drive: they find the first one with the loader installed. That is
  // drive 1 now, so drive 0 must keep its options.
  SetOldMbrItem();
  ClearFloppyItem();
  EXPECT_EQ(b1.options, OPT_OLD_MBR);
  EXPECT_EQ(Block(0).options, OPT_FLOPPY);
  SetFloppyItem();
  ClearOldMbrItem();
  EXPECT_EQ(b1.options, OPT_FLOPPY);

  EXPECT_EQ(FindSetupPasswordDrive(), -1);
  Block(0).setupPassword[0] = 1;  // a password on a drive without Vantor does not count
  EXPECT_EQ(FindSetupPasswordDrive(), -1);
  // Bytes 0 to 2 are still zero, so a nonzero byte anywhere, not just at the start, has to count
  // as a password.
  b1.setupPassword[3] = 1;
  EXPECT_TRUE(HasSetupPassword(b1));
  EXPECT_EQ(FindSetupPasswordDrive(), 1);
}

}  // namespace
}  // namespace vtsetup
