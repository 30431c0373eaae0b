/*
 * Chooses which scanned partitions a list mode shows, builds the rows and translates hide records
 * into the states on display. Each row carries a pointer to its partition record in g_Partitions,
 * so selection and state updates work on the scan's own data. Fill must run before ShowStates, and
 * in editor mode, because only that mode has the hide column. The module also keeps a pointer to
 * the place where the last mouse position is stored.
 */
#include "partition_list.h"

#include <algorithm>
#include <cstdio>

#include "config_lists.h"
#include "hide_records.h"
#include "os_kind.h"
#include "partition_scan.h"
#include "platform/gfx/text.h"
#include "setup_resources.h"

namespace vtsetup {

namespace ui = platform::ui;

namespace {

constexpr int kDiskColumn = 0;
constexpr int kSizeColumn = 4;
constexpr int kHideColumn = 5;
constexpr int kRightAligned = 1;
// Room for the cell's margins beside the widest text of a column.
constexpr int kColumnPadding = 12;

int TextWidth(const std::string& text) { return platform::gfx::MeasureText(text, platform::gfx::FontSpec{}).width; }

// Drops the top bit of the ordinal: 0x85 gives 5.
std::uint8_t RecordNumber(const PARTITION_ENTRY& p) { return static_cast<std::uint8_t>(p.ordinal & 0x7F); }

std::uint8_t FromHideState(HideState s) {
  return s == HideState::Hide ? HIDE_HIDE : s == HideState::Unhide ? HIDE_UNHIDE : HIDE_UNCHANGED;
}

bool HasFreeBootSectorSlot(const DRIVE_BLOCK& block) {
  return FindFreeBootSectorSlot(block) != NO_FREE_BOOT_SECTOR_SLOT;
}

// Some configuration of drive d boots the partition's first sector.
bool IsBootedByAConfiguration(int d, const PARTITION_ENTRY& p) {
  // Looks only at drive d's own configurations, and caps the stored end so that the loop stays
  // within the array.
  std::size_t end = std::min(g_ConfigEnd[static_cast<std::size_t>(d)], MAX_CONFIGS_PER_DRIVE);
  for (std::size_t i = 0; i < end; ++i)
    if (ItemLba(g_Configs[static_cast<std::size_t>(d)][i]) == p.entry.start) return true;
  return false;
}

}  // namespace

// Primaries are tested by slot and logicals by record number. The functions that read and set a
// state ask this first, so an index beyond the record's bits never reaches it.
bool HasHideBits(const PARTITION_ENTRY& p) {
  if (!p.IsLogical()) return p.slot < MAX_HIDDEN_PRIMARIES;
  return RecordNumber(p) < MAX_HIDDEN_LOGICALS;
}

HideState PartitionHideState(const HIDE_RECORD& record, const PARTITION_ENTRY& p) {
  if (!HasHideBits(p)) return HideState::Unchanged;
  return p.IsLogical() ? record.LogicalState(RecordNumber(p)) : record.PrimaryState(p.slot);
}

void SetPartitionHideState(HIDE_RECORD& record, const PARTITION_ENTRY& p, HideState state) {
  // A partition without bits is skipped silently; the caller gets no sign that nothing was stored.
  if (!HasHideBits(p)) return;
  if (p.IsLogical())
    record.SetLogicalState(RecordNumber(p), state);
  else
    record.SetPrimaryState(p.slot, state);
}

std::string HideStateText(std::uint8_t hideState) {
  // Any value other than hide or unhide reads as unchanged.
  return LoadStringResource(hideState == HIDE_HIDE ? IDS_HIDE : hideState == HIDE_UNHIDE ? IDS_UNHIDE : IDS_UNCHANGED);
}

std::string PartitionRowType(const PARTITION_ENTRY& p) {
  if (!p.IsLogical()) return LoadStringResource(IDS_PRIMARY);
  return LoadStringResource(p.InSwapChain() ? IDS_SWAP : IDS_LOGICAL);
}

std::string PartitionRowNumber(const PARTITION_ENTRY& p) {
  char text[8];
  // Pads to two digits, so 3 becomes "03" and 12 stays "12". A logical's number is at most 127,
  // which fits the buffer.
  std::snprintf(text, sizeof text, "%.2u", static_cast<unsigned>(p.IsLogical() ? RecordNumber(p) : p.slot));
  return text;
}

std::string PartitionRowSize(std::uint32_t sectors) { return PartitionSizeText(sectors); }

std::vector<PARTITION_ENTRY*> ListedPartitions(PartitionListMode mode) {
  std::vector<PARTITION_ENTRY*> rows;
  for (int d = 0; d < static_cast<int>(g_DriveBlocks.size()); ++d) {
    const DRIVE_BLOCK& block = g_DriveBlocks[static_cast<std::size_t>(d)];
    if (!block.IsPresent()) continue;
    // The two modes other than the editor need a free boot-sector slot, so a drive without one
    // contributes no rows.
    if (mode != PartitionListMode::Editor && !HasFreeBootSectorSlot(block)) continue;
    // Must be a reference: the rows keep addresses of these records, and a copy would leave them
    // dangling.
    PartitionList& partitions = g_Partitions[static_cast<std::size_t>(d)];
    auto add = [&](PARTITION_ENTRY& p) {
      // Fill and ShowStates later use this byte for the disk text and to find the drive block.
      p.drive = static_cast<std::uint8_t>(d);
      rows.push_back(&p);
    };
    // Primaries and logicals take separate passes, so a drive's primaries come first whatever
    // their order in the scan.
    for (PARTITION_ENTRY& p : partitions)
      if (!p.IsLogical() && !(mode == PartitionListMode::FreePrimaries && IsBootedByAConfiguration(d, p))) add(p);
    if (mode == PartitionListMode::FreePrimaries) continue;
    for (PARTITION_ENTRY& p : partitions) {
      // The boot program keeps a swap chain's partitions as they are.
      if (p.IsLogical() && !(mode == PartitionListMode::Editor && p.InSwapChain())) add(p);
    }
  }
  return rows;
}

// An index outside the columns is ignored. For the last column the widths of the others must
// already be set, since they are subtracted. With a list 300 wide, 220 used and a widest text of
// 40, the text needs 40 + 12 = 52 but the rest is 300 - 220 - 20 = 60, so 60 is set.
void SizeColumnToFit(ui::ListView& list, int column) {
  if (column < 0 || column >= list.ColumnCount()) return;
  int fit = TextWidth(list.Column(column).text);
  for (int row = 0; row < list.ItemCount(); ++row) fit = std::max(fit, TextWidth(list.ItemText(row, column)));
  fit += kColumnPadding;
  if (column == list.ColumnCount() - 1) {
    int used = 0;
    for (int i = 0; i < column; ++i) used += list.Column(i).width;
    // Room for the border and a vertical scroll bar.
    fit = std::max(fit, list.PixelRect().width - used - 4 - 16);
  }
  list.SetColumnWidth(column, fit);
}

namespace {

// The lists' own record, used while no application keeps one.
ui::Point g_OwnCursorRecord{};
ui::Point* g_CursorRecord = &g_OwnCursorRecord;

}  // namespace

ui::Point* LastCursorRecord() { return g_CursorRecord; }

// Keeps the pointer, not a copy, so the record must live until another one or nullptr is set. Null
// selects the own record, which means LastCursorRecord does not return null.
void SetLastCursorRecord(ui::Point* record) { g_CursorRecord = record != nullptr ? record : &g_OwnCursorRecord; }

void CPartitionListCtrl::Fill(ui::Window& dialog, int controlId, bool import, bool freePrimaries) {
  dialog_ = &dialog;
  list_ = &dialog.Get<ui::ListView>(controlId);
  // Without import the mode is the editor, whatever freePrimaries says.
  mode_ = !import         ? PartitionListMode::Editor
          : freePrimaries ? PartitionListMode::FreePrimaries
                          : PartitionListMode::Import;
  ui::ListView& list = *list_;
  // Fill may run again on the same dialog, so the handler is added just once. It asks for the
  // record at each event and thus follows a later SetLastCursorRecord.
  if (!dialog.HasHandler(ui::Event::HitTest, &list)) {
    dialog.On(ui::Event::HitTest, controlId, [](ui::EventArgs& a) { *LastCursorRecord() = a.screen; });
  }
  list.DeleteAllItems();
  while (list.ColumnCount() > 0) list.DeleteColumn(0);
  std::string disk = LoadStringResource(IDS_DISK);
  list.InsertColumn(kDiskColumn, disk, TextWidth(disk) + 15);
  list.InsertColumn(1, LoadStringResource(IDS_TYPE), 50);
  list.InsertColumn(2, "N", 25);
  list.InsertColumn(3, LoadStringResource(IDS_FILE_SYSTEM), 70);
  list.InsertColumn(kSizeColumn, LoadStringResource(IDS_SIZE), 60, kRightAligned);
  if (mode_ == PartitionListMode::Editor) list.InsertColumn(kHideColumn, LoadStringResource(IDS_HIDE_FLAG), 60);
  for (PARTITION_ENTRY* p : ListedPartitions(mode_)) {
    int row = list.InsertItem(list.ItemCount(), std::string(1, static_cast<char>('0' + p->drive)), -1,
                              reinterpret_cast<std::intptr_t>(p));
    list.SetItemText(row, 1, PartitionRowType(*p));
    list.SetItemText(row, 2, PartitionRowNumber(*p));
    list.SetItemText(row, 3, std::string(FsCodeName(p->fsCode)));
    list.SetItemText(row, kSizeColumn, PartitionRowSize(p->entry.size));
  }
  // The last column is the hide column in the editor and the size column otherwise. The hide cells
  // are still empty here, so ShowStates sizes that column again.
  SizeColumnToFit(list, list.ColumnCount() - 1);
}

PARTITION_ENTRY* CPartitionListCtrl::GetSelectedPartition() const {
  // Gives null before Fill as well as when no row is selected.
  if (list_ == nullptr) return nullptr;
  int row = list_->SelectedItem();
  return row < 0 ? nullptr : reinterpret_cast<PARTITION_ENTRY*>(list_->ItemData(row));
}

// A null item leaves the rows and m_bAllUnchanged as they were.
void CPartitionListCtrl::ShowStates(const OSDB_ENTRY_EX* item) {
  if (item == nullptr || list_ == nullptr) return;
  m_bAllUnchanged = 1;
  ui::ListView& list = *list_;
  for (int row = 0; row < list.ItemCount(); ++row) {
    auto* p = reinterpret_cast<PARTITION_ENTRY*>(list.ItemData(row));
    // Looked up for every row, because the item has a record in the block of each partition's
    // drive.
    std::optional<std::size_t> index = GetItemHideRecord(*item, p->drive, true);
    if (!index) {
      ui::MessageBox(dialog_, LoadStringResource(IDS_TOO_MANY_CONFIGURATIONS), LoadStringResource(IDS_CAPTION),
                     ui::MB_OK | ui::MB_ICONERROR);
      // Stops at the first drive that cannot take a record, so the message appears once; the
      // remaining rows keep their previous texts.
      break;
    }
    HIDE_RECORD record = g_DriveBlocks[p->drive].settings.Record(*index);
    // Also stored in the partition record, so the state shown last can be read from the selected
    // partition.
    p->hideState = FromHideState(PartitionHideState(record, *p));
    list.SetItemText(row, kHideColumn, HideStateText(p->hideState));
    if (p->hideState != HIDE_UNCHANGED) m_bAllUnchanged = 0;
  }
  SizeColumnToFit(list, list.ColumnCount() - 1);
}

}  // namespace vtsetup
