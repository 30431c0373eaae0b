// Windows: the control table, handlers, commands, focus, modal runs, posted
// messages, and the user-input rules that backends and the scripted user share.
#include "platform/ui/window.h"

#include <algorithm>

#include "modal_stack.h"
#include "platform/ui/backend.h"
#include "platform/ui/sheet.h"
#include "text_util.h"

namespace platform::ui {

namespace detail {
// Innermost modal run last. ModalGuard adds and removes the entries, and AcceptsInput reads them
// to decide which windows are blocked. The pointers own nothing.
std::vector<Window*>& ModalStack() {
  static std::vector<Window*> stack;
  return stack;
}
}  // namespace detail

const char* EventName(Event e) {
  switch (e) {
    case Event::Click: return "Click";
    case Event::DblClick: return "DblClick";
    case Event::RightClick: return "RightClick";
    case Event::GotFocus: return "GotFocus";
    case Event::LostFocus: return "LostFocus";
    case Event::Change: return "Change";
    case Event::SelChange: return "SelChange";
    case Event::KeyDown: return "KeyDown";
    case Event::KeyPress: return "KeyPress";
    case Event::MouseDown: return "MouseDown";
    case Event::MouseUp: return "MouseUp";
    case Event::MouseMove: return "MouseMove";
    case Event::HitTest: return "HitTest";
    case Event::BeginLabelEdit: return "BeginLabelEdit";
    case Event::EndLabelEdit: return "EndLabelEdit";
    case Event::BeginDrag: return "BeginDrag";
    case Event::Timer: return "Timer";
    case Event::BeforeNavigate: return "BeforeNavigate";
    case Event::NavigateComplete: return "NavigateComplete";
    case Event::NewWindow: return "NewWindow";
    case Event::CommandStateChange: return "CommandStateChange";
    case Event::TitleChange: return "TitleChange";
    case Event::ProgressChange: return "ProgressChange";
    case Event::DocumentComplete: return "DocumentComplete";
    case Event::Create: return "Create";
    case Event::Load: return "Load";
    case Event::Activate: return "Activate";
    case Event::Resize: return "Resize";
    case Event::QueryUnload: return "QueryUnload";
    case Event::Unload: return "Unload";
    case Event::Close: return "Close";
    case Event::Command: return "Command";
    case Event::Destroy: return "Destroy";
  }
  // Reached only for a value that matches none of the cases, since each of them returns.
  return "Event";
}

// --- Posted messages -------------------------------------------------------------

struct PostTarget::Queue {
  // The window and its PostTargets share this object, so a target may outlive the window and still
  // find a queue that answers. Once open is false, posts are refused. The mutex is not recursive:
  // code that holds it must not call Post, Valid or anything else that locks it.
  std::mutex mutex;
  std::deque<Message> messages;
  bool open = true;
  Window* window = nullptr;
  WindowObserver* observer = nullptr;
};

// Only queues the message; its handlers run later, from DispatchPosted. False means the target is
// empty or the window has closed. The observer is called with the mutex held, so MessagePosted
// must not post to the same window.
bool PostTarget::Post(Message m) const {
  if (!queue_) return false;
  std::lock_guard<std::mutex> lock(queue_->mutex);
  if (!queue_->open) return false;
  queue_->messages.push_back(std::move(m));
  // Under the lock, so the window cannot go away while its observer hears of it.
  if (queue_->observer && queue_->window) queue_->observer->MessagePosted(*queue_->window);
  return true;
}

bool PostTarget::Valid() const {
  if (!queue_) return false;
  std::lock_guard<std::mutex> lock(queue_->mutex);
  return queue_->open;
}

// --- Construction --------------------------------------------------------------

Window::Window(WindowSpec spec)
    : spec_(std::move(spec)),
      caption_(spec_.caption),
      clientSize_(spec_.clientSize),
      state_(spec_.initialState),
      backColor_(spec_.backColor),
      queue_(std::make_shared<PostTarget::Queue>()) {
  // The queue is open from here on, so messages can be posted before Create, which keeps an open
  // queue and what it holds.
  queue_->window = this;
  controls_.reserve(spec_.controls.size());
  for (const ControlSpec& c : spec_.controls) controls_.push_back(MakeControl(c));
}

Window::~Window() {
  if (created_ && !closed_) {
    // No handlers from a dying object: just let go of the backend.
    closed_ = true;
    // CloseNow has already detached a window that was closed in the normal way, so this is for one
    // that is still open.
    if (Backend* b = CurrentBackend()) b->Detach(*this);
  }
  // Waits for a Post under way on another thread. After this, targets still hold the queue, but it
  // is shut and no longer points to the window or its observer.
  std::lock_guard<std::mutex> lock(queue_->mutex);
  queue_->open = false;
  queue_->window = nullptr;
  queue_->observer = nullptr;
}

// The casts by kind elsewhere, as in SetTimer and SetUserEditText, rely on this pairing of kind
// and class.
std::unique_ptr<Control> Window::MakeControl(ControlSpec spec) {
  switch (spec.kind) {
    case ControlKind::Label: return std::make_unique<Label>(*this, std::move(spec));
    case ControlKind::TextBox: return std::make_unique<TextBox>(*this, std::move(spec));
    case ControlKind::ComboBox: return std::make_unique<ComboBox>(*this, std::move(spec));
    case ControlKind::ListBox: return std::make_unique<ListBox>(*this, std::move(spec));
    case ControlKind::ListView: return std::make_unique<ListView>(*this, std::move(spec));
    case ControlKind::CheckBox: return std::make_unique<CheckBox>(*this, std::move(spec));
    case ControlKind::RadioButton: return std::make_unique<RadioButton>(*this, std::move(spec));
    case ControlKind::GroupBox: return std::make_unique<GroupBox>(*this, std::move(spec));
    case ControlKind::CommandButton: return std::make_unique<CommandButton>(*this, std::move(spec));
    case ControlKind::PictureButton: return std::make_unique<PictureButton>(*this, std::move(spec));
    case ControlKind::StaticPicture: return std::make_unique<StaticPicture>(*this, std::move(spec));
    case ControlKind::Line: return std::make_unique<Line>(*this, std::move(spec));
    case ControlKind::ProgressBar: return std::make_unique<ProgressBar>(*this, std::move(spec));
    case ControlKind::Animation: return std::make_unique<Animation>(*this, std::move(spec));
    case ControlKind::Timer: return std::make_unique<Timer>(*this, std::move(spec));
    case ControlKind::WebBrowser: return std::make_unique<WebBrowser>(*this, std::move(spec));
    case ControlKind::ActiveXSite: return std::make_unique<ActiveXSite>(*this, std::move(spec));
    case ControlKind::IpAddress: return std::make_unique<IpAddressEdit>(*this, std::move(spec));
  }
  throw std::logic_error("unknown control kind");
}

// For messages to the programmer: a window named Main with template 101 gives "Main (101)", and
// one with neither gives "window".
std::string Window::Describe() const {
  std::string d = spec_.name.empty() ? std::string("window") : spec_.name;
  if (spec_.templateId != 0) d += " (" + std::to_string(spec_.templateId) + ")";
  return d;
}

// --- Caption, size, state ------------------------------------------------------

void Window::SetCaption(std::string text) {
  // An equal value returns early, here and in the setters below, so the observer hears only of
  // real changes.
  if (text == caption_) return;
  caption_ = std::move(text);
  NotifyWindow(Property::Caption);
}

void Window::SetClientSize(Size s) {
  if (s == clientSize_) return;
  clientSize_ = s;
  NotifyWindow(Property::ClientSize);
}

void Window::SetState(WindowState s) {
  if (s == state_) return;
  state_ = s;
  NotifyWindow(Property::WindowState);
}

void Window::SetBackColor(Color c) {
  if (c == backColor_) return;
  backColor_ = c;
  NotifyWindow(Property::Colors);
}

void Window::SetScreenOrigin(Point p) {
  if (p == origin_) return;
  origin_ = p;
  NotifyWindow(Property::Position);
}

Rect Window::ScreenRect(const Control& c) const {
  Rect r = c.PixelRect();
  r.left += origin_.x;
  r.top += origin_.y;
  return r;
}

// --- Controls ----------------------------------------------------------------------

Control* Window::Find(const Ref& ref) const {
  // A ref with an id or an index takes the first match in the table. A name alone goes through the
  // whole table and takes the lowest index: of elements 2, 0 and 1 it returns 0, whatever order
  // they were added in. Null means no match.
  Control* best = nullptr;
  for (const auto& c : controls_) {
    if (!c->Matches(ref)) continue;
    if (ref.id != 0 || ref.index >= 0) return c.get();
    if (!best || c->Index() < best->Index()) best = c.get();
  }
  return best;
}

// For callers that cannot go on without the control; Find is the one to use when it may be absent.
Control& Window::At(const Ref& ref) const {
  if (Control* c = Find(ref)) return *c;
  throw std::out_of_range(Describe() + " has no control " + ref.ToString());
}

std::vector<Control*> Window::Controls() const {
  std::vector<Control*> out;
  out.reserve(controls_.size());
  for (const auto& c : controls_) out.push_back(c.get());
  return out;
}

// Only controls with an index of 0 or more belong to an array. The result is in index order but
// closes gaps: elements 0, 2 and 5 come out at positions 0, 1 and 2, so a position is not an
// index.
std::vector<Control*> Window::Array(std::string_view name) const {
  std::vector<Control*> out;
  for (const auto& c : controls_)
    if (c->Name() == name && c->Index() >= 0) out.push_back(c.get());
  std::sort(out.begin(), out.end(), [](Control* a, Control* b) { return a->Index() < b->Index(); });
  return out;
}

Control& Window::AddControl(ControlSpec spec) {
  controls_.push_back(MakeControl(std::move(spec)));
  // The table holds pointers, so this reference stays good when the vector grows. The observer is
  // told after the control is in the table and can be found there.
  Control& c = *controls_.back();
  if (observer_) observer_->ControlAdded(c);
  return c;
}

// The order matters: the focus must not be left pointing at a dead control, and the observer has
// to hear of it while the control still exists. The erase destroys it, so c must not be used
// afterwards. No LostFocus is raised.
void Window::RemoveControl(Control& c) {
  if (focus_ == &c) focus_ = nullptr;
  if (observer_) observer_->ControlRemoved(c);
  controls_.erase(std::remove_if(controls_.begin(), controls_.end(), [&](const auto& p) { return p.get() == &c; }),
                  controls_.end());
}

// --- Handlers --------------------------------------------------------------------

void Window::On(Event e, const Ref& control, Handler h) { bindings_.push_back({e, false, control, std::move(h)}); }

// The Ref(0) only fills the field. Matching looks at windowLevel first and never reads the ref of
// a window-level binding.
void Window::On(Event e, Handler h) { bindings_.push_back({e, true, Ref(0), std::move(h)}); }

void Window::OnClick(const Ref& control, std::function<void()> h) {
  On(Event::Click, control, [h = std::move(h)](EventArgs&) { h(); });
}

// The binding names the array and no single element; the handler learns which one was clicked from
// the index that Args copied from the control.
void Window::OnIndexedClick(const std::string& arrayName, std::function<void(int)> h) {
  On(Event::Click, Ref(arrayName), [h = std::move(h)](EventArgs& a) { h(a.index); });
}

// Stored as a range of one, so DispatchCommand needs a single test for both kinds of binding.
void Window::OnCommand(int id, std::function<void()> h) {
  commands_.push_back({id, id, [h = std::move(h)](int) { h(); }});
}

void Window::OnCommandRange(int first, int last, std::function<void(int)> h) {
  commands_.push_back({first, last, std::move(h)});
}

void Window::OnMessage(unsigned id, MessageHandler h) { messageHandlers_.emplace_back(id, std::move(h)); }

// A null control asks about window-level handlers. The test must stay the same as the one in
// Raise, because callers use this answer to predict whether Raise will run anything.
bool Window::HasHandler(Event e, const Control* c) const {
  for (const Binding& b : bindings_) {
    if (b.event != e) continue;
    if (c == nullptr ? b.windowLevel : (!b.windowLevel && c->Matches(b.ref))) return true;
  }
  return false;
}

// True means that at least one handler ran, whatever it did, and callers take that as handled. All
// the handlers share one args object, so each sees what earlier ones changed, and the caller reads
// cancel, key or ch from it afterwards.
bool Window::Raise(EventArgs& args) {
  // Copied first: a handler may attach further handlers.
  std::vector<Handler> run;
  for (const Binding& b : bindings_) {
    if (b.event != args.event) continue;
    if (args.control == nullptr ? b.windowLevel : (!b.windowLevel && args.control->Matches(b.ref)))
      run.push_back(b.handler);
  }
  for (Handler& h : run) h(args);
  return !run.empty();
}

EventArgs Window::Args(Event e, Control* c) {
  EventArgs a{*this};
  a.event = e;
  a.control = c;
  if (c) {
    a.id = c->Id();
    a.index = c->Index();
  }
  return a;
}

bool Window::Raise(Event e, Control* c) {
  EventArgs a = Args(e, c);
  return Raise(a);
}

// --- Commands and menus --------------------------------------------------------------

bool Window::DispatchCommand(int id) {
  // Four takers are tried in turn: command bindings, a control with this id and a Click handler,
  // the window's Command event, and the built-in OK and Cancel. Every binding whose range holds
  // the id runs: with OnCommand(5) and OnCommandRange(1, 10), id 5 calls both. The list is copied
  // so that a handler may add bindings.
  std::vector<std::function<void(int)>> run;
  for (const CommandBinding& b : commands_)
    if (id >= b.first && id <= b.last) run.push_back(b.handler);
  if (!run.empty()) {
    for (auto& h : run) h(id);
    return true;
  }
  // Id 0 stands for no id here, so it must not pick out a control that has none.
  if (id != 0) {
    for (const auto& c : controls_) {
      if (c->Id() == id && HasHandler(Event::Click, c.get())) return Raise(Event::Click, c.get());
    }
  }
  EventArgs a = Args(Event::Command);
  a.id = id;
  if (Raise(a)) return true;
  return HandleDefaultCommand(id);
}

// The last resort for OK and Cancel, and never for a form, which has to close itself.
bool Window::HandleDefaultCommand(int id) {
  if (spec_.kind == WindowKind::Form) return false;
  if (id != IDOK && id != IDCANCEL) return false;
  // A modal window is only marked as ended, and FinishModalRun closes it once the backend's loop
  // has returned. A modeless one has no loop to wait for and closes at once.
  if (modal_) {
    EndModal(id);
  } else {
    Destroy();
  }
  return true;
}

void Window::SetMenuBar(Menu m) {
  menu_ = std::move(m);
  NotifyWindow(Property::Menu);
}

bool Window::EnableMenuItem(int id, bool enabled) {
  // Both menus are changed: an item may be in either, or in both.
  const bool inMenu = menu_.SetEnabled(id, enabled);
  const bool inSystemMenu = systemMenu_.SetEnabled(id, enabled);
  const bool found = inMenu || inSystemMenu;
  if (found) NotifyWindow(Property::Menu);
  return found;
}

bool Window::CheckMenuItem(int id, bool checked) {
  // Two statements on purpose: joined by ||, the second call would be skipped whenever the first
  // found the item.
  const bool inMenu = menu_.SetChecked(id, checked);
  const bool inSystemMenu = systemMenu_.SetChecked(id, checked);
  const bool found = inMenu || inSystemMenu;
  if (found) NotifyWindow(Property::Menu);
  return found;
}

bool Window::CheckMenuRadioItem(int first, int last, int id) {
  // Only the menu bar is searched, as in SetMenuDefaultItem, so ids that are just in the system
  // menu give false.
  bool found = menu_.SetRadioCheck(first, last, id);
  if (found) NotifyWindow(Property::Menu);
  return found;
}

bool Window::SetMenuDefaultItem(int id) {
  bool found = menu_.SetDefaultItem(id);
  if (found) NotifyWindow(Property::Menu);
  return found;
}

void Window::MenuChanged() { NotifyWindow(Property::Menu); }

void Window::SetAccelerators(std::vector<Accelerator> table) { accelerators_ = std::move(table); }

// Returns the chosen id whether or not it was dispatched, and 0 when there was no choice, the id
// is not in the menu or its item is grayed. With dispatch false the caller has to act on the id.
int Window::TrackPopupMenu(const Menu& menu, Point screen, bool dispatch) {
  int id = RequireBackend().TrackPopupMenu(*this, menu, screen);
  if (id == 0) return 0;
  const MenuItem* it = menu.Find(id);
  if (!it || !it->enabled) return 0;  // a grayed item cannot be chosen
  if (dispatch) DispatchCommand(id);
  return id;
}

// True means the key is used up and must go no further. Key and shift state must both match
// exactly, and the first matching entry ends the search.
bool Window::TranslateAccelerator(int key, int shift) {
  if (accelerators_.empty()) return false;
  if (accelFilter_ && !accelFilter_()) return false;
  // While a label is being edited the keys belong to its edit field, so no shortcut may take them.
  for (const auto& c : controls_)
    if (auto* lv = dynamic_cast<ListView*>(c.get()); lv && lv->IsEditingLabel()) return false;
  for (const Accelerator& a : accelerators_) {
    if (a.key != key || a.shift != shift) continue;
    // A key whose menu item is grayed is still taken, but sends nothing.
    const MenuItem* it = menu_.Find(a.command);
    // A null item means the command is in no menu bar entry, so there is nothing to gray it and it
    // is sent.
    if (it && !it->enabled) return true;
    DispatchCommand(a.command);
    return true;
  }
  return false;
}

// --- Running --------------------------------------------------------------------

bool Window::Create() {
  // A live window is left as it is, which lets Show and RunModal call Create without asking first.
  if (created_ && !closed_) return true;
  Backend& backend = RequireBackend();
  // Everything left from an earlier life is reset before the backend and the handlers run, because
  // they may already call EndModal or Destroy, and the flags those set are tested further down.
  created_ = true;
  closed_ = false;
  ending_ = false;
  shown_ = false;
  result_ = 0;
  focus_ = nullptr;
  if (!queue_->open) {
    // A window made again gets a new queue: targets of its last life stay dead.
    auto fresh = std::make_shared<PostTarget::Queue>();
    fresh->window = this;
    queue_ = std::move(fresh);
  }
  // Attached before the Create event, so that handlers already have a backend behind the window.
  backend.Attach(*this);
  EventArgs a = Args(Event::Create);
  Raise(a);
  // A Create handler can refuse the window. It is then closed again, and RunModal reports -1.
  if (a.cancel) {
    result_ = -1;
    CloseNow();
    return false;
  }
  OnCreated();
  Raise(Event::Load, nullptr);
  // True does not promise an open window, so callers must test closed_ themselves, as RunModal and
  // Show do.
  if (closed_) return true;  // the load step closed the window again
  if (!focus_) {
    // The first control in tab order has the focus when the window opens; no
    // GotFocus for it, as the old runtimes raised none before the window showed.
    std::vector<Control*> order = Controls();
    // A negative tab index counts as 1 << 30 and so sorts last: 2, -1, 0 becomes 0, 2, -1. The
    // sort is stable, so controls with equal indexes keep their order in the table.
    std::stable_sort(order.begin(), order.end(), [](Control* x, Control* y) {
      int ax = x->Spec().tabIndex < 0 ? 1 << 30 : x->Spec().tabIndex;
      int ay = y->Spec().tabIndex < 0 ? 1 << 30 : y->Spec().tabIndex;
      return ax < ay;
    });
    for (Control* c : order)
      if (c->TakesFocus() && c->Visible() && c->Enabled()) {
        focus_ = c;
        break;
      }
  }
  return true;
}

namespace {
// Keeps the window on the modal stack for exactly the length of the backend's loop, even when that
// loop throws.
struct ModalGuard {
  Window* w;
  explicit ModalGuard(Window* win) : w(win) { detail::ModalStack().push_back(w); }
  ~ModalGuard() {
    auto& s = detail::ModalStack();
    // Looks for its own window instead of popping the last entry, so another run's entry is never
    // taken by mistake.
    auto it = std::find(s.begin(), s.end(), w);
    if (it != s.end()) s.erase(it);
  }
};
}  // namespace

int Window::RunModal() {
  // One window can have only one run at a time: modal_, ending_ and result_ hold the state of a
  // single run.
  if (modal_) throw std::logic_error(Describe() + " is already running modally");
  if (!Create()) return -1;
  // The window opened and was closed again by its own handlers, so there is nothing to run.
  if (closed_) return result_;
  // Ended by its own Create or Load step: the run is over before it began.
  if (ending_) {
    CloseNow();
    return spec_.kind == WindowKind::Form ? 0 : result_;
  }
  Backend& backend = RequireBackend();
  modal_ = true;
  shown_ = true;
  // The guard has not pushed this window yet, so one is added for its own entry: with one run
  // already going, this one records 2.
  modalDepthAtShow_ = detail::ModalStack().size() + 1;
  NotifyWindow(Property::Visible);
  try {
    ModalGuard guard(this);
    backend.RunModal(*this);
  } catch (...) {
    // The normal end of the run is skipped on an exception, so its work is done here: without it
    // the window would stay marked as modal and the next RunModal would throw.
    modal_ = false;
    if (!closed_) CloseNow();
    throw;
  }
  // The guard's scope has ended by now, so Destroy handlers run with this window already off the
  // modal stack.
  FinishModalRun();
  return spec_.kind == WindowKind::Form ? 0 : result_;
}

void Window::FinishModalRun() {
  // Makes a second call for the same run do nothing.
  if (!modal_) return;
  modal_ = false;
  // A form hidden by its code stays loaded; everything else is gone after its run.
  if (spec_.kind == WindowKind::Form && !ending_ && !closed_ && !shown_) return;
  if (!closed_) CloseNow();
}

void Window::Show() {
  if (!Create()) return;
  if (closed_) return;
  shown_ = true;
  // Remembers how many modal runs were going. A window shown during the second run records 2 and
  // takes input until a third begins; showing it again during the third records 3. AcceptsInput
  // makes the comparison.
  modalDepthAtShow_ = detail::ModalStack().size();
  RequireBackend().Show(*this);
  NotifyWindow(Property::Visible);
}

void Window::Hide() {
  if (!shown_) return;
  // For a form in a modal run this is the way to end the run and stay loaded: FinishModalRun keeps
  // a form that is hidden and has had no EndModal.
  shown_ = false;
  if (Backend* b = CurrentBackend(); b && created_ && !closed_) b->Hide(*this);
  NotifyWindow(Property::Visible);
}

// Closes nothing. The window and its controls stay alive until the run is finished, so a handler
// may go on using them after this call, and a later call replaces the result.
void Window::EndModal(int result) {
  result_ = result;
  ending_ = true;
}

// True means the window is gone or was not there; false means a handler refused. Only forms are
// asked, first by QueryUnload and then by Unload, and either can cancel. If one of those handlers
// closes the window itself, the CloseNow below does nothing.
bool Window::Unload() {
  if (!created_ || closed_) return true;
  if (spec_.kind == WindowKind::Form) {
    EventArgs q = Args(Event::QueryUnload);
    // Tells QueryUnload handlers that code asked for the unload; UserClose passes 0.
    q.value = 1;
    Raise(q);
    if (q.cancel) return false;
    EventArgs u = Args(Event::Unload);
    Raise(u);
    if (u.cancel) return false;
  }
  CloseNow();
  return true;
}

// Closes without asking: no QueryUnload or Unload, so no handler can cancel it.
void Window::Destroy() {
  if (created_ && !closed_) CloseNow();
}

void Window::CloseNow() {
  if (closed_) return;
  // Set before the Destroy event, so that a handler which calls Destroy or Unload returns at once
  // instead of closing the window a second time.
  closed_ = true;
  shown_ = false;
  capture_ = false;
  Raise(Event::Destroy, nullptr);
  OnClosed();
  {
    // From here on posts are refused, and messages not yet handled are dropped. The lock needs its
    // own block because SetObserver below takes the same mutex.
    std::lock_guard<std::mutex> lock(queue_->mutex);
    queue_->open = false;
    queue_->messages.clear();
  }
  // Detached only after the Destroy handlers and OnClosed, which may still need the backend. The
  // observer goes last, so it hears of the changes they make.
  if (Backend* b = CurrentBackend()) b->Detach(*this);
  SetObserver(nullptr);
}

bool Window::AcceptsInput() const {
  if (spec_.kind == WindowKind::Page) {
    // A page has no shown state or modal run of its own: it depends on its sheet, and only the
    // active page takes input.
    const Page* page = static_cast<const Page*>(this);
    PropertySheet* sheet = page->Sheet();
    return sheet && IsOpen() && enabled_ && sheet->AcceptsInput() && sheet->ActivePage() == page;
  }
  if (!IsOpen() || !shown_ || !enabled_ || ModalDone()) return false;
  const auto& stack = detail::ModalStack();
  // With no modal run any shown, enabled window takes input; otherwise the innermost modal window
  // does.
  if (stack.empty() || stack.back() == this) return true;
  if (std::find(stack.begin(), stack.end(), this) != stack.end()) return false;
  // A modeless window shown while the innermost modal run was already going.
  return modalDepthAtShow_ >= stack.size();
}

void Window::SetEnabled(bool e) {
  if (e == enabled_) return;
  enabled_ = e;
  NotifyWindow(Property::Enabled);
}

// --- Focus ------------------------------------------------------------------------

void Window::SetFocusTo(Control* c) {
  // Setting the same control again raises nothing. Null takes the focus away from every control.
  if (c == focus_) return;
  Control* old = focus_;
  // Changed before any handler runs, so a LostFocus handler sees the new focus and can move it
  // again with a nested call. Handlers may also close the window, so callers that go on working
  // must check for that.
  focus_ = c;
  if (old) {
    NotifyControl(*old, Property::Focus);
    Raise(Event::LostFocus, old);
  }
  // A LostFocus handler may move the focus elsewhere; then that move stands.
  if (focus_ != c) return;
  if (c) {
    NotifyControl(*c, Property::Focus);
    Raise(Event::GotFocus, c);
  }
}

void Window::NextFocus(bool backwards) {
  std::vector<Control*> order;
  for (const auto& c : controls_)
    if (c->TakesFocus() && c->Visible() && c->Enabled()) order.push_back(c.get());
  std::stable_sort(order.begin(), order.end(), [](Control* x, Control* y) {
    int ax = x->Spec().tabIndex < 0 ? 1 << 30 : x->Spec().tabIndex;
    int ay = y->Spec().tabIndex < 0 ? 1 << 30 : y->Spec().tabIndex;
    return ax < ay;
  });
  if (order.empty()) return;
  auto it = std::find(order.begin(), order.end(), focus_);
  std::size_t n = order.size();
  // When the focus is not in the list, the start is chosen so that one step lands on the right
  // end. With three controls, forwards starts at 2 and goes to 0, and backwards starts at 0 and
  // goes to 2. Adding n before the subtraction keeps the unsigned value from wrapping below zero.
  std::size_t pos = it == order.end() ? (backwards ? 0 : n - 1) : static_cast<std::size_t>(it - order.begin());
  SetFocusTo(order[backwards ? (pos + n - 1) % n : (pos + 1) % n]);
}

// --- Window timers -------------------------------------------------------------------

void Window::SetTimer(int id, unsigned ms) {
  Timer* t = nullptr;
  for (const auto& c : controls_)
    if (c->Id() == id && c->Kind() == ControlKind::Timer) t = static_cast<Timer*>(c.get());
  // Window timers are hidden Timer controls. A second call with the same id finds the first one
  // and only changes its interval. A new one is made disabled, so that it starts only after its
  // interval is set.
  if (!t) {
    ControlSpec s;
    s.kind = ControlKind::Timer;
    s.id = id;
    s.visible = false;
    s.enabled = false;
    t = static_cast<Timer*>(&AddControl(std::move(s)));
  }
  t->SetInterval(ms);
  t->SetEnabled(true);
}

// The control is switched off and stays in the table, where the next SetTimer with this id finds
// it.
void Window::KillTimer(int id) {
  for (const auto& c : controls_)
    if (c->Id() == id && c->Kind() == ControlKind::Timer) c->SetEnabled(false);
}

// --- Posted messages ----------------------------------------------------------------

PostTarget Window::Target() const { return PostTarget(queue_); }

// Returns how many messages were taken from the queue, including those for which no handler was
// set.
int Window::DispatchPosted() {
  std::size_t count;
  {
    std::lock_guard<std::mutex> lock(queue_->mutex);
    count = queue_->messages.size();
  }
  int handled = 0;
  // Only what was there when the pump started, so a handler that posts again
  // does not keep this call going for ever.
  while (count-- > 0) {
    Message m;
    {
      // Held only while one message is taken out. Send runs without the lock, or a handler that
      // posts to its own window would lock the mutex twice.
      std::lock_guard<std::mutex> lock(queue_->mutex);
      // The queue can be shorter than counted, for example when a handler has itself called
      // DispatchPosted.
      if (queue_->messages.empty()) break;
      m = std::move(queue_->messages.front());
      queue_->messages.pop_front();
    }
    Send(m);
    ++handled;
    // A handler closed the window, so the rest of the messages are gone too.
    if (closed_) break;
  }
  return handled;
}

std::intptr_t Window::Send(const Message& m) {
  // All handlers for the id run in the order they were added, and the last one's result counts;
  // with no handler it is 0. The list is copied so that a handler may add others.
  std::vector<MessageHandler> run;
  for (const auto& [id, h] : messageHandlers_)
    if (id == m.id) run.push_back(h);
  std::intptr_t result = 0;
  for (auto& h : run) result = h(m);
  return result;
}

// --- Capture ------------------------------------------------------------------------

void Window::SetCapture() {
  // While this is set, UserMouse takes events for the window itself even when AcceptsInput says
  // no, as long as the window is open.
  capture_ = true;
  NotifyWindow(Property::Capture);
}

void Window::ReleaseCapture() {
  if (!capture_) return;
  capture_ = false;
  NotifyWindow(Property::Capture);
}

// --- Observer -----------------------------------------------------------------------

void Window::SetObserver(WindowObserver* o) {
  // Kept in two places: observer_ serves the window's own notices, and the copy in the queue
  // serves Post, which may run on another thread and so reads it under the lock.
  observer_ = o;
  std::lock_guard<std::mutex> lock(queue_->mutex);
  queue_->observer = o;
}

void Window::NotifyControl(Control& c, Property p) {
  if (observer_) observer_->ControlChanged(c, p);
}

void Window::NotifyWindow(Property p) {
  if (observer_) observer_->WindowChanged(*this, p);
}

// --- User input --------------------------------------------------------------------

bool Window::ControlTakesInput(const Control* c) const { return c && AcceptsInput() && c->Enabled() && c->Visible(); }

// Callers must have checked that the control takes input. The steps run in a fixed order: focus,
// new value, Click, command bindings, the Command event, and last the built-in OK and Cancel. True
// means the click was taken, even if nobody handled it.
bool Window::ClickControl(Control& c) {
  if (c.TakesFocus()) {
    SetFocusTo(&c);
    // A LostFocus handler may have closed the window or disabled the control.
    if (ModalDone() || !c.Enabled()) return true;
  }
  bool changed = true;
  if (auto* cb = dynamic_cast<CheckBox*>(&c)) {
    // Three-state boxes go 0, 1, 2 and back to 0. Others switch between 0 and 1, and a 2 set by
    // other means becomes 1.
    int next = cb->HasStyle(style::kThreeState) ? (cb->value_ + 1) % 3 : (cb->value_ == 1 ? 0 : 1);
    cb->value_ = next;
    cb->Changed(Property::Checked);
  } else if (auto* rb = dynamic_cast<RadioButton*>(&c)) {
    // Read before the button is set, or every click would look like a repeated one.
    changed = !rb->value_;
    rb->SetValueSilently(true);
  }
  // An option button already chosen raises nothing on a form; a dialog's
  // button reports every click.
  if (!changed && FormsEvents()) return true;
  // A Click handler ends the matter, and no command is sent as well.
  if (Raise(Event::Click, &c)) return true;
  if (c.Id() != 0 && (c.Kind() == ControlKind::CommandButton || c.Kind() == ControlKind::CheckBox ||
                      c.Kind() == ControlKind::RadioButton || c.Kind() == ControlKind::PictureButton)) {
    // The steps of DispatchCommand without its search for a Click handler, which has just been
    // tried for this control.
    std::vector<std::function<void(int)>> run;
    for (const CommandBinding& b : commands_)
      if (c.Id() >= b.first && c.Id() <= b.last) run.push_back(b.handler);
    for (auto& h : run) h(c.Id());
    if (run.empty()) {
      EventArgs a = Args(Event::Command);
      a.id = c.Id();
      if (!Raise(a)) HandleDefaultCommand(c.Id());
    }
  }
  return true;
}

bool Window::UserClick(const Ref& ref) {
  Control* c = Find(ref);
  // Also covers a ref that matched nothing, since ControlTakesInput refuses null.
  if (!ControlTakesInput(c)) return false;
  return ClickControl(*c);
}

bool Window::UserDoubleClick(const Ref& ref, int item) {
  Control* c = Find(ref);
  if (!ControlTakesInput(c)) return false;
  if (c->TakesFocus()) SetFocusTo(c);
  if (auto* lv = dynamic_cast<ListView*>(c)) {
    // A negative item means the double click hit no entry. It is let through, and the handler gets
    // it unchanged.
    if (item >= lv->ItemCount()) return false;
    if (item >= 0) lv->Select(item);
  } else if (auto* lc = dynamic_cast<ListControl*>(c)) {
    if (item >= lc->ListCount()) return false;
    // A double click on another entry first chooses it, so the events of the choice come before
    // DblClick. On the current entry only DblClick is raised.
    if (item >= 0 && item != lc->ListIndex()) UserSelect(ref, item);
  }
  EventArgs a = Args(Event::DblClick, c);
  a.item = item;
  Raise(a);
  return true;
}

bool Window::UserRightClick(const Ref& ref, Point screen, int item) {
  Control* c = Find(ref);
  if (!ControlTakesInput(c)) return false;
  // HitTest comes before the focus and the selection move, so a handler can note where the mouse
  // is before RightClick arrives.
  EventArgs hit = Args(Event::HitTest, c);
  hit.screen = screen;
  hit.point = ScreenToClient(screen);
  Raise(hit);
  if (c->TakesFocus()) SetFocusTo(c);
  if (auto* lv = dynamic_cast<ListView*>(c)) {
    if (item >= lv->ItemCount()) return false;
    if (item >= 0) lv->Select(item);
  }
  EventArgs a = Args(Event::RightClick, c);
  a.item = item;
  a.screen = screen;
  a.point = ScreenToClient(screen);
  Raise(a);
  return true;
}

bool Window::UserFocus(const Ref& ref) {
  Control* c = Find(ref);
  if (!ControlTakesInput(c) || !c->TakesFocus()) return false;
  SetFocusTo(c);
  return true;
}

bool Window::UserSelect(const Ref& ref, int index) {
  Control* c = Find(ref);
  if (!ControlTakesInput(c)) return false;
  if (auto* lv = dynamic_cast<ListView*>(c)) {
    if (index < 0 || index >= lv->ItemCount()) return false;
    if (lv->TakesFocus()) SetFocusTo(lv);
    lv->Select(index);
    return true;
  }
  auto* lc = dynamic_cast<ListControl*>(c);
  if (!lc || index < 0 || index >= lc->ListCount()) return false;
  if (lc->TakesFocus()) SetFocusTo(lc);
  // The focus change may have ended the run. The input still counts as taken, but the choice is
  // not made.
  if (ModalDone()) return true;
  // Compared before the index is set. When the user picks the current entry again, a form gets
  // Click and a dialog gets nothing.
  bool changed = index != lc->ListIndex();
  lc->SetListIndexSilently(index);
  if (FormsEvents()) {
    // The forms' combo and list boxes raise Click for every choice the user makes.
    Raise(Event::Click, lc);
  } else if (changed) {
    Raise(Event::SelChange, lc);
  }
  return true;
}

bool Window::UserSelectText(const Ref& ref, std::string_view text) {
  Control* c = Find(ref);
  if (auto* lv = dynamic_cast<ListView*>(c)) {
    // The text must match exactly, and of several equal entries the first is chosen. UserSelect
    // then does all the checks for input.
    for (int i = 0; i < lv->ItemCount(); ++i)
      if (lv->ItemText(i) == text) return UserSelect(ref, i);
    return false;
  }
  if (auto* lc = dynamic_cast<ListControl*>(c)) {
    for (int i = 0; i < lc->ListCount(); ++i)
      if (lc->List(i) == text) return UserSelect(ref, i);
  }
  return false;
}

namespace {
bool Editable(Control* c) {
  if (auto* t = dynamic_cast<TextBox*>(c)) return !t->ReadOnly();
  if (auto* cb = dynamic_cast<ComboBox*>(c)) return !cb->IsDropDownList();
  return false;
}
// 0 means no limit, and callers test for it before they cut or refuse anything.
int LimitOf(Control* c) {
  if (auto* t = dynamic_cast<TextBox*>(c)) return t->MaxLength();
  if (auto* cb = dynamic_cast<ComboBox*>(c)) return cb->MaxLength();
  return 0;
}
bool NumericEdit(const Control* c) {
  auto* t = dynamic_cast<const TextBox*>(c);
  return t && t->Numeric();
}
bool Digit(char32_t ch) { return ch >= U'0' && ch <= U'9'; }
}  // namespace

// Text boxes raise Change themselves; a combo's edit is told here. What the
// user types into a combo's edit names no entry of its list, even when it
// spells one: the list's choice goes (no SelChange: the list did not act).
void Window::SetUserEditText(Control* c, std::string text) {
  if (c->Kind() == ControlKind::ComboBox) {
    // Text that is already there raises no Change.
    if (text == c->Text()) return;
    auto* combo = static_cast<ComboBox*>(c);
    // The qualified name calls the base version and so passes by any override in ComboBox; the
    // list's choice is dealt with just below.
    c->Control::SetText(std::move(text));
    if (combo->listIndex_ >= 0) {
      combo->listIndex_ = -1;
      combo->Changed(Property::Selection);
    }
    Raise(Event::Change, c);
  } else {
    c->SetText(std::move(text));
  }
}

bool Window::UserSetText(const Ref& ref, std::string_view text) {
  Control* c = Find(ref);
  if (!ControlTakesInput(c) || !Editable(c)) return false;
  SetFocusTo(c);
  if (ModalDone()) return true;
  // Nothing in the control changes until the whole text has passed. Digits are checked before the
  // cut, so with a limit of 5 "12345x" is refused in a numeric box, while "1234567" goes in as
  // "12345".
  std::string t(text);
  if (NumericEdit(c)) {
    // A paste with anything but digits is refused whole, so that a number
    // read from the box is the number the user meant or none.
    for (std::size_t i = 0; i < t.size();)
      if (!Digit(detail::NextChar(t, i))) {
        RequireBackend().Beep(BEEP_DEFAULT);
        return false;
      }
  }
  if (int limit = LimitOf(c); limit > 0) t = detail::FirstChars(t, static_cast<std::size_t>(limit));
  SetUserEditText(c, std::move(t));
  return true;
}

bool Window::UserType(const Ref& ref, std::string_view text) {
  Control* c = Find(ref);
  if (!ControlTakesInput(c) || !Editable(c)) return false;
  SetFocusTo(c);
  std::size_t i = 0;
  while (i < text.size()) {
    // Checked again for each character, because the handlers of the last one may have ended the
    // window or removed the control. Only the pointers are compared, so a control that is gone is
    // not touched.
    if (ModalDone() || Find(ref) != c) return true;
    char32_t ch = detail::NextChar(text, i);
    // Only these characters have a key code equal to their capital or digit, so only they raise
    // KeyDown. Both a and A send 65, and A adds the shift mask.
    if ((ch >= U'a' && ch <= U'z') || (ch >= U'A' && ch <= U'Z') || (ch >= U'0' && ch <= U'9') || ch == U' ') {
      EventArgs k = Args(Event::KeyDown, c);
      k.key = ch >= U'a' && ch <= U'z' ? static_cast<int>(ch - U'a' + U'A') : static_cast<int>(ch);
      k.shift = ch >= U'A' && ch <= U'Z' ? kShiftMask : 0;
      Raise(k);
      // A KeyDown handler swallows the key by setting it to 0, and then no KeyPress follows.
      if (k.key == 0) continue;
    }
    EventArgs a = Args(Event::KeyPress, c);
    a.ch = ch;
    Raise(a);
    // A KeyPress handler may put another character in place of the typed one, or 0 to drop it. The
    // tests below see its choice, so a substitute has to pass them too.
    ch = a.ch;
    if (ch == 0) continue;
    // Control characters get past the digit test so that Backspace still works in a numeric box.
    if ((c->Kind() == ControlKind::IpAddress && !IpAddressEdit::AcceptsChar(ch)) ||
        (NumericEdit(c) && ch >= 0x20 && !Digit(ch))) {
      RequireBackend().Beep(BEEP_DEFAULT);
      continue;
    }
    // Read afresh for each character, since the handlers above may have changed the text.
    std::string t = c->Text();
    if (ch == U'\b') {
      if (t.empty()) continue;
      // Removes a whole character: for one stored as E2 82 AC, all three bytes go.
      detail::DropLastChar(t);
    } else if (ch < 0x20) {
      continue;  // other control characters do not enter the text
    } else {
      int limit = LimitOf(c);
      // Backspace was dealt with above, so it still works in a box that is full.
      if (limit > 0 && detail::CharCount(t) >= static_cast<std::size_t>(limit)) {
        RequireBackend().Beep(BEEP_DEFAULT);  // the edit refuses the character
        continue;
      }
      detail::AppendUtf8(t, ch);
    }
    SetUserEditText(c, std::move(t));
  }
  return true;
}

bool Window::UserCheck(const Ref& ref, int value) {
  Control* c = Find(ref);
  if (!ControlTakesInput(c)) return false;
  if (auto* cb = dynamic_cast<CheckBox*>(c)) {
    // The box already has this value, so neither the focus nor Click follows.
    if (cb->Value() == value) return true;
    SetFocusTo(cb);
    if (ModalDone()) return true;
    cb->value_ = std::clamp(value, 0, 2);
    cb->Changed(Property::Checked);
    Raise(Event::Click, cb);
    return true;
  }
  if (dynamic_cast<RadioButton*>(c)) {
    if (value == 0) return false;  // a radio button is cleared by choosing another
    // Takes the full path of a click, including the rule for a button that is already chosen.
    return ClickControl(*c);
  }
  return false;
}

// The key is offered in turn to accelerators, a label being edited, the Enter and Esc buttons, the
// focused control's KeyDown, and last to Tab and Space. True means the window was taking input,
// even if nothing used the key.
bool Window::UserKey(int key, int shift) {
  if (!AcceptsInput()) return false;
  if (TranslateAccelerator(key, shift)) return true;
  for (const auto& c : controls_) {
    if (auto* lv = dynamic_cast<ListView*>(c.get()); lv && lv->IsEditingLabel()) {
      if (key == VK_ESCAPE) lv->EndLabelEdit(std::nullopt);
      return true;  // keys go to the label's edit field
    }
  }
  auto findButton = [&](std::uint32_t flag) -> Control* {
    for (const auto& c : controls_)
      if (c->Kind() == ControlKind::CommandButton && c->HasStyle(flag) && c->Visible() && c->Enabled()) return c.get();
    return nullptr;
  };
  // Enter and Esc go to the default and cancel buttons before the focused
  // control sees them, as the forms runtime and the dialog manager do.
  if (shift == 0 && (key == VK_RETURN || key == VK_ESCAPE)) {
    bool enter = key == VK_RETURN;
    // In a multi-line edit Enter belongs to the text, so it must not press the default button. Esc
    // still goes to the cancel button.
    bool multiLineEdit = focus_ && focus_->HasStyle(style::kMultiLine);
    if (!(enter && multiLineEdit)) {
      if (Control* b = findButton(enter ? style::kDefault : style::kCancel)) {
        Raise(Event::Click, b);
        // A button without a Click handler works through its id, as a command.
        if (!HasHandler(Event::Click, b) && b->Id() != 0) DispatchCommand(b->Id());
        return true;
      }
      // A dialog needs no marked button: Enter then stands for IDOK and Esc for IDCANCEL. A form
      // lets the key go on to the focused control.
      if (spec_.kind != WindowKind::Form) {
        int id = enter ? IDOK : IDCANCEL;
        // Enter on a focused push button presses that button and not OK.
        if (enter && focus_ && focus_->Kind() == ControlKind::CommandButton) id = focus_->Id();
        Control* b = Find(Ref(id));
        // A disabled or hidden button still uses up the key, so Enter cannot get past a grayed OK.
        // With no such button at all, the command is sent anyway.
        if (b && (!b->Enabled() || !b->Visible())) return true;
        if (b && b->Kind() == ControlKind::CommandButton && HasHandler(Event::Click, b)) {
          Raise(Event::Click, b);
        } else {
          DispatchCommand(id);
        }
        return true;
      }
    }
  }
  if (focus_) {
    EventArgs a = Args(Event::KeyDown, focus_);
    a.key = key;
    a.shift = shift;
    Raise(a);
    // A KeyDown handler can stop Tab and Space from acting by setting the key to 0.
    if (a.key == 0 || ModalDone()) return true;
  }
  if (key == VK_TAB) {
    NextFocus((shift & kShiftMask) != 0);
    return true;
  }
  if (key == VK_SPACE && focus_ &&
      (focus_->Kind() == ControlKind::CommandButton || focus_->Kind() == ControlKind::CheckBox ||
       focus_->Kind() == ControlKind::RadioButton))
    return ClickControl(*focus_);
  return true;
}

bool Window::UserMenu(int id) {
  if (!AcceptsInput()) return false;
  const MenuItem* it = menu_.Find(id);
  // The menu bar comes first, so for an id in both menus its item decides whether the choice is
  // grayed.
  if (!it) it = systemMenu_.Find(id);
  if (!it || !it->enabled) return false;
  DispatchCommand(id);
  return true;
}

bool Window::UserClose() {
  // Without a close box the user has no means of closing the window this way.
  if (!AcceptsInput() || !spec_.closeBox) return false;
  if (spec_.kind == WindowKind::Form) {
    EventArgs q = Args(Event::QueryUnload);
    q.value = 0;
    Raise(q);
    // True although the window stays open: the user's request was taken, and a handler turned it
    // down.
    if (q.cancel) return true;
    EventArgs u = Args(Event::Unload);
    Raise(u);
    if (u.cancel) return true;
    CloseNow();
    return true;
  }
  // With a Close handler nothing is closed here; the handler decides and has to close the window
  // itself.
  if (HasHandler(Event::Close, nullptr)) {
    Raise(Event::Close, nullptr);
    return true;
  }
  // Without one, closing is the same as Cancel, so Cancel's handlers run before the built-in
  // close.
  DispatchCommand(IDCANCEL);
  return true;
}

bool Window::UserResize(Size pixels, WindowState state) {
  if (!IsOpen()) return false;
  // Told to the observer even when nothing has changed, unlike in SetState. Only IsOpen is asked
  // for, so a window blocked by a modal run can still be resized.
  state_ = state;
  NotifyWindow(Property::WindowState);
  // The backend reports pixels, while clientSize_ is kept in the units of the window's spec.
  // Resize comes last, when state and size are both new.
  Size s{FromPixelsX(pixels.width, spec_.units), FromPixelsY(pixels.height, spec_.units)};
  clientSize_ = s;
  NotifyWindow(Property::ClientSize);
  Raise(Event::Resize, nullptr);
  return true;
}

bool Window::UserMouse(Event e, const Ref* ref, Point point, int button, int shift) {
  Control* c = nullptr;
  if (ref) {
    c = Find(*ref);
    if (!ControlTakesInput(c)) return false;
  } else if (!AcceptsInput() && !(capture_ && IsOpen())) {
    return false;
  }
  // The point is relative to the control: with a control at 10, 20 the point 3, 4 is 13, 24 in the
  // window, and that is turned into screen coordinates. Handlers get the relative point in
  // args.point.
  Point origin = c ? Point{c->PixelRect().left, c->PixelRect().top} : Point{};
  Point screen = ClientToScreen({origin.x + point.x, origin.y + point.y});
  // A list view gets HitTest first, so its handlers know the place before the mouse event itself
  // arrives.
  if (c && c->Kind() == ControlKind::ListView) {
    EventArgs hit = Args(Event::HitTest, c);
    hit.screen = screen;
    hit.point = point;
    Raise(hit);
  }
  EventArgs a = Args(e, c);
  a.point = point;
  a.screen = screen;
  a.button = button;
  a.shift = shift;
  Raise(a);
  return true;
}

bool Window::UserBeginLabelEdit(const Ref& ref, int item) {
  auto* lv = dynamic_cast<ListView*>(Find(ref));
  // The first test also refuses null, so it has to stay in front of the item count.
  if (!ControlTakesInput(lv) || item < 0 || item >= lv->ItemCount()) return false;
  SetFocusTo(lv);
  if (lv->SelectedItem() != item) lv->Select(item);
  return lv->EditLabel(item);
}

bool Window::UserEndLabelEdit(const Ref& ref, std::optional<std::string> text) {
  auto* lv = dynamic_cast<ListView*>(Find(ref));
  // Whether the window takes input is not asked, so an edit under way can still be ended while the
  // window is blocked. An empty optional is what UserKey passes for Esc.
  if (!lv || !lv->IsEditingLabel()) return false;
  lv->EndLabelEdit(std::move(text));
  return true;
}

bool Window::UserBeginDrag(const Ref& ref, int item, Point screen) {
  auto* lv = dynamic_cast<ListView*>(Find(ref));
  if (!ControlTakesInput(lv) || lv->HasStyle(style::kNoDragDrop) || item < 0 || item >= lv->ItemCount()) return false;
  EventArgs hit = Args(Event::HitTest, lv);
  hit.screen = screen;
  hit.point = ScreenToClient(screen);
  // Raised before the selection changes, so that handlers have the starting point before
  // BeginDrag.
  Raise(hit);
  if (lv->SelectedItem() != item) lv->Select(item);
  EventArgs a = Args(Event::BeginDrag, lv);
  a.item = item;
  a.screen = screen;
  a.point = ScreenToClient(screen);
  Raise(a);
  return true;
}

}  // namespace platform::ui
