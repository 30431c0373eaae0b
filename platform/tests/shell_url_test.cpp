// Opening an address: it reaches the opener as one argument, whatever it holds.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/shell.h"

namespace {

namespace fs = std::filesystem;

// Puts a script named xdg-open first on PATH, so that OpenURL starts it instead of the desktop's
// opener.
class FakeOpener : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("open-url-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    // The fake opener writes its argument count and first argument, and exits with $OPENER_EXIT.
    std::ofstream script(dir_ / "xdg-open");
    // The count ends with a newline and the argument does not; an address split into words would
    // show as a count above 1.
    script << "#!/bin/sh\nprintf '%s\\n%s' \"$#\" \"$1\" > \"" << (dir_ / "args").string()
           << "\"\nexit \"${OPENER_EXIT:-0}\"\n";
    // Closing flushes the script to the file before a test runs it.
    script.close();
    fs::permissions(dir_ / "xdg-open", fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    oldPath_ = path != nullptr ? path : "";
    ::setenv("PATH", (dir_.string() + ":" + oldPath_).c_str(), 1);
  }
  void TearDown() override {
    ::setenv("PATH", oldPath_.c_str(), 1);
    ::unsetenv("OPENER_EXIT");
    fs::remove_all(dir_);
  }
  std::string Args() const {
    std::ifstream in(dir_ / "args");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  fs::path dir_;
  std::string oldPath_;
};

TEST_F(FakeOpener, TheAddressIsOneArgumentAndNeverShellText) {
  const std::string address = "http://example.invalid/a b;touch x$(id)`id`&c=\"'";
  // As with ShellExecute, values above 32 mean success.
  EXPECT_GT(platform::shell::OpenURL(address), 32);
  EXPECT_EQ(Args(), "1\n" + address);
  EXPECT_FALSE(fs::exists(dir_ / "x"));
}

TEST_F(FakeOpener, OpenerFailuresBecomeShellCodes) {
  // Exit codes are translated, not passed through: 3 comes back as 31 and 4 as 5, both in the
  // failure range.
  struct Case {
    const char* exit;
    int result;
  } cases[] = {{"2", 2}, {"3", 31}, {"4", 5}};
  for (const Case& c : cases) {
    ::setenv("OPENER_EXIT", c.exit, 1);
    EXPECT_EQ(platform::shell::OpenURL("mailto:someone@example.invalid"), c.result) << c.exit;
  }
  // An address that the opener would take for an option is not passed on.
  fs::remove(dir_ / "args");
  // OPENER_EXIT is still 4 from the loop, so a started opener would give 5; the 2 and the absent
  // args file show that none ran.
  EXPECT_EQ(platform::shell::OpenURL("--help"), 2);
  EXPECT_FALSE(fs::exists(dir_ / "args"));
}

TEST(UrlRecorder, RecordsInsteadOfOpening) {
  // OpenURL returns the recorder's number, and the address is recorded even though 26 is a failure
  // value.
  platform::shell::UrlRecorder recorder(26);
  EXPECT_EQ(platform::shell::OpenURL("http://example.invalid/"), 26);
  ASSERT_EQ(recorder.Opened().size(), 1u);
  EXPECT_EQ(recorder.Opened()[0], "http://example.invalid/");
}

}  // namespace
