#pragma once
// Sector access below the file system: the raw volume of a drive letter (what
// the NT family opens as "\\.\A:"), and the Windows 9x virtual device
// "\\.\VWIN32" whose DOS IOCTL service reads and writes diskette tracks.
//
// Raw access works on a diskette whatever it holds (also unformatted); it fails
// with ERROR_NOT_READY without a diskette and, for writes, with
// ERROR_WRITE_PROTECT on a protected one. Writes are seen at once by the files
// layer on that drive.

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/core/bytes.h"
#include "platform/files.h"

namespace platform {

class RawVolume {
 public:
  virtual ~RawVolume() = default;
  // "\\.\A:" (either slash, any case) or a bare drive letter form "A:".
  // Nullptr with the last error set: ERROR_INVALID_DRIVE / ERROR_FILE_NOT_FOUND
  // for a drive without raw access, ERROR_NOT_READY, ERROR_WRITE_PROTECT.
  static std::unique_ptr<RawVolume> Open(std::string_view device, FileAccess access);

  virtual std::uint32_t SectorSize() const = 0;
  virtual std::uint64_t SectorCount() const = 0;
  // Whole sectors only (ERROR_INVALID_PARAMETER otherwise); ERROR_SECTOR_NOT_FOUND past the end.
  virtual bool Read(std::uint64_t firstSector, Bytes buffer) = 0;
  virtual bool Write(std::uint64_t firstSector, ConstBytes data) = 0;
};

// --- Windows 9x: VWIN32 ---------------------------------------------------

// Control codes of the VWIN32 device.
inline constexpr std::uint32_t VWIN32_DIOC_DOS_IOCTL = 1;  // interrupt 21h function 44h
inline constexpr std::uint32_t VWIN32_DIOC_DOS_INT25 = 2;
inline constexpr std::uint32_t VWIN32_DIOC_DOS_INT26 = 3;

// The register block the device takes and gives back: EBX, EDX, ECX, EAX, EDI,
// ESI, flags, each 32 bits little-endian, 28 bytes.
inline constexpr std::size_t kDiocRegistersSize = 28;
inline constexpr std::size_t kDiocEbx = 0, kDiocEdx = 4, kDiocEcx = 8, kDiocEax = 12, kDiocEdi = 16, kDiocEsi = 20,
                             kDiocFlags = 24;
inline constexpr std::uint32_t kCarryFlag = 0x0001;

// The generic IOCTL read/write-track block: special function byte, then head,
// cylinder, first sector (0 = the track's first), number of sectors as 16-bit
// words, and the 32-bit linear address of the buffer; 13 bytes.
inline constexpr std::size_t kTrackBlockSize = 13;
inline constexpr std::size_t kTrackSpecial = 0, kTrackHead = 1, kTrackCylinder = 3, kTrackFirstSector = 5,
                             kTrackSectors = 7, kTrackBuffer = 9;

// A handle on a virtual device, "\\.\VWIN32". Only the 9x family has it: on
// the NT family opening fails with ERROR_FILE_NOT_FOUND.
class DeviceHandle {
 public:
  virtual ~DeviceHandle() = default;
  static std::unique_ptr<DeviceHandle> Open(std::string_view name);
  // DeviceIoControl: `in` and `out` may be the same bytes.
  virtual bool IoControl(std::uint32_t code, ConstBytes in, Bytes out, std::uint32_t* returned) = 0;
};

// A 32-bit linear address for a buffer while the object lives, for the address
// fields of the requests above (the registers' EDX, the track block's buffer).
class LinearAddress {
 public:
  explicit LinearAddress(Bytes buffer);
  ~LinearAddress();
  LinearAddress(const LinearAddress&) = delete;
  LinearAddress& operator=(const LinearAddress&) = delete;
  std::uint32_t Value() const { return value_; }

 private:
  std::uint32_t value_;
};

}  // namespace platform
