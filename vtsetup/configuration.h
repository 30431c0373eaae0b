#pragma once
// Configurations: the boot-menu candidates of each drive. A configuration is
// a stored menu item (its first 44 bytes, OSDB_ENTRY) with what the program
// knows of it beside: the drive it is on, the partition it came from, the file
// system of the sector it boots and the volume label. The detection fills the
// per-drive arrays; the drive blocks and the lists read them.

#include <array>
#include <cstddef>
#include <cstdint>

#include "partition_scan.h"
#include "vantor_area.h"

namespace vtsetup {

inline constexpr std::size_t VOLUME_LABEL_SIZE = 11;
inline constexpr std::size_t MAX_CONFIGS_PER_DRIVE = 64;

struct OSDB_ENTRY_EX : OSDB_ENTRY {
  std::uint8_t drive = 0;                       // BIOS drive index 0-3
  PARTITION_ENTRY* partitionRecord = nullptr;   // the partition's record in g_Partitions
  std::uint8_t fsCode = 0;                      // 0: the partition record's fsCode holds
  std::array<char, VOLUME_LABEL_SIZE> label{};  // not terminated

  OSDB_ENTRY& Stored() { return *this; }
  const OSDB_ENTRY& Stored() const { return *this; }
  // The file system of the sector the configuration boots.
  std::uint8_t FileSystem() const { return fsCode != 0 || !partitionRecord ? fsCode : partitionRecord->fsCode; }
};

// Per drive: the configurations from the start of the array; g_ConfigEnd[d]
// is the position after the last one.
extern std::array<std::array<OSDB_ENTRY_EX, MAX_CONFIGS_PER_DRIVE>, BIOS_DRIVE_COUNT> g_Configs;
extern std::array<std::size_t, BIOS_DRIVE_COUNT> g_ConfigEnd;

}  // namespace vtsetup
