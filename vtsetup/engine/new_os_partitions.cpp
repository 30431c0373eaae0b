#include "new_os_partitions.h"

#include <algorithm>
#include <array>

#include "os_kind.h"
#include "platform/shell.h"
#include "vantor_area.h"
#include "vantor_install.h"

namespace vtsetup {

namespace {

constexpr std::uint8_t kHiddenBit = 0x10;
constexpr std::uint8_t kActive = 0x80;
constexpr std::uint8_t kInactive = 0x00;
constexpr std::array<std::uint8_t, 7> kTypesWithHiddenForm = {0x01, 0x04, 0x06, 0x07, 0x0B, 0x0C, 0x0E};
// The CHS fields hold cylinders 0-1023 only.
constexpr std::uint64_t kChsCylinders = 1024;

enum class Entries { PrimaryOrSwapChain, Primary, Every };

constexpr unsigned Fs(FS_CODE code) { return 1u << code; }
constexpr unsigned kAnyFileSystem = 0;

struct FilterRow {
  int choice;
  unsigned fileSystems;  // Fs() bits, kAnyFileSystem for any
  bool belowBootLimit;
  bool firstDriveOnly;
  Entries entries;
};

// Linux has no row: it is installed without a target partition.
constexpr FilterRow kFilter[] = {
    {NEW_OS_WIN95, Fs(FS_FAT16), true, true, Entries::PrimaryOrSwapChain},
    {NEW_OS_WIN95_OSR2, Fs(FS_FAT16) | Fs(FS_FAT32), true, true, Entries::PrimaryOrSwapChain},
    {NEW_OS_WIN98, Fs(FS_FAT16) | Fs(FS_FAT32), true, true, Entries::PrimaryOrSwapChain},
    {NEW_OS_WINME, Fs(FS_FAT16) | Fs(FS_FAT32), true, true, Entries::PrimaryOrSwapChain},
    {NEW_OS_WINNT, Fs(FS_FAT16) | Fs(FS_NTFS), true, true, Entries::Primary},
    {NEW_OS_WIN2000, Fs(FS_NTFS) | Fs(FS_FAT16) | Fs(FS_FAT32), false, true, Entries::Primary},
    {NEW_OS_WINXP, Fs(FS_NTFS) | Fs(FS_FAT16) | Fs(FS_FAT32), false, true, Entries::Primary},
    {NEW_OS_OS2_WARP, Fs(FS_FAT16) | Fs(FS_HPFS), false, true, Entries::Primary},
    {NEW_OS_OTHER, kAnyFileSystem, false, false, Entries::Every},
};

std::uint8_t HiddenForm(std::uint8_t type) {
  return HasHiddenForm(type) ? static_cast<std::uint8_t>(type | kHiddenBit) : type;
}
std::uint8_t VisibleForm(std::uint8_t type) {
  return HasHiddenForm(type) ? static_cast<std::uint8_t>(type & ~kHiddenBit) : type;
}

using Table = std::array<PartitionTableEntry, 4>;

Table LoadTable(const Sector& sector) {
  Table table;
  for (unsigned i = 0; i < table.size(); ++i) table[i] = TableEntryOf(sector, i);
  return table;
}

void StoreTable(Sector& sector, const Table& table) {
  for (unsigned i = 0; i < table.size(); ++i)
    table[i].Store(platform::Slice(platform::Bytes(sector), PARTITION_TABLE_OFFSET + i * PARTITION_TABLE_ENTRY_SIZE,
                                   PARTITION_TABLE_ENTRY_SIZE));
}

// Every entry inactive and hidden where it can be, so that only the one made
// active afterwards is seen by the system being installed.
void HideAll(Table& table) {
  for (PartitionTableEntry& e : table) {
    e.bootFlag = kInactive;
    e.type = HiddenForm(e.type);
  }
}

void MakeBoot(PartitionTableEntry& e) {
  e.type = VisibleForm(e.type);
  e.bootFlag = kActive;
}

void SetChsStart(PartitionTableEntry& e, std::uint32_t start, const TableContext& context) {
  std::uint64_t cylinder = start / (std::uint64_t{context.heads} * context.sectorsPerTrack);
  if (cylinder >= kChsCylinders) return;
  std::uint32_t sector = start % context.sectorsPerTrack + 1;
  e.chsStart[0] = static_cast<std::uint8_t>((start / context.sectorsPerTrack) % context.heads);
  e.chsStart[1] = static_cast<std::uint8_t>(sector | ((cylinder >> 8) & 0x03) << 6);
  e.chsStart[2] = static_cast<std::uint8_t>(cylinder & 0xFF);
}

// The swap entry moves down to start at the target, which is then booted from
// that slot; the 0xCC entry ends where the target begins.
bool MapIntoSwapSlot(Table& table, const PARTITION_ENTRY& target, const TableContext& context) {
  bool haveSwap = context.swapSlot < table.size();
  bool haveCc = haveSwap && context.ccSlot < table.size() && context.ccSlot != context.swapSlot;
  if (haveCc) {
    const PartitionTableEntry& cc = table[context.ccSlot];
    const PartitionTableEntry& swap = table[context.swapSlot];
    std::uint32_t start = target.entry.start;
    // Outside that range the sizes below would wrap round and describe
    // partitions that overlap or run off the disk.
    if (start < cc.start || start > swap.start) return false;
    if (std::uint64_t{swap.size} + (swap.start - start) > 0xFFFFFFFFu) return false;
    if (context.heads == 0 || context.sectorsPerTrack == 0) return false;
  }
  HideAll(table);
  if (!haveSwap) return true;
  PartitionTableEntry& swap = table[context.swapSlot];
  MakeBoot(swap);
  if (!haveCc) return true;
  PartitionTableEntry& cc = table[context.ccSlot];
  std::uint32_t start = target.entry.start;
  swap.type = VisibleForm(target.entry.type);
  swap.size += swap.start - start;
  swap.start = start;
  cc.size = start - cc.start;
  SetChsStart(swap, start, context);
  return true;
}

// A logical partition outside the swap chain boots through the active entry:
// one that is active stays so and is made visible, or else the first real
// partition becomes active.
void BootThroughActiveEntry(Table& table) {
  bool active = false;
  for (PartitionTableEntry& e : table) {
    if (e.bootFlag != kActive) continue;
    e.type = VisibleForm(e.type);
    active = true;
  }
  if (active) return;
  for (PartitionTableEntry& e : table) {
    if (e.type == 0x00 || e.type == 0x05 || e.type == 0x0F) continue;
    MakeBoot(e);
    return;
  }
}

bool RewriteTableFor(const PARTITION_ENTRY& target) {
  if (target.drive >= g_DriveBlocks.size()) return false;
  DRIVE_BLOCK& block = g_DriveBlocks[target.drive];
  Sector sector{};
  if (ReadAreaSectors(block, MBR_SECTOR, 1, sector) != RWD_SUCCESS) return false;
  TableContext context{.swapSlot = g_SwapSlot[target.drive],
                       .ccSlot = g_CcSlot[target.drive],
                       .heads = block.geometry.Heads(),
                       .sectorsPerTrack = block.geometry.SectorsPerTrack()};
  if (!EditPartitionTable(sector, target, context)) return false;
  if (WriteAreaSectors(block, MBR_SECTOR, 1, sector) != RWD_SUCCESS) return false;
  // A later save rewrites the master boot record from the block: it must not
  // bring the old table back.
  block.mbr = sector;
  return true;
}

}  // namespace

bool HasHiddenForm(std::uint8_t type) {
  std::uint8_t visible = VisibleType(type);
  return std::find(kTypesWithHiddenForm.begin(), kTypesWithHiddenForm.end(), visible) != kTypesWithHiddenForm.end();
}

bool SuitsNewOs(int choice, int d, const PARTITION_ENTRY& e) {
  const FilterRow* row = nullptr;
  for (const FilterRow& r : kFilter)
    if (r.choice == choice) row = &r;
  if (row == nullptr) return false;
  if (row->firstDriveOnly && d != 0) return false;
  if (row->fileSystems != kAnyFileSystem && (e.fsCode >= 32 || (row->fileSystems & (1u << e.fsCode)) == 0))
    return false;
  if (row->belowBootLimit && std::uint64_t{e.entry.start} + e.entry.size >= NEW_OS_BOOT_LIMIT) return false;
  switch (row->entries) {
    case Entries::PrimaryOrSwapChain: return !e.IsLogical() || e.InSwapChain();
    case Entries::Primary: return !e.IsLogical();
    case Entries::Every: return true;
  }
  return false;
}

bool EditPartitionTable(Sector& sector, const PARTITION_ENTRY& target, const TableContext& context) {
  Table table = LoadTable(sector);
  if (!target.IsLogical()) {
    if (target.slot >= table.size()) return false;
    HideAll(table);
    MakeBoot(table[target.slot]);
  } else if (target.InSwapChain()) {
    if (!MapIntoSwapSlot(table, target, context)) return false;
  } else {
    BootThroughActiveEntry(table);
  }
  StoreTable(sector, table);
  return true;
}

bool SetFloppyOnce() {
  DRIVE_BLOCK& block = g_DriveBlocks[0];
  Sector sector{};
  if (ReadAreaSectors(block, MBR_SECTOR, 1, sector) != RWD_SUCCESS) return false;
  // The option word is Vantor's only where Vantor is; elsewhere these bytes
  // belong to another loader.
  MbrVantorFields fields = MbrVantorFields::Load(sector);
  if (fields.magic != VT_MBR_MAGIC || CodeChecksumOf(sector) != fields.codeChecksum) return false;
  fields.options = static_cast<std::uint16_t>(fields.options | OPT_FLOPPY_ONCE);
  fields.Store(sector);
  if (WriteAreaSectors(block, MBR_SECTOR, 1, sector) != RWD_SUCCESS) return false;
  // A later save writes the option word from the block: the bit must be there.
  block.mbr = sector;
  for (DriveBlockValues* values : {&block.Working(), &block.undo, &block.saved})
    values->options = static_cast<std::uint16_t>(values->options | OPT_FLOPPY_ONCE);
  return true;
}

bool PrepareAndReboot(const PARTITION_ENTRY* target) {
  if (target != nullptr && !RewriteTableFor(*target)) return false;
  return platform::shell::RestartTaken(platform::shell::RestartComputer());
}

}  // namespace vtsetup
