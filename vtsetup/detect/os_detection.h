#pragma once
// Operating-system detection: for each partition of a known type the scan
// finds, the partition's boot sector gives its file system and a first guess
// of the system on it, which files in its root directory then confirm. Each
// confirmed system becomes a boot-menu candidate (a configuration) in its
// drive's array. The detection only reads.
//
// A damaged file system is "not recognised": every field used to find a
// sector is checked first, reads never leave the partition, and chains and
// directory walks are bounded by what the partition can hold.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "config_record.h"
#include "os_kind.h"
#include "partition_reader.h"
#include "partition_records.h"
#include "platform/core/bytes.h"

namespace vtsetup {

// Makes the ext2 check keep a LILO configuration beside a Linux one.
extern bool g_KeepLiloItem;

inline constexpr std::string_view BOOTSECT_OS_NAME = "OS in BOOTSECT ";

// Called by the scan for each partition of a known type other than extended
// and 0xCC entries of the master boot record.
void DetectPartitionOs(int d, PARTITION_ENTRY& record);
// Scans drive d (0-3), handing each partition to DetectPartitionOs.
void ScanDrive(int d);
void ScanAllDrives();

// The file system of a partition's boot sector with the size tests against
// the partition; may read the ext2 superblock. label receives the volume label.
std::uint8_t ClassifyFileSystem(const PartitionReader& partition, platform::ConstBytes bootSector,
                                std::array<char, VOLUME_LABEL_SIZE>& label);
// The same tests on a sector in memory, without size tests and without ext2.
std::uint8_t ClassifyBootSector(platform::ConstBytes bootSector, std::array<char, VOLUME_LABEL_SIZE>& label);
// Classification followed by the first-level guess; without a partition the
// sector is classified in memory (ClassifyBootSector).
struct BootSectorTest {
  std::uint8_t fsCode = FS_NONE;
  std::uint8_t kind = OS_UNKNOWN;
};
BootSectorTest TestOsByBootSector(const PartitionReader* partition, platform::ConstBytes bootSector,
                                  std::array<char, VOLUME_LABEL_SIZE>& label);
// The first-level guess of the system from signatures in the boot sector.
std::uint8_t TestOsByFileSystem(std::uint8_t fsCode, platform::ConstBytes bootSector);
// The pattern occurs at some offset 1 to 512 - n (offset 0 is not tried).
bool FindInBootSector(platform::ConstBytes bootSector, platform::ConstBytes pattern);
bool FindInBootSector(platform::ConstBytes bootSector, std::string_view pattern);

// A 32-byte directory entry of a FAT root directory.
struct FatDirEntry {
  std::array<std::uint8_t, 32> bytes{};
  std::uint32_t Size() const { return platform::LoadLe32(bytes, 0x1C); }
  std::uint16_t WriteDate() const { return platform::LoadLe16(bytes, 0x18); }
  std::uint32_t FirstCluster(bool fat32) const;
};
// The root directory of the FAT16 or FAT32 file system that bootSector
// describes, searched for the 11-character directory form of a name.
std::optional<FatDirEntry> FindFatRootFile(const PartitionReader& partition, platform::ConstBytes bootSector,
                                           std::uint8_t fsCode, std::string_view name11);

}  // namespace vtsetup
