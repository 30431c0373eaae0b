// Files on lettered partitions of the BIOS disks ("partition:" drives): the
// partition's sectors as a device, and the FAT file system on it.

#include <memory>

#include "platform/core/error.h"
#include "platform/disk.h"
#include "platform/fat.h"
#include "platform/files/volume.h"
#include "host_internal.h"

namespace platform {
namespace {

class PartitionDevice final : public SectorDevice {
 public:
  PartitionDevice(char letter, std::uint64_t sectors, bool readOnly)
      : letter_(letter), sectors_(sectors), readOnly_(readOnly) {}
  std::uint64_t SectorCount() const override { return sectors_; }
  bool IsWriteProtected() const override { return readOnly_; }
  bool ReadSectors(std::uint64_t first, Bytes buffer) override {
    return InRange(first, buffer.size()) &&
           ReadVolumeSectors(letter_, first, static_cast<std::uint32_t>(buffer.size() / kSectorSize), buffer);
  }
  bool WriteSectors(std::uint64_t first, ConstBytes data) override {
    return InRange(first, data.size()) &&
           WriteVolumeSectors(letter_, first, static_cast<std::uint32_t>(data.size() / kSectorSize), data);
  }

 private:
  // The file system never reaches past the disk's end or the partition's start.
  bool InRange(std::uint64_t first, std::size_t bytes) const {
    std::uint64_t count = bytes / kSectorSize;
    if (bytes % kSectorSize != 0 || first > sectors_ || count > sectors_ - first) {
      SetLastError(ERROR_SECTOR_NOT_FOUND);
      return false;
    }
    return true;
  }

  char letter_;
  std::uint64_t sectors_;
  bool readOnly_;
};

}  // namespace

namespace detail {

std::shared_ptr<Volume> MakePartitionVolume(const DriveSpec& drive) {
  auto location = PartitionOfDriveLetter(drive.letter);
  if (!location) {
    SetLastError(ERROR_INVALID_DRIVE);
    return nullptr;
  }
  auto geometry = GetDiskGeometry(location->biosDrive);
  if (!geometry) return nullptr;
  if (location->startLba >= geometry->totalSectors) {
    SetLastError(ERROR_NOT_READY);
    return nullptr;
  }
  return MountFat(std::make_shared<PartitionDevice>(drive.letter, geometry->totalSectors - location->startLba,
                                                     geometry->readOnly));
}

}  // namespace detail

}  // namespace platform
