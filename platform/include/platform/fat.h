#pragma once
// FAT volumes over a device of 512-byte sectors, and the diskette drives that
// the machine description backs with image files:
//
//   [drives]  A=floppy:images/a.img            B=floppy:images/b.img,write-protected
//
// The diskette in a drive is the image file: no file means no diskette
// (ERROR_NOT_READY), a file whose first sector holds no FAT parameter block is an
// unformatted diskette (ERROR_UNRECOGNIZED_MEDIA for every file operation, while
// raw sector access still works), and "write-protected" after a comma makes every
// write fail with ERROR_WRITE_PROTECT. A file that cannot be written by this
// process counts as write-protected too. Images may be changed behind the drive's
// back (another program, a test putting in another diskette): each operation
// sees the image as it is then.
//
// The image's size is the medium's: nothing ever grows it. An image shorter
// than the diskette it holds (a formatted one shorter than its parameter block
// says, an unformatted one shorter than the geometry its size gives) has lost
// sectors: mounting it, raw access to it and formatting it fail with
// ERROR_SECTOR_NOT_FOUND.
//
// Names are 8.3; a name that does not fit fails with ERROR_INVALID_NAME. Names
// written all in lower case (base or extension) keep that case the way the NT
// family records it; long-name entries written by others are skipped on
// reading and removed with their short entry.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/bytes.h"
#include "platform/files/volume.h"

namespace platform {

inline constexpr std::uint32_t kSectorSize = 512;

// A device of 512-byte sectors. Reads and writes take whole sectors.
class SectorDevice {
 public:
  virtual ~SectorDevice() = default;
  virtual std::uint64_t SectorCount() const = 0;
  virtual bool ReadSectors(std::uint64_t first, Bytes buffer) = 0;
  virtual bool WriteSectors(std::uint64_t first, ConstBytes data) = 0;
  virtual bool Flush() { return true; }
  virtual bool IsWriteProtected() const { return false; }
};

// A host image file as a sector device of `sectors` sectors. Sectors past the
// end of a shorter file (also one cut short while the device is open) are not
// there: reading or writing them fails with ERROR_SECTOR_NOT_FOUND and the file
// keeps its size. Every write is read back; one that does not read back as
// written fails with ERROR_CRC. Nullptr with the last error set when the file
// cannot be opened.
std::unique_ptr<SectorDevice> OpenImageDevice(const std::filesystem::path& image, std::uint64_t sectors, bool writable);

// The shape of a formatted diskette.
struct DisketteGeometry {
  std::uint32_t totalSectors;
  std::uint16_t sectorsPerTrack;
  std::uint16_t heads;
  std::uint8_t media;
  std::uint8_t sectorsPerCluster;
  std::uint16_t rootEntries;
  std::uint16_t sectorsPerFat;
  std::uint32_t Bytes() const { return totalSectors * kSectorSize; }
  bool operator==(const DisketteGeometry&) const = default;
};
inline constexpr DisketteGeometry kDiskette144{2880, 18, 2, 0xF0, 1, 224, 9};
inline constexpr DisketteGeometry kDiskette720{1440, 9, 2, 0xF9, 2, 112, 3};
// The geometry whose capacity is exactly `bytes`, if any.
std::optional<DisketteGeometry> DisketteGeometryForSize(std::uint64_t bytes);

// The BIOS parameter block and its extension as a FAT12/16 boot sector holds them.
struct BootParameters {
  std::uint16_t bytesPerSector = 0;
  std::uint8_t sectorsPerCluster = 0;
  std::uint16_t reservedSectors = 0;
  std::uint8_t fatCount = 0;
  std::uint16_t rootEntries = 0;
  std::uint32_t totalSectors = 0;  // from the 16-bit field, else the 32-bit one
  std::uint8_t media = 0;
  std::uint16_t sectorsPerFat = 0;
  std::uint16_t sectorsPerTrack = 0;
  std::uint16_t heads = 0;
  std::uint32_t hiddenSectors = 0;
  std::uint8_t driveNumber = 0;
  bool extended = false;  // signature 0x29: serial, label and type are meaningful
  std::uint32_t serialNumber = 0;
  std::string label;   // 11 characters as stored
  std::string fsType;  // 8 characters as stored

  std::uint32_t FirstRootSector() const { return reservedSectors + std::uint32_t{fatCount} * sectorsPerFat; }
  std::uint32_t RootSectors() const { return (std::uint32_t{rootEntries} * 32 + kSectorSize - 1) / kSectorSize; }
  std::uint32_t FirstDataSector() const { return FirstRootSector() + RootSectors(); }
  std::uint32_t ClusterCount() const;
};
// The parameters of a boot sector (at least 512 bytes), or nullopt when it
// carries no plausible FAT12/16 parameter block (an unformatted diskette).
std::optional<BootParameters> ParseBootSector(ConstBytes sector);

struct FormatOptions {
  DisketteGeometry geometry = kDiskette144;
  bool full = false;               // also rewrite and read back every data sector
  std::string label;               // volume label, at most 11 characters of 8.3 characters; empty for none
  std::uint32_t serialNumber = 0;  // 0: made from the clock
  // Files put on the fresh volume in this order, in the root, with the
  // attributes given (system-file transfer: IO.SYS, MSDOS.SYS, COMMAND.COM).
  struct File {
    std::string name;
    std::vector<std::uint8_t> contents;
    std::uint32_t attributes = FILE_ATTRIBUTE_ARCHIVE;
  };
  std::vector<File> files;
};
// Writes a fresh FAT12 file system over the device. A full format fails with
// ERROR_CRC when a sector does not read back as written. Fails with
// ERROR_WRITE_PROTECT on a protected device, ERROR_INVALID_NAME for a bad label,
// ERROR_DISK_FULL when the files do not fit.
bool FormatFat(SectorDevice& device, const FormatOptions& options);

// A FAT12/16 volume on the device, for the files layer. Nullptr with
// ERROR_UNRECOGNIZED_MEDIA when the device holds no FAT volume. Safe to use
// from several threads.
std::shared_ptr<Volume> MountFat(std::shared_ptr<SectorDevice> device);

// Diskette drives (drive kind "floppy").
enum class DisketteState { NoDiskette, Unformatted, Formatted };
struct DisketteStatus {
  DisketteState state = DisketteState::NoDiskette;
  bool writeProtected = false;
  std::filesystem::path image;
  // The geometry the drive reads the diskette with: the formatted one, else the
  // one the image's size names, else 1.44 MB.
  DisketteGeometry geometry = kDiskette144;
};
// Nullopt with ERROR_INVALID_DRIVE when the letter is not a diskette drive.
std::optional<DisketteStatus> GetDisketteStatus(char letter);
// Formats the diskette in the drive (the image keeps its file and its size).
// ERROR_NOT_READY without a diskette, ERROR_SECTOR_NOT_FOUND when the image is
// shorter than the geometry.
bool FormatDiskette(char letter, const FormatOptions& options);
// Sets the volume-label entry of the diskette's root folder (made, replaced,
// or removed for an empty label); the boot sector stays as it is. A program
// that writes a label into the boot sector itself keeps the two in step with
// it, as the file-system checkers expect. ERROR_INVALID_NAME for a label that
// is not 8.3 characters (blanks allowed), at most 11 of them. The label is
// stored in upper case unless `keepCase` (to match a boot sector's bytes).
bool SetDisketteLabel(char letter, std::string_view label, bool keepCase = false);
// The same on any mounted FAT volume; false with ERROR_INVALID_FUNCTION for other volumes.
bool SetFatVolumeLabel(Volume& volume, std::string_view label, bool keepCase = false);

// Registers the "floppy" drive kind with the files layer; idempotent. Every
// diskette function above does it too.
void RegisterDisketteDrives();

}  // namespace platform
