/*
 * Stands in for the disk-access DLL with disks held in memory, so that disk code under test runs
 * against images and injected faults. The constructor installs a module loader whose exports are
 * plain functions; these forward through one global pointer to the live MemoryDisks object.
 * Parameter queries and sector transfers then end in Parameters and Transact, which answer from
 * the shared drive map and fault sets. Each transfer is logged, and WrittenSectors reads that log
 * back.
 */
#include "memory_disks.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "disk_access.h"
#include "platform/machine.h"

namespace vtsetup::testing {
namespace {

// The exports are bare function pointers with no object argument, so they reach the disks through
// this. It holds one object at a time and must be set before a drive call arrives.
MemoryDisks* g_Disks = nullptr;
constexpr int kSectorNotFound = 27;
constexpr int kWriteFault = 29;
constexpr int kReadFault = 30;
constexpr int kInvalidDrive = 15;
constexpr int kWriteProtect = 19;

extern "C" {
int MemInitDLL(std::uint32_t, std::uint32_t, std::uint32_t) { return 1; }
int MemNothing() { return 0; }
int MemGetDriveParameters32(std::uint32_t drive, std::uint8_t* geometry, std::uint32_t) {
  return g_Disks->Parameters(drive, geometry);
}
int MemAbsRW32(std::uint32_t mode, std::uint8_t* geometry, std::uint32_t lba, std::uint32_t count, std::uint8_t* buffer,
               std::uint32_t) {
  return g_Disks->Transact(mode, geometry[rwd::geometry::DRIVE], lba, count, buffer);
}
int MemGetDLLVersion(std::uint8_t* block) {
  platform::Bytes b(block, rwd::VERSION_BLOCK_SIZE);
  for (std::size_t off : rwd::VERSION_FIELDS_NT) platform::StoreLe32(b, off, rwd::COMPONENT_VERSION);
  return 1;
}
}

class MemoryModule : public DiskModule {
 public:
  void* Export(std::string_view name) override {
    static const std::map<std::string, void*, std::less<>> special = {
        {"InitDLL", reinterpret_cast<void*>(&MemInitDLL)},
        {"GetDriveParameters32", reinterpret_cast<void*>(&MemGetDriveParameters32)},
        {"AbsRW32", reinterpret_cast<void*>(&MemAbsRW32)},
        {"GetDLLVersion", reinterpret_cast<void*>(&MemGetDLLVersion)},
    };
    auto it = special.find(name);
    // An unlisted name gets a stub returning 0, so a lookup here never yields null.
    return it != special.end() ? it->second : reinterpret_cast<void*>(&MemNothing);
  }
};

}  // namespace

MemoryDisks::MemoryDisks(const std::filesystem::path& folder) {
  // Set before LoadDiskLibrary below, so that exports called from then on find the object.
  g_Disks = this;
  platform::Machine::LoadFromText("[os]\nfamily=NT\nversion=5.1\n", folder);
  ForgetPlatformCode();
  SetDiskMessageHandler([](const DiskMessage& m) { ADD_FAILURE() << "disk message: " << m.text; });
  SetDiskModuleLoader([](std::string_view) -> std::unique_ptr<DiskModule> { return std::make_unique<MemoryModule>(); });
  EXPECT_EQ(LoadDiskLibrary(), RWD_SUCCESS);
}

MemoryDisks::~MemoryDisks() {
  // Unloading comes first, while the loader, the handler and g_Disks are still in place.
  UnloadDiskLibrary();
  SetDiskModuleLoader(nullptr);
  SetDiskMessageHandler(nullptr);
  ForgetPlatformCode();
  platform::Machine::Reset();
  g_Disks = nullptr;
}

fixtures::DiskImage& MemoryDisks::Add(int d, std::uint64_t sectors, unsigned sectorsPerTrack) {
  // Adding a drive number again replaces its image. The 255 heads must match what Parameters
  // reports.
  return disks_.insert_or_assign(d, Drive{fixtures::DiskImage(sectors, 255, sectorsPerTrack), sectorsPerTrack})
      .first->second.image;
}

std::vector<std::uint32_t> MemoryDisks::WrittenSectors(int d) const {
  std::vector<std::uint32_t> sectors;
  // Counts attempts, including writes that were refused or lost; a write of 3 sectors at 10 gives
  // 10, 11, 12.
  for (const Transfer& t : transfers_)
    if (t.write && static_cast<int>(t.drive) == d)
      for (std::uint32_t i = 0; i < t.count; ++i) sectors.push_back(t.lba + i);
  return sectors;
}

int MemoryDisks::Parameters(unsigned drive, std::uint8_t* geometry) {
  auto it = disks_.find(static_cast<int>(drive) - 0x80);
  if (it == disks_.end()) return kInvalidDrive;
  platform::Bytes g(geometry, rwd::GEOMETRY_SIZE);
  std::uint64_t total = it->second.image.TotalSectors();
  platform::StoreLe32(g, rwd::geometry::TOTAL_SECTORS, static_cast<std::uint32_t>(total));
  platform::StoreLe32(g, rwd::geometry::HEADS, 255);
  platform::StoreLe32(g, rwd::geometry::SECTORS_PER_TRACK, it->second.sectorsPerTrack);
  // Whole cylinders only: 1,000,000 sectors at 63 per track give 1,000,000 / 16,065 = 62.
  platform::StoreLe32(g, rwd::geometry::CYLINDERS,
                      static_cast<std::uint32_t>(total / (255 * it->second.sectorsPerTrack)));
  g[rwd::geometry::DRIVE] = static_cast<std::uint8_t>(drive);
  g[rwd::geometry::FLAGS] = readOnly_.count(it->first) ? rwd::GEOMETRY_FLAG_READ_ONLY : 0;
  return 0;
}

int MemoryDisks::Transact(std::uint32_t mode, unsigned drive, std::uint32_t lba, std::uint32_t count,
                          std::uint8_t* buffer) {
  int d = static_cast<int>(drive) - 0x80;
  bool write = (mode & rwd::MODE_WRITE) != 0;
  // Logged before any check, so failed transfers are recorded too.
  transfers_.push_back({static_cast<unsigned>(d), write, lba, count});
  auto it = disks_.find(d);
  if (it == disks_.end()) return kInvalidDrive;
  fixtures::DiskImage& image = it->second.image;
  if (write && readOnly_.count(d)) return kWriteProtect;
  std::uint64_t end = end_.count(d) ? end_.at(d) : image.TotalSectors();
  // The 64-bit sum cannot wrap. With an end of 100, 2 sectors at 98 pass and 3 fail.
  if (std::uint64_t{lba} + count > end) return kSectorNotFound;
  // All sectors are checked before any is copied, so a faulty one fails the whole transfer and
  // leaves image and buffer untouched.
  const auto& faults = write ? failWrite_ : failRead_;
  for (std::uint32_t i = 0; i < count; ++i)
    if (faults.count({d, lba + i})) return write ? kWriteFault : kReadFault;
  for (std::uint32_t i = 0; i < count; ++i) {
    platform::Bytes sector(buffer + std::size_t{i} * 512, 512);
    if (!write) {
      auto bytes = image.ReadSector(lba + i);
      std::copy(bytes.begin(), bytes.end(), sector.begin());
    } else if (!loseWrite_.count({d, lba + i})) {
      // A sector in loseWrite_ skips this, yet the call still returns success.
      image.WriteBytes(lba + i, sector);
    }
  }
  return 0;
}

}  // namespace vtsetup::testing
