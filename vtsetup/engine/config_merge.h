#pragma once
// The configurations the lists show: what the detection found on the
// partitions, with the stored menu items of each drive merged into them.
//
// RebuildConfigurations scans and keeps a pristine copy of what was detected;
// RestoreConfigurations starts a drive's configurations again from that copy
// and merges the drive's stored items into it. A stored item replaces the
// detected configuration it describes; further items of the same sector, and
// kept items whose system is no longer detected, follow at the end. Items
// whose partition is gone or whose system is no longer detected are marked in
// the menu (METHOD_GONE, METHOD_REMOVED); CleanupOnLoad (load_cleanup.h)
// removes what those marks leave stale.
//
// At start-up the main dialog runs, in this order: RebuildConfigurations when
// its window is created; then RestoreAllConfigurations, CleanupOnLoad,
// WriteConfiguration and MarkSaved when it is initialised. Every operation that
// changes stored items calls RestoreConfigurations or RestoreAllConfigurations
// afterwards so that the lists show the new state.

#include <array>
#include <cstddef>

#include "drive_block.h"
#include "config_record.h"
#include "partition_scan.h"

namespace vtsetup {

using ConfigArray = std::array<OSDB_ENTRY_EX, MAX_CONFIGS_PER_DRIVE>;

// Methods this system never creates but may find in a menu written by
// another version of the boot selector.
inline constexpr std::uint8_t METHOD_OTHER_ANY_OFFSET = 2;       // takes its partition's own boot-sector configuration
inline constexpr std::uint8_t METHOD_OTHER_NO_PARTITION = 3;     // always marked gone
inline constexpr std::uint8_t METHOD_OTHER_UNCLASSIFIED = 0x0F;  // its sector is not classified

// Sets g_KeepLiloItem, scans and detects every drive, and keeps the result as
// the pristine copy.
void RebuildConfigurations();
// The drive's configurations from the pristine copy with its stored items
// merged in. Nothing for an absent block.
void RestoreConfigurations(DRIVE_BLOCK& block);
// RestoreConfigurations on every present block.
void RestoreAllConfigurations();

// Merges the stored items of `menu` into the configurations of drive d; `end`
// is the position after the last configuration and advances with every
// appended item. The marks go into the items of `menu`.
void MergeSavedItems(MENU_BLOCK& menu, int d, PartitionList& partitions, ConfigArray& configurations, std::size_t& end);
// The file system (and label) of the sector the configuration boots.
void ReclassifyMergedItem(OSDB_ENTRY_EX& configuration);

}  // namespace vtsetup
