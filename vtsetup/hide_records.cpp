/*
 * Keeps the hide records in each block's settings as a dense array whose stored count marks the
 * end. Lookups match key and start sector together, appends go at the count, and removals close
 * the gap, so an index returned here holds only until the next removal. Changes stay in memory;
 * writing the settings to disk is left to the callers.
 */
#include "hide_records.h"

#include <algorithm>

namespace vtsetup {

std::uint32_t ItemKey(const OSDB_ENTRY_EX& item) {
  const DRIVE_BLOCK* block = item.drive < g_DriveBlocks.size() ? &g_DriveBlocks[item.drive] : nullptr;
  std::uint32_t driveId = block && block->IsPresent() ? block->settings.DriveId() : 0;
  return MakeItemKey(item.Slot(), driveId);
}

std::size_t HideRecordCount(const SETTINGS_BLOCK& settings) {
  return std::min<std::size_t>(settings.HideCount(), MAX_STORED_HIDE_RECORDS);
}

namespace {
// Needs i below the count: with no records, count - 1 would be passed on as 255. The old last
// record stays behind the new end.
void RemoveRecordAt(SETTINGS_BLOCK& settings, std::size_t i) {
  std::size_t count = HideRecordCount(settings);
  for (std::size_t j = i; j + 1 < count; ++j) settings.SetRecord(j, settings.Record(j + 1));
  settings.SetHideCount(static_cast<std::uint8_t>(count - 1));
}
}  // namespace

std::optional<std::size_t> FindHideRecord(DRIVE_BLOCK& block, std::uint32_t key, std::uint32_t lba, bool create,
                                          const std::array<char, HIDE_NAME_SIZE>& nameHead) {
  std::size_t count = HideRecordCount(block.settings);
  for (std::size_t i = 0; i < count; ++i) {
    HIDE_RECORD r = block.settings.Record(i);
    if (r.key == key && r.start == lba) return i;
  }
  // A full list or an absent drive gives no index even when create is set.
  if (!create || count >= MAX_STORED_HIDE_RECORDS || !block.IsPresent()) return std::nullopt;
  HIDE_RECORD r;
  r.key = key;
  r.start = lba;
  r.fingerprint = g_LayoutFingerprint[block.index];
  r.nameHead = nameHead;
  block.settings.SetRecord(count, r);
  block.settings.SetHideCount(static_cast<std::uint8_t>(count + 1));
  return count;
}

void RemoveHideRecord(DRIVE_BLOCK& block, std::uint32_t key, std::uint32_t lba) {
  for (std::size_t i = 0; i < HideRecordCount(block.settings); ++i) {
    HIDE_RECORD r = block.settings.Record(i);
    if (r.key == key && r.start == lba) {
      RemoveRecordAt(block.settings, i);
      return;
    }
  }
}

void DropNoEffectHideRecords(DRIVE_BLOCK& block) {
  for (std::size_t i = 0; i < HideRecordCount(block.settings);) {
    // After a removal the next record sits at i, so advancing would skip it; the scan starts over
    // instead.
    if (block.settings.Record(i).HasNoEffect()) {
      RemoveRecordAt(block.settings, i);
      i = 0;
    } else {
      ++i;
    }
  }
}

void DropAllNoEffectHideRecords() {
  for (DRIVE_BLOCK& block : g_DriveBlocks)
    if (block.IsPresent()) DropNoEffectHideRecords(block);
}

// The key comes from the item's own drive, the record from drive d: drive 1 can hold a record for
// an item of drive 0.
std::optional<std::size_t> GetItemHideRecord(const OSDB_ENTRY_EX& item, int d, bool create) {
  if (d < 0 || d >= static_cast<int>(g_DriveBlocks.size()) || !g_DriveBlocks[d].IsPresent()) return std::nullopt;
  std::array<char, HIDE_NAME_SIZE> head;
  std::copy_n(item.name.begin(), HIDE_NAME_SIZE, head.begin());
  return FindHideRecord(g_DriveBlocks[d], ItemKey(item), ItemLba(item), create, head);
}

void RemoveHideRecordEverywhere(std::uint32_t key, std::uint32_t lba) {
  for (DRIVE_BLOCK& block : g_DriveBlocks)
    if (block.IsPresent()) RemoveHideRecord(block, key, lba);
}

}  // namespace vtsetup
