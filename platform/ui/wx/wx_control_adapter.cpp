/*
 * Maps each control kind to the adapter that serves it and supplies the behaviour an adapter
 * inherits when it overrides nothing. Adapters keep no state, so whatever belongs to one control
 * travels in the ControlView argument. The helpers after the table form a control's reference, run
 * presses queued on a sheet and turn modifier keys into the model's mask.
 */
#include "wx_control_adapter.h"

#include <wx/window.h>

#include "platform/ui/sheet.h"
#include "wx_window_view.h"

namespace platform::ui::wx {

void ControlAdapter::Show(WindowView& host, ControlView& view, Property what) const {
  if (what != Property::Text) return;
  wxWindow* w = view.widget;
  // Comparing first spares the label write and the refit of the caption when the widget shows the
  // text already.
  if (Utf8(w->GetLabel()) != view.model->Text()) {
    w->SetLabel(Wx(view.model->Text()));
    host.FitCaption(view);
  }
}

void ControlAdapter::Place(WindowView&, ControlView&, Rect&) const {}

bool ControlAdapter::FitsCaption(const ControlView&) const { return false; }

bool ControlAdapter::TakesWindowBackground() const { return false; }

void ControlAdapter::Bind(WindowView&, ControlView&, const ControlInput&) const {}

bool ControlAdapter::NeedsNewWidget(const ControlView&, Property) const { return false; }

void ControlAdapter::Retire(ControlView&) const {}

const ControlAdapter& AdapterFor(ControlKind kind) {
  switch (kind) {
    case ControlKind::Label: return LabelAdapter();
    case ControlKind::GroupBox: return GroupBoxAdapter();
    case ControlKind::TextBox:
    case ControlKind::IpAddress: return EditAdapter();
    case ControlKind::ComboBox: return ComboBoxAdapter();
    case ControlKind::ListBox: return ListBoxAdapter();
    case ControlKind::ListView: return ListViewAdapter();
    case ControlKind::CheckBox: return CheckBoxAdapter();
    case ControlKind::RadioButton: return RadioButtonAdapter();
    case ControlKind::CommandButton: return CommandButtonAdapter();
    case ControlKind::PictureButton:
    case ControlKind::StaticPicture: return PictureAdapter();
    case ControlKind::Line: return LineAdapter();
    case ControlKind::ProgressBar: return ProgressBarAdapter();
    case ControlKind::Animation: return AnimationAdapter();
    case ControlKind::Timer: return TimerAdapter();
    case ControlKind::WebBrowser: return WebBrowserAdapter();
    case ControlKind::ActiveXSite: return SiteAdapter();
  }
  // Reached by a kind that no case names: it is treated like a timer, which has no widget.
  return TimerAdapter();
}

Ref RefOf(const Control& c) {
  // An index from 0 up is added to the name and a negative one leaves the name alone. The id
  // serves only a control without a name.
  if (!c.Name().empty()) return c.Index() >= 0 ? Ref(c.Name(), c.Index()) : Ref(c.Name());
  return Ref(c.Id());
}

void RunPresses(Window* win) {
  // The queue belongs to the sheet, so a page hands over to the sheet it sits in. For other
  // windows nothing runs.
  if (auto* page = dynamic_cast<Page*>(win); page && page->Sheet()) {
    page->Sheet()->RunPendingPresses();
  } else if (auto* sheet = dynamic_cast<PropertySheet*>(win)) {
    sheet->RunPendingPresses();
  }
}

bool Notifies(const Control& c) { return c.Parent().FormsEvents() || c.HasStyle(style::kNotify); }

int ShiftState(const wxKeyboardState& k) {
  // The raw state is the physical Ctrl key on each platform. Shift with Alt gives kShiftMask |
  // kAltMask.
  return (k.ShiftDown() ? kShiftMask : 0) | (k.RawControlDown() ? kCtrlMask : 0) | (k.AltDown() ? kAltMask : 0);
}

}  // namespace platform::ui::wx
