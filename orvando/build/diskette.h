#pragma once
// The builder's operations on the diskette itself: the two Windows families,
// the system's format dialog, a product's boot sector written over the
// diskette's own parameter block, the saved DOS boot sector, the DOS system
// files, and (NT family) collecting those files once from a system diskette.
// Drives are indexes: 0 = A:, 1 = B:.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/core/bytes.h"
#include "platform/rawdisk.h"

namespace orvando {

// Where a product's boot sector and the diskette's own one meet.
inline constexpr std::size_t kBootSectorSize = 512;
inline constexpr std::size_t kOwnFirst = 11;  // first byte kept from the diskette (the parameter block)
inline constexpr std::size_t kOwnEnd = 62;    // first byte after it
inline constexpr std::size_t kLabelOffset = 43;
inline constexpr std::size_t kLabelSize = 11;
using BootSector = std::span<std::uint8_t, kBootSectorSize>;

// "A:" or "B:".
std::string GetDriveRoot(int drive);
// False only when no diskette is in the drive: an unformatted one is ready for the format dialog.
bool IsDriveReady(int drive);

// The presets the format dialog is opened with (build_dialogs.h).
unsigned FormatOptionsFor(bool system, bool full);
// The format dialog; true when the user formatted the diskette.
bool FormatDrive(int drive, bool system, bool full);

// Bytes 0-10 and 62-511 from the image, 11-61 kept, the label at 43-53.
// False, with the sector unchanged, when the image cannot be read or is not
// exactly one sector long.
bool PatchBootSector(BootSector sector, std::string_view image, std::string_view label);
// True when the sector holds a parameter block a formatted diskette has.
bool HasParameterBlock(std::span<const std::uint8_t, kBootSectorSize> sector);

bool WriteBootSectorNT(int drive, std::string_view image, std::string_view label);
bool SaveBootSector(int drive, std::string_view file);
bool WriteBootSector9x(int drive, std::string_view image, std::string_view label);

// DOS IOCTL track access through VWIN32; 0 or an error code.
std::uint32_t ReadTrack(platform::DeviceHandle* vwin32, char letter, int head, int cylinder, int firstSector,
                        int sectors, platform::Bytes buffer);
std::uint32_t WriteTrack(platform::DeviceHandle* vwin32, char letter, int head, int cylinder, int firstSector,
                         int sectors, platform::Bytes buffer);

// IO.SYS, MSDOS.SYS and COMMAND.COM from the current directory into the folder
// (the drive's root when it is empty); true when all three were copied.
bool CopySystemFiles(int drive, std::string_view folder);

// What the builder hands CollectDosFiles: its product type, its drive, and the
// folders it switches between.
struct DosFilesRequest {
  int type = 0;
  int drive = 0;
  std::string programFolder;
  std::string productFolder;  // relative to the program folder ("..\SCRD")
};
bool CollectDosFiles(const DosFilesRequest& request, bool testOnly);

}  // namespace orvando
