#include "platform/shell.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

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

}  // namespace
}  // namespace platform::shell
