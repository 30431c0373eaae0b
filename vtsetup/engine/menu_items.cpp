/*
 * Maintains the list of stored items in each drive block and answers questions about that list and
 * about the detected configurations in g_Configs. New items enter only through StoreMenuItem,
 * which also turns an item without flags into a removal. Removals end in RemoveMenuItemAt, which
 * closes the gap, so the items stay contiguous and an index held across a removal may point at
 * another item. The yes/no queries largely pass a test to AnyStoredItem or AnyConfig, which stop
 * at the first match.
 */
#include "menu_items.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "hide_records.h"
#include "os_kind.h"

namespace vtsetup {

bool IsSameSector(const OSDB_ENTRY& a, const OSDB_ENTRY& b) { return a.start == b.start && a.offset == b.offset; }

namespace {

// Removes stored item i; a stored boot sector that no other item uses is freed.
void RemoveMenuItemAt(DRIVE_BLOCK& block, std::size_t i) {
  std::size_t count = StoredItemCount(block.menu);
  // A copy, because the shift below overwrites position i.
  OSDB_ENTRY removed = block.menu.Item(i);
  std::uint32_t lba = ItemLba(removed);
  if (lba >= BOOT_SECTOR_SLOT_FIRST && lba < BOOT_SECTOR_SLOT_FIRST + BOOT_SECTOR_SLOTS) {
    std::size_t users = 0;
    for (std::size_t j = 0; j < count; ++j) users += IsSameSector(block.menu.Item(j), removed) ? 1 : 0;
    // The count includes the item itself, so 1 means nobody else boots this sector. It must be
    // taken before the shift, while the item is still in the list.
    if (users == 1) block.bootSectors[lba - BOOT_SECTOR_SLOT_FIRST] = {};
  }
  for (std::size_t j = i; j + 1 < count; ++j) block.menu.SetItem(j, block.menu.Item(j + 1));
  block.menu.SetCount(static_cast<std::uint8_t>(count - 1));
}

template <typename Pred>
bool AnyStoredItem(const DRIVE_BLOCK& block, Pred&& pred) {
  for (std::size_t i = 0; i < StoredItemCount(block.menu); ++i)
    if (pred(block.menu.Item(i))) return true;
  return false;
}

// An absent drive has no match, and the end index is capped so that the scan stays inside the
// drive's row of g_Configs.
template <typename Pred>
bool AnyConfig(const DRIVE_BLOCK& block, Pred&& pred) {
  if (!block.IsPresent()) return false;
  std::size_t end = std::min(g_ConfigEnd[block.index], MAX_CONFIGS_PER_DRIVE);
  for (std::size_t i = 0; i < end; ++i)
    if (pred(g_Configs[block.index][i])) return true;
  return false;
}

bool SameSplitSuffix(const OSDB_ENTRY& a, const OSDB_ENTRY& b) { return a.SplitSuffix() == b.SplitSuffix(); }

}  // namespace

int StoreMenuItem(DRIVE_BLOCK& block, const OSDB_ENTRY_EX& item) {
  // No flags means there is nothing to keep. The result is 1 even if no such item was stored.
  if (item.flags == 0) {
    RemoveMenuItem(block, item);
    return 1;
  }
  std::size_t count = StoredItemCount(block.menu);
  for (std::size_t i = 0; i < count; ++i) {
    OSDB_ENTRY stored = block.menu.Item(i);
    // A stored slot 0 gives way to any slot of the same sector: saving slot 3 over a stored slot 0
    // replaces that record instead of adding a second one.
    if (IsSameSector(stored, item) && (stored.Slot() == item.Slot() || stored.Slot() == 0)) {
      block.menu.SetItem(i, item);
      return 1;
    }
  }
  // A full list refuses only new items; replacing one has already returned above.
  if (count >= MAX_STORED_ITEMS) return 0;
  block.menu.SetItem(count, item);
  block.menu.SetCount(static_cast<std::uint8_t>(count + 1));
  return 1;
}

void RemoveMenuItem(DRIVE_BLOCK& block, const OSDB_ENTRY_EX& item) {
  for (std::size_t i = 0; i < StoredItemCount(block.menu); ++i) {
    OSDB_ENTRY stored = block.menu.Item(i);
    // Unlike in StoreMenuItem, the slot must match exactly, so slot 0 does not stand in for
    // others.
    if (IsSameSector(stored, item) && stored.Slot() == item.Slot()) {
      RemoveMenuItemAt(block, i);
      return;
    }
  }
}

// Also false when no item of that sector is stored.
bool IsOnlyItemAt(const DRIVE_BLOCK& block, const OSDB_ENTRY_EX& item) {
  std::size_t users = 0;
  for (std::size_t i = 0; i < StoredItemCount(block.menu); ++i) users += IsSameSector(block.menu.Item(i), item) ? 1 : 0;
  return users == 1;
}

void PurgeRemovedItems(DRIVE_BLOCK& block) {
  for (std::size_t i = 0; i < StoredItemCount(block.menu);) {
    if (block.menu.Item(i).method == METHOD_REMOVED) {
      RemoveMenuItemAt(block, i);
      // Removal moves the later items down, so position i now holds an unchecked one. Starting
      // again still ends, as each removal shortens the list.
      i = 0;
    } else {
      ++i;
    }
  }
}

int EnableItem(OSDB_ENTRY_EX& item) {
  // If this was the last flag set, the store that follows removes the item.
  item.flags &= static_cast<std::uint8_t>(~ITEM_DISABLED);
  return StoreMenuItem(BlockOf(item), item);
}

int DisableItem(OSDB_ENTRY_EX& item) {
  item.flags |= ITEM_DISABLED;
  return StoreMenuItem(BlockOf(item), item);
}

int SaveItem(OSDB_ENTRY_EX& item) {
  bool custom = item.HasPassword() || IsItemCustomised(item);
  if (custom) {
    item.flags |= ITEM_CUSTOM;
  } else {
    item.flags &= static_cast<std::uint8_t>(~ITEM_CUSTOM);
  }
  return StoreMenuItem(BlockOf(item), item);
}

// Despite the const item this writes to the drive blocks: the head of the name, blank-padded from
// its first NUL on, goes into each existing hide record. None is created.
bool IsItemCustomised(const OSDB_ENTRY_EX& item) {
  std::array<char, ITEM_NAME_SIZE> name;
  name.fill(' ');
  for (std::size_t i = 0; i < ITEM_NAME_SIZE && item.name[i] != '\0'; ++i) name[i] = item.name[i];
  std::array<char, HIDE_NAME_SIZE> head;
  std::copy_n(name.begin(), HIDE_NAME_SIZE, head.begin());
  for (int d = 0; d < static_cast<int>(BIOS_DRIVE_COUNT); ++d) {
    if (auto record = GetItemHideRecord(item, d, false)) {
      HIDE_RECORD r = g_DriveBlocks[d].settings.Record(*record);
      r.nameHead = head;
      g_DriveBlocks[d].settings.SetRecord(*record, r);
    }
  }
  std::string_view kindName = OsKindName(item.kind);
  // The lengths are compared too, so a kind name that is not ITEM_NAME_SIZE long counts as
  // different.
  return !std::equal(name.begin(), name.end(), kindName.begin(), kindName.end());
}

bool IsSlotFree(const DRIVE_BLOCK& block, const OSDB_ENTRY_EX& item, std::uint8_t slot) {
  // Slots are counted per sector: items of different sectors may share a number.
  return !AnyStoredItem(block, [&](const OSDB_ENTRY& s) { return IsSameSector(s, item) && s.Slot() == slot; });
}

std::uint8_t ChooseFreeSlot(const OSDB_ENTRY_EX& item, std::uint8_t excluded) {
  const DRIVE_BLOCK& block = BlockOf(item);
  for (std::uint8_t s = 1; s <= MAX_ITEM_SLOT; ++s)
    if (s != excluded && IsSlotFree(block, item, s)) return s;
  return NO_FREE_ITEM_SLOT;
}

// Three outcomes. A stored item with a slot leaves the OSDB_ENTRY part of out blank; one with slot
// 0 is copied to out as it was before flag bit 0 is set; otherwise a flagged copy is stored and
// out stays equal to item.
int EnsureItemStored(DRIVE_BLOCK& block, const OSDB_ENTRY_EX& item, OSDB_ENTRY_EX& out) {
  out = item;
  for (std::size_t i = 0; i < StoredItemCount(block.menu); ++i) {
    OSDB_ENTRY stored = block.menu.Item(i);
    if (!IsSameSector(stored, item)) continue;
    if (stored.Slot() != 0) {
      static_cast<OSDB_ENTRY&>(out) = OSDB_ENTRY{};
    } else {
      static_cast<OSDB_ENTRY&>(out) = stored;
      stored.flags |= 1;
      block.menu.SetItem(i, stored);
    }
    return 1;
  }
  OSDB_ENTRY_EX copy = item;
  // The bit also keeps flags from being 0, which StoreMenuItem would take as a removal.
  copy.flags |= 1;
  return StoreMenuItem(block, copy);
}

void DeleteItemEverywhere(const OSDB_ENTRY_EX& item) {
  std::uint32_t key = ItemKey(item);
  RemoveMenuItem(BlockOf(item), item);
  RemoveHideRecordEverywhere(key, ItemLba(item));
}

// ---------------------------------------------------------------------------
// Split items

bool HasNoSplitItems(const DRIVE_BLOCK& block, std::uint32_t lba) {
  // Only start is compared with lba; the offset plays no part.
  return !AnyStoredItem(block, [&](const OSDB_ENTRY& s) { return s.method == METHOD_SPLIT && s.start == lba; });
}

bool HasNoSplitChildren(const DRIVE_BLOCK& block, std::uint32_t lba) {
  // Suffix "00" marks the parent, so a parent alone still counts as having no children.
  constexpr std::array<char, 2> kParent = {'0', '0'};
  return !AnyStoredItem(block, [&](const OSDB_ENTRY& s) {
    return s.method == METHOD_SPLIT && s.start == lba && s.SplitSuffix() != kParent;
  });
}

bool IsSplitSuffixFree(const DRIVE_BLOCK& block, const OSDB_ENTRY_EX& item, char first, char second) {
  std::array<char, 2> suffix = {first, second};
  return !AnyStoredItem(block, [&](const OSDB_ENTRY& s) {
    return IsSameSector(s, item) && s.method == METHOD_SPLIT && s.SplitSuffix() == suffix;
  });
}

std::uint16_t FreeSplitSuffix(const DRIVE_BLOCK& block, const OSDB_ENTRY_EX& item) {
  // "00" to "09" are never handed out. The first candidate, "10", is returned as 0x3031: '1'
  // (0x31) low, '0' (0x30) high.
  for (char x = '1'; x <= '9'; ++x)
    for (char y = '0'; y <= '9'; ++y)
      if (IsSplitSuffixFree(block, item, x, y))
        return static_cast<std::uint16_t>(static_cast<std::uint8_t>(x) | static_cast<std::uint8_t>(y) << 8);
  return NO_FREE_SPLIT_SUFFIX;
}

// ---------------------------------------------------------------------------
// Detected configurations

bool IsDetectedAt(const DRIVE_BLOCK& block, std::uint32_t lba) {
  // Looser than IsSameSector: different start and offset pairs with the same 32-bit sum match.
  return AnyConfig(block, [&](const OSDB_ENTRY_EX& c) { return ItemLba(c) == lba; });
}

namespace {
bool MatchesItem(const OSDB_ENTRY_EX& config, const OSDB_ENTRY_EX& item) {
  if (!IsSameSector(config, item)) return false;
  // A split item needs a split configuration with its own suffix, while any other item matches
  // whatever was detected at its sector, split or not.
  return item.method != METHOD_SPLIT || (config.method == METHOD_SPLIT && SameSplitSuffix(config, item));
}
}  // namespace

std::size_t CountMatchingConfigs(const DRIVE_BLOCK& block, const OSDB_ENTRY_EX& item) {
  std::size_t n = 0;
  AnyConfig(block, [&](const OSDB_ENTRY_EX& c) {
    n += MatchesItem(c, item) ? 1 : 0;
    // Returning false makes AnyConfig visit every configuration instead of stopping at the first
    // match.
    return false;
  });
  return n;
}

bool IsCopyNumberUsed(const DRIVE_BLOCK& block, const OSDB_ENTRY_EX& item, char c1, char c2) {
  return AnyConfig(block, [&](const OSDB_ENTRY_EX& c) {
    // The copy number is the last two characters of the fixed-size name.
    return MatchesItem(c, item) && c.name[ITEM_NAME_SIZE - 2] == c1 && c.name[ITEM_NAME_SIZE - 1] == c2;
  });
}

bool IsSplittable(const OSDB_ENTRY_EX& configuration) {
  // Only the "00" parent can be split further, not its children.
  if (configuration.method == METHOD_SPLIT) return configuration.SplitSuffix() == std::array<char, 2>{'0', '0'};
  // The partition record's file system code, where there is one, takes precedence over the
  // configuration's own.
  std::uint8_t fs = configuration.partitionRecord ? configuration.partitionRecord->fsCode : configuration.fsCode;
  std::uint8_t kind = configuration.kind;
  return fs != FS_NTFS && (kind == OS_WIN_NT || kind == OS_WIN_2000 || kind == OS_WIN_XP);
}

bool HasSplittableConfigurations() {
  for (const DRIVE_BLOCK& block : g_DriveBlocks)
    if (AnyConfig(block, [](const OSDB_ENTRY_EX& c) { return IsSplittable(c); })) return true;
  return false;
}

}  // namespace vtsetup
