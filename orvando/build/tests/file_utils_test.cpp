/*
 * Runs the path, folder and copy helpers against a simulated machine and then looks at what they
 * left on it. A test first puts files or environment variables in place, queues the message boxes
 * it expects in the order they will appear, calls the helper, and compares its result with the
 * files and the current directory. The queued answers stand in for the user, so they decide
 * whether a helper retries or gives up. In the tests that queue boxes, a final Verify() returning
 * empty text shows that the dialogue went as planned.
 */
#include "build/file_utils.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "orvando_fixture.h"
#include "platform/core/error.h"
#include "platform/files.h"
#include "platform/machine.h"

namespace orvando {
namespace {

using namespace platform;
using platform::ui::headless::MessageBoxAnswer;
using testing::OrvandoTest;

class FileUtils : public OrvandoTest {};

TEST_F(FileUtils, PathPartsAndNumbers) {
  // The directory part keeps its trailing backslash, so directory part plus file name gives the
  // path back unchanged.
  EXPECT_EQ(GetDirectoryPart("..\\dos\\boot.sec"), "..\\dos\\");
  EXPECT_EQ(GetFileNamePart("..\\dos\\boot.sec", true), "boot.sec");
  EXPECT_EQ(GetFileNamePart("..\\dos\\boot.sec", false), "boot");
  // With no backslash in the path the drive's colon ends the directory part, so the file name
  // starts right after "A:".
  EXPECT_EQ(GetFileNamePart("A:CONFIG.SYS", true), "CONFIG.SYS");
  EXPECT_EQ(GetFullPath("..\\dos"), "C:\\ORV\\dos");

  struct Case {
    long number;
    int radix;
    const char* text;
  };
  // The sign is written in radix 10 but not in radix 16, where -1 shows its 32-bit pattern of
  // eight F digits. Digits above 9 are upper-case letters: 35 in radix 36 is Z.
  const Case cases[] = {{0, 10, "0"},         {-5, 10, "-5"}, {220, 16, "DC"},
                        {-1, 16, "FFFFFFFF"}, {5, 2, "101"},  {35, 36, "Z"}};
  for (const auto& c : cases) EXPECT_EQ(IntToString(c.number, c.radix), c.text) << c.number << " " << c.radix;

  // The last error is state left by earlier calls, so it is set explicitly before each read.
  // Success gives an empty text, not a "completed successfully" message.
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(GetLastErrorText(), "");
  SetLastError(ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(GetLastErrorText(), "The system cannot find the file specified.");
  InitWorkDir();
  EXPECT_EQ(g_WorkDir, "C:\\tmp\\OVW");
}

TEST_F(FileUtils, ExpandPathOnEitherFamily) {
  LoadMachine("9x");
  struct Case {
    const char* path;
    const char* expanded;
  };
  // nullopt removes the variable. A name without a value stays in the path as written, percent
  // signs included, and so does a lone percent sign.
  SetEnvironmentVariable("TEMPDIR", std::nullopt);
  SetEnvironmentVariable("WINDIR", "C:\\WINDOWS");
  const Case unset[] = {{"A:\\CONFIG.SYS", "A:\\CONFIG.SYS"},
                        {"50% done", "50% done"},
                        {"%TEMPDIR%\\x", "%TEMPDIR%\\x"}};
  for (const auto& c : unset) EXPECT_EQ(ExpandPath(c.path), c.expanded) << c.path;
  // The value holds another variable, so one pass is not enough: %TEMPDIR%\x becomes
  // %WINDIR%\TEMP\x, and the next pass makes it C:\WINDOWS\TEMP\x.
  SetEnvironmentVariable("TEMPDIR", "%WINDIR%\\TEMP");
  EXPECT_EQ(ExpandPath("%TEMPDIR%\\x"), "C:\\WINDOWS\\TEMP\\x");
  EXPECT_EQ(ExpandPath("%TEMPDIR%\\%WINDIR%"), "C:\\WINDOWS\\TEMP\\C:\\WINDOWS");
  // A value that names itself stops after a bounded number of passes.
  SetEnvironmentVariable("LOOP", "%LOOP%x");
  std::string looped = ExpandPath("%LOOP%");
  // Each pass turns %LOOP% into %LOOP%x, adding one x and leaving the name in place, so the number
  // of x characters equals the number of passes.
  EXPECT_EQ(looped, "%LOOP%" + std::string(kMaxExpansionPasses, 'x'));

  LoadMachine("NT");
  SetCurrentDirectory("C:\\ORV\\SCRD");
  // On this machine the %WINDIR%\COMMAND folder is mapped to the dos folder under C:\ORV instead
  // of the system's own; a path without that prefix is left alone.
  EXPECT_EQ(ExpandPath("%WINDIR%\\COMMAND\\SYS.COM"), "C:\\ORV\\dos\\SYS.COM");
  EXPECT_EQ(ExpandPath("A:\\SYS.COM"), "A:\\SYS.COM");
}

TEST_F(FileUtils, DirKeeperRestoresAlsoWhenAnExceptionPasses) {
  // The keeper is destroyed while the exception unwinds, before the handler is entered, so the
  // check after the handler already sees the starting directory.
  try {
    CDirKeeper keeper("..\\SCRD");
    EXPECT_EQ(GetCurrentDirectory(), "C:\\ORV\\SCRD");
    {
      CDirKeeper missing("C:\\NOWHERE");  // ignored: the directory stays
      EXPECT_EQ(GetCurrentDirectory(), "C:\\ORV\\SCRD");
    }
    throw std::runtime_error("x");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(GetCurrentDirectory(), "C:\\ORV\\PROG");
}

TEST_F(FileUtils, CreateFolderAsksOnlyForRealFailures) {
  // The three results are 1 for a folder that was made, -1 for one that was already there and 0
  // when the user gave up.
  EXPECT_EQ(CreateFolder("NEW"), 1);
  EXPECT_EQ(CreateFolder("NEW"), -1);  // no box
  // No diskette in A:: the user retries once, then gives up.
  host_.ExpectMessageBox(MessageBoxAnswer{.text = "Can't create the directory\n\nA:\\X\nThe device is not ready. ",
                                          .answer = ui::IDRETRY,
                                          .caption = "Orvando",
                                          .buttons = ui::MB_RETRYCANCEL,
                                          .icon = ui::MB_ICONQUESTION});
  // The answer Retry to the first box causes a second attempt, which fails in the same way and
  // shows the same text; Cancel here ends the loop.
  host_.ExpectMessageBox("Can't create the directory\n\nA:\\X\nThe device is not ready. ", ui::IDCANCEL);
  EXPECT_EQ(CreateFolder("A:\\X"), 0);
  EXPECT_EQ(host_.Verify(), "");
}

TEST_F(FileUtils, DeleteAndEmpty) {
  WriteHost("c/ORV/PROG/W/RO.TXT", "r");
  WriteHost("c/ORV/PROG/W/SUB/IN.TXT", "i");
  WriteHost("c/ORV/PROG/W/SUB/DEEP/X.BIN", "x");
  // A read-only file cannot be deleted as it is, so success below means the attribute was taken
  // off first.
  ASSERT_TRUE(SetFileAttributes("W\\RO.TXT", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
  EXPECT_TRUE(DeleteFileOrFolder("W\\RO.TXT"));
  EXPECT_FALSE(FileExists("W\\RO.TXT"));
  // A file that is already gone counts as deleted, without a box.
  EXPECT_TRUE(DeleteFileOrFolder("W\\MISSING.TXT"));

  // A folder that is not empty cannot go: the box names its full path.
  host_.ExpectMessageBox(MessageBoxAnswer{.text = "Can't delete the file\n\nC:\\ORV\\PROG\\W\\SUB\n"
                                                  "The directory is not empty. ",
                                          .answer = ui::IDCANCEL,
                                          .buttons = ui::MB_RETRYCANCEL,
                                          .icon = ui::MB_ICONQUESTION});
  EXPECT_FALSE(DeleteFileOrFolder("W\\SUB"));

  // Files are removed at every depth but the folders stay: IN.TXT and X.BIN go while SUB\DEEP
  // remains. An empty name or a missing folder counts as already empty.
  EXPECT_TRUE(EmptyFolder("W"));
  EXPECT_TRUE(FolderExists("W\\SUB\\DEEP"));
  EXPECT_FALSE(FileExists("W\\SUB\\IN.TXT"));
  EXPECT_FALSE(FileExists("W\\SUB\\DEEP\\X.BIN"));
  EXPECT_TRUE(EmptyFolder(""));
  EXPECT_TRUE(EmptyFolder("NOWHERE"));
  EXPECT_EQ(host_.Verify(), "");
}

TEST_F(FileUtils, CopyWithRetry) {
  WriteHost("c/ORV/PROG/SRC/A.TXT", "new");
  WriteHost("c/ORV/PROG/DST/A.TXT", "old");
  ASSERT_TRUE(SetFileAttributes("SRC\\A.TXT", FILE_ATTRIBUTE_HIDDEN));
  // The read-only target would refuse to be overwritten. After the copy it has the source's
  // attributes, so it ends up hidden and no longer read-only.
  ASSERT_TRUE(SetFileAttributes("DST\\A.TXT", FILE_ATTRIBUTE_READONLY));
  EXPECT_TRUE(CopyFileWithRetry("SRC\\A.TXT", "DST\\A.TXT", false));  // no box
  EXPECT_EQ(ReadHost("c/ORV/PROG/DST/A.TXT"), "new");
  EXPECT_EQ(GetFileAttributes("DST\\A.TXT"), FILE_ATTRIBUTE_HIDDEN);

  host_.ExpectMessageBox(MessageBoxAnswer{
      .text = "An error occured while copying \n\nfrom file:\t\"NONE.TXT\"\nto file:\t\"DST\\NONE.TXT\" :\n\n"
              "The system cannot find the file specified.",
      .answer = ui::IDOK,
      .buttons = ui::MB_OK,
      .icon = ui::MB_ICONSTOP});
  // With the source missing, the box offers just OK and the call returns false after it.
  EXPECT_FALSE(CopyFileWithRetry("NONE.TXT", "DST\\NONE.TXT", false));
  EXPECT_EQ(host_.Verify(), "");
}

TEST_F(FileUtils, CopyFilesTriesEveryMatch) {
  WriteHost("c/ORV/PROG/SRC/1.TXT", "1");
  WriteHost("c/ORV/PROG/SRC/2.TXT", "2");
  WriteHost("c/ORV/PROG/SRC/3.TXT", "3");
  std::filesystem::create_directories(Host("c/ORV/PROG/DST/2.TXT"));  // the second cannot be written
  // A pattern that matches nothing is a success, not an error.
  EXPECT_TRUE(CopyFiles("SRC\\*.BAK", "DST"));
  host_.ExpectMessageBox([](const ui::MessageBoxRequest& r) {
    EXPECT_NE(r.text.find("SRC\\2.TXT"), std::string::npos) << r.text;
    EXPECT_EQ(r.Buttons(), ui::MB_RETRYCANCEL);
    EXPECT_TRUE(r.Topmost());
    return ui::IDCANCEL;
  });
  // A folder name without a pattern takes the files in it. Cancel gives up the one file that
  // failed; 1.TXT and 3.TXT still arrive, but the overall result is false.
  EXPECT_FALSE(CopyFiles("SRC", "DST"));
  EXPECT_EQ(ReadHost("c/ORV/PROG/DST/1.TXT"), "1");
  EXPECT_EQ(ReadHost("c/ORV/PROG/DST/3.TXT"), "3");
  EXPECT_EQ(host_.Verify(), "");
}

}  // namespace
}  // namespace orvando
