#pragma once
// Preparing a drive for the installation of a new operating system: which
// partitions suit the system the user chose, the partition table edit that
// makes the target the partition that boots, the one-shot boot from floppy of
// the first drive, and the restart.
//
// Sector 0 is written only after it was read, every write is read back, and
// the restart is asked for only when what was written is on the disk. A type
// gains or loses its "hidden" bit only when it has a hidden form, so that the
// partitions of other systems (Linux, swap, EFI) keep their types.
#include <cstdint>

#include "drive_block.h"
#include "partition_scan.h"

namespace vtsetup {

// The operating systems of the wizard's list, as its item data.
enum NEW_OS_CHOICE : int {
  NEW_OS_WIN95 = 0,
  NEW_OS_WIN95_OSR2 = 1,
  NEW_OS_WIN98 = 2,
  NEW_OS_WINME = 3,
  NEW_OS_WINNT = 4,
  NEW_OS_WIN2000 = 5,
  NEW_OS_OS2_WARP = 6,
  NEW_OS_LINUX = 7,
  NEW_OS_OTHER = 8,
  NEW_OS_WINXP = 9,
};

// The older systems cannot boot from past the first 8 GB.
inline constexpr std::uint64_t NEW_OS_BOOT_LIMIT = 16777216;

// Whether entry `e` of the partition list of present drive d may take the
// system (Linux is installed without a target: no entry suits it).
bool SuitsNewOs(int choice, int d, const PARTITION_ENTRY& e);

// 0x01, 0x04, 0x06, 0x07, 0x0B, 0x0C, 0x0E and their hidden forms.
bool HasHiddenForm(std::uint8_t type);

// The drive's layout beside its table: the swap slot and the 0xCC slot of
// the scan (NO_SLOT when none), and its geometry for the CHS fields.
struct TableContext {
  std::uint8_t swapSlot = NO_SLOT;
  std::uint8_t ccSlot = NO_SLOT;
  std::uint32_t heads = 0;
  std::uint32_t sectorsPerTrack = 0;
};

// Rewrites the partition table of sector 0 so that `target` boots. False, with
// the sector unchanged, when the table cannot be changed soundly: a target of
// the swap chain that does not lie between the 0xCC entry's start and the swap
// entry's start, or a geometry without heads or sectors.
bool EditPartitionTable(Sector& sector, const PARTITION_ENTRY& target, const TableContext& context);

// Sets the one-shot boot from floppy in the option word of drive 0's master
// boot record, read and written back at once; the drive block takes the
// written sector and the bit. False when drive 0 is absent, carries no
// Vantor on the disk, or the sector could not be read or written intact.
bool SetFloppyOnce();

// Rewrites sector 0 of the target's drive for the target (none: the table
// stays as it is) and then asks the machine to restart. False, with nothing
// asked, when the sector could not be read, edited or written intact, or when
// the restart was refused.
bool PrepareAndReboot(const PARTITION_ENTRY* target);

}  // namespace vtsetup
