#include "hide_records.h"

#include <algorithm>

#include "partition_scan.h"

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

void RemoveRecordAt(SETTINGS_BLOCK& settings, std::size_t i) {
  std::size_t count = HideRecordCount(settings);
  for (std::size_t j = i; j + 1 < count; ++j) settings.SetRecord(j, settings.Record(j + 1));
  settings.SetHideCount(static_cast<std::uint8_t>(count - 1));
}

// Removes every record the predicate picks, looking again from the first
// record after each removal.
template <typename Pred>
void RemoveRecordsWhere(SETTINGS_BLOCK& settings, Pred&& pred) {
  for (std::size_t i = 0; i < HideRecordCount(settings);) {
    if (pred(settings.Record(i))) {
      RemoveRecordAt(settings, i);
      i = 0;
    } else {
      ++i;
    }
  }
}

bool IsDriveIndex(int d) { return d >= 0 && d < static_cast<int>(g_DriveBlocks.size()); }
bool IsPresentDrive(int d) { return IsDriveIndex(d) && g_DriveBlocks[d].IsPresent(); }

HideNameHead NameHeadOf(const OSDB_ENTRY& item) {
  HideNameHead head;
  std::copy_n(item.name.begin(), HIDE_NAME_SIZE, head.begin());
  return head;
}

bool NamesDrive(std::uint32_t key, const DriveIdParts& ids) {
  return std::any_of(ids.begin(), ids.end(), [&](std::uint32_t id) { return id != 0 && id == KeyDrivePart(key); });
}

template <typename F>
void ForItemRecords(const OSDB_ENTRY_EX& item, F&& f) {
  for (int d = 0; d < static_cast<int>(g_DriveBlocks.size()); ++d)
    if (auto i = GetItemHideRecord(item, d, false)) f(d, *i);
}

}  // namespace

// ---------------------------------------------------------------------------
// On one block

std::optional<std::size_t> FindHideRecord(DRIVE_BLOCK& block, std::uint32_t key, std::uint32_t lba, bool create,
                                          const HideNameHead& nameHead) {
  std::size_t count = HideRecordCount(block.settings);
  for (std::size_t i = 0; i < count; ++i) {
    HIDE_RECORD r = block.settings.Record(i);
    if (r.key == key && r.start == lba) return i;
  }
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

int SetHideRecord(DRIVE_BLOCK& block, std::uint32_t key, std::uint32_t lba, const HideNameHead& nameHead,
                  std::uint8_t primaryHide, const LogicalHideBytes& logicalHide) {
  std::optional<std::size_t> i = FindHideRecord(block, key, lba, true, nameHead);
  if (!i) return 0;
  HIDE_RECORD r = block.settings.Record(*i);
  r.primaryHide = primaryHide;
  r.logicalHide = logicalHide;
  r.nameHead = nameHead;
  block.settings.SetRecord(*i, r);
  return 1;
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
  RemoveRecordsWhere(block.settings, [](const HIDE_RECORD& r) { return r.HasNoEffect(); });
}

void DropAllNoEffectHideRecords() {
  for (DRIVE_BLOCK& block : g_DriveBlocks)
    if (block.IsPresent()) DropNoEffectHideRecords(block);
}

bool HasMenuItemAt(const DRIVE_BLOCK& block, std::uint32_t lba, std::uint8_t slot) {
  for (std::size_t i = 0; i < StoredItemCount(block.menu); ++i) {
    OSDB_ENTRY stored = block.menu.Item(i);
    if (ItemLba(stored) == lba && stored.Slot() == slot) return true;
  }
  return false;
}

void DropVanishedHideRecords(DRIVE_BLOCK& block) {
  // Two present drives can carry the same identifier (a disk copied sector by
  // sector); the record is kept while either of them still holds its item.
  RemoveRecordsWhere(block.settings, [](const HIDE_RECORD& r) {
    bool named = false;
    for (const DRIVE_BLOCK& b : g_DriveBlocks) {
      std::uint32_t id = KeyDrivePart(b.settings.DriveId());
      if (!b.IsPresent() || id == 0 || id != KeyDrivePart(r.key)) continue;
      if (HasMenuItemAt(b, r.start, KeySlot(r.key))) return false;
      named = true;
    }
    return named;
  });
}

bool HasStaleHideRecords(const DRIVE_BLOCK& block, const DriveIdParts& ids) {
  if (!block.IsPresent()) return false;
  for (std::size_t i = 0; i < HideRecordCount(block.settings); ++i) {
    HIDE_RECORD r = block.settings.Record(i);
    if (NamesDrive(r.key, ids) && r.fingerprint != g_LayoutFingerprint[block.index]) return true;
  }
  return false;
}

namespace {
bool SameOrphanPlace(const HIDE_RECORD& a, const HIDE_RECORD& b) {
  return KeyDrivePart(a.key) == KeyDrivePart(b.key) && a.start == b.start;
}
}  // namespace

void CollectOrphanHideRecords(const DRIVE_BLOCK& block, OrphanHideRecords& out, const DriveIdParts& ids) {
  for (std::size_t i = 0; i < HideRecordCount(block.settings); ++i) {
    HIDE_RECORD r = block.settings.Record(i);
    if (NamesDrive(r.key, ids)) continue;
    std::size_t count = std::min<std::size_t>(out.HideCount(), MAX_ORPHAN_RECORDS);
    bool listed = false;
    for (std::size_t j = 0; j < count && !listed; ++j) listed = SameOrphanPlace(out.Record(j), r);
    if (listed || count >= MAX_ORPHAN_RECORDS) continue;
    out.SetRecord(count, r);
    out.SetHideCount(static_cast<std::uint8_t>(count + 1));
  }
}

void CollectOrphanHideRecords(const DRIVE_BLOCK& block, std::vector<HIDE_RECORD>& out, const DriveIdParts& ids) {
  for (std::size_t i = 0; i < HideRecordCount(block.settings); ++i) {
    HIDE_RECORD r = block.settings.Record(i);
    if (NamesDrive(r.key, ids)) continue;
    if (std::none_of(out.begin(), out.end(), [&](const HIDE_RECORD& o) { return SameOrphanPlace(o, r); }))
      out.push_back(r);
  }
}

// ---------------------------------------------------------------------------
// Per item

std::optional<std::size_t> GetItemHideRecord(const OSDB_ENTRY_EX& item, int d, bool create) {
  if (!IsPresentDrive(d)) return std::nullopt;
  return FindHideRecord(g_DriveBlocks[d], ItemKey(item), ItemLba(item), create, NameHeadOf(item));
}

int SetItemHideRecord(const OSDB_ENTRY_EX& item, int d, std::uint8_t primaryHide, const LogicalHideBytes& logicalHide) {
  if (!IsPresentDrive(d)) return 0;
  return SetHideRecord(g_DriveBlocks[d], ItemKey(item), ItemLba(item), NameHeadOf(item), primaryHide, logicalHide);
}

void ValidateItem(const OSDB_ENTRY_EX& item) {
  ForItemRecords(item, [](int d, std::size_t i) {
    HIDE_RECORD r = g_DriveBlocks[d].settings.Record(i);
    r.fingerprint = g_LayoutFingerprint[d];
    g_DriveBlocks[d].settings.SetRecord(i, r);
  });
}

bool IsItemInvalid(const OSDB_ENTRY_EX& item) {
  bool invalid = false;
  ForItemRecords(item, [&](int d, std::size_t i) {
    invalid = invalid || g_DriveBlocks[d].settings.Record(i).fingerprint != g_LayoutFingerprint[d];
  });
  return invalid;
}

bool HasDefaultHideFlags(const OSDB_ENTRY_EX& item) {
  bool none = true;
  ForItemRecords(item, [&](int d, std::size_t i) { none = none && g_DriveBlocks[d].settings.Record(i).HasNoEffect(); });
  return none;
}

void RemoveHideRecordEverywhere(std::uint32_t key, std::uint32_t lba) {
  for (DRIVE_BLOCK& block : g_DriveBlocks)
    if (block.IsPresent()) RemoveHideRecord(block, key, lba);
}

// ---------------------------------------------------------------------------
// Across all drives

DriveIdParts PresentDriveIdParts() {
  DriveIdParts ids{};
  for (std::size_t d = 0; d < g_DriveBlocks.size(); ++d)
    if (g_DriveBlocks[d].IsPresent()) ids[d] = KeyDrivePart(g_DriveBlocks[d].settings.DriveId());
  return ids;
}

bool HasInvalidConfigurations() {
  DriveIdParts ids = PresentDriveIdParts();
  return std::any_of(g_DriveBlocks.begin(), g_DriveBlocks.end(),
                     [&](const DRIVE_BLOCK& block) { return HasStaleHideRecords(block, ids); });
}

void FindOrphanHideRecords(OrphanHideRecords& out) {
  out.SetHideCount(0);
  DriveIdParts ids = PresentDriveIdParts();
  for (const DRIVE_BLOCK& block : g_DriveBlocks)
    if (block.IsPresent()) CollectOrphanHideRecords(block, out, ids);
}

void FindOrphanHideRecords(std::vector<HIDE_RECORD>& out) {
  out.clear();
  DriveIdParts ids = PresentDriveIdParts();
  for (const DRIVE_BLOCK& block : g_DriveBlocks)
    if (block.IsPresent()) CollectOrphanHideRecords(block, out, ids);
}

// ---------------------------------------------------------------------------
// Default item

bool IsDefaultItem(int d, const OSDB_ENTRY_EX& item) {
  if (!IsPresentDrive(d)) return false;
  const DRIVE_BLOCK& block = g_DriveBlocks[d];
  return block.defaultKey == ItemKey(item) && block.defaultStart == ItemLba(item);
}

int SetDefaultItem(int d, const OSDB_ENTRY_EX& item) {
  if (!IsPresentDrive(d)) return 0;
  g_DriveBlocks[d].defaultKey = ItemKey(item);
  g_DriveBlocks[d].defaultStart = ItemLba(item);
  return 1;
}

}  // namespace vtsetup
