/*
 * Checks the hide records that a drive's block keeps for menu items, and the default item kept
 * there too. A record sits in the block of the drive it governs, while its key names the slot and
 * drive of the item it belongs to, so one item can have records on several drives. Each test first
 * calls Drives, which sets up disk images in memory and loads them into the global g_DriveBlocks;
 * ItemKey depends on the identifiers set there. The tests then call the engine functions and
 * compare what is left in the blocks, with g_LayoutFingerprint standing for the drives' current
 * partition layouts.
 */
#include "hide_records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "disk_image_builder.h"
#include "memory_disks.h"
#include "menu_items.h"
#include "os_kind.h"
#include "partition_scan.h"
#include "vantor_install.h"

namespace vtsetup {
namespace {

using fixtures::EntrySpec;
using testing::MemoryDisks;

// Drive identifiers whose low 27 bits tell the drives apart; the top bits
// differ too, so that a comparison of whole identifiers would show.
constexpr std::array<std::uint32_t, 4> kDriveIds = {0xA1000001, 0xB2000002, 0xC3000003, 0xD4000004};
// Different for each drive, so a record that took the fingerprint of the wrong drive would show.
constexpr std::array<std::uint32_t, 4> kFingerprints = {0x1111, 0x2222, 0x3333, 0x4444};
// A set bit leaves a logical alone. Clearing the lowest bit of the first byte, 0xFF to 0xFE, hides
// the first logical.
constexpr LogicalHideBytes kAllLogicalsUnchanged = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
constexpr LogicalHideBytes kFirstLogicalHidden = {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
constexpr std::uint8_t kFirstPrimaryHidden = 0x2A;  // slot 0 hide, slots 1-3 unchanged

OSDB_ENTRY_EX Item(int drive, std::uint32_t start, std::uint8_t slot, std::string_view name = "Win 98         ",
                   std::uint32_t offset = 0) {
  OSDB_ENTRY_EX e;
  e.drive = static_cast<std::uint8_t>(drive);
  e.kind = OS_WIN_98;
  e.SetName(name);
  e.start = start;
  e.offset = offset;
  // The slot is the whole value, so the other flag bits are clear. ItemKey takes the slot from
  // here and places it from bit 27 upwards.
  e.flags = slot;
  return e;
}

class HideRecordTest : public ::testing::Test {
 protected:
  // The functions under test work on process-wide globals, so these must be reset before Drives
  // loads anything. The fingerprints set here are expected to outlast that loading.
  void SetUp() override {
    ResetDriveBlocks();
    g_ConfigEnd = {};
    g_LayoutFingerprint = kFingerprints;
  }
  void TearDown() override {
    ResetDriveBlocks();
    g_LayoutFingerprint = {};
  }

  // Drives 0..n-1 with one partition each; the others are absent.
  void Drives(int n) {
    // The images have to exist before the CDriveBlockUser below is constructed, because its
    // construction reads the blocks from them.
    for (int d = 0; d < n; ++d) disks.Add(d).SetTable(0, {EntrySpec{0x0C, 63, 19000, true}});
    CDriveBlockUser user;
    for (int d = 0; d < n; ++d) {
      ASSERT_TRUE(Block(d).IsPresent());
      // Set in the loaded block only; the identifiers reach the image when a test writes the
      // configuration.
      Block(d).settings.SetDriveId(kDriveIds[d]);
    }
  }
  // Returns a reference, so changes reach the global block. Record returns a copy, which has to go
  // back through SetRecord to count.
  static DRIVE_BLOCK& Block(int d) { return g_DriveBlocks[d]; }
  static HIDE_RECORD Record(int d, std::size_t i) { return Block(d).settings.Record(i); }
  static std::size_t Count(int d) { return HideRecordCount(Block(d).settings); }
  static void Store(const OSDB_ENTRY_EX& item) { ASSERT_EQ(StoreMenuItem(g_DriveBlocks[item.drive], item), 1); }
  // A record on drive d that hides the first primary for the item.
  static void Hide(const OSDB_ENTRY_EX& item, int d) {
    // 0x2A is 00 10 10 10 in pairs of bits with slot 0 in the top pair: 00 hides, 10 leaves
    // unchanged.
    ASSERT_EQ(SetItemHideRecord(item, d, kFirstPrimaryHidden, kAllLogicalsUnchanged), 1);
  }
  // Gives drive d's block `n` records of items that are not `item`.
  static void Fill(int d, std::size_t n) {
    // Counts on from the records already there, so n is the total afterwards. Sectors from 10000
    // up keep these records apart from the items at sector 63.
    for (std::size_t i = Count(d); i < n; ++i)
      ASSERT_EQ(SetHideRecord(Block(d), MakeItemKey(1, kDriveIds[d]), static_cast<std::uint32_t>(10000 + i), {},
                              kFirstPrimaryHidden, kAllLogicalsUnchanged),
                1);
  }

  // Must stay ahead of disks: members are initialised in the order of declaration, and disks takes
  // its path from this folder.
  fixtures::TempFolder folder;
  MemoryDisks disks{folder.Path()};
};

// ---------------------------------------------------------------------------
// Records on one block

TEST_F(HideRecordTest, KeyOfAnItemNamesItsSlotAndTheLowBitsOfItsDrive) {
  Drives(2);
  // Worked out: 0xB2000002 keeps 0x02000002 in its low 27 bits, slot 3 gives 0x18000000, and the
  // key is 0x1A000002.
  EXPECT_EQ(ItemKey(Item(1, 63, 3)), 3u << 27 | (kDriveIds[1] & 0x07FFFFFF));
  EXPECT_EQ(ItemKey(Item(2, 63, 3)), 3u << 27);  // drive 2 is absent
  // The sector is start plus offset in 32 bits: 63 + 10 = 73. In the wrapping case below the sum
  // is 2^32 + 54, which leaves 54.
  EXPECT_EQ(ItemLba(Item(0, 63, 1, "x", 10)), 73u);
  // An imported boot sector's offset wraps round to its slot.
  EXPECT_EQ(ItemLba(Item(0, 1000, 1, "x", 0xFFFFFFFFu - 1000 + 1 + 54)), 54u);
}

TEST_F(HideRecordTest, FindingWithCreateKeepsAnExistingRecordAsItIs) {
  Drives(2);
  OSDB_ENTRY_EX item = Item(0, 63, 1, "Games 98       ");
  // Without the create argument the call only looks, so a miss must not leave a record behind.
  EXPECT_FALSE(GetItemHideRecord(item, 1, false));
  EXPECT_EQ(Count(1), 0u);

  // The result is the record's index in the block. Comparing the optional with 0 also fails when
  // it is empty.
  std::optional<std::size_t> made = GetItemHideRecord(item, 1, true);
  ASSERT_EQ(made, 0u);
  HIDE_RECORD r = Record(1, 0);
  EXPECT_EQ(r.key, ItemKey(item));
  EXPECT_EQ(r.start, 63u);
  EXPECT_TRUE(r.HasNoEffect());
  EXPECT_EQ(r.fingerprint, kFingerprints[1]);  // the governed drive's, not the item's
  // The head holds the first twelve characters of the name, padding included: eight of text and
  // four spaces.
  EXPECT_EQ(std::string(r.nameHead.data(), r.nameHead.size()), "Games 98    ");

  r.primaryHide = kFirstPrimaryHidden;
  // Gives the record a state and the drive a new fingerprint, so that a second creation over the
  // existing record would show in either.
  Block(1).settings.SetRecord(0, r);
  g_LayoutFingerprint[1] = 0x9999;
  EXPECT_EQ(GetItemHideRecord(item, 1, true), 0u);
  EXPECT_EQ(Count(1), 1u);
  EXPECT_EQ(Record(1, 0), r);                      // neither states nor fingerprint reset
  EXPECT_FALSE(GetItemHideRecord(item, 2, true));  // absent drive
}

TEST_F(HideRecordTest, SettingKeepsTheFingerprintOfAnExistingRecord) {
  Drives(1);
  OSDB_ENTRY_EX item = Item(0, 63, 1);
  ASSERT_EQ(SetItemHideRecord(item, 0, kFirstPrimaryHidden, kFirstLogicalHidden), 1);
  EXPECT_EQ(Record(0, 0).fingerprint, kFingerprints[0]);
  EXPECT_EQ(Record(0, 0).logicalHide, kFirstLogicalHidden);

  g_LayoutFingerprint[0] = 0x5555;
  // The name is not part of a record's identity: key and sector still find the same record, and
  // only its name head is refreshed.
  item.SetName("Renamed");
  // Setting everything to unchanged keeps the record, now without effect; such records go when the
  // configuration is written.
  ASSERT_EQ(SetItemHideRecord(item, 0, PRIMARY_ALL_UNCHANGED, kAllLogicalsUnchanged), 1);
  ASSERT_EQ(Count(0), 1u);
  HIDE_RECORD r = Record(0, 0);
  EXPECT_EQ(r.primaryHide, PRIMARY_ALL_UNCHANGED);
  EXPECT_EQ(r.logicalHide, kAllLogicalsUnchanged);
  EXPECT_EQ(std::string(r.nameHead.data(), r.nameHead.size()), "Renamed     ");
  // The layout changed between the two calls, yet the old fingerprint stays. Changing hide states
  // does not accept a new layout; ValidateItem does that.
  EXPECT_EQ(r.fingerprint, kFingerprints[0]);

  EXPECT_EQ(SetItemHideRecord(item, 3, kFirstPrimaryHidden, kAllLogicalsUnchanged), 0);  // absent
}

TEST_F(HideRecordTest, AFullBlockCreatesNothing) {
  Drives(1);
  Fill(0, MAX_STORED_HIDE_RECORDS);
  ASSERT_EQ(Count(0), 31u);
  // A copy of the whole settings block, so that a half-finished creation would show as well as a
  // wrong count.
  SETTINGS_BLOCK before = Block(0).settings;
  OSDB_ENTRY_EX item = Item(0, 63, 2);
  EXPECT_FALSE(GetItemHideRecord(item, 0, true));
  EXPECT_EQ(SetItemHideRecord(item, 0, kFirstPrimaryHidden, kAllLogicalsUnchanged), 0);
  EXPECT_EQ(Block(0).settings, before);
  // An existing record can still be changed.
  EXPECT_EQ(SetHideRecord(Block(0), MakeItemKey(1, kDriveIds[0]), 10005, {}, 0x00, kFirstLogicalHidden), 1);
  // Fill gave the record at index 5 the sector 10005, so the call above had to find it by key and
  // sector in the full block.
  EXPECT_EQ(Record(0, 5).primaryHide, 0x00);
}

TEST_F(HideRecordTest, RemovingMovesTheLaterRecordsDown) {
  Drives(1);
  Fill(0, 4);
  std::uint32_t key = MakeItemKey(1, kDriveIds[0]);
  // Takes out index 1 of four. The gap closes and the order of the others is kept.
  RemoveHideRecord(Block(0), key, 10001);
  ASSERT_EQ(Count(0), 3u);
  EXPECT_EQ(Record(0, 0).start, 10000u);
  EXPECT_EQ(Record(0, 1).start, 10002u);
  EXPECT_EQ(Record(0, 2).start, 10003u);
  RemoveHideRecord(Block(0), key ^ (1u << 27), 10002);  // another slot: not this record
  // The key matches here but the sector does not; in the call above it is the other way round. A
  // record goes only when both agree.
  RemoveHideRecord(Block(0), key, 99);
  EXPECT_EQ(Count(0), 3u);
}

TEST_F(HideRecordTest, RecordsThatChangeNothingAreDroppedBeforeTheyReachTheDisk) {
  Drives(2);
  OSDB_ENTRY_EX a = Item(0, 63, 1), b = Item(0, 63, 2), c = Item(1, 63, 1);
  // The items are put in their menus first, so that a missing item cannot be the reason for a
  // record to go.
  for (const auto& item : {a, b, c}) Store(item);
  Hide(a, 1);
  ASSERT_TRUE(GetItemHideRecord(b, 1, true));  // no effect
  ASSERT_TRUE(GetItemHideRecord(c, 0, true));  // no effect
  Hide(c, 1);
  // Only a logical is hidden here, with the primaries unchanged. That alone must be enough for the
  // record to be kept.
  ASSERT_EQ(SetItemHideRecord(b, 0, PRIMARY_ALL_UNCHANGED, kFirstLogicalHidden), 1);
  ASSERT_TRUE(WriteConfiguration());

  // What a new run reads: the records that change something, per item and drive.
  ResetDriveBlocks();
  { CDriveBlockUser user; }
  // The blocks were reset and loaded again, so these counts come from the disks. Drive 0 had
  // records for c and b, drive 1 for a, b and c; the two without effect are gone.
  ASSERT_EQ(Count(0), 1u);
  // ItemKey now uses the identifier read back from the disk, so this also shows that its low 27
  // bits survived the round trip.
  EXPECT_EQ(Record(0, 0).key, ItemKey(b));
  EXPECT_EQ(Record(0, 0).logicalHide, kFirstLogicalHidden);
  ASSERT_EQ(Count(1), 2u);
  EXPECT_EQ(Record(1, 0).key, ItemKey(a));
  EXPECT_EQ(Record(1, 1).key, ItemKey(c));
  EXPECT_EQ(Record(1, 1).primaryHide, kFirstPrimaryHidden);
}

// ---------------------------------------------------------------------------
// Validity and default flags

TEST_F(HideRecordTest, ALayoutChangeMakesTheItemsThatGovernTheDriveInvalid) {
  Drives(2);
  OSDB_ENTRY_EX item = Item(0, 63, 1);
  Store(item);
  Hide(item, 1);
  // A second record, on the item's own drive. Its fingerprint stays current throughout the test.
  ASSERT_TRUE(GetItemHideRecord(item, 0, true));
  EXPECT_FALSE(IsItemInvalid(item));
  EXPECT_FALSE(HasInvalidConfigurations());

  g_LayoutFingerprint[1] = 0x7777;  // a partition was added on drive 1
  // One outdated record is enough: drive 1 has changed, while the item itself lives on the
  // unchanged drive 0.
  EXPECT_TRUE(IsItemInvalid(item));
  EXPECT_TRUE(HasInvalidConfigurations());
  EXPECT_FALSE(IsItemInvalid(Item(0, 63, 2)));  // another slot of the sector

  ValidateItem(item);
  EXPECT_FALSE(IsItemInvalid(item));
  EXPECT_FALSE(HasInvalidConfigurations());
  // Each record takes the present fingerprint of the drive it lies on, so drive 0's record must
  // not receive 0x7777.
  EXPECT_EQ(Record(1, 0).fingerprint, 0x7777u);
  EXPECT_EQ(Record(0, 0).fingerprint, kFingerprints[0]);
}

TEST_F(HideRecordTest, RecordsOfDrivesThatAreGoneNeverMakeAConfigurationInvalid) {
  Drives(1);
  HIDE_RECORD orphan;
  // This drive part matches no present drive. The fingerprint 0xDEAD also differs from drive 0's
  // 0x1111, so the record would count as outdated if it were considered.
  orphan.key = MakeItemKey(1, 0x00ABCDEF);
  orphan.start = 63;
  orphan.fingerprint = 0xDEAD;
  Block(0).settings.SetRecord(0, orphan);
  Block(0).settings.SetHideCount(1);
  EXPECT_FALSE(HasInvalidConfigurations());
  // Nor does a record of an item on an absent drive, whose drive part is 0.
  orphan.key = MakeItemKey(1, 0);
  Block(0).settings.SetRecord(0, orphan);
  EXPECT_FALSE(HasInvalidConfigurations());
}

TEST_F(HideRecordTest, DefaultFlagsMeanNoRecordChangesAnything) {
  Drives(2);
  OSDB_ENTRY_EX item = Item(0, 63, 1);
  EXPECT_TRUE(HasDefaultHideFlags(item));
  ASSERT_TRUE(GetItemHideRecord(item, 0, true));
  ASSERT_TRUE(GetItemHideRecord(item, 1, true));
  // Records may exist and still mean default flags, as long as none of them has an effect.
  EXPECT_TRUE(HasDefaultHideFlags(item));
  ASSERT_EQ(SetItemHideRecord(item, 1, PRIMARY_ALL_UNCHANGED, kFirstLogicalHidden), 1);
  EXPECT_FALSE(HasDefaultHideFlags(item));
  // Drives 2 and 3 are absent, so setting returns 0 there. On drives 0 and 1 the records stay,
  // cleared of their effect.
  for (int d = 0; d < 4; ++d)
    ASSERT_EQ(SetItemHideRecord(item, d, PRIMARY_ALL_UNCHANGED, kAllLogicalsUnchanged), d < 2 ? 1 : 0);
  EXPECT_TRUE(HasDefaultHideFlags(item));
}

TEST_F(HideRecordTest, DeletingAnItemRemovesItsEntryAndItsRecordsOnEveryDrive) {
  Drives(3);
  // The two items share drive and sector and differ in the slot alone, so deleting by sector only
  // would take both.
  OSDB_ENTRY_EX item = Item(1, 63, 1), other = Item(1, 63, 2);
  Store(item);
  Store(other);
  for (int d = 0; d < 3; ++d) {
    Hide(item, d);
    Hide(other, d);
  }
  DeleteItemEverywhere(item);
  EXPECT_FALSE(HasMenuItemAt(Block(1), 63, 1));
  EXPECT_TRUE(HasMenuItemAt(Block(1), 63, 2));
  for (int d = 0; d < 3; ++d) {
    EXPECT_FALSE(GetItemHideRecord(item, d, false)) << d;
    EXPECT_TRUE(GetItemHideRecord(other, d, false)) << d;
  }
}

// ---------------------------------------------------------------------------
// Records whose item is gone

TEST_F(HideRecordTest, RecordsOfItemsThatLeftThePresentDrivesMenusAreDropped) {
  Drives(2);
  OSDB_ENTRY_EX kept = Item(1, 63, 1), left = Item(1, 63, 2), linux = Item(1, 63, 3, "Linux", 1234);
  Store(kept);
  Store(linux);
  Hide(kept, 0);
  Hide(left, 0);   // its item is not in drive 1's menu
  Hide(linux, 0);  // sector start + offset, as the key has it
  HIDE_RECORD orphan;
  orphan.key = MakeItemKey(1, 0x00ABCDEF);  // a drive that is not here
  orphan.start = 63;
  orphan.primaryHide = kFirstPrimaryHidden;
  // The count is the first free index, here 3. It is read before SetHideCount raises it to 4.
  Block(0).settings.SetRecord(Count(0), orphan);
  Block(0).settings.SetHideCount(static_cast<std::uint8_t>(Count(0) + 1));

  DropVanishedHideRecords(Block(0));
  // Only the record of `left` goes. The orphan's drive is not present, so there is no menu to tell
  // whether its item still exists.
  ASSERT_EQ(Count(0), 3u);
  EXPECT_EQ(Record(0, 0).key, ItemKey(kept));
  EXPECT_EQ(Record(0, 1).key, ItemKey(linux));
  EXPECT_EQ(Record(0, 1).start, 63u + 1234u);
  EXPECT_EQ(Record(0, 2), orphan);  // for the inaccessible-configurations dialog
}

TEST_F(HideRecordTest, ACopiedDiskKeepsTheRecordsOfItemsItsTwinStillHolds) {
  Drives(3);
  // Both drives now give the same drive part in a key, so the item may be in the menu of either.
  Block(2).settings.SetDriveId(kDriveIds[1]);  // drive 2 is a sector copy of drive 1
  OSDB_ENTRY_EX item = Item(1, 63, 1);
  Store(item);  // only on drive 1
  Hide(item, 0);
  DropVanishedHideRecords(Block(0));
  EXPECT_EQ(Count(0), 1u);
  // Drive 2 did not hold the item to begin with, so with this removal neither twin does and the
  // record has to go.
  RemoveMenuItem(Block(1), item);
  DropVanishedHideRecords(Block(0));
  EXPECT_EQ(Count(0), 0u);
}

TEST_F(HideRecordTest, OrphansAreListedOncePerDrivePartAndSector) {
  Drives(3);
  // Appends a record directly, past the checks of SetHideRecord. The lambda needs no capture,
  // since Count and Block are static.
  auto put = [](int d, std::uint32_t key, std::uint32_t start) {
    HIDE_RECORD r;
    r.key = key;
    r.start = start;
    r.primaryHide = kFirstPrimaryHidden;
    std::size_t n = Count(d);
    Block(d).settings.SetRecord(n, r);
    Block(d).settings.SetHideCount(static_cast<std::uint8_t>(n + 1));
  };
  constexpr std::uint32_t kGone = 0x00ABCDEF;
  put(0, MakeItemKey(1, kGone), 63);
  put(0, MakeItemKey(1, kDriveIds[1]), 63);  // drive 1 is present: not an orphan
  put(1, MakeItemKey(1, kGone), 63);         // the same record on another drive
  put(1, MakeItemKey(2, kGone), 63);         // another slot, the same drive part and sector
  put(2, MakeItemKey(1, kGone), 2000);
  put(2, MakeItemKey(4, 0), 63);  // an item of an absent drive

  OrphanHideRecords out;
  out.SetHideCount(9);  // whatever it held before
  FindOrphanHideRecords(out);
  // Six records give three entries, in the order of the drives: the absent drive at sectors 63 and
  // 2000, and drive part 0 at sector 63. Slot 2 at sector 63 adds none, so the entry keeps slot 1
  // from the record found first.
  ASSERT_EQ(out.HideCount(), 3);
  EXPECT_EQ(out.Record(0).key, MakeItemKey(1, kGone));
  EXPECT_EQ(out.Record(0).start, 63u);
  EXPECT_EQ(out.Record(1).start, 2000u);
  EXPECT_EQ(out.Record(2).key, MakeItemKey(4, 0));
}

TEST_F(HideRecordTest, TheOrphanCollectionStopsAtItsRoom) {
  Drives(2);
  for (int d = 0; d < 2; ++d) {
    for (std::uint32_t i = 0; i < MAX_STORED_HIDE_RECORDS; ++i) {
      HIDE_RECORD r;
      // The drive part differs between the two drives because their sectors repeat; otherwise
      // drive 1's records would be taken for duplicates.
      r.key = MakeItemKey(1, 0x00ABCD00 + static_cast<std::uint32_t>(d));
      r.start = 100 + i;
      Block(d).settings.SetRecord(i, r);
    }
    Block(d).settings.SetHideCount(MAX_STORED_HIDE_RECORDS);
  }
  OrphanHideRecords out;
  FindOrphanHideRecords(out);
  ASSERT_EQ(out.HideCount(), MAX_ORPHAN_RECORDS);
  // Drive 0 fills indexes 0 to 30 with its 31 records, so index 31 is the first record of drive 1,
  // at sector 100.
  EXPECT_EQ(out.Record(30).key, MakeItemKey(1, 0x00ABCD00));
  EXPECT_EQ(out.Record(31).key, MakeItemKey(1, 0x00ABCD01));
  EXPECT_EQ(out.Record(31).start, 100u);
}

// ---------------------------------------------------------------------------
// Default item

TEST_F(HideRecordTest, TheDefaultItemIsNamedByKeyAndSector) {
  Drives(2);
  OSDB_ENTRY_EX item = Item(1, 63, 2, "x", 5);
  EXPECT_FALSE(IsDefaultItem(0, item));
  // The first argument is the drive whose block stores the default; the item itself is on drive 1.
  // The sector kept is 63 + 5 = 68.
  ASSERT_EQ(SetDefaultItem(0, item), 1);
  EXPECT_EQ(Block(0).defaultKey, ItemKey(item));
  EXPECT_EQ(Block(0).defaultStart, 68u);
  EXPECT_TRUE(IsDefaultItem(0, item));
  EXPECT_FALSE(IsDefaultItem(1, item));
  EXPECT_FALSE(IsDefaultItem(0, Item(1, 63, 3, "x", 5)));
  EXPECT_FALSE(IsDefaultItem(0, Item(0, 63, 2, "x", 5)));  // the same slot on another drive
  EXPECT_EQ(SetDefaultItem(2, item), 0);                   // absent
  EXPECT_FALSE(IsDefaultItem(2, item));
}

}  // namespace
}  // namespace vtsetup
