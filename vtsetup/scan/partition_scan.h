#pragma once
// The partition scan: the partition table of each BIOS drive 0x80-0x83 and
// the chains of extended boot records behind it, recorded per drive as
// PARTITION_ENTRYs with a fingerprint of the layout. Every partition of a
// known type is handed to a detector, which the operating-system detection
// supplies.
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

#include "disk_access.h"
#include "partition_records.h"
#include "platform/core/bytes.h"

namespace vtsetup {

inline constexpr unsigned MAX_EXTENDED_RECORDS = 64;
inline constexpr std::uint8_t NO_SLOT = 0xFF;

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

// Scans drive d (0-3), handing each partition of a known type to `detect`:
// the operating-system detection (os_detection.h), or none at all in the
// benchmark.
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
