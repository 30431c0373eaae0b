/*
 * Pins the disk layout of the records byte by byte: the fields in the master boot record, menu
 * items and their block, hide records, the settings block, item keys, the use counter and the
 * timeout conversion. The usual path is to fill a record with distinct values, store it, compare
 * it with literal bytes and load it back. Buffers are often prefilled with a pattern so that a
 * write outside the field shows up. The sample item and sample record are used both alone and
 * inside their blocks. Each test works on local data, so the order of the tests does not matter.
 */
#include "vantor_area.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace vtsetup {
namespace {

using Sector = std::array<std::uint8_t, SECTOR_SIZE>;

// Lays the values out in little-endian order, four bytes each, as the checksum reads them.
std::vector<std::uint8_t> Dwords(std::initializer_list<std::uint32_t> values) {
  std::vector<std::uint8_t> bytes(values.size() * 4);
  std::size_t i = 0;
  for (std::uint32_t v : values) platform::StoreLe32(bytes, 4 * i++, v);
  return bytes;
}

TEST(RotlChecksum, AddsThenRotatesLeftByOne) {
  struct Case {
    std::vector<std::uint8_t> bytes;
    std::uint32_t expected;
  };
  // The fourth single step in full: 0x12345678 rotates to 0x2468ACF0, adding 0x9ABCDEF0 gives
  // 0xBF258BE0, and rotating that gives 0x7E4B17C1.
  const Case cases[] = {
      {{}, 0},
      {Dwords({1}), 2},
      {Dwords({1, 2}), 8},           // rotl(2 + 2)
      {Dwords({0x80000000}), 1},     // the top bit comes round to bit 0
      {Dwords({0xFFFFFFFF, 1}), 0},  // the sum wraps in 32 bits before the rotation
      {Dwords({0x12345678, 0x9ABCDEF0}), 0x7E4B17C1},
      {{1, 0, 0, 0, 0xFF, 0xFF}, 2},  // a trailing part of a dword is not covered
  };
  for (const Case& c : cases) EXPECT_EQ(RotlChecksum(c.bytes), c.expected);
}

// The covered range is bytes 0 to 0x19F, 416 in all. The setup password starts at 0x1A0, so
// changing it must leave the checksum as it was, while a single bit in byte 0x19F must alter it.
TEST(RotlChecksum, CodeChecksumCoversTheLoaderOnly) {
  Sector mbr{};
  for (std::size_t i = 0; i < mbr.size(); ++i) mbr[i] = static_cast<std::uint8_t>(i * 7);
  std::uint32_t base = CodeChecksumOf(mbr);
  EXPECT_EQ(base, RotlChecksum(platform::ConstBytes(mbr).first(416)));
  Sector changedPassword = mbr;
  changedPassword[0x1A0] ^= 0xFF;
  EXPECT_EQ(CodeChecksumOf(changedPassword), base);
  Sector changedLoader = mbr;
  changedLoader[0x19F] ^= 0x01;
  EXPECT_NE(CodeChecksumOf(changedLoader), base);
}

TEST(MbrVantorFields, GoldenBytesAndTheRestKept) {
  Sector sector{};
  // Any byte that Store should leave alone can be recognised by this value afterwards.
  sector.fill(0xEE);
  MbrVantorFields f;
  f.setupPassword = {1, 2, 3, 4, 5, 6, 7, 8};
  f.codeChecksum = 0x11223344;
  f.oldMbrChecksum = 0xA1B2C3D4;
  f.options = OPT_FLOPPY | OPT_LILO;
  f.reserved = 0xBEEF;
  f.magic = VT_MBR_MAGIC;
  f.Store(sector);
  // In order: the password, the two checksums, the options word, the reserved word and the magic,
  // with numbers in little-endian form. The fields end at 0x1B7, just before the place of the
  // Windows disk signature at 0x1B8, which must survive.
  const std::array<std::uint8_t, 24> expected = {1,    2,    3,    4,    5,    6,    7,    8,
                                                 0x44, 0x33, 0x22, 0x11, 0xD4, 0xC3, 0xB2, 0xA1,
                                                 0x12, 0x00, 0xEF, 0xBE, 0x3B, 0x59, 0x2E, 0x1F};
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), sector.begin() + 0x1A0));
  EXPECT_EQ(sector[0x19F], 0xEE);
  EXPECT_EQ(sector[0x1B8], 0xEE);
  EXPECT_EQ(MbrVantorFields::Load(sector), f);
}

TEST(MbrVantorFields, BootSignature) {
  Sector s{};
  EXPECT_FALSE(HasBootSignature(s));
  s[0x1FE] = 0x55;
  s[0x1FF] = 0xAA;
  EXPECT_TRUE(HasBootSignature(s));
  // The second signature byte is at index 511, so a span of 511 bytes must give false and not be
  // read past its end.
  EXPECT_FALSE(HasBootSignature(platform::ConstBytes(s).first(511)));
}

// Neighbouring fields hold different values, so a swapped or shifted field shows in the stored
// bytes.
OSDB_ENTRY SampleItem() {
  OSDB_ENTRY e;
  e.kind = 12;
  e.SetName("Win XP");
  e.partition = 0x81;
  e.method = METHOD_SPLIT;
  e.flags = ITEM_CUSTOM | 3;
  e.sealHead = 0x5A;
  e.start = 0x0000FC00;
  e.offset = 0x01020304;
  for (std::size_t i = 0; i < e.sealBody.size(); ++i) e.sealBody[i] = static_cast<std::uint8_t>(0xB0 + i);
  return e;
}

TEST(OsdbEntry, GoldenBytes) {
  std::array<std::uint8_t, OSDB_ENTRY_SIZE> bytes{};
  SampleItem().Store(bytes);
  // Kind at 0, the blank-padded name at 1 to 15, partition at 16, method at 17, flags at 18, the
  // seal head at 19, start at 20, offset at 24 and the seal body at 28 to 43.
  const std::array<std::uint8_t, OSDB_ENTRY_SIZE> expected = {
      0x0C, 'W',  'i',  'n',  ' ',  'X',  'P',  ' ',  ' ',  ' ',  ' ',  ' ',  ' ',  ' ',  ' ',
      ' ',  0x81, 0x07, 0x23, 0x5A, 0x00, 0xFC, 0x00, 0x00, 0x04, 0x03, 0x02, 0x01, 0xB0, 0xB1,
      0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xBB, 0xBC, 0xBD, 0xBE, 0xBF};
  EXPECT_EQ(bytes, expected);
  EXPECT_EQ(OSDB_ENTRY::Load(bytes), SampleItem());
}

TEST(OsdbEntry, FieldsInsideTheSealBody) {
  OSDB_ENTRY e;
  EXPECT_FALSE(e.HasPassword());
  e.sealBody[7] = 1;  // the second password dword alone counts
  EXPECT_TRUE(e.HasPassword());
  e.SetSplitSuffix('1', '2');
  EXPECT_EQ(e.sealBody[8], '1');
  EXPECT_EQ(e.sealBody[9], '2');
  EXPECT_EQ(e.SplitSuffix()[1], '2');
  // The inode number takes body bytes 8 to 11 and so overwrites the split suffix at 8 and 9. An
  // item can hold only one of the two.
  e.SetLiloConfInode(0x0A0B0C0D);
  EXPECT_EQ(e.sealBody[8], 0x0D);
  EXPECT_EQ(e.sealBody[11], 0x0A);
  EXPECT_EQ(e.Slot(), 0);
  // The slot is the low five bits of flags, 0 to 31; the option bits above are masked off.
  e.flags = ITEM_DISABLED | 31;
  EXPECT_EQ(e.Slot(), 31);
  e.SetName(std::string_view("ABCDEFGHIJKLMNOPQ"));  // cut to the field
  EXPECT_EQ(e.NameText(), "ABCDEFGHIJKLMNO");
  // The explicit length keeps the zero byte inside the view. Without it the view would end at "AB"
  // and the cut would not be tested.
  e.SetName(std::string_view("AB\0CD", 5));  // cut at a zero byte, blank padded
  EXPECT_EQ(e.NameText(), "AB             ");
}

TEST(MenuBlock, EmptyBlockAndItemPlaces) {
  MENU_BLOCK m = MENU_BLOCK::Empty();
  // Four magic bytes, then a zero count and zero reserved bytes. Items start right after this
  // header, at byte 7.
  const std::array<std::uint8_t, 7> header = {0xB9, 0x17, 0x55, 0xEE, 0, 0, 0};
  EXPECT_TRUE(std::equal(header.begin(), header.end(), m.DiskBytes().begin()));
  EXPECT_TRUE(m.HasMagic());
  EXPECT_EQ(m.DiskBytes().size(), 1024u);

  m.SetItem(22, SampleItem());
  std::array<std::uint8_t, OSDB_ENTRY_SIZE> item{};
  SampleItem().Store(item);
  // Item 22 ends at byte 1018, inside the 1024 bytes that go to disk.
  EXPECT_TRUE(std::equal(item.begin(), item.end(), m.DiskBytes().begin() + 7 + 22 * 44));
  EXPECT_EQ(m.Item(22), SampleItem());
  // The accessor checks its index and throws instead of reaching past the array.
  EXPECT_THROW(m.Item(MENU_MEMORY_ITEMS), std::out_of_range);
}

// (1024 - 7) / 44 leaves room for 23 whole items, with five bytes over.
TEST(MenuBlock, HoldsAtMostTwentyThreeStoredItems) {
  EXPECT_EQ(MAX_STORED_ITEMS, 23u);
  MENU_BLOCK m = MENU_BLOCK::Empty();
  m.SetCount(22);
  EXPECT_TRUE(m.CanStoreAnother());
  m.SetCount(23);
  EXPECT_FALSE(m.CanStoreAnother());
}

// FromDisk takes any bytes as they are, even without the magic, so a caller has to ask HasMagic
// before relying on the contents. Bytes with no known meaning must come back unchanged when the
// block is written.
TEST(MenuBlock, DiskBytesRoundTripIncludingReservedAndUnused) {
  std::array<std::uint8_t, 1024> disk{};
  for (std::size_t i = 0; i < disk.size(); ++i) disk[i] = static_cast<std::uint8_t>(i * 13 + 1);
  MENU_BLOCK m = MENU_BLOCK::FromDisk(disk);
  EXPECT_TRUE(std::equal(disk.begin(), disk.end(), m.DiskBytes().begin()));
  EXPECT_FALSE(m.HasMagic());
}

HIDE_RECORD SampleRecord() {
  HIDE_RECORD r;
  // Slot 2 shifted to bit 27 is 0x10000000, and the low 27 bits of the id are 0x02345678. Together
  // they happen to equal the id again, so the golden bytes below begin 78 56 34 12.
  r.key = MakeItemKey(2, 0x12345678);
  r.start = 0x3F;
  r.primaryHide = 0x9A;
  r.logicalHide = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07};
  r.fingerprint = 0xCAFEBABE;
  r.nameHead = {'W', 'i', 'n', ' ', 'X', 'P', ' ', ' ', ' ', ' ', ' ', ' '};
  return r;
}

TEST(HideRecord, GoldenBytes) {
  std::array<std::uint8_t, HIDE_RECORD_SIZE> bytes{};
  SampleRecord().Store(bytes);
  // Key at 0, start at 4, the primary byte at 8, the logical bits at 9 to 15, fingerprint at 16
  // and the first 12 name characters at 20.
  const std::array<std::uint8_t, HIDE_RECORD_SIZE> expected = {
      0x78, 0x56, 0x34, 0x12, 0x3F, 0x00, 0x00, 0x00, 0x9A, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
      0xBE, 0xBA, 0xFE, 0xCA, 'W',  'i',  'n',  ' ',  'X',  'P',  ' ',  ' ',  ' ',  ' ',  ' ',  ' '};
  EXPECT_EQ(bytes, expected);
  EXPECT_EQ(HIDE_RECORD::Load(bytes), SampleRecord());
}

// A primary slot has two adjacent bits: 00 unhides, 01 hides and 10 leaves the partition
// unchanged. Zeros therefore mean "unhide", so a fresh record must not simply be zero-filled.
TEST(HideRecord, PrimaryAndLogicalStates) {
  HIDE_RECORD r;
  EXPECT_TRUE(r.HasNoEffect());
  for (unsigned slot = 0; slot < 4; ++slot) EXPECT_EQ(r.PrimaryState(slot), HideState::Unchanged);
  // Slot 0 uses bits 7 and 6, slot 3 bits 1 and 0.
  r.primaryHide = 0x40 | 0x20 | 0x01;  // slot 0 hide, slot 1 unchanged, slot 2 unhide, slot 3 hide
  EXPECT_EQ(r.PrimaryState(0), HideState::Hide);
  EXPECT_EQ(r.PrimaryState(1), HideState::Unchanged);
  EXPECT_EQ(r.PrimaryState(2), HideState::Unhide);
  EXPECT_EQ(r.PrimaryState(3), HideState::Hide);
  EXPECT_FALSE(r.HasNoEffect());
  r.SetPrimaryState(2, HideState::Unchanged);
  EXPECT_EQ(r.primaryHide, 0x40 | 0x20 | 0x08 | 0x01);

  // Logical n has its two bits apart, at n and n + 28, which fills the 56 bits of seven bytes for
  // 28 logicals. Both set means unchanged.
  HIDE_RECORD l;
  l.SetLogicalState(0, HideState::Hide);     // bit 0 cleared, bit 28 set
  l.SetLogicalState(27, HideState::Unhide);  // bits 27 and 55 cleared
  const std::array<std::uint8_t, 7> expected = {0xFE, 0xFF, 0xFF, 0xF7, 0xFF, 0xFF, 0x7F};
  EXPECT_EQ(l.logicalHide, expected);
  EXPECT_EQ(l.LogicalState(0), HideState::Hide);
  EXPECT_EQ(l.LogicalState(27), HideState::Unhide);
  EXPECT_EQ(l.LogicalState(1), HideState::Unchanged);
  // Without the range check, index 28 would fall on bit 28, the second bit of logical 0.
  EXPECT_THROW(l.LogicalState(28), std::out_of_range);
  l.SetLogicalState(0, HideState::Unchanged);  // bits 0 and 28 set again
  l.SetLogicalState(27, HideState::Unchanged);
  EXPECT_TRUE(l.HasNoEffect());
}

TEST(SettingsBlock, CreatedBlockGoldenBytes) {
  SETTINGS_BLOCK s = SETTINGS_BLOCK::Created(0x01020304);
  std::array<std::uint8_t, 32> expected{};
  // Magic, the given id in little-endian order, the hide count, the reserved word, and 0xFFFF as
  // the timeout, which stands for none.
  const std::array<std::uint8_t, 13> head = {0x1D, 0x7C, 0xAA, 0xFE, 0x04, 0x03, 0x02, 0x01, 0, 0, 0, 0xFF, 0xFF};
  std::copy(head.begin(), head.end(), expected.begin());
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), s.DiskBytes().begin()));
  EXPECT_TRUE(std::all_of(s.DiskBytes().begin() + 32, s.DiskBytes().end(), [](std::uint8_t b) { return b == 0; }));
  EXPECT_EQ(s.Timeout(), NO_TIMEOUT);
}

TEST(SettingsBlock, FieldsAndRecordPlaces) {
  std::array<std::uint8_t, 1024> disk{};
  // A nonzero fill shows which bytes the setters write and which they keep.
  disk.fill(0x77);
  SETTINGS_BLOCK s = SETTINGS_BLOCK::FromDisk(disk);
  s.SetHideCount(31);
  s.SetTimeout(183);
  s.SetDefaultKey(0x11223344);
  s.SetDefaultStart(0x55667788);
  // Zeroes the word at 13 and the dwords at 23 and 27, but not the reserved word at 9 or byte 31.
  s.ClearInstallReserved();
  s.SetRecord(30, SampleRecord());
  auto b = s.DiskBytes();
  EXPECT_EQ(b[8], 31);
  EXPECT_EQ(b[9], 0x77);  // the reserved word at 9 is kept
  EXPECT_EQ(platform::LoadLe16(b, 11), 183);
  EXPECT_EQ(platform::LoadLe16(b, 13), 0);
  EXPECT_EQ(platform::LoadLe32(b, 15), 0x11223344u);
  EXPECT_EQ(platform::LoadLe32(b, 19), 0x55667788u);
  EXPECT_EQ(platform::LoadLe32(b, 23), 0u);
  EXPECT_EQ(platform::LoadLe32(b, 27), 0u);
  EXPECT_EQ(b[31], 0x77);
  // The 31st record fills the block to its last byte.
  EXPECT_EQ(HIDE_RECORD::Load(b.subspan(32 + 30 * 32, 32)), SampleRecord());
  EXPECT_FALSE(s.CanStoreAnotherRecord());
  s.SetHideCount(30);
  EXPECT_TRUE(s.CanStoreAnotherRecord());
  EXPECT_EQ(MAX_STORED_HIDE_RECORDS, 31u);
}

// The key is the slot shifted left by 27, joined with the low 27 bits of the drive id. Slot 1
// gives 0x08000000 | 0x02345678 = 0x0A345678. The top five bits of the id are lost, so ids that
// differ only there share a key.
TEST(ItemKey, SlotAboveTheLowBitsOfTheDriveId) {
  struct Case {
    std::uint8_t slot;
    std::uint32_t driveId;
    std::uint32_t key;
  };
  const Case cases[] = {
      {0, 0x12345678, 0x02345678}, {1, 0x12345678, 0x0A345678}, {31, 0xFFFFFFFF, 0xFFFFFFFF},
      {3, 0, 0x18000000},          {0x23, 0x1, 0x18000001},  // flag bits above the slot do not leak into the key
  };
  // The braces turn the slot into an int, since a uint8_t would be printed as a character.
  for (const Case& c : cases) EXPECT_EQ(MakeItemKey(c.slot, c.driveId), c.key) << int{c.slot};
}

TEST(UseCounter, MagicAndCount) {
  Sector s{};
  s.fill(0x33);
  EXPECT_EQ(UseCountOf(s), 0);  // without the magic the count byte means nothing
  StoreUseCount(s, 7);
  // The magic fills bytes 8 to 11 and the count is byte 12; the bytes on both sides keep their
  // fill.
  const std::array<std::uint8_t, 5> expected = {0xA7, 0xAA, 0xEC, 0x12, 7};
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), s.begin() + 8));
  EXPECT_EQ(s[7], 0x33);
  EXPECT_EQ(s[13], 0x33);
  EXPECT_EQ(UseCountOf(s), 7);
}

TEST(Timeout, TicksAndSeconds) {
  struct Case {
    std::uint32_t seconds;
    std::uint16_t ticks;
  };
  // At about 18.2065 ticks a second, 10 seconds are 182.07 ticks, rounded up to 183. Rounding down
  // would give 182, which converts back to 9 seconds.
  const Case cases[] = {{0, 0}, {1, 19}, {10, 183}, {99, 1803}};
  for (const Case& c : cases) {
    EXPECT_EQ(TimeoutSecondsToTicks(c.seconds), c.ticks) << c.seconds;
    EXPECT_EQ(TimeoutTicksToSeconds(c.ticks), c.seconds) << c.ticks;
  }
  EXPECT_EQ(TimeoutTicksToSeconds(18), 0u);  // the fraction is dropped
  // A timeout too long for 16 bits neither wraps to a short one nor becomes "none".
  EXPECT_EQ(TimeoutSecondsToTicks(3600), 0xFFFE);
  EXPECT_EQ(TimeoutSecondsToTicks(3599), 65526);
}

}  // namespace
}  // namespace vtsetup
