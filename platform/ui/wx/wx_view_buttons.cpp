// Command buttons, check boxes, option buttons and group boxes.

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/statbox.h>

#include "wx_control_adapter.h"
#include "wx_window_view.h"

namespace platform::ui::wx {

namespace {

// The hidden first member of a native option-button group, which is on while
// none of the group's own buttons is.
const char* const kNoneChosen = "none chosen";

wxRadioButton* NoneChosenOf(wxRadioButton* button) {
  const wxWindowList& siblings = button->GetParent()->GetChildren();
  for (auto node = siblings.Find(button); node; node = node->GetPrevious()) {
    auto* r = dynamic_cast<wxRadioButton*>(node->GetData());
    if (r && r->GetName() == kNoneChosen) return r;
  }
  return nullptr;
}

// A click on a check box or an option button: the model decides the value
// (and clears the group's other buttons).
void BindChoice(WindowView& host, ControlView& view, const ControlInput& in) {
  wxWindow* w = view.widget;
  Control* c = view.model;
  auto input = in.input;
  Window* win = in.win;
  auto handler = [&host, input, win, c](wxCommandEvent&) {
    input([&] {
      win->UserClick(RefOf(*c));
      if (!host.Alive()) return;
      // The model decides the value (and clears the group's other buttons).
      host.ShowOnEach(c->Kind(), Property::Checked);
    });
  };
  if (c->Kind() == ControlKind::CheckBox) {
    w->Bind(wxEVT_CHECKBOX, handler);
  } else {
    w->Bind(wxEVT_RADIOBUTTON, handler);
    w->Bind(wxEVT_LEFT_DCLICK, [input, win, c](wxMouseEvent& e) {
      e.Skip();
      input([&] { win->UserDoubleClick(RefOf(*c)); });
    });
  }
}

class CommandButtonView final : public ControlAdapter {
 public:
  wxWindow* Create(WindowView& host, ControlView& view, wxPoint pos, wxSize size) const override {
    Control& control = *view.model;
    wxWindow* w = new wxButton(host.Client(), wxID_ANY, Wx(control.Text()), pos, size);
    if (static_cast<const CommandButton&>(control).IsDefault()) static_cast<wxButton*>(w)->SetDefault();
    return w;
  }
  bool FitsCaption(const ControlView&) const override { return true; }
  void Bind(WindowView&, ControlView& view, const ControlInput& in) const override {
    auto input = in.input;
    Window* win = in.win;
    Control* c = view.model;
    view.widget->Bind(wxEVT_BUTTON, [input, win, c](wxCommandEvent&) { input([&] { win->UserClick(RefOf(*c)); }); });
  }
};

class CheckBoxView final : public ControlAdapter {
 public:
  wxWindow* Create(WindowView& host, ControlView& view, wxPoint pos, wxSize size) const override {
    Control& control = *view.model;
    return new wxCheckBox(host.Client(), wxID_ANY, Wx(control.Text()), pos, size,
                          control.HasStyle(style::kThreeState) ? wxCHK_3STATE | wxCHK_ALLOW_3RD_STATE_FOR_USER : 0);
  }
  void Show(WindowView& host, ControlView& view, Property what) const override {
    if (what != Property::Checked) return ControlAdapter::Show(host, view, what);
    if (auto* cb = dynamic_cast<wxCheckBox*>(view.widget)) {
      int v = static_cast<CheckBox&>(*view.model).Value();
      wxCheckBoxState state = v == 1 ? wxCHK_CHECKED : v == 2 && cb->Is3State() ? wxCHK_UNDETERMINED : wxCHK_UNCHECKED;
      if (cb->Get3StateValue() != state) cb->Set3StateValue(state);
    }
  }
  bool FitsCaption(const ControlView&) const override { return true; }
  bool TakesWindowBackground() const override { return true; }
  void Bind(WindowView& host, ControlView& view, const ControlInput& in) const override { BindChoice(host, view, in); }
};

class RadioButtonView final : public ControlAdapter {
 public:
  wxWindow* Create(WindowView& host, ControlView& view, wxPoint pos, wxSize size) const override {
    Control& control = *view.model;
    wxWindow* client = host.Client();
    // The model decides the groups; the native group starts at the
    // model group's first member, so that the buttons agree on screen.
    auto members = static_cast<RadioButton&>(control).GroupMembers();
    bool leader = members.empty() || members.front() == &control;
    if (leader) {
      // A native group always has one button on; a hidden first member is
      // on while the model has none of the group's buttons chosen.
      auto* none = new wxRadioButton(client, wxID_ANY, wxString(), pos, wxSize(1, 1), wxRB_GROUP, wxDefaultValidator,
                                     kNoneChosen);
      none->Hide();
    }
    return new wxRadioButton(client, wxID_ANY, Wx(control.Text()), pos, size);
  }
  void Show(WindowView& host, ControlView& view, Property what) const override {
    if (what != Property::Checked) return ControlAdapter::Show(host, view, what);
    if (auto* rb = dynamic_cast<wxRadioButton*>(view.widget)) {
      bool v = static_cast<RadioButton&>(*view.model).Value();
      if (rb->GetValue() != v) {
        if (wxRadioButton* none = v ? rb : NoneChosenOf(rb)) none->SetValue(true);
      }
    }
  }
  bool FitsCaption(const ControlView&) const override { return true; }
  bool TakesWindowBackground() const override { return true; }
  void Bind(WindowView& host, ControlView& view, const ControlInput& in) const override { BindChoice(host, view, in); }
};

class GroupBoxView final : public ControlAdapter {
 public:
  wxWindow* Create(WindowView& host, ControlView& view, wxPoint pos, wxSize size) const override {
    return new wxStaticBox(host.Client(), wxID_ANY, Wx(view.model->Text()), pos, size);
  }
};

}  // namespace

const ControlAdapter& CommandButtonAdapter() { return TheAdapter<CommandButtonView>(); }
const ControlAdapter& CheckBoxAdapter() { return TheAdapter<CheckBoxView>(); }
const ControlAdapter& RadioButtonAdapter() { return TheAdapter<RadioButtonView>(); }
const ControlAdapter& GroupBoxAdapter() { return TheAdapter<GroupBoxView>(); }

}  // namespace platform::ui::wx
