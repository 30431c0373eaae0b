// The headless host: scripts for windows and boxes, the fake clock, pumping.
#include <algorithm>
#include <set>
#include <sstream>

#include "platform/machine.h"
#include "platform/ui/headless.h"

namespace platform::ui::headless {

namespace {
// The mask drops the icon and default-button bits, so MB_YESNO | MB_ICONQUESTION still gives
// "Yes/No". The text only goes into the failure messages of MessageBox.
std::string ButtonsName(unsigned style) {
  switch (style & MB_TYPEMASK) {
    case MB_OK: return "OK";
    case MB_OKCANCEL: return "OK/Cancel";
    case MB_ABORTRETRYIGNORE: return "Abort/Retry/Ignore";
    case MB_YESNOCANCEL: return "Yes/No/Cancel";
    case MB_YESNO: return "Yes/No";
    case MB_RETRYCANCEL: return "Retry/Cancel";
    default: return "?";
  }
}

// What an unanswered box gets: its cancelling button, else its last one.
int CancelLikeAnswer(unsigned style) {
  // MessageBoxResults gives at least one button even for an unknown style, so back() has something
  // to return. Yes/No holds no IDCANCEL and yields IDNO; Abort/Retry/Ignore yields IDIGNORE.
  std::vector<int> r = MessageBoxResults(style);
  if (std::find(r.begin(), r.end(), IDCANCEL) != r.end()) return IDCANCEL;
  return r.back();
}
}  // namespace

// Shared state of the host, and the observer that each attached window reports to. The scripts and
// records are reached under the mutex; the open windows, timers, browsers and cursor belong to the
// host's thread and are used without it.
struct HeadlessHost::Impl : WindowObserver {
  explicit Impl(HeadlessHost& h) : host(h), uiThread(std::this_thread::get_id()) {}

  HeadlessHost& host;
  std::thread::id uiThread;

  // Not recursive: Log and Fail lock it themselves, so a caller must have let go of it before
  // calling either, and before running a script or a check.
  mutable std::mutex mutex;  // everything below that other threads reach
  std::condition_variable posted;
  // Counts posts instead of holding a flag, so PumpUntil can tell that something arrived since it
  // last looked, even if the notification came before it began to wait.
  std::uint64_t postCount = 0;

  // A templateId other than 0 decides the match in RunModal; with 0 the name does. For a template
  // script the name is just "#" and the number, for messages.
  struct WindowScript {
    std::string name;
    int templateId = 0;
    Script script;
  };
  // When fn is set it decides alone, and the fields of answer are not compared with the box.
  struct BoxScript {
    MessageBoxAnswer answer;
    std::function<int(const MessageBoxRequest&)> fn;
  };
  // The answer is handed back as it stands, nullopt included; the check, if set, sees the request
  // first.
  struct FileScript {
    std::optional<std::string> answer;
    std::function<void(const OpenFileRequest&)> check;
  };
  // A choice of 0 means that no item is picked, so it is not looked up in the menu.
  struct PopupScript {
    int choice = 0;
    std::function<void(const Menu&, Point)> check;
  };
  // Each queue is used from the front, one entry per request. The entry is taken out before it is
  // compared, so a mismatch uses it up too.
  std::deque<WindowScript> windowScripts;
  std::deque<BoxScript> boxes;
  std::deque<FileScript> files;
  std::deque<PopupScript> popups;
  std::vector<std::string> log;
  std::vector<std::string> failures;
  int beeps = 0;
  bool wait = false;

  // Only the host's thread touches these.
  std::vector<Window*> open;
  // One running countdown. due is an absolute time on the fake clock, generation is the timer's
  // count when it was armed, which Fire compares to refuse an outdated countdown, and seq settles
  // ties in the order of arming.
  struct Armed {
    Timer* timer;
    std::uint64_t generation;
    std::uint64_t due;
    std::uint64_t seq;
  };
  std::vector<Armed> timers;
  // Timers of attached windows, kept by address, so Advance can ask whether a timer still exists
  // after its handler ran without touching the timer itself.
  std::set<const Timer*> liveTimers;
  // Milliseconds of fake time. Only Advance moves it; real time passing has no effect.
  std::uint64_t now = 0;
  std::uint64_t seq = 0;
  // Owns the fake engines. The control holds just a bare pointer to its engine, so that pointer
  // must be cleared before the entry goes.
  std::map<const WebBrowser*, std::unique_ptr<FakeBrowser>> browsers;
  Point cursor;

  void Log(std::string line) {
    std::lock_guard<std::mutex> lock(mutex);
    log.push_back(std::move(line));
  }

  // Removes the old countdown first, so a timer that is armed again never has two. A stopped timer
  // ends up with none. At time 100 an interval of 50 gives a due time of 150.
  void Arm(Timer& t) {
    timers.erase(std::remove_if(timers.begin(), timers.end(), [&](const Armed& a) { return a.timer == &t; }),
                 timers.end());
    if (t.Running()) timers.push_back({&t, t.Generation(), now + t.Interval(), seq++});
  }

  // Undoes Adopt. It has to run while the control is still alive, since it casts the control and
  // calls into it.
  void Forget(Control& c) {
    if (auto* t = dynamic_cast<Timer*>(&c)) {
      timers.erase(std::remove_if(timers.begin(), timers.end(), [&](const Armed& a) { return a.timer == t; }),
                   timers.end());
      liveTimers.erase(t);
    }
    if (auto* b = dynamic_cast<WebBrowser*>(&c)) {
      // The control lets go of the engine before the erase destroys it.
      b->SetEngine(nullptr);
      browsers.erase(b);
    }
  }

  // Reached from Attach for controls the window already has, and from ControlAdded for those
  // created while it is open. Either way a running timer starts counting from the current fake
  // time.
  void Adopt(Control& c) {
    if (auto* t = dynamic_cast<Timer*>(&c)) {
      liveTimers.insert(t);
      Arm(*t);
    }
    if (auto* b = dynamic_cast<WebBrowser*>(&c)) {
      auto fake = std::make_unique<FakeBrowser>(*b);
      b->SetEngine(fake.get());
      browsers[b] = std::move(fake);
    }
  }

  // WindowObserver
  void ControlChanged(Control& c, Property what) override {
    // Timer::Restart reports this property after a new interval or a call to SetEnabled, so the
    // countdown here follows the timer's present generation.
    if (what == Property::Timer)
      if (auto* t = dynamic_cast<Timer*>(&c)) Arm(*t);
  }
  void WindowChanged(Window&, Property) override {}
  void ControlAdded(Control& c) override { Adopt(c); }
  void ControlRemoved(Control& c) override { Forget(c); }
  void MessagePosted(Window&) override {
    {
      // Messages may be posted from other threads, hence the lock. It is released before the
      // notification so that the woken thread can take it at once.
      std::lock_guard<std::mutex> lock(mutex);
      ++postCount;
    }
    posted.notify_all();
  }
};

HeadlessHost::HeadlessHost() : HeadlessHost(Options{}) {}

HeadlessHost::HeadlessHost(Options options)
    : options_(std::move(options)), impl_(std::make_unique<Impl>(*this)), previous_(CurrentBackend()) {
  // If either dimension is missing, both come from the machine; a width given alone is not kept.
  if (options_.screen.width <= 0 || options_.screen.height <= 0) {
    const Machine& m = Machine::Current();
    options_.screen = {m.ScreenWidth(), m.ScreenHeight()};
  }
  // Installed last, when the screen size is settled. previous_ was read in the initialiser list,
  // before this call replaces it.
  SetBackend(this);
}

HeadlessHost::~HeadlessHost() {
  // Windows that outlive the host must not call into it.
  for (Window* w : impl_->open) w->SetObserver(nullptr);
  // The engines still exist here, because impl_ is destroyed after this body. The map's keys are
  // const so that Browser() can look up a const control, hence the cast.
  for (auto& [b, fake] : impl_->browsers) const_cast<WebBrowser*>(b)->SetEngine(nullptr);
  // Hosts can nest, each putting back the backend it found. They must therefore be destroyed in
  // the reverse order of their creation.
  SetBackend(previous_);
}

// --- Scripts ------------------------------------------------------------------------

void HeadlessHost::ExpectWindow(std::string name, Script script) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->windowScripts.push_back({std::move(name), 0, std::move(script)});
}

void HeadlessHost::ExpectWindow(int templateId, Script script) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  // For template 12 the name becomes "#12", which Verify and the failure texts print.
  impl_->windowScripts.push_back({"#" + std::to_string(templateId), templateId, std::move(script)});
}

void HeadlessHost::ExpectMessageBox(std::string text, int answer) {
  // Sets the text and the answer only; the other conditions keep the defaults of MessageBoxAnswer.
  MessageBoxAnswer a;
  a.text = std::move(text);
  a.answer = answer;
  ExpectMessageBox(std::move(a));
}

void HeadlessHost::ExpectMessageBox(MessageBoxAnswer answer) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->boxes.push_back({std::move(answer), nullptr});
}

void HeadlessHost::ExpectMessageBox(std::function<int(const MessageBoxRequest&)> answer) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  // The function receives the whole request and may make its own checks. Its result must still be
  // a button of the box, as MessageBox verifies.
  impl_->boxes.push_back({MessageBoxAnswer{}, std::move(answer)});
}

void HeadlessHost::ExpectOpenFile(std::optional<std::string> answer,
                                  std::function<void(const OpenFileRequest&)> check) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->files.push_back({std::move(answer), std::move(check)});
}

void HeadlessHost::ExpectPopupMenu(int choice, std::function<void(const platform::ui::Menu&, Point)> check) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->popups.push_back({choice, std::move(check)});
}

// --- Failures -----------------------------------------------------------------------

void HeadlessHost::Fail(const std::string& what) {
  {
    // Recorded before anything can throw, in a block of its own so that the lock is gone when
    // onFailure runs; the callback may then call Failures() or Log().
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->failures.push_back(what);
    impl_->log.push_back("failure: " + what);
  }
  // With a callback installed Fail returns, so each caller has to go on with a fallback result.
  if (options_.onFailure) {
    options_.onFailure(what);
    return;
  }
  // Only the thread that created the host gets the exception. On another thread Fail returns, and
  // the failure waits in the list for Verify.
  if (std::this_thread::get_id() == impl_->uiThread) throw HeadlessFailure(what);
}

std::vector<std::string> HeadlessHost::Failures() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->failures;
}

// An empty result means that nothing failed and every script was used. Nothing is cleared, so
// asking twice gives the same text.
std::string HeadlessHost::Verify() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  std::ostringstream out;
  for (const std::string& f : impl_->failures) out << f << "\n";
  for (const auto& w : impl_->windowScripts) out << "the script for window " << w.name << " was not used\n";
  for (const auto& b : impl_->boxes)
    out << "the message box " << (b.fn ? std::string("answered by a function") : "\"" + b.answer.text + "\"")
        << " was not shown\n";
  if (!impl_->files.empty()) out << impl_->files.size() << " open-file answer(s) not used\n";
  if (!impl_->popups.empty()) out << impl_->popups.size() << " popup-menu answer(s) not used\n";
  return out.str();
}

// --- Observation --------------------------------------------------------------------

std::vector<std::string> HeadlessHost::Log() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->log;
}

void HeadlessHost::ClearLog() {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->log.clear();
}

int HeadlessHost::BeepCount() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->beeps;
}

bool HeadlessHost::WaitCursorShown() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->wait;
}

// A copy, so the caller can go through it while windows open and close.
std::vector<Window*> HeadlessHost::OpenWindows() const { return impl_->open; }

// With several windows of one name, the one attached first wins. The result is null when none is
// open.
Window* HeadlessHost::FindWindow(std::string_view name) const {
  for (Window* w : impl_->open)
    if (w->Name() == name) return w;
  return nullptr;
}

// Works only while the control's window is attached. The reference dies when the control is
// removed or its window is detached.
FakeBrowser& HeadlessHost::Browser(const WebBrowser& control) const {
  auto it = impl_->browsers.find(&control);
  if (it == impl_->browsers.end())
    throw std::logic_error(control.Describe() + " has no engine: its window is not open");
  return *it->second;
}

void HeadlessHost::SetCursorPos(Point p) { impl_->cursor = p; }
Point HeadlessHost::CursorPos() const { return impl_->cursor; }

// --- Clock ------------------------------------------------------------------------------

std::uint64_t HeadlessHost::Now() const { return impl_->now; }

void HeadlessHost::Advance(std::chrono::milliseconds ms) {
  // A negative step counts as zero: time does not go back, but timers already due still fire.
  std::uint64_t target = impl_->now + static_cast<std::uint64_t>(ms.count() < 0 ? 0 : ms.count());
  for (;;) {
    auto& timers = impl_->timers;
    auto next = std::min_element(timers.begin(), timers.end(), [](const Impl::Armed& a, const Impl::Armed& b) {
      // Earliest first; of two timers due at the same moment, the one armed first fires first,
      // which keeps runs repeatable.
      return a.due != b.due ? a.due < b.due : a.seq < b.seq;
    });
    if (next == timers.end() || next->due > target) break;
    // Copied out, because the erase, and later the handler, change the vector that next points
    // into.
    Impl::Armed due = *next;
    timers.erase(next);
    // The clock stops at each due time, so a handler reads the moment its timer ran out. Advancing
    // by 250 from 0 with an interval of 100 fires at 100 and 200, then leaves the clock at 250 and
    // the timer due at 300.
    impl_->now = due.due;
    // The next countdown of a periodic timer starts when this one ran out.
    timers.push_back({due.timer, due.generation, due.due + due.timer->Interval(), impl_->seq++});
    // The next countdown is already queued, so a handler that restarts the timer has Arm replace
    // it, and one that stops the timer has Arm remove it.
    bool fired = due.timer->Fire(due.generation);
    // Drops the countdown just queued if the timer refused to fire or is gone. Comparing the
    // generation as well spares a newer countdown the handler may have started.
    if (!fired || !impl_->liveTimers.count(due.timer)) {
      timers.erase(
          std::remove_if(timers.begin(), timers.end(),
                         [&](const Impl::Armed& a) { return a.timer == due.timer && a.generation == due.generation; }),
          timers.end());
    }
  }
  impl_->now = target;
}

// --- Pumping ----------------------------------------------------------------------------

int HeadlessHost::Pump() {
  int total = 0;
  // Handlers may post more messages, so passes repeat until one handles nothing. The limit ends
  // the loop when handlers keep posting for ever.
  for (int pass = 0; pass < 1000; ++pass) {
    int handled = 0;
    // Handlers can open and close windows, which changes the open list, so the loop walks a copy
    // and looks up each window in the real list before using it. A window opened during this pass
    // gets its turn in the next one.
    std::vector<Window*> snapshot = impl_->open;
    for (Window* w : snapshot) {
      if (std::find(impl_->open.begin(), impl_->open.end(), w) == impl_->open.end()) continue;
      handled += w->DispatchPosted();
      if (auto* s = dynamic_cast<PropertySheet*>(w)) s->RunPendingPresses();
    }
    total += handled;
    if (handled == 0) break;
  }
  return total;
}

bool HeadlessHost::PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  // Real time, unlike the timers' fake clock: the wait is for posts from other threads. It does
  // not advance any timer.
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    std::uint64_t seen;
    {
      std::lock_guard<std::mutex> lock(impl_->mutex);
      // Read before pumping. A message posted during Pump() or done() then makes the count differ,
      // and the wait below ends at once instead of missing it.
      seen = impl_->postCount;
    }
    // The mutex is not held here, since a handler that posts a message comes back through
    // MessagePosted, which locks it.
    Pump();
    if (done()) return true;
    std::unique_lock<std::mutex> lock(impl_->mutex);
    if (!impl_->posted.wait_until(lock, deadline, [&] { return impl_->postCount != seen; })) {
      lock.unlock();
      // Time ran out without a new post. One last pump and one last test decide the result.
      Pump();
      return done();
    }
  }
}

// --- Backend ----------------------------------------------------------------------------

void HeadlessHost::Attach(Window& window) {
  // From here on changes to the window reach Impl. Controls that exist already are taken in by the
  // loop at the end.
  window.SetObserver(impl_.get());
  impl_->open.push_back(&window);
  // A window opens in the middle of the screen (the client area's origin).
  Size px = window.ClientPixels();
  auto* page = dynamic_cast<Page*>(&window);
  if (page && page->Sheet()) {
    // A page lies inside its sheet and shares the sheet's origin instead of being centred by
    // itself.
    window.SetScreenOrigin(page->Sheet()->ScreenOrigin());
  } else {
    // On an 800 by 600 screen, a client area of 400 by 300 starts at (200, 150).
    window.SetScreenOrigin({(options_.screen.width - px.width) / 2, (options_.screen.height - px.height) / 2});
  }
  for (Control* c : window.Controls()) impl_->Adopt(*c);
}

void HeadlessHost::Detach(Window& window) {
  // The controls are released while the window still lists them: timers lose their countdowns and
  // browsers their engines. The observer goes last.
  for (Control* c : window.Controls()) impl_->Forget(*c);
  auto& open = impl_->open;
  open.erase(std::remove(open.begin(), open.end(), &window), open.end());
  window.SetObserver(nullptr);
}

void HeadlessHost::Show(Window& window) {
  // A page appears as part of its sheet, so it gets no log line of its own; Hide follows the same
  // rule.
  if (window.Kind() == WindowKind::Page) return;
  impl_->Log("show " + window.Describe());
  ShowMaximised(window);
}

// A window that opens maximised fills the screen, which its Resize handler hears
// of as the first resize.
void HeadlessHost::ShowMaximised(Window& window) {
  if (window.State() == WindowState::Maximized) window.UserResize(options_.screen, WindowState::Maximized);
}

void HeadlessHost::Hide(Window& window) {
  if (window.Kind() != WindowKind::Page) impl_->Log("hide " + window.Describe());
}

void HeadlessHost::RunModal(Window& window) {
  // Runs the whole modal life of the window before returning: it takes one script, lets the window
  // settle, plays the script and makes sure that the window has ended.
  impl_->Log("run " + window.Describe());
  std::optional<Impl::WindowScript> script;
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    if (!impl_->windowScripts.empty()) {
      // Moved out under the lock and played without it, because a script may open another modal
      // window, which comes back here for the next entry.
      script = std::move(impl_->windowScripts.front());
      impl_->windowScripts.pop_front();
    }
  }
  if (!script) {
    // Ended before Fail, which may throw; the window must not stay open either way.
    window.EndModal(IDCANCEL);
    Fail("unexpected window " + window.Describe());
    return;
  }
  bool matches = script->templateId != 0 ? script->templateId == window.TemplateId() : script->name == window.Name();
  if (!matches) {
    window.EndModal(IDCANCEL);
    Fail("expected window " + script->name + ", but " + window.Describe() + " was run");
    return;
  }
  ShowMaximised(window);
  // Presses and messages left from opening come first. They may already end the window, and then
  // the script is taken as used but not played.
  if (auto* sheet = dynamic_cast<PropertySheet*>(&window)) sheet->RunPendingPresses();
  Pump();
  if (!window.ModalDone()) {
    User user(*this, window);
    script->script(user);
  }
  // What the script left open may still be ended by posted messages.
  if (!window.ModalDone() && !PumpUntil([&] { return window.ModalDone(); }, options_.settle)) {
    // The settle time is over, so the window is cancelled. If Fail returns, the "end" line below
    // is still logged with the window's result.
    window.EndModal(IDCANCEL);
    Fail("window " + window.Describe() + " was still open after its script");
  }
  impl_->Log("end " + window.Describe() + " " + std::to_string(window.Result()));
}

int HeadlessHost::MessageBox(const MessageBoxRequest& request) {
  std::optional<Impl::BoxScript> script;
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->log.push_back("box " + request.caption + ": " + request.text);
    if (!impl_->boxes.empty()) {
      script = std::move(impl_->boxes.front());
      impl_->boxes.pop_front();
    }
  }
  // Worked out before any check, since every failure below returns it when Fail does not throw.
  const int fallback = CancelLikeAnswer(request.style);
  if (!script) {
    Fail("unexpected message box \"" + request.text + "\" (caption \"" + request.caption + "\")");
    return fallback;
  }
  int answer;
  if (script->fn) {
    answer = script->fn(request);
  } else {
    const MessageBoxAnswer& a = script->answer;
    // Text, caption, buttons and icon are compared in this order and the first difference is
    // reported. The last three are checked only when the script sets them.
    if (a.text != request.text) {
      Fail("message box \"" + request.text + "\" shown where \"" + a.text + "\" was expected");
      return fallback;
    }
    if (a.caption && *a.caption != request.caption) {
      Fail("message box \"" + request.text + "\" has caption \"" + request.caption + "\", expected \"" + *a.caption +
           "\"");
      return fallback;
    }
    if (a.buttons && *a.buttons != request.Buttons()) {
      Fail("message box \"" + request.text + "\" has buttons " + ButtonsName(request.style) + ", expected " +
           ButtonsName(*a.buttons));
      return fallback;
    }
    if (a.icon && *a.icon != request.Icon()) {
      Fail("message box \"" + request.text + "\" has icon " + std::to_string(request.Icon()) + ", expected " +
           std::to_string(*a.icon));
      return fallback;
    }
    answer = a.answer;
  }
  // Covers fixed answers and functions alike. IDYES for an OK/Cancel box is a failure, and the
  // caller gets IDCANCEL instead.
  std::vector<int> possible = MessageBoxResults(request.style);
  if (std::find(possible.begin(), possible.end(), answer) == possible.end()) {
    Fail("answer " + std::to_string(answer) + " is not a button of the box \"" + request.text + "\" (" +
         ButtonsName(request.style) + ")");
    return fallback;
  }
  return answer;
}

std::optional<std::string> HeadlessHost::OpenFile(const OpenFileRequest& request) {
  std::optional<Impl::FileScript> script;
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->log.push_back("open-file " + request.title);
    if (!impl_->files.empty()) {
      script = std::move(impl_->files.front());
      impl_->files.pop_front();
    }
  }
  if (!script) {
    Fail("unexpected open-file dialog \"" + request.title + "\"");
    return std::nullopt;
  }
  // Runs without the lock and before the answer is returned, so the check may call the host.
  if (script->check) script->check(request);
  return script->answer;
}

int HeadlessHost::TrackPopupMenu(Window& owner, const platform::ui::Menu& menu, Point screen) {
  std::optional<Impl::PopupScript> script;
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->log.push_back("popup " + owner.Describe() + " at " + std::to_string(screen.x) + "," +
                         std::to_string(screen.y));
    if (!impl_->popups.empty()) {
      script = std::move(impl_->popups.front());
      impl_->popups.pop_front();
    }
  }
  if (!script) {
    Fail("unexpected popup menu on " + owner.Describe());
    return 0;
  }
  // The check sees the menu even when the choice turns out to be missing or grayed.
  if (script->check) script->check(menu, screen);
  if (script->choice != 0) {
    // Like a real user, the script can pick only an item that is in the menu and enabled.
    // Otherwise the result is 0, the same as for no choice.
    const MenuItem* it = menu.Find(script->choice);
    if (!it) {
      Fail("popup menu has no item " + std::to_string(script->choice));
      return 0;
    }
    if (!it->enabled) {
      Fail("popup menu item \"" + it->text + "\" is grayed and cannot be chosen");
      return 0;
    }
  }
  return script->choice;
}

void HeadlessHost::SetWaitCursor(bool on) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  // WaitCursor calls this for the outermost cursor only, so nested ones add no log lines.
  impl_->wait = on;
  impl_->log.push_back(on ? "wait on" : "wait off");
}

void HeadlessHost::Beep(unsigned) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  // The type of the beep is not kept; only the count and the log line show it.
  ++impl_->beeps;
  impl_->log.push_back("beep");
}

}  // namespace platform::ui::headless
