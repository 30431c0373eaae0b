// The kiosk lock-down as a user meets it: the real program on a display of
// the test's own, with and without a window manager (openbox), with a dock
// window standing in for the desktop's panel. For every way the program can
// end, the dock is back at once and "NoFileNew" is as it was before the start
// (a value that was not there is not there again).
//
// The waits are on events: Xvfb writes its display number when it is ready,
// openbox runs a command once it is up, the dock writes a line whenever it
// is hidden or shown (and ends itself after a while, so that no wait lasts
// for ever), "tail --pid" returns when a process has ended.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "forwarding_backend.h"
#include "test_support/test_support.h"
#include "zefa_fixture.h"

namespace zefa {
namespace {

enum class End { Quit, CloseBox, Terminate, Kill, FailedStart };

struct Case {
  End end;
  bool windowManager;
};

std::string Name(const ::testing::TestParamInfo<Case>& info) {
  static const char* const kEnds[] = {"Quit", "CloseBox", "Terminate", "Kill", "FailedStart"};
  return std::string(kEnds[static_cast<int>(info.param.end)]) + (info.param.windowManager ? "WithOpenbox" : "Alone");
}

int Shell(const std::string& command) { return std::system(command.c_str()); }

std::string Quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

std::string Output(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
    pclose(pipe);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

class LockDownEndsTest : public testing::ZefaFixture, public ::testing::WithParamInterface<Case> {
 protected:
  void SetUp() override {
    ZefaFixture::SetUp();
    for (const char* tool : {"Xvfb", "openbox", "xdotool", "tail"}) {
      REQUIRE_OR_SKIP(test_support::HaveProgram(tool), tool << " is needed to try the lock-down on a display");
    }
    folder_ = db_->Folder();
    std::filesystem::copy_file(std::filesystem::path(ZEFA_DIST_DIR) / "zefa", folder_ / "zefa");
    std::ofstream(folder_ / "machine.ini") << "[registry]\nfile=registry.ini\n";
    db_->AddRows(table::PW, {{"zefa"}});

    // The display, and the window manager when the case has one.
    Fifo("display");
    Background("Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3> " + Quoted(folder_ / "display"), "xvfb");
    std::ifstream(folder_ / "display") >> display_;
    ASSERT_FALSE(display_.empty()) << "Xvfb did not start";
    display_ = ":" + display_;
    if (GetParam().windowManager) {
      Fifo("wm");
      Background(Env() + "openbox --startup \"sh -c 'echo up > " + (folder_ / "wm").string() + "'\"", "openbox");
      std::string up;
      std::ifstream(folder_ / "wm") >> up;
      ASSERT_EQ(up, "up") << "openbox did not start";
    }
    Fifo("dock");
    Background(Env() + Quoted(TEST_DOCK_PATH) + " 60 > " + Quoted(folder_ / "dock"), "dock");
    dock_.open(folder_ / "dock");
    ASSERT_EQ(NextDockLine().rfind("window ", 0), 0u);
    ASSERT_EQ(NextDockLine(), "shown");
  }

  void TearDown() override {
    for (const char* name : {"zefa", "dock", "openbox", "xvfb"}) {
      const std::filesystem::path pid = folder_ / (std::string(name) + ".pid");
      if (std::filesystem::exists(pid)) Shell("kill -9 $(cat " + Quoted(pid) + ") 2> /dev/null");
    }
    dock_.close();
    ZefaFixture::TearDown();
  }

  std::string Env() const { return "DISPLAY=" + display_ + " "; }
  void Fifo(const char* name) const { ASSERT_EQ(Shell("mkfifo " + Quoted(folder_ / name)), 0); }
  // Starts a shell command in the background and keeps its process id.
  void Background(const std::string& command, const char* name) const {
    ASSERT_EQ(Shell("(" + command + ") > /dev/null 2>&1 & echo $! > " + Quoted(folder_ / (std::string(name) + ".pid"))),
              0);
  }
  std::string Pid(const char* name) const {
    std::ifstream in(folder_ / (std::string(name) + ".pid"));
    std::string pid;
    in >> pid;
    return pid;
  }
  std::string NextDockLine() {
    std::string line;
    std::getline(dock_, line);
    return line;
  }
  // The dock's state after every change it has seen so far.
  std::string DockNow() {
    Shell("kill -USR1 " + Pid("dock"));
    std::string line;
    while ((line = NextDockLine()).rfind("now ", 0) != 0 && !line.empty() && line != "timeout") {
      changes_.push_back(line);
    }
    return line;
  }
  // True when the program has ended (a minute at most).
  bool WaitForTheProgramToEnd() const { return Shell("timeout 60 tail --pid=" + Pid("zefa") + " -f /dev/null") == 0; }

  // A window of that name, once it is on show (xdotool's search waits for
  // it; it is asked again when a window vanished under it).
  std::string WindowNamed(const std::string& pattern) const {
    return Output("timeout 60 sh -c 'until w=$(" + Env() + "xdotool search --sync --onlyvisible --name \"" + pattern +
                  "\" 2> /dev/null | head -1) && [ -n \"$w\" ]; do :; done; echo $w'");
  }

  std::filesystem::path folder_;
  std::string display_;
  std::ifstream dock_;
  std::vector<std::string> changes_;
};

TEST_P(LockDownEndsTest, TheDesktopIsGivenBackHoweverTheProgramEnds) {
  const Case c = GetParam();
  // With a window manager the policy value was there before; without, it was not.
  const long before = c.windowManager ? 5 : -1;
  if (before >= 0) SetPolicyValue(before);
  if (c.end == End::FailedStart) std::filesystem::remove(folder_ / "H_point.cur");

  // A host where nothing answers: the home page is the browser's error page.
  Background("cd " + Quoted(folder_) + " && " + Env() + "PLATFORM_MACHINE=" + Quoted(folder_ / "machine.ini") +
                 " ZEFA_HOST=127.0.0.1:47 exec ./zefa",
             "zefa");

  if (c.end == End::FailedStart) {
    // The start ends with its message, before anything is locked down.
    const std::string box = WindowNamed("^Zefa$");
    ASSERT_FALSE(box.empty()) << "no message about the missing file";
    EXPECT_EQ(DockNow(), "now shown");
    Shell(Env() + "xdotool windowfocus --sync " + box + " key Return");
    ASSERT_TRUE(WaitForTheProgramToEnd()) << "OK on the message ends the program";
    EXPECT_EQ(DockNow(), "now shown");
    EXPECT_TRUE(changes_.empty()) << "the dock was never hidden";
    EXPECT_EQ(PolicyValue(), before);
    return;
  }

  ASSERT_EQ(NextDockLine(), "hidden") << "the browser locks the desktop down when it starts";
  // The window is shown once its load step, which locks down last, is over.
  const std::string window = WindowNamed("^ZEFA");
  ASSERT_FALSE(window.empty());
  EXPECT_EQ(PolicyValue(), 1);
  switch (c.end) {
    case End::Quit: {
      // The Quit picture is the last of the toolbar, at the top right.
      std::istringstream geometry(Output(Env() + "xdotool getwindowgeometry --shell " + window));
      int width = 0, height = 0;
      for (std::string line; std::getline(geometry, line);) {
        if (line.rfind("WIDTH=", 0) == 0) width = std::stoi(line.substr(6));
        if (line.rfind("HEIGHT=", 0) == 0) height = std::stoi(line.substr(7));
      }
      ASSERT_GT(width, 0);
      const int x = width * (12120 + 427) / 13110, y = height * 367 / 8625;
      Shell(Env() + "xdotool mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y) +
            " click 1");
      break;
    }
    case End::CloseBox: Shell(Env() + Quoted(TEST_DOCK_PATH) + " --close " + window); break;
    case End::Terminate: Shell("kill -TERM " + Pid("zefa")); break;
    case End::Kill: Shell("kill -KILL " + Pid("zefa")); break;
    case End::FailedStart: break;
  }
  EXPECT_EQ(NextDockLine(), "shown") << "the dock is back";
  ASSERT_TRUE(WaitForTheProgramToEnd());
  EXPECT_EQ(PolicyValue(), before) << "NoFileNew is as it was before the start";
}

INSTANTIATE_TEST_SUITE_P(Ends, LockDownEndsTest,
                         ::testing::Values(Case{End::Quit, false}, Case{End::Quit, true}, Case{End::CloseBox, false},
                                           Case{End::CloseBox, true}, Case{End::Terminate, false},
                                           Case{End::Terminate, true}, Case{End::Kill, false}, Case{End::Kill, true},
                                           Case{End::FailedStart, false}, Case{End::FailedStart, true}),
                         Name);

}  // namespace
}  // namespace zefa
