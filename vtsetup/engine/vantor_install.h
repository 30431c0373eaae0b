#pragma once
// Putting the Vantor loader and boot program on a drive, refreshing the
// fields the loader reads, the use counter shared by several installations,
// giving a drive its old master boot record back, and wiping a drive's menu
// and settings.
//
// The master boot record is always the last sector written, and only after
// every sector it depends on was written and read back intact; before it is
// written, the drive's LBA 0 must still be what the block read, so that a
// partition table changed by another program is never put back to an old one.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "drive_block.h"
#include "install_images.h"

namespace vtsetup {

// Results of InstallVantor.
inline constexpr int INSTALL_FAILED = 0;  // input file missing or short, a transfer failed, drive absent
inline constexpr int INSTALL_DONE = 1;
inline constexpr int INSTALL_OLD_VERSION = 2;   // an older boot selector is in the master boot record
inline constexpr int INSTALL_EZDRIVE = 3;       // EZDrive is on the drive
inline constexpr int INSTALL_FOREIGN_DATA = 4;  // the first track holds another program's data

int InstallVantor(DRIVE_BLOCK& block);
// 1 restored / 0 refused or not written.
int RestoreOldMbr(DRIVE_BLOCK& block);
// The result of the last sector transfer (0 when the count was written).
int IncrementUseCount(DRIVE_BLOCK& block);
int DecrementUseCount(DRIVE_BLOCK& block);
// False when the drive could not be cleared (refused or not verified); the
// block is read again from the disk either way.
bool ClearConfiguration(DRIVE_BLOCK& block);
// Whether clearing the drive matters: it may be written, or it holds a boot
// menu or hide records of ours. A drive that is only read and holds neither
// is simply left alone.
bool HasSomethingToClear(const DRIVE_BLOCK& block);
// False when some drive for which clearing matters could not be cleared.
bool ClearAllConfigurations();

// Menu, stored boot sectors and settings of every present drive, after the
// hide records that change nothing are dropped. False when some drive could
// not be written completely (refused or not verified).
bool WriteConfiguration();

// What a save writes: the configuration of every present drive
// (WriteConfiguration's sectors), then on each drive that carries Vantor the
// fields its loader reads (InstallVantor's refresh). Element d tells whether
// drive d got all of it.
std::array<bool, BIOS_DRIVE_COUNT> WriteAllDrives();
// Save: WriteAllDrives, false when some changes made since the last save did
// not reach their drive, or a write to a drive that may be written went
// wrong. A drive that is never written and holds no such changes is left
// alone without failing the save.
bool SaveAllDrives();

}  // namespace vtsetup
