#pragma once
// How a window view shows one kind of control: each family of kinds (buttons
// and boxes, edits, lists and drop-downs, labels and pictures, hosted views)
// has an adapter that makes the native widget, shows the properties of the
// kind's own and binds the user's input. What every control has (place,
// font, colours, focus, tooltip) the view shows itself.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <wx/event.h>
#include <wx/string.h>
#include <wx/gdicmn.h>
#include <wx/imaglist.h>
#include <wx/timer.h>

#include "platform/ui/browser.h"
#include "platform/ui/window.h"

class wxWindow;

namespace platform::ui::wx {

class ControlAdapter;
class WebBrowserView;
class WindowView;

// The widget of one control and what its view keeps about it.
struct ControlView {
  Control* model = nullptr;
  const ControlAdapter* adapter = nullptr;
  wxWindow* widget = nullptr;
  std::unique_ptr<WebBrowserView> browser;
  std::unique_ptr<BrowserEngine> engine;
  std::unique_ptr<wxTimer> timer;
  std::unique_ptr<wxImageList> images;
  std::uint64_t timer_generation = 0;
  int frame = 0;
  // Set while the backend writes the widget, so that its own change events
  // are not taken for the user's input.
  bool syncing = false;
  // Set while a new widget takes the model's whole state.
  bool full_sync = false;
  // A closed drop-down's height; measured once, since measuring looks at
  // every entry of the list.
  int closed_height = 0;
  // False once the control is gone (its widget goes a little later).
  std::shared_ptr<bool> live = std::make_shared<bool>(true);
  // An edit's caret is at the end of the model's text, nothing selected, as
  // the latest key went down.
  bool typing_at_end = false;
  // Line ends relative to the widget.
  wxPoint line_from, line_to;
};

// What the view hands an adapter to bind a widget's input with.
struct ControlInput {
  std::shared_ptr<bool> alive;  // the model window's
  std::shared_ptr<bool> live;   // the control's
  Window* win = nullptr;
  // The window and the control still live and the event is not the backend's own write.
  std::function<bool()> guard;
  // Runs `take` when guard() holds, then the button presses a sheet queued.
  std::function<void(const std::function<void()>& take)> input;
  // After the model took (or refused) the input, the widget shows the model.
  std::function<void(Property)> show;
  // An edit's keys: where the caret is as a key goes down, and the
  // characters typed at the end of the text.
  std::function<void(wxKeyEvent&)> key_down;
  std::function<void(wxKeyEvent&)> typing;
};

class ControlAdapter {
 public:
  virtual ~ControlAdapter() = default;
  // The widget that shows `view.model` in the host's client area, at `pos`
  // and `size` (null for a control that shows nothing).
  virtual wxWindow* Create(WindowView& host, ControlView& view, wxPoint pos, wxSize size) const = 0;
  // Shows a changed property of the kind's own (its text, entries, value,
  // style ...); the widget is not null and the view has set `syncing`. The
  // default shows a changed text as the widget's caption.
  virtual void Show(WindowView& host, ControlView& view, Property what) const;
  // Where the widget goes: the control's rectangle in pixels, which the
  // adapter may change.
  virtual void Place(WindowView& host, ControlView& view, Rect& pixels) const;
  // A caption that would be cut at the widget's edge is set a little smaller.
  virtual bool FitsCaption(const ControlView& view) const;
  // Shows the window's background colour when it has none of its own.
  virtual bool TakesWindowBackground() const;
  // Binds the widget's own input (the view binds the focus).
  virtual void Bind(WindowView& host, ControlView& view, const ControlInput& in) const;
  // A change the widget cannot show: the view makes the control a new one.
  virtual bool NeedsNewWidget(const ControlView& view, Property what) const;
  // The control is going: its widget no longer reads the model.
  virtual void Retire(ControlView& view) const;
};

// The adapter of a control kind.
const ControlAdapter& AdapterFor(ControlKind kind);

// Adapters keep no state of their own: one of each serves every view.
template <class Adapter>
const ControlAdapter& TheAdapter() {
  static const Adapter adapter;
  return adapter;
}

// The adapters of the families, each in a file of its own.
const ControlAdapter& CommandButtonAdapter();
const ControlAdapter& CheckBoxAdapter();
const ControlAdapter& RadioButtonAdapter();  // option buttons
const ControlAdapter& GroupBoxAdapter();
const ControlAdapter& EditAdapter();         // text boxes and address edits
const ControlAdapter& ComboBoxAdapter();     // drop-downs
const ControlAdapter& ListBoxAdapter();      // list boxes
const ControlAdapter& ListViewAdapter();     // list views
const ControlAdapter& LabelAdapter();        // labels
const ControlAdapter& PictureAdapter();      // picture buttons and static pictures
const ControlAdapter& LineAdapter();         // lines
const ControlAdapter& AnimationAdapter();    // animations
const ControlAdapter& ProgressBarAdapter();  // progress bars
const ControlAdapter& WebBrowserAdapter();   // the web view
const ControlAdapter& SiteAdapter();         // hosted in-process controls
const ControlAdapter& TimerAdapter();        // timers, which have no widget

// The mouse over a static picture or a hosted control.
void BindPictureMouse(ControlView& view, const ControlInput& in);

// Shared by the view and its adapters.
inline std::string Utf8(const wxString& s) { return std::string(s.utf8_str()); }
inline wxString Wx(const std::string& s) { return wxString::FromUTF8(s); }
Ref RefOf(const Control& c);
// Buttons a handler pressed on a sheet act once the input that ran the
// handler is done, whichever control took it.
void RunPresses(Window* win);
// Statics of dialogs report the mouse only when they ask to; a form's
// labels and pictures always do.
bool Notifies(const Control& c);
int ShiftState(const wxKeyboardState& k);

}  // namespace platform::ui::wx
