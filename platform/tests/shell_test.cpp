#include "platform/shell.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>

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

// A folder with wave files and a stand-in sound player that notes how it was
// started and then plays for a long time; PATH holds only that folder.
class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() / ("shell_sound_" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(folder_ / "bin");
    for (const char* name : {"click.wav", "doorslam.wav"}) {
      std::ofstream(folder_ / name, std::ios::binary) << std::string("RIFF\x24\0\0\0WAVEfmt ", 16);
    }
    std::ofstream(folder_ / "notes.txt") << "RIFF but no wave";
    const char* path = std::getenv("PATH");
    oldPath_ = path != nullptr ? path : "";
    setenv("PATH", (folder_ / "bin").c_str(), 1);
  }
  void TearDown() override {
    StopSound();
    setenv("PATH", oldPath_.c_str(), 1);
    std::filesystem::remove_all(folder_);
  }
  void InstallPlayer() const {
    const std::filesystem::path player = folder_ / "bin" / "aplay";
    std::ofstream(player) << "#!/bin/sh\necho \"$$ $*\" >> '" << (folder_ / "played.log").string()
                          << "'\nexec /bin/sleep 30\n";
    std::filesystem::permissions(player, std::filesystem::perms::owner_all);
  }
  std::string Windows(const char* name) const { return WindowsPathOf(folder_ / name).value(); }
  // The players started so far: "pid arguments" each.
  std::vector<std::string> Started(std::size_t atLeast) const {
    std::vector<std::string> lines;
    for (int i = 0; i < 200; ++i) {
      lines.clear();
      std::ifstream in(folder_ / "played.log");
      for (std::string line; std::getline(in, line);) lines.push_back(line);
      if (lines.size() >= atLeast) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return lines;
  }
  static bool Alive(const std::string& line) { return ::kill(std::stoi(line), 0) == 0; }

  std::filesystem::path folder_;
  std::string oldPath_;
};

TEST_F(SoundTest, PlaysInTheBackgroundAndANewSoundCutsOffTheLast) {
  InstallPlayer();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(PlaySound(Windows("click.wav")));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  std::vector<std::string> started = Started(1);
  ASSERT_EQ(started.size(), 1u);
  EXPECT_NE(started[0].find(" -q " + (folder_ / "click.wav").string()), std::string::npos) << started[0];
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
