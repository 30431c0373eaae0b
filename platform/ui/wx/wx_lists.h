#pragma once
// The list widgets. List boxes and drop-downs follow the model's entries
// edit by edit: an insertion or a removal is one toolkit call, a refill one
// batch with the widget frozen. A list view reads its rows from the model
// itself (a virtual list), so that showing 100,000 rows costs one call.
//
// Drop-downs are GTK combo boxes; they are driven through GTK directly
// because wx's item calls count the entries one by one on every call, which
// makes a long fill take minutes.

#include <functional>

#include <wx/listbox.h>
#include <wx/listctrl.h>

#include "platform/ui/control.h"
#include "platform/ui/listview.h"

namespace platform::ui::wx {

// A list box's rows are all one line high, as the old list box's were; the
// toolkit then lays out 100,000 of them at once instead of measuring each.
void UseRowsOfOneHeight(wxListBox* box);

// The entries a list box or drop-down shows.
int ShownCount(wxWindow* widget);
// Brings the widget's entries to the model's: the latest change when the
// widget showed the list as it was before it, else (or with `full`) a refill.
void SyncEntries(wxWindow* widget, const ListControl& model, bool full);
// The chosen entry, and for a drop-down with an edit its text.
void SyncChoice(wxWindow* widget, const ListControl& model);
// The entry a drop-down's list shows as chosen (-1 none).
int ActiveEntry(wxWindow* combo);
// The text of a drop-down's entry, or empty.
std::string EntryText(wxWindow* combo, int index);
// Calls `picked(index)` when the user picks, in a drop-down's list, the
// entry that was already chosen: the toolkit reports no change then, the
// old system reported the pick. The watch ends with the widget.
void WatchSameEntryPicks(wxWindow* combo, std::function<void(int index)> picked);
// A drop-down opens the platform's own list instead of the toolkit's, so
// that a list of any length opens at once (see wx_lists.cpp).
void UseOwnDropList(wxWindow* combo);
// Whether a drop-down's list is open now.
bool DropListShown(wxWindow* combo);

// A report-view list whose rows are the model's rows.
class ModelListCtrl : public wxListCtrl {
 public:
  ModelListCtrl(wxWindow* parent, const ListView& model, const wxPoint& pos, const wxSize& size, long style);

  // Rows: the model's latest change, or (with `full`) all of them.
  void SyncRows(bool full);
  // Selected and focused rows (from row `from` on), and the row last
  // scrolled to.
  void SyncStates(int from = 0);
  // Columns as the model has them; the last one reaches the right edge.
  void SyncColumns();
  // The model control is going; the widget, which goes a little later,
  // shows no rows from then on.
  void Detach();

 private:
  wxString OnGetItemText(long item, long column) const override;
  int OnGetItemImage(long item) const override;
  int OnGetItemColumnImage(long item, long column) const override;
  void FillLastColumn();

  const ListView* model_;
  int ensured_ = -1;
};

}  // namespace platform::ui::wx
