#pragma once
// The list of the partitions the scan found, in three modes: the hide-flag
// editor (every present drive, swap-chain partitions left out, with the state
// each partition takes while an item boots), the boot-sector import (drives
// with a free boot-sector slot, every partition) and the free primaries
// (drives with a free boot-sector slot, primaries no configuration boots).
//
// Rows point at the partition records of the last scan; a row is valid until
// the next scan.
#include <cstdint>
#include <string>
#include <vector>

#include "drive_block.h"
#include "config_record.h"
#include "platform/ui/ui.h"

namespace vtsetup {

enum class PartitionListMode { Editor, Import, FreePrimaries };

// The hide state the editors show, kept in a record's hideState byte.
inline constexpr std::uint8_t HIDE_UNCHANGED = 0;
inline constexpr std::uint8_t HIDE_HIDE = 1;
inline constexpr std::uint8_t HIDE_UNHIDE = 2;

// Whether the item's hide record can say anything about the partition: a
// record holds four primaries and 28 extended boot records of logicals.
bool HasHideBits(const PARTITION_ENTRY& partition);
// The partition's state in a hide record; Unchanged where the record has no bits for it.
HideState PartitionHideState(const HIDE_RECORD& record, const PARTITION_ENTRY& partition);
void SetPartitionHideState(HIDE_RECORD& record, const PARTITION_ENTRY& partition, HideState state);
// "Unchanged", "Hide" or "Unhide".
std::string HideStateText(std::uint8_t hideState);
// The texts of the columns "Type", "N" and "Size" of a partition row.
std::string PartitionRowType(const PARTITION_ENTRY& partition);
std::string PartitionRowNumber(const PARTITION_ENTRY& partition);
std::string PartitionRowSize(std::uint32_t sectors);

// The partitions a list of that mode shows, in its order (drive by drive,
// primaries first); their drive bytes are set to their drive's index.
std::vector<PARTITION_ENTRY*> ListedPartitions(PartitionListMode mode);

// Sizes a column to its widest text; the last column also takes the rest of the list's width.
void SizeColumnToFit(platform::ui::ListView& list, int column);

// Where the lists keep the cursor of the last mouse action (context menus open there).
platform::ui::Point* LastCursorRecord();
// The application keeps that record in its own object while it runs;
// nullptr gives the lists their own again.
void SetLastCursorRecord(platform::ui::Point* record);

class CPartitionListCtrl : public CDriveBlockUser {
 public:
  // Takes the dialog's list and builds its columns and rows (import false and
  // freePrimaries false: editor; true, false: import; true, true: free primaries).
  void Fill(platform::ui::Window& dialog, int controlId, bool import, bool freePrimaries);
  // The selected row's partition, or none.
  PARTITION_ENTRY* GetSelectedPartition() const;
  // Shows the item's state of every row (editor mode), making the item's
  // missing hide records on the way.
  void ShowStates(const OSDB_ENTRY_EX* item);

  bool Attached() const { return list_ != nullptr; }
  platform::ui::ListView& List() const { return *list_; }

  // 1 when every row of the last ShowStates is Unchanged.
  std::uint8_t m_bAllUnchanged = 1;

 private:
  platform::ui::Window* dialog_ = nullptr;
  platform::ui::ListView* list_ = nullptr;
  PartitionListMode mode_ = PartitionListMode::Editor;
};

}  // namespace vtsetup
