/*
 * Prepares a boot diskette: reads, patches and writes its boot sector, starts the shell's format,
 * copies system files and collects DOS files from a system diskette. Both boot sector writers take
 * the same path: read sector 0, require a parameter block, let PatchBootSector merge image and
 * label in memory, write the result, then bring the root folder's label into step. On NT the
 * sector goes through a raw volume, on Windows 9x through VWIN32 and TrackIo. Drives are
 * zero-based numbers, and failures shown by ReportFileError take their text from the thread's last
 * error, which must still be intact at that point.
 */
#include "diskette.h"

#include <array>
#include <cstring>

#include "copy_dialog.h"
#include "file_utils.h"
#include "ini_file.h"
#include "messages.h"
#include "platform/core/error.h"
#include "platform/fat.h"
#include "platform/files.h"
#include "platform/machine.h"
#include "platform/ui/shell_format.h"
#include "platform/text.h"

namespace orvando {

using namespace platform;
namespace ui = platform::ui;

namespace {

constexpr const char* kSystemFiles[] = {"IO.SYS", "MSDOS.SYS", "COMMAND.COM"};
constexpr const char* kVwin32 = "\\\\.\\VWIN32";
constexpr std::uint32_t kGenericIoctl = 0x440D, kReadTrackMinor = 0x0861, kWriteTrackMinor = 0x0841;

// Gives the raw device name, so drive 0 becomes \\.\A: while GetDriveRoot gives plain A: for the
// file system.
std::string DeviceName(int drive) { return Format("\\\\.\\%c:", static_cast<char>('A' + drive)); }

// Message 118: the file in error and the system's text.
bool ReportFileError(std::string_view file) {
  // The last error is read here, so a caller that holds its error code in a variable must set it
  // first, as WriteBootSector9x does. The false result lets callers report and return in one
  // statement.
  OvwMessageBox(FormatStrings(LoadString(IDS_RAW_FILE_ERROR), {file, GetLastErrorText()}), ui::MB_OK);
  return false;
}

bool ReadSector0(int drive, BootSector sector) {
  std::string device = DeviceName(drive);
  auto raw = RawVolume::Open(device, FileAccess::Read);
  if (!raw || !raw->Read(0, sector)) return ReportFileError(device);
  return true;
}

// The root folder's label entry follows the label just written into the boot
// sector, so the diskette carries one label, as its checkers expect; a
// diskette that does not take it is not built, whatever the boot sector says.
bool KeepRootLabelInStep(int drive, BootSector sector) {
  std::string label(reinterpret_cast<const char*>(sector.data() + kLabelOffset), kLabelSize);
  return SetDisketteLabel(static_cast<char>('A' + drive), label, true);
}

// Fills a track parameter block that points at the buffer, then a DOS register image that points
// at the block, and sends the registers to VWIN32. Returns 0 on success, otherwise an error code.
// Sectors count from 0 here: the boot sector is head 0, cylinder 0, first sector 0.
std::uint32_t TrackIo(DeviceHandle* vwin32, bool write, char letter, int head, int cylinder, int firstSector,
                      int sectors, Bytes buffer) {
  // Without a handle the result must still be nonzero, or the caller would take it for success.
  if (!vwin32) return GetLastError() ? GetLastError() : ERROR_INVALID_HANDLE;
  // The driver gets 32-bit linear addresses rather than pointers. This object and blockAddress
  // stay in scope until IoControl has returned.
  LinearAddress bufferAddress(buffer);
  std::array<std::uint8_t, kTrackBlockSize> block{};
  Store8(block, kTrackSpecial, 0);
  StoreLe16(block, kTrackHead, static_cast<std::uint16_t>(head));
  StoreLe16(block, kTrackCylinder, static_cast<std::uint16_t>(cylinder));
  StoreLe16(block, kTrackFirstSector, static_cast<std::uint16_t>(firstSector));
  StoreLe16(block, kTrackSectors, static_cast<std::uint16_t>(sectors));
  StoreLe32(block, kTrackBuffer, bufferAddress.Value());
  LinearAddress blockAddress(block);

  std::array<std::uint8_t, kDiocRegistersSize> regs{};
  char upper = letter >= 'a' && letter <= 'z' ? static_cast<char>(letter - 'a' + 'A') : letter;
  // DOS numbers drives from 1 in this call: 'A' is 0x41, so it gives 1, and 'b' is first raised to
  // 'B' and gives 2.
  StoreLe32(regs, kDiocEbx, static_cast<std::uint32_t>(upper - 0x40));
  StoreLe32(regs, kDiocEdx, blockAddress.Value());
  StoreLe32(regs, kDiocEcx, write ? kWriteTrackMinor : kReadTrackMinor);
  StoreLe32(regs, kDiocEax, kGenericIoctl);
  StoreLe32(regs, kDiocEdi, 0);
  StoreLe32(regs, kDiocEsi, 0);
  std::uint32_t returned = 0;
  // There are two ways to fail: the driver call itself, or the DOS function, which sets the carry
  // flag and leaves its code in EAX. Testing only the first would miss DOS errors.
  if (!vwin32->IoControl(VWIN32_DIOC_DOS_IOCTL, regs, regs, &returned)) return GetLastError();
  if (LoadLe32(regs, kDiocFlags) & kCarryFlag) return LoadLe32(regs, kDiocEax);
  return 0;
}

}  // namespace

bool IsWindowsNT() { return Machine::Current().Os().family == OsFamily::NT; }

// Drive 0 gives "A:" and drive 1 gives "B:". There is no trailing backslash, so callers building a
// path add their own.
std::string GetDriveRoot(int drive) { return Format("%c:", static_cast<char>('A' + drive)); }

bool IsDriveReady(int drive) {
  // Clearing the last error keeps an old ERROR_NOT_READY from being mistaken for this call's.
  // Other failures count as ready, so a diskette that is inserted but unformatted can pass.
  SetLastError(ERROR_SUCCESS);
  std::uint32_t attributes = GetFileAttributes(GetDriveRoot(drive));
  return attributes != INVALID_FILE_ATTRIBUTES || GetLastError() != ERROR_NOT_READY;
}

unsigned FormatOptionsFor(bool system, bool full) {
  // The same flag has opposite meanings: on NT it preselects Quick Format, on Windows 9x it asks
  // for a full format. NT has no system-files option here, so `system` is ignored there.
  if (IsWindowsNT()) return full ? 0 : SHFMT_OPT_FULL;
  if (system) return SHFMT_OPT_SYSONLY;
  return full ? SHFMT_OPT_FULL : 0;
}

bool FormatDrive(const ui::Window* owner, int drive, bool system, bool full) {
  std::uint32_t result = SHFormatDrive(owner, static_cast<unsigned>(drive), SHFMT_ID_DEFAULT, FormatOptionsFor(system, full));
  // The shell's error, cancel and no-format results are the highest values of the range, so one
  // comparison catches all three.
  if (result >= SHFMT_NOFORMAT) return false;
  if (!IsWindowsNT()) {
    std::string drvspace = GetDriveRoot(drive) + "\\drvspace.bin";
    // DeleteFile refuses a read-only file, so the attributes are cleared first. Both results are
    // ignored, since the file need not exist.
    SetFileAttributes(drvspace, FILE_ATTRIBUTE_NORMAL);
    DeleteFile(drvspace);
  }
  return true;
}

bool HasParameterBlock(std::span<const std::uint8_t, kBootSectorSize> sector) {
  return ParseBootSector(ConstBytes(sector.data(), sector.size())).has_value();
}

// Merges three sources: the image supplies the sector, the diskette keeps its own bytes from
// kOwnFirst up to kOwnEnd, and the label goes in last. Work happens in a separate array, so on
// failure the caller's sector is unchanged.
bool PatchBootSector(BootSector sector, std::string_view image, std::string_view label) {
  CMappedFile file;
  if (!file.Open(image)) return false;
  if (file.Size() != kBootSectorSize || !file.Base()) {
    // Only a whole boot sector can stand in for the diskette's own.
    SetLastError(ERROR_INVALID_DATA);
    OvwMessageBox(FormatStrings(LoadString(IDS_READ_FILE_ERROR), {image, GetLastErrorText()}), ui::MB_OK);
    return false;
  }
  std::array<std::uint8_t, kBootSectorSize> patched;
  std::memcpy(patched.data(), file.Base(), kBootSectorSize);
  std::memcpy(patched.data() + kOwnFirst, sector.data() + kOwnFirst, kOwnEnd - kOwnFirst);
  // "%-11.11s": cut or padded to eleven; exactly those eleven bytes are stored.
  std::string text = Format("%-11.11s", label);
  // A label "BOOT" is stored as those four letters and seven blanks, without a terminating zero.
  std::memcpy(patched.data() + kLabelOffset, text.data(), kLabelSize);
  std::memcpy(sector.data(), patched.data(), kBootSectorSize);
  return true;
}

bool WriteBootSectorNT(int drive, std::string_view image, std::string_view label) {
  std::array<std::uint8_t, kBootSectorSize> sector{};
  if (!ReadSector0(drive, sector)) return false;
  // An unformatted diskette keeps nothing worth patching: the room test that
  // follows fails and leads to the format dialog, and the next pass writes.
  if (!HasParameterBlock(sector)) return true;
  if (!PatchBootSector(sector, image, label)) return false;
  std::string device = DeviceName(drive);
  auto raw = RawVolume::Open(device, FileAccess::ReadWrite);
  if (!raw || !raw->Write(0, sector)) return ReportFileError(device);
  // The raw volume is closed before the label step works on the same drive.
  raw.reset();
  if (!KeepRootLabelInStep(drive, sector)) return ReportFileError(device);
  return true;
}

bool SaveBootSector(int drive, std::string_view file) {
  std::array<std::uint8_t, kBootSectorSize> sector{};
  if (!ReadSector0(drive, sector)) return false;
  // An existing read-only copy would make CreateAlways fail.
  SetFileAttributes(file, FILE_ATTRIBUTE_NORMAL);
  File out = File::Open(file, FileAccess::Write, FileDisposition::CreateAlways);
  if (!out || !out.WriteAll(sector)) return ReportFileError(file);
  return true;
}

bool WriteBootSector9x(int drive, std::string_view image, std::string_view label) {
  auto vwin32 = DeviceHandle::Open(kVwin32);
  if (!vwin32) return ReportFileError(kVwin32);
  char letter = static_cast<char>('A' + drive);
  std::array<std::uint8_t, kBootSectorSize> sector{};
  // A diskette DOS cannot read (unformatted) gets nothing: the room test leads to the format dialog.
  if (ReadTrack(vwin32.get(), letter, 0, 0, 0, 1, sector) != 0) return true;
  if (!HasParameterBlock(sector)) return true;
  if (!PatchBootSector(sector, image, label)) return false;
  // The track functions return their error instead of leaving it as the last error, so it is
  // stored below for ReportFileError to find.
  std::uint32_t error = WriteTrack(vwin32.get(), letter, 0, 0, 0, 1, sector);
  if (error != 0) {
    SetLastError(error);
    return ReportFileError(GetDriveRoot(drive));
  }
  if (!KeepRootLabelInStep(drive, sector)) return ReportFileError(GetDriveRoot(drive));
  return true;
}

std::uint32_t ReadTrack(DeviceHandle* vwin32, char letter, int head, int cylinder, int firstSector, int sectors,
                        Bytes buffer) {
  return TrackIo(vwin32, false, letter, head, cylinder, firstSector, sectors, buffer);
}

std::uint32_t WriteTrack(DeviceHandle* vwin32, char letter, int head, int cylinder, int firstSector, int sectors,
                         Bytes buffer) {
  return TrackIo(vwin32, true, letter, head, cylinder, firstSector, sectors, buffer);
}

// An empty folder means the root of the diskette, such as "A:\". The sources are bare names,
// looked up from the current directory. A failed file does not stop the loop, but it makes the
// result false.
bool CopySystemFiles(int drive, std::string_view folder) {
  std::string prefix = folder.empty() ? Format("%c:\\", static_cast<char>('A' + drive)) : std::string(folder) + "\\";
  bool all = true;
  for (const char* name : kSystemFiles)
    if (!CopyFileWithRetry(name, prefix + name, false)) all = false;
  return all;
}

// Returns true when the DOS files are not needed or are already collected. With testOnly it
// answers from the stored flag alone, without prompting or creating anything.
bool CollectDosFiles(const DosFilesRequest& request, bool testOnly) {
  if (!IsWindowsNT() || request.type == 0 || request.type == 1) return true;
  CDirKeeper inProgram(request.programFolder);
  CIniFile install("..\\install.ini", "default", false);
  CDirKeeper inProduct(request.productFolder);
  if (install.GetBool("dos")) return true;
  if (testOnly) return false;
  CreateFolder("..\\dos");
  while (!IsDriveReady(request.drive)) {
    std::string text = Format(LoadString(IDS_DEVICE_NOT_READY), static_cast<char>('A' + request.drive));
    if (OvwMessageBox(text, ui::MB_RETRYCANCEL | ui::MB_ICONEXCLAMATION) != ui::IDRETRY) return false;
  }
  // Resolved to a full path before the directory changes below, because the copy's worker needs
  // paths that do not depend on the current directory.
  std::string dosFolder = GetFullPath("..\\dos");
  {
    CDirKeeper inDos(dosFolder);
    if (!SaveBootSector(request.drive, "boot.sec")) return false;
  }
  CIniFile list(GetFullPath("..\\install.ini"), "dos.files", true);
  CProgressDialog copy(GetDriveRoot(request.drive), dosFolder, &list);
  if (copy.DoModal() != 1) return false;
  // The flag is stored only after a complete copy, so a failed or cancelled one is asked for again
  // next time.
  install.WriteBool(true, "dos");
  OvwMessageBox(LoadString(IDS_REMOVE_DOS_DISKETTE), ui::MB_OK);
  return true;
}

}  // namespace orvando
