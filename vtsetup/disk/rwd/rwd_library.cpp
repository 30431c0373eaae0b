// The disk-access library over the machine's BIOS disks. One source, built
// once per Windows family ("RWDNT.dll", "RWD95.dll"); both builds carry every
// export so that either can stand in for the other, and each reports the
// component versions of its own family.
//
// Only the calls the configurator makes do anything: drive parameters,
// absolute and drive-letter sector I/O, the drive letter of a partition, the
// version block and the initialisation. The media, lock, flush, CMOS, log
// and layout calls answer without touching any disk.

#include <algorithm>
#include <cstring>
#include <span>

#include "platform/core/bytes.h"
#include "platform/core/error.h"
#include "platform/disk.h"
#include "platform/module.h"
#include "rwd_abi.h"

#ifndef RWD_FAMILY_NT
#error "build with RWD_FAMILY_NT=1 (NT family) or RWD_FAMILY_NT=0 (9x family)"
#endif

namespace {

constexpr int kNotSupported = static_cast<int>(platform::ERROR_NOT_SUPPORTED);
constexpr std::uint32_t kFirstLetterIndex = 1;  // A:
constexpr std::uint32_t kLastLetterIndex = 26;  // Z:

// Turns a failed platform call into a result code. When the call left no error behind, the
// fallback stands in, so a failure does not come back as 0, which callers read as success; the
// fallback must therefore be non-zero.
int LastErrorOr(platform::ErrorCode fallback) {
  platform::ErrorCode code = platform::GetLastError();
  return static_cast<int>(code != platform::ERROR_SUCCESS ? code : fallback);
}

// The count is widened before the multiplication, so the byte size is worked out in size_t. The
// length is taken on trust from count: the caller's buffer must really hold count x 512 bytes.
platform::Bytes SectorBuffer(std::uint8_t* buffer, std::uint32_t count) {
  return platform::Bytes(buffer, std::size_t{count} * rwd::SECTOR_SIZE);
}

// Saturates instead of dropping the high bits: 0x100000005 becomes 0xFFFFFFFF, where a plain cast
// would give 5.
std::uint32_t Clamp32(std::uint64_t value) {
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(value, 0xFFFFFFFFu));
}

}  // namespace

// Ignores its arguments and sets nothing up; the other exports do not depend on it having run.
PLATFORM_MODULE_EXPORT int InitDLL(std::uint32_t, std::uint32_t, std::uint32_t) { return 1; }

PLATFORM_MODULE_EXPORT int CloseAll32() { return 0; }

PLATFORM_MODULE_EXPORT int GetDriveParameters32(std::uint32_t drive, std::uint8_t* geometry, std::uint32_t) {
  if (!geometry) return static_cast<int>(platform::ERROR_INVALID_PARAMETER);
  platform::Bytes record(geometry, rwd::GEOMETRY_SIZE);
  // Cleared before the query, so that a failed call leaves an all-zero record and not the data of
  // an earlier drive.
  std::fill(record.begin(), record.end(), 0);
  auto g = platform::GetDiskGeometry(drive);
  if (!g) return LastErrorOr(platform::ERROR_INVALID_DRIVE);
  platform::StoreLe32(record, rwd::geometry::TOTAL_SECTORS, Clamp32(g->totalSectors));
  platform::StoreLe32(record, rwd::geometry::TOTAL_SECTORS_HIGH, static_cast<std::uint32_t>(g->totalSectors >> 32));
  platform::StoreLe32(record, rwd::geometry::CYLINDERS, Clamp32(g->cylinders));
  platform::StoreLe32(record, rwd::geometry::HEADS, g->heads);
  platform::StoreLe32(record, rwd::geometry::SECTORS_PER_TRACK, g->sectorsPerTrack);
  // AbsRW32 picks the disk from this byte, so a record has to be filled here before it is used for
  // a transfer.
  record[rwd::geometry::DRIVE] = static_cast<std::uint8_t>(drive);
  record[rwd::geometry::FLAGS] = g->readOnly ? rwd::GEOMETRY_FLAG_READ_ONLY : 0;
  return rwd::RESULT_OK;
}

// No sector is held back in this library, as transfers go straight to the platform calls; a flush
// has nothing to write.
PLATFORM_MODULE_EXPORT int FlushAll32() { return 0; }
PLATFORM_MODULE_EXPORT int FlushLogicalDisk32(std::uint32_t) { return 0; }

PLATFORM_MODULE_EXPORT int SysRW32(std::uint32_t mode, std::uint32_t letterIndex, std::uint32_t lba,
                                   std::uint32_t count, std::uint8_t* buffer) {
  // A null buffer is accepted only with a count of 0, where no byte is transferred.
  if (letterIndex < kFirstLetterIndex || letterIndex > kLastLetterIndex || (!buffer && count))
    return static_cast<int>(platform::ERROR_INVALID_DRIVE);
  // Index 3 gives 'A' + 3 - 1 = 'C'.
  char letter = static_cast<char>('A' + letterIndex - kFirstLetterIndex);
  // Without this reset, a failure that sets no error would report whatever an earlier call had
  // left.
  platform::SetLastError(platform::ERROR_SUCCESS);
  bool ok = (mode & rwd::MODE_WRITE) ? platform::WriteVolumeSectors(letter, lba, count, SectorBuffer(buffer, count))
                                     : platform::ReadVolumeSectors(letter, lba, count, SectorBuffer(buffer, count));
  return ok ? rwd::RESULT_OK : LastErrorOr(platform::ERROR_GEN_FAILURE);
}

PLATFORM_MODULE_EXPORT int GetMedia32(std::uint32_t, std::uint8_t*) { return kNotSupported; }

// The target disk comes from the record's drive byte alone; its size and read-only flag are not
// checked here. Only bit 0 of mode chooses the direction, so a scan read (mode 2) runs as an
// ordinary read. Unlike in SysRW32, lba counts from the start of the disk, not of a volume.
PLATFORM_MODULE_EXPORT int AbsRW32(std::uint32_t mode, std::uint8_t* geometry, std::uint32_t lba, std::uint32_t count,
                                   std::uint8_t* buffer, std::uint32_t) {
  if (!geometry || (!buffer && count)) return static_cast<int>(platform::ERROR_INVALID_PARAMETER);
  unsigned drive = geometry[rwd::geometry::DRIVE];
  platform::SetLastError(platform::ERROR_SUCCESS);
  bool ok = (mode & rwd::MODE_WRITE) ? platform::WriteDiskSectors(drive, lba, count, SectorBuffer(buffer, count))
                                     : platform::ReadDiskSectors(drive, lba, count, SectorBuffer(buffer, count));
  return ok ? rwd::RESULT_OK : LastErrorOr(platform::ERROR_GEN_FAILURE);
}

PLATFORM_MODULE_EXPORT int IsMediaRemovable32(std::uint32_t) { return 0; }

PLATFORM_MODULE_EXPORT int GetDriveLetter32(std::uint32_t drive, std::uint32_t lba) {
  auto letter = platform::DriveLetterOfPartition(drive, lba);
  // The range check keeps the result within 1-26, so it cannot be mistaken for the 256 that means
  // no letter.
  if (!letter || *letter < 'A' || *letter > 'Z') return rwd::NO_DRIVE_LETTER;
  return *letter - 'A' + static_cast<int>(kFirstLetterIndex);
}

PLATFORM_MODULE_EXPORT int LockLogicalDisk32(std::uint32_t, std::uint32_t) { return kNotSupported; }
// The buffer is left untouched, so a caller must look at the result before using its contents.
PLATFORM_MODULE_EXPORT int GetCMOS32(std::uint8_t*, std::uint32_t) { return kNotSupported; }
PLATFORM_MODULE_EXPORT int SetCMOS32(const std::uint8_t*, std::uint32_t) { return kNotSupported; }
PLATFORM_MODULE_EXPORT int IsDiskLocked32(std::uint32_t) { return 0; }

// Returns 1 once the block is filled and 0 for a null block, the reverse of the transfers, where 0
// is success. The block must have room for 52 bytes.
PLATFORM_MODULE_EXPORT int GetDLLVersion(std::uint8_t* block) {
  if (!block) return 0;
  platform::Bytes versions(block, rwd::VERSION_BLOCK_SIZE);
  std::fill(versions.begin(), versions.end(), 0);
#if RWD_FAMILY_NT
  // The other family's fields stay zero: this build sets offsets 28 and 32 and leaves 20, 24 and
  // 36 empty, so a check of the wrong family's fields fails.
  for (std::size_t off : rwd::VERSION_FIELDS_NT) platform::StoreLe32(versions, off, rwd::COMPONENT_VERSION);
#else
  for (std::size_t off : rwd::VERSION_FIELDS_9X) platform::StoreLe32(versions, off, rwd::COMPONENT_VERSION);
#endif
  return 1;
}

PLATFORM_MODULE_EXPORT int EnableLog() { return 0; }
PLATFORM_MODULE_EXPORT int DisableLog() { return 0; }
PLATFORM_MODULE_EXPORT int IsLogEnabled() { return 0; }
PLATFORM_MODULE_EXPORT int GetHDDDescription32(std::uint32_t, char*, std::uint32_t) { return kNotSupported; }

// Binding stops at the first missing name, so these stubs must stay exported under exactly these
// names although they do no work.
PLATFORM_MODULE_EXPORT int NotifyDismount(std::uint32_t) { return kNotSupported; }
PLATFORM_MODULE_EXPORT int NotifyMount(std::uint32_t) { return kNotSupported; }
PLATFORM_MODULE_EXPORT int ActFSDriver(std::uint32_t) { return kNotSupported; }
PLATFORM_MODULE_EXPORT int ntSetDriveLayOut(std::uint32_t, const std::uint8_t*, std::uint32_t) { return kNotSupported; }
PLATFORM_MODULE_EXPORT int ntGetDriveLayOut(std::uint32_t, std::uint8_t*, std::uint32_t) { return kNotSupported; }
PLATFORM_MODULE_EXPORT int ntGetSystemPartition(std::uint8_t*, std::uint32_t) { return kNotSupported; }
