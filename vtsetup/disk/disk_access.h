#pragma once
// The disk-access layer: every sector the configurator reads or writes goes
// through here. The layer does no disk access of its own; it loads the
// disk-access library of the running Windows family, binds its exports by name
// and forwards to them, adding the platform code, a geometry cache, chunking
// of large transfers and an aligned bounce buffer.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/core/bytes.h"
#include "platform/machine.h"
#include "rwd/rwd_abi.h"

namespace vtsetup {

// Result codes of the layer; any other non-zero value is the library's own.
inline constexpr int RWD_SUCCESS = 0;
inline constexpr int RWD_BAD_DRIVE = 1;     // drive number outside 0x80-0xFF
inline constexpr int RWD_NO_MEMORY = 26;    // no aligned buffer
inline constexpr int RWD_BIND_FAILED = 66;  // binding, initialisation or version failure
inline constexpr int RWD_NOT_LOADED = 148;  // unknown platform or the library could not be loaded
// Refusals of the layer that never reach the library.
inline constexpr int RWD_DRIVE_UNUSABLE = 21;  // a read of the drive failed earlier in this run
inline constexpr int RWD_OUT_OF_RANGE = 87;    // the sectors run past LBA 2^32 - 1

inline constexpr unsigned FIRST_BIOS_DRIVE = 0x80;
// The BIOS drives the configurator works with: 0x80-0x83.
inline constexpr std::size_t BIOS_DRIVE_COUNT = 4;
inline constexpr std::size_t GEOMETRY_CACHE_SLOTS = 128;
// Large transfers are cut into library calls of at most this many sectors (1 MB).
inline constexpr std::uint32_t TRANSFER_CHUNK_SECTORS = 2048;

// Reads of the partition scan and the detection; all other reads use 0, writes 1.
inline constexpr int MODE_READ = 0;
inline constexpr int MODE_WRITE = 1;
inline constexpr int MODE_SCAN_READ = 2;

class DRIVE_GEOMETRY {
 public:
  std::uint32_t TotalSectors() const { return platform::LoadLe32(bytes, rwd::geometry::TOTAL_SECTORS); }
  // With the high half the library keeps for disks of 2 TB and more.
  std::uint64_t TotalSectors64() const {
    return std::uint64_t{platform::LoadLe32(bytes, rwd::geometry::TOTAL_SECTORS_HIGH)} << 32 | TotalSectors();
  }
  bool IsReadOnly() const { return (Flags() & rwd::GEOMETRY_FLAG_READ_ONLY) != 0; }
  std::uint32_t Cylinders() const { return platform::LoadLe32(bytes, rwd::geometry::CYLINDERS); }
  std::uint32_t Heads() const { return platform::LoadLe32(bytes, rwd::geometry::HEADS); }
  std::uint32_t SectorsPerTrack() const { return platform::LoadLe32(bytes, rwd::geometry::SECTORS_PER_TRACK); }
  std::uint8_t Drive() const { return bytes[rwd::geometry::DRIVE]; }
  std::uint8_t Flags() const { return bytes[rwd::geometry::FLAGS]; }
  std::uint8_t* Data() { return bytes.data(); }
  bool operator==(const DRIVE_GEOMETRY&) const = default;

  std::array<std::uint8_t, rwd::GEOMETRY_SIZE> bytes{};
};

// Set when the library of the NT family was loaded.
extern bool g_IsNt;

// 1 when the machine is a server product, else 0.
int GetNtProductType();
// The platform code of the running system, computed once (0 = unknown, not kept).
int GetPlatformCode();
// The code for a given system: 1-3 for the 9x family, 4-9 for NT 3.x-5.1.
int PlatformCodeFor(const platform::OsInfo& os, bool serverProduct);
// Forgets the kept code, so that a test machine of another system is seen.
void ForgetPlatformCode();

// What the layer shows. The caption is empty where the system's default
// caption stands; every message of the layer carries the error icon and OK.
struct DiskMessage {
  std::string text;
  std::string caption;
};
using DiskMessageHandler = std::function<void(const DiskMessage&)>;
// The application routes the layer's messages into its message boxes; without
// a handler they go to the standard error stream. An empty handler restores that.
void SetDiskMessageHandler(DiskMessageHandler handler);
inline constexpr std::string_view DISK_ERROR_CAPTION = "Rwdlib.dll";
void ShowDiskError(std::string_view text);

// A loaded library, as the layer sees it: exports by name.
class DiskModule {
 public:
  virtual ~DiskModule() = default;
  virtual void* Export(std::string_view name) = 0;
};
// Opens a library by file name without extension ("RWDNT"); nullptr on failure.
using DiskModuleLoader = std::function<std::unique_ptr<DiskModule>(std::string_view name)>;
// The default loads the module from the program folder; tests put libraries
// of their own in its place. An empty loader restores the default.
void SetDiskModuleLoader(DiskModuleLoader loader);
std::unique_ptr<DiskModule> LoadDiskModuleFromProgramFolder(std::string_view name);

struct DiskFunctionSlot {
  void** slot;
  std::string_view name;
};
// 1 bound / 0 failed: the first missing name is shown and stops the binding.
int BindDiskFunctions(const DiskFunctionSlot* table, std::size_t count);
// 0 / 66: the component versions in the 52-byte block must all be 8.
int CheckComponentVersions(std::span<std::uint8_t, rwd::VERSION_BLOCK_SIZE> record);

int LoadDiskLibrary();
void UnloadDiskLibrary();
bool IsDiskLibraryLoaded();

// The geometry of a BIOS drive, asked of the library once per run.
int GetDriveGeometry(unsigned drive, DRIVE_GEOMETRY& out);
// Whether every read of the drive has succeeded so far this run. A drive
// whose read failed is not written again: what the program holds of it may
// not be what is on it.
bool IsDriveUsable(unsigned drive);
// Why a drive is not usable: no read failed, a read failed, or the first read
// that failed asked for sectors past the end of the disk (a partition table
// that names them).
enum class DriveReadFailure { None, Failed, PastEnd };
DriveReadFailure ReadFailureOf(unsigned drive);
// How many writes to the drive the library has reported done in this process,
// so that a caller can tell which drives an operation changed.
std::uint64_t WritesDone(unsigned drive);

// Sector transfer of `count` sectors at `lba`; buffer must hold count x 512 bytes.
int ReadWriteSectors(int mode, DRIVE_GEOMETRY& geometry, std::uint32_t lba, std::uint32_t count,
                     platform::Bytes buffer);
int TransferSectors(int mode, DRIVE_GEOMETRY& geometry, std::uint32_t lba, std::uint32_t count, platform::Bytes buffer);
// Sectors of a volume by drive letter (3 = C:); lba counts from the volume's first sector.
int LogicalDriveIo(int mode, int letterIndex, std::uint32_t lba, std::uint32_t count, platform::Bytes buffer);
// 3-26 for the letter C-Z of the partition starting at lba, 256 for none.
int PartitionLetterNt(unsigned drive, std::uint32_t lba);

}  // namespace vtsetup
