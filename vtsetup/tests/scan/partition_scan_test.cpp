/*
 * These tests lay out partition tables on in-memory disks, run the scan over them and compare the
 * global results it leaves behind: the record lists, the layout fingerprints and the swap slots.
 * The fixture routes sector reads to its own map of disks and logs each one, so a test can check
 * which sectors were touched as well as what was listed. Most tests pass a stub detector that only
 * notes which partitions it was given; the last one goes through the real detection. Disks have to
 * be filled before the scan, and the read log belongs to the latest run of the fixture's helper.
 */
#include "partition_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <set>
#include <utility>
#include <vector>

#include "disk_image_builder.h"
#include "os_detection.h"

namespace vtsetup {
namespace {

using fixtures::DiskImage;
using fixtures::EntrySpec;

// Holds the disks and logs for one test. The scan's results live in globals that outlast the
// fixture, so a test must not assume that fingerprints or swap slots start out at zero.
class PartitionScanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Only the lists are emptied here; a test that needs a known fingerprint beforehand plants one
    // itself.
    for (auto& list : g_Partitions) list.Clear();
    SetSectorSource([this](int d, std::uint32_t lba, std::uint16_t count, platform::Bytes out) {
      // Logged before the lookup, so a failed read counts too. Only the first sector of a read is
      // kept, not its length.
      reads.emplace_back(d, lba);
      auto it = disks.find(d);
      // A drive number without a disk fails the read, which is how tests model a missing drive.
      return it != disks.end() && it->second.Read(lba, count, out);
    });
  }
  // The source captures this fixture, so it must be taken out before the fixture is destroyed.
  void TearDown() override { SetSectorSource(nullptr); }

  // Creates the disk on first use and returns the existing one afterwards, ignoring the size.
  // References stay valid until the map is cleared.
  DiskImage& Disk(int d, std::uint64_t sectors = 1 << 20) { return disks.try_emplace(d, sectors).first->second; }

  // Empties both logs first, so checks after a second scan see that scan alone. The disks and the
  // global lists are left as they are.
  void Scan(int d = 0) {
    reads.clear();
    detected.clear();
    ScanDrive(d, [this](int drive, PARTITION_ENTRY& record) {
      // Detection must get a record whose code is zero, even when an earlier scan left a value in
      // the same place.
      EXPECT_EQ(record.fsCode, 0);
      detected.emplace_back(drive, record.entry.start);
    });
  }

  // (start, slot, ordinal, tableLba, type) of the records of drive d.
  struct Seen {
    std::uint32_t start;
    // Index in the master table for a primary; for a logical, the index in its own record plus
    // 0x80, or plus 0xC0 in a chain reached through a 0xCC entry.
    std::uint8_t slot;
    // Zero for a primary, otherwise 0x80 plus the position of the extended record in its chain,
    // counted afresh for each chain.
    std::uint8_t ordinal;
    // Sector of the table that holds the entry: 0 for primaries, the extended record's own sector
    // for logicals.
    std::uint32_t tableLba;
    std::uint8_t type;
    bool operator==(const Seen&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const Seen& s) {
      // The byte fields are widened to int because a stream would print them as characters.
      return out << "{start " << s.start << " slot 0x" << std::hex << int{s.slot} << " ordinal 0x" << int{s.ordinal}
                 << std::dec << " table " << s.tableLba << " type 0x" << std::hex << int{s.type} << std::dec << "}";
    }
  };
  // Keeps the list order, so comparing with an expected vector also checks the order in which the
  // scan found the partitions.
  std::vector<Seen> Records(int d = 0) const {
    std::vector<Seen> seen;
    for (const PARTITION_ENTRY& r : g_Partitions[d])
      seen.push_back({r.entry.start, r.slot, r.ordinal, r.tableLba, r.entry.type});
    return seen;
  }

  std::map<int, DiskImage> disks;
  std::vector<std::pair<int, std::uint32_t>> reads;
  // Drive and absolute start of each partition handed to the stub detector, in call order.
  std::vector<std::pair<int, std::uint32_t>> detected;
};

// Bit four is 0x10: 0x93 becomes 0x83 and is known, while 0x12 becomes 0x02 and is not.
TEST(PartitionTypes, KnownTypesAfterBitFourIsCleared) {
  struct Case {
    std::uint8_t type;
    bool known;
  };
  const Case cases[] = {{0x01, true},  {0x04, true},  {0x05, true},  {0x06, true},  {0x07, true},  {0x0B, true},
                        {0x0C, true},  {0x0E, true},  {0x0F, true},  {0x83, true},  {0xCC, true},  {0x11, true},
                        {0x17, true},  {0x1F, true},  {0x93, true},  {0xDC, true},  {0x00, false}, {0x02, false},
                        {0x12, false}, {0x82, false}, {0xA5, false}, {0xEE, false}, {0x8E, false}, {0x10, false}};
  for (const Case& c : cases) EXPECT_EQ(IsKnownPartitionType(c.type), c.known) << std::hex << int{c.type};
}

// The packed form is 25 bytes, little-endian: 4 for the table sector, 3 for slot, code and
// ordinal, 16 for the partition entry, then drive and hide state.
TEST(PartitionEntry, PackedRecordAndListArea) {
  PARTITION_ENTRY r;
  r.tableLba = 0x00012345;
  r.slot = 0xC1;
  r.fsCode = 4;
  r.ordinal = 0x82;
  r.entry.bootFlag = 0x80;
  r.entry.chsStart = {1, 2, 3};
  r.entry.type = 0x0C;
  r.entry.chsEnd = {4, 5, 6};
  r.entry.start = 0x0A0B0C0D;
  r.entry.size = 0x01020304;
  r.drive = 2;
  r.hideState = 9;
  std::array<std::uint8_t, PARTITION_ENTRY_SIZE> bytes{};
  r.Store(bytes);
  const std::array<std::uint8_t, PARTITION_ENTRY_SIZE> expected = {0x45, 0x23, 0x01, 0x00, 0xC1, 0x04, 0x82, 0x80, 0x01,
                                                                   0x02, 0x03, 0x0C, 0x04, 0x05, 0x06, 0x0D, 0x0C, 0x0B,
                                                                   0x0A, 0x04, 0x03, 0x02, 0x01, 0x02, 0x09};
  EXPECT_EQ(bytes, expected);
  EXPECT_EQ(PARTITION_ENTRY::Load(bytes), r);

  PartitionList list;
  list.Next() = r;
  list.Commit();
  auto area = list.ToArea();
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), area.begin()));
  // One record takes bytes 0 to 24, so the end mark has to follow directly at 25.
  EXPECT_EQ(platform::LoadLe32(area, 25), PARTITION_LIST_END);
  // A full list still leaves room for its end mark.
  EXPECT_LE(MAX_PARTITION_RECORDS * PARTITION_ENTRY_SIZE + 4, PARTITION_LIST_SIZE);
}

TEST_F(PartitionScanTest, UnreadableOrUnsignedFirstSectorGivesAnEmptyList) {
  // A stale value is planted so that the zero below proves the scan resets the fingerprint even
  // when the read fails.
  g_LayoutFingerprint[1] = 0x1234;
  Scan(1);  // no disk behind drive 1
  EXPECT_EQ(g_Partitions[1].Count(), 0u);
  EXPECT_EQ(g_LayoutFingerprint[1], 0u);

  DiskImage& disk = Disk(0);
  // The entry itself is valid, so the missing signature is the only reason for the list to stay
  // empty.
  disk.SetTable(0, {EntrySpec{0x07, 63, 1000}});
  disk.SetSignature(0, false);
  g_LayoutFingerprint[0] = 0x1234;
  Scan(0);
  EXPECT_EQ(g_Partitions[0].Count(), 0u);
  EXPECT_EQ(g_LayoutFingerprint[0], 0u);
  EXPECT_TRUE(detected.empty());
}

TEST_F(PartitionScanTest, PrimaryThenThreeLogicalsInChainOrder) {
  DiskImage& disk = Disk(0);
  disk.SetTable(0, {EntrySpec{0x07, 63, 20000, true}, EntrySpec{0x05, 20160, 60000}});
  // Returns the absolute start of each logical, by default 63 sectors after its record.
  auto starts = disk.AddChain(20160, {20160, 40000, 60000}, {{0x06, 10000}, {0x0B, 10000}, {0x83, 10000}});
  Scan();
  const std::vector<Seen> expected = {
      {63, 0, 0, 0, 0x07},
      {starts[0], 0x80, 0x80, 20160, 0x06},
      {starts[1], 0x80, 0x81, 40000, 0x0B},
      {starts[2], 0x80, 0x82, 60000, 0x83},
  };
  EXPECT_EQ(Records(), expected);
  EXPECT_EQ(starts[1], 40063u);  // logical starts are made absolute from their own record
  EXPECT_EQ(g_Partitions[0][0].entry.bootFlag, 0x80);
  EXPECT_EQ(g_Partitions[0][1].entry.size, 10000u);
  EXPECT_EQ(detected.size(), 4u);
}

TEST_F(PartitionScanTest, FingerprintOfASinglePrimary) {
  // rotr(63) = 0x8000001F, then three empty slots rotate it on.
  Disk(0).SetTable(0, {EntrySpec{0x07, 63, 1000}});
  Scan();
  // The three further rotations give 0xC000000F, 0xE0000007 and 0xF0000003, so an empty slot still
  // changes the value.
  EXPECT_EQ(g_LayoutFingerprint[0], 0xF0000003u);
}

TEST_F(PartitionScanTest, SecondExtendedEntryIgnoredSecondSwapChainFollowed) {
  DiskImage& disk = Disk(0);
  // 0x05 and 0x0F share one limit of a single followed chain per drive, while both 0xCC entries
  // are followed.
  disk.SetTable(0, {EntrySpec{0x05, 1000, 5000}, EntrySpec{0x0F, 10000, 5000}, EntrySpec{0xCC, 20000, 5000},
                    EntrySpec{0xCC, 30000, 5000}});
  disk.AddChain(1000, {1000}, {{0x06, 100}});
  disk.AddChain(10000, {10000}, {{0x06, 100}});
  disk.AddChain(20000, {20000}, {{0x07, 100}});
  disk.AddChain(30000, {30000}, {{0x0B, 100}});
  Scan();
  const std::vector<Seen> expected = {
      {1063, 0x80, 0x80, 1000, 0x06},
      {20063, 0xC0, 0x80, 20000, 0x07},
      {30063, 0xC0, 0x80, 30000, 0x0B},
  };
  EXPECT_EQ(Records(), expected);
  // The list alone would not reveal a chain that was read and then dropped, so the read log is
  // checked too.
  for (const auto& [d, lba] : reads) EXPECT_NE(lba, 10000u) << "the second extended entry was followed";
}

TEST_F(PartitionScanTest, HiddenTypesCountAsTheirVisibleOnes) {
  Disk(0).SetTable(0, {EntrySpec{0x12, 63, 100}, EntrySpec{0x17, 200, 100}, EntrySpec{0x82, 400, 100}});
  Scan();
  // Unknown types are still listed; they only skip detection.
  ASSERT_EQ(g_Partitions[0].Count(), 3u);
  for (const PARTITION_ENTRY& r : g_Partitions[0]) EXPECT_EQ(r.fsCode, 0);
  // Only the hidden NTFS partition goes to the detection; 0x12 and 0x82 are unknown.
  EXPECT_EQ(detected, (std::vector<std::pair<int, std::uint32_t>>{{0, 200}}));
}

TEST_F(PartitionScanTest, SwapSlotIsNeitherListedNorFingerprinted) {
  DiskImage& disk = Disk(0);
  disk.SetTable(0, {EntrySpec{0x07, 63, 9937}, EntrySpec{0xCC, 10000, 5000}, EntrySpec{0x06, 15000, 1000}});
  disk.AddChain(10000, {10000}, {{0x06, 1000}});
  Scan();
  // Both values are indexes in the master table: the 0xCC entry is in slot 1, and the entry at
  // 10000 + 5000 = 15000 is in slot 2.
  EXPECT_EQ(g_CcSlot[0], 1);
  EXPECT_EQ(g_SwapSlot[0], 2);
  const std::vector<Seen> expected = {{63, 0, 0, 0, 0x07}, {10063, 0xC0, 0x80, 10000, 0x06}};
  EXPECT_EQ(Records(), expected);
  std::uint32_t fingerprint = g_LayoutFingerprint[0];

  // The swapped-out slot may change its start without changing the layout's fingerprint.
  disk.SetEntry(0, 2, EntrySpec{0x06, 15000, 2000});
  Scan();
  EXPECT_EQ(g_LayoutFingerprint[0], fingerprint);
}

TEST_F(PartitionScanTest, SwapSlotsAreResetWhenTheSwapChainIsGone) {
  DiskImage& disk = Disk(0);
  disk.SetTable(0, {EntrySpec{0xCC, 1000, 1000}, EntrySpec{0x06, 2000, 1000}});
  disk.AddChain(1000, {1000}, {{0x06, 500}});
  Scan();
  // Makes sure the slot was really set, or the reset checked below would prove nothing.
  EXPECT_EQ(g_SwapSlot[0], 1);
  // The empty first entry keeps the other partition in slot 1, which is now listed again as an
  // ordinary primary.
  disk.SetTable(0, {std::nullopt, EntrySpec{0x06, 2000, 1000}});
  Scan();
  EXPECT_EQ(g_CcSlot[0], NO_SLOT);
  EXPECT_EQ(g_SwapSlot[0], NO_SLOT);
  EXPECT_EQ(Records(), (std::vector<Seen>{{2000, 1, 0, 0, 0x06}}));
}

TEST_F(PartitionScanTest, FingerprintFollowsStartsNotSizes) {
  auto layout = [&](std::uint32_t primaryStart, std::uint32_t primarySize, std::uint32_t logicalSize, bool extra) {
    // Without this, the call would get the previous disk back with its old tables still on it.
    disks.clear();
    DiskImage& disk = Disk(0);
    std::array<std::optional<EntrySpec>, 4> table{EntrySpec{0x07, primaryStart, primarySize},
                                                  EntrySpec{0x05, 50000, 30000}};
    if (extra) table[2] = EntrySpec{0x83, 90000, 1000};
    disk.SetTable(0, table);
    disk.AddChain(50000, {50000, 60000}, {{0x06, logicalSize}, {0x0B, 5000}});
    Scan();
    return g_LayoutFingerprint[0];
  };
  std::uint32_t base = layout(63, 1000, 5000, false);
  EXPECT_EQ(layout(63, 2000, 5000, false), base);  // a primary's size
  EXPECT_EQ(layout(63, 1000, 7000, false), base);  // a logical's size
  EXPECT_NE(layout(64, 1000, 5000, false), base);  // a primary's start
  EXPECT_NE(layout(63, 1000, 5000, true), base);   // one more partition

  // A logical's start.
  disks.clear();
  DiskImage& disk = Disk(0);
  disk.SetTable(0, {EntrySpec{0x07, 63, 1000}, EntrySpec{0x05, 50000, 30000}});
  // A gap of 64 instead of 63 moves both logicals by one sector while their records stay at 50000
  // and 60000.
  disk.AddChain(50000, {50000, 60000}, {{0x06, 5000}, {0x0B, 5000}}, 64);
  Scan();
  EXPECT_NE(g_LayoutFingerprint[0], base);
}

TEST_F(PartitionScanTest, EveryLayoutSectorIsReadOnce) {
  DiskImage& disk = Disk(0);
  disk.SetTable(0, {EntrySpec{0x07, 63, 1000}, EntrySpec{0x05, 2000, 50000}, EntrySpec{0xCC, 60000, 1000}});
  disk.AddChain(2000, {2000, 3000, 4000, 5000}, {{0x06, 500}, {0x06, 500}, {0x06, 500}, {0x06, 500}});
  disk.AddChain(60000, {60000}, {{0x07, 500}});
  ScanDrive(0, [](int, PARTITION_ENTRY&) {});
  // A multiset keeps duplicates, so a sector read twice fails the comparison. The log is cleared
  // after a first scan, which shows that a repeat scan reads everything again, once.
  std::multiset<std::uint32_t> seen;
  reads.clear();
  ScanDrive(0, [](int, PARTITION_ENTRY&) {});
  for (const auto& [d, lba] : reads) seen.insert(lba);
  EXPECT_EQ(seen, (std::multiset<std::uint32_t>{0, 2000, 3000, 4000, 5000, 60000}));
}

TEST_F(PartitionScanTest, ChainsThatLoopEndAfterOneVisitOfEachRecord) {
  struct Case {
    const char* name;
    // A link of 0 leads back to the record at 1000. In the last case 0xFFFFFC18 + 1000 is exactly
    // 2^32, which 32-bit arithmetic would turn into sector 0.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> links;  // record -> next record (relative to 1000)
  };
  const Case cases[] = {
      {"record linking to itself", {{1000, 0}}},
      {"two records linking to each other", {{1000, 1000}, {2000, 0}}},
      {"a link that would wrap round to sector 0 in 32 bits", {{1000, 0xFFFFFFFFu - 999u}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    disks.clear();
    DiskImage& disk = Disk(0);
    disk.SetTable(0, {EntrySpec{0x05, 1000, 100000}});
    for (const auto& [lba, next] : c.links) {
      disk.SetTable(lba, {EntrySpec{0x06, 10, 100}, EntrySpec{0x05, next, 100}});
    }
    Scan();
    std::multiset<std::uint32_t> seen;
    for (const auto& [d, lba] : reads) seen.insert(lba);
    for (std::uint32_t lba : seen) EXPECT_EQ(seen.count(lba), 1u) << lba;
    // Each record holds one logical, so the count equals the number of records visited.
    EXPECT_EQ(g_Partitions[0].Count(), c.links.size());
  }
}

TEST_F(PartitionScanTest, ExtendedEntryAtSectorZeroIsNotReadAsAChain) {
  // Read as an extended boot record, the master boot record would list its own primaries again.
  Disk(0).SetTable(0, {EntrySpec{0x07, 63, 100}, EntrySpec{0x05, 0, 100000}});
  Scan();
  EXPECT_EQ(Records(), (std::vector<Seen>{{63, 0, 0, 0, 0x07}}));
  // Sector 0 may be read only as the master boot record; a second read would mean the entry was
  // followed.
  EXPECT_EQ(std::count(reads.begin(), reads.end(), std::make_pair(0, 0u)), 1);
}

TEST_F(PartitionScanTest, AtMostThirtyOneRecordsAndNoReadsOnceFull) {
  DiskImage& disk = Disk(0);
  // The extended entry comes first, so its 40 logicals fill the list before the primary in slot 1
  // is reached.
  disk.SetTable(0, {EntrySpec{0x05, 100, 900000}, EntrySpec{0x07, 950000, 1000}});
  std::vector<std::uint32_t> ebrs;
  std::vector<DiskImage::Logical> logicals;
  for (std::uint32_t k = 0; k < 40; ++k) {
    ebrs.push_back(100 + k * 1000);
    logicals.push_back({0x06, 500});
  }
  disk.AddChain(100, ebrs, logicals);
  Scan();
  EXPECT_EQ(g_Partitions[0].Count(), MAX_PARTITION_RECORDS);
  EXPECT_EQ(detected.size(), MAX_PARTITION_RECORDS);
  EXPECT_TRUE(g_Partitions[0].Full());
  // The record that filled the list is the last one read.
  EXPECT_EQ(reads.back(), std::make_pair(0, ebrs[30]));
  EXPECT_EQ(g_Partitions[0][30].ordinal, 0x80 + 30);
  auto area = g_Partitions[0].ToArea();
  EXPECT_EQ(platform::LoadLe32(area, 31 * PARTITION_ENTRY_SIZE), PARTITION_LIST_END);

  // The primary behind the full list is not listed, but its start still counts in the fingerprint.
  std::uint32_t fingerprint = g_LayoutFingerprint[0];
  // Moves the start from 950000 to 960000, so the fingerprint must go on over the primaries after
  // the list is full.
  disk.SetEntry(0, 1, EntrySpec{0x07, 960000, 1000});
  Scan();
  EXPECT_NE(g_LayoutFingerprint[0], fingerprint);
}

TEST_F(PartitionScanTest, AtMostSixtyFourExtendedRecordsPerDrive) {
  DiskImage& disk = Disk(0);
  disk.SetTable(0, {EntrySpec{0x05, 100, 900000}});
  // A chain of records that hold only links: nothing fills the list.
  for (std::uint32_t k = 0; k < 100; ++k) disk.SetTable(100 + k, {EntrySpec{0x05, k + 1, 1}});
  Scan();
  EXPECT_EQ(reads.size(), 1u + MAX_EXTENDED_RECORDS);
  EXPECT_EQ(g_Partitions[0].Count(), 0u);
}

TEST_F(PartitionScanTest, SectorNumbersPastTwoToThe32AreRefused) {
  const std::uint64_t limit = std::uint64_t{1} << 32;
  // The disk reaches beyond 2^32 sectors, so it is the scan that has to refuse these numbers, not
  // a failed read at the end of the disk.
  DiskImage& disk = Disk(0, limit + 100000);
  const std::uint32_t ebr = 0xFFFFF000u;
  disk.SetTable(0, {EntrySpec{0x05, ebr, 0x800}});
  // Entry 0 lands past 2^32 (would wrap to 0x0000F000); entry 1's link would wrap too.
  disk.SetTable(ebr, {EntrySpec{0x06, 0x10000, 100}, EntrySpec{0x05, 0x2000, 100}});
  Scan();
  EXPECT_EQ(g_Partitions[0].Count(), 0u);
  EXPECT_TRUE(detected.empty());
  EXPECT_EQ(reads.size(), 2u);  // the master boot record and the one extended record

  // A logical that ends exactly below the limit is still fine.
  disk.SetTable(ebr, {EntrySpec{0x06, 0xFFF, 1}});
  Scan();
  EXPECT_EQ(Records(), (std::vector<Seen>{{0xFFFFFFFFu, 0x80, 0x80, ebr, 0x06}}));
}

TEST_F(PartitionScanTest, RecordsKeepTheirListAndHideStatesAcrossScans) {
  Disk(0).SetTable(0, {EntrySpec{0x07, 63, 100}, EntrySpec{0x06, 200, 100}});
  Scan();
  // Drive and hide state must survive a rescan of an unchanged layout, while the file system code
  // is cleared for a new detection.
  g_Partitions[0][1].drive = 3;
  g_Partitions[0][1].hideState = 2;
  g_Partitions[0][1].fsCode = 4;
  Scan();
  EXPECT_EQ(g_Partitions[0][1].drive, 3);
  EXPECT_EQ(g_Partitions[0][1].hideState, 2);
  EXPECT_EQ(g_Partitions[0][1].fsCode, 0);
}

TEST_F(PartitionScanTest, LinkBeforeLogicalKeepsTheRecordsOwnNumber) {
  DiskImage& disk = Disk(0);
  disk.SetTable(0, {EntrySpec{0x05, 1000, 100000}});
  // The link is in entry 0 and is followed as soon as it is met, so the logical at 2000 + 63 is
  // listed before this record's own at 1000 + 63. The ordinal must therefore belong to the record:
  // a running counter would give the second one 0x82 or repeat 0x81 instead of 0x80.
  disk.SetTable(1000, {EntrySpec{0x05, 1000, 2000}, EntrySpec{0x06, 63, 500}});
  disk.SetTable(2000, {EntrySpec{0x0B, 63, 500}});
  Scan();
  const std::vector<Seen> expected = {{2063, 0x80, 0x81, 2000, 0x0B}, {1063, 0x81, 0x80, 1000, 0x06}};
  EXPECT_EQ(Records(), expected);
}

TEST_F(PartitionScanTest, ScanAllDrivesScansEachIntoItsOwnList) {
  Disk(0).SetTable(0, {EntrySpec{0x07, 63, 100}});
  Disk(2).SetTable(0, {EntrySpec{0x07, 63, 100}, EntrySpec{0x0C, 300, 100}});
  // ScanAllDrives uses the real detection, which reads each boot sector.
  ScanAllDrives();
  EXPECT_EQ(g_Partitions[0].Count(), 1u);
  // Drives 1 and 3 have no disk; their failed reads must leave empty lists without stopping the
  // scan of the drives after them.
  EXPECT_EQ(g_Partitions[1].Count(), 0u);
  EXPECT_EQ(g_Partitions[2].Count(), 2u);
  EXPECT_EQ(g_Partitions[3].Count(), 0u);
  EXPECT_EQ(g_LayoutFingerprint[1], 0u);
}

}  // namespace
}  // namespace vtsetup
