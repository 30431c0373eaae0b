// The headless host: scripted boxes and windows, failures for the unexpected,
// the fake clock, posting and boxes from worker threads, the fake browser.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/machine.h"
#include "platform/ui/headless.h"
#include "platform/ui/ui.h"

namespace {

using namespace platform::ui;
using platform::ui::headless::FakeBrowser;
using platform::ui::headless::HeadlessFailure;
using platform::ui::headless::HeadlessHost;
using platform::ui::headless::MessageBoxAnswer;
using platform::ui::headless::User;
using namespace std::chrono_literals;

// Makes a bare window description; the tests add handlers to the Window built from it. Forms are
// measured in twips and all other kinds in dialog units. The size is the same for all, as no test
// here looks at it.
WindowSpec Spec(WindowKind kind, std::string name, std::vector<ControlSpec> controls = {}) {
  WindowSpec s;
  s.kind = kind;
  s.units = kind == WindowKind::Form ? Units::Twips : Units::DialogUnits;
  s.name = std::move(name);
  s.clientSize = {200, 100};
  s.controls = std::move(controls);
  return s;
}

// Describes a timer control, which tests reach by name through Get<Timer>. The interval is in
// milliseconds of the fake clock, and the timer starts with the window only if enabled is true.
ControlSpec Timer1(std::string name, int interval, bool enabled) {
  ControlSpec c;
  c.kind = ControlKind::Timer;
  c.name = std::move(name);
  c.interval = interval;
  c.enabled = enabled;
  return c;
}

// --- Message boxes ------------------------------------------------------------------

TEST(HeadlessBoxes, AnsweredInOrderWithTheirChecks) {
  HeadlessHost host;
  // This short form sets just text and answer; the full MessageBoxAnswer below also pins caption,
  // buttons and icon. Scripts are used up in the order they were added.
  host.ExpectMessageBox("The password you entered is not correct.", IDOK);
  MessageBoxAnswer q;
  q.text = "Do you want to apply changes to Vantor configuration before quit?";
  q.answer = IDCANCEL;
  q.caption = "Vantor Setup";
  q.buttons = MB_YESNOCANCEL;
  q.icon = MB_ICONQUESTION;
  host.ExpectMessageBox(q);
  EXPECT_EQ(MessageBox(nullptr, "The password you entered is not correct.", "Zefa"), IDOK);
  // One style word carries both the button set and the icon, which the script checks separately.
  EXPECT_EQ(MessageBox(nullptr, q.text, "Vantor Setup", MB_YESNOCANCEL | MB_ICONQUESTION), IDCANCEL);
  EXPECT_EQ(host.Verify(), "");
  EXPECT_EQ(host.Log(), (std::vector<std::string>{"box Zefa: The password you entered is not correct.",
                                                  "box Vantor Setup: " + q.text}));
}

// Each case spoils one property of a script for a box that always says "Hello" under the same
// caption. In the last case the script itself cannot be met, since a box with just OK has no Yes
// to press.
TEST(HeadlessBoxes, EveryMismatchIsAFailure) {
  struct Case {
    const char* what;
    MessageBoxAnswer answer;
    unsigned style;
  } cases[] = {
      {"text", {.text = "Are you sure?", .answer = IDYES}, MB_YESNO},
      {"caption", {.text = "Hello", .answer = IDOK, .caption = "Orvando"}, MB_OK},
      {"buttons", {.text = "Hello", .answer = IDRETRY, .buttons = MB_RETRYCANCEL}, MB_OKCANCEL},
      {"icon", {.text = "Hello", .answer = IDOK, .icon = MB_ICONSTOP}, MB_OK | MB_ICONQUESTION},
      {"answer not a button", {.text = "Hello", .answer = IDYES}, MB_OK},
  };
  for (const Case& c : cases) {
    // A new host for each case keeps the failure count below from adding up over the loop.
    HeadlessHost host;
    host.ExpectMessageBox(c.answer);
    EXPECT_THROW(MessageBox(nullptr, "Hello", "Zefa", c.style), HeadlessFailure) << c.what;
    // One box gives one failure, even in the buttons case, where the button set differs and the
    // scripted Retry is not on the box either.
    EXPECT_EQ(host.Failures().size(), 1u) << c.what;
  }
}

TEST(HeadlessBoxes, AnUnexpectedBoxFailsWithItsText) {
  HeadlessHost host;
  try {
    MessageBox(nullptr, "Too many configurations.", "Vantor Setup", MB_OK | MB_ICONSTOP);
    // Reached only when the call above returned, so a box that passes unnoticed cannot let the
    // test succeed.
    FAIL() << "no failure";
  } catch (const HeadlessFailure& f) {
    EXPECT_NE(std::string(f.what()).find("Too many configurations."), std::string::npos);
  }
  // Catching the exception does not clear the failure: the host still reports it here.
  EXPECT_NE(host.Verify(), "");
}

TEST(HeadlessBoxes, OnFailureReplacesTheThrowAndTheBoxGetsItsCancel) {
  std::vector<std::string> seen;
  HeadlessHost::Options o;
  // With this callback set the call returns instead of throwing, so it must give the program some
  // answer. That is Cancel where the box has one and No for a yes/no box.
  o.onFailure = [&](const std::string& m) { seen.push_back(m); };
  HeadlessHost host(o);
  EXPECT_EQ(MessageBox(nullptr, "Retry?", "Orvando", MB_RETRYCANCEL), IDCANCEL);
  EXPECT_EQ(MessageBox(nullptr, "Sure?", "Vantor Setup", MB_YESNO), IDNO);
  EXPECT_EQ(seen.size(), 2u);
}

// Nothing is shown in this test. Verify has to name both leftovers, the box by its text and the
// window by its name, and not stop at the first.
TEST(HeadlessBoxes, UnusedScriptsAreReported) {
  HeadlessHost host;
  host.ExpectMessageBox("Never shown", IDOK);
  host.ExpectWindow("FrmAbout", [](User&) {});
  std::string v = host.Verify();
  EXPECT_NE(v.find("Never shown"), std::string::npos);
  EXPECT_NE(v.find("FrmAbout"), std::string::npos);
}

// --- Windows --------------------------------------------------------------------------

TEST(HeadlessWindows, AnUnexpectedOrWrongWindowFails) {
  HeadlessHost host;
  Window about(Spec(WindowKind::Form, "FrmAbout"));
  // No window was announced, so showing one fails at once. The two checks after it make sure that
  // the failed call leaves neither an open window nor an active modal one behind.
  EXPECT_THROW(about.RunModal(), HeadlessFailure);
  EXPECT_FALSE(about.IsOpen());
  EXPECT_EQ(ActiveModalWindow(), nullptr);

  // Here a script is waiting, but for another window, and a wrong name fails just as a missing
  // script does. Together with the case above that makes two failures.
  host.ExpectWindow("FrmPW", [](User&) {});
  Window url(Spec(WindowKind::Form, "FrmURL"));
  EXPECT_THROW(url.RunModal(), HeadlessFailure);
  EXPECT_EQ(host.Failures().size(), 2u);
}

TEST(HeadlessWindows, AWindowLeftOpenByItsScriptFailsAfterTheSettleTime) {
  HeadlessHost::Options o;
  // The script returns without ending the dialog and nothing else will, so without this limit
  // RunModal would have no reason to return. The short time keeps the test quick.
  o.settle = 50ms;
  HeadlessHost host(o);
  Window dlg(Spec(WindowKind::Dialog, "CProgressDialog"));
  host.ExpectWindow("CProgressDialog", [](User&) {});
  EXPECT_THROW(dlg.RunModal(), HeadlessFailure);
  EXPECT_FALSE(dlg.IsOpen());
}

TEST(HeadlessWindows, OpenFileAndPopupMenusAreScripted) {
  HeadlessHost host;
  // The callback sees the request the program made, so title, filter and flags are checked at the
  // moment of the call.
  host.ExpectOpenFile("C:\\boot.sec", [](const OpenFileRequest& r) {
    EXPECT_EQ(r.title, "Import bootsector");
    EXPECT_EQ(ParseFileFilter(r.filter),
              (std::vector<FileFilter>{{"Bootsector files (*.bin)", "*.bin"}, {"All files (*.*)", "*.*"}}));
    EXPECT_TRUE(r.flags & OFN_FILEMUSTEXIST);
  });
  // An empty answer plays the user who cancels the file dialog.
  host.ExpectOpenFile(std::nullopt);
  OpenFileRequest r;
  r.title = "Import bootsector";
  // Labels and patterns alternate between bars, and a double bar ends the list: four parts make
  // two filters.
  r.filter = "Bootsector files (*.bin)|*.bin|All files (*.*)|*.*||";
  r.flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
  EXPECT_EQ(GetOpenFileName(r), std::optional<std::string>("C:\\boot.sec"));
  EXPECT_EQ(GetOpenFileName(r), std::nullopt);

  Window dlg(Spec(WindowKind::Dialog, "CHideFlagDlg"));
  Menu popup = Menu().Item(101, "Hide").Item(102, "Unhide").Item(103, "Unchanged");
  popup.SetEnabled(101, false);
  int got = 0;
  dlg.OnCommandRange(101, 103, [&](int id) { got = id; });
  host.ExpectPopupMenu(102, [](const Menu& m, Point at) {
    EXPECT_FALSE(m.Find(101)->enabled);
    EXPECT_EQ(at, (Point{5, 6}));
  });
  // Both menu scripts are queued before the window runs. The first call to TrackPopupMenu takes
  // 102, the second takes this one.
  host.ExpectPopupMenu(101);  // grayed: a failure
  host.ExpectWindow("CHideFlagDlg", [&](User& u) {
    EXPECT_EQ(u.Win().TrackPopupMenu(popup, {5, 6}), 102);
    EXPECT_THROW(u.Win().TrackPopupMenu(popup, {5, 6}), HeadlessFailure);
    u.End(IDOK);
  });
  dlg.RunModal();
  // The successful choice both returned 102 and reached the range handler. The failed one sent no
  // command, or 101 would have replaced the value here.
  EXPECT_EQ(got, 102);
  EXPECT_EQ(host.Failures().size(), 1u);
}

TEST(HeadlessWindows, WaitCursorAndBeepsAreLogged) {
  HeadlessHost host;
  {
    // Wait cursors nest: the inner one adds no log line, and "wait off" comes when the last of the
    // two is destroyed at the end of the block.
    WaitCursor outer;
    WaitCursor inner;
    EXPECT_TRUE(host.WaitCursorShown());
    Beep();
  }
  EXPECT_FALSE(host.WaitCursorShown());
  EXPECT_EQ(host.Log(), (std::vector<std::string>{"wait on", "beep", "wait off"}));
}

// --- Fake clock --------------------------------------------------------------------

TEST(HeadlessClock, TimersFireInDueOrderAndRestartWhenSet) {
  // Time starts at 0 and moves only through Advance, so the tick times below are exact and do not
  // depend on the speed of the machine.
  HeadlessHost host;
  Window form(Spec(WindowKind::Form, "FrmZEFA", {Timer1("SoundTimer", 500, false), Timer1("Fast", 200, true)}));
  std::vector<std::string> ticks;
  // The handler and the script share this reference: the handler switches the timer off after one
  // tick, the script changes its interval.
  auto& sound = form.Get<Timer>("SoundTimer");
  form.On(Event::Timer, "SoundTimer", [&](EventArgs&) {
    ticks.push_back("sound@" + std::to_string(host.Now()));
    sound.SetEnabled(false);  // one-shot, as the closing sound's timer
  });
  form.On(Event::Timer, "Fast", [&](EventArgs&) { ticks.push_back("fast@" + std::to_string(host.Now())); });
  host.ExpectWindow("FrmZEFA", [&](User& u) {
    sound.SetEnabled(true);   // due at 500
    u.Advance(300ms);         // fast at 200
    sound.SetInterval(500);   // restarts at 300: due at 800
    u.Advance(450ms);         // fast at 400, 600; nothing at 500
    sound.SetInterval(1000);  // restarts at 750: due at 1750
    // Runs from 750 to 1850, so Fast ticks at each 200 from 800 to 1800, with the sound in between
    // at 1750.
    u.Advance(1100ms);
    u.Get<Timer>("Fast").SetEnabled(false);
    // Both timers are off by now, so this last second adds no tick.
    u.Advance(1000ms);
    u.Close();
  });
  form.RunModal();
  EXPECT_EQ(ticks, (std::vector<std::string>{"fast@200", "fast@400", "fast@600", "fast@800", "fast@1000", "fast@1200",
                                             "fast@1400", "fast@1600", "sound@1750", "fast@1800"}));
}

TEST(HeadlessClock, WindowTimersAndTheirTies) {
  HeadlessHost host;
  Window dlg(Spec(WindowKind::Dialog, "CDlg"));
  std::vector<int> ticks;
  dlg.On(Event::Timer, 1, [&](EventArgs&) { ticks.push_back(1); });
  dlg.On(Event::Timer, 2, [&](EventArgs& a) {
    ticks.push_back(2);
    // A timer may be killed from its own handler, while the clock is still being advanced.
    a.window.KillTimer(2);
  });
  host.ExpectWindow("CDlg", [&](User& u) {
    u.Win().SetTimer(1, 100);
    u.Win().SetTimer(2, 100);
    u.Advance(250ms);
    u.End(IDOK);
  });
  dlg.RunModal();
  // Both timers are due at 100, and timer 1, set first, goes first. Timer 2 then kills itself, so
  // at 200 only timer 1 ticks, and the clock stops at 250 before the next one at 300.
  EXPECT_EQ(ticks, (std::vector<int>{1, 2, 1}));
  EXPECT_EQ(host.Now(), 250u);
}

TEST(HeadlessClock, AClosedWindowsTimerNoLongerTicks) {
  HeadlessHost host;
  Window form(Spec(WindowKind::Form, "FrmZEFA", {Timer1("SoundTimer", 100, true)}));
  int ticks = 0;
  form.On(Event::Timer, "SoundTimer", [&](EventArgs&) {
    ++ticks;
    // The form is unloaded in the middle of the script's Advance. The 1000 ms would hold ten
    // ticks, but the one at 100 must be the last.
    form.Unload();
  });
  host.ExpectWindow("FrmZEFA", [&](User& u) { u.Advance(1000ms); });
  form.RunModal();
  // Advances the clock once more with the window gone, to catch a timer that outlived it.
  host.Advance(1000ms);
  EXPECT_EQ(ticks, 1);
}

// --- Posted messages and worker threads ------------------------------------------------

constexpr unsigned WM_PROGRESS = WM_USER + 5;

TEST(HeadlessThreads, PostedMessagesRunOnTheWindowsThreadInOrder) {
  HeadlessHost host;
  Window dlg(Spec(WindowKind::Dialog, "CProgressDialog"));
  std::vector<std::string> got;
  std::thread::id uiThread = std::this_thread::get_id();
  // Atomic because the case it looks for is a handler that runs on another thread.
  std::atomic<bool> wrongThread{false};
  dlg.OnMessage(WM_PROGRESS, [&](const Message& m) -> std::intptr_t {
    if (std::this_thread::get_id() != uiThread) wrongThread = true;
    // In these tests wParam tells the kind of message: 20 brings a text in the payload, 12 a
    // number in lParam, and 5 ends the dialog with lParam as its result.
    if (m.wParam == 20) got.push_back(std::any_cast<std::string>(m.payload));
    if (m.wParam == 12) got.push_back(std::to_string(m.lParam));
    if (m.wParam == 5) dlg.EndModal(static_cast<int>(m.lParam));
    return 0;
  });
  std::thread worker;
  dlg.On(Event::Load, [&](EventArgs&) {
    // The target is taken on the window's thread and copied into the worker, which then posts
    // through it and never touches the window object.
    PostTarget target = dlg.Target();
    worker = std::thread([target] {
      target.Post(WM_PROGRESS, 20, 0, std::string("From:\tA:\\x"));
      for (int i = 1; i <= 50; ++i) target.Post(WM_PROGRESS, 12, i);
      target.Post(WM_PROGRESS, 5, 1);
    });
  });
  host.ExpectWindow("CProgressDialog", [](User&) {});  // the worker ends it
  EXPECT_EQ(dlg.RunModal(), 1);
  // Must come before ASSERT_EQ, which leaves the test on failure: destroying a thread that is
  // still joinable ends the whole program.
  worker.join();
  // One text and 50 numbers. The text is at index 0, so number i stands at index i, and the loop
  // below relies on this size.
  ASSERT_EQ(got.size(), 51u);
  EXPECT_EQ(got.front(), "From:\tA:\\x");
  for (int i = 1; i <= 50; ++i) EXPECT_EQ(got[static_cast<std::size_t>(i)], std::to_string(i));
  EXPECT_FALSE(wrongThread);
  EXPECT_FALSE(dlg.Target().Post(WM_PROGRESS, 12, 1));  // the window is gone
}

TEST(HeadlessThreads, AWorkerShowsItsOwnBoxesWhileTheDialogGoesOn) {
  HeadlessHost host;
  // Two scripts for the same box: Retry sends the worker round its loop again, Cancel lets it out,
  // which makes two attempts.
  host.ExpectMessageBox("Can't copy\nfrom:\tA:\\a\nTo:\tC:\\a", IDRETRY);
  host.ExpectMessageBox("Can't copy\nfrom:\tA:\\a\nTo:\tC:\\a", IDCANCEL);
  Window dlg(Spec(WindowKind::Dialog, "CProgressDialog"));
  std::atomic<int> attempts{0};
  dlg.OnMessage(WM_PROGRESS, [&](const Message& m) -> std::intptr_t {
    dlg.EndModal(static_cast<int>(m.lParam));
    return 0;
  });
  std::thread worker;
  dlg.On(Event::Load, [&](EventArgs&) {
    PostTarget target = dlg.Target();
    worker = std::thread([target, &attempts] {
      int r;
      do {
        ++attempts;
        // Called on the worker with no owner window. It blocks the worker until the script
        // answers, while the dialog's own loop keeps running.
        r = MessageBox(nullptr, "Can't copy\nfrom:\tA:\\a\nTo:\tC:\\a", "Orvando", MB_RETRYCANCEL | MB_ICONQUESTION);
      } while (r == IDRETRY);
      // Posted after the last box has been answered, so when RunModal returns both box scripts
      // have been used. The handler ends the dialog on any message of this kind, without looking
      // at wParam.
      target.Post(WM_PROGRESS, 5, 0);
    });
  });
  host.ExpectWindow("CProgressDialog", [](User&) {});
  EXPECT_EQ(dlg.RunModal(), 0);
  worker.join();
  EXPECT_EQ(attempts, 2);
  EXPECT_EQ(host.Verify(), "");
}

TEST(HeadlessThreads, AnUnexpectedBoxOnAWorkerIsRecordedNotThrown) {
  HeadlessHost host;
  int answer = 0;
  // An exception that leaves a thread's function ends the program, so on a worker the failure is
  // kept for Verify and the box returns its Cancel.
  std::thread([&] { answer = MessageBox(nullptr, "Surprise", "Orvando", MB_RETRYCANCEL); }).join();
  EXPECT_EQ(answer, IDCANCEL);
  EXPECT_NE(host.Verify().find("Surprise"), std::string::npos);
}

TEST(HeadlessThreads, ScriptCanWaitForAWorkerAndCancelMidway) {
  HeadlessHost host;
  ControlSpec cancel;
  cancel.kind = ControlKind::CommandButton;
  cancel.id = IDCANCEL;
  Window dlg(Spec(WindowKind::Dialog, "CProgressDialog", {cancel}));
  // The worker posts its next progress once the dialog has taken the last
  // one, until the dialog's Cancel stops it.
  std::mutex mu;
  // The mutex guards stop and taken, which the worker shares with the handlers, and this condition
  // tells the worker that one of them changed. The progress counter needs no lock against the
  // worker, which does not use it.
  std::condition_variable changed;
  bool stop = false;
  int taken = 0;
  int progress = 0;
  dlg.OnClick(IDCANCEL, [&] {
    {
      std::lock_guard lock(mu);
      stop = true;
    }
    // Called after the inner block has released the mutex, so the worker can take it as soon as it
    // wakes.
    changed.notify_all();
    // The disabled button is what makes the script's second click return false.
    dlg.At(IDCANCEL).SetEnabled(false);
  });
  dlg.OnMessage(WM_PROGRESS, [&](const Message& m) -> std::intptr_t {
    if (m.wParam == 12) {
      ++progress;
      {
        std::lock_guard lock(mu);
        // Counts messages handled, not sent; the worker compares it with its own count before it
        // posts again.
        ++taken;
      }
      changed.notify_all();
    }
    if (m.wParam == 5) dlg.EndModal(static_cast<int>(m.lParam));
    return 0;
  });
  std::thread worker;
  dlg.On(Event::Load, [&](EventArgs&) {
    PostTarget t = dlg.Target();
    worker = std::thread([t, &mu, &changed, &stop, &taken] {
      std::unique_lock lock(mu);
      for (int sent = 0; !stop;) {
        // The lock is held whenever stop is read, but not while posting, so a handler that needs
        // it is not kept waiting by the worker.
        lock.unlock();
        t.Post(WM_PROGRESS, 12, 1);
        lock.lock();
        ++sent;
        // The deadline is only a guard against a dialog that stopped taking messages.
        if (!changed.wait_for(lock, 20s, [&] { return stop || taken >= sent; })) break;
      }
      lock.unlock();
      // Sent however the loop ended, because this message is what closes the dialog.
      t.Post(WM_PROGRESS, 5, 0);
    });
  });
  host.ExpectWindow("CProgressDialog", [&](User& u) {
    // Waits until three progress messages have been handled, so Cancel arrives while the worker is
    // at work and not before it has begun.
    EXPECT_TRUE(u.WaitFor([&] { return progress >= 3; }));
    EXPECT_TRUE(u.Click(IDCANCEL));
    EXPECT_FALSE(u.Click(IDCANCEL));  // pressed twice: the second does nothing
  });
  EXPECT_EQ(dlg.RunModal(), 0);
  worker.join();
}

// --- Fake browser ------------------------------------------------------------------

TEST(HeadlessBrowser, ProgramRequestsAndPlayedEventsInOrder) {
  HeadlessHost host;
  ControlSpec b;
  b.kind = ControlKind::WebBrowser;
  b.name = "ZefaBrowser";
  Window form(Spec(WindowKind::Form, "FrmZEFA", {b}));
  std::vector<std::string> ev;
  // Registers one handler that turns an event into a line of text. The event is captured by value,
  // since the parameter is gone by the time the handler runs.
  auto record = [&](Event e) {
    form.On(e, "ZefaBrowser", [&ev, e](EventArgs& a) {
      std::string line = EventName(e);
      if (a.text) line += " " + *a.text;
      if (e == Event::ProgressChange) line += " " + std::to_string(a.value) + "/" + std::to_string(a.value2);
      if (e == Event::CommandStateChange) line += " " + std::to_string(a.value) + (a.flag ? " on" : " off");
      // A cancelled navigation stops right there: FollowLink returns false and no further event of
      // that address appears in the expected list.
      if (e == Event::BeforeNavigate && a.text && a.text->find("blocked") != std::string::npos) a.cancel = true;
      if (e == Event::NewWindow) a.cancel = true;
      ev.push_back(line);
    });
  };
  for (Event e : {Event::BeforeNavigate, Event::NavigateComplete, Event::NewWindow, Event::CommandStateChange,
                  Event::TitleChange, Event::ProgressChange, Event::DocumentComplete})
    record(e);
  // The request made while loading is only noted; its events are played when the script calls
  // LoadPending.
  form.On(Event::Load, [&](EventArgs&) { form.Get<WebBrowser>("ZefaBrowser").Navigate("http://home/"); });
  host.ExpectWindow("FrmZEFA", [&](User& u) {
    FakeBrowser& fake = u.Browser("ZefaBrowser");
    fake.SetTitle("http://home/", "Zefa Home Page");
    EXPECT_TRUE(fake.LoadPending());
    EXPECT_FALSE(fake.FollowLink("http://blocked.example/"));
    EXPECT_TRUE(fake.FollowLink("http://next/"));
    EXPECT_TRUE(fake.OpenNewWindow("http://popup/"));
    u.Get<WebBrowser>("ZefaBrowser").GoBack();
    EXPECT_TRUE(fake.LoadPending());
    u.Get<WebBrowser>("ZefaBrowser").PrintWithoutPrompt();
    // Lists what the program asked for, in order. Links followed by the user are not in it.
    EXPECT_EQ(fake.Requests(), (std::vector<std::string>{"Navigate http://home/", "GoBack", "Print without prompt"}));
    EXPECT_EQ(u.Get<WebBrowser>("ZefaBrowser").LocationURL(), "http://home/");
    // Going back leaves the followed page ahead in the history. The same change shows in the
    // events as state 2 going off and state 1 going on.
    EXPECT_TRUE(u.Get<WebBrowser>("ZefaBrowser").CanGoForward());
    u.Close();
  });
  form.RunModal();
  // The real engine's order: the new page replaces the old one before its
  // title is known; a page without a title reports none.
  std::vector<std::string> want = {"BeforeNavigate http://home/",   "ProgressChange 10/100",
                                   "NavigateComplete http://home/", "ProgressChange 50/100",
                                   "TitleChange Zefa Home Page",    "ProgressChange 100/100",
                                   "DocumentComplete http://home/", "BeforeNavigate http://blocked.example/",
                                   "BeforeNavigate http://next/",   "ProgressChange 10/100",
                                   "NavigateComplete http://next/", "CommandStateChange 2 on",
                                   "ProgressChange 50/100",         "ProgressChange 100/100",
                                   "DocumentComplete http://next/", "NewWindow http://popup/",
                                   "BeforeNavigate http://home/",   "ProgressChange 10/100",
                                   "NavigateComplete http://home/", "CommandStateChange 2 off",
                                   "CommandStateChange 1 on",       "ProgressChange 50/100",
                                   "TitleChange Zefa Home Page",    "ProgressChange 100/100",
                                   "DocumentComplete http://home/"};
  // Compares the whole sequence, so an extra, missing or misplaced event fails the test.
  EXPECT_EQ(ev, want);
}

// --- Small tables --------------------------------------------------------------------

TEST(UiTables, MessageBoxResultsPerButtonSet) {
  // Several styles carry an icon, a default button or a topmost flag as well; none of these may
  // change the list of results.
  struct Case {
    unsigned style;
    std::vector<int> results;
  } cases[] = {{MB_OK, {IDOK}},
               {MB_OKCANCEL | MB_ICONQUESTION, {IDOK, IDCANCEL}},
               {MB_YESNO | MB_DEFBUTTON2, {IDYES, IDNO}},
               {MB_YESNOCANCEL, {IDYES, IDNO, IDCANCEL}},
               {MB_RETRYCANCEL | MB_TOPMOST, {IDRETRY, IDCANCEL}}};
  for (const Case& c : cases) EXPECT_EQ(MessageBoxResults(c.style), c.results) << c.style;
  MessageBoxRequest r;
  r.style = MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 | MB_TOPMOST;
  // Counted from 0, so the second button is 1.
  EXPECT_EQ(r.DefaultButton(), 1);
  EXPECT_TRUE(r.Topmost());
  EXPECT_EQ(r.Icon(), MB_ICONQUESTION);
}

TEST(UiTables, FileFiltersAndMenuKeyHints) {
  EXPECT_EQ(ParseFileFilter("Text|*.txt||"), (std::vector<FileFilter>{{"Text", "*.txt"}}));
  // A label without a pattern after it is dropped, and the pairs before it are kept.
  EXPECT_EQ(ParseFileFilter("Text|*.txt|Dangling"), (std::vector<FileFilter>{{"Text", "*.txt"}}));
  EXPECT_TRUE(ParseFileFilter("").empty());
  struct Case {
    const char* text;
    int key;
    int shift;
  } cases[] = {{"&Save changes\tCtrl+S", 'S', kCtrlMask},
               {"E&xit\tAlt+X", 'X', kAltMask},
               {"Rena&me\tF2", VK_F2, 0},
               {"&Delete\tDel", VK_DELETE, 0},
               {"&Help\tF1", VK_F1, 0}};
  for (const Case& c : cases) {
    // The key is read from the part after the tab; 7 is just the command id handed in. The check
    // below must stop the test on an empty result, because the lines after it dereference it.
    auto a = AcceleratorFromMenuText(c.text, 7);
    ASSERT_TRUE(a) << c.text;
    EXPECT_EQ(a->key, c.key) << c.text;
    EXPECT_EQ(a->shift, c.shift) << c.text;
  }
  // Without a tab part there is no accelerator: the letter marked with & does not count as one.
  EXPECT_FALSE(AcceleratorFromMenuText("&Activate", 1));
}

TEST(UiTables, MenuChecksAndDefaultItems) {
  Menu bar = Menu()
                 .Popup("Boot &Menu", Menu().Item(32783, "&Create Wizard\tCtrl+N").Item(32788, "P&roperties"))
                 .Popup("&View", Menu().Item(32780, "&Boot menu only").Item(32781, "Show &disabled items"));
  // Takes the first and last id of the group and the one to check. The call is made on the bar,
  // yet it finds items inside its popups, as do Find and SetDefaultItem below.
  EXPECT_TRUE(bar.SetRadioCheck(32780, 32781, 32781));
  EXPECT_TRUE(bar.Find(32781)->checked);
  EXPECT_FALSE(bar.Find(32780)->checked);
  EXPECT_TRUE(bar.SetDefaultItem(32788));
  EXPECT_EQ(bar.SubMenu("Boot &Menu")->DefaultItem(), 32788);
  // A popup has one default item, so this choice replaces the one set before.
  EXPECT_TRUE(bar.SetDefaultItem(32783));
  EXPECT_EQ(bar.SubMenu("Boot &Menu")->DefaultItem(), 32783);
  // An id that is in no popup is reported with false.
  EXPECT_FALSE(bar.SetEnabled(99999, false));
}

}  // namespace

namespace {

TEST(HeadlessScreen, ComesFromTheMachineUnlessGiven) {
  // This machine description is shared by the whole process, so the test puts it back with Reset
  // at its end.
  platform::Machine::LoadFromText("[screen]\nwidth=800\nheight=600\n", ".");
  {
    // The inner block destroys this host before the next one is made.
    HeadlessHost host;
    EXPECT_EQ(ScreenSize(), (Size{800, 600}));
  }
  HeadlessHost::Options o;
  o.screen = {640, 480};
  {
    HeadlessHost host(o);
    // The machine still says 800 by 600 here, so this shows that the size in the options wins.
    EXPECT_EQ(ScreenSize(), (Size{640, 480}));
  }
  platform::Machine::Reset();
}

}  // namespace

namespace {

TEST(HeadlessThreads, ATargetOfAClosedWindowStaysDeadWhenTheWindowIsMadeAgain) {
  HeadlessHost host;
  Window dlg(Spec(WindowKind::Dialog, "CProgressDialog"));
  // Taken before the window exists. It belongs to the window's first life, from here until
  // RunModal returns, and not to later ones.
  PostTarget before = dlg.Target();
  EXPECT_TRUE(before.Post(WM_USER + 5));  // posted before creation: kept for the window
  int handled = 0;
  dlg.OnMessage(WM_USER + 5, [&](const Message&) -> std::intptr_t { return ++handled; });
  host.ExpectWindow("CProgressDialog", [](User& u) { u.End(IDOK); });
  dlg.RunModal();
  // The message kept from before creation was delivered during RunModal, before the script's End
  // closed the window.
  EXPECT_EQ(handled, 1);
  EXPECT_FALSE(before.Valid());
  // Opens the same object again, this time without a modal loop, so messages wait until Pump is
  // called.
  dlg.Create();
  EXPECT_FALSE(before.Post(WM_USER + 5));
  EXPECT_TRUE(dlg.Target().Post(WM_USER + 5));
  // One message was run: the old target's post was refused and never queued, and the new target's
  // post brings the count to 2.
  EXPECT_EQ(host.Pump(), 1);
  EXPECT_EQ(handled, 2);
  dlg.Destroy();
}

}  // namespace
