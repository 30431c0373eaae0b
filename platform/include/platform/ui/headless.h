#pragma once
// The headless host: a backend without a screen, for tests. Every modal window
// is run by a scripted user, every message box is answered from a script that
// checks its text, timers run on a fake clock, posted messages are pumped.
//
//   platform::ui::headless::HeadlessHost host;         // installs itself
//   host.ExpectWindow("FrmPW", [](User& u) {
//     u.Type("TextPW", "wrong");
//     u.Click("CmdPWOK");                              // shows the box below
//     u.Type("TextPW", "secret");
//     u.Key(VK_RETURN);
//   });
//   host.ExpectMessageBox("The password you entered is not correct.", IDOK);
//   RunThePresenter();
//   EXPECT_EQ(host.Verify(), "");                      // nothing unused, nothing unexpected
//
// Windows are matched to scripts in order: the next modal run takes the next
// script, which must name that window (by WindowSpec::name, or "#<template id>").
// A run takes its script when it starts, after the window's Create and Load
// steps, so the windows that those steps run take their scripts first; a
// window whose creation fails, or that its Load step ends, takes none.
// A modal run without a script, a message box without an answer, an answer
// whose text (or caption or buttons, when given) differs: each is a failure.
// A failure on the host's thread throws HeadlessFailure (unless
// Options::onFailure is set); on another thread it is recorded, the box gets
// its Cancel-like answer, and Verify() reports it.
//
// After a script returns, the run goes on pumping posted messages until the
// window ends (a progress dialog that a worker ends); when it is still open
// after Options::settle of real time with nothing posted, that is a failure
// and the run ends with IDCANCEL.
//
// Thread safety: the host lives on one thread (the test's); message boxes,
// open-file dialogs and posting may come from any thread.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/backend.h"
#include "platform/ui/browser.h"
#include "platform/ui/sheet.h"
#include "platform/ui/window.h"

namespace platform::ui::headless {

class HeadlessHost;

struct HeadlessFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The engine behind a WebBrowser in tests. It records what the program asked
// (Requests(): "Navigate http://x/", "GoBack", "Stop", "Refresh", "Print") and
// lets the test play the engine's events, in the order the real engine raises
// them (platform/ui/browser.h).
class FakeBrowser : public BrowserEngine {
 public:
  explicit FakeBrowser(WebBrowser& control) : control_(control) {}
  void Navigate(const std::string& url) override;
  void GoBack() override;
  void GoForward() override;
  void Stop() override;
  void Refresh() override;
  std::string Print(bool prompt) override;

  WebBrowser& Control() const { return control_; }
  const std::vector<std::string>& Requests() const { return requests_; }
  // Navigations the program started that have not been played yet (oldest first).
  const std::deque<std::string>& Pending() const { return pending_; }

  // The fake web: what each address does when it is loaded.
  // The page's title; a page without one reports none.
  void SetTitle(const std::string& url, std::string title) { titles_[url] = std::move(title); }
  // The engine learns the title only after the document is complete.
  void SetLateTitle(const std::string& url, std::string title);
  // The server sends the address on to another.
  void SetRedirect(const std::string& url, std::string target) { redirects_[url] = std::move(target); }
  // Frames the page loads while it loads.
  void SetFrames(const std::string& url, std::vector<std::string> frames) { frames_[url] = std::move(frames); }
  // The address cannot be reached: the engine shows its error page.
  void SetUnreachable(const std::string& url) { unreachable_.insert(url); }
  // Printing fails with this reason (empty: it starts).
  void SetPrintFailure(std::string reason) { printFailure_ = std::move(reason); }

  // Plays a whole page load (see browser.h for the order): before-navigate
  // (a cancel ends it there: returns false), before-navigate again at each
  // redirect (a cancel ends the load without a page), progress, then
  // navigate-complete, command-state changes for Back and Forward when they
  // changed, a before-navigate for each frame, progress, the title when the
  // page has one, progress 100 of 100 and document complete. Returns true when
  // the page was shown. Used for the oldest pending navigation (LoadPending)
  // or for a navigation the page itself starts (FollowLink). An address that
  // is not a web page only raises before-navigate, as a link to it does.
  bool LoadPending();
  bool FollowLink(const std::string& url);
  // A page's window.open: raises new-window; true when the window was refused.
  bool OpenNewWindow(const std::string& url);
  // Plays every pending navigation; returns how many loaded.
  int LoadAllPending();
  const std::vector<std::string>& History() const { return history_; }
  int HistoryIndex() const { return historyIndex_; }
  // Frames refused by the program, in order.
  const std::vector<std::string>& RefusedFrames() const { return refusedFrames_; }

 private:
  bool Play(const std::string& url, int historyMove);
  void EndWithoutPage();
  WebBrowser& control_;
  std::vector<std::string> requests_{};
  std::deque<std::string> pending_{};
  std::deque<int> pendingMoves_{};  // 0 new page, -1 back, +1 forward, 2 reload
  std::map<std::string, std::string> titles_{};
  std::set<std::string> lateTitles_{};
  std::map<std::string, std::string> redirects_{};
  std::map<std::string, std::vector<std::string>> frames_{};
  std::set<std::string> unreachable_{};
  std::string printFailure_{};
  std::vector<std::string> history_{};
  std::vector<std::string> refusedFrames_{};
  std::string shownTitle_{};
  std::string shownURL_{};
  int historyIndex_ = -1;
  bool lastBack_ = false;
  bool lastForward_ = false;
};

// The scripted user of one window. Controls are found on the active page of a
// sheet first, then on the window itself. Input calls return false when the
// input was not taken (a disabled control takes no click).
class User {
 public:
  User(HeadlessHost& host, Window& window) : host_(host), window_(window) {}

  Window& Win() const { return window_; }
  PropertySheet* Sheet() const { return dynamic_cast<PropertySheet*>(&window_); }
  // The active page of a sheet, else the window.
  Window& Surface() const;
  Control& At(const Ref& ref) const;
  Control* Find(const Ref& ref) const;
  template <class T>
  T& Get(const Ref& ref) const {
    return OwnerOf(ref).template Get<T>(ref);
  }
  std::string Text(const Ref& ref) const { return At(ref).Text(); }
  bool IsEnabled(const Ref& ref) const { return At(ref).Enabled(); }
  bool IsVisible(const Ref& ref) const { return At(ref).Visible(); }
  bool IsOpen() const { return window_.IsOpen() && !window_.ModalDone(); }

  bool Click(const Ref& ref);
  bool DoubleClick(const Ref& ref, int item = -1);
  bool RightClick(const Ref& ref, int item = -1, Point screen = {});
  bool Focus(const Ref& ref);
  bool Select(const Ref& ref, int index);
  bool SelectText(const Ref& ref, std::string_view text);
  bool SetText(const Ref& ref, std::string_view text);
  // Replaces the text by typing: empties it (as select-all + delete), then types.
  bool Type(const Ref& ref, std::string_view text);
  // Types at the end of the current text.
  bool Append(const Ref& ref, std::string_view text);
  bool Check(const Ref& ref, bool checked = true);
  bool Key(int key, int shift = 0);
  bool Menu(int command);
  bool Close();
  bool Resize(Size pixels, WindowState state = WindowState::Normal);
  bool Mouse(Event e, const Ref& ref, Point point, int button = kLeftButton, int shift = 0);
  bool WindowMouse(Event e, Point client, int button = kLeftButton, int shift = 0);
  bool BeginLabelEdit(const Ref& ref, int item);
  bool EndLabelEdit(const Ref& ref, std::optional<std::string> text);
  bool BeginDrag(const Ref& ref, int item, Point screen = {});

  // Sheet buttons.
  bool Next();
  bool Back();
  bool Finish();
  bool Cancel();
  bool Help();
  bool Ok();
  bool Apply();
  bool SelectTab(int index);

  // Time and messages.
  void Advance(std::chrono::milliseconds ms);
  int Pump();
  // Pumps posted messages until `done` holds; false after `timeout` of real time.
  bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Ends the window as its code would (EndModal).
  void End(int result);
  FakeBrowser& Browser(const Ref& ref) const;

 private:
  Window& OwnerOf(const Ref& ref) const;
  bool Done(bool taken);
  HeadlessHost& host_;
  Window& window_;
};

using Script = std::function<void(User&)>;

struct MessageBoxAnswer {
  std::string text{};  // must equal the box's text
  int answer = IDOK;
  std::optional<std::string> caption{};  // checked when given
  std::optional<unsigned> buttons{};     // MB_OK .. MB_RETRYCANCEL, checked when given
  std::optional<unsigned> icon{};        // MB_ICON..., checked when given
};

class HeadlessHost : public Backend {
 public:
  struct Options {
    // The screen in pixels; empty: the machine's ([screen] of machine.ini).
    Size screen{};
    std::chrono::milliseconds settle{5000};
    // Replaces the default failure handling (throw on the host's thread).
    std::function<void(const std::string&)> onFailure;
  };

  HeadlessHost();
  explicit HeadlessHost(Options options);
  ~HeadlessHost() override;
  HeadlessHost(const HeadlessHost&) = delete;
  HeadlessHost& operator=(const HeadlessHost&) = delete;

  // --- Scripts --------------------------------------------------------------
  void ExpectWindow(std::string name, Script script);
  void ExpectWindow(int templateId, Script script);
  void ExpectMessageBox(std::string text, int answer = IDOK);
  void ExpectMessageBox(MessageBoxAnswer answer);
  // A box answered by a function (it sees the request and returns the answer).
  void ExpectMessageBox(std::function<int(const MessageBoxRequest&)> answer);
  // The open-file dialog: the answer (nullopt: Cancel); `check` may inspect the request.
  void ExpectOpenFile(std::optional<std::string> answer, std::function<void(const OpenFileRequest&)> check = {});
  // A context menu: the chosen command (0: dismissed); `check` may inspect it.
  void ExpectPopupMenu(int choice, std::function<void(const Menu&, Point)> check = {});

  // --- Clock -------------------------------------------------------------------
  std::uint64_t Now() const;
  // Moves the fake clock on, firing each due timer in the order of its due time
  // (ties: in the order they were started) with the clock at that time.
  void Advance(std::chrono::milliseconds ms);

  // --- Observation -------------------------------------------------------------
  // What happened, in order: "run FrmPW", "end FrmPW 1", "box Zefa: text",
  // "open-file", "popup", "beep", "wait on", "wait off", "show X", "hide X".
  std::vector<std::string> Log() const;
  void ClearLog();
  int BeepCount() const;
  bool WaitCursorShown() const;
  std::vector<Window*> OpenWindows() const;
  Window* FindWindow(std::string_view name) const;
  FakeBrowser& Browser(const WebBrowser& control) const;
  void SetCursorPos(Point p);

  // --- Checks -----------------------------------------------------------------
  std::vector<std::string> Failures() const;
  // "" when every script was used and nothing failed; else one line per problem.
  std::string Verify() const;
  // Reports a failure (as the host does for an unexpected box).
  void Fail(const std::string& what);

  // --- Pumping -----------------------------------------------------------------
  // Handles messages posted to the open windows so far; returns how many.
  int Pump() override;
  bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

  // --- Backend ------------------------------------------------------------------
  const char* Name() const override { return "headless"; }
  void Attach(Window& window) override;
  void Detach(Window& window) override;
  void Show(Window& window) override;
  void Hide(Window& window) override;
  void RunModal(Window& window) override;
  int MessageBox(const MessageBoxRequest& request) override;
  std::optional<std::string> OpenFile(const OpenFileRequest& request) override;
  int TrackPopupMenu(Window& owner, const platform::ui::Menu& menu, Point screen) override;
  void SetWaitCursor(bool on) override;
  void Beep(unsigned type) override;
  Size ScreenSize() const override { return options_.screen; }
  Point CursorPos() const override;
  std::uint64_t TickCount() const override { return Now(); }

 private:
  void ShowMaximised(Window& window);
  struct Impl;
  Options options_;
  std::unique_ptr<Impl> impl_{};
  Backend* previous_;
  friend class User;
};

}  // namespace platform::ui::headless
