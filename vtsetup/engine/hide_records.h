#pragma once
// Hide records held in the drive blocks. An item's choices for the partitions
// of a drive (hide, unhide, leave) are kept in the settings block of that
// drive, keyed by the item: its slot and the identifier of the drive holding
// the item, with the sector it boots. Each record carries the fingerprint of
// the governed drive's partition layout from when it was made or last
// validated; a record whose fingerprint no longer matches makes its item
// invalid. The default item of a drive uses the same key.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "config_record.h"
#include "drive_block.h"

namespace vtsetup {

using LogicalHideBytes = std::array<std::uint8_t, LOGICAL_HIDE_SIZE>;
using HideNameHead = std::array<char, HIDE_NAME_SIZE>;
// The low 27 bits of each present drive's identifier, 0 for absent drives.
using DriveIdParts = std::array<std::uint32_t, BIOS_DRIVE_COUNT>;

// The records of drives that are gone, collected from every present drive:
// laid out as a settings block, its hide count the number collected.
using OrphanHideRecords = SETTINGS_BLOCK;
inline constexpr std::size_t MAX_ORPHAN_RECORDS = SETTINGS_MEMORY_RECORDS;

// The sector an item boots, in the 32 bits the records and the default item
// keep (an imported boot sector's offset wraps round to its slot).
inline std::uint32_t ItemLba(const OSDB_ENTRY& item) { return item.start + item.offset; }
// The item's key: its slot and the identifier of its drive (0 when absent).
std::uint32_t ItemKey(const OSDB_ENTRY_EX& item);
inline std::uint8_t KeySlot(std::uint32_t key) { return static_cast<std::uint8_t>(key >> ITEM_KEY_SLOT_SHIFT); }
inline std::uint32_t KeyDrivePart(std::uint32_t key) { return key & DRIVE_ID_KEY_MASK; }

// The records that count: a damaged count never reaches past the disk's 31.
std::size_t HideRecordCount(const SETTINGS_BLOCK& settings);

// ---------------------------------------------------------------------------
// On one block

// Index of the record (key, lba) in the block's settings; with create a new
// record that changes nothing is appended when there is room.
std::optional<std::size_t> FindHideRecord(DRIVE_BLOCK& block, std::uint32_t key, std::uint32_t lba, bool create,
                                          const HideNameHead& nameHead);
// 1 set / 0 when the block is full (or absent). An existing record keeps its
// fingerprint; a new one takes the drive's current one.
int SetHideRecord(DRIVE_BLOCK& block, std::uint32_t key, std::uint32_t lba, const HideNameHead& nameHead,
                  std::uint8_t primaryHide, const LogicalHideBytes& logicalHide);
void RemoveHideRecord(DRIVE_BLOCK& block, std::uint32_t key, std::uint32_t lba);
void DropNoEffectHideRecords(DRIVE_BLOCK& block);
// On every present block; before every write of the settings blocks.
void DropAllNoEffectHideRecords();
// Whether the block's menu holds an item of that sector and slot.
bool HasMenuItemAt(const DRIVE_BLOCK& block, std::uint32_t lba, std::uint8_t slot);
// Removes the records whose item was on a present drive and has left its menu.
void DropVanishedHideRecords(DRIVE_BLOCK& block);
// Some record of an item on a drive in `ids` was made for another layout of
// the block's drive.
bool HasStaleHideRecords(const DRIVE_BLOCK& block, const DriveIdParts& ids);
// Appends to `out` the records whose item names none of the drives in `ids`,
// each (drive part, lba) once; records beyond the collection's room are left
// out until some are removed.
void CollectOrphanHideRecords(const DRIVE_BLOCK& block, OrphanHideRecords& out, const DriveIdParts& ids);
// The same into a list that takes every one of them.
void CollectOrphanHideRecords(const DRIVE_BLOCK& block, std::vector<HIDE_RECORD>& out, const DriveIdParts& ids);

// ---------------------------------------------------------------------------
// Per item, drive d 0-3 being the governed drive

// The item's record on drive d (none when d is absent).
std::optional<std::size_t> GetItemHideRecord(const OSDB_ENTRY_EX& item, int d, bool create);
// 1 set / 0 when drive d is absent or its block is full.
int SetItemHideRecord(const OSDB_ENTRY_EX& item, int d, std::uint8_t primaryHide, const LogicalHideBytes& logicalHide);
// The item's records take the current layout of their drives.
void ValidateItem(const OSDB_ENTRY_EX& item);
bool IsItemInvalid(const OSDB_ENTRY_EX& item);
// None of the item's records changes anything (also when it has none).
bool HasDefaultHideFlags(const OSDB_ENTRY_EX& item);
void RemoveHideRecordEverywhere(std::uint32_t key, std::uint32_t lba);

// ---------------------------------------------------------------------------
// Across all drives

DriveIdParts PresentDriveIdParts();
bool HasInvalidConfigurations();
// The records of drives that are gone; out's count is what was collected.
void FindOrphanHideRecords(OrphanHideRecords& out);
// All of them, however many the present drives hold.
void FindOrphanHideRecords(std::vector<HIDE_RECORD>& out);

// ---------------------------------------------------------------------------
// The default item of drive d

bool IsDefaultItem(int d, const OSDB_ENTRY_EX& item);
// 1 set / 0 when drive d is absent.
int SetDefaultItem(int d, const OSDB_ENTRY_EX& item);

}  // namespace vtsetup
