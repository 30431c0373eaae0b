// The backend of a process without a display: no windows, message boxes on
// the standard error stream with their default answers.
#include "platform/ui/no_display.h"

#include <chrono>
#include <cstdio>
#include <vector>

#include "platform/machine.h"
#include "platform/ui/window.h"

namespace platform::ui {

namespace {

// Lets a program run with nobody to answer it. A message box is resolved by DefaultAnswer, put
// into words by DescribeMessageBox, written to stderr and passed to the optional sink before the
// answer goes back to the caller. Operations that need a visible window throw NoDisplayError,
// while the remaining ones do nothing or return an empty or fixed result, apart from the screen
// size and the clock. UseNoDisplay installs the backend for the process.
const char* AnswerName(int answer) {
  switch (answer) {
    case IDOK: return "OK";
    case IDCANCEL: return "Cancel";
    case IDABORT: return "Abort";
    case IDRETRY: return "Retry";
    case IDIGNORE: return "Ignore";
    case IDYES: return "Yes";
    case IDNO: return "No";
    default: return "?";
  }
}

class NoDisplayBackend final : public Backend {
 public:
  explicit NoDisplayBackend(MessageBoxSink sink) : sink_(std::move(sink)) {}

  const char* Name() const override { return "no display"; }
  // A window may be made and closed (a dialog whose creation ends it before
  // it shows); only showing it needs the display.
  void Attach(Window&) override {}
  void Detach(Window&) override {}
  void Show(Window&) override { throw NoDisplayError(); }
  void Hide(Window&) override {}
  // Throws like Show, since no user could ever end the modal run.
  void RunModal(Window&) override { throw NoDisplayError(); }

  int MessageBox(const MessageBoxRequest& request) override {
    int answer = DefaultAnswer(request);
    std::string line = DescribeMessageBox(request, answer) + "\n";
    std::fputs(line.c_str(), stderr);
    // Flushed so that the line is out before the sink runs, whatever the sink then does.
    std::fflush(stderr);
    if (sink_) sink_(request, answer);
    return answer;
  }
  std::optional<std::string> OpenFile(const OpenFileRequest&) override { return std::nullopt; }
  int TrackPopupMenu(Window&, const Menu&, Point) override { return 0; }

  void SetWaitCursor(bool) override {}
  void Beep(unsigned) override {}
  Size ScreenSize() const override {
    const Machine& m = Machine::Current();
    return {m.ScreenWidth(), m.ScreenHeight()};
  }
  Point CursorPos() const override { return {}; }
  // The steady clock never runs backwards, but its starting point is arbitrary, so only
  // differences between two counts mean anything.
  std::uint64_t TickCount() const override {
    using namespace std::chrono;
    return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
  }
  int Pump() override { return 0; }

 private:
  MessageBoxSink sink_;
};

}  // namespace

int DefaultAnswer(const MessageBoxRequest& request) {
  std::vector<int> answers = MessageBoxResults(request.style);
  std::size_t index = static_cast<std::size_t>(request.DefaultButton());
  // A default button beyond the list falls back to the first answer: with Yes and No, index 1
  // gives IDNO and index 2 gives IDYES. A negative index becomes huge in the cast and falls back
  // too. The list must not be empty.
  return answers[index < answers.size() ? index : 0];
}

std::string DescribeMessageBox(const MessageBoxRequest& request, int answer) {
  std::string line = request.caption.empty() ? request.text : request.caption + ": " + request.text;
  // The answer is added only where there was a choice: "Setup: Replace it? (answered Yes)", but
  // plain "Setup: Done" for a box with a single button.
  if (MessageBoxResults(request.style).size() > 1) line += std::string(" (answered ") + AnswerName(answer) + ")";
  return line;
}

std::unique_ptr<Backend> MakeNoDisplayBackend(MessageBoxSink sink) {
  return std::make_unique<NoDisplayBackend>(std::move(sink));
}

void UseNoDisplay(MessageBoxSink sink) {
  // The static owns the backend, as SetBackend is handed only a raw pointer. It lives until the
  // next call replaces it or the process ends.
  static std::unique_ptr<Backend> backend;
  backend = MakeNoDisplayBackend(std::move(sink));
  SetBackend(backend.get());
}

}  // namespace platform::ui
