// Help files: opened by the viewer the machine names or by the desktop's
// program for the kind of file; a missing file or viewer is said, naming the
// file. The viewers and the desktop's tools here are scripts of the test.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "machine_fixture.h"
#include "platform/shell.h"

namespace platform::shell {
namespace {

namespace fs = std::filesystem;

constexpr const char* kHelpFile = "C:\\HELP\\winvt.hlp";

class HelpTest : public platform::testing::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    const char* path = std::getenv("PATH");
    oldPath_ = path != nullptr ? path : "";
    // Only the test's own tools are found, so the host's desktop plays no part.
    ::setenv("PATH", Folder("bin").c_str(), 1);
  }
  void TearDown() override {
    ::setenv("PATH", oldPath_.c_str(), 1);
    MachineTest::TearDown();
  }
  fs::path HelpFileOnHost() { return WriteHostFile("c/help/WINVT.HLP", "help text"); }
  void Tool(const std::string& name, const std::string& body) {
    fs::path script = WriteHostFile("bin/" + name, "#!/bin/sh\n" + body + "\n");
    fs::permissions(script, fs::perms::owner_all);
  }
  std::string oldPath_;
};

TEST_F(HelpTest, AMissingFileIsSaidWithItsName) {
  LoadDrivesCD("[shell]\nhelp=" + (Root() / "bin" / "viewer").string() + "\n");
  EXPECT_EQ(OpenHelpFile(kHelpFile), HelpResult::FileNotFound);
  EXPECT_EQ(HelpFailureText(HelpResult::FileNotFound, kHelpFile), "Cannot find the help file \"C:\\HELP\\winvt.hlp\".");
  EXPECT_EQ(HelpFailureText(HelpResult::Opened, kHelpFile), "");
}

TEST_F(HelpTest, TheNamedViewerGetsTheFileAsItsLastArgument) {
  LoadDrivesCD("[shell]\nhelp=viewer --contents\n");
  fs::path file = HelpFileOnHost();
  // The viewer runs on by itself; the test waits for what it writes into a pipe.
  fs::path fifo = Root() / "viewer-args";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  Tool("viewer", "printf '%s\\n' \"$@\" > \"" + fifo.string() + "\"");
  int fd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(OpenHelpFile(kHelpFile), HelpResult::Opened);
  std::string args;
  pollfd wait{fd, POLLIN, 0};
  while (::poll(&wait, 1, 10000) > 0) {
    char buffer[512];
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    args.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  EXPECT_EQ(args, "--contents\n" + file.string() + "\n");
}

TEST_F(HelpTest, WithoutANamedViewerTheDesktopsProgramForTheFileIsUsed) {
  struct Case {
    const char* name;
    bool mimeTool;
    const char* defaultApp;  // what the desktop names for the type
    int openerExit;
    HelpResult result;
  } cases[] = {
      {"no desktop tools", false, "", 0, HelpResult::NoViewer},
      {"no program for the type", true, "", 0, HelpResult::NoViewer},
      {"a program for the type", true, "viewer.desktop", 0, HelpResult::Opened},
      {"the opener fails", true, "viewer.desktop", 4, HelpResult::ViewerFailed},
  };
  LoadDrivesCD();
  fs::path file = HelpFileOnHost();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(Root() / "bin" / "xdg-mime");
    fs::remove(Root() / "opened");
    if (c.mimeTool)
      Tool("xdg-mime",
           std::string("if [ \"$2\" = filetype ]; then echo application/winhlp; else echo '") + c.defaultApp + "'; fi");
    Tool("xdg-open",
         "printf '%s' \"$1\" > \"" + (Root() / "opened").string() + "\"; exit " + std::to_string(c.openerExit));
    EXPECT_EQ(OpenHelpFile(kHelpFile), c.result);
    bool opened = c.result == HelpResult::Opened || c.result == HelpResult::ViewerFailed;
    EXPECT_EQ(ReadHostFile("opened"), opened ? file.string() : "");
  }
  EXPECT_EQ(HelpFailureText(HelpResult::NoViewer, kHelpFile),
            "No help viewer is installed for the help file \"C:\\HELP\\winvt.hlp\".");
}

TEST_F(HelpTest, ANamedViewerThatCannotStartFails) {
  LoadDrivesCD("[shell]\nhelp=" + (Root() / "no-such-viewer").string() + "\n");
  HelpFileOnHost();
  EXPECT_EQ(OpenHelpFile(kHelpFile), HelpResult::ViewerFailed);
  EXPECT_NE(HelpFailureText(HelpResult::ViewerFailed, kHelpFile).find("\"C:\\HELP\\winvt.hlp\""), std::string::npos);
}

}  // namespace
}  // namespace platform::shell
