// Text boxes and address edits.

#include <wx/textctrl.h>

#include <gtk/gtk.h>

#include "wx_control_adapter.h"
#include "wx_window_view.h"

namespace platform::ui::wx {

namespace {

// Carries text both ways: the text event hands what was typed to the model, and Show writes the
// model's text into the widget. It keeps no state of its own; everything lives in the ControlView.
class EditView final : public ControlAdapter {
 public:
  wxWindow* Create(WindowView& host, ControlView& view, wxPoint pos, wxSize size) const override {
    Control& control = *view.model;
    const auto& box = static_cast<const TextBox&>(control);
    long st = 0;
    if (control.HasStyle(style::kMultiLine)) st |= wxTE_MULTILINE;
    // Multi-line wins over a password character, so only single-line boxes are masked.
    if (box.PasswordChar() != 0 && !control.HasStyle(style::kMultiLine)) st |= wxTE_PASSWORD;
    auto* t = new wxTextCtrl(host.Client(), wxID_ANY, Wx(control.Text()), pos, size, st);
    if (!control.HasStyle(style::kMultiLine) && box.MaxLength() > 0)
      t->SetMaxLength(static_cast<unsigned long>(box.MaxLength()));
    // The purpose is a hint to input methods and does not filter letters. The type check is needed
    // because a multi-line box is not a GtkEntry.
    if (box.Numeric() && GTK_IS_ENTRY(t->GetHandle()))
      gtk_entry_set_input_purpose(GTK_ENTRY(t->GetHandle()), GTK_INPUT_PURPOSE_DIGITS);
    // The mask shows the program's own character ("*"), not GTK's dot.
    if ((st & wxTE_PASSWORD) && GTK_IS_ENTRY(t->GetHandle()))
      gtk_entry_set_invisible_char(GTK_ENTRY(t->GetHandle()), static_cast<gunichar>(box.PasswordChar()));
    return t;
  }

  void Show(WindowView&, ControlView& view, Property what) const override {
    Control& c = *view.model;
    auto* t = static_cast<wxTextCtrl*>(view.widget);
    switch (what) {
      case Property::Text:
        // Writing only on a difference keeps the caret where the user is typing, since a write
        // moves it to the end. ChangeValue sends no text event, so the handler in Bind is not
        // entered again from here.
        if (Utf8(t->GetValue()) != c.Text()) {
          t->ChangeValue(Wx(c.Text()));
          t->SetInsertionPointEnd();
        }
        break;
      case Property::Style: {
        const auto& box = static_cast<const TextBox&>(c);
        if (!c.HasStyle(style::kMultiLine) && box.MaxLength() > 0)
          t->SetMaxLength(static_cast<unsigned long>(box.MaxLength()));
        // Equal values mean the widget disagrees with the model, as editable is the opposite of
        // read-only.
        if (t->IsEditable() == box.ReadOnly()) t->SetEditable(!box.ReadOnly());
        if (GTK_IS_ENTRY(t->GetHandle())) {
          GtkEntry* entry = GTK_ENTRY(t->GetHandle());
          // Masking follows the model here, so a box can switch between plain and masked after it
          // was created.
          gtk_entry_set_visibility(entry, box.PasswordChar() == 0);
          if (box.PasswordChar() != 0) gtk_entry_set_invisible_char(entry, static_cast<gunichar>(box.PasswordChar()));
        }
        break;
      }
      default: break;
    }
  }

  void Bind(WindowView&, ControlView& view, const ControlInput& in) const override {
    wxWindow* w = view.widget;
    Control* c = view.model;
    ControlView* v = &view;
    auto input = in.input;
    auto show = in.show;
    Window* win = in.win;
    // The model gets the text first; showing it afterwards brings back whatever the model made of
    // it. The handler keeps the address of the ControlView, which must therefore stay in place
    // while the widget can send events.
    w->Bind(wxEVT_TEXT, [input, win, c, v, show](wxCommandEvent&) {
      input([&] { win->UserSetText(RefOf(*c), Utf8(static_cast<wxTextCtrl*>(v->widget)->GetValue())); });
      show(Property::Text);
    });
    w->Bind(wxEVT_KEY_DOWN, in.key_down);
    w->Bind(wxEVT_CHAR, in.typing);
  }
};

}  // namespace

const ControlAdapter& EditAdapter() { return TheAdapter<EditView>(); }

}  // namespace platform::ui::wx
