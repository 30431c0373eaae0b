// The taskbar on a real X display of the test's own (Xvfb), with and without
// a window manager (openbox), with a dock window standing in for a panel;
// and the guard that gives the desktop back when the program is killed.
//
// Every wait is on an event: the dock says "shown" and "hidden" as it
// changes, Xvfb says its display number when it is ready, openbox runs a
// command once it is up. The dock ends itself after a while, so a wait that
// would never end sees "timeout" instead.

#include "platform/shell.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "shell/guard.h"
#include "platform/machine.h"
#include "platform/registry.h"
#include "test_support/test_support.h"

extern char** environ;

namespace platform::shell {
namespace {

pid_t Spawn(const std::vector<std::string>& args, int out = -1) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (out >= 0) posix_spawn_file_actions_adddup2(&actions, out, 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

// One line from a descriptor, read as it comes; empty at its end.
std::string ReadLine(int fd) {
  std::string line;
  char c;
  while (read(fd, &c, 1) == 1) {
    if (c == '\n') return line;
    line += c;
  }
  return line;
}

// A display of the test's own, optionally with openbox, and a dock on it.
class PrivateDesktop {
 public:
  explicit PrivateDesktop(bool windowManager) {
    int ready[2];
    if (pipe(ready) != 0) return;
    xvfb_ = Spawn({"Xvfb", "-displayfd", std::to_string(ready[1]), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
    close(ready[1]);
    const std::string number = ReadLine(ready[0]);
    close(ready[0]);
    if (number.empty()) return;
    display_ = ":" + number;
    setenv("DISPLAY", display_.c_str(), 1);
    if (windowManager) {
      // openbox runs its start-up command once it manages the screen.
      fifo_ = std::filesystem::temp_directory_path() / ("openbox_" + std::to_string(std::random_device{}()));
      mkfifo(fifo_.c_str(), 0600);
      wm_ = Spawn({"openbox", "--startup", "sh -c 'echo up > " + fifo_.string() + "'"});
      const int up = open(fifo_.c_str(), O_RDONLY);
      ReadLine(up);
      close(up);
    }
    int events[2];
    if (pipe(events) != 0) return;
    dock_ = Spawn({TEST_DOCK_PATH, "60"}, events[1]);
    close(events[1]);
    events_ = events[0];
    const std::string window = ReadLine(events_);
    if (window.rfind("window ", 0) == 0) dockWindow_ = window.substr(7);
  }
  ~PrivateDesktop() {
    for (pid_t pid : {dock_, wm_, xvfb_}) {
      if (pid <= 0) continue;
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
    if (events_ >= 0) close(events_);
    if (!fifo_.empty()) std::filesystem::remove(fifo_);
    unsetenv("DISPLAY");
  }
  bool Ready() const { return !dockWindow_.empty(); }
  // The dock's next change: "shown", "hidden", or "timeout".
  std::string NextDockEvent() const { return ReadLine(events_); }

 private:
  std::string display_;
  std::filesystem::path fifo_;
  pid_t xvfb_ = -1, wm_ = -1, dock_ = -1;
  int events_ = -1;
  std::string dockWindow_;
};

#define REQUIRE_DESKTOP_TOOLS()                                                                       \
  do {                                                                                                \
    for (const char* tool : {"Xvfb", "openbox"}) {                                                    \
      REQUIRE_OR_SKIP(::test_support::HaveProgram(tool), tool << " is needed for the taskbar tests"); \
    }                                                                                                 \
  } while (false)

class TaskbarTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() / ("taskbar_" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(folder_);
    Machine::LoadFromText("[registry]\nfile=registry.ini\n", folder_);
    setenv("PLATFORM_DESKTOP_GUARD", DESKTOP_GUARD_PATH, 1);
  }
  void TearDown() override {
    unsetenv("PLATFORM_DESKTOP_GUARD");
    Machine::Reset();
    std::filesystem::remove_all(folder_);
  }

  static std::optional<RegValue> Value(std::string_view name) {
    HKEY key = 0;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Guarded", KEY_READ, &key) != 0) return std::nullopt;
    RegValue value;
    const bool found = RegQueryValue(key, name, value) == 0;
    RegCloseKey(key);
    return found ? std::optional<RegValue>(value) : std::nullopt;
  }
  static void SetDword(std::string_view name, DWORD value) {
    HKEY key = 0;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Guarded", KEY_ALL_ACCESS, &key, nullptr), 0);
    RegSetDword(key, name, value);
    RegCloseKey(key);
  }

  std::filesystem::path folder_;
};

TEST_P(TaskbarTest, HidingWithdrawsTheDockAndShowingBringsItBack) {
  REQUIRE_DESKTOP_TOOLS();
  PrivateDesktop desktop(GetParam());
  ASSERT_TRUE(desktop.Ready());
  ASSERT_EQ(desktop.NextDockEvent(), "shown");
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    EXPECT_TRUE(HideTaskbar());
    ASSERT_EQ(desktop.NextDockEvent(), "hidden");
    EXPECT_TRUE(ShowTaskbar());
    ASSERT_EQ(desktop.NextDockEvent(), "shown");
  }
  EXPECT_FALSE(ShowTaskbar()) << "nothing hidden, nothing to show";
}

// The program is killed while the docks are hidden and a value changed: the
// guard puts the value back, then shows the docks.
TEST_P(TaskbarTest, TheGuardGivesTheDesktopBackWhenTheProgramIsKilled) {
  REQUIRE_DESKTOP_TOOLS();
  PrivateDesktop desktop(GetParam());
  ASSERT_TRUE(desktop.Ready());
  ASSERT_EQ(desktop.NextDockEvent(), "shown");
  SetDword("Kept", 5);
  EXPECT_EXIT(
      {
        RestoreValueOnEnd(HKEY_CURRENT_USER, "Software\\Guarded", "Absent", std::nullopt);
        RestoreValueOnEnd(HKEY_CURRENT_USER, "Software\\Guarded", "Kept", Value("Kept"));
        SetDword("Absent", 1);
        SetDword("Kept", 1);
        if (!GuardRunning() || !HideTaskbar()) std::_Exit(1);
        std::raise(SIGKILL);
      },
      ::testing::KilledBySignal(SIGKILL), "");
  ASSERT_EQ(desktop.NextDockEvent(), "hidden");
  ASSERT_EQ(desktop.NextDockEvent(), "shown");
  EXPECT_FALSE(Value("Absent").has_value()) << "a value that was absent is removed again";
  std::optional<RegValue> kept = Value("Kept");
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(kept->type, REG_DWORD);
  EXPECT_EQ(kept->data, (std::vector<std::uint8_t>{5, 0, 0, 0}));
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutWindowManager, TaskbarTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("Openbox") : std::string("NoWindowManager");
                         });

// What the guard does with what it is told, without a display.
TEST(DesktopGuardTest, PutsBackOnlyWhatIsStillChangedWhenTheLineCloses) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("guard_" + std::to_string(std::random_device{}()));
  std::filesystem::create_directories(folder);
  const std::string file = (folder / "registry.ini").string();
  Machine::LoadFromText("[registry]\nfile=registry.ini\n", folder);
  HKEY key = 0;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Guarded", KEY_ALL_ACCESS, &key, nullptr), 0);
  for (const char* name : {"Removed", "Restored", "Forgotten"}) RegSetDword(key, name, 1);
  RegCloseKey(key);

  int line[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, line), 0);
  using detail::Hex;
  const std::string common = Hex(file) + "\t" + std::to_string(HKEY_CURRENT_USER) + "\t" + Hex("Software\\Guarded");
  const std::string commands = "value\t" + common + "\t" + Hex("Removed") + "\t-\n" + "value\t" + common + "\t" +
                               Hex("Restored") + "\t4:" + Hex(std::string("\x07\0\0\0", 4)) + "\n" + "value\t" +
                               common + "\t" + Hex("Forgotten") + "\t-\n" + "novalue\t" + common + "\t" +
                               Hex("Forgotten") + "\n" + "garbage\n" + "docks\t" + Hex(":no-such-display") + "\t" +
                               Hex("12345") + "\n";
  ASSERT_EQ(write(line[1], commands.data(), commands.size()), static_cast<ssize_t>(commands.size()));
  close(line[1]);
  EXPECT_EQ(detail::RunDesktopGuard(line[0]), 0);
  close(line[0]);

  Machine::LoadFromText("[registry]\nfile=registry.ini\n", folder);
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Guarded", KEY_READ, &key), 0);
  DWORD value = 0;
  EXPECT_NE(RegQueryDword(key, "Removed", value), 0);
  EXPECT_EQ(RegQueryDword(key, "Restored", value), 0);
  EXPECT_EQ(value, 7u);
  EXPECT_EQ(RegQueryDword(key, "Forgotten", value), 0);
  EXPECT_EQ(value, 1u) << "a value given back by the program is left alone";
  RegCloseKey(key);
  Machine::Reset();
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace platform::shell
