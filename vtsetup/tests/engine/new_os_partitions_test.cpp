// Preparing a drive for a new system: which partitions suit which system, the
// partition table edits for each kind of target, and the disk side of the
// restart: nothing is written without a good read, nothing is restarted
// without a write that reads back intact.
#include "new_os_partitions.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>

#include "os_kind.h"
#include "platform/shell.h"
#include "setup_fixture.h"

namespace vtsetup::testing {
namespace {

constexpr std::uint8_t kLogical = LOGICAL_SLOT;
// An entry of the swap chain is a logical as well, so it carries both flags.
constexpr std::uint8_t kSwapChain = LOGICAL_SLOT | SWAP_CHAIN_SLOT;

// The file system code and the type byte are set separately. The filter cases leave the type at
// 0x06 even for NTFS or FAT32, so their results rest on fsCode.
PARTITION_ENTRY Partition(std::uint8_t slot, std::uint8_t fsCode, std::uint32_t start, std::uint32_t size,
                          std::uint8_t type = 0x06) {
  PARTITION_ENTRY e;
  e.slot = slot;
  e.fsCode = fsCode;
  e.ordinal = (slot & LOGICAL_SLOT) != 0 ? FIRST_ORDINAL : 0;
  e.entry.type = type;
  e.entry.start = start;
  e.entry.size = size;
  return e;
}

TEST(NewOsFilterTest, EachSystemGetsThePartitionsItCanBootFrom) {
  // In sectors of 512 bytes this is 8 GB. Start plus size has to stay below it: kLimit - 1000 with
  // 1000 sectors reaches the limit and is refused, kLimit - 1001 ends one short and is accepted.
  constexpr std::uint32_t kLimit = 16777216;
  struct Case {
    const char* what;
    // A plain int, so that a value outside the known choices can be tried as well.
    int choice;
    int drive;
    // The case for other systems adds up to 8,000,000,000 sectors, more than 32 bits hold. That
    // choice accepts it regardless of drive, size or file system.
    PARTITION_ENTRY entry;
    bool suits;
  } cases[] = {
      {"95 on a FAT16 primary", NEW_OS_WIN95, 0, Partition(0, FS_FAT16, 63, 1000), true},
      {"95 not on FAT32", NEW_OS_WIN95, 0, Partition(0, FS_FAT32, 63, 1000), false},
      {"95 on FAT16 of the swap chain", NEW_OS_WIN95, 0, Partition(kSwapChain, FS_FAT16, 5000, 1000), true},
      {"95 not on another logical", NEW_OS_WIN95, 0, Partition(kLogical, FS_FAT16, 5000, 1000), false},
      {"95 not past 8 GB", NEW_OS_WIN95, 0, Partition(0, FS_FAT16, kLimit - 1000, 1000), false},
      {"95 up to just below 8 GB", NEW_OS_WIN95, 0, Partition(0, FS_FAT16, kLimit - 1001, 1000), true},
      {"95 only on drive 0", NEW_OS_WIN95, 1, Partition(0, FS_FAT16, 63, 1000), false},
      {"OSR2 on FAT32", NEW_OS_WIN95_OSR2, 0, Partition(0, FS_FAT32, 63, 1000), true},
      {"98 on FAT32 of the swap chain", NEW_OS_WIN98, 0, Partition(kSwapChain, FS_FAT32, 63, 1000), true},
      {"98 not on NTFS", NEW_OS_WIN98, 0, Partition(0, FS_NTFS, 63, 1000), false},
      {"Me on FAT16", NEW_OS_WINME, 0, Partition(0, FS_FAT16, 63, 1000), true},
      {"Me not past 8 GB", NEW_OS_WINME, 0, Partition(0, FS_FAT32, 63, kLimit), false},
      {"NT on NTFS", NEW_OS_WINNT, 0, Partition(0, FS_NTFS, 63, 1000), true},
      {"NT not on FAT32", NEW_OS_WINNT, 0, Partition(0, FS_FAT32, 63, 1000), false},
      {"NT not on the swap chain", NEW_OS_WINNT, 0, Partition(kSwapChain, FS_FAT16, 63, 1000), false},
      {"NT not past 8 GB", NEW_OS_WINNT, 0, Partition(0, FS_NTFS, kLimit, 1000), false},
      {"2000 past 8 GB", NEW_OS_WIN2000, 0, Partition(0, FS_FAT16, kLimit - 1000, 1000), true},
      {"2000 not on a logical", NEW_OS_WIN2000, 0, Partition(kSwapChain, FS_NTFS, 63, 1000), false},
      {"2000 only on drive 0", NEW_OS_WIN2000, 2, Partition(0, FS_NTFS, 63, 1000), false},
      {"XP on FAT32", NEW_OS_WINXP, 0, Partition(1, FS_FAT32, 63, 4000000000u), true},
      {"XP not on EXT2", NEW_OS_WINXP, 0, Partition(1, FS_EXT2, 63, 1000), false},
      {"OS/2 on HPFS", NEW_OS_OS2_WARP, 0, Partition(0, FS_HPFS, 63, 1000), true},
      {"OS/2 not on FAT32", NEW_OS_OS2_WARP, 0, Partition(0, FS_FAT32, 63, 1000), false},
      {"Linux takes none", NEW_OS_LINUX, 0, Partition(0, FS_EXT2, 63, 1000), false},
      {"Other takes any entry", NEW_OS_OTHER, 3, Partition(kLogical, FS_NONE, 4000000000u, 4000000000u, 0x83), true},
      {"an unknown choice takes none", 10, 0, Partition(0, FS_FAT16, 63, 1000), false},
  };
  for (const Case& c : cases) EXPECT_EQ(SuitsNewOs(c.choice, c.drive, c.entry), c.suits) << c.what;
}

TEST(NewOsFilterTest, OnlyTypesWithAHiddenFormHaveOne) {
  // Seven pairs, each a type and the same type with 0x10 added, such as 0x06 and 0x16. Both
  // members of a pair count as having a hidden form.
  for (std::uint8_t t : {0x01, 0x04, 0x06, 0x07, 0x0B, 0x0C, 0x0E, 0x11, 0x14, 0x16, 0x17, 0x1B, 0x1C, 0x1E})
    EXPECT_TRUE(HasHiddenForm(t)) << int{t};
  // The bit 0x10 alone does not make a pair: 0x83 and 0x93 differ by it and are both refused, as
  // are the extended types 0x05 and 0x0F.
  for (std::uint8_t t : {0x00, 0x05, 0x0F, 0x82, 0x83, 0x93, 0xA5, 0xCC, 0xEE, 0xEF})
    EXPECT_FALSE(HasHiddenForm(t)) << int{t};
}

// A table as a test states it: boot flag and type, start and size, CHS start.
struct Row {
  std::uint8_t boot = 0;
  std::uint8_t type = 0;
  std::uint32_t start = 0;
  std::uint32_t size = 0;
  std::array<std::uint8_t, 3> chs{};
  // Compares every field, which lets EXPECT_EQ compare whole tables.
  bool operator==(const Row&) const = default;
  friend std::ostream& operator<<(std::ostream& out, const Row& r) {
    // The bytes are widened to int because a stream would print them as characters. The switch
    // back to decimal applies to the sectors and the CHS bytes.
    return out << "{boot 0x" << std::hex << int{r.boot} << " type 0x" << int{r.type} << std::dec << " start " << r.start
               << " size " << r.size << " chs " << int{r.chs[0]} << "/" << int{r.chs[1]} << "/" << int{r.chs[2]} << "}";
  }
};
using Rows = std::array<Row, 4>;

Sector SectorWith(const Rows& rows) {
  Sector sector{};
  // A pattern that changes from byte to byte, 3, 10, 17 and so on, so that a stray write into the
  // boot code shows.
  for (std::size_t i = 0; i < PARTITION_TABLE_OFFSET; ++i) sector[i] = static_cast<std::uint8_t>(i * 7 + 3);
  sector[510] = 0x55;
  sector[511] = 0xAA;
  for (unsigned i = 0; i < rows.size(); ++i) {
    PartitionTableEntry e;
    e.bootFlag = rows[i].boot;
    e.type = rows[i].type;
    e.start = rows[i].start;
    e.size = rows[i].size;
    e.chsStart = rows[i].chs;
    // The same in every entry. A Row has no field for it, so the comparisons of tables leave the
    // CHS end out.
    e.chsEnd = {0xFE, 0xFF, 0xFF};
    e.Store(platform::Slice(platform::Bytes(sector), PARTITION_TABLE_OFFSET + i * PARTITION_TABLE_ENTRY_SIZE,
                            PARTITION_TABLE_ENTRY_SIZE));
  }
  return sector;
}

// The counterpart of SectorWith: it decodes the four entries, so that an edited sector can be
// compared with the rows a test expects.
Rows RowsOf(const Sector& sector) {
  Rows rows;
  for (unsigned i = 0; i < rows.size(); ++i) {
    PartitionTableEntry e = TableEntryOf(sector, i);
    rows[i] = {e.bootFlag, e.type, e.start, e.size, e.chsStart};
  }
  return rows;
}

TEST(NewOsTableTest, TheTargetBootsAndTheRestIsHiddenWhereItCanBe) {
  // A recognisable CHS start. Where it is still there afterwards, the edit left the entry's CHS
  // start alone.
  const std::array<std::uint8_t, 3> old{1, 1, 0};
  const TableContext noSwap{.heads = 255, .sectorsPerTrack = 63};
  const TableContext swapAndCc{.swapSlot = 2, .ccSlot = 1, .heads = 255, .sectorsPerTrack = 63};
  const TableContext swapOnly{.swapSlot = 2, .heads = 255, .sectorsPerTrack = 63};
  // 3000 = 47 x 63 + 39: head 47, sector 40, cylinder 0.
  const std::array<std::uint8_t, 3> at3000{47, 40, 0};
  // The 0xCC entry covers 2000 to 5000 and the swap entry 5000 to 6000. For a target at 3000 the
  // 0xCC entry shrinks to 3000 - 2000 = 1000 sectors, and the swap entry becomes 3000 to 6000,
  // 3000 sectors. The target's own size of 1500 plays no part.
  const Rows swapLayout{{{0x80, 0x0B, 63, 1000, old}, {0, 0xCC, 2000, 3000, old}, {0, 0x0C, 5000, 1000, old}, {}}};
  // For a primary target, its slot becomes active and its type is shown, 0x16 to 0x06, while
  // others with a hidden form are hidden, 0x0B to 0x1B. Types without one, such as 0x05 or 0x83,
  // only lose the boot flag.
  struct Case {
    const char* what;
    Rows before;
    PARTITION_ENTRY target;
    TableContext context;
    Rows after;
  } cases[] = {
      {"primary in slot 2 behind an extended entry",
       {{{0x80, 0x0B, 63, 1000, old}, {0, 0x05, 2000, 3000, old}, {0, 0x16, 5000, 1000, old}, {}}},
       Partition(2, FS_FAT16, 5000, 1000, 0x16),
       noSwap,
       {{{0, 0x1B, 63, 1000, old}, {0, 0x05, 2000, 3000, old}, {0x80, 0x06, 5000, 1000, old}, {}}}},
      {"primary beside the partitions of other systems",
       {{{0, 0x83, 63, 1000, old}, {0, 0x82, 2000, 500, old}, {0x80, 0xEF, 3000, 100, old}, {0, 0x1C, 4000, 900, old}}},
       Partition(3, FS_FAT32, 4000, 900, 0x1C),
       noSwap,
       {{{0, 0x83, 63, 1000, old}, {0, 0x82, 2000, 500, old}, {0, 0xEF, 3000, 100, old}, {0x80, 0x0C, 4000, 900, old}}}},
      {"logical of the swap chain moved into the swap slot",
       swapLayout,
       Partition(kSwapChain, FS_FAT32, 3000, 1500, 0x1B),
       swapAndCc,
       {{{0, 0x1B, 63, 1000, old}, {0, 0xCC, 2000, 1000, old}, {0x80, 0x0B, 3000, 3000, at3000}, {}}}},
      {"logical of the swap chain without a 0xCC slot",
       swapLayout,
       Partition(kSwapChain, FS_FAT32, 3000, 1500, 0x0B),
       swapOnly,
       {{{0, 0x1B, 63, 1000, old}, {0, 0xCC, 2000, 3000, old}, {0x80, 0x0C, 5000, 1000, old}, {}}}},
      {"logical of the swap chain at the swap entry's start",
       swapLayout,
       Partition(kSwapChain, FS_FAT32, 5000, 1000, 0x0B),
       swapAndCc,
       {{{0, 0x1B, 63, 1000, old}, {0, 0xCC, 2000, 3000, old}, {0x80, 0x0B, 5000, 1000, {79, 24, 0}}, {}}}},
      {"other logical: the active entry stays and is shown",
       {{{0, 0x17, 63, 1000, old}, {0x80, 0x1B, 2000, 500, old}, {0, 0x05, 3000, 9000, old}, {}}},
       Partition(kLogical, FS_FAT16, 4000, 900),
       noSwap,
       {{{0, 0x17, 63, 1000, old}, {0x80, 0x0B, 2000, 500, old}, {0, 0x05, 3000, 9000, old}, {}}}},
      {"other logical: the first real partition becomes active",
       {{{}, {0, 0x0F, 3000, 9000, old}, {0, 0x17, 63, 1000, old}, {0, 0x1B, 2000, 500, old}}},
       Partition(kLogical, FS_FAT16, 4000, 900),
       noSwap,
       {{{}, {0, 0x0F, 3000, 9000, old}, {0x80, 0x07, 63, 1000, old}, {0, 0x1B, 2000, 500, old}}}},
  };
  // With a logical outside the swap chain, nothing is newly hidden. The active entry is shown and
  // stays active; if there is none, empty and extended entries are passed over and the first
  // remaining one is activated and shown.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sector sector = SectorWith(c.before);
    ASSERT_TRUE(EditPartitionTable(sector, c.target, c.context));
    EXPECT_EQ(RowsOf(sector), c.after);
    // SectorWith writes the same bytes ahead of the table whatever the rows are, so this serves as
    // the reference for the boot code.
    Sector untouched = SectorWith(c.after);
    EXPECT_TRUE(std::equal(sector.begin(), sector.begin() + PARTITION_TABLE_OFFSET, untouched.begin()))
        << "only the table changes";
    EXPECT_EQ(sector[510], 0x55);
    EXPECT_EQ(sector[511], 0xAA);
  }
}

TEST(NewOsTableTest, TheCylinderFieldsStayPastTheirLimit) {
  const std::array<std::uint8_t, 3> old{1, 1, 0};
  // The CHS form has ten bits for the cylinder, 0 to 1023, so this start at sector 16,450,560 is
  // the first that cannot be expressed.
  constexpr std::uint32_t kFar = 1024u * 255 * 63;  // cylinder 1024
  Rows rows{{{0, 0xCC, 2000, kFar - 2000, old}, {0, 0x0C, kFar + 5000, 1000, old}, {}, {}}};
  Sector sector = SectorWith(rows);
  TableContext context{.swapSlot = 1, .ccSlot = 0, .heads = 255, .sectorsPerTrack = 63};
  ASSERT_TRUE(EditPartitionTable(sector, Partition(kSwapChain, FS_FAT32, kFar, 5000, 0x0C), context));
  // The swap entry still ends at kFar + 6000, so moving its start to kFar makes it 6000 sectors
  // long. Its CHS start keeps the old bytes.
  EXPECT_EQ(RowsOf(sector)[1], (Row{0x80, 0x0C, kFar, 6000, old}));
  // The 0xCC entry already ended at kFar, so cutting it there gives the size it had.
  EXPECT_EQ(RowsOf(sector)[0].size, kFar - 2000);
}

TEST(NewOsTableTest, ATableThatWouldWrapRoundIsLeftAlone) {
  const Rows rows{{{0x80, 0x0B, 63, 1000, {}}, {0, 0xCC, 2000, 3000, {}}, {0, 0x0C, 5000, 1000, {}}, {}}};
  const TableContext swapAndCc{.swapSlot = 2, .ccSlot = 1, .heads = 255, .sectorsPerTrack = 63};
  // The first two targets would need a negative difference: 1000 - 2000 for the 0xCC entry, and
  // 5000 - 5001 from the target to the swap entry. Without heads and sectors no CHS start can be
  // worked out, and slot 4 lies past the four entries 0 to 3.
  struct Case {
    const char* what;
    PARTITION_ENTRY target;
    TableContext context;
  } cases[] = {
      {"target before the 0xCC entry", Partition(kSwapChain, FS_FAT32, 1000, 500), swapAndCc},
      {"target behind the swap entry's start", Partition(kSwapChain, FS_FAT32, 5001, 500), swapAndCc},
      {"no geometry", Partition(kSwapChain, FS_FAT32, 3000, 500), {.swapSlot = 2, .ccSlot = 1}},
      {"a primary slot out of the table", Partition(4, FS_FAT32, 63, 500), swapAndCc},
  };
  for (const Case& c : cases) {
    Sector sector = SectorWith(rows);
    EXPECT_FALSE(EditPartitionTable(sector, c.target, c.context)) << c.what;
    // Compares the whole sector: a refused edit must not leave a boot flag or type already
    // changed.
    EXPECT_EQ(sector, SectorWith(rows)) << c.what;
  }
}

// The disk side, over drives in memory: what reaches sector 0, the drive
// block and the machine's record of restart requests.
class PrepareAndRebootTest : public SetupFixture {
 protected:
  void Layout() {
    fixtures::DiskImage& disk = disks.Add(0, 40000);
    disk.SetTable(0, {fixtures::EntrySpec{.type = 0x0B, .start = 63, .size = 10000, .boot = true},
                      fixtures::EntrySpec{.type = 0x06, .start = 10063, .size = 10000}, std::nullopt, std::nullopt});
    // The table has to be in the image before this, since the blocks are filled from it.
    ReadBlocks();
    // Matches slot 1 of the table above; the first partition ends where this one starts, 63 +
    // 10000 = 10063.
    target_ = Partition(1, FS_FAT16, 10063, 10000);
  }
  void ReadBlocks() {
    // Drops what an earlier load left, so that constructing the reader fetches the sectors from
    // the disk again.
    ResetDriveBlocks();
    CDriveBlockUser reader;
  }
  std::filesystem::path RestartLog() const { return folder.Path() / std::string(platform::shell::RESTART_LOG); }
  // The log file stands for the restart itself: it exists once a restart request was accepted.
  bool RestartRecorded() const { return std::filesystem::exists(RestartLog()); }
  PARTITION_ENTRY target_;
};

TEST_F(PrepareAndRebootTest, TheTableIsWrittenVerifiedAndKeptBeforeTheRestart) {
  Layout();
  Sector expected = disks.Sector(0, 0);
  // The expected sector comes from the same edit function, so this test is about the handling of
  // the disk; the edits themselves are checked in the table tests.
  ASSERT_TRUE(EditPartitionTable(expected, target_, TableContext{.heads = 255, .sectorsPerTrack = 63}));
  // Forgets the transfers made while setting up, so that the list checked below holds only those
  // of PrepareAndReboot.
  disks.ClearTransfers();
  EXPECT_TRUE(PrepareAndReboot(&target_));
  EXPECT_EQ(disks.Sector(0, 0), expected);
  // Exactly one write, to sector 0.
  EXPECT_EQ(disks.WrittenSectors(0), std::vector<std::uint32_t>{0});
  EXPECT_EQ(g_DriveBlocks[0].mbr, expected) << "a later save must not put the old table back";
  EXPECT_TRUE(RestartRecorded());
}

TEST_F(PrepareAndRebootTest, AnyFailureWritesNothingMoreAndRestartsNothing) {
  struct Case {
    const char* what;
    void (MemoryDisks::*fault)(int, std::uint32_t);
    // Whether a write is attempted at all. It is true for the lost write too, although the disk
    // content does not change.
    bool written;
  } cases[] = {
      {"the write fails", &MemoryDisks::FailWrite, true},
      {"the write reads back differently", &MemoryDisks::LoseWrite, true},
      // Last: a failed read leaves the drive unusable for the rest of the run.
      {"the read fails", &MemoryDisks::FailRead, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Sets up drive and block again for each case, so that none starts from what the previous one
    // left.
    Layout();
    Sector before = disks.Sector(0, 0);
    Sector held = g_DriveBlocks[0].mbr;
    (disks.*c.fault)(0, 0);
    disks.ClearTransfers();
    EXPECT_FALSE(PrepareAndReboot(&target_));
    EXPECT_EQ(disks.WrittenSectors(0).empty(), !c.written);
    EXPECT_EQ(disks.Sector(0, 0), before);
    // The copy in memory takes the new table only after the write has been verified. Until then it
    // has to match what the disk still holds.
    EXPECT_EQ(g_DriveBlocks[0].mbr, held);
    EXPECT_FALSE(RestartRecorded());
    // The next case reads the drive in Layout, before its own fault is set.
    disks.ClearFaults();
  }
}

TEST_F(PrepareAndRebootTest, WithoutATargetOnlyTheRestartIsAsked) {
  Layout();
  disks.ClearTransfers();
  // A null target means there is no table to edit, so sector 0 is left alone and only the restart
  // is requested.
  EXPECT_TRUE(PrepareAndReboot(nullptr));
  EXPECT_TRUE(disks.WrittenSectors(0).empty());
  EXPECT_TRUE(RestartRecorded());
}

TEST_F(PrepareAndRebootTest, ARefusedRestartIsAFailure) {
  Layout();
  // Loads a machine description that refuses the restart, so the result has to be false even
  // though no disk step failed.
  platform::Machine::LoadFromText("[os]\nfamily=NT\nversion=5.1\n[shell]\nrestart=false\n", folder.Path());
  EXPECT_FALSE(PrepareAndReboot(nullptr));
  EXPECT_FALSE(RestartRecorded());
}

TEST_F(PrepareAndRebootTest, TheOneShotFloppyBootIsSetOnlyWhereVantorIs) {
  Layout();
  disks.ClearTransfers();
  EXPECT_FALSE(SetFloppyOnce()) << "these bytes of another loader's record are not an option word";
  EXPECT_TRUE(disks.WrittenSectors(0).empty());

  Install(0);
  // Install changes the disk, so the block is loaded again to hold the installed sector and its
  // option word.
  ReadBlocks();
  // Sets the baseline for IsChangedSinceSave. Without it, the check further down could not tell a
  // change by SetFloppyOnce from those of the setup.
  MarkSaved();
  std::uint16_t options = g_DriveBlocks[0].options;
  EXPECT_TRUE(SetFloppyOnce());
  Sector onDisk = disks.Sector(0, 0);
  // The bit is added to the options read before the call, so the other options have to survive.
  EXPECT_EQ(MbrVantorFields::Load(onDisk).options, options | OPT_FLOPPY_ONCE);
  EXPECT_EQ(g_DriveBlocks[0].mbr, onDisk);
  EXPECT_TRUE((g_DriveBlocks[0].options & OPT_FLOPPY_ONCE) != 0) << "a later save keeps the bit";
  // The bit went to the disk and to the block alike, so it must not count as an unsaved change.
  EXPECT_FALSE(IsChangedSinceSave());
  // The rewritten sector must still be recognised as an installed one.
  EXPECT_TRUE(IsVantorInstalled(g_DriveBlocks[0]));
}

}  // namespace
}  // namespace vtsetup::testing
