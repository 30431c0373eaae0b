#pragma once
// Windows: forms, modal and modeless dialogs (and, in sheet.h, property sheets,
// wizards and their pages). A window is made from a WindowSpec (its control
// table and design settings); the program's presenter then attaches handlers
// by control name or id, named as the program names them:
//
//   Window frm(FrmPWSpec());                      // the table is data
//   frm.OnClick("CmdPWOK", [&] { CheckPW(); });    // CmdPWOK_Click
//   frm.On(Event::KeyDown, "TextPW", [&](EventArgs& e) { if (e.key == 13) CheckPW(); });
//   frm.RunModal();
//
// Code changes the model (Get<TextBox>("TextPW").SetText("")), and the window's
// observer, the backend, shows it. User input goes the other way: a backend (or
// the headless host's scripted user) calls the User... members, which update
// the model with the old runtime's rules and then call the handlers:
//   - a disabled or hidden control, or a window under a running modal window,
//     takes no input (the call returns false);
//   - a click on a control that takes the focus moves the focus first, so the
//     LostFocus of the text box that had it runs before the Click;
//   - Enter clicks the default button, Esc the cancel button; in a dialog
//     without such buttons Enter is the IDOK command and Esc the IDCANCEL
//     command, whose default action ends the dialog with that result;
//   - accelerators are translated before the focused control sees a key,
//     except while a label edit runs or the accelerator filter says no.
//
// All of a window's members are used on the thread that runs it, except
// Target() and its PostTarget, which any thread may use.

#include <any>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/browser.h"
#include "platform/ui/constants.h"
#include "platform/ui/control.h"
#include "platform/ui/geometry.h"
#include "platform/ui/listview.h"
#include "platform/ui/menu.h"

namespace platform::ui {

class Backend;

enum class WindowKind {
  Form,           // forms runtime: twips, forms event family
  Dialog,         // class library dialog: dialog units, dialogs event family
  PropertySheet,  // sheet.h
  Wizard,         // sheet.h, a property sheet in wizard mode
  Page,           // a property page of a sheet (dialog units)
};

enum class WindowState { Normal, Minimized, Maximized };

struct WindowSpec {
  WindowKind kind = WindowKind::Dialog;
  std::string name{};  // "FrmPW", "CSetupDlg": how scripts and logs name the window
  int templateId = 0;  // dialog template number (194); 0 for forms
  std::string caption{};
  Size clientSize{};                 // in `units`
  Units units = Units::DialogUnits;  // forms: Twips
  std::vector<ControlSpec> controls{};
  Color backColor = kDefaultColor;
  Font font{};  // the window's font (controls with an empty font use it)
  bool sizable = false;
  bool minimizeBox = false;
  bool maximizeBox = false;
  bool closeBox = true;
  bool centered = true;  // centred on the owner (or the screen) when shown
  WindowState initialState = WindowState::Normal;
  Image icon{};
};

// Events of controls and windows. Arguments in EventArgs; which fields are set
// is said at each event.
enum class Event {
  // Controls
  Click,       // args.index: array index (or -1)
  DblClick,    // args.item for lists
  RightClick,  // args.item, args.screen
  GotFocus,
  LostFocus,
  Change,     // text changed (by the user or by code)
  SelChange,  // list box / combo (dialogs: user only), list view (always)
  KeyDown,    // args.key, args.shift; set args.key = 0 to swallow the key
  KeyPress,   // args.ch; set args.ch = 0 to drop the character
  MouseDown,  // args.button, args.shift, args.point (pixels in the control or client area)
  MouseUp,
  MouseMove,
  HitTest,         // list view: args.screen, reported before every mouse action
  BeginLabelEdit,  // list view, listview.h
  EndLabelEdit,
  BeginDrag,
  Timer,  // timer control ticked
  // Web browser (browser.h)
  BeforeNavigate,
  NavigateComplete,
  NewWindow,
  CommandStateChange,
  TitleChange,
  ProgressChange,
  DocumentComplete,
  // Windows (no control)
  Create,  // before anything is shown; set args.cancel to fail the creation (run returns -1)
  Load,    // forms' Form_Load / dialogs' OnInitDialog
  Activate,
  Resize,       // client size changed (WindowState changes too)
  QueryUnload,  // forms: args.value = 0 close box, 1 code; args.cancel keeps the window
  Unload,       // forms: args.cancel keeps the window
  Close,        // the close box or system menu Close; a handler replaces the default
  Command,      // a menu item, accelerator or button without its own handler: args.id
  Destroy,
};

const char* EventName(Event e);

struct EventArgs {
  Window& window;
  Control* control = nullptr;  // null for window events
  Event event = Event::Click;
  int id = 0;      // control id or command id
  int index = -1;  // array index of the control
  int item = -1;   // list row
  int key = 0;
  int shift = 0;
  char32_t ch = 0;
  int button = 0;
  Point point{};   // pixels, relative to the control (window events: client area)
  Point screen{};  // pixels on the screen
  std::optional<std::string> text{};
  long value = 0;
  long value2 = 0;
  bool flag = false;
  bool cancel = false;  // out
};

using Handler = std::function<void(EventArgs&)>;

// A message posted to a window: the old message number and parameters, and
// anything a poster wants to hand over safely (a text, a struct) in `payload`.
struct Message {
  unsigned id = 0;
  std::uintptr_t wParam = 0;
  std::intptr_t lParam = 0;
  std::any payload{};
};
// The handler's result is the message's result (ignored for posted messages).
using MessageHandler = std::function<std::intptr_t(const Message&)>;

// Where a worker posts to a window. Copyable, usable from any thread, and
// outlives the window: a post after the window closed is dropped and returns
// false, as PostMessage fails for a destroyed window.
class PostTarget {
 public:
  PostTarget() = default;
  bool Post(Message m) const;
  bool Post(unsigned id, std::uintptr_t wParam = 0, std::intptr_t lParam = 0, std::any payload = {}) const {
    return Post(Message{id, wParam, lParam, std::move(payload)});
  }
  bool Valid() const;
  explicit operator bool() const { return Valid(); }

 private:
  struct Queue;
  explicit PostTarget(std::shared_ptr<Queue> q) : queue_(std::move(q)) {}
  std::shared_ptr<Queue> queue_{};
  friend class Window;
};

// What the backend hears. A backend sets itself as the observer of each window
// it shows (Backend::Attach). Notifications come for changes made by code and
// by user input alike; a backend compares before it writes a widget, so that
// showing a change does not raise an event again.
class WindowObserver {
 public:
  virtual ~WindowObserver() = default;
  virtual void ControlChanged(Control& control, Property what) = 0;
  virtual void WindowChanged(Window& window, Property what) = 0;
  virtual void ControlAdded(Control& control) = 0;
  virtual void ControlRemoved(Control& control) = 0;
  // A message was posted; called on the posting thread. The backend arranges
  // for Window::DispatchPosted to run on the window's thread.
  virtual void MessagePosted(Window& window) = 0;
};

class Window {
 public:
  explicit Window(WindowSpec spec);
  virtual ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // --- Identity and design values ---------------------------------------
  WindowKind Kind() const { return spec_.kind; }
  const std::string& Name() const { return spec_.name; }
  int TemplateId() const { return spec_.templateId; }
  Units GetUnits() const { return spec_.units; }
  const WindowSpec& Spec() const { return spec_; }
  // Forms raise Click for values set by code (see control.h).
  bool FormsEvents() const { return spec_.kind == WindowKind::Form; }
  std::string Describe() const;  // "FrmPW", "CSetupDlg (102)"

  // --- Caption, size, state ------------------------------------------------
  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string text);
  Size ClientSize() const { return clientSize_; }  // in the window's units
  Size ClientPixels() const { return ToPixels(clientSize_, spec_.units); }
  void SetClientSize(Size s);
  WindowState State() const { return state_; }
  void SetState(WindowState s);
  Color BackColor() const { return backColor_; }
  void SetBackColor(Color c);
  // The client area's top left corner on the screen, in pixels (the backend keeps it).
  Point ScreenOrigin() const { return origin_; }
  void SetScreenOrigin(Point p);
  Point ClientToScreen(Point client) const { return {client.x + origin_.x, client.y + origin_.y}; }
  Point ScreenToClient(Point screen) const { return {screen.x - origin_.x, screen.y - origin_.y}; }
  // A control's rectangle on the screen in pixels (the drop-target test).
  Rect ScreenRect(const Control& c) const;

  // --- Controls ------------------------------------------------------------
  // Null when no control matches. A name without index finds the control of
  // that name with the lowest index.
  Control* Find(const Ref& ref) const;
  // Throws std::out_of_range naming the window and control when none matches.
  Control& At(const Ref& ref) const;
  // Throws std::logic_error when the control is of another kind.
  template <class T>
  T& Get(const Ref& ref) const {
    Control& c = At(ref);
    if (auto* t = dynamic_cast<T*>(&c)) return *t;
    throw std::logic_error(Describe() + ": " + c.Describe() + " is a " + KindName(c.Kind()));
  }
  // All controls in table order (added controls last).
  std::vector<Control*> Controls() const;
  // The members of a control array, by index.
  std::vector<Control*> Array(std::string_view name) const;
  Control& AddControl(ControlSpec spec);
  void RemoveControl(Control& c);

  // --- Handlers --------------------------------------------------------------
  // Several handlers may be attached to one event; they run in the order attached.
  void On(Event e, const Ref& control, Handler h);
  void On(Event e, Handler h);  // window events
  void OnClick(const Ref& control, std::function<void()> h);
  // For control arrays: the handler gets the clicked member's index.
  void OnIndexedClick(const std::string& arrayName, std::function<void(int index)> h);
  void OnCommand(int id, std::function<void()> h);
  void OnCommandRange(int first, int last, std::function<void(int id)> h);
  void OnMessage(unsigned id, MessageHandler h);
  bool HasHandler(Event e, const Control* c) const;
  // Runs the handlers of an event at a control (or the window when null).
  // Returns whether any handler ran.
  bool Raise(EventArgs& args);
  bool Raise(Event e, Control* c);
  // Arguments for an event at a control (or the window when null), with the
  // control's id and index filled in.
  EventArgs Args(Event e, Control* c = nullptr);

  // --- Commands, menus, accelerators ------------------------------------------
  // Runs the command: its command handlers, or a button's click handlers for a
  // button with that id, or the default of IDOK / IDCANCEL (end the dialog with
  // that result; a form ignores them). Returns whether anything handled it.
  bool DispatchCommand(int id);
  Menu& MenuBar() { return menu_; }
  const Menu& MenuBar() const { return menu_; }
  void SetMenuBar(Menu m);
  Menu& SystemMenu() { return systemMenu_; }
  // Change an item and tell the backend (searching the bar and the system menu).
  bool EnableMenuItem(int id, bool enabled);
  bool CheckMenuItem(int id, bool checked);
  bool CheckMenuRadioItem(int first, int last, int id);
  bool SetMenuDefaultItem(int id);
  void MenuChanged();  // after editing MenuBar() directly
  void SetAccelerators(std::vector<Accelerator> table);
  const std::vector<Accelerator>& Accelerators() const { return accelerators_; }
  // Consulted before each translation; false lets the key through untranslated.
  void SetAcceleratorFilter(std::function<bool()> allow) { accelFilter_ = std::move(allow); }
  // Opens a context menu at a screen point and waits for the choice. Returns
  // the chosen command (0 when none). With `dispatch` the command also runs
  // through DispatchCommand, as a menu sent to its owner does.
  int TrackPopupMenu(const Menu& menu, Point screen, bool dispatch = true);

  // --- Running -------------------------------------------------------------
  // Creation: the backend attaches, Create handlers run (one may fail it), then
  // Load. RunModal and Show create the window when it is not yet created.
  bool Create();
  bool Created() const { return created_; }
  // Runs the window modally and returns its result: the EndModal value, -1 when
  // creation failed (nothing is shown then). A form's result is 0 (the caller
  // reads the form's public variables).
  int RunModal();
  // Shows the window without waiting (modeless).
  void Show();
  // Hides it; a form shown modally then returns from its run.
  void Hide();
  bool IsVisible() const { return shown_; }
  // Ends a modal run with a result. Takes effect when the running handler returns.
  void EndModal(int result);
  // Forms' Unload: QueryUnload and Unload may keep the window (returns false).
  bool Unload();
  // Destroys the window (modeless dialogs' DestroyWindow); no events that can refuse.
  void Destroy();
  bool IsOpen() const { return created_ && !closed_; }
  int Result() const { return result_; }
  Window* Owner() const { return owner_; }
  void SetOwner(Window* owner) { owner_ = owner; }
  // Whether the window takes input now: open, enabled, not under a modal window.
  bool AcceptsInput() const;
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool e);

  // --- Focus -------------------------------------------------------------
  Control* Focus() const { return focus_; }
  // Moves the focus by code: LostFocus of the old, GotFocus of the new control.
  void SetFocusTo(Control* c);
  void NextFocus(bool backwards = false);

  // --- Timers of the class library's windows (SetTimer, KillTimer) --------
  // A window timer is a hidden Timer control with that id; its ticks raise
  // Timer at that id.
  void SetTimer(int id, unsigned ms);
  void KillTimer(int id);

  // --- Posted messages ---------------------------------------------------
  PostTarget Target() const;
  bool Post(unsigned id, std::uintptr_t wParam = 0, std::intptr_t lParam = 0, std::any payload = {}) const {
    return Target().Post(id, wParam, lParam, std::move(payload));
  }
  // Runs the handlers of all messages posted so far, in the order posted.
  // Returns how many were handled. Called on the window's thread by backends.
  int DispatchPosted();
  // Handles a message at once (SendMessage on the window's own thread).
  std::intptr_t Send(const Message& m);

  // --- Mouse capture (drag and drop) -------------------------------------
  void SetCapture();
  void ReleaseCapture();
  bool HasCapture() const { return capture_; }

  // --- User input (backends and the scripted user) ------------------------
  // Each returns false when the input was not taken (disabled, hidden, under a
  // modal window, out of range, wrong kind).
  bool UserClick(const Ref& control);
  bool UserDoubleClick(const Ref& control, int item = -1);
  bool UserRightClick(const Ref& control, Point screen, int item = -1);
  bool UserFocus(const Ref& control);
  // Choose an entry of a combo box or list box (Click / SelChange follow), or a
  // row of a list view (selected and focused, SelChange follows).
  bool UserSelect(const Ref& control, int index);
  // Choose the entry with this text (exact); false when there is none.
  bool UserSelectText(const Ref& control, std::string_view text);
  // Replace the whole text as a paste would (focus first; no KeyPress filter;
  // the length limit cuts it; a numeric box refuses a text that is not all
  // digits). Change follows. Text the user puts into a combo's edit takes
  // the list's choice away (ListIndex -1, without SelChange).
  bool UserSetText(const Ref& control, std::string_view text);
  // Type characters one by one at the end of the text (focus first): each
  // passes KeyPress, the control's filter (an IP edit's, a numeric box's
  // digits) and the length limit; Change follows each accepted character.
  // "\b" deletes the last character.
  bool UserType(const Ref& control, std::string_view text);
  bool UserCheck(const Ref& control, int value);
  // A key with shift state, to the window: accelerators, then KeyDown of the
  // focused control, then Enter / Esc / Tab handling.
  bool UserKey(int key, int shift = 0);
  bool UserMenu(int id);
  // The close box: forms run QueryUnload / Unload; dialogs run Close handlers,
  // or else the IDCANCEL command.
  bool UserClose();
  // A new client size in pixels (the user resized or maximised the window).
  bool UserResize(Size pixels, WindowState state = WindowState::Normal);
  // Mouse actions (MouseDown, MouseUp, MouseMove) at a control, or at the
  // window's client area when `control` is null; point in pixels relative to it.
  bool UserMouse(Event e, const Ref* control, Point point, int button = kLeftButton, int shift = 0);
  // List view: start and end an in-place edit; start a drag of a row.
  bool UserBeginLabelEdit(const Ref& control, int item);
  bool UserEndLabelEdit(const Ref& control, std::optional<std::string> text);
  bool UserBeginDrag(const Ref& control, int item, Point screen);

  // --- Backend ---------------------------------------------------------
  void SetObserver(WindowObserver* o);
  WindowObserver* Observer() const { return observer_; }
  // Backend's per-window data (its widgets), kept until the window dies.
  std::shared_ptr<void>& BackendData() { return backendData_; }
  // The backend ends the modal run it is running when this turns true.
  bool ModalDone() const { return ending_ || closed_ || (modal_ && !shown_); }
  // Called by the backend when its modal run of this window returns.
  void FinishModalRun();

  // Notifications from the model; public for controls and sheets.
  void NotifyControl(Control& c, Property p);
  void NotifyWindow(Property p);

 protected:
  // Sheets add their own buttons' behaviour.
  virtual bool HandleDefaultCommand(int id);
  virtual void OnCreated() {}
  virtual void OnClosed() {}

 private:
  struct Binding {
    Event event;
    bool windowLevel;
    Ref ref{0};
    Handler handler;
  };
  struct CommandBinding {
    int first;
    int last;
    std::function<void(int)> handler;
  };
  std::unique_ptr<Control> MakeControl(ControlSpec spec);
  bool ControlTakesInput(const Control* c) const;
  bool ClickControl(Control& c);
  void SetUserEditText(Control* c, std::string text);
  bool TranslateAccelerator(int key, int shift);
  void CloseNow();

  WindowSpec spec_;
  std::string caption_{};
  Size clientSize_{};
  WindowState state_;
  Color backColor_;
  Point origin_{};
  std::vector<std::unique_ptr<Control>> controls_{};
  std::vector<Binding> bindings_{};
  std::vector<CommandBinding> commands_{};
  std::vector<std::pair<unsigned, MessageHandler>> messageHandlers_{};
  Menu menu_;
  Menu systemMenu_;
  std::vector<Accelerator> accelerators_{};
  std::function<bool()> accelFilter_;
  Control* focus_ = nullptr;
  Window* owner_ = nullptr;
  WindowObserver* observer_ = nullptr;
  std::shared_ptr<void> backendData_{};
  std::shared_ptr<PostTarget::Queue> queue_{};
  bool created_ = false;
  bool shown_ = false;
  bool closed_ = false;
  bool modal_ = false;
  bool ending_ = false;
  bool enabled_ = true;
  bool capture_ = false;
  int result_ = 0;
  std::size_t modalDepthAtShow_ = 0;

  friend class Control;
  friend class PropertySheet;
};

}  // namespace platform::ui
