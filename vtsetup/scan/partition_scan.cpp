/*
 * Scans a drive's master boot record and the extended chains it opens, leaving the partitions, a
 * layout fingerprint and the swap slots in per-drive globals. ScanDrive builds a fresh DriveScan,
 * so read counts and visited sectors start anew; Run goes through the four primary entries and
 * calls WalkExtendedChain, which recurses from link to link. PrepareRecord fills a record in
 * place, the detector may complete it, and Commit adds it to the list. Sectors come through
 * ReadSectors, from an installed source or DiskIoBridge.
 */
#include "partition_scan.h"

#include <algorithm>
#include <bit>

#include "disk_access.h"
#include "scan_log.h"
#include "vantor_area.h"

namespace vtsetup {

using platform::Bytes;
using platform::ConstBytes;

std::array<PartitionList, BIOS_DRIVE_COUNT> g_Partitions;
std::array<std::uint32_t, BIOS_DRIVE_COUNT> g_LayoutFingerprint{};
std::array<std::uint8_t, BIOS_DRIVE_COUNT> g_CcSlot{NO_SLOT, NO_SLOT, NO_SLOT, NO_SLOT};
std::array<std::uint8_t, BIOS_DRIVE_COUNT> g_SwapSlot{NO_SLOT, NO_SLOT, NO_SLOT, NO_SLOT};

namespace {

SectorSource g_SectorSource;

constexpr std::uint64_t kSectorNumberLimit = std::uint64_t{1} << 32;

// Values here need bit 4 clear, because the lookup clears it first: type 0x1B is sought as 0x0B.
constexpr std::array<std::uint8_t, 11> kKnownTypes = {0x01, 0x04, 0x05, 0x06, 0x07, 0x0B, 0x0C, 0x0E, 0x0F, 0x83, 0xCC};

}  // namespace

bool IsKnownPartitionType(std::uint8_t type) {
  std::uint8_t t = VisibleType(type);
  return std::find(kKnownTypes.begin(), kKnownTypes.end(), t) != kKnownTypes.end();
}

std::uint32_t NextFingerprint(std::uint32_t fingerprint, std::uint32_t start) {
  // The rotation makes the order of partitions count: from 0, starts 2 then 4 give 0x80000002,
  // while 4 then 2 give 2.
  return std::rotr(static_cast<std::uint32_t>(fingerprint + start), 1);
}

// ---------------------------------------------------------------------------
// Read path

void SetSectorSource(SectorSource source) { g_SectorSource = std::move(source); }

// Returns 0 on success, the value ReadSectors tests for. A drive without geometry and a command
// other than DISK_IO_READ both give 1.
int DiskIoBridge(const DISK_IO_BLOCK& block) {
  DRIVE_GEOMETRY geometry;
  if (GetDriveGeometry(FIRST_BIOS_DRIVE | block.drive, geometry) != RWD_SUCCESS) return 1;
  if (block.command != DISK_IO_READ) return 1;
  Bytes buffer(block.buffer, std::size_t{block.count} * SECTOR_SIZE);
  return ReadWriteSectors(MODE_SCAN_READ, geometry, block.lba, block.count, buffer);
}

bool ReadSectors(int d, std::uint32_t lba, std::uint16_t count, Bytes buffer) {
  Bytes target = platform::Slice(buffer, 0, std::size_t{count} * SECTOR_SIZE);
  if (g_SectorSource) return g_SectorSource(d, lba, count, target);
  DISK_IO_BLOCK block;
  block.drive = static_cast<std::uint8_t>(d);
  block.command = DISK_IO_READ;
  block.lba = lba;
  block.count = count;
  block.buffer = target.data();
  return DiskIoBridge(block) == 0;
}

// ---------------------------------------------------------------------------
// The scan

void FindSwapSlot(int d, ConstBytes mbr) {
  for (unsigned slot = 0; slot < 4; ++slot) {
    PartitionTableEntry cc = TableEntryOf(mbr, slot);
    if (cc.type != SWAP_CHAIN_TYPE) continue;
    g_CcSlot[d] = static_cast<std::uint8_t>(slot);
    // A 0xCC entry with start 1000 and size 500 makes the slot that starts at 1500 the swap slot.
    // Without a match g_SwapSlot keeps its old value, so Run resets it before the call.
    std::uint64_t end = std::uint64_t{cc.start} + cc.size;
    for (unsigned other = 0; other < 4; ++other) {
      PartitionTableEntry e = TableEntryOf(mbr, other);
      if (e.type != 0 && e.start == end) {
        g_SwapSlot[d] = static_cast<std::uint8_t>(other);
        break;
      }
    }
    return;
  }
}

DriveScan::DriveScan(int d, const PartitionDetector& detect)
    : d_(d), detect_(detect), list_(g_Partitions.at(static_cast<std::size_t>(d))) {}

// Fills the free record without taking it: until Commit, the next call overwrites it, so empty and
// extended entries add nothing to the list. False means the list is full.
bool DriveScan::PrepareRecord(std::uint32_t tableLba, std::uint8_t slot, std::uint8_t ordinal,
                              const PartitionTableEntry& entry) {
  if (list_.Full()) return false;
  PARTITION_ENTRY& r = list_.Next();
  r.tableLba = tableLba;
  r.slot = slot;
  r.fsCode = 0;
  r.ordinal = ordinal;
  r.entry = entry;
  return true;
}

void DriveScan::Run() {
  list_.Clear();
  g_LayoutFingerprint[d_] = 0;
  // A swap chain found by an earlier scan may be gone; its slot must not hide
  // the partition that is there now.
  g_CcSlot[d_] = NO_SLOT;
  g_SwapSlot[d_] = NO_SLOT;

  std::array<std::uint8_t, SECTOR_SIZE> mbr{};
  if (!ReadSectors(d_, MBR_SECTOR, 1, mbr) || !HasBootSignature(mbr)) return;
  // The master boot record is not an extended boot record, whatever a link says.
  visited_.insert(MBR_SECTOR);
  LogMbrBanner();
  LogMbr(mbr, d_);

  FindSwapSlot(d_, mbr);

  bool extendedFollowed = false;
  for (unsigned slot = 0; slot < 4; ++slot) {
    PartitionTableEntry entry = TableEntryOf(mbr, slot);
    if (slot == g_SwapSlot[d_]) continue;
    // Empty entries count too, with whatever start they hold. The swap slot was skipped above, so
    // it has neither a record nor a share in the fingerprint.
    fingerprint_ = NextFingerprint(fingerprint_, entry.start);
    if (!PrepareRecord(0, static_cast<std::uint8_t>(slot), 0, entry)) continue;
    std::uint8_t t = VisibleType(entry.type);
    if (t == 0) continue;
    if (!IsKnownPartitionType(t)) {
      list_.Commit();
    } else if (IsExtendedType(t)) {
      if (extendedFollowed) continue;
      extendedFollowed = true;
      // One below the first number, since the walk increments the counter before using it.
      chainCounter_ = FIRST_ORDINAL - 1;
      swapChain_ = false;
      WalkExtendedChain(entry.start, entry.start);
    } else if (t == SWAP_CHAIN_TYPE) {
      chainCounter_ = FIRST_ORDINAL - 1;
      swapChain_ = true;
      WalkExtendedChain(entry.start, entry.start);
    } else {
      detect_(d_, list_.Next());
      list_.Commit();
    }
  }
  g_LayoutFingerprint[d_] = fingerprint_;
}

void DriveScan::WalkExtendedChain(std::uint64_t start, std::uint64_t base) {
  if (start >= kSectorNumberLimit || list_.Full()) return;
  // Both limits span the whole drive, not one chain, and a record uses up its turn even if its
  // read or signature check then fails.
  if (extendedReads_ >= MAX_EXTENDED_RECORDS || !visited_.insert(start).second) return;
  ++extendedReads_;
  auto lba = static_cast<std::uint32_t>(start);

  std::array<std::uint8_t, SECTOR_SIZE> sector{};
  if (!ReadSectors(d_, lba, 1, sector) || !HasBootSignature(sector)) return;
  LogEprBanner();
  LogMbr(sector, d_);
  ++chainCounter_;
  // Both entries of one record carry its number, also when a link comes first.
  std::uint8_t ordinal = chainCounter_;

  for (unsigned i = 0; i < 2; ++i) {
    PartitionTableEntry entry = TableEntryOf(sector, i);
    std::uint8_t t = VisibleType(entry.type);
    if (t == 0) continue;
    if (IsExtendedType(t)) {
      // Links count from the chain's base, partitions from their own record: with base 1000, a
      // link of 4000 leads to sector 5000, and a partition with start 63 in that record lies at
      // 5063.
      WalkExtendedChain(base + entry.start, base);
      continue;
    }
    std::uint64_t absolute = start + entry.start;
    if (absolute >= kSectorNumberLimit) continue;
    entry.start = static_cast<std::uint32_t>(absolute);
    auto slot = static_cast<std::uint8_t>(LOGICAL_SLOT + i + (swapChain_ ? SWAP_CHAIN_SLOT : 0));
    if (!PrepareRecord(lba, slot, ordinal, entry)) return;
    if (IsKnownPartitionType(t)) detect_(d_, list_.Next());
    fingerprint_ = NextFingerprint(fingerprint_, entry.start);
    list_.Commit();
  }
}

void ScanDrive(int d, const PartitionDetector& detect) {
  DriveScan scan(d, detect);
  scan.Run();
}

}  // namespace vtsetup
