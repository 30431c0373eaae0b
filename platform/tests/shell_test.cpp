#include "platform/shell.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "platform/files.h"

namespace platform::shell {
namespace {

TEST(ShellTest, RecorderTakesTaskbarCalls) {
  TaskbarRecorder recorder;
  EXPECT_FALSE(recorder.TaskbarHidden());
  EXPECT_TRUE(HideTaskbar());
  EXPECT_TRUE(recorder.TaskbarHidden());
  EXPECT_TRUE(ShowTaskbar());
  EXPECT_FALSE(recorder.TaskbarHidden());
  EXPECT_EQ(recorder.Calls(), (std::vector<TaskbarCall>{TaskbarCall::Hide, TaskbarCall::Show}));
}

int g_undoRuns = 0;
void CountUndo() { ++g_undoRuns; }

TEST(ShellTest, FatalSignalRunsTheUndoOnceAndEndsTheProcess) {
  EXPECT_EXIT(
      {
        OnFatalSignal(CountUndo);
        std::raise(SIGTERM);
      },
      ::testing::KilledBySignal(SIGTERM), "");
  // In a child that survives, the undo is seen through its exit code.
  EXPECT_EXIT(
      {
        static int runs = 0;
        OnFatalSignal(+[] {
          ++runs;
          std::_Exit(40 + runs);
        });
        std::raise(SIGINT);
      },
      ::testing::ExitedWithCode(41), "");
  OnFatalSignal(nullptr);
}

// A folder with wave files and a stand-in sound player that tells the test
// how it was started (one line into a FIFO the test holds open) and then
// plays for a long time; PATH holds only that folder.
class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() / ("shell_sound_" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(folder_ / "bin");
    for (const char* name : {"click.wav", "doorslam.wav"}) {
      std::ofstream(folder_ / name, std::ios::binary) << std::string("RIFF\x24\0\0\0WAVEfmt ", 16);
    }
    std::ofstream(folder_ / "notes.txt") << "RIFF but no wave";
    ASSERT_EQ(::mkfifo((folder_ / "played").c_str(), 0600), 0);
    // Read and write: opening does not wait for a player, and a player's
    // write never fails for want of a reader.
    fifo_ = ::open((folder_ / "played").c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fifo_, 0);
    const char* path = std::getenv("PATH");
    oldPath_ = path != nullptr ? path : "";
    setenv("PATH", (folder_ / "bin").c_str(), 1);
  }
  void TearDown() override {
    StopSound();
    if (fifo_ >= 0) ::close(fifo_);
    setenv("PATH", oldPath_.c_str(), 1);
    std::filesystem::remove_all(folder_);
  }
  void InstallPlayer() const {
    const std::filesystem::path player = folder_ / "bin" / "aplay";
    std::ofstream(player) << "#!/bin/sh\necho \"$$ $*\" > '" << (folder_ / "played").string()
                          << "'\nexec /bin/sleep 30\n";
    std::filesystem::permissions(player, std::filesystem::perms::owner_all);
  }
  std::string Windows(const char* name) const { return WindowsPathOf(folder_ / name).value(); }
  // The players started so far: "pid arguments" each. Waits for the player
  // lines until there are `atLeast` of them; the deadline is only a guard.
  std::vector<std::string> Started(std::size_t atLeast) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
      char buffer[512];
      ssize_t n;
      while ((n = ::read(fifo_, buffer, sizeof buffer)) > 0) pending_.append(buffer, static_cast<std::size_t>(n));
      for (std::size_t end; (end = pending_.find('\n')) != std::string::npos; pending_.erase(0, end + 1))
        lines_.push_back(pending_.substr(0, end));
      if (lines_.size() >= atLeast) return lines_;
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd wait{fifo_, POLLIN, 0};
      if (left.count() <= 0 || ::poll(&wait, 1, static_cast<int>(left.count())) <= 0) return lines_;
    }
  }
  static bool Alive(const std::string& line) { return ::kill(std::stoi(line), 0) == 0; }

  std::filesystem::path folder_;
  std::string oldPath_;
  int fifo_ = -1;
  std::string pending_;
  std::vector<std::string> lines_;
};

TEST_F(SoundTest, PlaysInTheBackgroundAndANewSoundCutsOffTheLast) {
  InstallPlayer();
  EXPECT_TRUE(PlaySound(Windows("click.wav")));
  std::vector<std::string> started = Started(1);
  ASSERT_EQ(started.size(), 1u);
  EXPECT_NE(started[0].find(" -q " + (folder_ / "click.wav").string()), std::string::npos) << started[0];
  // The player plays on after PlaySound returned: the call did not wait for it.
  EXPECT_TRUE(Alive(started[0]));

  EXPECT_TRUE(PlaySound(Windows("doorslam.wav")));
  EXPECT_FALSE(Alive(started[0])) << "the click still plays";
  started = Started(2);
  ASSERT_EQ(started.size(), 2u);
  EXPECT_NE(started[1].find((folder_ / "doorslam.wav").string()), std::string::npos) << started[1];
  EXPECT_TRUE(Alive(started[1]));
  StopSound();
  EXPECT_FALSE(Alive(started[1]));
}

TEST_F(SoundTest, FilesThatCannotBePlayedAndAMissingPlayerFailQuietly) {
  EXPECT_FALSE(PlaySound(Windows("click.wav")));  // no player on PATH
  InstallPlayer();
  EXPECT_FALSE(PlaySound(Windows("missing.wav")));
  EXPECT_FALSE(PlaySound(Windows("notes.txt")));
  EXPECT_FALSE(PlaySound(""));
  EXPECT_TRUE(Started(0).empty());
  {
    SoundRecorder recorder;
    EXPECT_TRUE(PlaySound(Windows("click.wav")));
    EXPECT_FALSE(PlaySound(Windows("missing.wav")));
    EXPECT_EQ(recorder.Played(), std::vector<std::string>{Windows("click.wav")});
  }
  EXPECT_TRUE(Started(0).empty()) << "a recorded sound reached the player";
}

}  // namespace
}  // namespace platform::shell
