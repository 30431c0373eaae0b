/*
 * Checks the emulated current directory, which is written as a Windows path and kept apart from
 * the host's working folder. Loading the machine takes the starting folder from the host;
 * afterwards SetCurrentDirectory moves it, and GetFullPathName resolves against it. Each drive
 * remembers its own folder, and a failed change moves nothing.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <thread>

#include "machine_fixture.h"
#include "platform/core/error.h"
#include "platform/core/path.h"
#include "platform/files.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

class CurrentDirectory : public testing::MachineTest {
 protected:
  void SetUp() override {
    // The base set-up comes first, then the folders, and the drives are loaded last because
    // loading also picks the starting folder.
    MachineTest::SetUp();
    Folder("c/Work/Sub");
    Folder("d/Data");
    WriteHostFile("c/file.txt", "f");
    LoadDrivesCD();
  }
};

TEST_F(CurrentDirectory, StartsAtTheHostWorkingFolderSeenThroughTheDrives) {
  // The host's working folder belongs to the whole process. It is put back before the result is
  // checked, so a wrong answer does not leave later tests in this folder.
  fs::path before = fs::current_path();
  ASSERT_EQ(::chdir((Root() / "c" / "Work").c_str()), 0);
  LoadDrivesCD();
  std::string seen = GetCurrentDirectory();
  ASSERT_EQ(::chdir(before.c_str()), 0);
  EXPECT_EQ(seen, "C:\\Work");

  // A working folder no drive shows: the first drive's root.
  LoadDrivesCD();
  EXPECT_EQ(GetCurrentDirectory(), "C:\\");
}

TEST_F(CurrentDirectory, SetAndResolveRelativeForms) {
  ASSERT_TRUE(SetCurrentDirectory("c:\\work\\"));
  // The drive letter becomes upper case and the trailing backslash goes, but "work" stays as typed
  // although the folder on disk is "Work".
  EXPECT_EQ(GetCurrentDirectory(), "C:\\work");
  ASSERT_TRUE(SetCurrentDirectory("Sub"));
  EXPECT_EQ(GetCurrentDirectory(), "C:\\work\\Sub");
  ASSERT_TRUE(SetCurrentDirectory(".."));
  EXPECT_EQ(GetCurrentDirectory(), "C:\\work");
  // Moving to D: leaves the folder remembered for C: in place, which the C: cases below depend on.
  ASSERT_TRUE(SetCurrentDirectory("D:\\Data"));

  struct Case {
    const char* path;
    const char* full;
  };
  // "C:..\y" starts from C:\work and gives C:\y. E: has no remembered folder, so its root is used,
  // and going up too often stops at the root.
  const Case cases[] = {
      {"x.txt", "D:\\Data\\x.txt"},   {"\\x.txt", "D:\\x.txt"},
      {"C:x.txt", "C:\\work\\x.txt"},  // C: remembers its own folder
      {"C:..\\y", "C:\\y"},           {"E:x", "E:\\x"},
      {"..\\..\\..", "D:\\"},         {"C:\\a\\.\\b\\..\\c", "C:\\a\\c"},
  };
  for (const Case& c : cases) EXPECT_EQ(GetFullPathName(c.path), c.full) << c.path;

  // A bare drive means its remembered folder, not its root.
  ASSERT_TRUE(SetCurrentDirectory("C:"));
  EXPECT_EQ(GetCurrentDirectory(), "C:\\work");
}

TEST_F(CurrentDirectory, FailuresLeaveItAsItWas) {
  ASSERT_TRUE(SetCurrentDirectory("C:\\Work"));
  struct Case {
    const char* path;
    ErrorCode error;
  };
  // A missing folder and an unknown drive give the same error; a path that exists but is a file
  // gives a different one.
  const Case cases[] = {
      {"C:\\missing", ERROR_PATH_NOT_FOUND},
      {"C:\\missing\\deeper", ERROR_PATH_NOT_FOUND},
      {"C:\\file.txt", ERROR_DIRECTORY},
      {"Q:\\", ERROR_PATH_NOT_FOUND},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(SetCurrentDirectory(c.path)) << c.path;
    // Read straight after the failing call, before another call can replace the code.
    EXPECT_EQ(GetLastError(), c.error) << c.path;
    EXPECT_EQ(GetCurrentDirectory(), "C:\\Work") << c.path;
  }
}

TEST_F(CurrentDirectory, IsSharedSafelyBetweenThreads) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < 200; ++i) {
        // Odd threads choose one folder and even threads the other, so a resolved path may belong
        // to either. A mixture such as D:\Work\Sub\x would show a change seen half done.
        SetCurrentDirectory(t % 2 ? "C:\\Work\\Sub" : "D:\\Data");
        std::string full = GetFullPathName("x");
        EXPECT_TRUE(full == "C:\\Work\\Sub\\x" || full == "D:\\Data\\x") << full;
      }
    });
  for (std::thread& th : threads) th.join();
}

}  // namespace
}  // namespace platform
