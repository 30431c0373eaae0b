/*
 * Runs four passes, each finished on all present drives before the next starts, so that hide
 * records are judged against menus already purged on every drive.
 */
#include "load_cleanup.h"

#include "boot_ini.h"
#include "drive_block.h"
#include "hide_records.h"
#include "menu_items.h"

namespace vtsetup {

void CleanupOnLoad() {
  for (DRIVE_BLOCK& block : g_DriveBlocks)
    if (block.IsPresent()) PurgeRemovedItems(block);
  for (DRIVE_BLOCK& block : g_DriveBlocks)
    if (block.IsPresent()) DropVanishedHideRecords(block);
  for (DRIVE_BLOCK& block : g_DriveBlocks)
    if (block.IsPresent()) PruneSplitItems(block);
  for (DRIVE_BLOCK& block : g_DriveBlocks)
    if (block.IsPresent()) RestoreBootIni(block);
}

}  // namespace vtsetup
