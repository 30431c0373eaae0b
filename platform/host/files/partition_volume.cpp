// Files on lettered partitions of the BIOS disks ("partition:" drives): the
// partition's sectors as a device, and the FAT file system on it.

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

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
  // Read back as a diskette's writes are: a disk that drops a write of the
  // file system must not leave it believing the sectors are there.
  bool WriteSectors(std::uint64_t first, ConstBytes data) override {
    const auto count = static_cast<std::uint32_t>(data.size() / kSectorSize);
    if (!InRange(first, data.size()) || !WriteVolumeSectors(letter_, first, count, data)) return false;
    std::vector<std::uint8_t> back(data.size());
    if (!ReadVolumeSectors(letter_, first, count, back)) return false;
    if (!std::equal(back.begin(), back.end(), data.begin())) {
      SetLastError(ERROR_CRC);
      return false;
    }
    return true;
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

// The FAT volume of a hard disk partition, which is a fixed drive.
class FixedVolume final : public Volume {
 public:
  explicit FixedVolume(std::shared_ptr<Volume> fat) : fat_(std::move(fat)) {}
  std::unique_ptr<OpenFile> Open(const VolumePath& path, FileAccess access, FileDisposition disposition,
                                 std::uint32_t attributes) override {
    return fat_->Open(path, access, disposition, attributes);
  }
  std::optional<FindData> Stat(const VolumePath& path) override { return fat_->Stat(path); }
  std::optional<std::vector<FindData>> List(const VolumePath& folder) override { return fat_->List(folder); }
  bool SetAttributes(const VolumePath& path, std::uint32_t attributes) override {
    return fat_->SetAttributes(path, attributes);
  }
  bool Delete(const VolumePath& path) override { return fat_->Delete(path); }
  bool Rename(const VolumePath& from, const VolumePath& to) override { return fat_->Rename(from, to); }
  bool Replace(const VolumePath& from, const VolumePath& to) override { return fat_->Replace(from, to); }
  bool CreateFolder(const VolumePath& path) override { return fat_->CreateFolder(path); }
  bool RemoveFolder(const VolumePath& path) override { return fat_->RemoveFolder(path); }
  std::optional<DiskFreeSpace> FreeSpace() override { return fat_->FreeSpace(); }
  std::uint32_t DriveType() override { return DRIVE_FIXED; }
  std::optional<VolumeInformation> Information() override { return fat_->Information(); }
  bool SetLastWriteTime(const VolumePath& path, std::uint64_t time) override {
    return fat_->SetLastWriteTime(path, time);
  }

 private:
  std::shared_ptr<Volume> fat_;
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
  auto fat = MountFat(
      std::make_shared<PartitionDevice>(drive.letter, geometry->totalSectors - location->startLba, geometry->readOnly));
  if (!fat) return nullptr;
  return std::make_shared<FixedVolume>(std::move(fat));
}

}  // namespace detail

}  // namespace platform
