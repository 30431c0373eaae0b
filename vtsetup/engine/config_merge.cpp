#include "config_merge.h"

#include <algorithm>

#include "hide_records.h"
#include "os_detection.h"

namespace vtsetup {

namespace {

// What the last scan detected, before any stored item was merged in.
std::array<ConfigArray, BIOS_DRIVE_COUNT> g_PristineConfigs{};
std::array<std::size_t, BIOS_DRIVE_COUNT> g_PristineConfigEnd{};

bool IsMark(std::uint8_t method) { return method == METHOD_GONE || method == METHOD_REMOVED; }

void MarkItem(MENU_BLOCK& menu, std::size_t i, OSDB_ENTRY& item, std::uint8_t mark) {
  item.method = mark;
  menu.SetItem(i, item);
}

PARTITION_ENTRY* PartitionStartingAt(PartitionList& partitions, std::uint32_t start) {
  for (PARTITION_ENTRY& record : partitions)
    if (record.entry.start == start) return &record;
  return nullptr;
}

bool IsBootSectorSlot(std::uint32_t lba) {
  return lba >= BOOT_SECTOR_SLOT_FIRST && lba < BOOT_SECTOR_SLOT_FIRST + BOOT_SECTOR_SLOTS;
}

// The sector a merged configuration boots. A stored slot comes from the drive
// block, which holds what the next save writes; any other sector is read only
// inside the configuration's partition, so that a damaged offset can neither
// read another partition nor run off the disk.
bool ReadConfigurationSector(const OSDB_ENTRY_EX& c, platform::Bytes sector) {
  if (c.drive >= g_DriveBlocks.size()) return false;
  std::uint32_t lba = ItemLba(c);
  const DRIVE_BLOCK& block = g_DriveBlocks[c.drive];
  if (IsBootSectorSlot(lba)) {
    if (!block.IsPresent()) return false;
    const Sector& slot = block.bootSectors[lba - BOOT_SECTOR_SLOT_FIRST];
    std::copy(slot.begin(), slot.end(), sector.begin());
    return true;
  }
  const PARTITION_ENTRY* record = c.partitionRecord;
  if (!record || lba < record->entry.start ||
      std::uint64_t{lba} >= std::uint64_t{record->entry.start} + record->entry.size)
    return false;
  return ReadSectors(c.drive, lba, 1, sector);
}

}  // namespace

void RebuildConfigurations() {
  g_KeepLiloItem = false;
  for (int d = static_cast<int>(BIOS_DRIVE_COUNT) - 1; d >= 0; --d) {
    const DRIVE_BLOCK& block = g_DriveBlocks[d];
    if (block.IsPresent() && IsVantorInstalled(block)) g_KeepLiloItem = (block.options & OPT_LILO) != 0;
  }
  g_ConfigEnd = {};
  ScanAllDrives();
  g_PristineConfigs = g_Configs;
  g_PristineConfigEnd = g_ConfigEnd;
}

void RestoreConfigurations(DRIVE_BLOCK& block) {
  if (!block.IsPresent()) return;
  std::size_t d = block.index;
  g_Configs[d] = g_PristineConfigs[d];
  g_ConfigEnd[d] = std::min(g_PristineConfigEnd[d], MAX_CONFIGS_PER_DRIVE);
  MergeSavedItems(block.menu, static_cast<int>(d), g_Partitions[d], g_Configs[d], g_ConfigEnd[d]);
}

void RestoreAllConfigurations() {
  for (DRIVE_BLOCK& block : g_DriveBlocks)
    if (block.IsPresent()) RestoreConfigurations(block);
}

void MergeSavedItems(MENU_BLOCK& menu, int d, PartitionList& partitions, ConfigArray& configurations,
                     std::size_t& end) {
  end = std::min(end, configurations.size());
  for (std::size_t i = 0; i < StoredItemCount(menu); ++i) {
    OSDB_ENTRY item = menu.Item(i);

    PARTITION_ENTRY* record = nullptr;
    if (item.method == METHOD_OLDMBR) {
      // The saved master boot record belongs to no partition; on a drive
      // without any the item is kept as it is and not shown.
      if (partitions.Count() == 0) continue;
      record = &partitions[0];
    } else if (item.method == METHOD_OTHER_NO_PARTITION) {
      MarkItem(menu, i, item, METHOD_GONE);
      continue;
    } else {
      record = PartitionStartingAt(partitions, item.start);
      if (!record) {
        MarkItem(menu, i, item, METHOD_GONE);
        continue;
      }
    }

    // The first configuration of the item's sector that no earlier item took.
    OSDB_ENTRY_EX* taken = nullptr;
    const OSDB_ENTRY_EX* passed = nullptr;  // one an earlier item took
    for (std::size_t k = 0; k < end && !taken; ++k) {
      OSDB_ENTRY_EX& c = configurations[k];
      if (c.start != item.start) continue;
      if (item.method == METHOD_OTHER_ANY_OFFSET) {
        if (c.method == METHOD_BOOTSECTOR) taken = &c;
      } else if (c.offset == item.offset) {
        if (c.flags == 0) {
          taken = &c;
        } else if (!passed) {
          passed = &c;
        }
      }
    }

    // An item marked by an earlier merge whose configuration is back boots
    // the way the configuration it matches does; the mark had replaced that.
    if (taken && IsMark(item.method)) {
      item.method = taken->method;
      menu.SetItem(i, item);
    }
    if (!taken) {
      // A further item of a taken sector (a copy, a split item) or a kept
      // item follows the detected configurations.
      if (!passed && (item.flags & ITEM_KEEP) == 0) {
        MarkItem(menu, i, item, METHOD_REMOVED);
        continue;
      }
      if (passed && IsMark(item.method)) {
        item.method = passed->method;
        menu.SetItem(i, item);
      }
      // Without room the item stays in the menu unshown.
      if (end >= configurations.size()) continue;
      taken = &configurations[end++];
      *taken = OSDB_ENTRY_EX{};
    }

    static_cast<OSDB_ENTRY&>(*taken) = item;
    taken->drive = static_cast<std::uint8_t>(d);
    taken->partitionRecord = record;
    taken->partition = record->IsLogical() ? record->ordinal : record->slot;
    ReclassifyMergedItem(*taken);
  }
}

void ReclassifyMergedItem(OSDB_ENTRY_EX& configuration) {
  std::uint8_t method = configuration.method;
  if (method == METHOD_OTHER_UNCLASSIFIED || method == METHOD_OLDMBR || method == METHOD_LINUX) return;
  std::array<std::uint8_t, SECTOR_SIZE> sector{};
  if (!ReadConfigurationSector(configuration, sector)) return;
  configuration.fsCode = ClassifyBootSector(sector, configuration.label);
}

}  // namespace vtsetup
