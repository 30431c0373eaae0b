/*
 * Converts partition table entries and scan records between structs and packed bytes, and lays out
 * a drive's list as one area. Load and Store cut their bytes to the record size first and share
 * the offsets below, so a layout change is made once for both directions. A scan record leaves the
 * 16 bytes of its nested entry to PartitionTableEntry. ToArea stores the records one after another
 * and then closes the list.
 */
#include "partition_records.h"

#include <algorithm>

namespace vtsetup {

using platform::Bytes;
using platform::ConstBytes;

namespace {

namespace entry_field {
constexpr std::size_t BOOT_FLAG = 0;
constexpr std::size_t CHS_START = 1;
constexpr std::size_t TYPE = 4;
constexpr std::size_t CHS_END = 5;
constexpr std::size_t START = 8;
constexpr std::size_t SIZE = 12;
}  // namespace entry_field

namespace record_field {
constexpr std::size_t TABLE_LBA = 0;
constexpr std::size_t SLOT = 4;
constexpr std::size_t FS_CODE = 5;
constexpr std::size_t ORDINAL = 6;
// The entry takes bytes 7 to 22, which puts DRIVE at 23.
constexpr std::size_t ENTRY = 7;
constexpr std::size_t DRIVE = 23;
constexpr std::size_t HIDE_STATE = 24;
}  // namespace record_field

}  // namespace

PartitionTableEntry PartitionTableEntry::Load(ConstBytes bytes) {
  ConstBytes b = platform::Slice(bytes, 0, PARTITION_TABLE_ENTRY_SIZE);
  PartitionTableEntry e;
  e.bootFlag = b[entry_field::BOOT_FLAG];
  std::copy_n(b.begin() + entry_field::CHS_START, 3, e.chsStart.begin());
  e.type = b[entry_field::TYPE];
  std::copy_n(b.begin() + entry_field::CHS_END, 3, e.chsEnd.begin());
  e.start = platform::LoadLe32(b, entry_field::START);
  e.size = platform::LoadLe32(b, entry_field::SIZE);
  return e;
}

void PartitionTableEntry::Store(Bytes bytes) const {
  Bytes b = platform::Slice(bytes, 0, PARTITION_TABLE_ENTRY_SIZE);
  b[entry_field::BOOT_FLAG] = bootFlag;
  std::copy(chsStart.begin(), chsStart.end(), b.begin() + entry_field::CHS_START);
  b[entry_field::TYPE] = type;
  std::copy(chsEnd.begin(), chsEnd.end(), b.begin() + entry_field::CHS_END);
  platform::StoreLe32(b, entry_field::START, start);
  platform::StoreLe32(b, entry_field::SIZE, size);
}

// Position 1 is read from 0x1CE; position 3 ends at 0x1FD, just before the boot signature, so a
// larger position would decode bytes that are no entry. The start is given as the table has it,
// not yet absolute.
PartitionTableEntry TableEntryOf(ConstBytes sector, unsigned position) {
  return PartitionTableEntry::Load(platform::Slice(
      sector, PARTITION_TABLE_OFFSET + position * PARTITION_TABLE_ENTRY_SIZE, PARTITION_TABLE_ENTRY_SIZE));
}

PARTITION_ENTRY PARTITION_ENTRY::Load(ConstBytes bytes) {
  ConstBytes b = platform::Slice(bytes, 0, PARTITION_ENTRY_SIZE);
  PARTITION_ENTRY r;
  r.tableLba = platform::LoadLe32(b, record_field::TABLE_LBA);
  r.slot = b[record_field::SLOT];
  r.fsCode = b[record_field::FS_CODE];
  r.ordinal = b[record_field::ORDINAL];
  r.entry = PartitionTableEntry::Load(platform::Slice(b, record_field::ENTRY, PARTITION_TABLE_ENTRY_SIZE));
  r.drive = b[record_field::DRIVE];
  r.hideState = b[record_field::HIDE_STATE];
  return r;
}

void PARTITION_ENTRY::Store(Bytes bytes) const {
  Bytes b = platform::Slice(bytes, 0, PARTITION_ENTRY_SIZE);
  platform::StoreLe32(b, record_field::TABLE_LBA, tableLba);
  b[record_field::SLOT] = slot;
  b[record_field::FS_CODE] = fsCode;
  b[record_field::ORDINAL] = ordinal;
  entry.Store(platform::Slice(b, record_field::ENTRY, PARTITION_TABLE_ENTRY_SIZE));
  b[record_field::DRIVE] = drive;
  b[record_field::HIDE_STATE] = hideState;
}

// A full list takes 31 x 25 = 775 bytes and the mark four more, which fits the 800; a 32nd record
// would fill the area and leave no room for the mark. Bytes behind the mark are zero.
std::array<std::uint8_t, PARTITION_LIST_SIZE> PartitionList::ToArea() const {
  std::array<std::uint8_t, PARTITION_LIST_SIZE> area{};
  for (std::size_t i = 0; i < count_; ++i)
    records_[i].Store(platform::Slice(Bytes(area), i * PARTITION_ENTRY_SIZE, PARTITION_ENTRY_SIZE));
  // The mark stands where the next record's tableLba would, so a reader must test that dword
  // before decoding a record. An empty list has it at byte 0.
  platform::StoreLe32(area, count_ * PARTITION_ENTRY_SIZE, PARTITION_LIST_END);
  return area;
}

}  // namespace vtsetup
