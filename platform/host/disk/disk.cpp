// BIOS hard disks over image files and block devices.

#include "platform/disk.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <iostream>
#include <mutex>
#include <string>
#include <string_view>

#include "fault_injection/fault_points.h"
#include "platform/core/error.h"
#include "platform/machine.h"

namespace platform {

namespace {

// Limits of BIOS cylinder/head/sector addressing; the sector number there has six bits and starts
// at 1, hence 63.
constexpr std::uint64_t kMaxHeads = 255;
constexpr std::uint64_t kMaxSectorsPerTrack = 63;

// What one line of the [disks] section says; the defaults hold for options the line leaves out.
struct DiskConfig {
  std::filesystem::path path;
  bool readOnly = false;
  std::uint32_t heads = DEFAULT_DISK_HEADS;
  std::uint32_t sectorsPerTrack = DEFAULT_DISK_SECTORS_PER_TRACK;
};

struct OpenDisk {
  // Set at the first attempt, whether it succeeds or not, so a failed disk is not opened and
  // complained about again on each call.
  bool tried = false;
  int fd = -1;
  // Identifies the disk to the fault-injection seam.
  std::string path;
  // An image file can be cut short behind the disk's back; a block device keeps its size.
  bool imageFile = false;
  ErrorCode error = ERROR_INVALID_DRIVE;  // why fd is -1
  DiskGeometry geometry;
  DiskCounters counters;
};

// Guards g_machine and g_disks. The public functions take it; Disk, CloseAll and Transfer expect
// it to be held already.
std::mutex g_mutex;
// Compared by address in Disk to notice a replaced description; null makes the next use start
// afresh.
const Machine* g_machine = nullptr;  // the description the open disks come from
std::array<OpenDisk, BIOS_DISK_COUNT> g_disks;

// The result is a view into the caller's text and lives no longer than that text.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Decimal, or hexadecimal after "0x".
std::optional<std::uint64_t> ParseNumber(std::string_view text) {
  text = Trim(text);
  int base = 10;
  // A bare "0x" is too short for this branch; it is then read as decimal, stops at the x and is
  // refused.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    base = 16;
  }
  std::uint64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  // The whole text must be digits of the base: "0x1F" gives 31, while "12k", an empty text and a
  // value beyond 64 bits give nothing.
  if (ec != std::errc{} || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// Assigning a fresh OpenDisk clears the counters and the tried flag along with the descriptor, so
// the next use opens the disk anew.
void CloseAll() {
  for (OpenDisk& d : g_disks) {
    if (d.fd >= 0) ::close(d.fd);
    d = OpenDisk{};
  }
}

// A description people write by hand: say once what is wrong with it.
std::optional<DiskConfig> ParseDiskConfig(const Machine& machine, unsigned biosDrive, std::string_view value) {
  DiskConfig config;
  // The path ends at the first comma, so an image path cannot itself contain one.
  std::size_t comma = value.find(',');
  std::string_view path = Trim(value.substr(0, comma));
  if (path.empty()) {
    std::cerr << "machine description [disks]: no image for disk 0x" << std::hex << biosDrive << std::dec << '\n';
    return std::nullopt;
  }
  config.path = machine.ResolveHostPath(path);
  // Each round cuts one option off the front. For "a.img, heads=16, sectors=63" the first round
  // reads "heads=16" and the second "sectors=63"; the second finds no further comma, which ends
  // the loop.
  while (comma != std::string_view::npos) {
    std::string_view rest = value.substr(comma + 1);
    comma = rest.find(',');
    std::string option = Lower(Trim(rest.substr(0, comma)));
    value = rest;
    std::size_t eq = option.find('=');
    std::string name = std::string(Trim(option.substr(0, eq)));
    std::uint64_t number = 0;
    // An unreadable number becomes 0, which lies below both ranges, so it ends up in the "not
    // understood" branch like a value that is too large.
    if (eq != std::string::npos) number = ParseNumber(std::string_view(option).substr(eq + 1)).value_or(0);
    if (name == "readonly" || name == "read-only") {
      config.readOnly = true;
    } else if (name == "heads" && number >= 1 && number <= kMaxHeads) {
      config.heads = static_cast<std::uint32_t>(number);
    } else if (name == "sectors" && number >= 1 && number <= kMaxSectorsPerTrack) {
      // An option with an empty name, as after a trailing comma, falls through this chain and is
      // ignored.
      config.sectorsPerTrack = static_cast<std::uint32_t>(number);
    } else if (!name.empty()) {
      std::cerr << "machine description [disks]: disk 0x" << std::hex << biosDrive << std::dec
                << ": option not understood: " << option << '\n';
      return std::nullopt;
    }
  }
  return config;
}

std::optional<std::string> DescriptionOf(const Machine& machine, unsigned biosDrive) {
  // Keys are compared as numbers, so "0x80" and "128" name the same disk; the first match in the
  // section wins.
  for (const auto& [key, value] : machine.Section("disks")) {
    auto number = ParseNumber(key);
    if (number && *number == biosDrive) return value;
  }
  return std::nullopt;
}

// The disk of a BIOS number, opened on first use; nullptr with the last error set.
OpenDisk* Disk(unsigned biosDrive) {
  if (biosDrive < FIRST_BIOS_DISK || biosDrive >= FIRST_BIOS_DISK + BIOS_DISK_COUNT) {
    SetLastError(ERROR_INVALID_DRIVE);
    return nullptr;
  }
  // Replaced machines stay alive, so a new description always has a new address.
  const Machine& machine = Machine::Current();
  if (&machine != g_machine) {
    // Descriptors opened under the previous description must not serve the new one, which may give
    // the same number to another image.
    CloseAll();
    g_machine = &machine;
  }
  OpenDisk& disk = g_disks[biosDrive - FIRST_BIOS_DISK];
  if (!disk.tried) {
    disk.tried = true;
    auto description = DescriptionOf(machine, biosDrive);
    std::optional<DiskConfig> config;
    if (!description) {
      disk.error = ERROR_INVALID_DRIVE;
    } else if (!(config = ParseDiskConfig(machine, biosDrive, *description))) {
      disk.error = ERROR_BAD_FORMAT;
    } else {
      bool readOnly = config->readOnly;
      // Tries read-write first unless the description asks for read-only. A refusal over
      // permissions or a read-only file system falls back to reading, while other errors, such as
      // a file that does not exist, leave the disk not ready.
      int fd = readOnly ? -1 : ::open(config->path.c_str(), O_RDWR | O_CLOEXEC);
      if (fd < 0 && (readOnly || errno == EACCES || errno == EROFS || errno == EPERM)) {
        fd = ::open(config->path.c_str(), O_RDONLY | O_CLOEXEC);
        readOnly = true;
      }
      struct stat st {};
      std::uint64_t bytes = 0;
      if (fd >= 0 && ::fstat(fd, &st) == 0) {
        // A block device reports no useful size through fstat, so the kernel is asked for it; what
        // is neither a block device nor a regular file is closed again.
        if (S_ISBLK(st.st_mode)) {
          if (::ioctl(fd, BLKGETSIZE64, &bytes) != 0) bytes = 0;
        } else if (S_ISREG(st.st_mode)) {
          bytes = static_cast<std::uint64_t>(st.st_size);
        } else {
          ::close(fd);
          fd = -1;
        }
      }
      if (fd < 0) {
        disk.error = ERROR_NOT_READY;
      } else {
        disk.fd = fd;
        disk.path = config->path.string();
        disk.imageFile = S_ISREG(st.st_mode);
        disk.error = ERROR_SUCCESS;
        // Rounds down, so a tail shorter than a sector is not part of the disk.
        disk.geometry.totalSectors = bytes / DISK_SECTOR_SIZE;
        disk.geometry.heads = config->heads;
        disk.geometry.sectorsPerTrack = config->sectorsPerTrack;
        // Whole cylinders only: with 16 heads and 63 sectors a cylinder has 1008 sectors, so 10000
        // sectors give 9 cylinders. The remaining 928 sectors stay reachable by sector number,
        // since InRange goes by totalSectors.
        disk.geometry.cylinders = disk.geometry.totalSectors / (std::uint64_t{config->heads} * config->sectorsPerTrack);
        disk.geometry.readOnly = readOnly;
      }
    }
  }
  // Reached on later calls too, so the error remembered from the first attempt is reported again.
  if (disk.fd < 0) {
    SetLastError(disk.error);
    return nullptr;
  }
  return &disk;
}

bool InRange(const OpenDisk& disk, std::uint64_t lba, std::uint32_t count) {
  // Subtracts instead of adding so that a huge lba cannot wrap around. With 100 sectors, lba 98
  // and count 2 pass, count 3 does not.
  return lba <= disk.geometry.totalSectors && count <= disk.geometry.totalSectors - lba;
}

// Whether the image file still holds the sectors: a file truncated while the
// disk is open must not be grown again by a write past its new end.
bool StillOnImage(const OpenDisk& disk, std::uint64_t end) {
  // Asks the file system anew for each transfer, because the size taken at opening may be out of
  // date.
  if (!disk.imageFile) return true;
  struct stat st {};
  return ::fstat(disk.fd, &st) == 0 && static_cast<std::uint64_t>(st.st_size) >= end;
}

// Callers must have checked the range against the geometry. Either the full count is moved and the
// result is true, or the last error is set; part of the data may have been moved by then.
bool Transfer(OpenDisk& disk, bool write, std::uint64_t lba, std::uint32_t count, std::uint8_t* data) {
  std::uint64_t total = std::uint64_t{count} * DISK_SECTOR_SIZE;
  const std::uint64_t start = lba * DISK_SECTOR_SIZE;
  if (!StillOnImage(disk, start + total)) {
    SetLastError(ERROR_SECTOR_NOT_FOUND);
    return false;
  }
  const ErrorCode fault = write ? ERROR_WRITE_FAULT : ERROR_READ_FAULT;
  bool failAfter = false;
  switch (
      detail::AtFaultPoint(faults::Seam::Disk, write ? faults::Op::Write : faults::Op::Read, disk.path, start, total)) {
    case detail::FaultAction::Proceed: break;
    case detail::FaultAction::Fail: SetLastError(fault); return false;
    // Claims success without touching the device; on a read the caller's buffer keeps its old
    // bytes.
    case detail::FaultAction::Lose: return true;
    case detail::FaultAction::Short:
      // Halves in whole sectors: a count of 5 moves 2 and a count of 1 moves none, and then the
      // fault is reported.
      total = std::uint64_t{count / 2} * DISK_SECTOR_SIZE;
      failAfter = true;
      break;
  }
  std::uint64_t done = 0;
  while (done < total) {
    auto offset = static_cast<off_t>(start + done);
    ssize_t n = write ? ::pwrite(disk.fd, data + done, total - done, offset)
                      : ::pread(disk.fd, data + done, total - done, offset);
    // An interrupted call moved nothing, so the same piece is tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Zero bytes without an error means the end of the image was reached, which is reported as a
      // sector that is not there.
      SetLastError(n == 0 ? ERROR_SECTOR_NOT_FOUND : fault);
      return false;
    }
    // The system may move fewer bytes than asked; the loop goes on from where it stopped.
    done += static_cast<std::uint64_t>(n);
  }
  if (failAfter) {
    SetLastError(fault);
    return false;
  }
  return true;
}

// Expects the argument as disk and first sector: "0x80:63" gives disk 128 starting at sector 63.
// Another kind of drive or an unreadable number gives nothing.
std::optional<PartitionLocation> ParsePartitionDrive(const DriveSpec& drive) {
  if (Lower(drive.kind) != "partition") return std::nullopt;
  std::string_view argument = drive.argument;
  std::size_t colon = argument.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  auto biosDrive = ParseNumber(argument.substr(0, colon));
  auto start = ParseNumber(argument.substr(colon + 1));
  if (!biosDrive || !start) return std::nullopt;
  return PartitionLocation{static_cast<unsigned>(*biosDrive), *start};
}

}  // namespace

std::optional<DiskGeometry> GetDiskGeometry(unsigned biosDrive) {
  std::lock_guard lock(g_mutex);
  OpenDisk* disk = Disk(biosDrive);
  if (!disk) return std::nullopt;
  return disk->geometry;
}

bool ReadDiskSectors(unsigned biosDrive, std::uint64_t lba, std::uint32_t count, Bytes buffer) {
  Bytes target = Slice(buffer, 0, std::size_t{count} * DISK_SECTOR_SIZE);
  std::lock_guard lock(g_mutex);
  OpenDisk* disk = Disk(biosDrive);
  if (!disk) return false;
  if (!InRange(*disk, lba, count)) {
    SetLastError(ERROR_SECTOR_NOT_FOUND);
    return false;
  }
  // Counted before the transfer, so an attempt that fails there still counts, while one refused by
  // the range check does not.
  ++disk->counters.reads;
  disk->counters.sectorsRead += count;
  return Transfer(*disk, false, lba, count, target.data());
}

bool WriteDiskSectors(unsigned biosDrive, std::uint64_t lba, std::uint32_t count, ConstBytes data) {
  ConstBytes source = Slice(data, 0, std::size_t{count} * DISK_SECTOR_SIZE);
  std::lock_guard lock(g_mutex);
  OpenDisk* disk = Disk(biosDrive);
  if (!disk) return false;
  // Checked before the range, so a read-only disk reports write protection even for a sector it
  // does not have.
  if (disk->geometry.readOnly) {
    SetLastError(ERROR_WRITE_PROTECT);
    return false;
  }
  if (!InRange(*disk, lba, count)) {
    SetLastError(ERROR_SECTOR_NOT_FOUND);
    return false;
  }
  ++disk->counters.writes;
  disk->counters.sectorsWritten += count;
  // The cast only serves the shared signature; Transfer reads from the buffer when writing to the
  // disk.
  return Transfer(*disk, true, lba, count, const_cast<std::uint8_t*>(source.data()));
}

std::optional<PartitionLocation> PartitionOfDriveLetter(char letter) {
  auto drive = Machine::Current().Drive(letter);
  if (!drive) return std::nullopt;
  return ParsePartitionDrive(*drive);
}

// When two letters describe the same start on the same disk, the first in the machine's order is
// returned.
std::optional<char> DriveLetterOfPartition(unsigned biosDrive, std::uint64_t startLba) {
  for (const DriveSpec& drive : Machine::Current().Drives()) {
    auto location = ParsePartitionDrive(drive);
    if (location && location->biosDrive == biosDrive && location->startLba == startLba) return drive.letter;
  }
  return std::nullopt;
}

bool ReadVolumeSectors(char letter, std::uint64_t lba, std::uint32_t count, Bytes buffer) {
  auto location = PartitionOfDriveLetter(letter);
  // The second test catches the sum wrapping past 64 bits, which would otherwise address a sector
  // near the start of the disk. The lock is left to ReadDiskSectors, because g_mutex is not
  // recursive.
  if (!location || location->startLba + lba < lba) {
    SetLastError(ERROR_INVALID_DRIVE);
    return false;
  }
  return ReadDiskSectors(location->biosDrive, location->startLba + lba, count, buffer);
}

bool WriteVolumeSectors(char letter, std::uint64_t lba, std::uint32_t count, ConstBytes data) {
  auto location = PartitionOfDriveLetter(letter);
  if (!location || location->startLba + lba < lba) {
    SetLastError(ERROR_INVALID_DRIVE);
    return false;
  }
  return WriteDiskSectors(location->biosDrive, location->startLba + lba, count, data);
}

// Does not open the disk: one that has not been used yet reports zeros, and so does a number out
// of range.
DiskCounters GetDiskCounters(unsigned biosDrive) {
  std::lock_guard lock(g_mutex);
  if (biosDrive < FIRST_BIOS_DISK || biosDrive >= FIRST_BIOS_DISK + BIOS_DISK_COUNT) return {};
  return g_disks[biosDrive - FIRST_BIOS_DISK].counters;
}

void ResetDiskCounters() {
  std::lock_guard lock(g_mutex);
  // Clears the counts but keeps the disks open, unlike ResetDisks.
  for (OpenDisk& d : g_disks) d.counters = DiskCounters{};
}

void ResetDisks() {
  std::lock_guard lock(g_mutex);
  CloseAll();
  g_machine = nullptr;
}

}  // namespace platform
