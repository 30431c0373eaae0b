// Drop-downs, list boxes and list views.

#include <algorithm>
#include <optional>

#include <wx/app.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>

#include <gtk/gtk.h>

#include "platform/ui/listview.h"
#include "wx_control_adapter.h"
#include "wx_lists.h"
#include "wx_pictures.h"
#include "wx_window_view.h"

namespace platform::ui::wx {

namespace {

// The entries of a drop-down or a list box, and which one is chosen.
void ShowEntries(ControlView& view, Property what) {
  // Only the four list properties do anything here. Items goes through SyncEntries first, because
  // the choice refers to entries by index and needs them in place; the other three reapply the
  // choice alone. A model that is not a ListControl is left untouched.
  Control& c = *view.model;
  wxWindow* w = view.widget;
  switch (what) {
    case Property::Items:
    case Property::Selection:
    case Property::Columns:
    case Property::ImageList:
      if (auto* lc = dynamic_cast<ListControl*>(&c)) {
        if (what == Property::Items) SyncEntries(w, *lc, view.full_sync);
        SyncChoice(w, *lc);
      }
      break;
    default: break;
  }
}

// One model kind, two widgets: a plain drop-down list becomes a wxChoice, one with an edit field a
// wxComboBox. The later methods tell them apart by casting the widget, not by asking the model
// again. The adapter has no fields of its own; what it must remember, such as the closed height,
// is in the ControlView.
class ComboBoxView final : public ControlAdapter {
 public:
  wxWindow* Create(WindowView& host, ControlView& view, wxPoint pos, wxSize size) const override {
    Control& control = *view.model;
    wxWindow* client = host.Client();
    const std::string& text = control.Text();
    wxWindow* w = nullptr;
    const auto& combo = static_cast<const ComboBox&>(control);
    if (combo.IsDropDownList()) {
      w = new wxChoice(client, wxID_ANY, pos, size);
      // The box is as wide as the form says, whatever its entries: it need
      // not measure every entry (seconds for a long list) whenever it lays out.
      if (GtkWidget* shown = gtk_bin_get_child(GTK_BIN(w->GetHandle())); shown && GTK_IS_CELL_VIEW(shown))
        gtk_cell_view_set_fit_model(GTK_CELL_VIEW(shown), FALSE);
    } else {
      auto* edit = new wxComboBox(client, wxID_ANY, Wx(text), pos, size, 0, nullptr, wxCB_DROPDOWN);
      // The limit counts for the edit field only; in wx a length of 0 means no limit.
      edit->SetMaxLength(static_cast<unsigned long>(combo.MaxLength()));
      w = edit;
    }
    return w;
  }

  void Show(WindowView&, ControlView& view, Property what) const override {
    Control& c = *view.model;
    wxWindow* w = view.widget;
    switch (what) {
      case Property::Text:
        // The comparison protects the caret. The text handler in Bind asks for Property::Text
        // after every accepted keystroke; writing back an equal text would throw the caret to the
        // end while the user types in the middle. ChangeValue is used because, unlike SetValue, it
        // raises no text event and so cannot call that handler again.
        if (auto* cb = dynamic_cast<wxComboBox*>(w); cb && Utf8(cb->GetValue()) != c.Text()) {
          cb->ChangeValue(Wx(c.Text()));
          cb->SetInsertionPointEnd();
        }
        break;
      case Property::Style:
        if (auto* edit = dynamic_cast<wxComboBox*>(w))
          edit->SetMaxLength(static_cast<unsigned long>(static_cast<const ComboBox&>(c).MaxLength()));
        break;
      default: ShowEntries(view, what); break;
    }
  }

  void Place(WindowView&, ControlView& view, Rect& r) const override {
    // A drop-down's height in the template includes its dropped list; closed,
    // it is as high as its text needs, at the template's top. A hidden widget
    // needs no room at all, so it is measured as it will show.
    if (view.closed_height == 0) {
      // Measured once: 0 in closed_height means not measured yet, and every later call reuses the
      // stored height.
      GtkWidget* combo = view.widget->GetHandle();
      const bool hidden = !gtk_widget_get_visible(combo);
      if (hidden) gtk_widget_set_visible(combo, TRUE);
      gint minimum = 0, natural = 0;
      gtk_widget_get_preferred_height(combo, &minimum, &natural);
      if (hidden) gtk_widget_set_visible(combo, FALSE);
      // With a minimum of 30 and a natural height of 34, a template rectangle 200 high becomes 34
      // high. Left, top and width stay as they came.
      view.closed_height = std::max(minimum, natural);
    }
    r.height = view.closed_height;
  }

  void Bind(WindowView&, ControlView& view, const ControlInput& in) const override {
    wxWindow* w = view.widget;
    Control* c = view.model;
    ControlView* v = &view;
    // The handlers capture copies of these, so they do not depend on the ControlInput outliving
    // this call. The model, the window and the ControlView are captured as plain pointers and must
    // outlive the handlers' use of them.
    auto input = in.input;
    auto show = in.show;
    auto key_down = in.key_down;
    auto typing = in.typing;
    Window* win = in.win;
    // GTK signals a change only when the active entry becomes another one, so picking the entry
    // that is already chosen would go unheard. This callback reports such a pick just like an
    // ordinary selection, for both kinds of widget.
    auto picked_again = [input, win, c, show](int index) {
      input([&] { win->UserSelect(RefOf(*c), index); });
      show(Property::Selection);
    };
    if (auto* edit = dynamic_cast<wxComboBox*>(w)) {
      edit->Bind(wxEVT_COMBOBOX, [input, win, c, show](wxCommandEvent& e) {
        // Typing takes the list's choice away and reports -1 here: the
        // text event says what was typed.
        if (e.GetSelection() < 0) return;
        // The inner lambda refers to the event by reference, so input has to run it before this
        // handler returns. The show afterwards puts the box on whatever the model holds once the
        // program has reacted.
        input([&] { win->UserSelect(RefOf(*c), e.GetSelection()); });
        show(Property::Selection);
      });
      edit->Bind(wxEVT_TEXT, [input, win, c, v, show](wxCommandEvent&) {
        auto* combo = static_cast<wxComboBox*>(v->widget);
        std::string text = Utf8(combo->GetValue());
        // A pick writes the entry's text into the edit first; the pick
        // itself follows as the selection event.
        int active = ActiveEntry(combo);
        // Picking "Red" makes its entry active with the same text in the edit, so nothing is
        // reported here. Typing "Re" leaves no active entry with that text, and the model is told.
        if (active >= 0 && EntryText(combo, active) == text) return;
        input([&] { win->UserSetText(RefOf(*c), text); });
        show(Property::Text);
      });
      // Key and character handlers go to the editable box only; the plain drop-down has no text to
      // type into.
      edit->Bind(wxEVT_KEY_DOWN, key_down);
      edit->Bind(wxEVT_CHAR, typing);
    } else {
      // wxComboBox derives from wxChoice here: the drop-down list is tested second.
      w->Bind(wxEVT_CHOICE, [input, win, c, show](wxCommandEvent& e) {
        input([&] { win->UserSelect(RefOf(*c), e.GetSelection()); });
        show(Property::Selection);
      });
    }
    UseOwnDropList(w);
    WatchSameEntryPicks(w, picked_again);
  }
};

class ListBoxView final : public ControlAdapter {
 public:
  wxWindow* Create(WindowView& host, ControlView&, wxPoint pos, wxSize size) const override {
    auto* box = new wxListBox(host.Client(), wxID_ANY, pos, size);
    UseRowsOfOneHeight(box);
    return box;
  }

  void Show(WindowView& host, ControlView& view, Property what) const override {
    // Text is left to the base class. ShowEntries takes the rest and ignores what does not concern
    // entries or the choice.
    if (what == Property::Text) return ControlAdapter::Show(host, view, what);
    ShowEntries(view, what);
  }

  void Bind(WindowView&, ControlView& view, const ControlInput& in) const override {
    wxWindow* w = view.widget;
    Control* c = view.model;
    auto input = in.input;
    auto show = in.show;
    Window* win = in.win;
    w->Bind(wxEVT_LISTBOX, [input, win, c, show](wxCommandEvent& e) {
      input([&] { win->UserSelect(RefOf(*c), e.GetSelection()); });
      show(Property::Selection);
    });
    // A double click is only passed on with its index; no show follows, unlike after a selection.
    w->Bind(wxEVT_LISTBOX_DCLICK,
            [input, win, c](wxCommandEvent& e) { input([&] { win->UserDoubleClick(RefOf(*c), e.GetSelection()); }); });
  }
};

// The widget is built around the model's ListView, and Show has it synchronise columns, rows or
// states when one of them changes. User actions travel the other way, as item indexes handed to
// the window. Label editing can start from either side, so the model's IsEditingLabel tells the
// two cases apart.
class ListViewView final : public ControlAdapter {
 public:
  wxWindow* Create(WindowView& host, ControlView& view, wxPoint pos, wxSize size) const override {
    Control& control = *view.model;
    // The flags add up: editable labels with single selection give a sunken border plus
    // wxLC_EDIT_LABELS and wxLC_SINGLE_SEL. They are read from the model only here, when the
    // widget is made.
    long st = wxBORDER_SUNKEN;
    if (control.HasStyle(style::kEditLabels)) st |= wxLC_EDIT_LABELS;
    if (control.HasStyle(style::kSingleSel)) st |= wxLC_SINGLE_SEL;
    if (control.HasStyle(style::kNoColumnHeader)) st |= wxLC_NO_HEADER;
    return new ModelListCtrl(host.Client(), static_cast<const ListView&>(control), pos, size, st);
  }

  void Show(WindowView& host, ControlView& view, Property what) const override {
    switch (what) {
      case Property::Items:
      case Property::Selection:
      case Property::Columns:
      case Property::ImageList: ShowRows(view, what); break;
      case Property::LabelEdit: {
        auto& list = static_cast<ListView&>(*view.model);
        if (list.IsEditingLabel()) {
          // EditLabel raises the begin-edit event, which the handler in Bind lets pass because the
          // model is already editing. That handler then sets no limit, so it is set here. The
          // result is null when no edit field was opened.
          wxTextCtrl* edit = static_cast<wxListCtrl*>(view.widget)->EditLabel(list.EditingItem());
          if (edit) edit->SetMaxLength(static_cast<unsigned long>(list.LabelEditLimit()));
        }
        break;
      }
      default: ControlAdapter::Show(host, view, what); break;
    }
  }

  void Bind(WindowView&, ControlView& view, const ControlInput& in) const override {
    Control* c = view.model;
    ControlView* v = &view;
    auto input = in.input;
    auto guard = in.guard;
    auto alive = in.alive;
    auto live = in.live;
    Window* win = in.win;
    auto* list = static_cast<wxListCtrl*>(view.widget);
    list->Bind(wxEVT_LIST_ITEM_SELECTED, [input, win, c](wxListEvent& e) {
      input([&] { win->UserSelect(RefOf(*c), static_cast<int>(e.GetIndex())); });
    });
    list->Bind(wxEVT_LIST_ITEM_ACTIVATED, [input, win, c](wxListEvent& e) {
      input([&] { win->UserDoubleClick(RefOf(*c), static_cast<int>(e.GetIndex())); });
    });
    list->Bind(wxEVT_LIST_ITEM_RIGHT_CLICK, [input, win, c](wxListEvent& e) {
      input([&] {
        // The window gets the pointer's place on the screen, not the position inside the list that
        // the event carries.
        wxPoint p = wxGetMousePosition();
        win->UserRightClick(RefOf(*c), {p.x, p.y}, static_cast<int>(e.GetIndex()));
      });
    });
    list->Bind(wxEVT_LIST_BEGIN_LABEL_EDIT, [guard, win, c, v, alive, live](wxListEvent& e) {
      // The flags are read before v and lv are touched, since those may no longer exist once a
      // flag is down. Keep that order in the condition below.
      auto* lv = static_cast<ListView*>(c);
      // An edit the program started (EditLabel) has already been allowed.
      if (!*alive || !*live || v->syncing || lv->IsEditingLabel()) return;
      // The veto works only while the event is being handled, so the program's answer is needed at
      // once. When guard refuses, the window is not asked at all.
      if (!guard() || !win->UserBeginLabelEdit(RefOf(*c), static_cast<int>(e.GetIndex()))) {
        e.Veto();
        return;
      }
      // The edit field exists once this event is over; the handler set its limit.
      wxTheApp->CallAfter([alive, live, v, lv] {
        // This runs later from the event loop, when the window may be gone or the edit already
        // over, so everything is checked again.
        if (!*alive || !*live || !v->widget || !lv->IsEditingLabel()) return;
        if (wxTextCtrl* edit = static_cast<wxListCtrl*>(v->widget)->GetEditControl())
          edit->SetMaxLength(static_cast<unsigned long>(lv->LabelEditLimit()));
      });
    });
    list->Bind(wxEVT_LIST_END_LABEL_EDIT, [alive, live, win, c, v](wxListEvent& e) {
      if (!*alive || !*live) return;
      std::optional<std::string> text;
      // A cancelled edit passes no text at all, which differs from an empty string: that one means
      // the user cleared the label.
      if (!e.IsEditCancelled()) text = Utf8(e.GetLabel());
      win->UserEndLabelEdit(RefOf(*c), text);
      RunPresses(win);
      // The model's rows are what the list shows, whatever the edit left.
      e.Veto();
      // Repainting waits until the event is over and the edit field has been dealt with. The flags
      // are tested again because the program's handler has run in between.
      wxTheApp->CallAfter([alive, live, v] {
        if (*alive && *live && v->widget) v->widget->Refresh();
      });
    });
    list->Bind(wxEVT_LIST_BEGIN_DRAG, [input, win, c](wxListEvent& e) {
      input([&] {
        wxPoint p = wxGetMousePosition();
        win->UserBeginDrag(RefOf(*c), static_cast<int>(e.GetIndex()), {p.x, p.y});
      });
    });
  }

  void Retire(ControlView& view) const override {
    // The control was given the model in Create and is detached from it here. A null widget comes
    // out of the cast as null and is skipped.
    if (auto* list = dynamic_cast<ModelListCtrl*>(view.widget)) list->Detach();
  }

 private:
  static void ShowRows(ControlView& view, Property what) {
    auto* list = static_cast<ModelListCtrl*>(view.widget);
    const auto& model = static_cast<const ListView&>(*view.model);
    // While this is set, the begin-edit handler ignores events that the synchronising itself
    // causes. Each case leaves by break so that the flag is cleared below; a return inside the
    // switch would leave it set and the user's label edits would no longer be put to the program.
    view.syncing = true;
    switch (what) {
      case Property::ImageList: {
        const ImageList& small = model.SmallImages();
        // An empty set of pictures leaves the control with the image list it already has.
        if (small.images.empty()) break;
        view.images = std::make_unique<wxImageList>(small.width, small.height, true);
        // Added in the model's order, so that a picture's index in the model is also its index in
        // the control.
        for (const Image& image : small.images) view.images->Add(ListIcon(image, small.width, small.height));
        // SetImageList does not take ownership, unlike AssignImageList: view.images has to live as
        // long as the control uses the list.
        list->SetImageList(view.images.get(), wxIMAGE_LIST_SMALL);
        list->Refresh();
        break;
      }
      case Property::Columns: list->SyncColumns(); break;
      case Property::Items: list->SyncRows(view.full_sync); break;
      case Property::Selection: list->SyncStates(); break;
      default: break;
    }
    view.syncing = false;
  }
};

}  // namespace

// The adapters carry no per-control data, so one object can serve any number of controls.
const ControlAdapter& ComboBoxAdapter() { return TheAdapter<ComboBoxView>(); }
const ControlAdapter& ListBoxAdapter() { return TheAdapter<ListBoxView>(); }
const ControlAdapter& ListViewAdapter() { return TheAdapter<ListViewView>(); }

}  // namespace platform::ui::wx
