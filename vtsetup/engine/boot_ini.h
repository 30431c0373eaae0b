#pragma once
// Splitting the boot menu of an NT "boot.ini" into Vantor items.
//
// Each entry of "[operating systems]" can become a split item (METHOD_SPLIT)
// that names its entry through a split file "vtnt.iXY" on the partition's own
// volume; the base split item ("00") boots the partition's boot.ini as it is.
// The first split of a partition saves the "timeout=" and "default=" values in
// "vtnt.i00" and widens the default value to 100 characters, so that the boot
// selector has room to write another entry's path into it; when the last split
// item of the partition has gone, the clean-up writes the saved values back.
//
// boot.ini is never left half-written: new contents go to "boot.tmp" first,
// which then takes boot.ini's place; when that fails, boot.ini is put back as
// it was. The saved values stay until they have been written back.
//
// SplitBootIni and WriteSplitFile report failures by throwing BootIniError;
// the clean-ups report nothing and skip what they cannot read.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "disk_access.h"
#include "drive_block.h"
#include "config_record.h"

namespace vtsetup {

// PartitionDriveLetter results beside 3-26 (C:-Z:).
inline constexpr int FIRST_PARTITION_LETTER = 3;
inline constexpr int LAST_PARTITION_LETTER = 26;
inline constexpr int NO_PARTITION_LETTER = 256;
inline constexpr int PARTITION_UNREADABLE = 264;
inline bool IsPartitionLetter(int letter) {
  return letter >= FIRST_PARTITION_LETTER && letter <= LAST_PARTITION_LETTER;
}

// The drive letter of the partition that starts at `start` on the geometry's
// drive. On the 9x family the letter is found by comparing boot sectors and
// confirmed by a write test; found letters are kept for the run.
int PartitionDriveLetter(DRIVE_GEOMETRY& geometry, std::uint32_t start);
// The drive letter of the item's partition, as PartitionDriveLetter finds it.
int ItemDriveLetter(DRIVE_BLOCK& block, const OSDB_ENTRY_EX& item);
// Empties the 9x letter cache (start of a run).
void ForgetPartitionDriveLetters();

// The first position of `pattern` in `text`, letters compared without case.
std::optional<std::size_t> FindNoCase(std::string_view text, std::string_view pattern, std::size_t from = 0);

// The files of the split, on the volume of letter index 3-26.
inline constexpr std::string_view BOOT_INI_NAME = "boot.ini";
inline constexpr std::string_view SAVED_VALUES_NAME = "vtnt.i00";
inline constexpr std::string_view BOOT_TMP_NAME = "boot.tmp";
inline constexpr std::size_t WIDENED_DEFAULT_LENGTH = 100;
// The part of a split file read back for its entry line (after the first line).
inline constexpr std::size_t SPLIT_ENTRY_READ_LIMIT = 128;
// Larger files are not taken for a boot.ini.
inline constexpr std::size_t BOOT_INI_SIZE_LIMIT = 1024 * 1024;
std::string SplitFilePath(int letter, char first, char second);
std::string BootIniPath(int letter, std::string_view name);

enum class BootIniFailure {
  NoDriveLetter,
  CannotOpen,
  CannotCreate,
  CannotWrite,
  CannotDelete,
  CannotRename,
  NoMemory,
  NoBootLoaderSection,
  NoTimeout,
  NoDefault,
  NoOperatingSystemsSection,
  BaseItemNotStored,
  NoFreeSuffix,
  NoFreeSlot,
  EntryTooLong,
};

class BootIniError : public std::runtime_error {
 public:
  BootIniError(BootIniFailure kind, std::string file);
  BootIniFailure Kind() const { return kind_; }
  const std::string& File() const { return file_; }

 private:
  BootIniFailure kind_;
  std::string file_;
};

// ---------------------------------------------------------------------------
// The text of boot.ini

// [begin, end) of a section's text; begin is the '[' of its header.
struct TextRange {
  std::size_t begin = 0;
  std::size_t end = 0;
};
// "[boot loader]" up to the next '[' or the end.
std::optional<TextRange> FindBootLoaderSection(std::string_view text);
// "[operating systems]" up to the first '[' outside double quotes, or the end.
std::optional<TextRange> FindOperatingSystemsSection(std::string_view text);
// The value after `key` (found without case) inside the section: up to CR or
// the section's end, and for `stopAtBlank` also up to a blank.
std::optional<TextRange> FindValue(std::string_view text, TextRange section, std::string_view key, bool stopAtBlank);

// One entry of "[operating systems]": the path before '=' and the text after
// it up to the section's end (the description is its first line).
struct BootIniEntry {
  std::string_view path;
  std::string_view rest;
};
// The entries of a section, one per line holding '='; blank lines and
// comment lines (';') are passed over.
std::vector<BootIniEntry> OperatingSystemEntries(std::string_view text, TextRange section);

// The first split's boot.ini: the default value followed by blanks so that
// value and blanks fill 100 characters; blanks already there count.
std::string WidenDefaultValue(std::string_view text, TextRange defaultValue);

// ---------------------------------------------------------------------------
// The split and its clean-ups

using SplitCallback = void (*)(std::string_view path, std::string_view rest, void* userData);

// Prepares boot.ini of the configuration's partition, stores the base split
// item and calls `callback` for each entry of "[operating systems]".
void SplitBootIni(const OSDB_ENTRY_EX& configuration, SplitCallback callback, void* userData);
// Makes `newItem` a split item of the source's partition with a free suffix
// and writes its split file; the new item's configuration slot.
std::uint8_t WriteSplitFile(std::string_view entry, OSDB_ENTRY_EX& newItem, const OSDB_ENTRY_EX& source);
// Deletes split files no stored item names and, on partitions without split
// items, writes the saved values back.
void RestoreBootIni(DRIVE_BLOCK& block);
// RestoreBootIni on every present block.
void RestoreAllBootIni();
// Removes split items whose entry has gone from boot.ini.
void PruneSplitItems(DRIVE_BLOCK& block);

}  // namespace vtsetup
