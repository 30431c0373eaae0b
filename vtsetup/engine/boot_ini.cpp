#include "boot_ini.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "config_merge.h"
#include "menu_items.h"
#include "partition_scan.h"
#include "platform/core/bytes.h"
#include "platform/core/error.h"
#include "platform/files.h"

namespace vtsetup {

namespace {

constexpr std::string_view kBootLoaderHeader = "[boot loader]";
constexpr std::string_view kOperatingSystemsHeader = "[operating systems]";
constexpr std::string_view kTimeoutKey = "timeout=";
constexpr std::string_view kDefaultKey = "default=";
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::size_t kSavedValuesReadLimit = 256;

// The write test of the 9x letter search changes a field no loader reads.
constexpr std::size_t kFat16Sectors16 = 0x16;  // sectors per FAT (16-bit), 0 on FAT32
constexpr std::size_t kFat32TestField = 0x34;  // reserved bytes of the FAT32 parameter block
constexpr std::size_t kVolumeSerial = 0x27;    // FAT12/16 volume serial number
constexpr int kWriteBackAttempts = 3;

char LetterChar(int letter) { return static_cast<char>('A' + letter - 1); }

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// ---- 9x letter cache ----

struct CachedLetter {
  bool used = false;
  std::uint8_t drive = 0;
  std::uint32_t start = 0;
};
std::array<CachedLetter, LAST_PARTITION_LETTER + 1> g_LetterCache{};

using SectorBuffer = std::array<std::uint8_t, SECTOR_SIZE>;

int LetterBy9xSearch(DRIVE_GEOMETRY& geometry, std::uint32_t start) {
  for (int l = FIRST_PARTITION_LETTER; l <= LAST_PARTITION_LETTER; ++l)
    if (g_LetterCache[l].used && g_LetterCache[l].drive == geometry.Drive() && g_LetterCache[l].start == start)
      return l;
  SectorBuffer partition{};
  if (ReadWriteSectors(MODE_READ, geometry, start, 1, partition) != RWD_SUCCESS) return PARTITION_UNREADABLE;
  for (int l = FIRST_PARTITION_LETTER; l <= LAST_PARTITION_LETTER; ++l) {
    if (g_LetterCache[l].used) continue;
    SectorBuffer copy{};
    if (LogicalDriveIo(MODE_READ, l, 0, 1, copy) != RWD_SUCCESS || copy != partition) continue;
    std::size_t field = platform::LoadLe16(copy, kFat16Sectors16) == 0 ? kFat32TestField : kVolumeSerial;
    std::uint32_t marked = platform::LoadLe32(copy, field) + 1;
    platform::StoreLe32(copy, field, marked);
    if (ReadWriteSectors(MODE_WRITE, geometry, start, 1, copy) != RWD_SUCCESS) continue;
    SectorBuffer seen{};
    bool read = LogicalDriveIo(MODE_READ, l, 0, 1, seen) == RWD_SUCCESS;
    // The partition's own boot sector must go back, whatever the test showed.
    bool restored = false;
    for (int attempt = 0; attempt < kWriteBackAttempts && !restored; ++attempt)
      restored = ReadWriteSectors(MODE_WRITE, geometry, start, 1, partition) == RWD_SUCCESS;
    if (!restored) return PARTITION_UNREADABLE;
    if (read && platform::LoadLe32(seen, field) == marked) {
      g_LetterCache[l] = {true, geometry.Drive(), start};
      return l;
    }
  }
  return NO_PARTITION_LETTER;
}

// ---- files ----

std::optional<std::string> ReadFileBounded(const std::string& path, std::size_t limit) {
  platform::File file = platform::File::Open(path, platform::FileAccess::Read, platform::FileDisposition::OpenExisting);
  if (!file) return std::nullopt;
  std::string data;
  std::array<std::uint8_t, 4096> chunk{};
  for (;;) {
    std::size_t done = 0;
    if (!file.Read(chunk, done)) return std::nullopt;
    if (done == 0) break;
    std::size_t take = std::min(done, limit - data.size());
    data.append(reinterpret_cast<const char*>(chunk.data()), take);
    if (data.size() >= limit) break;
  }
  return data;
}

// Reads boot.ini whole; nullopt with `tooLarge` for a file beyond the limit.
// A boot.ini that is missing while boot.tmp is there was deleted by a
// replace that broke off before boot.tmp took its name: boot.tmp, read back
// whole before the old file went, takes it now.
std::optional<std::string> ReadBootIni(int letter, bool& tooLarge) {
  tooLarge = false;
  std::string path = BootIniPath(letter, BOOT_INI_NAME);
  std::string bootTmp = BootIniPath(letter, BOOT_TMP_NAME);
  if (!platform::FileExists(path) && platform::GetLastError() == platform::ERROR_FILE_NOT_FOUND &&
      platform::FileExists(bootTmp))
    platform::MoveFile(bootTmp, path);
  auto size = platform::GetFileSize(path);
  if (size && *size > BOOT_INI_SIZE_LIMIT) {
    tooLarge = true;
    return std::nullopt;
  }
  auto text = ReadFileBounded(path, BOOT_INI_SIZE_LIMIT + 1);
  if (text && text->size() > BOOT_INI_SIZE_LIMIT) {
    tooLarge = true;
    return std::nullopt;
  }
  return text;
}

platform::ConstBytes AsBytes(std::string_view s) { return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()}; }

// Writes a new file whole and reads it back; a file that does not hold
// exactly `contents` is deleted again.
bool WriteNewFile(const std::string& path, std::string_view contents) {
  if (platform::FileExists(path)) {
    platform::SetFileAttributes(path, platform::FILE_ATTRIBUTE_NORMAL);
    if (!platform::DeleteFile(path)) return false;
  }
  bool ok = false;
  {
    platform::File file = platform::File::Open(path, platform::FileAccess::Write, platform::FileDisposition::CreateNew);
    if (!file) return false;
    ok = file.WriteAll(AsBytes(contents)) && file.Flush();
  }
  if (ok) {
    auto back = ReadFileBounded(path, contents.size() + 1);
    ok = back && *back == contents;
  }
  if (!ok) platform::DeleteFile(path);
  return ok;
}

// Puts `contents` in the place of boot.ini by way of boot.tmp, and gives the
// new boot.ini the old one's attributes. When boot.tmp cannot take the name,
// the old contents go back. Nullopt on success, else what failed.
std::optional<BootIniFailure> ReplaceBootIni(int letter, std::string_view oldContents, std::string_view contents) {
  std::string bootIni = BootIniPath(letter, BOOT_INI_NAME);
  std::string bootTmp = BootIniPath(letter, BOOT_TMP_NAME);
  if (!WriteNewFile(bootTmp, contents)) return BootIniFailure::CannotWrite;
  std::uint32_t attributes = platform::GetFileAttributes(bootIni);
  if (attributes == platform::INVALID_FILE_ATTRIBUTES) attributes = platform::FILE_ATTRIBUTE_NORMAL;
  if (!platform::SetFileAttributes(bootIni, platform::FILE_ATTRIBUTE_NORMAL) || !platform::DeleteFile(bootIni)) {
    // A delete can fail half-way and take the file all the same: boot.tmp
    // then is the only boot.ini left and takes its name.
    std::optional<BootIniFailure> failure = BootIniFailure::CannotDelete;
    if (platform::FileExists(bootIni) || platform::GetLastError() != platform::ERROR_FILE_NOT_FOUND) {
      platform::SetFileAttributes(bootIni, attributes);
      platform::DeleteFile(bootTmp);
      return failure;
    }
    if (platform::MoveFile(bootTmp, bootIni)) platform::SetFileAttributes(bootIni, attributes);
    return failure;
  }
  if (!platform::MoveFile(bootTmp, bootIni)) {
    // boot.ini is gone: put the old text back; should even that fail, boot.tmp
    // still holds a complete boot.ini.
    if (WriteNewFile(bootIni, oldContents)) {
      platform::SetFileAttributes(bootIni, attributes);
      platform::DeleteFile(bootTmp);
    }
    return BootIniFailure::CannotRename;
  }
  platform::SetFileAttributes(bootIni, attributes);
  return std::nullopt;
}

[[noreturn]] void Fail(BootIniFailure kind, int letter, std::string_view name) {
  throw BootIniError(kind, IsPartitionLetter(letter) ? BootIniPath(letter, name) : std::string());
}

bool SuffixIs(const OSDB_ENTRY& item, char first, char second) {
  auto suffix = item.SplitSuffix();
  return suffix[0] == first && suffix[1] == second;
}

// The saved values of vtnt.i00: two lines, each ending in a line feed (a CR
// before it belongs to the line end).
std::optional<std::pair<std::string, std::string>> ParseSavedValues(std::string_view data) {
  std::array<std::string, 2> lines;
  std::size_t pos = 0;
  for (std::string& line : lines) {
    std::size_t lf = data.find('\n', pos);
    if (lf == std::string_view::npos) return std::nullopt;
    std::string_view l = data.substr(pos, lf - pos);
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    line = l;
    pos = lf + 1;
  }
  return std::pair{lines[0], lines[1]};
}

// Writes `saved` over the value after `key`, blanks filling the rest of its room
// up to the line's CR; false when the room is too small or the key is missing.
bool WriteBackValue(std::string& text, TextRange section, std::string_view key, std::string_view saved) {
  auto keyAt = FindNoCase(std::string_view(text).substr(0, section.end), key, section.begin);
  if (!keyAt) return false;
  std::size_t from = *keyAt + key.size();
  std::size_t to = text.find('\r', from);
  if (to == std::string::npos || to > section.end) to = section.end;
  if (to - from < saved.size()) return false;
  std::copy(saved.begin(), saved.end(), text.begin() + static_cast<std::ptrdiff_t>(from));
  std::fill(text.begin() + static_cast<std::ptrdiff_t>(from + saved.size()),
            text.begin() + static_cast<std::ptrdiff_t>(to), ' ');
  return true;
}

// The entry line of a split file: the second line, from at most 128 bytes.
std::optional<std::string> SplitFileEntry(int letter, char first, char second) {
  auto data = ReadFileBounded(SplitFilePath(letter, first, second), 1024 + SPLIT_ENTRY_READ_LIMIT);
  if (!data) return std::nullopt;
  std::size_t lf = data->find('\n');
  if (lf == std::string::npos) return std::nullopt;
  std::string_view rest = std::string_view(*data).substr(lf + 1, SPLIT_ENTRY_READ_LIMIT);
  std::size_t end = rest.find('\n');
  if (end == std::string_view::npos) return std::nullopt;
  rest = rest.substr(0, end);
  if (!rest.empty() && rest.back() == '\r') rest.remove_suffix(1);
  return std::string(rest);
}

}  // namespace

BootIniError::BootIniError(BootIniFailure kind, std::string file)
    : std::runtime_error("boot.ini split failed" + (file.empty() ? std::string() : ": " + file)),
      kind_(kind),
      file_(std::move(file)) {}

int PartitionDriveLetter(DRIVE_GEOMETRY& geometry, std::uint32_t start) {
  if (g_IsNt) return PartitionLetterNt(geometry.Drive(), start);
  return LetterBy9xSearch(geometry, start);
}

int ItemDriveLetter(DRIVE_BLOCK& block, const OSDB_ENTRY_EX& item) {
  return PartitionDriveLetter(block.geometry, item.start);
}

void ForgetPartitionDriveLetters() { g_LetterCache = {}; }

std::optional<std::size_t> FindNoCase(std::string_view text, std::string_view pattern, std::size_t from) {
  if (pattern.size() > text.size()) return std::nullopt;
  for (std::size_t i = from; i + pattern.size() <= text.size(); ++i) {
    std::size_t k = 0;
    while (k < pattern.size() && Lower(text[i + k]) == Lower(pattern[k])) ++k;
    if (k == pattern.size()) return i;
  }
  return std::nullopt;
}

std::string BootIniPath(int letter, std::string_view name) {
  std::string path{LetterChar(letter), ':', '\\'};
  path += name;
  return path;
}

std::string SplitFilePath(int letter, char first, char second) {
  std::string name = "vtnt.i";
  name += first;
  name += second;
  return BootIniPath(letter, name);
}

std::optional<TextRange> FindBootLoaderSection(std::string_view text) {
  auto at = FindNoCase(text, kBootLoaderHeader);
  if (!at) return std::nullopt;
  std::size_t next = text.find('[', *at + 1);
  return TextRange{*at, next == std::string_view::npos ? text.size() : next};
}

std::optional<TextRange> FindOperatingSystemsSection(std::string_view text) {
  auto at = FindNoCase(text, kOperatingSystemsHeader);
  if (!at) return std::nullopt;
  bool quoted = false;
  for (std::size_t i = *at + kOperatingSystemsHeader.size(); i < text.size(); ++i) {
    if (text[i] == '"') quoted = !quoted;
    if (text[i] == '[' && !quoted) return TextRange{*at, i};
  }
  return TextRange{*at, text.size()};
}

std::optional<TextRange> FindValue(std::string_view text, TextRange section, std::string_view key, bool stopAtBlank) {
  std::string_view within = text.substr(0, section.end);
  auto at = FindNoCase(within, key, section.begin);
  if (!at) return std::nullopt;
  std::size_t from = *at + key.size();
  std::size_t to = from;
  while (to < within.size() && within[to] != '\r' && !(stopAtBlank && within[to] == ' ')) ++to;
  return TextRange{from, to};
}

std::vector<BootIniEntry> OperatingSystemEntries(std::string_view text, TextRange section) {
  std::vector<BootIniEntry> entries;
  std::string_view body = text.substr(0, section.end);
  std::size_t lineEnd = body.find(kLineEnd, section.begin);
  while (lineEnd != std::string_view::npos) {
    std::size_t lineStart = lineEnd + kLineEnd.size();
    std::size_t next = body.find(kLineEnd, lineStart);
    std::string_view line = body.substr(lineStart, (next == std::string_view::npos ? body.size() : next) - lineStart);
    std::size_t eq = line.find('=');
    if (eq != std::string_view::npos && !line.starts_with(';'))
      entries.push_back({line.substr(0, eq), body.substr(lineStart + eq + 1)});
    lineEnd = next;
  }
  return entries;
}

std::string WidenDefaultValue(std::string_view text, TextRange value) {
  std::size_t blanksAfter = 0;
  while (value.end + blanksAfter < text.size() && text[value.end + blanksAfter] == ' ') ++blanksAfter;
  std::size_t have = value.end - value.begin + blanksAfter;
  std::string out(text.substr(0, value.end));
  if (have < WIDENED_DEFAULT_LENGTH) out.append(WIDENED_DEFAULT_LENGTH - have, ' ');
  out.append(text.substr(value.end));
  return out;
}

// Whether the first split of the partition is complete: saved values that
// read as two lines, and a boot.ini whose default value has its room.
bool HasFirstSplit(int letter, const std::string& text) {
  auto data = ReadFileBounded(BootIniPath(letter, SAVED_VALUES_NAME), kSavedValuesReadLimit);
  if (!data || !ParseSavedValues(*data)) return false;
  auto loader = FindBootLoaderSection(text);
  auto defaultValue = loader ? FindValue(text, *loader, kDefaultKey, true) : std::nullopt;
  return defaultValue && WidenDefaultValue(text, *defaultValue) == text;
}

void SplitBootIni(const OSDB_ENTRY_EX& selected, SplitCallback callback, void* userData) {
  // The caller's configuration may live in the arrays the restore rebuilds.
  const OSDB_ENTRY_EX configuration = selected;
  RestoreAllConfigurations();
  DRIVE_BLOCK& block = BlockOf(configuration);
  int letter = ItemDriveLetter(block, configuration);
  if (!IsPartitionLetter(letter)) Fail(BootIniFailure::NoDriveLetter, letter, {});
  bool tooLarge = false;
  auto text = ReadBootIni(letter, tooLarge);
  if (!text) Fail(tooLarge ? BootIniFailure::NoMemory : BootIniFailure::CannotOpen, letter, BOOT_INI_NAME);

  std::string savedValues = BootIniPath(letter, SAVED_VALUES_NAME);
  // Saved values count only with the room they were saved for: a first split
  // broken off between its writes (values unreadable, or boot.ini without its
  // widened default) is done again; its steps give the same on what it left.
  if (!HasFirstSplit(letter, *text)) {
    // Everything is found before anything is written, so that a boot.ini
    // without the values leaves no saved values behind.
    auto loader = FindBootLoaderSection(*text);
    if (!loader) Fail(BootIniFailure::NoBootLoaderSection, letter, BOOT_INI_NAME);
    auto timeout = FindValue(*text, *loader, kTimeoutKey, false);
    if (!timeout) Fail(BootIniFailure::NoTimeout, letter, BOOT_INI_NAME);
    auto defaultValue = FindValue(*text, *loader, kDefaultKey, true);
    if (!defaultValue) Fail(BootIniFailure::NoDefault, letter, BOOT_INI_NAME);
    std::string saved = text->substr(timeout->begin, timeout->end - timeout->begin) + std::string(kLineEnd) +
                        text->substr(defaultValue->begin, defaultValue->end - defaultValue->begin) +
                        std::string(kLineEnd);
    if (!WriteNewFile(savedValues, saved)) Fail(BootIniFailure::CannotCreate, letter, SAVED_VALUES_NAME);
    // Saved values without a widened boot.ini would tell the next split that
    // the room is there; they go again when boot.ini keeps its old text.
    if (auto failure = ReplaceBootIni(letter, *text, WidenDefaultValue(*text, *defaultValue))) {
      platform::DeleteFile(savedValues);
      Fail(*failure, letter, *failure == BootIniFailure::CannotWrite ? BOOT_TMP_NAME : BOOT_INI_NAME);
    }
  }

  if (IsSplitSuffixFree(block, configuration, '0', '0')) {
    OSDB_ENTRY_EX base = configuration;
    base.method = METHOD_SPLIT;
    base.SetSplitSuffix('0', '0');
    std::uint8_t slot = ChooseFreeSlot(base, 0);
    if (slot == NO_FREE_ITEM_SLOT) Fail(BootIniFailure::BaseItemNotStored, letter, {});
    base.flags = static_cast<std::uint8_t>((base.flags & ~ITEM_SLOT_MASK) | slot);
    if (SaveItem(base) == 0) Fail(BootIniFailure::BaseItemNotStored, letter, {});
  }

  auto section = FindOperatingSystemsSection(*text);
  if (!section) Fail(BootIniFailure::NoOperatingSystemsSection, letter, BOOT_INI_NAME);
  for (const BootIniEntry& entry : OperatingSystemEntries(*text, *section)) callback(entry.path, entry.rest, userData);
}

std::uint8_t WriteSplitFile(std::string_view entry, OSDB_ENTRY_EX& newItem, const OSDB_ENTRY_EX& source) {
  newItem = source;
  DRIVE_BLOCK& block = BlockOf(newItem);
  int letter = ItemDriveLetter(block, newItem);
  if (!IsPartitionLetter(letter)) Fail(BootIniFailure::NoDriveLetter, letter, {});
  // An entry that could not be read back in full would make its item vanish
  // at the next start; one with a line end in it would not be one entry.
  if (entry.size() + kLineEnd.size() > SPLIT_ENTRY_READ_LIMIT || entry.find_first_of("\r\n") != std::string_view::npos)
    Fail(BootIniFailure::EntryTooLong, letter, {});
  std::uint16_t suffix = FreeSplitSuffix(block, newItem);
  if (suffix == NO_FREE_SPLIT_SUFFIX) Fail(BootIniFailure::NoFreeSuffix, letter, {});
  char x = static_cast<char>(suffix & 0xFF), y = static_cast<char>(suffix >> 8);

  newItem.name.fill('\0');
  newItem.SetSplitSuffix(x, y);
  newItem.method = METHOD_SPLIT;
  std::uint8_t slot = ChooseFreeSlot(newItem, 0);
  if (slot == NO_FREE_ITEM_SLOT) Fail(BootIniFailure::NoFreeSlot, letter, {});

  std::string contents = "0" + std::string(kLineEnd) + std::string(entry) + std::string(kLineEnd);
  std::string name = "vtnt.i";
  name += x;
  name += y;
  if (!WriteNewFile(SplitFilePath(letter, x, y), contents)) Fail(BootIniFailure::CannotCreate, letter, name);
  newItem.flags = static_cast<std::uint8_t>((newItem.flags & ~ITEM_SLOT_MASK) | slot);
  return slot;
}

void RestoreBootIni(DRIVE_BLOCK& block) {
  if (!block.IsPresent()) return;
  for (const PARTITION_ENTRY& partition : g_Partitions[block.index]) {
    std::uint32_t start = partition.entry.start;
    int letter = PartitionDriveLetter(block.geometry, start);
    if (!IsPartitionLetter(letter)) continue;

    for (char x = '1'; x <= '9'; ++x)
      for (char y = '0'; y <= '9'; ++y) {
        std::string path = SplitFilePath(letter, x, y);
        if (!platform::FileExists(path)) continue;
        bool named = false;
        for (std::size_t i = 0; i < StoredItemCount(block.menu) && !named; ++i) {
          OSDB_ENTRY item = block.menu.Item(i);
          named = item.start == start && item.method == METHOD_SPLIT && SuffixIs(item, x, y);
        }
        if (!named) platform::DeleteFile(path);
      }

    if (!HasNoSplitItems(block, start)) continue;
    std::string savedPath = BootIniPath(letter, SAVED_VALUES_NAME);
    if (!platform::FileExists(savedPath)) continue;
    bool tooLarge = false;
    auto text = ReadBootIni(letter, tooLarge);
    if (!text) continue;
    // The saved values stay until they are back in boot.ini; a file that does
    // not hold them is of no further use.
    bool keepSaved = false;
    if (auto data = ReadFileBounded(savedPath, kSavedValuesReadLimit)) {
      auto saved = ParseSavedValues(*data);
      auto loader = FindBootLoaderSection(*text);
      if (saved && loader) {
        std::string restored = *text;
        bool changed = WriteBackValue(restored, *loader, kTimeoutKey, saved->first);
        changed = WriteBackValue(restored, *loader, kDefaultKey, saved->second) || changed;
        if (changed && restored != *text) keepSaved = ReplaceBootIni(letter, *text, restored).has_value();
      }
    } else {
      keepSaved = true;
    }
    if (!keepSaved) {
      platform::SetFileAttributes(savedPath, platform::FILE_ATTRIBUTE_NORMAL);
      platform::DeleteFile(savedPath);
    }
  }
}

void RestoreAllBootIni() {
  for (DRIVE_BLOCK& block : g_DriveBlocks)
    if (block.IsPresent()) RestoreBootIni(block);
}

void PruneSplitItems(DRIVE_BLOCK& block) {
  if (!block.IsPresent()) return;
  for (std::size_t i = 0; i < StoredItemCount(block.menu);) {
    OSDB_ENTRY stored = block.menu.Item(i);
    if (stored.method != METHOD_SPLIT) {
      ++i;
      continue;
    }
    OSDB_ENTRY_EX item;
    static_cast<OSDB_ENTRY&>(item) = stored;
    item.drive = block.index;
    int letter = ItemDriveLetter(block, item);
    if (!IsPartitionLetter(letter)) {
      ++i;
      continue;
    }
    bool keep = false;
    bool tooLarge = false;
    if (auto text = ReadBootIni(letter, tooLarge)) {
      auto section = FindOperatingSystemsSection(*text);
      auto suffix = stored.SplitSuffix();
      auto entry = SplitFileEntry(letter, suffix[0], suffix[1]);
      keep = section && entry && !entry->empty() &&
             std::string_view(*text).substr(section->begin, section->end - section->begin).find(*entry) !=
                 std::string_view::npos;
    }
    std::size_t before = StoredItemCount(block.menu);
    if (!keep) RemoveMenuItem(block, item);
    i = StoredItemCount(block.menu) < before ? 0 : i + 1;
  }
}

}  // namespace vtsetup
