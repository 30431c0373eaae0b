#include "wx_lists.h"

#include <algorithm>
#include <memory>
#include <string>

#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/listbox.h>
#include <wx/wupdlock.h>
#include <wx/wx.h>

#include <gtk/gtk.h>

namespace platform::ui::wx {

namespace {

wxString Wx(const std::string& s) { return wxString::FromUTF8(s); }

// Drop-downs (wxChoice, and wxComboBox, which derives from it here) are
// GtkComboBoxText widgets: text in column 0 of a list store.
bool IsCombo(wxWindow* w) { return dynamic_cast<wxChoice*>(w) != nullptr; }
GtkComboBox* ComboOf(wxWindow* w) { return GTK_COMBO_BOX(w->GetHandle()); }
GtkListStore* StoreOf(wxWindow* w) { return GTK_LIST_STORE(gtk_combo_box_get_model(ComboOf(w))); }

void InsertRows(GtkListStore* store, const ListControl& model, int from, int count) {
  const auto& items = model.Items();
  for (int i = from; i < from + count; ++i) {
    GtkTreeIter iter;
    gtk_list_store_insert_with_values(store, &iter, i, 0, items[static_cast<std::size_t>(i)].text.c_str(), -1);
  }
}

void RefillCombo(wxWindow* w, const ListControl& model) {
  GtkComboBox* combo = ComboOf(w);
  GtkListStore* store = StoreOf(w);
  // Detached while it fills, so that the combo and its list do not follow
  // each row on its own.
  g_object_ref(store);
  gtk_combo_box_set_model(combo, nullptr);
  gtk_list_store_clear(store);
  InsertRows(store, model, 0, model.ListCount());
  gtk_combo_box_set_model(combo, GTK_TREE_MODEL(store));
  g_object_unref(store);
}

void RefillListBox(wxListBox* box, const ListControl& model) {
  wxArrayString texts;
  texts.reserve(model.Items().size());
  for (const ListEntry& e : model.Items()) texts.push_back(Wx(e.text));
  box->Clear();
  if (!texts.empty()) box->Append(texts);
}

}  // namespace

void UseRowsOfOneHeight(wxListBox* box) {
  GtkTreeView* view = box->m_treeview;
  if (!view) return;
  for (guint i = 0; i < gtk_tree_view_get_n_columns(view); ++i) {
    GtkTreeViewColumn* column = gtk_tree_view_get_column(view, static_cast<gint>(i));
    gtk_tree_view_column_set_sizing(column, GTK_TREE_VIEW_COLUMN_FIXED);
  }
  gtk_tree_view_set_fixed_height_mode(view, TRUE);
}

int ShownCount(wxWindow* w) {
  if (IsCombo(w)) return gtk_tree_model_iter_n_children(GTK_TREE_MODEL(StoreOf(w)), nullptr);
  if (auto* box = dynamic_cast<wxListBox*>(w)) return static_cast<int>(box->GetCount());
  return 0;
}

void SyncEntries(wxWindow* w, const ListControl& model, bool full) {
  using Kind = ListControl::ItemsChange::Kind;
  const ListControl::ItemsChange& change = model.LastItemsChange();
  const int shown = ShownCount(w);
  const int count = model.ListCount();
  bool inserted = !full && change.kind == Kind::Inserted && shown == count - change.count && change.index >= 0 &&
                  change.index + change.count <= count;
  bool removed = !full && change.kind == Kind::Removed && shown == count + change.count && change.index >= 0 &&
                 change.index + change.count <= shown;
  wxWindowUpdateLocker frozen(w);
  if (IsCombo(w)) {
    GtkListStore* store = StoreOf(w);
    if (inserted && change.count <= 1) {
      InsertRows(store, model, change.index, change.count);
    } else if (removed) {
      for (int n = 0; n < change.count; ++n) {
        GtkTreeIter iter;
        if (gtk_tree_model_iter_nth_child(GTK_TREE_MODEL(store), &iter, nullptr, change.index))
          gtk_list_store_remove(store, &iter);
      }
    } else if (inserted && change.index == shown) {
      // A batch at the end: rows appended to the detached store.
      GtkComboBox* combo = ComboOf(w);
      g_object_ref(store);
      gtk_combo_box_set_model(combo, nullptr);
      InsertRows(store, model, change.index, change.count);
      gtk_combo_box_set_model(combo, GTK_TREE_MODEL(store));
      g_object_unref(store);
    } else {
      RefillCombo(w, model);
    }
    return;
  }
  auto* box = dynamic_cast<wxListBox*>(w);
  if (!box) return;
  if (inserted) {
    wxArrayString texts;
    for (int i = change.index; i < change.index + change.count; ++i) texts.push_back(Wx(model.List(i)));
    box->Insert(texts, static_cast<unsigned>(change.index));
  } else if (removed) {
    for (int n = 0; n < change.count; ++n) box->Delete(static_cast<unsigned>(change.index));
  } else {
    RefillListBox(box, model);
  }
}

int ActiveEntry(wxWindow* combo) { return gtk_combo_box_get_active(ComboOf(combo)); }

std::string EntryText(wxWindow* combo, int index) {
  GtkTreeModel* store = GTK_TREE_MODEL(StoreOf(combo));
  GtkTreeIter iter;
  if (index < 0 || !gtk_tree_model_iter_nth_child(store, &iter, nullptr, index)) return {};
  gchar* text = nullptr;
  gtk_tree_model_get(store, &iter, 0, &text, -1);
  std::string out = text ? text : "";
  g_free(text);
  return out;
}

void SyncChoice(wxWindow* w, const ListControl& model) {
  int index = model.ListIndex();
  if (IsCombo(w)) {
    if (index >= ShownCount(w)) index = -1;
    if (ActiveEntry(w) != index) gtk_combo_box_set_active(ComboOf(w), index);
    if (auto* combo = dynamic_cast<wxComboBox*>(w)) {
      wxString text = Wx(model.Text());
      if (combo->GetValue() != text) {
        combo->ChangeValue(text);
        combo->SetInsertionPointEnd();
      }
    }
    return;
  }
  if (auto* box = dynamic_cast<wxListBox*>(w)) {
    if (box->GetSelection() != index) box->SetSelection(index >= 0 ? index : wxNOT_FOUND);
  }
}

namespace {

struct PickWatch {
  std::function<void(int)> picked;
  wxWindow* widget;
  int chosen_when_shown = -1;
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

// The popup closes on a pick (a button release over the list, or Enter or
// Space in it), on Esc and on a click elsewhere; only a pick counts.
bool ClosedByPick() {
  GdkEvent* event = gtk_get_current_event();
  if (!event) return false;
  bool pick = false;
  if (event->type == GDK_BUTTON_RELEASE) {
    pick = true;
  } else if (event->type == GDK_KEY_PRESS) {
    guint key = event->key.keyval;
    pick = key == GDK_KEY_Return || key == GDK_KEY_KP_Enter || key == GDK_KEY_ISO_Enter || key == GDK_KEY_space;
  }
  gdk_event_free(event);
  return pick;
}

void OnPopupShown(GObject*, GParamSpec*, gpointer data) {
  auto* watch = static_cast<PickWatch*>(data);
  gboolean shown = FALSE;
  g_object_get(watch->widget->GetHandle(), "popup-shown", &shown, nullptr);
  if (shown) {
    watch->chosen_when_shown = ActiveEntry(watch->widget);
    return;
  }
  if (!ClosedByPick()) return;
  // The list sets a new entry only after it closed: look once that is done.
  int before = watch->chosen_when_shown;
  std::weak_ptr<bool> alive = watch->alive;
  wxWindow* widget = watch->widget;
  auto picked = watch->picked;
  wxTheApp->CallAfter([alive, widget, picked, before] {
    auto still = alive.lock();
    if (!still || !*still) return;
    if (before >= 0 && ActiveEntry(widget) == before) picked(before);
  });
}

void ForgetWatch(gpointer data, GClosure*) {
  auto* watch = static_cast<PickWatch*>(data);
  *watch->alive = false;
  delete watch;
}

}  // namespace

void WatchSameEntryPicks(wxWindow* combo, std::function<void(int)> picked) {
  auto* watch = new PickWatch{std::move(picked), combo};
  g_signal_connect_data(combo->GetHandle(), "notify::popup-shown", G_CALLBACK(OnPopupShown), watch, ForgetWatch,
                        GConnectFlags(0));
}

bool DropListShown(wxWindow* combo) {
  gboolean shown = FALSE;
  g_object_get(combo->GetHandle(), "popup-shown", &shown, nullptr);
  return shown == TRUE;
}

// --- List views ------------------------------------------------------------------

ModelListCtrl::ModelListCtrl(wxWindow* parent, const ListView& model, const wxPoint& pos, const wxSize& size,
                             long style)
    : wxListCtrl(parent, wxID_ANY, pos, size, style | wxLC_REPORT | wxLC_VIRTUAL), model_(&model) {
  // The last column follows the list's width.
  Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
    e.Skip();
    CallAfter([this] { FillLastColumn(); });
  });
}

void ModelListCtrl::Detach() {
  model_ = nullptr;
  SetItemCount(0);
}

wxString ModelListCtrl::OnGetItemText(long item, long column) const {
  if (!model_) return {};
  return Wx(model_->ItemText(static_cast<int>(item), static_cast<int>(column)));
}

int ModelListCtrl::OnGetItemImage(long item) const {
  if (!model_ || item < 0 || item >= model_->ItemCount() || model_->SmallImages().images.empty()) return -1;
  return model_->Item(static_cast<int>(item)).image;
}

int ModelListCtrl::OnGetItemColumnImage(long item, long column) const {
  return column == 0 ? OnGetItemImage(item) : -1;
}

void ModelListCtrl::SyncRows(bool full) {
  if (!model_) return;
  const ListView& model = *model_;
  using Kind = ListView::RowsChange::Kind;
  const ListView::RowsChange& change = model.LastRowsChange();
  const int shown = GetItemCount();
  const int count = model.ItemCount();
  if (!full && change.kind == Kind::Updated && shown == count) {
    for (int i = change.index; i < change.index + change.count && i < count; ++i) RefreshItem(i);
    return;
  }
  wxWindowUpdateLocker frozen(this);
  if (shown != count) SetItemCount(count);
  // The rows before an insertion or a removal keep their places and states;
  // rows appended are neither selected nor focused.
  bool follows = !full && ((change.kind == Kind::Inserted && shown == count - change.count) ||
                           (change.kind == Kind::Removed && shown == count + change.count));
  int from = follows ? change.index : 0;
  if (follows && change.kind == Kind::Inserted && change.index == shown) {
    RefreshItems(from, count - 1);
    return;
  }
  if (from < count) {
    RefreshItems(from, count - 1);
  } else {
    Refresh();
  }
  SyncStates(from);
}

void ModelListCtrl::SyncStates(int from) {
  if (!model_) return;
  const ListView& model = *model_;
  const auto& rows = model.Items();
  const long mask = wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED;
  for (std::size_t i = static_cast<std::size_t>(std::max(0, from)); i < rows.size(); ++i) {
    long want = (rows[i].selected ? wxLIST_STATE_SELECTED : 0) | (rows[i].focused ? wxLIST_STATE_FOCUSED : 0);
    long row = static_cast<long>(i);
    if (GetItemState(row, mask) != want) SetItemState(row, want, mask);
  }
  int ensured = model.LastEnsuredVisible();
  if (ensured != ensured_ && ensured >= 0 && ensured < model.ItemCount()) EnsureVisible(ensured);
  ensured_ = ensured;
}

void ModelListCtrl::SyncColumns() {
  if (!model_) return;
  const ListView& model = *model_;
  bool same = GetColumnCount() == model.ColumnCount();
  for (int i = 0; same && i < model.ColumnCount(); ++i) {
    wxListItem col;
    col.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_FORMAT);
    GetColumn(i, col);
    const ListColumn& c = model.Column(i);
    int format = c.format == 1 ? wxLIST_FORMAT_RIGHT : c.format == 2 ? wxLIST_FORMAT_CENTRE : wxLIST_FORMAT_LEFT;
    same = col.GetText() == Wx(c.text) && col.GetAlign() == format;
  }
  if (!same) {
    DeleteAllColumns();
    for (int i = 0; i < model.ColumnCount(); ++i) {
      const ListColumn& c = model.Column(i);
      int format = c.format == 1 ? wxLIST_FORMAT_RIGHT : c.format == 2 ? wxLIST_FORMAT_CENTRE : wxLIST_FORMAT_LEFT;
      InsertColumn(i, Wx(c.text), format, c.width);
    }
  }
  for (int i = 0; i + 1 < model.ColumnCount(); ++i)
    if (GetColumnWidth(i) != model.Column(i).width) SetColumnWidth(i, model.Column(i).width);
  FillLastColumn();
}

void ModelListCtrl::FillLastColumn() {
  if (!model_) return;
  const ListView& model = *model_;
  int last = model.ColumnCount() - 1;
  if (last < 0 || GetColumnCount() != model.ColumnCount()) return;
  // The header ends at the list's right edge, as one column wide enough to
  // reach it: no empty stub after the last column. A program that made the
  // column wider keeps its width.
  int used = 0;
  for (int i = 0; i < last; ++i) used += GetColumnWidth(i);
  int width = std::max(model.Column(last).width, GetClientSize().x - used);
  if (GetColumnWidth(last) != width) SetColumnWidth(last, width);
}

}  // namespace platform::ui::wx
