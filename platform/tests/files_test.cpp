/*
 * These tests run the Windows-style file calls against real host folders and check both sides:
 * what the calls return, and what ends up on the host under Root(). Tests often set up state from
 * one side and look at it from the other, so name mapping, stored attributes and contents are
 * checked on the way. Failures are judged by the thread's last error, which must be read straight
 * after the failing call, before another call can change it. Many tests are tables whose rows run
 * in order on the same drives, so a row may depend on what earlier rows left behind.
 */
#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "machine_fixture.h"
#include "platform/core/error.h"
#include "platform/core/path.h"
#include "platform/files/volume.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

class Files : public testing::MachineTest {
 protected:
  // The base set-up comes first, then the drives, then the current directory, which can only be
  // set once C: exists. Relative names such as "work" and "C:*.gz" rely on it being C:\. A fatal
  // failure here keeps the test body from running.
  void SetUp() override {
    MachineTest::SetUp();
    LoadDrivesCD();
    ASSERT_TRUE(SetCurrentDirectory("C:\\"));
  }

  // Returns false both when the open is refused and when the write fails, and callers may read the
  // last error afterwards to learn why. The File is destroyed on return, so no test holds a handle
  // left by this helper.
  static bool Write(std::string_view path, std::string_view text,
                    FileDisposition disposition = FileDisposition::CreateAlways,
                    std::uint32_t attributes = FILE_ATTRIBUTE_NORMAL) {
    File f = File::Open(path, FileAccess::Write, disposition, attributes);
    // The && skips the write when the open failed, so the error of the open is the one the caller
    // sees.
    return f && f.WriteAll(ConstBytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  }

  // Gives the names in the order the search delivers them, which the callers compare too. No match
  // gives an empty vector, not a failure, so a table row can expect {}.
  static std::vector<std::string> List(std::string_view pattern) {
    std::vector<std::string> names;
    FindData d;
    FindHandle h = FindHandle::First(pattern, d);
    if (!h.IsOpen()) return names;
    // First has already filled d with the first match, so it is stored before Next is asked.
    do names.push_back(d.name);
    while (h.Next(d));
    // Next returns false at the end as well as on a failure, and only the error tells them apart.
    // EXPECT is used because ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    return names;
  }
};

TEST_F(Files, NamesResolveWithoutCaseAndNewNamesKeepTheirCase) {
  WriteHostFile("c/Docs/ReadMe.TXT", "hello");
  EXPECT_EQ(ReadWholeFile("c:\\DOCS\\readme.txt"), "hello");
  // The host path carries the stored spelling of every part, not the one asked for.
  EXPECT_EQ(HostPathOf("C:\\docs\\README.txt"), Root() / "c" / "Docs" / "ReadMe.TXT");

  // The folder part finds the existing "Docs", while the last part is new and keeps the case given
  // here.
  ASSERT_TRUE(Write("C:\\DOCS\\New File.Txt", "x"));
  EXPECT_TRUE(fs::exists(Root() / "c" / "Docs" / "New File.Txt"));
  ASSERT_TRUE(CreateDirectory("C:\\docs\\SubFolder"));
  EXPECT_TRUE(fs::is_directory(Root() / "c" / "Docs" / "SubFolder"));

  // Where the host holds names that differ only in case, the exact one wins, else the first.
  WriteHostFile("c/Twin.txt", "upper");
  // This needs a host file system that tells case apart; otherwise this write would replace
  // Twin.txt.
  WriteHostFile("c/twin.txt", "lower");
  EXPECT_EQ(ReadWholeFile("C:\\twin.txt"), "lower");
  // Neither stored name equals TWIN.TXT exactly, so the first one, Twin.txt, answers.
  EXPECT_EQ(ReadWholeFile("C:\\TWIN.TXT"), "upper");

  // Writing through another case replaces the stored file instead of adding a second one.
  ASSERT_TRUE(Write("C:\\docs\\new file.txt", "y"));
  // The pattern matches either spelling, so a second file would show up as a second entry.
  EXPECT_EQ(List("C:\\Docs\\new*"), std::vector<std::string>{"New File.Txt"});
  EXPECT_EQ(ReadHostFile("c/Docs/New File.Txt"), "y");
}

TEST_F(Files, ReadWriteSeekAndSize) {
  File f = File::Open("C:\\data.bin", FileAccess::ReadWrite, FileDisposition::CreateNew);
  ASSERT_TRUE(f);
  std::vector<std::uint8_t> data = {1, 2, 3, 4, 5};
  ASSERT_TRUE(f.WriteAll(data));
  std::uint64_t pos = 0;
  // Five bytes less two puts the position at 3, leaving the bytes 4 and 5 to read.
  ASSERT_TRUE(f.Seek(-2, SeekOrigin::End, &pos));
  EXPECT_EQ(pos, 3u);
  std::uint8_t buf[8] = {};
  std::size_t got = 0;
  // Asking for 8 bytes with 2 left still succeeds; the shortfall shows only in the count.
  ASSERT_TRUE(f.Read(buf, got));
  EXPECT_EQ(got, 2u);
  EXPECT_EQ(buf[0], 4);
  ASSERT_TRUE(f.Seek(1, SeekOrigin::Begin));
  // The file is cut at the current position, so seeking to 1 first leaves one byte.
  ASSERT_TRUE(f.SetEndOfFile());
  EXPECT_EQ(f.Size(), 1u);
  // A target before the start of the file is refused rather than moved to 0.
  EXPECT_FALSE(f.Seek(-5, SeekOrigin::Begin));
  f.Close();
  EXPECT_EQ(GetFileSize("C:\\DATA.BIN"), 1u);

  // A handle opened for one direction refuses the other.
  File reader = File::Open("C:\\data.bin", FileAccess::Read, FileDisposition::OpenExisting);
  ASSERT_TRUE(reader);
  std::size_t done = 0;
  EXPECT_FALSE(reader.Write(data, done));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  File writer = File::Open("C:\\data.bin", FileAccess::Write, FileDisposition::OpenExisting);
  // A writer that had failed to open would report ERROR_INVALID_HANDLE, as the empty File below
  // does, so the check of the error also shows that the open worked.
  EXPECT_FALSE(writer.Read(buf, got));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  File none;
  EXPECT_FALSE(none.Read(buf, got));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(Files, OpenDispositionsAndTheirErrors) {
  // The rows below share this file. None of them writes a byte, so any change to its contents
  // comes from opening it.
  ASSERT_TRUE(Write("C:\\here.txt", "old"));
  Folder("c/folder");
  struct Case {
    const char* path;
    FileAccess access;
    FileDisposition disposition;
    bool opens;
    ErrorCode error;  // after the call, also on success
  };
  // Two opens succeed and still set ERROR_ALREADY_EXISTS, which is how a caller learns that the
  // file was there before. A missing last part gives ERROR_FILE_NOT_FOUND and a missing folder
  // ERROR_PATH_NOT_FOUND; a file standing where a folder is needed, as in here.txt\x.txt, counts
  // as a missing folder.
  const Case cases[] = {
      {"C:\\here.txt", FileAccess::Read, FileDisposition::OpenExisting, true, ERROR_SUCCESS},
      {"C:\\here.txt", FileAccess::Write, FileDisposition::CreateNew, false, ERROR_FILE_EXISTS},
      {"C:\\here.txt", FileAccess::Write, FileDisposition::OpenAlways, true, ERROR_ALREADY_EXISTS},
      {"C:\\here.txt", FileAccess::Write, FileDisposition::CreateAlways, true, ERROR_ALREADY_EXISTS},
      {"C:\\missing.txt", FileAccess::Read, FileDisposition::OpenExisting, false, ERROR_FILE_NOT_FOUND},
      {"C:\\missing.txt", FileAccess::Write, FileDisposition::TruncateExisting, false, ERROR_FILE_NOT_FOUND},
      {"C:\\nodir\\x.txt", FileAccess::Read, FileDisposition::OpenExisting, false, ERROR_PATH_NOT_FOUND},
      {"C:\\nodir\\x.txt", FileAccess::Write, FileDisposition::CreateAlways, false, ERROR_PATH_NOT_FOUND},
      {"C:\\here.txt\\x.txt", FileAccess::Write, FileDisposition::CreateAlways, false, ERROR_PATH_NOT_FOUND},
      {"C:\\folder", FileAccess::Read, FileDisposition::OpenExisting, false, ERROR_ACCESS_DENIED},
      {"C:\\new.txt", FileAccess::Write, FileDisposition::OpenAlways, true, ERROR_SUCCESS},
      {"Q:\\x.txt", FileAccess::Read, FileDisposition::OpenExisting, false, ERROR_INVALID_DRIVE},
      {"C:\\bad|name.txt", FileAccess::Write, FileDisposition::CreateAlways, false, ERROR_INVALID_NAME},
      {"C:\\wild*.txt", FileAccess::Read, FileDisposition::OpenExisting, false, ERROR_INVALID_NAME},
  };
  for (const Case& c : cases) {
    // No row expects this value, so the rows with ERROR_SUCCESS prove that a successful open
    // resets the error instead of leaving it alone.
    SetLastError(12345);
    File f = File::Open(c.path, c.access, c.disposition);
    EXPECT_EQ(f.IsOpen(), c.opens) << c.path;
    EXPECT_EQ(GetLastError(), c.error) << c.path;
  }
  EXPECT_EQ(ReadHostFile("c/here.txt"), "") << "CreateAlways empties the file";
}

// Host permission bits do not stop root, so the refusals have to come from the stored attribute to
// hold for every user.
TEST_F(Files, ReadOnlyIsEnforcedEvenForRoot) {
  ASSERT_TRUE(Write("C:\\locked.txt", "keep"));
  ASSERT_TRUE(Write("C:\\other.txt", "other"));
  ASSERT_TRUE(SetFileAttributes("C:\\locked.txt", FILE_ATTRIBUTE_READONLY));
  struct Case {
    const char* what;
    // A callable lets different operations share one loop. It runs when the loop reaches the row,
    // not when the table is built.
    std::function<bool()> attempt;
  };
  const Case cases[] = {
      {"open for write",
       [] { return File::Open("C:\\locked.txt", FileAccess::Write, FileDisposition::OpenExisting).IsOpen(); }},
      {"open read-write",
       [] { return File::Open("C:\\locked.txt", FileAccess::ReadWrite, FileDisposition::OpenAlways).IsOpen(); }},
      {"truncate",
       [] { return File::Open("C:\\locked.txt", FileAccess::Write, FileDisposition::TruncateExisting).IsOpen(); }},
      {"create always",
       [] { return File::Open("C:\\locked.txt", FileAccess::Write, FileDisposition::CreateAlways).IsOpen(); }},
      {"delete", [] { return DeleteFile("C:\\LOCKED.TXT"); }},
      {"copy onto", [] { return CopyFile("C:\\other.txt", "C:\\locked.txt", false); }},
      {"atomic write", [] { return WriteWholeFileAtomically("C:\\locked.txt", "new"); }},
  };
  for (const Case& c : cases) {
    // All rows expect the same error, so it is cleared each time; otherwise the value left by the
    // row before would satisfy the check.
    SetLastError(0);
    EXPECT_FALSE(c.attempt()) << c.what;
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED) << c.what;
  }
  // Truncating, replacing and copying would all destroy the contents, so the refusal has to come
  // before the file is touched.
  EXPECT_EQ(ReadHostFile("c/locked.txt"), "keep");
  // Reading stays allowed, and so does renaming the file itself.
  EXPECT_EQ(ReadWholeFile("C:\\locked.txt"), "keep");
  ASSERT_TRUE(MoveFile("C:\\locked.txt", "C:\\renamed.txt"));
  // The attribute travels with the renamed file, and archive is not added by the rename.
  EXPECT_EQ(GetFileAttributes("C:\\renamed.txt"), FILE_ATTRIBUTE_READONLY);
  // Clearing the attribute lifts the lock.
  ASSERT_TRUE(SetFileAttributes("C:\\renamed.txt", FILE_ATTRIBUTE_NORMAL));
  EXPECT_TRUE(DeleteFile("C:\\renamed.txt"));
}

TEST_F(Files, AttributeRules) {
  // A new file carries archive; NORMAL alone stands for none.
  ASSERT_TRUE(Write("C:\\a.txt", "x"));
  // Write asks for NORMAL, yet the result is archive alone.
  EXPECT_EQ(GetFileAttributes("C:\\a.txt"), FILE_ATTRIBUTE_ARCHIVE);
  ASSERT_TRUE(SetFileAttributes("C:\\a.txt", FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(GetFileAttributes("C:\\a.txt"), FILE_ATTRIBUTE_NORMAL);
  // NORMAL beside other attributes is ignored; the folder bit cannot be set.
  ASSERT_TRUE(SetFileAttributes("C:\\a.txt", FILE_ATTRIBUTE_NORMAL | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_DIRECTORY));
  EXPECT_EQ(GetFileAttributes("C:\\a.txt"), FILE_ATTRIBUTE_HIDDEN);
  // Writing sets archive again, the rest stays.
  ASSERT_TRUE(Write("C:\\a.txt", "more", FileDisposition::OpenExisting));
  EXPECT_EQ(GetFileAttributes("C:\\a.txt"), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
  // A new file takes the attributes it was created with.
  ASSERT_TRUE(Write("C:\\sys.bin", "", FileDisposition::CreateNew, FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_HIDDEN));
  // Archive is added to the attributes asked for, even though the file was created empty.
  EXPECT_EQ(GetFileAttributes("C:\\sys.bin"), FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
  // Replacing a hidden or system file must name those attributes again.
  EXPECT_FALSE(Write("C:\\sys.bin", "x"));
  // Write's default is CreateAlways with NORMAL, which names neither hidden nor system, so the
  // replacement is refused. The call below names both and passes.
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_TRUE(Write("C:\\sys.bin", "x", FileDisposition::CreateAlways, FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_HIDDEN));
  // Folders report the folder bit; host files never touched have no attributes.
  Folder("c/dir");
  EXPECT_EQ(GetFileAttributes("C:\\dir"), FILE_ATTRIBUTE_DIRECTORY);
  // A drive's root answers like any other folder.
  EXPECT_EQ(GetFileAttributes("C:\\"), FILE_ATTRIBUTE_DIRECTORY);
  WriteHostFile("c/host.txt", "h");
  EXPECT_EQ(GetFileAttributes("C:\\host.txt"), FILE_ATTRIBUTE_NORMAL);
  // Attributes are stored with the host file, so another process sees them.
  ASSERT_TRUE(SetFileAttributes("C:\\host.txt", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE));
  // The reset plays the part of the other process: the attributes must be found again on the host
  // file.
  ResetVolumes();
  EXPECT_EQ(GetFileAttributes("C:\\host.txt"), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
  // The return value only says that the query failed; whether the file or its folder is missing is
  // told by the last error.
  EXPECT_EQ(GetFileAttributes("C:\\none.txt"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(SetFileAttributes("C:\\no\\none.txt", 0));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST_F(Files, CopyKeepsAttributesAndTime) {
  ASSERT_TRUE(Write("C:\\src.txt", "payload"));
  ASSERT_TRUE(SetFileAttributes("C:\\src.txt", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
  // The target does not exist yet, so failIfExists does not get in the way. The read-only source
  // must not keep its own copy from being written.
  ASSERT_TRUE(CopyFile("C:\\src.txt", "D:\\copy.txt", true));
  EXPECT_EQ(ReadHostFile("d/copy.txt"), "payload");
  // Archive is absent because SetFileAttributes replaced the whole set on the source. The copy
  // takes that set exactly, unlike a file made by an ordinary write, which would gain archive.
  EXPECT_EQ(GetFileAttributes("D:\\copy.txt"), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
  FindData a, b;
  // The search handle is a temporary that ends with this statement; the result stays in the
  // caller's FindData.
  ASSERT_TRUE(FindHandle::First("C:\\src.txt", a).IsOpen());
  ASSERT_TRUE(FindHandle::First("D:\\copy.txt", b).IsOpen());
  EXPECT_EQ(a.lastWriteTime, b.lastWriteTime);

  ASSERT_TRUE(Write("C:\\plain.txt", "p"));
  ASSERT_TRUE(SetFileAttributes("C:\\plain.txt", FILE_ATTRIBUTE_NORMAL));
  ASSERT_TRUE(CopyFile("C:\\plain.txt", "C:\\plain2.txt", false));
  EXPECT_EQ(GetFileAttributes("C:\\plain2.txt"), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(Files, CopyErrors) {
  ASSERT_TRUE(Write("C:\\src.txt", "payload"));
  ASSERT_TRUE(Write("C:\\dst.txt", "old"));
  Folder("c/dir");
  struct Case {
    const char* from;
    const char* to;
    bool failIfExists;
    ErrorCode error;
  };
  // Only the DST.TXT row sets failIfExists, so the other refusals hold even when overwriting is
  // allowed. The SRC.txt row names the source in another case: it has to be recognised as the same
  // file, or the copy would overwrite what it is reading.
  const Case cases[] = {
      {"C:\\missing.txt", "C:\\x.txt", false, ERROR_FILE_NOT_FOUND},
      {"C:\\nodir\\a.txt", "C:\\x.txt", false, ERROR_PATH_NOT_FOUND},
      {"C:\\src.txt", "C:\\nodir\\x.txt", false, ERROR_PATH_NOT_FOUND},
      {"C:\\src.txt", "C:\\DST.TXT", true, ERROR_FILE_EXISTS},
      {"C:\\src.txt", "C:\\dir", false, ERROR_ACCESS_DENIED},
      {"C:\\dir", "C:\\x.txt", false, ERROR_ACCESS_DENIED},
      {"C:\\src.txt", "c:\\SRC.txt", false, ERROR_SHARING_VIOLATION},
      {"C:\\src.txt", "Q:\\x.txt", false, ERROR_INVALID_DRIVE},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(CopyFile(c.from, c.to, c.failIfExists)) << c.from << " -> " << c.to;
    EXPECT_EQ(GetLastError(), c.error) << c.from << " -> " << c.to;
  }
  // The refused copies, the one onto itself included, must leave both files whole.
  EXPECT_EQ(ReadHostFile("c/src.txt"), "payload");
  EXPECT_EQ(ReadHostFile("c/dst.txt"), "old");
  // The same pair that was refused above succeeds once replacing is allowed.
  EXPECT_TRUE(CopyFile("C:\\src.txt", "C:\\dst.txt", false));
  EXPECT_EQ(ReadHostFile("c/dst.txt"), "payload");
}

TEST_F(Files, DeleteMoveAndFolderErrors) {
  ASSERT_TRUE(Write("C:\\a.txt", "a"));
  ASSERT_TRUE(Write("C:\\b.txt", "b"));
  ASSERT_TRUE(CreateDirectory("C:\\full"));
  ASSERT_TRUE(Write("C:\\full\\inside.txt", "i"));
  struct Case {
    const char* what;
    std::function<bool()> attempt;
    ErrorCode error;
  };
  // The refused rows leave the drive as it was, so later rows can use a.txt, b.txt and full again.
  // A missing folder to remove is ERROR_FILE_NOT_FOUND when its parent exists and
  // ERROR_PATH_NOT_FOUND when it does not, the same split as for files.
  const Case cases[] = {
      {"delete missing", [] { return DeleteFile("C:\\none.txt"); }, ERROR_FILE_NOT_FOUND},
      {"delete in missing folder", [] { return DeleteFile("C:\\no\\none.txt"); }, ERROR_PATH_NOT_FOUND},
      {"delete a folder", [] { return DeleteFile("C:\\full"); }, ERROR_ACCESS_DENIED},
      {"move onto existing", [] { return MoveFile("C:\\a.txt", "C:\\B.TXT"); }, ERROR_ALREADY_EXISTS},
      {"move missing", [] { return MoveFile("C:\\none.txt", "C:\\c.txt"); }, ERROR_FILE_NOT_FOUND},
      {"move into missing folder", [] { return MoveFile("C:\\a.txt", "C:\\no\\a.txt"); }, ERROR_PATH_NOT_FOUND},
      {"create existing folder", [] { return CreateDirectory("C:\\FULL"); }, ERROR_ALREADY_EXISTS},
      {"create over a file", [] { return CreateDirectory("C:\\a.txt"); }, ERROR_ALREADY_EXISTS},
      {"create in missing folder", [] { return CreateDirectory("C:\\no\\sub"); }, ERROR_PATH_NOT_FOUND},
      {"create a root", [] { return CreateDirectory("C:\\"); }, ERROR_ALREADY_EXISTS},
      {"remove non-empty", [] { return RemoveDirectory("C:\\full"); }, ERROR_DIR_NOT_EMPTY},
      {"remove missing", [] { return RemoveDirectory("C:\\none"); }, ERROR_FILE_NOT_FOUND},
      {"remove in missing folder", [] { return RemoveDirectory("C:\\no\\none"); }, ERROR_PATH_NOT_FOUND},
      {"remove a file", [] { return RemoveDirectory("C:\\a.txt"); }, ERROR_DIRECTORY},
      {"remove a root", [] { return RemoveDirectory("C:\\"); }, ERROR_ACCESS_DENIED},
      {"unknown drive", [] { return DeleteFile("Q:\\a.txt"); }, ERROR_INVALID_DRIVE},
  };
  for (const Case& c : cases) {
    // Neighbouring rows may expect the same error, so each starts from a cleared one.
    SetLastError(0);
    EXPECT_FALSE(c.attempt()) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
  }
  EXPECT_EQ(ReadHostFile("c/b.txt"), "b");

  // A case-only rename keeps one file under its new name.
  ASSERT_TRUE(MoveFile("C:\\a.txt", "C:\\A.TXT"));
  // The new name finds the source itself, which must not count as an existing target the way B.TXT
  // did above.
  EXPECT_EQ(List("C:\\a*"), std::vector<std::string>{"A.TXT"});
  // A move to another drive copies and removes, attributes included.
  ASSERT_TRUE(SetFileAttributes("C:\\A.TXT", FILE_ATTRIBUTE_READONLY));
  // DeleteFile refuses a read-only file, but the move must still be able to remove its read-only
  // source.
  ASSERT_TRUE(MoveFile("C:\\A.TXT", "D:\\moved.txt"));
  EXPECT_FALSE(FileExists("C:\\A.TXT"));
  EXPECT_EQ(ReadWholeFile("D:\\moved.txt"), "a");
  EXPECT_EQ(GetFileAttributes("D:\\moved.txt"), FILE_ATTRIBUTE_READONLY);
  // Folders move within a drive, not across.
  ASSERT_TRUE(MoveFile("C:\\full", "C:\\Moved"));
  EXPECT_EQ(ReadWholeFile("C:\\moved\\inside.txt"), "i");
  // A refused move leaves the folder and its contents on C:, which the next lines rely on.
  EXPECT_FALSE(MoveFile("C:\\moved", "D:\\moved"));
  EXPECT_EQ(GetLastError(), ERROR_NOT_SAME_DEVICE);
  // The folder has to be emptied first, since removing a non-empty one fails with
  // ERROR_DIR_NOT_EMPTY.
  ASSERT_TRUE(DeleteFile("C:\\moved\\inside.txt"));
  EXPECT_TRUE(RemoveDirectory("C:\\moved"));
  EXPECT_FALSE(FolderExists("C:\\moved"));
}

TEST_F(Files, FindListsWithWildcardsAndDotEntries) {
  for (const char* name : {"Alpha.txt", "beta.TXT", "gamma", "delta.doc", "e.tar.gz"})
    ASSERT_TRUE(Write(std::string("C:\\") + name, ""));
  ASSERT_TRUE(CreateDirectory("C:\\Sub"));
  ASSERT_TRUE(Write("C:\\Sub\\one.txt", "1"));
  // This folder is made straight on the host, so the listing also has to show entries the API did
  // not create.
  Folder("c/Sub/Inner");
  struct Case {
    const char* pattern;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"C:\\*.txt", {"Alpha.txt", "beta.TXT"}},
      {"C:\\*.*", {"Alpha.txt", "beta.TXT", "delta.doc", "e.tar.gz", "gamma", "Sub"}},
      {"C:\\*.", {"gamma", "Sub"}},
      {"C:\\?????", {"gamma", "Sub"}},
      {"C:\\????.*", {"beta.TXT", "e.tar.gz", "Sub"}},
      {"C:\\sub\\..\\*.doc", {"delta.doc"}},
      {"C:*.gz", {"e.tar.gz"}},
      {"C:\\*.GZ", {"e.tar.gz"}},
      {"C:\\sub\\*", {".", "..", "Inner", "one.txt"}},
      {"C:\\sub\\*.txt", {"one.txt"}},
      {"C:\\SUB\\ONE.TXT", {"one.txt"}},
      {"C:\\sub", {"Sub"}},
      {"C:\\*.xyz", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(List(c.pattern), c.names) << c.pattern;

  FindData d;
  EXPECT_FALSE(FindHandle::First("C:\\*.xyz", d).IsOpen());
  // An existing folder without a match and a missing folder give different errors.
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(FindHandle::First("C:\\nodir\\*.*", d).IsOpen());
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  ASSERT_TRUE(FindHandle::First("C:\\sub\\one.txt", d).IsOpen());
  EXPECT_EQ(d.size, 1u);
  EXPECT_EQ(d.attributes, FILE_ATTRIBUTE_ARCHIVE);
  // The wildcard matches one entry here, so d describes the folder Inner.
  ASSERT_TRUE(FindHandle::First("C:\\sub\\inn*", d).IsOpen());
  EXPECT_EQ(d.attributes, FILE_ATTRIBUTE_DIRECTORY);
}

TEST_F(Files, WholeFilesAreReplacedAtomically) {
  EXPECT_FALSE(ReadWholeFile("C:\\setup.ini"));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  ASSERT_TRUE(WriteWholeFileAtomically("C:\\Setup.ini", "[a]\r\nb=1\r\n"));
  // The line ends come back byte for byte, with no text translation.
  EXPECT_EQ(ReadWholeFile("C:\\SETUP.INI"), "[a]\r\nb=1\r\n");
  // This replaces the whole set and so drops archive; when archive shows up below, the second
  // write must have put it there.
  ASSERT_TRUE(SetFileAttributes("C:\\setup.ini", FILE_ATTRIBUTE_HIDDEN));
  ::chmod((Root() / "c" / "Setup.ini").c_str(), 0640);
  // The file is hidden now. An ordinary CreateAlways that does not name that attribute is refused,
  // but the atomic replacement goes through and keeps it.
  ASSERT_TRUE(WriteWholeFileAtomically("C:\\setup.ini", "second"));
  EXPECT_EQ(ReadHostFile("c/Setup.ini"), "second");
  // The stored name, the attributes (plus archive) and the host permissions stay.
  EXPECT_EQ(GetFileAttributes("C:\\setup.ini"), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
  // The keyword struct is needed because the function stat hides the type of the same name.
  struct stat st {};
  ASSERT_EQ(::stat((Root() / "c" / "Setup.ini").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  // Setup.ini is the only file this test has made on C: so far. The check has to stand before adir
  // is created, or that folder would be listed too.
  EXPECT_EQ(List("C:\\*"), std::vector<std::string>{"Setup.ini"}) << "no temporary file is left";

  EXPECT_FALSE(WriteWholeFileAtomically("C:\\no\\x.ini", "x"));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  Folder("c/adir");
  // A folder is refused both as a target and as a source, with the same error.
  EXPECT_FALSE(WriteWholeFileAtomically("C:\\adir", "x"));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_FALSE(ReadWholeFile("C:\\adir"));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST_F(Files, RelativePathsFollowTheCurrentDirectory) {
  // Without a drive or a root the name lands in C:\, the current directory from SetUp.
  ASSERT_TRUE(CreateDirectory("work"));
  ASSERT_TRUE(SetCurrentDirectory("work"));
  ASSERT_TRUE(Write("file.txt", "w"));
  EXPECT_EQ(ReadHostFile("c/work/file.txt"), "w");
  // The ".." climbs from C:\work to the root and comes back through another spelling of the
  // folder.
  EXPECT_TRUE(FileExists("..\\WORK\\file.txt"));
  // A leading backslash starts at the root of the current drive.
  EXPECT_TRUE(FileExists("\\work\\file.txt"));
}

TEST_F(Files, VolumesAndDrives) {
  // Bit 0 stands for A:, so C: is bit 2 and D: is bit 3, which gives 4 + 8 = 12.
  EXPECT_EQ(GetLogicalDrives(), (1u << 2) | (1u << 3));
  EXPECT_EQ(GetDriveType("C:\\"), DRIVE_FIXED);
  EXPECT_EQ(GetDriveType("d:"), DRIVE_FIXED);
  EXPECT_EQ(GetDriveType("Q:\\"), DRIVE_NO_ROOT_DIR);
  // Only a root counts; a path below an existing drive is answered like an unknown letter.
  EXPECT_EQ(GetDriveType("C:\\notaroot"), DRIVE_NO_ROOT_DIR);
  auto space = GetDiskFreeSpace("C:\\");
  ASSERT_TRUE(space);
  EXPECT_EQ(space->bytesPerSector, 512u);
  EXPECT_GT(space->TotalBytes(), 0u);
  EXPECT_LE(space->FreeBytes(), space->TotalBytes());
  EXPECT_FALSE(GetDiskFreeSpace("Q:\\"));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_DRIVE);
  auto info = GetVolumeInformation("C:\\");
  ASSERT_TRUE(info);
  EXPECT_EQ(info->fileSystem, "NTFS");
  EXPECT_NE(info->serialNumber, GetVolumeInformation("D:\\")->serialNumber);

  // The mapping works on the name alone: neither x nor y.txt was made on the host.
  EXPECT_EQ(WindowsPathOf(Root() / "c" / "x" / "y.txt"), "C:\\x\\y.txt");
  // The drive's own folder becomes the root, with its backslash.
  EXPECT_EQ(WindowsPathOf(Root() / "d"), "D:\\");
  // A host path that no drive covers has no Windows name.
  EXPECT_EQ(WindowsPathOf("/nowhere/at/all"), std::nullopt);
}

TEST_F(Files, ProgramFolderIsTheExecutablesFolderSeenThroughTheDrives) {
  LoadMachine("[drives]\nC=c\n");
  std::string folder = ProgramFolder();
  // On Linux this link points at the running executable, which gives the expected folder without
  // asking the code under test.
  fs::path exe = fs::read_symlink("/proc/self/exe");
  EXPECT_EQ(folder, WindowsPathOf(exe.parent_path()));
  ASSERT_GT(folder.size(), 3u);
  EXPECT_NE(folder.back(), '\\');
  EXPECT_TRUE(FolderExists(folder));
}

TEST_F(Files, TempPathIsTheUsersOwnFolderMadeForHimAlone) {
  // The machine's default: "temp" beside its description, made at the first ask.
  LoadMachine("[drives]\nC=c\nT=.\nZ=\n");
  // The folder must be absent beforehand, or its rights below would not show how GetTempPath makes
  // it.
  ASSERT_FALSE(fs::exists(Root() / "temp"));
  EXPECT_EQ(GetTempPath(), "T:\\temp\\");
  struct stat st {};
  // lstat does not follow links, so a symbolic link to a folder would fail the S_ISDIR check.
  ASSERT_EQ(::lstat((Root() / "temp").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(st.st_uid, ::geteuid());
  // Asked again, the same folder with what it holds.
  WriteHostFile("temp/kept.txt", "x");
  // The second call must neither empty the folder nor make it again.
  EXPECT_EQ(GetTempPath(), "T:\\temp\\");
  EXPECT_TRUE(fs::exists(Root() / "temp" / "kept.txt"));

  struct Case {
    const char* environment;
    const char* expected;
  };
  const Case cases[] = {
      {"TMP=C:\\one\nTEMP=C:\\two\n", "C:\\one\\"},  // TMP first
      {"TMP=\nTEMP=C:\\two\\\n", "C:\\two\\"},       // an empty TMP counts as none
      {"TMP=\nTEMP=\nUSERPROFILE=C:\\me\n", "C:\\me\\"},
      {"TMP=\nTEMP=\nwindir=C:\\WINDOWS\n", "C:\\WINDOWS\\"},
      {"TMP=C:\\deep\\er\\tmp\n", "C:\\deep\\er\\tmp\\"},  // parents too
  };
  for (const Case& c : cases) {
    // Each row loads its own machine description, so a row is judged by the variables it names.
    LoadMachine(std::string("[drives]\nC=c\nZ=\n[environment]\n") + c.environment);
    EXPECT_EQ(GetTempPath(), c.expected) << c.environment;
    EXPECT_TRUE(FolderExists(c.expected)) << c.environment;
  }
  // Only the permission bits are compared, and a folder made on demand is open to its owner alone.
  EXPECT_EQ(fs::status(Root() / "c" / "deep" / "er" / "tmp").permissions() & fs::perms::all, fs::perms::owner_all);

  // A folder that is there keeps its rights: it is the machine's owner's choice.
  Folder("c/shared");
  // Full rights differ from the owner-only rights of a folder made on demand, so any tightening
  // would show.
  fs::permissions(Root() / "c" / "shared", fs::perms::all);
  LoadMachine("[drives]\nC=c\nZ=\n[environment]\nTMP=C:\\shared\n");
  EXPECT_EQ(GetTempPath(), "C:\\shared\\");
  EXPECT_EQ(fs::status(Root() / "c" / "shared").permissions() & fs::perms::all, fs::perms::all);
}

TEST_F(Files, DrivesOfOtherKindsGoThroughTheirFactory) {
  // A kind nobody serves (diskette images are a registered kind of their own):
  // the drive is listed, its files unreachable.
  LoadDrivesCD("A=tape:images/a.img\n");
  // A: is bit 0 of the drive mask.
  EXPECT_EQ(GetLogicalDrives() & 1u, 1u);
  EXPECT_EQ(GetDriveType("A:\\"), DRIVE_UNKNOWN);
  EXPECT_FALSE(FileExists("A:\\x"));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_DRIVE);

  // A registered kind receives the drive's description; a refusal is passed on and not kept.
  std::string seen;
  bool ready = false;
  RegisterVolumeKind("tape", [&](const DriveSpec& d) -> std::shared_ptr<Volume> {
    seen = d.argument;
    if (!ready) {
      // A refusing factory sets the error itself and returns null; the file call then reports that
      // error unchanged.
      SetLastError(ERROR_NOT_READY);
      return nullptr;
    }
    // A: now shares the volume of C:, so the file written as C:\x below is found as A:\x.
    return VolumeOf('C');  // any volume will do for the test
  });
  EXPECT_FALSE(FileExists("A:\\x"));
  EXPECT_EQ(GetLastError(), ERROR_NOT_READY);
  // The argument is the part of the drive's value after "tape:".
  EXPECT_EQ(seen, "images/a.img");
  // The drives are not loaded again, so the next lookup succeeds only if the factory is asked once
  // more.
  ready = true;
  ASSERT_TRUE(Write("C:\\x", "1"));
  EXPECT_TRUE(FileExists("A:\\x"));
  // A null factory takes the kind out again, so no later lookup can call into variables of this
  // test that are gone.
  RegisterVolumeKind("tape", nullptr);
}

TEST_F(Files, ADriveWhoseFolderIsMissingIsNotReady) {
  LoadDrivesCD("M=missing/folder\n");
  // Counting from A: as bit 0, M: is bit 12. The drive is listed even though its folder is
  // missing.
  EXPECT_EQ(GetLogicalDrives() & (1u << 12), 1u << 12);
  EXPECT_FALSE(FileExists("M:\\x.txt"));
  EXPECT_EQ(GetLastError(), ERROR_NOT_READY);
  Folder("missing/folder");
  WriteHostFile("missing/folder/x.txt", "x");
  EXPECT_TRUE(FileExists("M:\\x.txt")) << "a refused volume is asked again";
}

// On Linux /dev/full accepts being opened and fails each write with "no space left", so a full
// disk can be tested without filling one.
TEST_F(Files, AWriteToAFullDiskReportsDiskFull) {
  LoadDrivesCD("E=/dev\n");
  // OpenExisting makes sure that nothing is created in /dev if the device is not there.
  File f = File::Open("E:\\full", FileAccess::Write, FileDisposition::OpenExisting);
  ASSERT_TRUE(f);
  std::vector<std::uint8_t> data(100, 1);
  EXPECT_FALSE(f.WriteAll(data));
  EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
}

}  // namespace
}  // namespace platform
