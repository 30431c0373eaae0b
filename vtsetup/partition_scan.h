#pragma once
// The partition scan: the partition table of each BIOS drive 0x80-0x83 and
// the chains of extended boot records behind it, recorded per drive as
// PARTITION_ENTRYs with a fingerprint of the layout. Every partition of a
// known type is handed to the operating-system detection.
//
// Everything here comes from a disk and may be damaged or hostile: the list
// never takes more than its 31 records, a chain never visits an extended boot
// record twice nor more than 64 of them on a drive, and sector numbers are
// added in 64 bits so that one that would pass 2^32 - 1 is refused instead of
// wrapping round to the start of the disk.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <set>

#include "platform/core/bytes.h"

namespace vtsetup {

inline constexpr std::size_t BIOS_DRIVE_COUNT = 4;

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
inline constexpr unsigned MAX_EXTENDED_RECORDS = 64;
inline constexpr std::uint8_t NO_SLOT = 0xFF;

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

extern std::array<PartitionList, BIOS_DRIVE_COUNT> g_Partitions;
extern std::array<std::uint32_t, BIOS_DRIVE_COUNT> g_LayoutFingerprint;
extern std::array<std::uint8_t, BIOS_DRIVE_COUNT> g_CcSlot;    // master-boot-record slot of the first 0xCC entry
extern std::array<std::uint8_t, BIOS_DRIVE_COUNT> g_SwapSlot;  // the slot that starts where it ends

// Types after bit 4 is cleared, so that hidden types count as their visible ones.
bool IsKnownPartitionType(std::uint8_t type);
inline std::uint8_t VisibleType(std::uint8_t type) { return static_cast<std::uint8_t>(type & ~0x10); }
inline bool IsExtendedType(std::uint8_t visibleType) { return visibleType == 0x05 || visibleType == 0x0F; }
inline constexpr std::uint8_t SWAP_CHAIN_TYPE = 0xCC;

// Called for each partition of a known type, with its record in the list.
using PartitionDetector = std::function<void(int drive, PARTITION_ENTRY& record)>;

void ScanAllDrives();
// Scans drive d (0-3), handing partitions to DetectPartitionOs.
void ScanDrive(int d);
// The same with another detector (the benchmark scans without detection).
void ScanDrive(int d, const PartitionDetector& detect);
// Sets g_CcSlot[d] and g_SwapSlot[d] from a master boot record.
void FindSwapSlot(int d, platform::ConstBytes mbr);
// rotate-right-by-1(fingerprint + start) in 32 bits.
std::uint32_t NextFingerprint(std::uint32_t fingerprint, std::uint32_t start);

// The read path of the scan and the detection: one parameter block per call.
struct DISK_IO_BLOCK {
  std::uint8_t drive = 0;  // index 0-3
  std::uint8_t command = 0;
  std::uint32_t lba = 0;
  std::uint16_t count = 0;
  std::uint8_t* buffer = nullptr;  // count x 512 bytes
};
inline constexpr std::uint8_t DISK_IO_READ = 2;

bool ReadSectors(int d, std::uint32_t lba, std::uint16_t count, platform::Bytes buffer);
int DiskIoBridge(const DISK_IO_BLOCK& block);

// Tests and tools read from images in memory instead of the disk-access
// layer; an empty source restores DiskIoBridge.
using SectorSource = std::function<bool(int d, std::uint32_t lba, std::uint16_t count, platform::Bytes buffer)>;
void SetSectorSource(SectorSource source);

// One drive's scan in progress.
class DriveScan {
 public:
  DriveScan(int d, const PartitionDetector& detect);
  void Run();
  // Records the logical partitions of the chain whose first extended boot
  // record lies at `start`; base is the start of the entry that opened it.
  void WalkExtendedChain(std::uint64_t start, std::uint64_t base);

 private:
  bool PrepareRecord(std::uint32_t tableLba, std::uint8_t slot, std::uint8_t ordinal, const PartitionTableEntry& entry);

  int d_;
  const PartitionDetector& detect_;
  PartitionList& list_;
  std::uint32_t fingerprint_ = 0;
  std::uint8_t chainCounter_ = FIRST_ORDINAL - 1;
  bool swapChain_ = false;
  unsigned extendedReads_ = 0;
  std::set<std::uint64_t> visited_;
};

}  // namespace vtsetup
