#include "platform/profile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/core/error.h"
#include "platform/core/path.h"
#include "platform/files.h"
#include "platform/machine.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using namespace std::string_view_literals;

// Drive C: is a fresh host folder with a Windows folder and a work folder.
class ProfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("profile_test_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_ / "c" / "WINDOWS");
    fs::create_directories(root_ / "c" / "work");
    Machine::LoadFromText("[drives]\nC=c\n[environment]\nwindir=C:\\WINDOWS\n", root_);
    ASSERT_TRUE(SetCurrentDirectory("C:\\work"));
  }
  void TearDown() override {
    Machine::Reset();
    fs::remove_all(root_);
  }
  void Put(const std::string& hostName, const std::string& text) {
    std::ofstream(root_ / "c" / hostName, std::ios::binary) << text;
  }
  std::string Get(const std::string& hostName) {
    std::ifstream in(root_ / "c" / hostName, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // A read with a buffer of `size`, returning the buffer's text and the count.
  std::pair<std::string, DWORD> Read(std::optional<std::string_view> section, std::optional<std::string_view> key,
                                     std::optional<std::string_view> def, DWORD size,
                                     std::string_view file = "C:\\work\\t.ini") {
    std::string buffer(size + 4, '#');
    DWORD n = GetPrivateProfileString(section, key, def, buffer.data(), size, file);
    // Everything the call may have written, up to the size given.
    return {buffer.substr(0, size), n};
  }

  fs::path root_;
};

const std::string kSample =
    "; a comment before any section\r\n"
    "loose=not in a section\r\n"
    "[General]\r\n"
    "Name = Orvando \r\n"
    "Quoted=\"  padded  \"\r\n"
    "Single='x'\r\n"
    "Half=\"open\r\n"
    "Empty=\r\n"
    "Eq=a=b=c\r\n"
    "KeyOnly\r\n"
    "; note=not a key\r\n"
    "Long=" +
    std::string(300, 'L') +
    "\r\n"
    "name=second of the same key\r\n"
    "\r\n"
    "[ spaced section ]\r\n"
    "\tTabbed\t=\tvalue\t\r\n"
    "[empty]\r\n"
    "[general]\r\n"
    "Late=in the second General\r\n";

TEST_F(ProfileTest, StringReads) {
  Put("work/t.ini", kSample);
  struct Row {
    const char* section;
    const char* key;
    const char* def;
    DWORD size;
    std::string value;  // the text up to its zero
    DWORD count;
    ErrorCode error;
  };
  const Row rows[] = {
      {"General", "Name", "d", 256, "Orvando", 7, ERROR_SUCCESS},
      {"GENERAL", "name", "d", 256, "Orvando", 7, ERROR_SUCCESS},  // the first of two wins
      {"General", "Quoted", "d", 256, "  padded  ", 10, ERROR_SUCCESS},
      {"General", "Single", "d", 256, "x", 1, ERROR_SUCCESS},
      {"General", "Half", "d", 256, "\"open", 5, ERROR_SUCCESS},
      {"General", "Empty", "d", 256, "", 0, ERROR_SUCCESS},
      {"General", "Eq", "d", 256, "a=b=c", 5, ERROR_SUCCESS},
      {"General", "KeyOnly", "d", 256, "", 0, ERROR_SUCCESS},
      {"General", "; note", "dflt", 256, "dflt", 4, ERROR_FILE_NOT_FOUND},
      {"General", "Long", "d", 256, std::string(255, 'L'), 255, ERROR_SUCCESS},
      {"General", "Long", "d", 20, std::string(19, 'L'), 19, ERROR_SUCCESS},
      {"General", "Name", "d", 2, "O", 1, ERROR_SUCCESS},
      {"General", "Name", "d", 1, "", 0, ERROR_SUCCESS},
      {"General", "Late", "d", 256, "d", 1, ERROR_FILE_NOT_FOUND},  // only the first [General] counts
      {"spaced section", "tabbed", "d", 256, "value", 5, ERROR_SUCCESS},
      {"General", "loose", "d", 256, "d", 1, ERROR_FILE_NOT_FOUND},
      {"General", "Missing", "ZORVEK", 256, "ZORVEK", 6, ERROR_FILE_NOT_FOUND},
      {"General", "Missing", "ZORVEK", 20, "ZORVEK", 6, ERROR_FILE_NOT_FOUND},
      {"General", "Missing", "ZORVEK", 2, "Z", 1, ERROR_FILE_NOT_FOUND},  // the default is cut too
      {"General", "Missing", "trail  \t ", 256, "trail", 5, ERROR_FILE_NOT_FOUND},
      {"General", "Missing", nullptr, 256, "", 0, ERROR_FILE_NOT_FOUND},
      {"Nowhere", "Name", "d", 256, "d", 1, ERROR_FILE_NOT_FOUND},
      {"empty", "x", "", 256, "", 0, ERROR_FILE_NOT_FOUND},
  };
  for (const Row& r : rows) {
    SetLastError(12345);
    std::optional<std::string_view> def;
    if (r.def) def = r.def;
    auto [buffer, n] = Read(std::string_view(r.section), std::string_view(r.key), def, r.size);
    const std::string label = std::string(r.section) + "/" + r.key + " size " + std::to_string(r.size);
    EXPECT_EQ(n, r.count) << label;
    if (r.size > 0) {
      EXPECT_EQ(std::string(buffer.c_str()), r.value) << label;
      EXPECT_EQ(buffer[n], '\0') << label;
    }
    EXPECT_EQ(GetLastError(), r.error) << label;
  }
}

TEST_F(ProfileTest, MissingFileGivesTheDefaultAndError2) {
  auto [buffer, n] = Read("s"sv, "k"sv, "ZORVEK"sv, 256, "C:\\work\\none.ini");
  EXPECT_EQ(std::string(buffer.c_str()), "ZORVEK");
  EXPECT_EQ(n, 6u);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  char list[16];
  EXPECT_EQ(GetPrivateProfileSectionNames(list, sizeof list, "C:\\work\\none.ini"), 0u);
  EXPECT_EQ(list[0], '\0');
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(GetPrivateProfileSection("s", list, sizeof list, "C:\\work\\none.ini"), 0u);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(ProfileTest, Lists) {
  Put("work/t.ini", kSample);
  struct Row {
    std::optional<std::string_view> section;
    DWORD size;
    std::string buffer;  // how the buffer starts (bytes after the list are left alone)
    DWORD count;
  };
  const Row rows[] = {
      // section names, in file order, duplicates as they stand
      {std::nullopt, 256, "General\0spaced section\0empty\0general\0\0"s, 37},
      {std::nullopt, 39, "General\0spaced section\0empty\0general\0\0"s, 37},
      // a list that fills the buffer exactly is all there, but counts as cut, as the system has it
      {std::nullopt, 38, "General\0spaced section\0empty\0general\0\0"s, 36},
      {std::nullopt, 10, "General\0\0\0"s, 8},
      {std::nullopt, 9, "General\0\0"s, 7},  // cut: size-2 characters and two zeros
      {std::nullopt, 2, "\0\0"s, 0},
      // key names of a section; neither comments nor lines without '=' are keys
      {"general"sv, 256, "Name\0Quoted\0Single\0Half\0Empty\0Eq\0Long\0name\0\0"s, 43},
      {"general"sv, 44, "Name\0Quoted\0Single\0Half\0Empty\0Eq\0Long\0name\0\0"s, 42},
      {"General"sv, 12, "Name\0Quote\0\0"s, 10},
      {"empty"sv, 4,
       "\0\0"s
       "##"s,
       0},
      {"nowhere"sv, 4,
       "\0\0"s
       "##"s,
       0},
  };
  for (const Row& r : rows) {
    auto [buffer, n] = Read(r.section, std::nullopt, "unused"sv, r.size);
    EXPECT_EQ(buffer.substr(0, r.buffer.size()), r.buffer) << r.section.value_or("(sections)") << " " << r.size;
    EXPECT_EQ(n, r.count) << r.section.value_or("(sections)") << " " << r.size;
  }
  EXPECT_EQ(SplitProfileList("a\0bb\0\0", 5), (std::vector<std::string>{"a", "bb"}));
}

TEST_F(ProfileTest, WholeSections) {
  Put("work/t.ini", "[files]\r\na=b=c\r\nd\r\n ; skipped\r\n  spaced  =  v w  \r\nq=\"kept\"\r\n[next]\r\nx=1\r\n");
  char buffer[64];
  DWORD n = GetPrivateProfileSection("FILES", buffer, sizeof buffer, "C:\\work\\t.ini");
  EXPECT_EQ(std::string(buffer, n + 1), "a=b=c\0d\0spaced=v w\0q=\"kept\"\0\0"s);
  EXPECT_EQ(n, 28u);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  n = GetPrivateProfileSection("files", buffer, 10, "C:\\work\\t.ini");
  EXPECT_EQ(n, 8u);
  EXPECT_EQ(std::string(buffer, 10), "a=b=c\0d\0\0\0"s);
  EXPECT_EQ(SplitProfileList(buffer, n), (std::vector<std::string>{"a=b=c", "d"}));
  // Exactly the section's size counts as cut, as every list does.
  n = GetPrivateProfileSection("files", buffer, 29, "C:\\work\\t.ini");
  EXPECT_EQ(n, 27u);
  EXPECT_EQ(std::string(buffer, 29), "a=b=c\0d\0spaced=v w\0q=\"kept\"\0\0"s);
  SetLastError(7);
  EXPECT_EQ(GetPrivateProfileSection("missing", buffer, sizeof buffer, "C:\\work\\t.ini"), 0u);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(ProfileTest, Integers) {
  Put("work/t.ini", "[n]\r\na=12abc\r\nb=-5\r\nc=\r\nd=+7\r\ne= 42 \r\nf=x1\r\n");
  struct Row {
    const char* key;
    UINT value;
  };
  const Row rows[] = {{"a", 12}, {"b", static_cast<UINT>(-5)}, {"c", 0}, {"d", 7}, {"e", 42}, {"f", 0}, {"z", 99}};
  for (const Row& r : rows) EXPECT_EQ(GetPrivateProfileInt("n", r.key, 99, "C:\\work\\t.ini"), r.value) << r.key;
}

TEST_F(ProfileTest, WritesKeepTheRestOfTheFile) {
  const std::string original = "; head\n[a]\nx = 1 \n\n[B]\r\ny=2\r\n; tail comment\r\n\r\n[c]\r\nz=3";
  struct Row {
    std::optional<std::string_view> section, key, value;
    std::string expected;
  };
  const Row rows[] = {
      // replace: only that line changes, written "key=value" with the file's spelling of the key
      {"A"sv, "X"sv, "new"sv, "; head\n[a]\nx=new\n\n[B]\r\ny=2\r\n; tail comment\r\n\r\n[c]\r\nz=3"},
      // a new key goes after the section's last line that is not blank
      {"a"sv, "w"sv, "4"sv, "; head\n[a]\nx = 1 \nw=4\r\n\n[B]\r\ny=2\r\n; tail comment\r\n\r\n[c]\r\nz=3"},
      {"b"sv, "k"sv, "v"sv, "; head\n[a]\nx = 1 \n\n[B]\r\ny=2\r\n; tail comment\r\nk=v\r\n\r\n[c]\r\nz=3"},
      // into the last section, whose last line has no line end
      {"C"sv, "n"sv, "1"sv, "; head\n[a]\nx = 1 \n\n[B]\r\ny=2\r\n; tail comment\r\n\r\n[c]\r\nz=3\r\nn=1\r\n"},
      // a new section at the end
      {"New"sv, "k"sv, "v v"sv, original + "\r\n[New]\r\nk=v v\r\n"},
      // delete a key, then a section with all its lines
      {"b"sv, "Y"sv, std::nullopt, "; head\n[a]\nx = 1 \n\n[B]\r\n; tail comment\r\n\r\n[c]\r\nz=3"},
      {"B"sv, std::nullopt, std::nullopt, "; head\n[a]\nx = 1 \n\n[c]\r\nz=3"},
      {"c"sv, std::nullopt, std::nullopt, "; head\n[a]\nx = 1 \n\n[B]\r\ny=2\r\n; tail comment\r\n\r\n"},
      // deleting what is not there changes nothing
      {"b"sv, "none"sv, std::nullopt, original},
      {"none"sv, std::nullopt, std::nullopt, original},
  };
  for (const Row& r : rows) {
    Put("work/t.ini", original);
    SetLastError(99);
    EXPECT_TRUE(WritePrivateProfileString(r.section, r.key, r.value, "C:\\work\\t.ini"));
    EXPECT_EQ(Get("work/t.ini"), r.expected) << r.section.value_or("-") << "/" << r.key.value_or("-");
  }
}

TEST_F(ProfileTest, WritesCreateTheFileAndReadBack) {
  EXPECT_TRUE(WritePrivateProfileString("HOST_INFO"sv, "HOSTNAME"sv, "PC1"sv, "C:\\work\\Imnet.ini"));
  EXPECT_EQ(Get("work/Imnet.ini"), "[HOST_INFO]\r\nHOSTNAME=PC1\r\n");
  EXPECT_TRUE(WritePrivateProfileString("host_info"sv, "hostname"sv, "PC2"sv, "C:\\work\\imnet.INI"));
  EXPECT_EQ(Get("work/Imnet.ini"), "[HOST_INFO]\r\nHOSTNAME=PC2\r\n");
  EXPECT_EQ(GetProfileStringValue("Host_Info", "HostName", "", 256, "imnet.ini"), "");  // not in the Windows folder
  EXPECT_EQ(GetProfileStringValue("Host_Info", "HostName", "", 256, ".\\imnet.ini"), "PC2");
  EXPECT_EQ(GetProfileStringValue("Host_Info", "HostName", "", 256, "..\\work\\imnet.ini"), "PC2");
  // A value written with blanks and quotes reads back as the read rules say.
  EXPECT_TRUE(WritePrivateProfileString("s"sv, "k"sv, "  \"q\"  "sv, "C:\\work\\Imnet.ini"));
  EXPECT_EQ(GetProfileStringValue("s", "k", "", 256, "C:\\work\\Imnet.ini"), "q");
  // Letters outside ASCII are written in the machine's code page, one byte a
  // letter (the file, read back before it replaces the old one, holds bytes
  // above 0x7F), and read back as written; one the code page lacks is refused.
  EXPECT_TRUE(WritePrivateProfileString("s"sv, "name"sv, "B\xC3\xBCro K\xC3\xB6ln"sv, "C:\\work\\Imnet.ini"));
  EXPECT_NE(Get("work/Imnet.ini").find("name=B\xFCro K\xF6ln\r\n"), std::string::npos);
  EXPECT_EQ(GetProfileStringValue("s", "name", "", 256, "C:\\work\\Imnet.ini"), "B\xC3\xBCro K\xC3\xB6ln");
  const std::string before = Get("work/Imnet.ini");
  SetLastError(0);
  EXPECT_FALSE(WritePrivateProfileString("s"sv, "name"sv, "\xE6\x97\xA5"sv, "C:\\work\\Imnet.ini"));
  EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
  EXPECT_EQ(Get("work/Imnet.ini"), before);
}

TEST_F(ProfileTest, NameWithoutFolderLivesInTheWindowsFolder) {
  EXPECT_TRUE(WritePrivateProfileString("s"sv, "k"sv, "v"sv, "win.ini"));
  EXPECT_EQ(Get("WINDOWS/win.ini"), "[s]\r\nk=v\r\n");
  EXPECT_EQ(GetProfileStringValue("s", "k", "", 256, "WIN.INI"), "v");
  EXPECT_EQ(GetProfileStringValue("s", "k", "", 256, "C:\\windows\\win.ini"), "v");
}

TEST_F(ProfileTest, WriteFailures) {
  Put("work/ro.ini", "[s]\r\nk=v\r\n");
  ASSERT_TRUE(SetFileAttributes("C:\\work\\ro.ini", FILE_ATTRIBUTE_READONLY));
  EXPECT_FALSE(WritePrivateProfileString("s"sv, "k"sv, "w"sv, "C:\\work\\ro.ini"));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_EQ(Get("work/ro.ini"), "[s]\r\nk=v\r\n");
  EXPECT_FALSE(WritePrivateProfileString("s"sv, "k"sv, "w"sv, "C:\\no\\such\\folder\\x.ini"));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  // A write without a section finds none, as the system answers.
  EXPECT_FALSE(WritePrivateProfileString(std::nullopt, "k"sv, "v"sv, "C:\\work\\x.ini"));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(WritePrivateProfileString(std::nullopt, std::nullopt, "v"sv, "C:\\work\\x.ini"));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(WritePrivateProfileString(std::nullopt, "k"sv, std::nullopt, "C:\\work\\x.ini"));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_TRUE(WritePrivateProfileString(std::nullopt, std::nullopt, std::nullopt, "C:\\work\\x.ini"));
  EXPECT_FALSE(FileExists("C:\\work\\x.ini"));
}

TEST_F(ProfileTest, WriteSection) {
  const std::string original = "[a]\r\n1=one\r\n; c\r\n2=two\r\n\r\n[b]\r\nk=v\r\n";
  struct Row {
    std::string section;
    std::string entries;
    std::string expected;
  };
  const Row rows[] = {
      {"A", "x=1\0y=2\0\0"s, "[a]\r\nx=1\r\ny=2\r\n\r\n[b]\r\nk=v\r\n"},
      {"a", ""s, "[a]\r\n\r\n[b]\r\nk=v\r\n"},  // the section stays, without entries
      {"b", "IOADDRESS=0x300\0"s, "[a]\r\n1=one\r\n; c\r\n2=two\r\n\r\n[b]\r\nIOADDRESS=0x300\r\n"},
      {"new", "p=q\0\0ignored\0"s, original + "[new]\r\np=q\r\n"},
  };
  for (const Row& r : rows) {
    Put("work/t.ini", original);
    EXPECT_TRUE(WritePrivateProfileSection(r.section, r.entries, "C:\\work\\t.ini"));
    EXPECT_EQ(Get("work/t.ini"), r.expected) << r.section;
  }
  // An emptied section reads as there but empty.
  Put("work/t.ini", original);
  ASSERT_TRUE(WritePrivateProfileSection("a", "", "C:\\work\\t.ini"));
  char buffer[8];
  SetLastError(5);
  EXPECT_EQ(GetPrivateProfileSection("a", buffer, sizeof buffer, "C:\\work\\t.ini"), 0u);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
}

// Names are trimmed of blanks and tabs when written as when read: a name
// written with blanks round it is the one the file holds, not a second one.
TEST_F(ProfileTest, NamesWrittenWithBlanksAreTrimmed) {
  const std::string original = "[view]\r\nmode=1\r\n";
  struct Row {
    std::optional<std::string_view> section, key, value;
    std::string expected;
  };
  const Row rows[] = {
      {" view "sv, "\tmode "sv, "2"sv, "[view]\r\nmode=2\r\n"},
      {"view"sv, "  added  "sv, "3"sv, "[view]\r\nmode=1\r\nadded=3\r\n"},
      {"  new\t"sv, " k "sv, " v "sv, original + "[new]\r\nk= v \r\n"},
      {" view "sv, " mode "sv, std::nullopt, "[view]\r\n"},
      {"\tview"sv, std::nullopt, std::nullopt, ""},
  };
  for (const Row& r : rows) {
    Put("work/t.ini", original);
    EXPECT_TRUE(WritePrivateProfileString(r.section, r.key, r.value, "C:\\work\\t.ini"));
    EXPECT_EQ(Get("work/t.ini"), r.expected) << r.section.value_or("-") << "/" << r.key.value_or("-");
  }
  // A second write with the same blanks changes the one section it made.
  Put("work/t.ini", "");
  ASSERT_TRUE(WritePrivateProfileString(" new "sv, " k "sv, "1"sv, "C:\\work\\t.ini"));
  ASSERT_TRUE(WritePrivateProfileString(" new "sv, " k "sv, "2"sv, "C:\\work\\t.ini"));
  EXPECT_EQ(Get("work/t.ini"), "[new]\r\nk=2\r\n");
  EXPECT_EQ(GetProfileStringValue(" new ", " k ", "", 256, "C:\\work\\t.ini"), "2");
  ASSERT_TRUE(WritePrivateProfileSection(" new ", "a=1\0"s, "C:\\work\\t.ini"));
  EXPECT_EQ(Get("work/t.ini"), "[new]\r\na=1\r\n");
  ASSERT_TRUE(WritePrivateProfileSection(" other ", "b=2\0"s, "C:\\work\\t.ini"));
  EXPECT_EQ(Get("work/t.ini"), "[new]\r\na=1\r\n[other]\r\nb=2\r\n");
}

// Files whose lines end in a bare CR read as lines, as the system reads them;
// a write changes the line in place and keeps every other byte.
TEST_F(ProfileTest, CarriageReturnOnlyFiles) {
  const std::string original = "[a]\rk=1\r[b]\rx=2\rflag\r";
  Put("work/t.ini", original);
  auto [value, n] = Read("b"sv, "x"sv, "d"sv, 256);
  EXPECT_EQ(std::string(value.c_str()), "2");
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  auto [sections, count] = Read(std::nullopt, std::nullopt, std::nullopt, 256);
  EXPECT_EQ(sections.substr(0, count + 1), "a\0b\0\0"s);
  auto [keys, keyCount] = Read("b"sv, std::nullopt, std::nullopt, 256);
  EXPECT_EQ(keys.substr(0, keyCount + 1), "x\0\0"s);
  char buffer[32];
  DWORD section = GetPrivateProfileSection("b", buffer, sizeof buffer, "C:\\work\\t.ini");
  EXPECT_EQ(std::string(buffer, section + 1), "x=2\0flag\0\0"s);

  struct Row {
    std::string_view section, key, value;
    std::string expected;
  };
  const Row rows[] = {
      {"a", "k", "9", "[a]\rk=9\r[b]\rx=2\rflag\r"},
      {"b", "x", "", "[a]\rk=1\r[b]\rx=\rflag\r"},
      {"a", "new", "1", "[a]\rk=1\rnew=1\r\n[b]\rx=2\rflag\r"},
      {"c", "n", "1", original + "[c]\r\nn=1\r\n"},
  };
  for (const Row& r : rows) {
    Put("work/t.ini", original);
    EXPECT_TRUE(WritePrivateProfileString(r.section, r.key, r.value, "C:\\work\\t.ini"));
    EXPECT_EQ(Get("work/t.ini"), r.expected) << r.section << "/" << r.key;
  }
}

TEST_F(ProfileTest, LineFeedOnlyFilesAndOtherDrivesWork) {
  fs::create_directories(root_ / "d");
  Machine::LoadFromText("[drives]\nC=c\nD=d\n[environment]\nwindir=C:\\WINDOWS\n", root_);
  std::ofstream(root_ / "d" / "Make.INI", std::ios::binary) << "[file]\nA=1\nB=2\n";
  EXPECT_EQ(GetProfileStringValue("FILE", "b", "", 256, "D:\\make.ini"), "2");
  EXPECT_TRUE(WritePrivateProfileString("file"sv, "c"sv, "3"sv, "D:\\make.ini"));
  std::ifstream in(root_ / "d" / "Make.INI", std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  EXPECT_EQ(s.str(), "[file]\nA=1\nB=2\nc=3\r\n");
}

}  // namespace
}  // namespace platform
