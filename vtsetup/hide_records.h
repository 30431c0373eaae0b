#pragma once
// Hide records held in the drive blocks: the operations the menu items and
// the writes of the settings blocks need.

#include <cstdint>
#include <optional>

#include "os_detection.h"
#include "drive_block.h"

namespace vtsetup {

// The sector an item boots, in the 32 bits the records and the default item
// keep (an imported boot sector's offset wraps round to its slot).
inline std::uint32_t ItemLba(const OSDB_ENTRY& item) { return item.start + item.offset; }
// The item's key: its slot and the identifier of its drive (0 when absent).
std::uint32_t ItemKey(const OSDB_ENTRY_EX& item);

// The records that count: a damaged count never reaches past the disk's 31.
std::size_t HideRecordCount(const SETTINGS_BLOCK& settings);

// Index of the record (key, lba) in the block's settings; with create a new
// record that changes nothing is appended when there is room.
std::optional<std::size_t> FindHideRecord(DRIVE_BLOCK& block, std::uint32_t key, std::uint32_t lba, bool create,
                                          const std::array<char, HIDE_NAME_SIZE>& nameHead);
void RemoveHideRecord(DRIVE_BLOCK& block, std::uint32_t key, std::uint32_t lba);
void DropNoEffectHideRecords(DRIVE_BLOCK& block);
// On every present block; before every write of the settings blocks.
void DropAllNoEffectHideRecords();
// The item's record on drive d (none when d is absent).
std::optional<std::size_t> GetItemHideRecord(const OSDB_ENTRY_EX& item, int d, bool create);
void RemoveHideRecordEverywhere(std::uint32_t key, std::uint32_t lba);

}  // namespace vtsetup
