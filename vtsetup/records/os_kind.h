#pragma once
// The file-system codes and operating-system kinds that the scan, the log and
// the detection share, with the names shown in lists and logs.

#include <cstdint>
#include <string_view>

namespace vtsetup {

enum FS_CODE : std::uint8_t {
  FS_NONE = 0,
  FS_HPFS = 1,
  FS_NTFS = 2,
  FS_FAT16 = 3,
  FS_FAT32 = 4,
  FS_EXT2 = 5,
};

// "" for FS_NONE and for codes outside the table.
std::string_view FsCodeName(std::uint8_t fsCode);

enum OS_KIND : std::uint8_t {
  OS_UNKNOWN = 0,
  OS_WIN_NT = 1,
  OS_WIN_2000 = 2,
  OS_LILO = 3,
  OS_OS2_WARP = 4,
  OS_MS_DOS = 5,
  OS_WIN_95 = 6,
  OS_WIN_95_OSR2 = 7,
  OS_WIN_98 = 8,
  OS_WIN_ME = 9,
  OS_LINUX = 10,
  OS_DOS_STYLE = 11,
  OS_WIN_XP = 12,
  OS_OLD_MBR_SECTOR = 13,
  OS_LILO_MBR_SECTOR = 14,
};

inline constexpr std::size_t OS_KIND_NAME_SIZE = 15;
// The 15-character name that becomes a configuration's name; kinds outside the
// table give the name of OS_UNKNOWN.
std::string_view OsKindName(std::uint8_t kind);

// The boot type written to "setup.log" for a first-level kind.
std::string_view BootTypeName(std::uint8_t kind);

}  // namespace vtsetup
