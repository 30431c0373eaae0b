#include "drive_block.h"

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "install_images.h"
#include "os_kind.h"
#include "password_seal.h"
#include "platform/core/error.h"

namespace vtsetup {

using platform::Bytes;
using platform::ConstBytes;

std::array<DRIVE_BLOCK, BIOS_DRIVE_COUNT> g_DriveBlocks{};

void ResetDriveBlocks() {
  for (DRIVE_BLOCK& block : g_DriveBlocks) block = DRIVE_BLOCK{};
}

CDriveBlockUser::CDriveBlockUser() {
  for (std::size_t d = 0; d < g_DriveBlocks.size(); ++d)
    if (g_DriveBlocks[d].index == DRIVE_NOT_READ) ReadDriveBlock(g_DriveBlocks[d], static_cast<int>(d));
}

namespace {

constexpr std::size_t kAreaSectors = MENU_SECTOR + AREA_BLOCK_SECTORS;  // LBA 0-61
constexpr std::string_view kLiloText = "LILO";

bool AllZero(ConstBytes bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; });
}

}  // namespace

bool HasPartitionInArea(ConstBytes mbrSector) {
  for (unsigned i = 0; i < 4; ++i) {
    ConstBytes entry =
        platform::Slice(mbrSector, mbr::PARTITION_TABLE + i * mbr::PARTITION_ENTRY_SIZE, mbr::PARTITION_ENTRY_SIZE);
    std::uint8_t type = entry[4];
    std::uint32_t start = platform::LoadLe32(entry, 8);
    std::uint32_t size = platform::LoadLe32(entry, 12);
    if (type != 0 && size != 0 && start < kAreaSectors) return true;
  }
  return false;
}

namespace {

bool SameBytes(ConstBytes a, ConstBytes b) { return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin()); }

// Whether the sectors an install or a save would write hold data of another
// program. The area is Vantor's when the loader is on the drive or one of its
// blocks is there. On any other drive each of those sectors must be empty or
// hold exactly what this program writes there: LBA 1 a copy of LBA 0 (the
// record an install saves), LBA 2-41 the sector of "boot.com" of the same
// place, LBA 52 the use counter. A saved record that differs from LBA 0 in
// its table is taken for ours only beside our boot program, as after a
// removal. Anything else stays untouched, however little it is.
bool HasForeignData(DRIVE_BLOCK& block, bool installed, bool menuMagic, bool settingsMagic,
                    const std::array<std::uint8_t, BOOT_SECTOR_SLOTS * SECTOR_SIZE>& slotsAsRead, ConstBytes menuRaw,
                    ConstBytes settingsRaw, bool& readFailed) {
  if (HasPartitionInArea(block.mbr)) return true;
  if (installed || menuMagic || settingsMagic) return false;
  if (!AllZero(slotsAsRead) || !AllZero(menuRaw) || !AllZero(settingsRaw)) return true;
  std::vector<std::uint8_t> head(std::size_t{USE_COUNTER_SECTOR} * SECTOR_SIZE);  // LBA 1-52
  if (ReadAreaSectors(block, OLD_MBR_SECTOR, USE_COUNTER_SECTOR, head) != RWD_SUCCESS) {
    readFailed = true;
    return true;
  }
  ConstBytes all(head);
  ConstBytes oldMbr = all.first(SECTOR_SIZE);
  ConstBytes useCounter = all.subspan((USE_COUNTER_SECTOR - OLD_MBR_SECTOR) * SECTOR_SIZE, SECTOR_SIZE);
  if (!AllZero(useCounter) && !HasUseCounterMagic(useCounter)) return true;

  std::vector<std::uint8_t> bootProgram;
  bool ourBootProgram = false;
  for (std::uint32_t k = 0; k < BOOT_PROGRAM_SECTORS; ++k) {
    ConstBytes sector = all.subspan((BOOT_PROGRAM_SECTOR - OLD_MBR_SECTOR + k) * SECTOR_SIZE, SECTOR_SIZE);
    if (AllZero(sector)) continue;  // an install that stopped part way leaves the rest empty
    if (bootProgram.empty()) bootProgram = ReadBootProgramImage();
    if (bootProgram.empty() || !SameBytes(sector, ConstBytes(bootProgram).subspan(k * SECTOR_SIZE, SECTOR_SIZE)))
      return true;
    ourBootProgram = true;
  }

  if (AllZero(oldMbr) || SameBytes(oldMbr, block.mbr)) return false;
  bool sameCode = std::equal(oldMbr.begin(), oldMbr.begin() + mbr::PARTITION_TABLE, block.mbr.begin());
  return !(ourBootProgram && sameCode && HasBootSignature(oldMbr));
}

}  // namespace

// ---------------------------------------------------------------------------
// Reading and writing

bool ContainsText(ConstBytes bytes, std::string_view text, std::size_t lastOffset) {
  for (std::size_t off = 0; off <= lastOffset && off + text.size() <= bytes.size(); ++off)
    if (std::memcmp(bytes.data() + off, text.data(), text.size()) == 0) return true;
  return false;
}

AreaRefusal AreaWriteRefusal(const DRIVE_BLOCK& block) {
  if (!block.IsPresent()) return AreaRefusal::Absent;
  if (block.foreignTrack) return AreaRefusal::ForeignData;
  switch (ReadFailureOf(block.BiosDrive())) {
    case DriveReadFailure::PastEnd: return AreaRefusal::ReadPastEnd;
    case DriveReadFailure::Failed: return AreaRefusal::ReadFailed;
    case DriveReadFailure::None: break;
  }
  if (block.geometry.IsReadOnly()) return AreaRefusal::WriteProtected;
  return AreaRefusal::None;
}

bool MayWriteArea(const DRIVE_BLOCK& block) { return AreaWriteRefusal(block) == AreaRefusal::None; }

std::string AreaRefusalText(const DRIVE_BLOCK& block) {
  std::string_view why;
  switch (AreaWriteRefusal(block)) {
    case AreaRefusal::None:
    case AreaRefusal::Absent: return {};
    case AreaRefusal::ForeignData: why = "its first track holds another program's data"; break;
    case AreaRefusal::ReadPastEnd: why = "its partition table names sectors past the end of the disk"; break;
    case AreaRefusal::ReadFailed: why = "a sector of it could not be read"; break;
    case AreaRefusal::WriteProtected: why = "it is write-protected"; break;
  }
  return "Drive " + std::to_string(block.index) + " is read but not written: " + std::string(why) + ".";
}

int ReadAreaSectors(DRIVE_BLOCK& block, std::uint32_t lba, std::uint32_t count, Bytes buffer) {
  if (!block.IsPresent()) return RWD_BAD_DRIVE;
  return ReadWriteSectors(MODE_READ, block.geometry, lba, count, buffer);
}

std::string AreaWriteFailureText(const AreaWriteFailure& failure) {
  std::string sectors = failure.count > 1 ? "sectors " + std::to_string(failure.lba) + "-" +
                                                std::to_string(failure.lba + failure.count - 1)
                                          : "sector " + std::to_string(failure.lba);
  auto system = [&] { return platform::ErrorText(static_cast<platform::ErrorCode>(failure.result)); };
  switch (failure.step) {
    case AreaWriteFailure::Step::Write: return "writing " + sectors + " failed: " + system();
    case AreaWriteFailure::Step::ReadBack: return sectors + " could not be read back after writing: " + system();
    case AreaWriteFailure::Step::Compare: return sectors + " read back differently after writing.";
  }
  return {};
}

int WriteAreaSectors(DRIVE_BLOCK& block, std::uint32_t lba, std::uint32_t count, ConstBytes data) {
  switch (AreaWriteRefusal(block)) {
    case AreaRefusal::None: break;
    case AreaRefusal::Absent: return RWD_BAD_DRIVE;
    case AreaRefusal::ForeignData: return AREA_FOREIGN_DATA;
    case AreaRefusal::ReadPastEnd:
    case AreaRefusal::ReadFailed: return RWD_DRIVE_UNUSABLE;
    case AreaRefusal::WriteProtected: return AREA_WRITE_PROTECTED;
  }
  std::size_t bytes = std::size_t{count} * SECTOR_SIZE;
  ConstBytes source = platform::Slice(data, 0, bytes);
  std::vector<std::uint8_t> buffer(source.begin(), source.end());
  auto failed = [&](AreaWriteFailure::Step step, int result) {
    block.lastWriteFailure = AreaWriteFailure{step, lba, count, result};
    return result;
  };
  if (int result = ReadWriteSectors(MODE_WRITE, block.geometry, lba, count, buffer); result != RWD_SUCCESS)
    return failed(AreaWriteFailure::Step::Write, result);
  std::fill(buffer.begin(), buffer.end(), std::uint8_t{0});
  if (int result = ReadWriteSectors(MODE_READ, block.geometry, lba, count, buffer); result != RWD_SUCCESS)
    return failed(AreaWriteFailure::Step::ReadBack, result);
  if (!std::equal(buffer.begin(), buffer.end(), source.begin()))
    return failed(AreaWriteFailure::Step::Compare, AREA_VERIFY_FAILED);
  return RWD_SUCCESS;
}

int ReadDriveBlock(DRIVE_BLOCK& block, int drive) {
  block.index = static_cast<std::uint8_t>(drive);
  block.liloInOldMbr = false;
  block.foreignTrack = false;
  if (GetDriveGeometry(block.BiosDrive(), block.geometry) != RWD_SUCCESS ||
      block.geometry.SectorsPerTrack() < MIN_SECTORS_PER_TRACK) {
    block.index = DRIVE_ABSENT;
    return 0;
  }
  // A failed read leaves the drive unusable for the run; what would be held
  // of it might not be what is on it, so it counts as absent.
  auto fail = [&block] {
    block.index = DRIVE_ABSENT;
    return 0;
  };

  if (ReadAreaSectors(block, MBR_SECTOR, 1, block.mbr) != RWD_SUCCESS) return fail();
  bool installed = IsVantorInstalled(block);
  if (installed) {
    MbrVantorFields fields = MbrVantorFields::Load(block.mbr);
    block.options = fields.options;
    block.setupPassword = fields.setupPassword;
    Sector oldMbr{};
    if (ReadAreaSectors(block, OLD_MBR_SECTOR, 1, oldMbr) != RWD_SUCCESS) return fail();
    block.liloInOldMbr = ContainsText(oldMbr, kLiloText, SECTOR_SIZE - kLiloText.size() - 1);
  } else {
    block.options = OPTIONS_WITHOUT_VANTOR;
    block.setupPassword = {};
  }

  std::array<std::uint8_t, AREA_BLOCK_SIZE> menuRaw{};
  std::array<std::uint8_t, BOOT_SECTOR_SLOTS * SECTOR_SIZE> slotsRaw{};
  std::array<std::uint8_t, AREA_BLOCK_SIZE> settingsRaw{};
  if (ReadAreaSectors(block, MENU_SECTOR, AREA_BLOCK_SECTORS, menuRaw) != RWD_SUCCESS ||
      ReadAreaSectors(block, BOOT_SECTOR_SLOT_FIRST, BOOT_SECTOR_SLOTS, slotsRaw) != RWD_SUCCESS ||
      ReadAreaSectors(block, SETTINGS_SECTOR, AREA_BLOCK_SECTORS, settingsRaw) != RWD_SUCCESS)
    return fail();

  block.menu = MENU_BLOCK::FromDisk(menuRaw);
  bool menuMagic = block.menu.HasMagic();
  if (menuMagic) {
    // A damaged count is cut to what the 1024 bytes can hold.
    if (block.menu.Count() > MAX_STORED_ITEMS) block.menu.SetCount(static_cast<std::uint8_t>(MAX_STORED_ITEMS));
    for (std::size_t k = 0; k < BOOT_SECTOR_SLOTS; ++k)
      std::copy_n(slotsRaw.begin() + k * SECTOR_SIZE, SECTOR_SIZE, block.bootSectors[k].begin());
  } else {
    block.menu = MENU_BLOCK::Empty();
    block.bootSectors = {};
  }

  block.settings = SETTINGS_BLOCK::FromDisk(settingsRaw);
  bool settingsMagic = block.settings.HasMagic();
  if (!settingsMagic) {
    block.settings = SETTINGS_BLOCK::Created(NewDriveId());
  } else if (block.settings.HideCount() > MAX_STORED_HIDE_RECORDS) {
    block.settings.SetHideCount(static_cast<std::uint8_t>(MAX_STORED_HIDE_RECORDS));
  }

  if (installed) {
    block.timeout = block.settings.Timeout();
    block.defaultKey = block.settings.DefaultKey();
    block.defaultStart = block.settings.DefaultStart();
  } else {
    block.timeout = NO_TIMEOUT;
    block.defaultKey = 0;
    block.defaultStart = 0;
  }

  bool readFailed = false;
  block.foreignTrack =
      HasForeignData(block, installed, menuMagic, settingsMagic, slotsRaw, menuRaw, settingsRaw, readFailed);
  if (readFailed) return fail();
  return 1;
}

int WriteAreaBlocks(DRIVE_BLOCK& block) {
  std::vector<std::uint8_t> slots;
  for (const Sector& s : block.bootSectors) slots.insert(slots.end(), s.begin(), s.end());
  if (int r = WriteAreaSectors(block, MENU_SECTOR, AREA_BLOCK_SECTORS, block.menu.DiskBytes()); r != RWD_SUCCESS)
    return r;
  if (int r = WriteAreaSectors(block, BOOT_SECTOR_SLOT_FIRST, BOOT_SECTOR_SLOTS, slots); r != RWD_SUCCESS) return r;
  return WriteAreaSectors(block, SETTINGS_SECTOR, AREA_BLOCK_SECTORS, block.settings.DiskBytes());
}

// ---------------------------------------------------------------------------
// Snapshots

namespace {

template <typename F>
void ForPresentBlocks(F&& f) {
  for (DRIVE_BLOCK& block : g_DriveBlocks)
    if (block.IsPresent()) f(block);
}

bool ValuesDiffer(const DriveBlockValues& a, const DriveBlockValues& b) {
  return a.options != b.options || a.timeout != b.timeout || a.defaultKey != b.defaultKey ||
         a.defaultStart != b.defaultStart || a.setupPassword != b.setupPassword;
}

bool PrefixDiffers(ConstBytes a, ConstBytes b, std::size_t n) {
  n = std::min({n, a.size(), b.size()});
  return !std::equal(a.begin(), a.begin() + n, b.begin());
}

}  // namespace

bool AreaValuesDiffer(const DriveBlockValues& a, const DriveBlockValues& b) {
  std::size_t settingsBytes = (std::size_t{a.settings.HideCount()} + 1) * HIDE_RECORD_SIZE;
  std::size_t menuBytes = MENU_HEADER_SIZE + std::size_t{a.menu.Count()} * OSDB_ENTRY_SIZE;
  return ValuesDiffer(a, b) || PrefixDiffers(a.settings.MemoryBytes(), b.settings.MemoryBytes(), settingsBytes) ||
         PrefixDiffers(a.menu.MemoryBytes(), b.menu.MemoryBytes(), menuBytes) || a.bootSectors != b.bootSectors;
}

void TakeUndoSnapshot() {
  ForPresentBlocks([](DRIVE_BLOCK& b) { b.undo = b.Working(); });
}

void RestoreUndoSnapshot() {
  ForPresentBlocks([](DRIVE_BLOCK& b) { b.Working() = b.undo; });
}

void MarkSaved() {
  ForPresentBlocks([](DRIVE_BLOCK& b) { b.saved = b.Working(); });
}

bool IsChangedSinceSnapshot() {
  bool changed = false;
  ForPresentBlocks([&](DRIVE_BLOCK& b) {
    changed = changed || ValuesDiffer(b, b.undo) || !(b.settings == b.undo.settings) || !(b.menu == b.undo.menu);
  });
  return changed;
}

bool IsChangedSinceSave() {
  bool changed = false;
  ForPresentBlocks([&](DRIVE_BLOCK& b) { changed = changed || AreaValuesDiffer(b.Working(), b.saved); });
  return changed;
}

// ---------------------------------------------------------------------------
// Stored menu items

DRIVE_BLOCK& BlockOf(const OSDB_ENTRY_EX& item) { return g_DriveBlocks.at(item.drive); }

std::size_t StoredItemCount(const MENU_BLOCK& menu) { return std::min<std::size_t>(menu.Count(), MAX_STORED_ITEMS); }

// ---------------------------------------------------------------------------
// The loader in the master boot record

std::uint32_t CodeChecksum(const DRIVE_BLOCK& block) { return CodeChecksumOf(block.mbr); }

bool IsVantorInstalled(const DRIVE_BLOCK& block) {
  MbrVantorFields fields = MbrVantorFields::Load(block.mbr);
  return fields.magic == VT_MBR_MAGIC && CodeChecksum(block) == fields.codeChecksum;
}

std::uint32_t NewDriveId() {
  // Data1 of a random (version 4) identifier is 32 random bits.
  static std::random_device source;
  return static_cast<std::uint32_t>(source());
}

// ---------------------------------------------------------------------------
// Stored boot sectors

std::uint8_t FindFreeBootSectorSlot(const DRIVE_BLOCK& block) {
  for (std::size_t k = 0; k < BOOT_SECTOR_SLOTS; ++k)
    if (AllZero(block.bootSectors[k])) return static_cast<std::uint8_t>(k);
  return NO_FREE_BOOT_SECTOR_SLOT;
}

void StoreBootSector(DRIVE_BLOCK& block, std::uint8_t k, ConstBytes sector) {
  ConstBytes source = platform::Slice(sector, 0, SECTOR_SIZE);
  std::copy(source.begin(), source.end(), block.bootSectors.at(k).begin());
}

// ---------------------------------------------------------------------------
// Options and setup password

namespace {
DRIVE_BLOCK* FirstVantorDrive() {
  for (DRIVE_BLOCK& block : g_DriveBlocks)
    if (block.IsPresent() && IsVantorInstalled(block)) return &block;
  return nullptr;
}
void ChangeOption(std::uint16_t bit, bool set) {
  if (DRIVE_BLOCK* block = FirstVantorDrive())
    block->options = static_cast<std::uint16_t>(set ? block->options | bit : block->options & ~bit);
}
}  // namespace

void SetFloppyItem() { ChangeOption(OPT_FLOPPY, true); }
void ClearFloppyItem() { ChangeOption(OPT_FLOPPY, false); }
void SetOldMbrItem() { ChangeOption(OPT_OLD_MBR, true); }
void ClearOldMbrItem() { ChangeOption(OPT_OLD_MBR, false); }

bool HasSetupPassword(const DRIVE_BLOCK& block) { return !AllZero(block.setupPassword); }

int FindSetupPasswordDrive() {
  DRIVE_BLOCK* block = FirstVantorDrive();
  return block && HasSetupPassword(*block) ? block->index : -1;
}

int VerifySetupPassword(std::string_view typed, int d) {
  if (d < 0 || d >= static_cast<int>(g_DriveBlocks.size()) || !g_DriveBlocks[d].IsPresent()) return 1;
  return VerifySetupPassword(typed, g_DriveBlocks[d].setupPassword);
}

}  // namespace vtsetup
