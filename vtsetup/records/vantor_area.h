#pragma once
// The Vantor area: everything the boot selector keeps in the first track of a
// BIOS hard disk. The boot program reads these sectors at boot time, so every
// record here is byte-exact and little-endian; the codecs below are the only
// place that knows the offsets.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/bytes.h"

namespace vtsetup {

inline constexpr std::size_t SECTOR_SIZE = 512;

// Sector map of the first track (LBA of the BIOS drive).
inline constexpr std::uint32_t MBR_SECTOR = 0;
inline constexpr std::uint32_t OLD_MBR_SECTOR = 1;
inline constexpr std::uint32_t BOOT_PROGRAM_SECTOR = 2;
inline constexpr std::uint32_t BOOT_PROGRAM_SECTORS = 40;
inline constexpr std::uint32_t USE_COUNTER_SECTOR = 52;
inline constexpr std::uint32_t BOOT_SECTOR_SLOT_FIRST = 53;
inline constexpr std::uint32_t BOOT_SECTOR_SLOTS = 5;
inline constexpr std::uint32_t SETTINGS_SECTOR = 58;
inline constexpr std::uint32_t MENU_SECTOR = 60;
inline constexpr std::uint32_t AREA_BLOCK_SECTORS = 2;
// A drive takes part only when the whole area (LBA 0-62) lies in its first track.
inline constexpr std::uint32_t MIN_SECTORS_PER_TRACK = 63;

inline constexpr std::uint32_t VT_MBR_MAGIC = 0x1F2E593B;
inline constexpr std::uint32_t MENU_MAGIC = 0xEE5517B9;
inline constexpr std::uint32_t SETTINGS_MAGIC = 0xFEAA7C1D;
inline constexpr std::uint32_t USE_COUNTER_MAGIC = 0x12ECAAA7;

// ---------------------------------------------------------------------------
// Master boot record fields of the loader.

namespace mbr {
inline constexpr std::size_t LOADER = 0x000;
inline constexpr std::size_t LOADER_SIZE = 416;  // also the span of the code checksum
inline constexpr std::size_t SETUP_PASSWORD = 0x1A0;
inline constexpr std::size_t SETUP_PASSWORD_SIZE = 8;
inline constexpr std::size_t CODE_CHECKSUM = 0x1A8;
inline constexpr std::size_t OLD_MBR_CHECKSUM = 0x1AC;
inline constexpr std::size_t OPTIONS = 0x1B0;
inline constexpr std::size_t RESERVED = 0x1B2;
inline constexpr std::size_t MAGIC = 0x1B4;
inline constexpr std::size_t KEPT = 0x1B8;  // 6 bytes of the replaced record, disk signature among them
inline constexpr std::size_t PARTITION_TABLE = 0x1BE;
inline constexpr std::size_t PARTITION_ENTRY_SIZE = 16;
inline constexpr std::size_t BOOT_SIGNATURE = 0x1FE;
}  // namespace mbr

// Option word bits; every other bit is kept as read.
inline constexpr std::uint16_t OPT_HIDE_PRIMARIES = 0x01;
inline constexpr std::uint16_t OPT_FLOPPY = 0x02;
inline constexpr std::uint16_t OPT_OLD_MBR = 0x04;
inline constexpr std::uint16_t OPT_FLOPPY_ONCE = 0x08;
inline constexpr std::uint16_t OPT_LILO = 0x10;
inline constexpr std::uint16_t OPT_VIRUS_CHECK = 0x20;
// The option word of a drive that does not carry the loader.
inline constexpr std::uint16_t OPTIONS_WITHOUT_VANTOR = OPT_FLOPPY;

// The setup password as the loader keeps it: sealed (password_seal.h), never in the clear.
using SealedSetupPassword = std::array<std::uint8_t, mbr::SETUP_PASSWORD_SIZE>;

struct MbrVantorFields {
  SealedSetupPassword setupPassword{};
  std::uint32_t codeChecksum = 0;
  std::uint32_t oldMbrChecksum = 0;
  std::uint16_t options = 0;
  std::uint16_t reserved = 0;
  std::uint32_t magic = 0;

  static MbrVantorFields Load(platform::ConstBytes sector);
  // Writes only these fields; loader, kept bytes, table and signature stay.
  void Store(platform::Bytes sector) const;
  bool operator==(const MbrVantorFields&) const = default;
};

bool HasBootSignature(platform::ConstBytes sector);

// s := rotate-left-by-1(s + d) over the little-endian dwords of `bytes`
// (a trailing part of less than four bytes is not covered).
std::uint32_t RotlChecksum(platform::ConstBytes bytes);
// The checksum the loader keeps at 0x1A8: the 104 dwords before the password.
std::uint32_t CodeChecksumOf(platform::ConstBytes mbrSector);

// ---------------------------------------------------------------------------
// Stored menu item.

enum BOOT_METHOD : std::uint8_t {
  METHOD_BOOTSECTOR = 0,
  METHOD_IMAGE = 1,
  METHOD_LINUX = 5,
  METHOD_OLDMBR = 6,
  METHOD_SPLIT = 7,
  METHOD_REMOVED = 0x7F,
  METHOD_GONE = 0xFF,
};

inline constexpr std::uint8_t ITEM_SLOT_MASK = 0x1F;
inline constexpr std::uint8_t ITEM_CUSTOM = 0x20;
inline constexpr std::uint8_t ITEM_KEEP = 0x40;
inline constexpr std::uint8_t ITEM_DISABLED = 0x80;
inline constexpr std::uint8_t MAX_ITEM_SLOT = 31;
// The first logical partition's number in `partition`; the rest count up along the chain.
inline constexpr std::uint8_t FIRST_LOGICAL_PARTITION = 0x80;

inline constexpr std::size_t ITEM_NAME_SIZE = 15;
inline constexpr std::size_t SEAL_BODY_SIZE = 16;
inline constexpr std::size_t OSDB_ENTRY_SIZE = 44;

namespace item {
inline constexpr std::size_t KIND = 0;
inline constexpr std::size_t NAME = 1;
inline constexpr std::size_t PARTITION = 16;
inline constexpr std::size_t METHOD = 17;
inline constexpr std::size_t FLAGS = 18;
inline constexpr std::size_t SEAL_HEAD = 19;
inline constexpr std::size_t START = 20;
inline constexpr std::size_t OFFSET = 24;
inline constexpr std::size_t SEAL_BODY = 28;
// Inside the seal body (offsets relative to it).
inline constexpr std::size_t PASSWORD = 0;  // two dwords, both zero = no password
inline constexpr std::size_t PASSWORD_SIZE = 8;
inline constexpr std::size_t SPLIT_SUFFIX = 8;     // two characters, METHOD_SPLIT
inline constexpr std::size_t LILO_CONF_INODE = 8;  // u32, METHOD_LINUX
}  // namespace item

struct OSDB_ENTRY {
  std::uint8_t kind = 0;
  std::array<char, ITEM_NAME_SIZE> name{};  // blank padded, not terminated
  std::uint8_t partition = 0;
  std::uint8_t method = METHOD_BOOTSECTOR;
  std::uint8_t flags = 0;
  std::uint8_t sealHead = 0;
  std::uint32_t start = 0;
  std::uint32_t offset = 0;
  std::array<std::uint8_t, SEAL_BODY_SIZE> sealBody{};

  static OSDB_ENTRY Load(platform::ConstBytes bytes);  // the first 44 bytes
  void Store(platform::Bytes bytes) const;
  bool operator==(const OSDB_ENTRY&) const = default;

  std::uint8_t Slot() const { return flags & ITEM_SLOT_MASK; }
  // The sector that boots: two items boot the same sector when these are equal.
  std::uint64_t BootSector() const { return std::uint64_t{start} + offset; }
  bool HasPassword() const;
  std::array<char, 2> SplitSuffix() const;
  void SetSplitSuffix(char first, char second);
  std::uint32_t LiloConfInode() const;
  void SetLiloConfInode(std::uint32_t inode);
  // The name blank padded to the field, cut at the first zero byte.
  void SetName(std::string_view text);
  std::string NameText() const { return std::string(name.data(), name.size()); }
};

// ---------------------------------------------------------------------------
// Menu block (LBA 60-61). In memory it has room for more items than reach the
// disk, so that editing can work on a list longer than the stored one.

inline constexpr std::size_t AREA_BLOCK_SIZE = 1024;
inline constexpr std::size_t MENU_HEADER_SIZE = 7;
inline constexpr std::size_t MENU_MEMORY_ITEMS = 50;
// 7 + 23 x 44 = 1019: the 24th item would run past the block.
inline constexpr std::size_t MAX_STORED_ITEMS = (AREA_BLOCK_SIZE - MENU_HEADER_SIZE) / OSDB_ENTRY_SIZE;
inline constexpr std::size_t MENU_MEMORY_SIZE = MENU_HEADER_SIZE + MENU_MEMORY_ITEMS * OSDB_ENTRY_SIZE;

namespace menu {
inline constexpr std::size_t MAGIC = 0;
inline constexpr std::size_t COUNT = 4;
inline constexpr std::size_t RESERVED = 5;
inline constexpr std::size_t ITEMS = 7;
}  // namespace menu

class MENU_BLOCK {
 public:
  // The 1024 bytes as read from LBA 60-61; the rest of the memory block stays zero.
  static MENU_BLOCK FromDisk(platform::ConstBytes block);
  // Magic set, count 0: the block of a drive without a stored menu.
  static MENU_BLOCK Empty();

  std::uint32_t Magic() const { return platform::LoadLe32(bytes_, menu::MAGIC); }
  bool HasMagic() const { return Magic() == MENU_MAGIC; }
  std::uint8_t Count() const { return bytes_[menu::COUNT]; }
  void SetCount(std::uint8_t count) { bytes_[menu::COUNT] = count; }
  // Items 0 .. MENU_MEMORY_ITEMS-1 of the memory block; throws beyond it.
  OSDB_ENTRY Item(std::size_t index) const;
  void SetItem(std::size_t index, const OSDB_ENTRY& entry);
  // Whether one more item still fits the 1024 bytes that go to disk.
  bool CanStoreAnother() const { return Count() < MAX_STORED_ITEMS; }

  // What goes to LBA 60-61.
  platform::ConstBytes DiskBytes() const { return platform::ConstBytes(bytes_).first(AREA_BLOCK_SIZE); }
  platform::ConstBytes MemoryBytes() const { return bytes_; }
  platform::Bytes MemoryBytes() { return bytes_; }
  bool operator==(const MENU_BLOCK&) const = default;

 private:
  std::array<std::uint8_t, MENU_MEMORY_SIZE> bytes_{};
};

// ---------------------------------------------------------------------------
// Hide record: the partition states on one drive while one item boots.

inline constexpr std::size_t HIDE_RECORD_SIZE = 32;
inline constexpr std::size_t HIDE_NAME_SIZE = 12;
inline constexpr std::size_t LOGICAL_HIDE_SIZE = 7;
inline constexpr std::uint8_t PRIMARY_ALL_UNCHANGED = 0xAA;
inline constexpr std::uint8_t LOGICAL_ALL_UNCHANGED = 0xFF;
inline constexpr unsigned MAX_HIDDEN_PRIMARIES = 4;
inline constexpr unsigned MAX_HIDDEN_LOGICALS = 28;

namespace hide {
inline constexpr std::size_t KEY = 0;
inline constexpr std::size_t START = 4;
inline constexpr std::size_t PRIMARY = 8;
inline constexpr std::size_t LOGICAL = 9;
inline constexpr std::size_t FINGERPRINT = 16;
inline constexpr std::size_t NAME_HEAD = 20;
}  // namespace hide

enum class HideState { Unchanged, Hide, Unhide };

struct HIDE_RECORD {
  std::uint32_t key = 0;
  std::uint32_t start = 0;
  std::uint8_t primaryHide = PRIMARY_ALL_UNCHANGED;
  std::array<std::uint8_t, LOGICAL_HIDE_SIZE> logicalHide{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  std::uint32_t fingerprint = 0;
  std::array<char, HIDE_NAME_SIZE> nameHead{};

  static HIDE_RECORD Load(platform::ConstBytes bytes);
  void Store(platform::Bytes bytes) const;
  bool operator==(const HIDE_RECORD&) const = default;

  // Primary slot 0-3: bit 7-2i = unchanged, else bit 6-2i = hide, else unhide.
  HideState PrimaryState(unsigned slot) const;
  void SetPrimaryState(unsigned slot, HideState state);
  // Logical partition n (0-27) along the chain: bit n = unchanged, else bit 28+n = hide.
  // Setting unchanged sets both bits.
  HideState LogicalState(unsigned n) const;
  void SetLogicalState(unsigned n, HideState state);
  // A record that leaves every partition as it is changes nothing at boot time.
  bool HasNoEffect() const;
};

// ---------------------------------------------------------------------------
// Settings block (LBA 58-59) with its hide records. Room for 32 records in
// memory; the 1024 bytes that go to disk hold 31.

inline constexpr std::size_t SETTINGS_HEADER_SIZE = 32;
inline constexpr std::size_t SETTINGS_MEMORY_RECORDS = 32;
inline constexpr std::size_t MAX_STORED_HIDE_RECORDS = (AREA_BLOCK_SIZE - SETTINGS_HEADER_SIZE) / HIDE_RECORD_SIZE;
inline constexpr std::size_t SETTINGS_MEMORY_SIZE = SETTINGS_HEADER_SIZE + SETTINGS_MEMORY_RECORDS * HIDE_RECORD_SIZE;
inline constexpr std::uint16_t NO_TIMEOUT = 0xFFFF;
// The low 27 bits of the drive identifier name the drive in item keys.
inline constexpr std::uint32_t DRIVE_ID_KEY_MASK = 0x07FFFFFF;
inline constexpr unsigned ITEM_KEY_SLOT_SHIFT = 27;

namespace settings {
inline constexpr std::size_t MAGIC = 0;
inline constexpr std::size_t DRIVE_ID = 4;
inline constexpr std::size_t HIDE_COUNT = 8;
inline constexpr std::size_t RESERVED_9 = 9;    // u16
inline constexpr std::size_t TIMEOUT = 11;      // u16
inline constexpr std::size_t RESERVED_13 = 13;  // u16, cleared by a new install
inline constexpr std::size_t DEFAULT_KEY = 15;
inline constexpr std::size_t DEFAULT_START = 19;
inline constexpr std::size_t RESERVED_23 = 23;  // u32, cleared by a new install
inline constexpr std::size_t RESERVED_27 = 27;  // u32, cleared by a new install
inline constexpr std::size_t RESERVED_31 = 31;  // u8, written back as read
inline constexpr std::size_t RECORDS = 32;
}  // namespace settings

class SETTINGS_BLOCK {
 public:
  static SETTINGS_BLOCK FromDisk(platform::ConstBytes block);
  // The block made for a drive whose settings sectors lack the magic.
  static SETTINGS_BLOCK Created(std::uint32_t driveId);

  std::uint32_t Magic() const { return platform::LoadLe32(bytes_, settings::MAGIC); }
  bool HasMagic() const { return Magic() == SETTINGS_MAGIC; }
  std::uint32_t DriveId() const { return platform::LoadLe32(bytes_, settings::DRIVE_ID); }
  void SetDriveId(std::uint32_t id) { platform::StoreLe32(bytes_, settings::DRIVE_ID, id); }
  std::uint8_t HideCount() const { return bytes_[settings::HIDE_COUNT]; }
  void SetHideCount(std::uint8_t count) { bytes_[settings::HIDE_COUNT] = count; }
  std::uint16_t Timeout() const { return platform::LoadLe16(bytes_, settings::TIMEOUT); }
  void SetTimeout(std::uint16_t ticks) { platform::StoreLe16(bytes_, settings::TIMEOUT, ticks); }
  std::uint32_t DefaultKey() const { return platform::LoadLe32(bytes_, settings::DEFAULT_KEY); }
  void SetDefaultKey(std::uint32_t key) { platform::StoreLe32(bytes_, settings::DEFAULT_KEY, key); }
  std::uint32_t DefaultStart() const { return platform::LoadLe32(bytes_, settings::DEFAULT_START); }
  void SetDefaultStart(std::uint32_t start) { platform::StoreLe32(bytes_, settings::DEFAULT_START, start); }
  // The reserved fields a new install of the loader clears (13, 23 and 27).
  void ClearInstallReserved();

  HIDE_RECORD Record(std::size_t index) const;  // 0 .. SETTINGS_MEMORY_RECORDS-1
  void SetRecord(std::size_t index, const HIDE_RECORD& record);
  bool CanStoreAnotherRecord() const { return HideCount() < MAX_STORED_HIDE_RECORDS; }

  platform::ConstBytes DiskBytes() const { return platform::ConstBytes(bytes_).first(AREA_BLOCK_SIZE); }
  platform::ConstBytes MemoryBytes() const { return bytes_; }
  platform::Bytes MemoryBytes() { return bytes_; }
  bool operator==(const SETTINGS_BLOCK&) const = default;

 private:
  std::array<std::uint8_t, SETTINGS_MEMORY_SIZE> bytes_{};
};

// Item key: the item's slot (flags bits 0-4) in the top five bits, the low 27
// bits of the identifier of the drive holding the item below (0 when absent).
std::uint32_t MakeItemKey(std::uint8_t slot, std::uint32_t driveId);

// ---------------------------------------------------------------------------
// Use counter (LBA 52): how many installations share the drive.

namespace use_counter {
inline constexpr std::size_t MAGIC = 8;
inline constexpr std::size_t COUNT = 12;
}  // namespace use_counter

bool HasUseCounterMagic(platform::ConstBytes sector);
// A sector without the magic counts 0.
std::uint8_t UseCountOf(platform::ConstBytes sector);
// Sets the magic and the count; all other bytes stay.
void StoreUseCount(platform::Bytes sector, std::uint8_t count);

// ---------------------------------------------------------------------------
// Menu timeout: BIOS timer ticks of 65536/1193180 s. NO_TIMEOUT is never converted.

inline constexpr std::uint32_t TIMER_FREQUENCY = 1193180;
inline constexpr std::uint32_t TICKS_DIVISOR = 65536;

// Seconds shown for a timeout: the fraction dropped.
std::uint32_t TimeoutTicksToSeconds(std::uint16_t ticks);
// Ticks stored for typed seconds, rounded up. Values too large for 16 bits stay
// just below NO_TIMEOUT, so a long timeout never turns into a short one or none.
std::uint16_t TimeoutSecondsToTicks(std::uint32_t seconds);

}  // namespace vtsetup
