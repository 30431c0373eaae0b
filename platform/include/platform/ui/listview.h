#pragma once
// The list view in report view: columns, rows with sub-item texts, an image
// per row from the small image list, item data, selection and focus, in-place
// label editing that the handler may refuse, and begin-drag.
//
// Events (handlers by the list's name or id on its window):
//   SelChange       the selection or focus changed, by the user or by code
//                   (args.item: the row whose state changed)
//   DblClick, RightClick   args.item: the row under the point or -1; args.screen
//   HitTest         every mouse action over the list reports its screen point first
//   BeginLabelEdit  args.item; set args.cancel to refuse the edit
//   EndLabelEdit    args.item; args.text: the new text, nullopt when cancelled;
//                   set args.cancel to keep the old label
//   BeginDrag       args.item, args.screen: the user starts dragging a row
//   GotFocus, LostFocus

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/control.h"

namespace platform::ui {

struct ListColumn {
  std::string text{};
  int width = 0;   // pixels
  int format = 0;  // 0 left, 1 right, 2 centre
  bool operator==(const ListColumn&) const = default;
};

struct ListViewItem {
  std::string text{};
  std::vector<std::string> subItems{};  // column 1.. (index 0 of this vector is column 1)
  int image = -1;
  std::intptr_t data = 0;
  bool selected = false;
  bool focused = false;
};

// Icons of a list, by index. Images hold resource numbers (icon resources) or
// pixels; the backend draws a placeholder for a resource it cannot find.
struct ImageList {
  int width = 16;
  int height = 16;
  bool masked = true;
  std::vector<Image> images{};
  int Add(Image img) {
    images.push_back(std::move(img));
    return static_cast<int>(images.size()) - 1;
  }
};

class ListView : public Control {
 public:
  using Control::Control;

  // Columns.
  int InsertColumn(int index, std::string text, int width, int format = 0);
  void DeleteColumn(int index);
  int ColumnCount() const { return static_cast<int>(columns_.size()); }
  const ListColumn& Column(int index) const;
  void SetColumnWidth(int index, int width);
  const std::vector<ListColumn>& Columns() const { return columns_; }

  // Rows.
  int ItemCount() const { return static_cast<int>(items_.size()); }
  // Inserts at index (past the end appends); returns the row's index.
  int InsertItem(int index, std::string text, int image = -1, std::intptr_t data = 0);
  // Appends many rows (texts, sub-items, images, data; neither selected nor
  // focused) with one change notice: the way to fill a long list.
  void AddItems(std::vector<ListViewItem> rows);
  bool DeleteItem(int index);
  void DeleteAllItems();
  const ListViewItem& Item(int index) const;
  const std::vector<ListViewItem>& Items() const { return items_; }
  // Column 0 is the label.
  std::string ItemText(int index, int column = 0) const;
  bool SetItemText(int index, int column, std::string text);
  std::intptr_t ItemData(int index) const;
  bool SetItemData(int index, std::intptr_t data);

  // Selection and focus; each row whose state changes raises SelChange.
  // Select(i) selects row i alone (and focuses it); SetItemState changes one
  // row (a single-selection list still clears the others).
  int SelectedItem() const;  // the first selected row or -1
  std::vector<int> SelectedItems() const;
  void SetItemState(int index, bool selected, bool focused);
  void Select(int index, bool focus = true);
  void ClearSelection();
  // Scrolls a row into view; the model records the row it last showed.
  void EnsureVisible(int index);
  int LastEnsuredVisible() const { return ensured_; }

  // Image lists.
  void SetImageList(ImageList list, bool small = true);
  const ImageList& SmallImages() const { return small_; }
  const ImageList& NormalImages() const { return normal_; }

  // How the rows changed at the latest Items notice, so that a backend
  // follows an insertion, a removal or one row's new texts without
  // rebuilding the whole list. Anything else is a Reset.
  struct RowsChange {
    enum class Kind { Reset, Inserted, Removed, Updated };
    Kind kind = Kind::Reset;
    int index = 0;  // the first row inserted, removed or updated
    int count = 0;
  };
  const RowsChange& LastRowsChange() const { return lastChange_; }

  // Label editing. EditLabel starts an edit of a row as F2 or a slow second
  // click would: BeginLabelEdit runs and may refuse. While an edit runs the
  // window translates no accelerators. The limit is the edit field's; a
  // BeginLabelEdit handler sets it (it starts at 0, no limit, for each edit).
  bool EditLabel(int index);
  bool IsEditingLabel() const { return editing_ >= 0; }
  int EditingItem() const { return editing_; }
  void SetLabelEditLimit(int chars);
  int LabelEditLimit() const { return editLimit_; }
  // Ends the edit with the user's text (cut to the limit) or, with nullopt, as
  // cancelled; raises EndLabelEdit. Returns whether the label took the text.
  bool EndLabelEdit(std::optional<std::string> text);

 private:
  void NotifySelection(const std::vector<int>& changed);
  void RowsChanged(RowsChange::Kind kind, int index, int count);
  std::vector<ListColumn> columns_{};
  std::vector<ListViewItem> items_{};
  ImageList small_;
  ImageList normal_;
  int editing_ = -1;
  int editLimit_ = 0;
  int ensured_ = -1;
  RowsChange lastChange_{};
};

}  // namespace platform::ui
