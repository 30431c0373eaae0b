#pragma once
// The drive blocks: each BIOS drive's Vantor area in memory while the
// configurator runs, with an undo copy (taken when an editing dialog opens)
// and an as-saved copy (taken after loading and after each save). Editing
// changes only these blocks; the disk is written by WriteConfiguration and by
// the installation (both in vantor_install.h).
//
// Writes here are careful with the disk: every sector written is read back
// and compared, the first write that does not verify ends the sequence it
// belongs to, and a drive whose read failed, that is write-protected or whose
// first track holds another program's data is read but never written.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config_record.h"
#include "disk_access.h"
#include "vantor_area.h"

namespace vtsetup {

inline constexpr std::uint8_t DRIVE_ABSENT = 0xFF;    // absent or unusable
inline constexpr std::uint8_t DRIVE_NOT_READ = 0xFE;  // before the first read

using Sector = std::array<std::uint8_t, SECTOR_SIZE>;
using BootSectorSlots = std::array<Sector, BOOT_SECTOR_SLOTS>;

// Results of the area's transfers beside the disk-access layer's own codes.
inline constexpr int AREA_FOREIGN_DATA = 5;      // the first track holds another program's data
inline constexpr int AREA_WRITE_PROTECTED = 19;  // the drive cannot be written at all
inline constexpr int AREA_VERIFY_FAILED = 29;    // a written sector read back differently

// A write of the area that went wrong: where, and at which of its steps.
struct AreaWriteFailure {
  enum class Step { Write, ReadBack, Compare };
  Step step = Step::Write;
  std::uint32_t lba = 0;
  std::uint32_t count = 0;
  int result = 0;  // the transfer's code (Write, ReadBack)
};
// "writing sectors 60-61 failed: The drive cannot find the sector requested."
std::string AreaWriteFailureText(const AreaWriteFailure& failure);

// Everything the user can edit on a drive; the undo and saved copies are this.
struct DriveBlockValues {
  MENU_BLOCK menu;
  SETTINGS_BLOCK settings;
  std::uint16_t options = 0;
  std::uint16_t timeout = NO_TIMEOUT;
  SealedSetupPassword setupPassword{};
  std::uint32_t defaultKey = 0;
  std::uint32_t defaultStart = 0;
  BootSectorSlots bootSectors{};
};

// The working values are the block's own DriveBlockValues.
struct DRIVE_BLOCK : DriveBlockValues {
  std::uint8_t index = DRIVE_NOT_READ;
  DriveBlockValues undo;
  DriveBlockValues saved;
  bool liloInOldMbr = false;  // the saved master boot record (LBA 1) holds "LILO"
  DRIVE_GEOMETRY geometry;
  Sector mbr{};  // LBA 0 as read; changed only by the installation
  // Sectors an install or a save would write hold data of another program (a
  // partition in the first track, a loader in the gap before the first
  // partition, the records of a GPT disk).
  bool foreignTrack = false;
  // The last write to the drive that failed or did not verify, so that a
  // report can say why.
  std::optional<AreaWriteFailure> lastWriteFailure;

  bool IsPresent() const { return index != DRIVE_ABSENT && index != DRIVE_NOT_READ; }
  unsigned BiosDrive() const { return FIRST_BIOS_DRIVE + index; }
  DriveBlockValues& Working() { return *this; }
  const DriveBlockValues& Working() const { return *this; }
};

extern std::array<DRIVE_BLOCK, BIOS_DRIVE_COUNT> g_DriveBlocks;
// Every block back to "not read yet", as at the start of a run.
void ResetDriveBlocks();

// The base of every window class: the first one constructed after the disk
// library is loaded reads the drives; later ones find them read.
class CDriveBlockUser {
 public:
  CDriveBlockUser();
  virtual ~CDriveBlockUser() = default;
};

// ---------------------------------------------------------------------------
// Reading and writing

// 1 read / 0 absent (no geometry, fewer than 63 sectors per track, or a read
// of the area failed).
int ReadDriveBlock(DRIVE_BLOCK& block, int drive);

// Why the area of a drive is not written; the first that applies.
enum class AreaRefusal {
  None,
  Absent,
  ForeignData,     // foreignTrack
  ReadPastEnd,     // a read asked for sectors past the end of the disk
  ReadFailed,      // a read of the drive failed
  WriteProtected,  // the disk itself cannot be written
};
AreaRefusal AreaWriteRefusal(const DRIVE_BLOCK& block);
// Whether the area of the block's drive may be written at all.
bool MayWriteArea(const DRIVE_BLOCK& block);
// What the user is told about a present drive that is not written
// ("Drive 1 is read but not written: ..."); empty when it may be written.
std::string AreaRefusalText(const DRIVE_BLOCK& block);
// Whether anything the user can change differs between the two, counting only
// what the disk keeps: the menu and hide records in use, the slots, options,
// timeout, default item and setup password.
bool AreaValuesDiffer(const DriveBlockValues& a, const DriveBlockValues& b);
// Sector transfers of the block's drive; the write reads every sector back and
// answers AREA_VERIFY_FAILED when it differs, and refuses drives MayWriteArea rejects.
int ReadAreaSectors(DRIVE_BLOCK& block, std::uint32_t lba, std::uint32_t count, platform::Bytes buffer);
int WriteAreaSectors(DRIVE_BLOCK& block, std::uint32_t lba, std::uint32_t count, platform::ConstBytes data);
// Menu (LBA 60-61), stored boot sectors (53-57) and settings (58-59) from
// memory, each only after the one before it verified.
int WriteAreaBlocks(DRIVE_BLOCK& block);

// A partition table entry that starts inside the area: a partition in the
// first track, or the protective entry of a GPT disk, whose header and
// entries follow the master boot record.
bool HasPartitionInArea(platform::ConstBytes mbrSector);

// Whether `text` occurs at some offset 0..lastOffset of `bytes`.
bool ContainsText(platform::ConstBytes bytes, std::string_view text, std::size_t lastOffset);

// ---------------------------------------------------------------------------
// Snapshots, each over all present blocks

void TakeUndoSnapshot();
void RestoreUndoSnapshot();
void MarkSaved();
bool IsChangedSinceSnapshot();
bool IsChangedSinceSave();

// ---------------------------------------------------------------------------
// Stored menu items (menu_items.h works on them)

// The block of the item's drive.
DRIVE_BLOCK& BlockOf(const OSDB_ENTRY_EX& item);
// The stored items that count: a damaged count never reaches past the disk's 23.
std::size_t StoredItemCount(const MENU_BLOCK& menu);

// ---------------------------------------------------------------------------
// The loader in the master boot record

std::uint32_t CodeChecksum(const DRIVE_BLOCK& block);
bool IsVantorInstalled(const DRIVE_BLOCK& block);
// The first 32 bits of a new globally unique identifier: the identifier a
// drive's new settings block takes.
std::uint32_t NewDriveId();

// ---------------------------------------------------------------------------
// Stored boot sectors

inline constexpr std::uint8_t NO_FREE_BOOT_SECTOR_SLOT = 255;
std::uint8_t FindFreeBootSectorSlot(const DRIVE_BLOCK& block);
void StoreBootSector(DRIVE_BLOCK& block, std::uint8_t k, platform::ConstBytes sector);

// ---------------------------------------------------------------------------
// Options and setup password. The virtual menu rows live in the option word
// of the first drive that carries Vantor.

void SetFloppyItem();
void ClearFloppyItem();
void SetOldMbrItem();
void ClearOldMbrItem();
bool HasSetupPassword(const DRIVE_BLOCK& block);
// 0 right / 1 wrong, against the sealed setup password of drive d (0-3); a
// drive that is not present has none that could match.
int VerifySetupPassword(std::string_view typed, int d);
// The first drive carrying Vantor when it has a setup password, else -1.
int FindSetupPasswordDrive();

}  // namespace vtsetup
