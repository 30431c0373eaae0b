// A host image file as a device of 512-byte sectors.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/core/error.h"
#include "platform/fat.h"

namespace platform {
namespace {

// Owns the descriptor and closes it when destroyed. Transfers use pread and pwrite with explicit
// offsets, so there is no shared file position to keep. A failed call returns false with the
// reason in SetLastError.
class ImageDevice final : public SectorDevice {
 public:
  ImageDevice(int fd, std::uint64_t sectors, bool writable) : fd_(fd), sectors_(sectors), writable_(writable) {}
  ~ImageDevice() override { ::close(fd_); }

  std::uint64_t SectorCount() const override { return sectors_; }
  bool IsWriteProtected() const override { return !writable_; }

  bool ReadSectors(std::uint64_t first, Bytes buffer) override {
    if (!CheckRange(first, buffer.size())) return false;
    std::size_t done = 0;
    while (done < buffer.size()) {
      // May deliver less than asked, so the loop goes on from done until the buffer is full.
      ssize_t n = ::pread(fd_, buffer.data() + done, buffer.size() - done,
                          static_cast<off_t>(first * kSectorSize + done));
      if (n < 0) {
        if (errno == EINTR) continue;
        SetLastError(ERROR_READ_FAULT);
        return false;
      }
      if (n == 0) {  // past the end of a short image: the medium reads as zeros
        std::memset(buffer.data() + done, 0, buffer.size() - done);
        break;
      }
      done += static_cast<std::size_t>(n);
    }
    return true;
  }

  bool WriteSectors(std::uint64_t first, ConstBytes data) override {
    if (!writable_) {
      SetLastError(ERROR_WRITE_PROTECT);
      return false;
    }
    if (!CheckRange(first, data.size())) return false;
    std::size_t done = 0;
    while (done < data.size()) {
      // Writing beyond the end of a short image makes the file grow, as long as the sector range
      // allows it.
      ssize_t n = ::pwrite(fd_, data.data() + done, data.size() - done,
                           static_cast<off_t>(first * kSectorSize + done));
      if (n < 0) {
        if (errno == EINTR) continue;
        SetLastError(errno == ENOSPC ? ERROR_DISK_FULL : ERROR_WRITE_FAULT);
        return false;
      }
      done += static_cast<std::size_t>(n);
    }
    return true;
  }

 private:
  bool CheckRange(std::uint64_t first, std::size_t bytes) {
    if (bytes % kSectorSize != 0) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return false;
    }
    // Subtracting from sectors_ avoids the overflow that first plus the count could cause. With
    // 100 sectors and first 98, two sectors pass and three fail; an empty transfer at 100 passes.
    if (first > sectors_ || bytes / kSectorSize > sectors_ - first) {
      SetLastError(ERROR_SECTOR_NOT_FOUND);
      return false;
    }
    return true;
  }

  int fd_;
  std::uint64_t sectors_;
  bool writable_;
};

}  // namespace

// The sector count is taken as given and not compared with the file's length; ReadSectors fills
// any gap with zeros. Returns null with the error set when the file cannot be opened.
std::unique_ptr<SectorDevice> OpenImageDevice(const std::filesystem::path& image, std::uint64_t sectors,
                                              bool writable) {
  int fd = ::open(image.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC);
  if (fd < 0) {
    SetLastError(ErrorFromErrno(errno));
    return nullptr;
  }
  return std::make_unique<ImageDevice>(fd, sectors, writable);
}

}  // namespace platform
