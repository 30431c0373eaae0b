/*
 * Keeps native lists in step with their models and gives drop-downs a list window of their own.
 * SyncEntries applies the model's last change in place when that explains the difference in
 * counts, and refills otherwise; SyncChoice needs the entries in place before it sets the
 * selection. UseOwnDropList ties a DropList to the GTK combo, and a pick returns through the
 * combo's change or, for the entry already chosen, through the callback WatchSameEntryPicks
 * stored. ModelListCtrl is a virtual list that reads its rows from the model when they are drawn,
 * until Detach cuts the link.
 */
#include "wx_lists.h"

#include <algorithm>
#include <functional>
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
// Reads the combo's current model, so it has to be called before the store is detached; code that
// detaches keeps the pointer.
GtkListStore* StoreOf(wxWindow* w) { return GTK_LIST_STORE(gtk_combo_box_get_model(ComboOf(w))); }

// The same index counts in the model and in the store, so the store must already hold the rows
// before `from`, and the range must lie inside the model's items.
void InsertRows(GtkListStore* store, const ListControl& model, int from, int count) {
  const auto& items = model.Items();
  for (int i = from; i < from + count; ++i) {
    GtkTreeIter iter;
    // The row arrives together with its text, so a listener never sees it blank. GTK copies the
    // string, and -1 ends the column list.
    gtk_list_store_insert_with_values(store, &iter, i, 0, items[static_cast<std::size_t>(i)].text.c_str(), -1);
  }
}

void RefillCombo(wxWindow* w, const ListControl& model) {
  GtkComboBox* combo = ComboOf(w);
  GtkListStore* store = StoreOf(w);
  // Detached while it fills, so that the combo and its list do not follow
  // each row on its own.
  g_object_ref(store);
  // The combo gives up its reference here; the extra one keeps the store alive until it is
  // attached again. Detaching also loses the active entry, so the choice has to be set afterwards.
  gtk_combo_box_set_model(combo, nullptr);
  gtk_list_store_clear(store);
  InsertRows(store, model, 0, model.ListCount());
  gtk_combo_box_set_model(combo, GTK_TREE_MODEL(store));
  g_object_unref(store);
}

// Clearing drops the selection with the rows, so SyncChoice has to restore it after a refill.
void RefillListBox(wxListBox* box, const ListControl& model) {
  wxArrayString texts;
  texts.reserve(model.Items().size());
  for (const ListEntry& e : model.Items()) texts.push_back(Wx(e.text));
  box->Clear();
  if (!texts.empty()) box->Append(texts);
}

}  // namespace

// Lets GTK compute the list's height from one row instead of measuring each, which counts on long
// lists. It holds only while all rows are equally high.
void UseRowsOfOneHeight(wxListBox* box) {
  GtkTreeView* view = box->m_treeview;
  if (!view) return;
  // GTK accepts fixed-height mode only when the columns have fixed sizing, so they are changed
  // before the mode is switched on.
  for (guint i = 0; i < gtk_tree_view_get_n_columns(view); ++i) {
    GtkTreeViewColumn* column = gtk_tree_view_get_column(view, static_cast<gint>(i));
    gtk_tree_view_column_set_sizing(column, GTK_TREE_VIEW_COLUMN_FIXED);
  }
  gtk_tree_view_set_fixed_height_mode(view, TRUE);
}

// Counts the rows the widget holds, not the model's; SyncEntries tells from the difference whether
// the last change is all that is outstanding.
int ShownCount(wxWindow* w) {
  if (IsCombo(w)) return gtk_tree_model_iter_n_children(GTK_TREE_MODEL(StoreOf(w)), nullptr);
  if (auto* box = dynamic_cast<wxListBox*>(w)) return static_cast<int>(box->GetCount());
  return 0;
}

// The model has already changed when this runs and describes only its latest change. `full` rules
// out the shortcuts and forces a refill.
void SyncEntries(wxWindow* w, const ListControl& model, bool full) {
  using Kind = ListControl::ItemsChange::Kind;
  const ListControl::ItemsChange& change = model.LastItemsChange();
  const int shown = ShownCount(w);
  const int count = model.ListCount();
  // With 10 rows shown and 12 in the model, an insertion of 2 at index 4 fits. If an earlier
  // change had not reached the widget the counts would disagree, and the list is refilled.
  bool inserted = !full && change.kind == Kind::Inserted && shown == count - change.count && change.index >= 0 &&
                  change.index + change.count <= count;
  // A removal is checked against the old count: 12 shown, 10 left and 2 removed at index 10 still
  // fits, as 10 + 2 <= 12.
  bool removed = !full && change.kind == Kind::Removed && shown == count + change.count && change.index >= 0 &&
                 change.index + change.count <= shown;
  // Holds back repainting until the function returns, by whichever path.
  wxWindowUpdateLocker frozen(w);
  if (IsCombo(w)) {
    GtkListStore* store = StoreOf(w);
    // One entry goes straight into the attached store. A larger batch takes the detached path
    // below if it belongs at the end, and a refill if it belongs in the middle.
    if (inserted && change.count <= 1) {
      InsertRows(store, model, change.index, change.count);
    } else if (removed) {
      // Each removal moves the later rows up, so the same index is removed again: 3 rows at index
      // 5 takes the former rows 5, 6 and 7. The list box below relies on the same.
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
    // The model holds the new entries already, so their texts are read at their final places.
    for (int i = change.index; i < change.index + change.count; ++i) texts.push_back(Wx(model.List(i)));
    box->Insert(texts, static_cast<unsigned>(change.index));
  } else if (removed) {
    for (int n = 0; n < change.count; ++n) box->Delete(static_cast<unsigned>(change.index));
  } else {
    RefillListBox(box, model);
  }
}

// Gives -1 when no entry is active.
int ActiveEntry(wxWindow* combo) { return gtk_combo_box_get_active(ComboOf(combo)); }

// Reads the widget's own store, so the answer is what is shown even while the model differs. An
// index outside the rows gives an empty string.
std::string EntryText(wxWindow* combo, int index) {
  GtkTreeModel* store = GTK_TREE_MODEL(StoreOf(combo));
  GtkTreeIter iter;
  if (index < 0 || !gtk_tree_model_iter_nth_child(store, &iter, nullptr, index)) return {};
  gchar* text = nullptr;
  // GTK hands out a copy of the text, which has to be freed here; it is null for a row without
  // text.
  gtk_tree_model_get(store, &iter, 0, &text, -1);
  std::string out = text ? text : "";
  g_free(text);
  return out;
}

void SyncChoice(wxWindow* w, const ListControl& model) {
  int index = model.ListIndex();
  if (IsCombo(w)) {
    // An index past the rows the widget holds counts as no choice.
    if (index >= ShownCount(w)) index = -1;
    // Setting the active entry emits a change, so it is left alone when it is right already.
    if (ActiveEntry(w) != index) gtk_combo_box_set_active(ComboOf(w), index);
    if (auto* combo = dynamic_cast<wxComboBox*>(w)) {
      wxString text = Wx(model.Text());
      // The edit field is written only when its text differs; otherwise the caret would jump to
      // the end at each sync. ChangeValue sends no text event, unlike SetValue.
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

// Names under which the callback and the DropList hang on the GTK combo, which then owns them.
constexpr char kSamePickKey[] = "platform-same-entry-pick";
constexpr char kDropListKey[] = "platform-drop-list";
// As many rows as the old drop-downs showed at most.
constexpr int kMostRowsShown = 20;

// The list a drop-down opens. The toolkit's own popup lays out every entry
// in one native window, which the X server refuses past 32,767 pixels (some
// 2,000 entries), ending the program; this one shows the combo's own model
// in a scrolled view of fixed-height rows, whatever its length.
struct DropList {
  // Not owned: the struct itself hangs on the combo and goes with it.
  GtkComboBox* combo;
  GtkWidget* button = nullptr;  // the combo's toggle, pressed while open
  GtkWidget* window = nullptr;  // while open
  GtkTreeView* view = nullptr;
  // Null unless a grab is held, which tells CloseDropList whether there is one to release.
  GdkSeat* grabbed = nullptr;
};

GtkWidget* FindToggle(GtkWidget* widget) {
  if (GTK_IS_TOGGLE_BUTTON(widget)) return widget;
  GtkWidget* found = nullptr;
  if (GTK_IS_CONTAINER(widget)) {
    // The toggle is an internal child of the combo, which forall visits and foreach would leave
    // out. The walk cannot stop early, so the test inside keeps the first find.
    gtk_container_forall(
        GTK_CONTAINER(widget),
        [](GtkWidget* child, gpointer data) {
          auto* out = static_cast<GtkWidget**>(data);
          if (!*out) *out = FindToggle(child);
        },
        &found);
  }
  return found;
}

void ReleaseButton(DropList* list) {
  if (list->button && gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(list->button)))
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(list->button), FALSE);
}

void CloseDropList(DropList* list) {
  GtkWidget* window = list->window;
  if (!window) return;
  // Cleared before anything is torn down: releasing grabs, destroying the window and letting the
  // button up can emit signals that lead back here, and such a call then returns at once.
  list->window = nullptr;
  list->view = nullptr;
  // Both grabs go before the window they point at is destroyed.
  if (list->grabbed) gdk_seat_ungrab(list->grabbed);
  list->grabbed = nullptr;
  gtk_grab_remove(window);
  gtk_widget_destroy(window);
  ReleaseButton(list);
}

// Gives -1 when nothing is selected. The list is flat, so the first index of the path is the row
// number.
int ChosenRow(GtkTreeView* view) {
  GtkTreeModel* model = nullptr;
  GtkTreeIter iter;
  if (!gtk_tree_selection_get_selected(gtk_tree_view_get_selection(view), &model, &iter)) return -1;
  GtkTreePath* path = gtk_tree_model_get_path(model, &iter);
  // The indices belong to the path and are read before it is freed.
  int row = gtk_tree_path_get_indices(path)[0];
  gtk_tree_path_free(path);
  return row;
}

// Closes the list and makes the row the combo's entry, through the combo's
// own change so that the usual events follow. The combo reports no change
// for the entry chosen already; the old system reported that pick too. The
// handlers may close the window: nothing is touched after them.
void Pick(DropList* list, int row) {
  GtkComboBox* combo = list->combo;
  int before = gtk_combo_box_get_active(combo);
  CloseDropList(list);
  // A pick with no row selected just closes the list.
  if (row < 0) return;
  // With entry 3 active, picking 5 sets it and the combo reports the change; picking 3 again goes
  // to the stored callback.
  if (row != before) {
    gtk_combo_box_set_active(combo, row);
    return;
  }
  if (auto* picked = static_cast<std::function<void(int)>*>(g_object_get_data(G_OBJECT(combo), kSamePickKey))) {
    // Called through a copy, since the handler may destroy the combo and the stored function with
    // it.
    std::function<void(int)> call = *picked;
    call(row);
  }
}

// TRUE ends the key here. Other keys go on to the row view, whose cursor the arrows move and whose
// selection Enter and space then take.
gboolean OnListKey(GtkWidget*, GdkEventKey* event, gpointer data) {
  auto* list = static_cast<DropList*>(data);
  switch (event->keyval) {
    case GDK_KEY_Escape:
    case GDK_KEY_Tab:
    case GDK_KEY_ISO_Left_Tab: CloseDropList(list); return TRUE;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter:
    case GDK_KEY_space: Pick(list, ChosenRow(list->view)); return TRUE;
    case GDK_KEY_Up:
    case GDK_KEY_Down:
      // Alt with an arrow closes the list, as it opened it.
      if (event->state & GDK_MOD1_MASK) {
        CloseDropList(list);
        return TRUE;
      }
      return FALSE;
    default: return FALSE;
  }
}

// Presses anywhere but the list come here while it is open: they close it.
gboolean OnPressElsewhere(GtkWidget* window, GdkEventButton* event, gpointer data) {
  // The list's corner is taken in screen coordinates to compare with the event's root position,
  // which does not depend on the window the event was reported for.
  int x = 0, y = 0;
  gdk_window_get_origin(gtk_widget_get_window(window), &x, &y);
  GtkAllocation a;
  gtk_widget_get_allocation(window, &a);
  // The far edges are exclusive: a list at x 100 with width 200 covers 100 to 299.
  bool inside = event->x_root >= x && event->x_root < x + a.width && event->y_root >= y && event->y_root < y + a.height;
  if (!inside) CloseDropList(static_cast<DropList*>(data));
  return TRUE;
}

gboolean OnRowReleased(GtkWidget* widget, GdkEventButton* event, gpointer data) {
  auto* list = static_cast<DropList*>(data);
  GtkTreeView* view = GTK_TREE_VIEW(widget);
  // The lookup below expects coordinates relative to the window that holds the rows, so an event
  // from another of the view's windows is passed on.
  if (event->button != GDK_BUTTON_PRIMARY || event->window != gtk_tree_view_get_bin_window(view)) return FALSE;
  GtkTreePath* path = nullptr;
  // A release on the blank space under the last row finds no path and leaves the list open.
  if (!gtk_tree_view_get_path_at_pos(view, static_cast<gint>(event->x), static_cast<gint>(event->y), &path, nullptr,
                                     nullptr, nullptr))
    return FALSE;
  int row = gtk_tree_path_get_indices(path)[0];
  gtk_tree_path_free(path);
  Pick(list, row);
  return TRUE;
}

// The row under the pointer is the one Enter takes, as in a menu; only a
// move counts, so that a list opened under a resting pointer shows the
// chosen entry.
gboolean OnPointerMoved(GtkWidget* widget, GdkEventMotion* event, gpointer) {
  GtkTreeView* view = GTK_TREE_VIEW(widget);
  if (event->window != gtk_tree_view_get_bin_window(view)) return FALSE;
  GtkTreePath* path = nullptr;
  if (gtk_tree_view_get_path_at_pos(view, static_cast<gint>(event->x), static_cast<gint>(event->y), &path, nullptr,
                                    nullptr, nullptr)) {
    GtkTreePath* cursor = nullptr;
    gtk_tree_view_get_cursor(view, &cursor, nullptr);
    // Setting the cursor selects the row, which is how ChosenRow follows the pointer. It is
    // skipped while the pointer stays on one row.
    if (!cursor || gtk_tree_path_compare(cursor, path) != 0) gtk_tree_view_set_cursor(view, path, nullptr, FALSE);
    if (cursor) gtk_tree_path_free(cursor);
    gtk_tree_path_free(path);
  }
  return FALSE;
}

gboolean OnGrabBroken(GtkWidget*, GdkEvent*, gpointer data) {
  // Once another grab has taken over, outside presses no longer reach the list, so it closes
  // instead of staying up.
  CloseDropList(static_cast<DropList*>(data));
  return FALSE;
}

GtkTreeView* NewRowView(GtkTreeModel* model) {
  auto* view = GTK_TREE_VIEW(gtk_tree_view_new());
  gtk_tree_view_set_headers_visible(view, FALSE);
  // Otherwise typing a letter would open the view's own search box.
  gtk_tree_view_set_enable_search(view, FALSE);
  GtkCellRenderer* cell = gtk_cell_renderer_text_new();
  // A long entry ends in dots, since the list is no wider than its box and does not scroll
  // sideways.
  g_object_set(cell, "ellipsize", PANGO_ELLIPSIZE_END, nullptr);
  GtkTreeViewColumn* column = gtk_tree_view_column_new_with_attributes("", cell, "text", 0, nullptr);
  gtk_tree_view_column_set_sizing(column, GTK_TREE_VIEW_COLUMN_FIXED);
  gtk_tree_view_column_set_expand(column, TRUE);
  gtk_tree_view_append_column(view, column);
  // Fixed before the model comes, so that no row is ever measured on its own.
  gtk_tree_view_set_fixed_height_mode(view, TRUE);
  // Browse mode keeps a row selected once there is one, so Enter has a row to take.
  gtk_tree_selection_set_mode(gtk_tree_view_get_selection(view), GTK_SELECTION_BROWSE);
  // The view shares the combo's store and takes its own reference; no entry is copied.
  gtk_tree_view_set_model(view, model);
  return view;
}

int RowHeight(GtkTreeView* view) {
  GtkTreeViewColumn* column = gtk_tree_view_get_column(view, 0);
  GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(column));
  int height = 0;
  if (cells) {
    auto* cell = GTK_CELL_RENDERER(cells->data);
    // A sample with a tall and a descending letter stands in for a row, so the height is known
    // before any row is drawn. The view puts each row's own text in before drawing it.
    g_object_set(cell, "text", "Ag", nullptr);
    gtk_cell_renderer_get_preferred_height(cell, GTK_WIDGET(view), nullptr, &height);
    g_list_free(cells);
  }
  int separator = 0;
  gtk_widget_style_get(GTK_WIDGET(view), "vertical-separator", &separator, nullptr);
  // At least 1, because OpenDropList divides by it.
  return std::max(1, height + separator);
}

// Needs the combo's GDK window, so it is called only after the combo is known to be mapped. The
// work area leaves out the desktop's panels.
GdkRectangle AreaOf(GtkWidget* combo) {
  GdkRectangle area;
  gdk_monitor_get_workarea(
      gdk_display_get_monitor_at_window(gtk_widget_get_display(combo), gtk_widget_get_window(combo)), &area);
  return area;
}

// Under the box, as wide as it and kept on its monitor; above it where
// there is no room below. Placed once the list has its size: the size asked
// for before it is shown can fall short of it.
void PlaceDropList(GtkWidget* window, GtkWidget* combo) {
  GtkAllocation box;
  gtk_widget_get_allocation(combo, &box);
  int x = 0, y = 0;
  gdk_window_get_origin(gtk_widget_get_window(combo), &x, &y);
  // A widget without a window of its own reports its parent's, so its place inside that window is
  // added.
  if (!gtk_widget_get_has_window(combo)) {
    x += box.x;
    y += box.y;
  }
  GdkRectangle area = AreaOf(combo);
  int width = 0, height = 0;
  gtk_window_get_size(GTK_WINDOW(window), &width, &height);
  height = std::min(height, area.height);
  int top = y + box.height;
  // On an area from 0 to 1080, a box at y 1000 of height 30 with a 400 high list would reach 1430,
  // so the list opens at 600, above the box. Where it fits on neither side it is set against the
  // bottom of the area and may cover the box.
  if (top + height > area.y + area.height) top = y - height >= area.y ? y - height : area.y + area.height - height;
  // The inner max keeps the bounds in order when the list is wider than the area; it then starts
  // at the area's left edge.
  int left = std::clamp(x, area.x, std::max(area.x, area.x + area.width - width));
  gtk_window_move(GTK_WINDOW(window), left, top);
}

void OpenDropList(DropList* list) {
  GtkWidget* combo = GTK_WIDGET(list->combo);
  GtkTreeModel* model = gtk_combo_box_get_model(list->combo);
  int count = model ? gtk_tree_model_iter_n_children(model, nullptr) : 0;
  // A further request while the list is open changes nothing, so a signal that comes back here is
  // harmless to the open list.
  if (list->window) return;
  // With nothing to show or nowhere to place it, the button is let up so that it does not stay
  // pressed without a list.
  if (count == 0 || !gtk_widget_get_mapped(combo)) {
    ReleaseButton(list);
    return;
  }

  // A popup window is not framed or placed by the window manager, so PlaceDropList decides where
  // it goes.
  GtkWidget* window = gtk_window_new(GTK_WINDOW_POPUP);
  gtk_window_set_type_hint(GTK_WINDOW(window), GDK_WINDOW_TYPE_HINT_COMBO);
  gtk_window_set_screen(GTK_WINDOW(window), gtk_widget_get_screen(combo));
  if (GtkWidget* top = gtk_widget_get_toplevel(combo); GTK_IS_WINDOW(top)) {
    gtk_window_set_transient_for(GTK_WINDOW(window), GTK_WINDOW(top));
    // GTK's grabs work within a window group, so the list joins the group of the combo's window.
    gtk_window_group_add_window(gtk_window_get_group(GTK_WINDOW(top)), GTK_WINDOW(window));
  }
  GtkWidget* frame = gtk_frame_new(nullptr);
  gtk_frame_set_shadow_type(GTK_FRAME(frame), GTK_SHADOW_OUT);
  GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  GtkTreeView* view = NewRowView(model);
  gtk_container_add(GTK_CONTAINER(scrolled), GTK_WIDGET(view));
  gtk_container_add(GTK_CONTAINER(frame), scrolled);
  gtk_container_add(GTK_CONTAINER(window), frame);

  GdkRectangle area = AreaOf(combo);
  int row_height = RowHeight(view);
  // 500 entries on an area 1080 high with rows of 27 give min(500, 20, 39) = 20 rows; an area of
  // 300 gives 10. One row is held back for the frame, and at least one is shown.
  int rows = std::min({count, kMostRowsShown, std::max(1, area.height / row_height - 1)});
  gtk_scrolled_window_set_min_content_height(GTK_SCROLLED_WINDOW(scrolled), rows * row_height);
  gtk_widget_set_size_request(window, gtk_widget_get_allocated_width(combo), -1);

  int active = gtk_combo_box_get_active(list->combo);
  // With no active entry, -1, the cursor starts on row 0.
  GtkTreePath* current = gtk_tree_path_new_from_indices(std::max(0, active), -1);
  gtk_tree_view_set_cursor(view, current, nullptr, FALSE);
  gtk_tree_view_scroll_to_cell(view, current, nullptr, TRUE, 0.0f, 0.0f);
  gtk_tree_path_free(current);

  // Recorded before the signals and the grab, so that the handlers and the failure path below can
  // close this window.
  list->window = window;
  list->view = view;
  g_signal_connect(window, "key-press-event", G_CALLBACK(OnListKey), list);
  g_signal_connect(window, "button-press-event", G_CALLBACK(OnPressElsewhere), list);
  g_signal_connect(window, "grab-broken-event", G_CALLBACK(OnGrabBroken), list);
  g_signal_connect(view, "button-release-event", G_CALLBACK(OnRowReleased), list);
  g_signal_connect(view, "motion-notify-event", G_CALLBACK(OnPointerMoved), list);
  gtk_widget_realize(window);
  // Placed before it is shown so that it does not first appear elsewhere, then again once its real
  // size is known.
  PlaceDropList(window, combo);
  gtk_widget_show_all(window);
  PlaceDropList(window, combo);

  // Keys and presses come to the list while it is open, wherever they are.
  GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(window));
  // The grab needs a window that is already on the screen, so it follows the showing. Without it a
  // press elsewhere would not close the list, so a failed grab closes it at once.
  if (gdk_seat_grab(seat, gtk_widget_get_window(window), GDK_SEAT_CAPABILITY_ALL, TRUE, nullptr, nullptr, nullptr,
                    nullptr) != GDK_GRAB_SUCCESS) {
    CloseDropList(list);
    return;
  }
  list->grabbed = seat;
  // The seat grab brings input to the program; this one directs it to the list inside the program.
  gtk_grab_add(window);
  gtk_widget_grab_focus(GTK_WIDGET(view));
  if (list->button && !gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(list->button)))
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(list->button), TRUE);
}

// The click on the box's button and the keys that open the list all come
// here; the toolkit's own popup is never made.
void OnPopup(GtkComboBox* combo, gpointer data) {
  // The toolkit's own handler runs after the connected ones, so stopping the signal here keeps it
  // from running.
  g_signal_stop_emission_by_name(combo, "popup");
  OpenDropList(static_cast<DropList*>(data));
}

// A press on the box's button opens the toolkit's popup directly, not
// through the signal above: it is taken before the button sees it.
gboolean OnButtonEvent(GtkWidget*, GdkEvent* event, gpointer data) {
  if (event->type != GDK_BUTTON_PRESS && event->type != GDK_2BUTTON_PRESS && event->type != GDK_3BUTTON_PRESS)
    return FALSE;
  if (event->button.button != GDK_BUTTON_PRIMARY) return FALSE;
  auto* list = static_cast<DropList*>(data);
  // The second and third press of a fast series are swallowed as well, or the button would act on
  // them, but only a plain press opens the list.
  if (event->type == GDK_BUTTON_PRESS) {
    GtkWidget* combo = GTK_WIDGET(list->combo);
    // The button no longer sees the press, so the combo is given the focus here.
    if (gtk_widget_get_can_focus(combo) && !gtk_widget_has_focus(combo)) gtk_widget_grab_focus(combo);
    OpenDropList(list);
  }
  return TRUE;
}

gboolean OnPopdown(GtkComboBox*, gpointer data) {
  auto* list = static_cast<DropList*>(data);
  // Read first, because closing clears it; the answer tells the caller whether a list was open.
  bool open = list->window != nullptr;
  CloseDropList(list);
  return open ? TRUE : FALSE;
}

void OnComboGone(GtkWidget*, gpointer data) {
  auto* list = static_cast<DropList*>(data);
  // A combo that is hidden takes its open list along. The DropList stays, so it can open again
  // once the combo is shown.
  CloseDropList(list);
}

void OnComboDestroyed(GtkWidget*, gpointer data) {
  auto* list = static_cast<DropList*>(data);
  // Forgotten before closing, as the toggle may be gone by now and CloseDropList would otherwise
  // touch it.
  list->button = nullptr;
  CloseDropList(list);
}

DropList* DropListOf(wxWindow* combo) {
  return static_cast<DropList*>(g_object_get_data(G_OBJECT(combo->GetHandle()), kDropListKey));
}

}  // namespace

void UseOwnDropList(wxWindow* combo) {
  GtkWidget* widget = GTK_WIDGET(combo->GetHandle());
  // A second call for the same combo does nothing, so the signals are connected once.
  if (!GTK_IS_COMBO_BOX(widget) || DropListOf(combo)) return;
  auto* list = new DropList{GTK_COMBO_BOX(widget), FindToggle(widget)};
  // The combo frees the struct when it is finalised itself, after the destroy handler has closed
  // any open list.
  g_object_set_data_full(G_OBJECT(widget), kDropListKey, list, [](gpointer p) { delete static_cast<DropList*>(p); });
  g_signal_connect(widget, "popup", G_CALLBACK(OnPopup), list);
  g_signal_connect(widget, "popdown", G_CALLBACK(OnPopdown), list);
  // The general event signal comes before the one for presses, which is what lets OnButtonEvent
  // take a press first.
  if (list->button) g_signal_connect(list->button, "event", G_CALLBACK(OnButtonEvent), list);
  g_signal_connect(widget, "unmap", G_CALLBACK(OnComboGone), list);
  g_signal_connect(widget, "destroy", G_CALLBACK(OnComboDestroyed), list);
}

bool DropListShown(wxWindow* combo) {
  DropList* list = DropListOf(combo);
  // False as well for a combo that never got a list of its own.
  return list && list->window;
}

void WatchSameEntryPicks(wxWindow* combo, std::function<void(int)> picked) {
  // A new callback replaces the earlier one, which GObject then deletes.
  g_object_set_data_full(G_OBJECT(combo->GetHandle()), kSamePickKey, new std::function<void(int)>(std::move(picked)),
                         [](gpointer p) { delete static_cast<std::function<void(int)>*>(p); });
}

// --- List views ------------------------------------------------------------------

ModelListCtrl::ModelListCtrl(wxWindow* parent, const ListView& model, const wxPoint& pos, const wxSize& size,
                             long style)
    : wxListCtrl(parent, wxID_ANY, pos, size, style | wxLC_REPORT | wxLC_VIRTUAL), model_(&model) {
  // The last column follows the list's width.
  Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
    e.Skip();
    // Put off until the size change has been handled, so that the client width read is the new
    // one.
    CallAfter([this] { FillLastColumn(); });
  });
}

void ModelListCtrl::Detach() {
  // Cleared before the count is set, so that a row asked for meanwhile gets an empty answer.
  // Afterwards the sync methods return at once.
  model_ = nullptr;
  SetItemCount(0);
}

wxString ModelListCtrl::OnGetItemText(long item, long column) const {
  if (!model_) return {};
  return Wx(model_->ItemText(static_cast<int>(item), static_cast<int>(column)));
}

int ModelListCtrl::OnGetItemImage(long item) const {
  // The list may ask for a row the model has just removed, before SyncRows lowers the count. -1
  // means no image.
  if (!model_ || item < 0 || item >= model_->ItemCount() || model_->SmallImages().images.empty()) return -1;
  return model_->Item(static_cast<int>(item)).image;
}

int ModelListCtrl::OnGetItemColumnImage(long item, long column) const {
  return column == 0 ? OnGetItemImage(item) : -1;
}

// Rows hold no text here, so syncing means setting the count, redrawing what may have changed and
// copying the states of selection and focus.
void ModelListCtrl::SyncRows(bool full) {
  if (!model_) return;
  const ListView& model = *model_;
  using Kind = ListView::RowsChange::Kind;
  const ListView::RowsChange& change = model.LastRowsChange();
  const int shown = GetItemCount();
  const int count = model.ItemCount();
  // An update in place redraws its own rows and leaves selection and focus as they are.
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
  // When the last change does not explain the counts, everything from row 0 is redrawn and
  // compared.
  int from = follows ? change.index : 0;
  // With 1000 rows shown and 50 appended, only rows 1000 to 1049 are redrawn and the walk over the
  // states is skipped.
  if (follows && change.kind == Kind::Inserted && change.index == shown) {
    RefreshItems(from, count - 1);
    return;
  }
  // Removing the last 2 of 10 rows leaves from and count both at 8: no row is left to redraw, but
  // the space they held is.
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
    // Writing a state can send selection events, so only rows that differ are written.
    if (GetItemState(row, mask) != want) SetItemState(row, want, mask);
  }
  int ensured = model.LastEnsuredVisible();
  // Scrolls only when the model names another row than last time; otherwise each sync would undo
  // the user's own scrolling.
  if (ensured != ensured_ && ensured >= 0 && ensured < model.ItemCount()) EnsureVisible(ensured);
  ensured_ = ensured;
}

void ModelListCtrl::SyncColumns() {
  if (!model_) return;
  const ListView& model = *model_;
  // Count, text and alignment decide whether the columns are made anew. Widths are left out, since
  // they can be set on existing columns.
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
  // The last column is left to FillLastColumn, which may give it more than the model's width.
  for (int i = 0; i + 1 < model.ColumnCount(); ++i)
    if (GetColumnWidth(i) != model.Column(i).width) SetColumnWidth(i, model.Column(i).width);
  FillLastColumn();
}

void ModelListCtrl::FillLastColumn() {
  if (!model_) return;
  const ListView& model = *model_;
  int last = model.ColumnCount() - 1;
  // A size change can come before the columns are synced; the model's last index might then not
  // exist in the widget.
  if (last < 0 || GetColumnCount() != model.ColumnCount()) return;
  // The header ends at the list's right edge, as one column wide enough to
  // reach it: no empty stub after the last column. A program that made the
  // column wider keeps its width.
  int used = 0;
  for (int i = 0; i < last; ++i) used += GetColumnWidth(i);
  // With a client width of 400 and 220 used, a last column of 80 grows to 180. One the model sets
  // to 300 stays at 300 and runs past the edge.
  int width = std::max(model.Column(last).width, GetClientSize().x - used);
  if (GetColumnWidth(last) != width) SetColumnWidth(last, width);
}

}  // namespace platform::ui::wx
