// The list view: rows, columns, selection with its notifications, label editing.
#include "platform/ui/listview.h"

#include <algorithm>
#include <stdexcept>

#include "platform/ui/window.h"
#include "text_util.h"

namespace platform::ui {

// Keeps rows, columns and selection in vectors and announces changes by property. Edits that
// insert, remove or retext rows go through RowsChanged. Selection calls update the rows first,
// collect the indices that really changed and hand them to NotifySelection, which raises one
// SelChange per row on the parent. editing_ is the row whose label is being edited, or -1, and row
// insertions and deletions shift it so that it follows its row. EditLabel starts an edit and
// EndLabelEdit finishes it, and the parent's handler can cancel either.
int ListView::InsertColumn(int index, std::string text, int width, int format) {
  if (index < 0 || index > ColumnCount()) index = ColumnCount();
  columns_.insert(columns_.begin() + index, ListColumn{std::move(text), width, format});
  Changed(Property::Columns);
  return index;
}

void ListView::DeleteColumn(int index) {
  if (index < 0 || index >= ColumnCount()) return;
  columns_.erase(columns_.begin() + index);
  Changed(Property::Columns);
}

// Throws on a bad index because it returns a reference and has no column to refer to. Inserting or
// deleting columns can invalidate that reference.
const ListColumn& ListView::Column(int index) const {
  if (index < 0 || index >= ColumnCount()) throw std::out_of_range(Describe() + ": no column " + std::to_string(index));
  return columns_[static_cast<std::size_t>(index)];
}

void ListView::SetColumnWidth(int index, int width) {
  if (index < 0 || index >= ColumnCount()) return;
  columns_[static_cast<std::size_t>(index)].width = width;
  Changed(Property::Columns);
}

// lastChange_ is filled before Changed runs, so whoever reacts to Items can already read which
// rows the change covers.
void ListView::RowsChanged(RowsChange::Kind kind, int index, int count) {
  lastChange_ = {kind, index, count};
  Changed(Property::Items);
}

void ListView::AddItems(std::vector<ListViewItem> rows) {
  if (rows.empty()) return;
  // The old row count is the index of the first new row: adding 3 rows to 5 reports index 5, count
  // 3. Appending never moves the row under edit, so editing_ stays as it is.
  int at = ItemCount();
  // Incoming rows lose their state, since a row arriving selected would bypass NotifySelection and
  // could give a single-selection list two selected rows.
  for (ListViewItem& row : rows) row.selected = row.focused = false;
  items_.insert(items_.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
  RowsChanged(RowsChange::Kind::Inserted, at, ItemCount() - at);
}

int ListView::InsertItem(int index, std::string text, int image, std::intptr_t data) {
  if (index < 0 || index > ItemCount()) index = ItemCount();
  ListViewItem item;
  item.text = std::move(text);
  item.image = image;
  item.data = data;
  items_.insert(items_.begin() + index, std::move(item));
  // Inserting at or above the edited row pushes it down: with row 2 under edit, an insert at 2
  // makes it 3, an insert at 3 leaves it. Without an edit, -1 is below every valid index and
  // stays.
  if (editing_ >= index) ++editing_;
  RowsChanged(RowsChange::Kind::Inserted, index, 1);
  return index;
}

bool ListView::DeleteItem(int index) {
  if (index < 0 || index >= ItemCount()) return false;
  items_.erase(items_.begin() + index);
  // Deleting the edited row ends the edit without raising EndLabelEdit, as there is no row left to
  // take the text. Deleting row 1 while row 3 is under edit moves the edit to row 2.
  if (editing_ == index) {
    editing_ = -1;
    Changed(Property::LabelEdit);
  } else if (editing_ > index) {
    --editing_;
  }
  RowsChanged(RowsChange::Kind::Removed, index, 1);
  return true;
}

void ListView::DeleteAllItems() {
  items_.clear();
  if (editing_ >= 0) {
    editing_ = -1;
    Changed(Property::LabelEdit);
  }
  RowsChanged(RowsChange::Kind::Reset, 0, 0);
}

const ListViewItem& ListView::Item(int index) const {
  if (index < 0 || index >= ItemCount()) throw std::out_of_range(Describe() + ": no row " + std::to_string(index));
  return items_[static_cast<std::size_t>(index)];
}

// Column 0 is the row's own text and column c is subItems[c - 1]. A missing row, or a cell that
// was never set, reads as an empty string.
std::string ListView::ItemText(int index, int column) const {
  if (index < 0 || index >= ItemCount() || column < 0) return {};
  const ListViewItem& it = items_[static_cast<std::size_t>(index)];
  if (column == 0) return it.text;
  std::size_t sub = static_cast<std::size_t>(column - 1);
  return sub < it.subItems.size() ? it.subItems[sub] : std::string();
}

bool ListView::SetItemText(int index, int column, std::string text) {
  if (index < 0 || index >= ItemCount() || column < 0) return false;
  ListViewItem& it = items_[static_cast<std::size_t>(index)];
  if (column == 0) {
    it.text = std::move(text);
  } else {
    std::size_t sub = static_cast<std::size_t>(column - 1);
    // Sub-items grow on demand: setting column 3 on a row without any creates three entries, the
    // first two empty.
    if (it.subItems.size() <= sub) it.subItems.resize(sub + 1);
    it.subItems[sub] = std::move(text);
  }
  RowsChanged(RowsChange::Kind::Updated, index, 1);
  return true;
}

// Returns 0 for a missing row, which a caller cannot tell from a stored 0.
std::intptr_t ListView::ItemData(int index) const {
  if (index < 0 || index >= ItemCount()) return 0;
  return items_[static_cast<std::size_t>(index)].data;
}

// Unlike SetItemText, this announces nothing.
bool ListView::SetItemData(int index, std::intptr_t data) {
  if (index < 0 || index >= ItemCount()) return false;
  items_[static_cast<std::size_t>(index)].data = data;
  return true;
}

// The callers have already written the new state into the rows, so handlers see the finished
// selection. The order of the indices is the order of the events.
void ListView::NotifySelection(const std::vector<int>& changed) {
  Changed(Property::Selection);
  for (int i : changed) {
    EventArgs a = Parent().Args(Event::SelChange, this);
    a.item = i;
    Parent().Raise(a);
  }
}

int ListView::SelectedItem() const {
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (items_[i].selected) return static_cast<int>(i);
  return -1;
}

std::vector<int> ListView::SelectedItems() const {
  std::vector<int> out;
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (items_[i].selected) out.push_back(static_cast<int>(i));
  return out;
}

// In a single-selection list with row 1 selected and focused, setting row 4 to both clears row 1
// and reports 1, then 4. Passing false for a flag changes it on the given row only and leaves the
// other rows alone.
void ListView::SetItemState(int index, bool selected, bool focused) {
  if (index < 0 || index >= ItemCount()) return;
  std::vector<int> changed;
  for (int i = 0; i < ItemCount(); ++i) {
    ListViewItem& it = items_[static_cast<std::size_t>(i)];
    bool sel = it.selected, foc = it.focused;
    if (i == index) {
      sel = selected;
      foc = focused;
    } else {
      // One focused row; one selected row in a single-selection list.
      if (focused) foc = false;
      if (selected && HasStyle(style::kSingleSel)) sel = false;
    }
    if (sel != it.selected || foc != it.focused) {
      it.selected = sel;
      it.focused = foc;
      changed.push_back(i);
    }
  }
  if (changed.empty()) return;
  // With rows 1 and 4 changed and index 1, the order becomes 4, 1.
  std::stable_partition(changed.begin(), changed.end(), [index](int i) { return i != index; });
  NotifySelection(changed);
}

// Deselects every other row whatever the list's style, unlike SetItemState. Without focus, the
// focus marks stay where they are.
void ListView::Select(int index, bool focus) {
  if (index < 0 || index >= ItemCount()) return;
  std::vector<int> changed;
  for (int i = 0; i < ItemCount(); ++i) {
    ListViewItem& it = items_[static_cast<std::size_t>(i)];
    bool sel = i == index;
    bool foc = focus ? i == index : it.focused;
    if (sel != it.selected || foc != it.focused) {
      it.selected = sel;
      it.focused = foc;
      changed.push_back(i);
    }
  }
  if (changed.empty()) return;
  // Rows that lose their state report first, the chosen row last, as the list
  // view notifies: a handler then sees the final selection at the last notice.
  std::stable_partition(changed.begin(), changed.end(), [index](int i) { return i != index; });
  NotifySelection(changed);
}

// Clears selection only; the focused row keeps its focus.
void ListView::ClearSelection() {
  std::vector<int> changed;
  for (int i = 0; i < ItemCount(); ++i) {
    ListViewItem& it = items_[static_cast<std::size_t>(i)];
    if (it.selected) {
      it.selected = false;
      changed.push_back(i);
    }
  }
  if (changed.empty()) return;
  NotifySelection(changed);
}

// Only records the row and signals through the Selection property; no row's state changes and no
// SelChange is raised.
void ListView::EnsureVisible(int index) {
  if (index < 0 || index >= ItemCount()) return;
  ensured_ = index;
  Changed(Property::Selection);
}

void ListView::SetImageList(ImageList list, bool small) {
  (small ? small_ : normal_) = std::move(list);
  Changed(Property::ImageList);
}

bool ListView::EditLabel(int index) {
  if (!HasStyle(style::kEditLabels) || index < 0 || index >= ItemCount()) return false;
  // An edit still running is ended as cancelled first, so its row keeps its old text and only one
  // edit exists at a time.
  if (editing_ >= 0) EndLabelEdit(std::nullopt);
  // The limit must be reset before the event, so that a handler can call SetLabelEditLimit for
  // this edit without having its value wiped.
  editLimit_ = 0;
  EventArgs a = Parent().Args(Event::BeginLabelEdit, this);
  a.item = index;
  a.text = items_[static_cast<std::size_t>(index)].text;
  Parent().Raise(a);
  if (a.cancel) return false;
  // The handler may have changed the rows; the edit needs its row still there.
  if (index >= ItemCount()) return false;
  editing_ = index;
  Changed(Property::LabelEdit);
  return true;
}

// 0 means no limit, and negative values are treated the same way.
void ListView::SetLabelEditLimit(int chars) { editLimit_ = chars < 0 ? 0 : chars; }

bool ListView::EndLabelEdit(std::optional<std::string> text) {
  if (editing_ < 0) return false;
  int item = editing_;
  // The edit is over before the handler runs, so the window translates
  // accelerators again by the time the handler's own commands run.
  editing_ = -1;
  Changed(Property::LabelEdit);
  // The cut comes before the event, so the handler is shown the same shortened text that the row
  // would receive.
  if (text && editLimit_ > 0) *text = detail::FirstChars(*text, static_cast<std::size_t>(editLimit_));
  EventArgs a = Parent().Args(Event::EndLabelEdit, this);
  a.item = item;
  a.text = text;
  Parent().Raise(a);
  // A missing text means the edit was cancelled: the handler is still told, but the row is left
  // alone. The row count is checked again because the handler may have deleted rows.
  if (!text || a.cancel || item >= ItemCount()) return false;
  SetItemText(item, 0, *text);
  return true;
}

}  // namespace platform::ui
