#pragma once
// The records of the partition scan: the 16-byte entries of a partition
// table as they stand on disk, and the 25-byte PARTITION_ENTRY kept for each
// partition found, in a list of fixed size per drive.

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/core/bytes.h"

namespace vtsetup {

// One 16-byte entry of a partition table, as on disk.
struct PartitionTableEntry {
  std::uint8_t bootFlag = 0;
  std::array<std::uint8_t, 3> chsStart{};  // head, sector | cylinder bits 8-9 << 6, cylinder bits 0-7
  std::uint8_t type = 0;
  std::array<std::uint8_t, 3> chsEnd{};
  std::uint32_t start = 0;
  std::uint32_t size = 0;

  static PartitionTableEntry Load(platform::ConstBytes bytes);
  void Store(platform::Bytes bytes) const;
  bool operator==(const PartitionTableEntry&) const = default;
};
inline constexpr std::size_t PARTITION_TABLE_OFFSET = 0x1BE;
inline constexpr std::size_t PARTITION_TABLE_ENTRY_SIZE = 16;
// The entry at table position 0-3 of a master or extended boot record.
PartitionTableEntry TableEntryOf(platform::ConstBytes sector, unsigned position);

// The records are packed, 25 bytes each, because the lists are fixed-size byte areas.
inline constexpr std::size_t PARTITION_ENTRY_SIZE = 25;
inline constexpr std::uint8_t LOGICAL_SLOT = 0x80;
inline constexpr std::uint8_t SWAP_CHAIN_SLOT = 0x40;
inline constexpr std::uint8_t FIRST_ORDINAL = 0x80;

struct PARTITION_ENTRY {
  std::uint32_t tableLba = 0;  // 0 for the master boot record, else the extended boot record
  std::uint8_t slot = 0;       // primary 0-3; logical 0x80 + position (+ 0x40 in a type-0xCC chain)
  std::uint8_t fsCode = 0;     // set by the detection
  std::uint8_t ordinal = 0;    // logical: 0x80 + number of its extended boot record along the chain
  PartitionTableEntry entry;   // start made absolute
  std::uint8_t drive = 0;      // kept by the scan for the partition lists
  std::uint8_t hideState = 0;  // kept by the scan for the hide-flag editors

  static PARTITION_ENTRY Load(platform::ConstBytes bytes);
  void Store(platform::Bytes bytes) const;
  bool operator==(const PARTITION_ENTRY&) const = default;
  bool IsLogical() const { return (slot & LOGICAL_SLOT) != 0; }
  bool InSwapChain() const { return (slot & SWAP_CHAIN_SLOT) != 0; }
};

inline constexpr std::size_t PARTITION_LIST_SIZE = 800;
inline constexpr std::size_t MAX_PARTITION_RECORDS = 31;
inline constexpr std::uint32_t PARTITION_LIST_END = 0xFFFFFFFF;

// A drive's records in scan order.
class PartitionList {
 public:
  std::size_t Count() const { return count_; }
  bool Full() const { return count_ == records_.size(); }
  PARTITION_ENTRY& operator[](std::size_t i) { return records_.at(i); }
  const PARTITION_ENTRY& operator[](std::size_t i) const { return records_.at(i); }
  PARTITION_ENTRY* begin() { return records_.data(); }
  PARTITION_ENTRY* end() { return records_.data() + count_; }
  const PARTITION_ENTRY* begin() const { return records_.data(); }
  const PARTITION_ENTRY* end() const { return records_.data() + count_; }

  // The place of the next record; its drive and hideState are left as they were.
  PARTITION_ENTRY& Next() { return records_.at(count_); }
  void Commit() { ++count_; }
  void Clear() { count_ = 0; }

  // The list as its fixed byte area: the records, then the end mark.
  std::array<std::uint8_t, PARTITION_LIST_SIZE> ToArea() const;

 private:
  std::array<PARTITION_ENTRY, MAX_PARTITION_RECORDS> records_{};
  std::size_t count_ = 0;
};

}  // namespace vtsetup
