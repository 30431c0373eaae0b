// Restarting the computer: only the action that the machine description names
// ever runs; without one the request is recorded in the machine's folder.
// No test here restarts anything: the actions are scripts of the test.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "machine_fixture.h"
#include "platform/shell.h"

namespace platform::shell {
namespace {

namespace fs = std::filesystem;

class RestartTest : public platform::testing::MachineTest {
 protected:
  // A stand-in for a restart program: writes its arguments, one a line, and exits with `status`.
  std::string FakeAction(int status) {
    fs::path script =
        WriteHostFile("restart-action", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + (Root() / "action-args").string() +
                                            "\"\nexit " + std::to_string(status) + "\n");
    fs::permissions(script, fs::perms::owner_all);
    return script.string();
  }
  std::vector<std::string> LogLines() {
    std::istringstream in(ReadHostFile(std::string(RESTART_LOG)));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
};

TEST_F(RestartTest, WithoutAnActionTheRequestIsRecordedOncePerCall) {
  LoadMachine("[os]\nfamily=NT\n");
  EXPECT_EQ(RestartComputer(), RestartResult::Recorded);
  EXPECT_EQ(RestartComputer(), RestartResult::Recorded);
  std::vector<std::string> lines = LogLines();
  ASSERT_EQ(lines.size(), 2u);
  for (const std::string& line : lines)
    EXPECT_NE(line.find("restart requested by platform_tests"), std::string::npos) << line;
  EXPECT_TRUE(RestartTaken(RestartResult::Recorded));
}

TEST_F(RestartTest, TheNamedActionRunsWithItsOwnArgumentsAndItsAnswerCounts) {
  struct Case {
    int status;
    RestartResult result;
  } cases[] = {{0, RestartResult::Restarting}, {1, RestartResult::Refused}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    LoadMachine("[shell]\nrestart=" + FakeAction(c.status) + " --reboot \"now please\" $(id)\n");
    EXPECT_EQ(RestartComputer(), c.result);
    EXPECT_EQ(ReadHostFile("action-args"), "--reboot\nnow please\n$(id)\n") << "each word one argument, no shell";
    EXPECT_FALSE(fs::exists(Root() / RESTART_LOG)) << "an action is not a record";
  }
  EXPECT_FALSE(RestartTaken(RestartResult::Refused));
}

TEST_F(RestartTest, AnActionThatCannotStartOrARecordThatCannotBeWrittenFails) {
  LoadMachine("[shell]\nrestart=" + (Root() / "no-such-program").string() + "\n");
  EXPECT_EQ(RestartComputer(), RestartResult::Failed);
  // A folder where the record would go cannot take a line.
  Folder(std::string(RESTART_LOG));
  LoadMachine("[os]\nfamily=NT\n");
  EXPECT_EQ(RestartComputer(), RestartResult::Failed);
  EXPECT_FALSE(RestartTaken(RestartResult::Failed));
}

}  // namespace
}  // namespace platform::shell
