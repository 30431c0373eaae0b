/*
 * Serves the disk layer's library calls from disk images in memory. Creating the singleton
 * installs a module loader and loads the library through it, after which the layer finds its
 * functions by name in FuzzModule. Geometry queries and sector transfers then pass through
 * g_Library to Parameters and Transact, which look the drive up in one map. For each input a
 * target calls Clear() and then Add(), since images and scan results otherwise carry over.
 */
#include "vt_memory_disks.h"

#include <map>
#include <memory>
#include <string>

#include "config_merge.h"
#include "disk_access.h"
#include "drive_block.h"
#include "fuzz_support.h"
#include "os_detection.h"
#include "partition_scan.h"
#include "rwd/rwd_abi.h"

namespace fuzz {
namespace {

// The exports are plain functions without an object argument, so this pointer is their only way to
// the disks.
MemoryDiskLibrary* g_Library = nullptr;
constexpr int kSectorNotFound = 27;
constexpr int kInvalidDrive = 15;

int FuzzInitDLL(std::uint32_t, std::uint32_t, std::uint32_t) { return 1; }
int FuzzGetDriveParameters32(std::uint32_t drive, std::uint8_t* geometry, std::uint32_t) {
  return g_Library->Parameters(drive, geometry);
}
// The drive number comes out of the geometry block, where Parameters stored it, so a caller passes
// a block that was filled for the drive it means.
int FuzzAbsRW32(std::uint32_t mode, std::uint8_t* geometry, std::uint32_t lba, std::uint32_t count,
                std::uint8_t* buffer, std::uint32_t) {
  return g_Library->Transact(mode, geometry[rwd::geometry::DRIVE], lba, count, buffer);
}
int FuzzGetDLLVersion(std::uint8_t* block) {
  platform::Bytes b(block, rwd::VERSION_BLOCK_SIZE);
  for (std::size_t off : rwd::VERSION_FIELDS_NT) platform::StoreLe32(b, off, rwd::COMPONENT_VERSION);
  return 1;
}
// Partitions of memory disks have no drive letters.
int FuzzGetDriveLetter32(std::uint32_t, std::uint32_t) { return rwd::NO_DRIVE_LETTER; }

// Every other export does nothing and succeeds; each is called through its
// own type, as the layer calls it.
template <class F>
struct Idle;
// Takes the function pointer type apart so that Call has exactly that signature; calling a
// function through a different type would be undefined behavior.
template <class... A>
struct Idle<int (*)(A...)> {
  static int Call(A...) { return 0; }
};
template <class F>
void* IdleExport() {
  return reinterpret_cast<void*>(&Idle<F>::Call);
}

class FuzzModule : public vtsetup::DiskModule {
 public:
  void* Export(std::string_view name) override {
    // The transparent comparison lets find() take the string_view without building a string. A
    // name that is not in the table gives null.
    static const std::map<std::string, void*, std::less<>> exports = {
        {"InitDLL", reinterpret_cast<void*>(&FuzzInitDLL)},
        {"GetDriveParameters32", reinterpret_cast<void*>(&FuzzGetDriveParameters32)},
        {"AbsRW32", reinterpret_cast<void*>(&FuzzAbsRW32)},
        {"GetDLLVersion", reinterpret_cast<void*>(&FuzzGetDLLVersion)},
        {"GetDriveLetter32", reinterpret_cast<void*>(&FuzzGetDriveLetter32)},
        {"CloseAll32", IdleExport<rwd::CloseAll32_t>()},
        {"FlushAll32", IdleExport<rwd::FlushAll32_t>()},
        {"FlushLogicalDisk32", IdleExport<rwd::FlushLogicalDisk32_t>()},
        {"SysRW32", IdleExport<rwd::SysRW32_t>()},
        {"GetMedia32", IdleExport<rwd::GetMedia32_t>()},
        {"IsMediaRemovable32", IdleExport<rwd::IsMediaRemovable32_t>()},
        {"LockLogicalDisk32", IdleExport<rwd::LockLogicalDisk32_t>()},
        {"GetCMOS32", IdleExport<rwd::GetCMOS32_t>()},
        {"SetCMOS32", IdleExport<rwd::SetCMOS32_t>()},
        {"IsDiskLocked32", IdleExport<rwd::IsDiskLocked32_t>()},
        {"EnableLog", IdleExport<rwd::EnableLog_t>()},
        {"DisableLog", IdleExport<rwd::DisableLog_t>()},
        {"IsLogEnabled", IdleExport<rwd::IsLogEnabled_t>()},
        {"GetHDDDescription32", IdleExport<rwd::GetHDDDescription32_t>()},
        {"NotifyDismount", IdleExport<rwd::NotifyDismount_t>()},
        {"NotifyMount", IdleExport<rwd::NotifyMount_t>()},
        {"ActFSDriver", IdleExport<rwd::ActFSDriver_t>()},
        {"ntSetDriveLayOut", IdleExport<rwd::ntSetDriveLayOut_t>()},
        {"ntGetDriveLayOut", IdleExport<rwd::ntGetDriveLayOut_t>()},
        {"ntGetSystemPartition", IdleExport<rwd::ntGetSystemPartition_t>()},
    };
    auto it = exports.find(name);
    return it != exports.end() ? it->second : nullptr;
  }
};

}  // namespace

MemoryDiskLibrary& MemoryDiskLibrary::Instance() {
  static MemoryDiskLibrary* library = new MemoryDiskLibrary;
  return *library;
}

// The order matters: g_Library is set before a loaded export can use it, the machine exists before
// the load, and the message handler and module loader are in place when LoadDiskLibrary runs.
MemoryDiskLibrary::MemoryDiskLibrary() {
  g_Library = this;
  FuzzMachine::Instance();
  vtsetup::ForgetPlatformCode();
  vtsetup::SetDiskMessageHandler([](const vtsetup::DiskMessage&) {});
  vtsetup::SetDiskModuleLoader(
      [](std::string_view) -> std::unique_ptr<vtsetup::DiskModule> { return std::make_unique<FuzzModule>(); });
  if (vtsetup::LoadDiskLibrary() != vtsetup::RWD_SUCCESS) Violation("the memory disk library does not load");
}

// The program keeps what it read in globals, so dropping the images alone would let one input's
// partitions show up in the next, and a failure could not be repeated from its input.
void MemoryDiskLibrary::Clear() {
  disks_.clear();
  vtsetup::ResetDriveBlocks();
  for (auto& list : vtsetup::g_Partitions) list.Clear();
  vtsetup::g_ConfigEnd = {};
  vtsetup::g_KeepLiloItem = false;
}

// Adding a drive again replaces its image. The map's nodes do not move, so the returned reference
// survives adding other drives and ends with Clear().
vtsetup::fixtures::DiskImage& MemoryDiskLibrary::Add(int d, std::uint64_t sectors, unsigned sectorsPerTrack) {
  return disks_.insert_or_assign(d, Drive{vtsetup::fixtures::DiskImage(sectors, 255, sectorsPerTrack), sectorsPerTrack})
      .first->second.image;
}

int MemoryDiskLibrary::Parameters(unsigned drive, std::uint8_t* geometry) {
  // Drive 0x80 is key 0 and 0x81 is key 1; a number below 0x80 turns negative and finds no disk.
  auto it = disks_.find(static_cast<int>(drive) - 0x80);
  if (it == disks_.end()) return kInvalidDrive;
  platform::Bytes g(geometry, rwd::GEOMETRY_SIZE);
  std::uint64_t total = it->second.image.TotalSectors();
  platform::StoreLe32(g, rwd::geometry::TOTAL_SECTORS, static_cast<std::uint32_t>(total));
  platform::StoreLe32(g, rwd::geometry::HEADS, 255);
  platform::StoreLe32(g, rwd::geometry::SECTORS_PER_TRACK, it->second.sectorsPerTrack);
  // Only whole cylinders count: 40000 sectors at 255 * 63 = 16065 each give 2, while the total
  // above still includes the remaining 7870.
  platform::StoreLe32(g, rwd::geometry::CYLINDERS,
                      static_cast<std::uint32_t>(total / (255 * it->second.sectorsPerTrack)));
  g[rwd::geometry::DRIVE] = static_cast<std::uint8_t>(drive);
  return 0;
}

int MemoryDiskLibrary::Transact(std::uint32_t mode, unsigned drive, std::uint32_t lba, std::uint32_t count,
                                std::uint8_t* buffer) {
  auto it = disks_.find(static_cast<int>(drive) - 0x80);
  if (it == disks_.end()) return kInvalidDrive;
  vtsetup::fixtures::DiskImage& image = it->second.image;
  // The sum is made in 64 bits, since 0xFFFFFFFF + 1 would wrap to 0 and pass. On 20000 sectors,
  // LBA 19999 with a count of 1 passes and with 2 is refused before any sector moves.
  if (std::uint64_t{lba} + count > image.TotalSectors()) return kSectorNotFound;
  bool write = (mode & rwd::MODE_WRITE) != 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    // The buffer must hold count * 512 bytes; the index is widened first so that the offset is not
    // computed in 32 bits.
    platform::Bytes sector(buffer + std::size_t{i} * 512, 512);
    if (write) {
      image.WriteBytes(lba + i, sector);
    } else {
      auto bytes = image.ReadSector(lba + i);
      std::copy(bytes.begin(), bytes.end(), sector.begin());
    }
  }
  return 0;
}

}  // namespace fuzz
