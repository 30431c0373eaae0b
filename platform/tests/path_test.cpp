/*
 * Checks the path functions that work on text alone: splitting and joining, resolving against a
 * current directory, and comparing names without case. The tests are mostly tables of input and
 * expected result, and no file has to exist. The current directories are passed in as arguments,
 * which keeps the results independent of the process.
 */
#include "platform/core/path.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

struct SplitCase {
  const char* path;
  PathParts parts;
};

TEST(Path, SplitsLikeTheRuntime) {
  // The last dot starts the extension, so ".profile" is all extension and ".." splits into "." and
  // ".". A drive needs a letter, which leaves "1:x" a plain name. Slashes of both kinds end a
  // directory and stay as written.
  const SplitCase cases[] = {
      {"C:\\dir\\sub\\file.txt", {"C:", "\\dir\\sub\\", "file", ".txt"}},
      {"c:file", {"c:", "", "file", ""}},
      {"\\dir/file.tar.gz", {"", "\\dir/", "file.tar", ".gz"}},
      {"file.", {"", "", "file", "."}},
      {".profile", {"", "", "", ".profile"}},
      {"..", {"", "", ".", "."}},
      {"C:\\dir.d\\noext", {"C:", "\\dir.d\\", "noext", ""}},
      {"C:\\", {"C:", "\\", "", ""}},
      {"", {"", "", "", ""}},
      {"1:x", {"", "", "1:x", ""}},
  };
  for (const SplitCase& c : cases) EXPECT_EQ(SplitPath(c.path), c.parts) << c.path;
}

TEST(Path, SplitCutsEachFieldToItsLimit) {
  std::string longName(300, 'n');
  PathParts p = SplitPath("C:\\" + longName + ".e");
  // The limit counts the terminating zero, so one character less remains; the extension behind the
  // cut name is still found.
  EXPECT_EQ(p.fname.size(), _MAX_FNAME - 1);
  EXPECT_EQ(p.ext, ".e");
}

TEST(Path, MakePathAddsWhatIsMissing) {
  EXPECT_EQ(MakePath("C", "\\dir", "file", "txt"), "C:\\dir\\file.txt");
  EXPECT_EQ(MakePath("C:", "\\dir\\", "file", ".txt"), "C:\\dir\\file.txt");
  EXPECT_EQ(MakePath("", "", "file", ""), "file");
  PathParts p = SplitPath("A:\\x\\y.z");
  EXPECT_EQ(MakePath(p.drive, p.dir, p.fname, p.ext), "A:\\x\\y.z");
}

// Supplies the current directory of drives other than the current one. D: has one, so "D:save"
// continues from it; for F: there is none, and "F:x" starts at the root.
std::optional<std::string> OtherDriveDirs(char letter) {
  if (letter == 'D') return std::string("D:\\games\\old");
  return std::nullopt;
}

struct FullCase {
  const char* path;
  const char* full;
};

TEST(Path, FullPathAgainstTheCurrentDirectory) {
  // Extra ".." steps stop at the root, and for a network path the root includes the share.
  // Repeated slashes become one backslash, a trailing one is kept, and dots and spaces at the end
  // of a name are dropped.
  const FullCase cases[] = {
      {"file.txt", "C:\\work\\src\\file.txt"},
      {".\\file.txt", "C:\\work\\src\\file.txt"},
      {"..\\file.txt", "C:\\work\\file.txt"},
      {"..\\..\\..\\..\\file.txt", "C:\\file.txt"},
      {"\\top\\x", "C:\\top\\x"},
      {"E:\\a\\.\\b\\..\\c", "E:\\a\\c"},
      {"E:/a//b/", "E:\\a\\b\\"},
      {"C:sub", "C:\\work\\src\\sub"},
      {"D:save", "D:\\games\\old\\save"},
      {"F:x", "F:\\x"},
      {"C:\\", "C:\\"},
      {"C:\\..", "C:\\"},
      {"name.  ", "C:\\work\\src\\name"},
      {"dir.\\x", "C:\\work\\src\\dir\\x"},
      {"\\\\server\\share\\a\\..\\b", "\\\\server\\share\\b"},
      {"", "C:\\work\\src"},
  };
  for (const FullCase& c : cases) EXPECT_EQ(FullPathFrom(c.path, "C:\\work\\src", OtherDriveDirs), c.full) << c.path;
}

TEST(Path, RootsDrivesAndJoins) {
  EXPECT_EQ(DriveLetterOf("a:\\x"), 'A');
  EXPECT_EQ(DriveLetterOf("\\x"), std::nullopt);
  EXPECT_TRUE(IsRootedPath("C:\\x"));
  // "C:x" names a drive but depends on that drive's current directory, so it is not rooted.
  EXPECT_FALSE(IsRootedPath("C:x"));
  EXPECT_TRUE(IsRootedPath("\\x"));
  EXPECT_FALSE(IsRootedPath("x\\y"));
  EXPECT_EQ(AppendPath("C:\\a", "b"), "C:\\a\\b");
  // The parts meet in a single backslash even when both bring one.
  EXPECT_EQ(AppendPath("C:\\a\\", "\\b"), "C:\\a\\b");
  EXPECT_EQ(AppendPath("", "b"), "b");
}

TEST(Path, CaseFoldingIsAsciiOnly) {
  EXPECT_TRUE(EqualsNoCase("Boot.INI", "boot.ini"));
  EXPECT_FALSE(EqualsNoCase("boot.ini", "boot.in"));
  EXPECT_LT(CompareNoCase("abc", "ABD"), 0);
  // When one name is the beginning of the other, the shorter sorts first.
  EXPECT_LT(CompareNoCase("ab", "ABC"), 0);
  // The byte 0xE9 is outside ASCII and passes unchanged, whatever letter a code page gives it.
  EXPECT_EQ(ToUpperAscii("a\xe9z"), "A\xe9Z");
  EXPECT_TRUE(StartsWithNoCase("HTTP://x", "http://"));
  EXPECT_FALSE(StartsWithNoCase("htt", "http"));
}

}  // namespace
}  // namespace platform
