/*
 * Fills the lists of boot configurations from the drive blocks and writes renames back to them. A
 * fill empties the list, adds the virtual floppy and old-MBR rows as the options of the first
 * drive with Vantor tell, then restores each present drive's configurations and adds a row for
 * those that pass the list's filter. A row carries the address of its configuration as item data,
 * so such addresses must not be kept across a fill. The rows' images are chosen by the system's
 * kind, the split method and the hide flags. Renaming goes through the base class, which saves the
 * record and then refills.
 */
#include "config_lists.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "config_merge.h"
#include "hide_records.h"
#include "list_icons.h"
#include "menu_items.h"
#include "os_kind.h"
#include "platform/code_page.h"
#include "platform/gfx/text.h"
#include "setup_resources.h"
#include "vantor_install.h"

namespace vtsetup {

using platform::ui::Event;
using platform::ui::EventArgs;
using platform::ui::ListView;

bool g_LabelEditing = false;

// The position in this array is the image index, so the constants and tables below depend on its
// order: image 5, for instance, is icon 172.
const int kListIcons[LIST_ICON_COUNT] = {159, 158, 170, 174, 172, 171, 175, 173, 181, 177, 179, 180, 176,
                                         178, 211, 137, 219, 224, 222, 226, 225, 223, 227, 220, 221};

namespace {

constexpr int kFloppyImage = 1;
constexpr int kOldMbrImage = 0;
constexpr int kOtherSplitImage = 14;
constexpr int kInvalidImage = 15;
constexpr int kHiddenOtherSplitImage = 16;

// Images by OS_KIND 0-12.
constexpr std::array<int, 13> kPlain{2, 5, 6, 7, 2, 2, 3, 3, 3, 4, 7, 2, 23};
// Indexed like kPlain, for valid configurations whose hide flags differ from the default.
constexpr std::array<int, 13> kHidden{8, 11, 12, 13, 8, 8, 9, 9, 9, 10, 13, 8, 24};
// For the base item of a split; kinds 1, 2 and 12 are the ones with an entry other than 0, here
// and in kHiddenBase.
constexpr std::array<int, 13> kBase{0, 17, 18, 0, 0, 0, 0, 0, 0, 0, 0, 0, 19};
constexpr std::array<int, 13> kHiddenBase{0, 20, 21, 0, 0, 0, 0, 0, 0, 0, 0, 0, 22};

// The top bit of the partition number marks a logical partition and the low seven bits hold the
// number: 0x85 is logical partition 5.
constexpr std::size_t kLogicalBit = 0x80;
constexpr std::uint8_t kSwapChainSlotBit = 0x40;
constexpr int kLastColumnMinimum = 20;

platform::ui::ImageList MakeImageList() {
  platform::ui::ImageList images;
  images.width = 16;
  images.height = 16;
  images.masked = true;
  for (int i = 0; i < LIST_ICON_COUNT; ++i) images.Add(ListIcon(i, kListIcons[i]));
  return images;
}

// A split's base item is told by the suffix "00"; other suffixes belong to its further items.
bool IsSplitBase(const OSDB_ENTRY_EX& c) {
  auto suffix = c.SplitSuffix();
  return suffix[0] == '0' && suffix[1] == '0';
}

bool IsLogical(const OSDB_ENTRY_EX& c) { return (c.partition & kLogicalBit) != 0; }

int TextWidth(const std::string& text) { return platform::gfx::MeasureText(text, platform::gfx::FontSpec{}).width; }

std::intptr_t DataOf(OSDB_ENTRY_EX& c) { return reinterpret_cast<std::intptr_t>(&c); }

// The configurations of a drive in the order the lists show them: primaries
// first, then logical partitions, each in array order.
template <class Visit>
void ForEachShownConfiguration(int d, Visit visit) {
  // The stored end is capped at the array's capacity, so a larger value cannot lead the loop past
  // the array.
  std::size_t end = std::min(g_ConfigEnd[static_cast<std::size_t>(d)], MAX_CONFIGS_PER_DRIVE);
  // Two passes over the same range put primaries first without moving records, whose addresses
  // become row data.
  for (bool logical : {false, true}) {
    for (std::size_t i = 0; i < end; ++i) {
      OSDB_ENTRY_EX& c = g_Configs[static_cast<std::size_t>(d)][i];
      if (IsLogical(c) == logical) visit(c);
    }
  }
}

// The label may fill its array with no zero byte; find then gives npos and substr keeps all the
// characters.
std::string LabelText(const OSDB_ENTRY_EX& c) {
  std::string text(c.label.data(), c.label.size());
  return text.substr(0, text.find('\0'));
}

}  // namespace

// The floppy and old-MBR options are read from this one drive, even where several drives carry
// Vantor.
int FirstVantorDrive() {
  for (std::size_t d = 0; d < g_DriveBlocks.size(); ++d) {
    if (g_DriveBlocks[d].IsPresent() && IsVantorInstalled(g_DriveBlocks[d])) return static_cast<int>(d);
  }
  return -1;
}

// ROW_NONE and the virtual rows take the values 0 to 2, so a larger value is taken for the address
// of a configuration.
bool IsConfigurationRow(std::intptr_t data) { return data > ROW_OLD_MBR; }

OSDB_ENTRY_EX* RowConfiguration(std::intptr_t data) {
  return IsConfigurationRow(data) ? reinterpret_cast<OSDB_ENTRY_EX*>(data) : nullptr;
}

// Default hide flags are tested first, so the invalid image appears only with changed flags. An
// unsplit item of kind 1 gets image 5 with default flags and 11 with changed ones; as a split base
// it gets 17 or 20.
int ConfigurationImage(const OSDB_ENTRY_EX& c) {
  // A kind beyond the tables is drawn as kind 0, which keeps the index in range.
  std::size_t k = c.kind < kPlain.size() ? c.kind : 0;
  bool split = c.method == METHOD_SPLIT;
  if (HasDefaultHideFlags(c)) {
    if (!split) return kPlain[k];
    return IsSplitBase(c) ? kBase[k] : kOtherSplitImage;
  }
  if (IsItemInvalid(c)) return kInvalidImage;
  if (!split) return kHidden[k];
  return IsSplitBase(c) ? kHiddenBase[k] : kHiddenOtherSplitImage;
}

std::string ConfigurationName(const OSDB_ENTRY_EX& c) {
  std::string text(c.name.data(), c.name.size());
  text = text.substr(0, text.find('\0'));
  // For a name of blanks only, find_last_not_of gives npos; adding 1 wraps to 0 and the whole text
  // is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return platform::FromAnsi(text);
}

std::string PartitionTypeText(const OSDB_ENTRY_EX& c) {
  if (!IsLogical(c)) return LoadStringResource(IDS_PRIMARY);
  // The swap mark is kept in the partition's record, so a logical item without a record is shown
  // as plain logical.
  if (c.partitionRecord != nullptr && (c.partitionRecord->slot & kSwapChainSlotBit) != 0)
    return LoadStringResource(IDS_SWAP);
  return LoadStringResource(IDS_LOGICAL);
}

std::string PartitionSizeText(std::uint32_t sectors) {
  // With 512-byte sectors, 2048 make a megabyte, and the division drops the remainder. 3145728
  // sectors give 1536 MB, shown as "1.50 GB"; fewer than 2048 give "0 MB".
  std::uint32_t mb = sectors / 2048;
  char text[32];
  if (mb < 1024)
    std::snprintf(text, sizeof text, "%u MB", mb);
  else
    std::snprintf(text, sizeof text, "%.2f GB", mb / 1024.0);
  return text;
}

// ---------------------------------------------------------------------------

CConfigListBase::CConfigListBase(platform::ui::Window& dialog, int controlId, platform::ui::Point* lastCursor)
    : dialog_(dialog), list_(dialog.Get<ListView>(controlId)), lastCursor_(lastCursor) {
  // The handlers below capture this, so the list object must stay at its address for as long as
  // the dialog can raise these events.
  list_.SetImageList(MakeImageList());
  dialog_.On(Event::BeginLabelEdit, controlId, [this](EventArgs& a) { OnBeginLabelEdit(a); });
  dialog_.On(Event::EndLabelEdit, controlId, [this](EventArgs& a) { OnEndLabelEdit(a); });
  dialog_.On(Event::HitTest, controlId, [this](EventArgs& a) {
    if (lastCursor_ != nullptr) *lastCursor_ = a.screen;
  });
}

std::intptr_t CConfigListBase::SelectedData() const {
  int row = list_.SelectedItem();
  return row < 0 ? ROW_NONE : list_.ItemData(row);
}

int CConfigListBase::AddRow(const std::string& text, int image, std::intptr_t data) {
  return list_.InsertItem(list_.ItemCount(), text, image, data);
}

// The drive matters only for the old-MBR row, whose text depends on whether LILO was found in that
// drive's old sector.
int CConfigListBase::AddVirtualRow(std::intptr_t data, int drive) {
  if (data == ROW_FLOPPY) return AddRow(LoadStringResource(IDS_BOOT_FROM_FLOPPY), kFloppyImage, ROW_FLOPPY);
  bool lilo = g_DriveBlocks[static_cast<std::size_t>(drive)].liloInOldMbr;
  return AddRow(LoadStringResource(lilo ? IDS_LILO_MBR_SECTOR : IDS_OLD_MBR_SECTOR), kOldMbrImage, ROW_OLD_MBR);
}

void CConfigListBase::SelectRow(int row) {
  list_.Select(row, true);
  list_.EnsureVisible(row);
}

// Keeps the row position, not the configuration. If row 4 was selected and three rows remain, row
// 2 is selected; with no earlier selection nothing happens.
void CConfigListBase::Reselect(int previous) {
  if (previous >= 0 && list_.ItemCount() > 0) SelectRow(std::min(previous, list_.ItemCount() - 1));
}

void CConfigListBase::SizeLastColumn() {
  int columns = list_.ColumnCount();
  if (columns == 0) return;
  int used = 0;
  for (int i = 0; i + 1 < columns; ++i) used += list_.Column(i).width;
  // Room for the border and a vertical scroll bar.
  int width = list_.PixelRect().width - used - 4 - 16;
  // The minimum also catches a negative width, which arises when the other columns already fill
  // the list.
  list_.SetColumnWidth(columns - 1, std::max(width, kLastColumnMinimum));
}

// Virtual rows have no record to hold a new name, so editing them is cancelled before it starts.
void CConfigListBase::OnBeginLabelEdit(EventArgs& a) {
  if (a.item < 0 || !IsConfigurationRow(list_.ItemData(a.item))) {
    a.cancel = true;
    return;
  }
  list_.SetLabelEditLimit(LABEL_EDIT_LIMIT);
  g_LabelEditing = true;
}

void CConfigListBase::OnEndLabelEdit(EventArgs& a) {
  // Cleared ahead of the early returns below, so the main window gets its keys back however the
  // edit ends.
  g_LabelEditing = false;
  // The list shows the name as stored, after the refill below.
  a.cancel = true;
  if (!a.text || a.item < 0) return;
  std::string text = *a.text;
  text.erase(text.find_last_not_of(' ') + 1);
  if (text.empty()) return;
  OSDB_ENTRY_EX* c = RowConfiguration(list_.ItemData(a.item));
  if (c == nullptr) return;
  // The conversion is checked before the record is touched: a name that is refused leaves the old
  // one in place.
  platform::AnsiField name = platform::ToAnsiField(text, c->name.size());
  if (!name.ok()) {
    platform::ui::MessageBox(&dialog_, name.refusal, LoadStringResource(IDS_CAPTION),
                             platform::ui::MB_OK | platform::ui::MB_ICONEXCLAMATION);
    return;
  }
  // Zeroing the whole field first keeps the tail of a longer old name from showing behind a
  // shorter new one.
  c->name.fill('\0');
  std::copy(name.bytes.begin(), name.bytes.end(), c->name.begin());
  // SaveItem returns 0 on failure. The refill follows in both cases, so the rows show what is
  // stored, and c must not be used after it.
  if (SaveItem(*c) == 0) {
    platform::ui::MessageBox(&dialog_, LoadStringResource(IDS_TOO_MANY_CONFIGURATIONS), LoadStringResource(IDS_CAPTION),
                             platform::ui::MB_OK | platform::ui::MB_ICONERROR);
  }
  Fill();
}

// ---------------------------------------------------------------------------

CBootMenuListCtrl::CBootMenuListCtrl(platform::ui::Window& dialog, int controlId, platform::ui::Point* lastCursor)
    : CConfigListBase(dialog, controlId, lastCursor) {
  List().InsertColumn(0, LoadStringResource(IDS_NAME), NAME_COLUMN_WIDTH);
  std::string label = LoadStringResource(IDS_LABEL);
  List().InsertColumn(1, label, TextWidth(label) + 15);
  SizeLastColumn();
}

void CBootMenuListCtrl::Fill() {
  ListView& list = List();
  int previous = list.SelectedItem();
  list.DeleteAllItems();
  int vantor = FirstVantorDrive();
  if (vantor >= 0) {
    std::uint16_t options = g_DriveBlocks[static_cast<std::size_t>(vantor)].options;
    bool inMenu = mode == LIST_MODE_MENU;
    // The row is added when the option and the list's mode agree: with the option set it goes to
    // the menu list, with it clear to the disabled list, so it never stands in both.
    if (((options & OPT_FLOPPY) != 0) == inMenu) AddVirtualRow(ROW_FLOPPY, vantor);
    if (((options & OPT_OLD_MBR) != 0) == inMenu) AddVirtualRow(ROW_OLD_MBR, vantor);
  }
  for (std::size_t d = 0; d < g_DriveBlocks.size(); ++d) {
    if (!g_DriveBlocks[d].IsPresent()) continue;
    // Must come before the rows are added, since they take the addresses of the configurations it
    // leaves in the array.
    RestoreConfigurations(g_DriveBlocks[d]);
    ForEachShownConfiguration(static_cast<int>(d), [&](OSDB_ENTRY_EX& c) {
      // LIST_MODE_DISABLED is the flag bit itself and LIST_MODE_MENU is 0, so the masked flag can
      // be compared with the mode directly.
      if ((c.flags & ITEM_DISABLED) != mode) return;
      int row = AddRow(ConfigurationName(c), ConfigurationImage(c), DataOf(c));
      list.SetItemText(row, 1, LabelText(c));
    });
  }
  Reselect(previous);
  SizeLastColumn();
}

// A virtual row is matched by its item data, a configuration by drive, start, offset and slot, so
// its address need not be the same. If nothing matches, the selection stays.
void CBootMenuListCtrl::SelectItem(std::intptr_t data) {
  const OSDB_ENTRY_EX* wanted = RowConfiguration(data);
  for (int row = 0; row < List().ItemCount(); ++row) {
    std::intptr_t rowData = List().ItemData(row);
    bool match = false;
    if (wanted == nullptr) {
      match = rowData == data;
    } else if (const OSDB_ENTRY_EX* c = RowConfiguration(rowData)) {
      match = c->drive == wanted->drive && c->start == wanted->start && c->offset == wanted->offset &&
              c->Slot() == wanted->Slot();
    }
    if (match) {
      SelectRow(row);
      return;
    }
  }
}

// ---------------------------------------------------------------------------

CConfigListCtrl::CConfigListCtrl(platform::ui::Window& dialog, int controlId, std::uint32_t allItems_,
                                 std::uint32_t splittableOnly_, std::uint32_t invalidOnly_,
                                 platform::ui::Point* lastCursor)
    : CConfigListBase(dialog, controlId, lastCursor),
      allItems(allItems_),
      splittableOnly(splittableOnly_),
      invalidOnly(invalidOnly_) {
  ListView& list = List();
  // Takes the next free index for each column, so the order of these calls and their conditions
  // must match the order in which Fill writes its cells.
  auto add = [&](std::string text, int width) { list.InsertColumn(columnCount++, std::move(text), width); };
  add(LoadStringResource(IDS_NAME), NAME_COLUMN_WIDTH);
  if (allItems == 0) add(LoadStringResource(IDS_LABEL), 150);
  std::string disk = LoadStringResource(IDS_DISK);
  add(disk, TextWidth(disk) + 15);
  add(LoadStringResource(IDS_TYPE), 50);
  add("N", 30);
  add(LoadStringResource(IDS_FILE_SYSTEM), 80);
  if (invalidOnly == 0) add(LoadStringResource(IDS_SIZE), 60);
  SizeLastColumn();
}

void CConfigListCtrl::Fill() {
  ListView& list = List();
  int previous = list.SelectedItem();
  list.DeleteAllItems();
  // A list of all items leaves out the virtual rows, which are not configurations, but admits the
  // disabled ones further down.
  if (allItems == 0) {
    int vantor = FirstVantorDrive();
    if (vantor >= 0) {
      std::uint16_t options = g_DriveBlocks[static_cast<std::size_t>(vantor)].options;
      if ((options & OPT_FLOPPY) != 0) AddVirtualRow(ROW_FLOPPY, vantor);
      if ((options & OPT_OLD_MBR) != 0) AddVirtualRow(ROW_OLD_MBR, vantor);
    }
  }
  for (std::size_t d = 0; d < g_DriveBlocks.size(); ++d) {
    if (!g_DriveBlocks[d].IsPresent()) continue;
    RestoreConfigurations(g_DriveBlocks[d]);
    ForEachShownConfiguration(static_cast<int>(d), [&](OSDB_ENTRY_EX& c) {
      if ((c.flags & ITEM_DISABLED) != 0 && allItems == 0) return;
      if (splittableOnly != 0 && !IsSplittable(c)) return;
      if (invalidOnly != 0 && !IsItemInvalid(c)) return;
      int row = AddRow(ConfigurationName(c), ConfigurationImage(c), DataOf(c));
      // Counts on as the constructor did: the disk cell is column 2 when the label column exists
      // and column 1 when it does not.
      int column = 1;
      if (allItems == 0) list.SetItemText(row, column++, LabelText(c));
      // One character is enough for drives 0 to 3.
      list.SetItemText(row, column++, std::string(1, static_cast<char>('0' + d)));
      list.SetItemText(row, column++, PartitionTypeText(c));
      char number[8];
      std::snprintf(number, sizeof number, "%.2u", static_cast<unsigned>(c.partition & 0x7F));
      list.SetItemText(row, column++, number);
      const PARTITION_ENTRY* record = c.partitionRecord;
      // Without a partition record the cell stays empty, but the column is still counted so that
      // the next cell keeps its place.
      list.SetItemText(row, column++, record != nullptr ? std::string(FsCodeName(record->fsCode)) : std::string());
      if (invalidOnly == 0)
        list.SetItemText(row, column++, record != nullptr ? PartitionSizeText(record->entry.size) : std::string());
    });
  }
  Reselect(previous);
  SizeLastColumn();
}

void CConfigListCtrl::SelectItem(std::intptr_t data) {
  const OSDB_ENTRY_EX* wanted = RowConfiguration(data);
  // Unlike the boot-menu list, this one ignores virtual rows and ROW_NONE and keeps its selection.
  if (wanted == nullptr) return;
  for (int row = 0; row < List().ItemCount(); ++row) {
    const OSDB_ENTRY_EX* c = RowConfiguration(List().ItemData(row));
    if (c != nullptr && c->drive == wanted->drive && c->start == wanted->start && c->offset == wanted->offset &&
        c->Slot() == wanted->Slot()) {
      SelectRow(row);
      return;
    }
  }
}

}  // namespace vtsetup
