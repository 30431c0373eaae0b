// A host image file as a device of 512-byte sectors.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "fault_injection/fault_points.h"
#include "platform/core/error.h"
#include "platform/fat.h"

namespace platform {
namespace {

// Owns the descriptor from construction to destructor. The path serves only to name the image to
// the fault points; all I/O goes through the descriptor with explicit offsets, so no file position
// is shared between calls.
class ImageDevice final : public SectorDevice {
 public:
  ImageDevice(int fd, std::string path, std::uint64_t sectors, bool writable)
      : fd_(fd), path_(std::move(path)), sectors_(sectors), writable_(writable) {}
  ~ImageDevice() override { ::close(fd_); }

  std::uint64_t SectorCount() const override { return sectors_; }
  bool IsWriteProtected() const override { return !writable_; }

  bool ReadSectors(std::uint64_t first, Bytes buffer) override {
    if (!CheckRange(first, buffer.size())) return false;
    return Read(first * kSectorSize, buffer);
  }

  // Every write is read back: a medium that takes the data without keeping
  // it fails the write with ERROR_CRC instead of passing for written.
  bool WriteSectors(std::uint64_t first, ConstBytes data) override {
    if (!writable_) {
      SetLastError(ERROR_WRITE_PROTECT);
      return false;
    }
    // The range is checked before the fault point is asked, so a request that is out of range
    // never counts as an injected step.
    if (!CheckRange(first, data.size())) return false;
    const std::uint64_t offset = first * kSectorSize;
    std::size_t size = data.size();
    bool failAfter = false;
    switch (detail::AtFaultPoint(faults::Seam::Diskette, faults::Op::Write, path_, offset, size)) {
      case detail::FaultAction::Proceed: break;
      case detail::FaultAction::Fail: SetLastError(ERROR_WRITE_FAULT); return false;
      // With size at 0 the write loop is skipped but the read-back below still runs. The lost data
      // then shows up as ERROR_CRC, unless the sectors already held the same bytes.
      case detail::FaultAction::Lose: size = 0; break;
      case detail::FaultAction::Short:
        // Half is rounded down to whole sectors: 5 sectors (2560 bytes) give 5 / 2 = 2 sectors, so
        // 1024 bytes are written. A single sector gives 0, and nothing is written before the
        // failure.
        size = data.size() / kSectorSize / 2 * kSectorSize;
        failAfter = true;
        break;
    }
    std::size_t done = 0;
    while (done < size) {
      // pwrite may take fewer bytes than asked, so the loop goes on from what was done; EINTR just
      // repeats the call.
      ssize_t n = ::pwrite(fd_, data.data() + done, size - done, static_cast<off_t>(offset + done));
      if (n < 0) {
        if (errno == EINTR) continue;
        SetLastError(errno == ENOSPC ? ERROR_DISK_FULL : ERROR_WRITE_FAULT);
        return false;
      }
      done += static_cast<std::size_t>(n);
    }
    if (failAfter) {
      SetLastError(ERROR_WRITE_FAULT);
      return false;
    }
    std::vector<std::uint8_t> back(data.size());
    // This goes through the read fault point too, so each write that gets this far is followed by
    // a read step in a session, and a fault on that read fails the write with ERROR_READ_FAULT.
    if (!Read(offset, back)) return false;
    if (!std::equal(back.begin(), back.end(), data.begin())) {
      SetLastError(ERROR_CRC);
      return false;
    }
    return true;
  }

 private:
  bool Read(std::uint64_t offset, Bytes buffer) {
    // A read has no half or lost form, so any answer but Proceed fails it before the buffer is
    // touched.
    if (detail::AtFaultPoint(faults::Seam::Diskette, faults::Op::Read, path_, offset, buffer.size()) !=
        detail::FaultAction::Proceed) {
      SetLastError(ERROR_READ_FAULT);
      return false;
    }
    std::size_t done = 0;
    while (done < buffer.size()) {
      ssize_t n = ::pread(fd_, buffer.data() + done, buffer.size() - done, static_cast<off_t>(offset + done));
      if (n < 0) {
        if (errno == EINTR) continue;
        SetLastError(ERROR_READ_FAULT);
        return false;
      }
      if (n == 0) {  // the file was cut short since the range was checked
        SetLastError(ERROR_SECTOR_NOT_FOUND);
        return false;
      }
      done += static_cast<std::size_t>(n);
    }
    return true;
  }

  // Sectors past the device's size, or past the end of the file (an image cut
  // short), are not there: a write never grows the file.
  bool CheckRange(std::uint64_t first, std::size_t bytes) {
    if (bytes % kSectorSize != 0) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return false;
    }
    struct stat st {};
    // The size is asked anew for each request. A partial last sector does not count (1300 bytes
    // hold 2 sectors), and a failed fstat counts as an empty file.
    std::uint64_t onFile = ::fstat(fd_, &st) == 0 ? static_cast<std::uint64_t>(st.st_size) / kSectorSize : 0;
    std::uint64_t sectors = std::min(sectors_, onFile);
    // The first test keeps the subtraction from going below zero, and comparing with what is left
    // avoids a sum that could wrap around. An empty request at exactly the end passes.
    if (first > sectors || bytes / kSectorSize > sectors - first) {
      SetLastError(ERROR_SECTOR_NOT_FOUND);
      return false;
    }
    return true;
  }

  int fd_;
  std::string path_;
  std::uint64_t sectors_;
  bool writable_;
};

}  // namespace

std::unique_ptr<SectorDevice> OpenImageDevice(const std::filesystem::path& image, std::uint64_t sectors,
                                              bool writable) {
  // Opened without O_CREAT: a missing image is an error, not a new file.
  int fd = ::open(image.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC);
  if (fd < 0) {
    SetLastError(ErrorFromErrno(errno));
    return nullptr;
  }
  // The device takes over the descriptor. The sector count is not compared with the file here;
  // CheckRange does that on each access.
  return std::make_unique<ImageDevice>(fd, image.string(), sectors, writable);
}

}  // namespace platform
