#pragma once
// The stored menu items of the drive blocks, and the configurations they
// describe. An item's sector is its (start, offset) pair; its slot tells
// apart configurations of one sector. Saving an item brings its name into its
// hide records (hide_records.h); deleting it everywhere removes them.

#include <cstddef>
#include <cstdint>

#include "config_record.h"
#include "drive_block.h"

namespace vtsetup {

inline constexpr std::uint8_t NO_FREE_ITEM_SLOT = 32;
inline constexpr std::uint16_t NO_FREE_SPLIT_SUFFIX = 0xFFFF;

bool IsSameSector(const OSDB_ENTRY& a, const OSDB_ENTRY& b);

// 1 stored / 0 full.
int StoreMenuItem(DRIVE_BLOCK& block, const OSDB_ENTRY_EX& item);
void RemoveMenuItem(DRIVE_BLOCK& block, const OSDB_ENTRY_EX& item);
bool IsOnlyItemAt(const DRIVE_BLOCK& block, const OSDB_ENTRY_EX& item);
void PurgeRemovedItems(DRIVE_BLOCK& block);
int EnableItem(OSDB_ENTRY_EX& item);
int DisableItem(OSDB_ENTRY_EX& item);
// Sets or clears ITEM_CUSTOM, then stores the item.
int SaveItem(OSDB_ENTRY_EX& item);
// Whether the item's name differs from its kind's; brings the name into the
// item's hide records on the way.
bool IsItemCustomised(const OSDB_ENTRY_EX& item);
bool IsSlotFree(const DRIVE_BLOCK& block, const OSDB_ENTRY_EX& item, std::uint8_t slot);
// The lowest free slot 1-31 other than `excluded`; NO_FREE_ITEM_SLOT when none.
std::uint8_t ChooseFreeSlot(const OSDB_ENTRY_EX& item, std::uint8_t excluded);
int EnsureItemStored(DRIVE_BLOCK& block, const OSDB_ENTRY_EX& item, OSDB_ENTRY_EX& out);
void DeleteItemEverywhere(const OSDB_ENTRY_EX& item);

// Split items (METHOD_SPLIT).
bool HasNoSplitItems(const DRIVE_BLOCK& block, std::uint32_t lba);
bool HasNoSplitChildren(const DRIVE_BLOCK& block, std::uint32_t lba);
bool IsSplitSuffixFree(const DRIVE_BLOCK& block, const OSDB_ENTRY_EX& item, char first, char second);
// The first free suffix "10".."99", first character in the low byte;
// NO_FREE_SPLIT_SUFFIX when all are taken.
std::uint16_t FreeSplitSuffix(const DRIVE_BLOCK& block, const OSDB_ENTRY_EX& item);

// Queries over the detected configurations of the block's drive.
bool IsDetectedAt(const DRIVE_BLOCK& block, std::uint32_t lba);
std::size_t CountMatchingConfigs(const DRIVE_BLOCK& block, const OSDB_ENTRY_EX& item);
bool IsCopyNumberUsed(const DRIVE_BLOCK& block, const OSDB_ENTRY_EX& item, char c1, char c2);
bool IsSplittable(const OSDB_ENTRY_EX& configuration);
bool HasSplittableConfigurations();

}  // namespace vtsetup
