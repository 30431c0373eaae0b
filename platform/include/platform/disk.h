#pragma once
// BIOS hard disks 0x80-0x83 of the emulated machine: sector reads and writes
// at any LBA, the geometry, and the drive letters the machine gives to
// partitions. Each disk is an image file or a block device named in the
// machine description:
//
//   [disks]   0x80=images/disk0.img
//             0x81=/dev/sdb, readonly
//             0x82=images/old.img, heads=16, sectors=32
//   [drives]  D=partition:0x80:63      (BIOS disk, start LBA of the partition)
//
// Options after the path, separated by commas: "readonly" (writes fail with
// ERROR_WRITE_PROTECT; an image that cannot be opened for writing is read-only
// too), "heads=N" (1-255, default 255) and "sectors=N" (sectors per track,
// 1-63, default 63). The cylinder count follows from the size.
//
// A disk is opened on first use and kept open until the machine is replaced
// or ResetDisks() is called. Failures set the last error: ERROR_INVALID_DRIVE
// for a disk the machine does not have, ERROR_NOT_READY when its image cannot
// be opened, ERROR_BAD_FORMAT for a description that cannot be read,
// ERROR_SECTOR_NOT_FOUND for sectors past the end (also past the end of an
// image file cut short while the disk is open: a write never grows the file),
// ERROR_WRITE_PROTECT, ERROR_READ_FAULT / ERROR_WRITE_FAULT for a failed transfer.

#include <cstdint>
#include <optional>

#include "platform/core/bytes.h"

namespace platform {

inline constexpr unsigned FIRST_BIOS_DISK = 0x80;
inline constexpr unsigned BIOS_DISK_COUNT = 4;
inline constexpr std::uint32_t DISK_SECTOR_SIZE = 512;
inline constexpr std::uint32_t DEFAULT_DISK_HEADS = 255;
inline constexpr std::uint32_t DEFAULT_DISK_SECTORS_PER_TRACK = 63;

struct DiskGeometry {
  std::uint64_t totalSectors = 0;
  std::uint64_t cylinders = 0;
  std::uint32_t heads = DEFAULT_DISK_HEADS;
  std::uint32_t sectorsPerTrack = DEFAULT_DISK_SECTORS_PER_TRACK;
  bool readOnly = false;
};

std::optional<DiskGeometry> GetDiskGeometry(unsigned biosDrive);
// buffer / data hold at least count x 512 bytes; all sectors or none are transferred.
bool ReadDiskSectors(unsigned biosDrive, std::uint64_t lba, std::uint32_t count, Bytes buffer);
bool WriteDiskSectors(unsigned biosDrive, std::uint64_t lba, std::uint32_t count, ConstBytes data);

// Drive letters given to partitions ("partition:" drives of the machine). The
// files layer opens files on those that hold a FAT12/16 file system (others
// give ERROR_UNRECOGNIZED_MEDIA).
struct PartitionLocation {
  unsigned biosDrive = 0;
  std::uint64_t startLba = 0;
};
std::optional<PartitionLocation> PartitionOfDriveLetter(char letter);
// The first letter ('C'..'Z', also 'A'/'B' if the machine says so) of the partition starting at startLba.
std::optional<char> DriveLetterOfPartition(unsigned biosDrive, std::uint64_t startLba);
// Sectors of a lettered partition; lba counts from the partition's first sector.
bool ReadVolumeSectors(char letter, std::uint64_t lba, std::uint32_t count, Bytes buffer);
bool WriteVolumeSectors(char letter, std::uint64_t lba, std::uint32_t count, ConstBytes data);

// What went to a disk since the last reset, for tools and benchmarks.
struct DiskCounters {
  std::uint64_t reads = 0;
  std::uint64_t sectorsRead = 0;
  std::uint64_t writes = 0;
  std::uint64_t sectorsWritten = 0;
};
DiskCounters GetDiskCounters(unsigned biosDrive);
void ResetDiskCounters();

// Closes every open disk; the next access opens it again from the machine description.
void ResetDisks();

}  // namespace platform
