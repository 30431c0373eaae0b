#include "vantor_install.h"

#include <algorithm>
#include <vector>

#include "hide_records.h"
#include "platform/files.h"

namespace vtsetup {

using platform::ConstBytes;

namespace {

// Texts of boot selectors that must be removed before this one goes on.
constexpr std::array<std::string_view, 2> kOldVersionTexts = {"VTQAXZ", "VANTORS"};
constexpr std::size_t kOldVersionLastOffset = 447;
constexpr std::string_view kEzDriveText = "EZDrive";
constexpr std::uint32_t kEzDriveSectors = 16;
constexpr std::size_t kEzDriveLastOffset = 8184;
// The replaced record keeps its table and boot signature; everything before is given back.
constexpr std::size_t kRestoredBytes = mbr::PARTITION_TABLE;

// Whether LBA 0 of the drive is still the image the block holds.
bool MbrUnchangedOnDisk(DRIVE_BLOCK& block) {
  Sector onDisk{};
  return ReadAreaSectors(block, MBR_SECTOR, 1, onDisk) == RWD_SUCCESS && onDisk == block.mbr;
}

constexpr int kRestoreRefused = -1;

// 0 restored, kRestoreRefused, or the code of the transfer that failed.
int RestoreOldMbrResult(DRIVE_BLOCK& block) {
  if (!block.IsPresent() || !IsVantorInstalled(block) || !MayWriteArea(block)) return kRestoreRefused;
  Sector oldMbr{};
  if (ReadAreaSectors(block, OLD_MBR_SECTOR, 1, oldMbr) != RWD_SUCCESS) return kRestoreRefused;
  if (RotlChecksum(oldMbr) != platform::LoadLe32(block.mbr, mbr::OLD_MBR_CHECKSUM)) return kRestoreRefused;
  if (!MbrUnchangedOnDisk(block)) return kRestoreRefused;
  Sector image = block.mbr;
  std::copy_n(oldMbr.begin(), kRestoredBytes, image.begin());
  if (int result = WriteAreaSectors(block, MBR_SECTOR, 1, image); result != RWD_SUCCESS) return result;
  block.mbr = image;
  return RWD_SUCCESS;
}

}  // namespace

int InstallVantor(DRIVE_BLOCK& block) {
  if (!block.IsPresent()) return INSTALL_FAILED;
  for (std::string_view text : kOldVersionTexts)
    if (ContainsText(block.mbr, text, kOldVersionLastOffset)) return INSTALL_OLD_VERSION;
  if (!IsDriveUsable(block.BiosDrive())) return INSTALL_FAILED;

  // The new sectors are made on copies; the block takes them once LBA 0 is written.
  Sector image = block.mbr;
  SETTINGS_BLOCK settings = block.settings;
  MbrVantorFields fields = MbrVantorFields::Load(image);
  bool fresh = !IsVantorInstalled(block);
  std::vector<std::uint8_t> head(std::size_t{kEzDriveSectors} * SECTOR_SIZE);
  if (fresh) {
    if (ReadAreaSectors(block, MBR_SECTOR, kEzDriveSectors, head) != RWD_SUCCESS) return INSTALL_FAILED;
    if (ContainsText(head, kEzDriveText, kEzDriveLastOffset)) return INSTALL_EZDRIVE;
  }
  // Known programs first, so that their own message is shown.
  if (block.foreignTrack) return INSTALL_FOREIGN_DATA;
  if (!MayWriteArea(block)) return INSTALL_FAILED;

  if (fresh) {
    if (!std::equal(image.begin(), image.end(), head.begin())) return INSTALL_FAILED;

    std::vector<std::uint8_t> loader, bootProgram;
    if (!ReadInputImage(MBR_IMAGE_FILE, MBR_IMAGE_LOADER_OFFSET, loader, SECTOR_SIZE)) return INSTALL_FAILED;
    bootProgram = ReadBootProgramImage();
    if (bootProgram.empty()) return INSTALL_FAILED;

    // The replaced record first: without a verified copy of it the drive
    // could never be given back.
    if (WriteAreaSectors(block, OLD_MBR_SECTOR, 1, block.mbr) != RWD_SUCCESS) return INSTALL_FAILED;
    std::uint32_t oldMbrChecksum = RotlChecksum(block.mbr);
    std::copy_n(loader.begin(), mbr::LOADER_SIZE, image.begin() + mbr::LOADER);
    if (WriteAreaSectors(block, BOOT_PROGRAM_SECTOR, BOOT_PROGRAM_SECTORS, bootProgram) != RWD_SUCCESS)
      return INSTALL_FAILED;
    fields.magic = VT_MBR_MAGIC;
    fields.reserved = 0;
    fields.oldMbrChecksum = oldMbrChecksum;
    fields.codeChecksum = CodeChecksumOf(image);
    settings.ClearInstallReserved();
  } else if (!MbrUnchangedOnDisk(block)) {
    return INSTALL_FAILED;
  }

  fields.setupPassword = block.setupPassword;
  fields.options = block.options;
  fields.Store(image);
  settings.SetTimeout(block.timeout);
  settings.SetDefaultKey(block.defaultKey);
  settings.SetDefaultStart(block.defaultStart);

  // The master boot record last, so that the drive starts the new loader only
  // when everything it reads is in place.
  if (WriteAreaSectors(block, SETTINGS_SECTOR, AREA_BLOCK_SECTORS, settings.DiskBytes()) != RWD_SUCCESS)
    return INSTALL_FAILED;
  block.settings = settings;
  if (WriteAreaSectors(block, MBR_SECTOR, 1, image) != RWD_SUCCESS) return INSTALL_FAILED;
  block.mbr = image;
  return INSTALL_DONE;
}

int RestoreOldMbr(DRIVE_BLOCK& block) { return RestoreOldMbrResult(block) == RWD_SUCCESS ? 1 : 0; }

int IncrementUseCount(DRIVE_BLOCK& block) {
  Sector sector{};
  if (int result = ReadAreaSectors(block, USE_COUNTER_SECTOR, 1, sector); result != RWD_SUCCESS) return result;
  if (!HasUseCounterMagic(sector)) {
    StoreUseCount(sector, 0);
    if (int result = WriteAreaSectors(block, USE_COUNTER_SECTOR, 1, sector); result != RWD_SUCCESS) return result;
  }
  StoreUseCount(sector, static_cast<std::uint8_t>(UseCountOf(sector) + 1));
  return WriteAreaSectors(block, USE_COUNTER_SECTOR, 1, sector);
}

int DecrementUseCount(DRIVE_BLOCK& block) {
  Sector sector{};
  if (int result = ReadAreaSectors(block, USE_COUNTER_SECTOR, 1, sector); result != RWD_SUCCESS) return result;
  std::uint8_t count = UseCountOf(sector);
  if (count == 0) return RWD_SUCCESS;
  --count;
  if (count == 0) {
    // A refused restore still lowers the count; one whose write failed does
    // not, so that the last user can try again.
    int restored = RestoreOldMbrResult(block);
    if (restored != RWD_SUCCESS && restored != kRestoreRefused) return restored;
  }
  StoreUseCount(sector, count);
  return WriteAreaSectors(block, USE_COUNTER_SECTOR, 1, sector);
}

bool ClearConfiguration(DRIVE_BLOCK& block) {
  if (!MayWriteArea(block)) return false;
  block.menu = MENU_BLOCK{};
  block.settings = SETTINGS_BLOCK{};
  bool written = WriteAreaBlocks(block) == RWD_SUCCESS;
  // Read again whatever was written, so that the block holds what the disk holds.
  int drive = block.index;
  ReadDriveBlock(block, drive);
  if (!block.IsPresent()) return false;
  // The cleared blocks carry no magic and the slots stay on the disk until the
  // next save: the area is still the one this program wrote, not another's.
  block.foreignTrack = HasPartitionInArea(block.mbr);
  block.saved = block.Working();
  return written;
}

bool HasSomethingToClear(const DRIVE_BLOCK& block) {
  return MayWriteArea(block) || StoredItemCount(block.menu) > 0 || HideRecordCount(block.settings) > 0;
}

bool ClearAllConfigurations() {
  bool all = true;
  for (DRIVE_BLOCK& block : g_DriveBlocks) {
    if (!block.IsPresent()) continue;
    bool needed = HasSomethingToClear(block);
    all = (ClearConfiguration(block) || !needed) && all;
  }
  return all;
}

bool WriteConfiguration() {
  DropAllNoEffectHideRecords();
  bool all = true;
  for (DRIVE_BLOCK& block : g_DriveBlocks) {
    if (!block.IsPresent()) continue;
    bool written = WriteAreaBlocks(block) == RWD_SUCCESS;
    // A drive that is never written costs the save nothing unless changes
    // made to it since the last save are lost that way.
    if (!written && (MayWriteArea(block) || AreaValuesDiffer(block.Working(), block.saved))) all = false;
  }
  return all;
}

std::array<bool, BIOS_DRIVE_COUNT> WriteAllDrives() {
  DropAllNoEffectHideRecords();
  std::array<bool, BIOS_DRIVE_COUNT> written{};
  for (DRIVE_BLOCK& block : g_DriveBlocks)
    if (block.IsPresent()) written[block.index] = WriteAreaBlocks(block) == RWD_SUCCESS;
  // The loader's fields follow only blocks that reached the drive whole:
  // after a failed write nothing more goes to that drive.
  for (DRIVE_BLOCK& block : g_DriveBlocks)
    if (block.IsPresent() && written[block.index] && IsVantorInstalled(block) && InstallVantor(block) != INSTALL_DONE)
      written[block.index] = false;
  return written;
}

bool SaveAllDrives() {
  std::array<bool, BIOS_DRIVE_COUNT> written = WriteAllDrives();
  for (const DRIVE_BLOCK& block : g_DriveBlocks) {
    if (!block.IsPresent() || written[block.index]) continue;
    if (MayWriteArea(block) || AreaValuesDiffer(block.Working(), block.saved)) return false;
  }
  return true;
}

}  // namespace vtsetup
