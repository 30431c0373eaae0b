#pragma once
// The configurations: the boot-menu candidates of each drive, as the
// detection finds them and as the merge with the drive's stored menu items
// leaves them. The lists show them and the editing works on them.

#include <array>
#include <cstddef>
#include <cstdint>

#include "disk_access.h"
#include "partition_records.h"
#include "vantor_area.h"

namespace vtsetup {

inline constexpr std::size_t VOLUME_LABEL_SIZE = 11;

// One boot-menu candidate; its first 44 bytes are the stored menu item.
struct OSDB_ENTRY_EX : OSDB_ENTRY {
  std::uint8_t drive = 0;                      // BIOS drive index 0-3
  PARTITION_ENTRY* partitionRecord = nullptr;  // the partition's record in g_Partitions
  // File system of the sector the configuration boots: set for BOOTSECT.DOS
  // configurations (and by the merge); 0 for the others, whose file system is
  // partitionRecord's.
  std::uint8_t fsCode = 0;
  std::array<char, VOLUME_LABEL_SIZE> label{};  // not terminated
};

inline constexpr std::size_t MAX_CONFIGS_PER_DRIVE = 64;
extern std::array<std::array<OSDB_ENTRY_EX, MAX_CONFIGS_PER_DRIVE>, BIOS_DRIVE_COUNT> g_Configs;
// The place after the last configuration of each drive.
extern std::array<std::size_t, BIOS_DRIVE_COUNT> g_ConfigEnd;

}  // namespace vtsetup
