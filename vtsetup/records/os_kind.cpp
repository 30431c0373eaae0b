/*
 * Turns file-system codes and system kinds into the texts of lists and logs. FsCodeName and
 * OsKindName use the value as an index, so their tables must keep the order of FS_CODE and
 * OS_KIND, while BootTypeName searches rows because its table leaves kinds out. A value without a
 * name gets a fallback text, never an error.
 */
#include "os_kind.h"

#include <array>

namespace vtsetup {

namespace {
constexpr std::array<std::string_view, 6> kFsCodeNames = {"", "HPFS", "NTFS", "FAT16", "FAT32", "EXT2FS"};

// A new name must be padded to OS_KIND_NAME_SIZE, 15 characters, like the others.
constexpr std::array<std::string_view, 15> kOsKindNames = {
    "Unknown        ", "Win NT         ", "Win 2000       ", "LILO           ", "OS/2 Warp      ",
    "MS DOS         ", "Win 95         ", "Win 95 OSR2    ", "Win 98         ", "Win Me         ",
    "Linux          ", "DOS-Style      ", "Win XP         ", "Old MBR Sector ", "LILO MBR Sector",
};

struct BootTypeRow {
  std::uint8_t kind;
  std::string_view name;
};
// Only the kinds a first-level test can give; DOS-Style partitions (IBMBIO.SYS)
// get a name of their own rather than passing for another system.
constexpr std::array<BootTypeRow, 8> kBootTypes = {{
    {OS_UNKNOWN, "Unknown"},
    {OS_WIN_NT, "Windows NT"},
    {OS_WIN_2000, "Windows 2000"},
    {OS_LILO, "Linux"},
    {OS_OS2_WARP, "OS/2"},
    {OS_MS_DOS, "MS DOS"},
    {OS_WIN_95, "Windows 9x/Me"},
    {OS_DOS_STYLE, "DOS-Style"},
}};
}  // namespace

std::string_view FsCodeName(std::uint8_t fsCode) { return fsCode < kFsCodeNames.size() ? kFsCodeNames[fsCode] : ""; }

std::string_view OsKindName(std::uint8_t kind) {
  return kind < kOsKindNames.size() ? kOsKindNames[kind] : kOsKindNames[OS_UNKNOWN];
}

std::string_view BootTypeName(std::uint8_t kind) {
  for (const BootTypeRow& row : kBootTypes)
    if (row.kind == kind) return row.name;
  // OS_WIN_XP, for one, has no row and ends here.
  return "Unknown";
}

}  // namespace vtsetup
