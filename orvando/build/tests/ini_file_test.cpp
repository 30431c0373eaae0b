/*
 * Checks the INI reader and writer on files placed on a simulated machine, including the copying
 * of files that a section lists. An object is bound to a file, an optional default section and a
 * switch for showing errors; calls that name a section override the default. The results are
 * compared with the file on the host, and problems with the message boxes that were queued
 * beforehand. Many checks therefore turn on whether a case is reported or passed over quietly,
 * which a closing Verify() confirms.
 */
#include "build/ini_file.h"

#include <gtest/gtest.h>

#include "orvando_fixture.h"
#include "platform/core/error.h"
#include "platform/files.h"

namespace orvando {
namespace {

using namespace platform;
using platform::ui::headless::MessageBoxAnswer;
using testing::OrvandoTest;

class IniFile : public OrvandoTest {
 protected:
  // The file is written anew for each test, with values chosen for their edges: trailing letters,
  // an empty value, one longer than the read buffer and an empty section.
  void SetUp() override {
    OrvandoTest::SetUp();
    WriteHost("c/ORV/PROG/make.ini",
              "[values]\r\n"
              "yes=Yes\r\nlower=y\r\nupper=Y\r\nno=N\r\nzero=0\r\nempty=\r\n"
              "num=12abc\r\nneg=-7\r\nhex=0x1F\r\nhexbare=1f\r\n"
              "long=" +
                  std::string(300, 'v') +
                  "\r\n"
                  "[pairs]\r\na=b=c\r\nd\r\n"
                  "[same]\r\nfirst=abc\r\nsecond=abc\r\nthird=ABC\r\n"
                  "[empty]\r\n");
  }
};

TEST_F(IniFile, TypedReads) {
  CIniFile ini(".\\make.ini", "values", true);
  struct BoolCase {
    const char* key;
    bool value;
  };
  // A missing key reads as false and is never reported: two characters cannot hold the sentinel.
  const BoolCase bools[] = {{"yes", true},   {"lower", true},  {"upper", true},   {"no", false},
                            {"zero", false}, {"empty", false}, {"missing", false}};
  for (const auto& c : bools) EXPECT_EQ(ini.GetBool(c.key), c.value) << c.key;
  // Reading stops at the first character that is not a digit, so "12abc" gives 12; an empty value
  // gives 0.
  EXPECT_EQ(ini.GetInt("num"), 12);
  EXPECT_EQ(ini.GetInt("neg"), -7);
  EXPECT_EQ(ini.GetInt("empty"), 0);
  // The 0x prefix is optional: 0x1F and 1f are both 1 * 16 + 15 = 31.
  EXPECT_EQ(ini.GetHex("hex"), 31u);
  EXPECT_EQ(ini.GetHex("hexbare"), 31u);
  // Of the 300 characters 255 are returned; longer values are cut without a message.
  EXPECT_EQ(ini.GetString("long"), std::string(255, 'v'));
  EXPECT_TRUE(ini.HasKey("yes"));
  EXPECT_FALSE(ini.HasKey("empty"));  // present but empty: no box
  EXPECT_EQ(host_.Verify(), "");
}

TEST_F(IniFile, MissingKeysAreReportedOnlyWhenAsked) {
  CIniFile ini(".\\make.ini", "values", true);
  host_.ExpectMessageBox(MessageBoxAnswer{.text =
                                              "Can't read item \"gone\" of section \"values\" in file \".\\make.ini\"\n"
                                              "The system cannot find the file specified.",
                                          .caption = "Orvando",
                                          .buttons = ui::MB_OK,
                                          .icon = 0});
  EXPECT_EQ(ini.GetString("gone"), "");
  EXPECT_EQ(ini.LastError(), ERROR_FILE_NOT_FOUND);
  host_.ExpectMessageBox(
      "Can't read item \"gone\" of section \"values\" in file \".\\make.ini\"\nThe system cannot find the file specified.");
  // A missing number is reported in the same way as a missing string and then reads as 0, so the
  // value alone does not tell it from a stored zero.
  EXPECT_EQ(ini.GetInt("gone"), 0);
  // With reporting off the same missing key still reads as empty, but no box is queued for the
  // calls that follow.
  EXPECT_TRUE(ini.SetShowErrors(false));
  EXPECT_EQ(ini.GetString("gone"), "");
  EXPECT_FALSE(ini.HasKey("gone"));
  EXPECT_EQ(host_.Verify(), "");
}

TEST_F(IniFile, Writes) {
  CIniFile ini(".\\out.ini", "s", true);
  EXPECT_TRUE(ini.WriteInt(-5, "i"));
  EXPECT_TRUE(ini.WriteHex(220, "h"));
  // The value is written as an unsigned 32-bit number, so -1 becomes 0xFFFFFFFF. Hexadecimal
  // output has the 0x prefix and upper-case digits.
  EXPECT_TRUE(ini.WriteHex(static_cast<std::uint32_t>(-1), "all"));
  EXPECT_TRUE(ini.WriteBool(true, "b"));
  EXPECT_TRUE(ini.WriteBool(false, "c"));
  // The third argument sends this one write to another section; the object's default stays "s", as
  // the section calls below rely on.
  EXPECT_TRUE(ini.WriteString("text", "t", "other"));
  EXPECT_EQ(ReadHost("c/ORV/PROG/out.ini"),
            "[s]\r\ni=-5\r\nh=0xDC\r\nall=0xFFFFFFFF\r\nb=Y\r\nc=N\r\n[other]\r\nt=text\r\n");
  std::vector<std::string> entries = {"x=1", "y=2"};
  // Writing a section replaces all of it: the five keys written before are gone and two pairs
  // remain.
  EXPECT_TRUE(ini.WriteSection(&entries));
  std::vector<std::string> pairs;
  EXPECT_EQ(ini.GetSectionPairs(pairs), 2);
  // Keys and values alternate in one flat list, so the count of 2 pairs goes with 4 strings.
  EXPECT_EQ(pairs, (std::vector<std::string>{"x", "1", "y", "2"}));
  // A null list removes the contents of the section.
  EXPECT_TRUE(ini.WriteSection(nullptr));
  EXPECT_TRUE(ini.IsSectionEmpty());

  // A write that the system refuses (a folder stands where the file should be) is reported.
  std::filesystem::create_directories(Host("c/ORV/PROG/dir.ini"));
  CIniFile bad(".\\dir.ini", "s", true);
  host_.ExpectMessageBox([](const ui::MessageBoxRequest& r) {
    // rfind with position 0 matches at the start of the text alone. The system's reason follows on
    // the next line and is left open here.
    EXPECT_EQ(r.text.rfind("Can't write item \"k\" of section \"s\" in file \".\\dir.ini\"\n", 0), 0u) << r.text;
    return ui::IDOK;
  });
  EXPECT_FALSE(bad.WriteString("v", "k"));
  EXPECT_NE(bad.LastError(), 0u);
  EXPECT_EQ(host_.Verify(), "");
}

TEST_F(IniFile, Sections) {
  // No default section is given, so every call below names its own.
  CIniFile ini(".\\make.ini", nullptr, true);
  std::vector<std::string> pairs;
  EXPECT_EQ(ini.GetSectionPairs(pairs, "pairs"), 2);
  // A line is split at its first equals sign, so "a=b=c" gives "a" and "b=c"; a line without one
  // gives a key with an empty value.
  EXPECT_EQ(pairs, (std::vector<std::string>{"a", "b=c", "d", ""}));
  host_.ExpectMessageBox("Can't read section  \"nothere\" in file \".\\make.ini\" ");
  // The result is -1 for a missing section as well as for an empty one; the box is what sets them
  // apart. Old contents of the list are cleared even on failure.
  EXPECT_EQ(ini.GetSectionPairs(pairs, "nothere"), -1);
  EXPECT_TRUE(pairs.empty());
  EXPECT_EQ(ini.GetSectionPairs(pairs, "empty"), -1);  // there but empty: no box

  std::vector<std::string> names;
  EXPECT_EQ(ini.GetSectionNames(names), 4);
  EXPECT_EQ(names, (std::vector<std::string>{"values", "pairs", "same", "empty"}));
  EXPECT_EQ(ini.GetSectionText("pairs"), "a=b=c\nd\n");
  EXPECT_EQ(ini.FormatSection("pairs"), "a=b=c\nd\n");
  // The format is applied to each line in turn and the results are joined with nothing between
  // them, so any separator has to be part of the format.
  EXPECT_EQ(ini.FormatSection("pairs", "<%s>"), "<a=b=c><d>");
  // A format from a file cannot reach past its one argument.
  EXPECT_EQ(ini.FormatSection("pairs", "%s %s %n %d|"), "a=b=c %s %n %d|d %s %n %d|");
  EXPECT_TRUE(ini.IsSectionEmpty("nothere"));  // quiet
  EXPECT_FALSE(ini.IsSectionEmpty("pairs"));

  // Two keys hold "abc" and the first in file order is returned. The comparison respects case, so
  // "ABC" finds the third key and "Abc" finds none.
  EXPECT_EQ(ini.FindKeyByValue("abc", "same"), "first");
  EXPECT_EQ(ini.FindKeyByValue("ABC", "same"), "third");
  EXPECT_EQ(ini.FindKeyByValue("Abc", "same"), "");
  EXPECT_EQ(ini.FindKeyByValue("x", "nothere"), "");
  EXPECT_EQ(host_.Verify(), "");
}

TEST_F(IniFile, CopiesTheFilesASectionLists) {
  WriteHost("c/ORV/PROG/config.sys", "cfg");
  WriteHost("c/ORV/PROG/net/drv.dos", "drv");
  WriteHost("c/ORV/PROG/net/a.ini", "a");
  WriteHost("c/ORV/PROG/net/b.ini", "b");
  // The three forms of an entry are target=source, a bare path that is copied under its file name
  // alone, so net\drv.dos arrives as drv.dos, and a pattern that copies each match.
  WriteHost("c/ORV/PROG/list.ini",
            "[good]\r\nrenamed.sys=config.sys\r\nnet\\drv.dos\r\nnet\\*.ini\r\n"
            "[broken]\r\nconfig.sys\r\nmissing.sys\r\nlast.sys=config.sys\r\n"
            "[climb]\r\n..\\..\\evil.sys=config.sys\r\n"
            "[absolute]\r\nC:\\evil.sys=config.sys\r\n");
  std::filesystem::create_directories(Host("c/tmp/OVW/1"));
  CIniFile ini(".\\list.ini", nullptr, true);
  // A null source folder means that the sources are taken relative to the current directory.
  EXPECT_TRUE(ini.CopySectionFiles(nullptr, "C:\\tmp\\OVW\\1", "good"));
  EXPECT_EQ(ReadHost("c/tmp/OVW/1/renamed.sys"), "cfg");
  EXPECT_EQ(ReadHost("c/tmp/OVW/1/drv.dos"), "drv");
  EXPECT_EQ(ReadHost("c/tmp/OVW/1/b.ini"), "b");

  host_.ExpectMessageBox([](const ui::MessageBoxRequest& r) {
    EXPECT_NE(r.text.find("missing.sys"), std::string::npos) << r.text;
    return ui::IDOK;
  });
  std::filesystem::create_directories(Host("c/tmp/OVW/2"));
  // Copying stops at the first failure: config.sys has already arrived and stays, missing.sys is
  // reported, and last.sys is not tried although its source exists.
  EXPECT_FALSE(ini.CopySectionFiles("C:\\ORV\\PROG", "C:\\tmp\\OVW\\2", "broken"));
  EXPECT_EQ(ReadHost("c/tmp/OVW/2/config.sys"), "cfg");
  EXPECT_FALSE(std::filesystem::exists(Host("c/tmp/OVW/2/last.sys")));

  // Targets stay inside the destination folder.
  for (const char* section : {"climb", "absolute"}) {
    // Queued inside the loop because each of the two sections produces its own box.
    host_.ExpectMessageBox([](const ui::MessageBoxRequest& r) {
      EXPECT_NE(r.text.find("The filename, directory name, or volume label syntax is incorrect."), std::string::npos)
          << r.text;
      return ui::IDOK;
    });
    EXPECT_FALSE(ini.CopySectionFiles(nullptr, "C:\\tmp\\OVW\\2", section)) << section;
  }
  EXPECT_FALSE(std::filesystem::exists(Host("c/evil.sys")));
  EXPECT_FALSE(std::filesystem::exists(Host("evil.sys")));

  WriteHost("c/ORV/PROG/k.ini", "[k]\r\nconfig.sys=\r\n");
  // The key has an empty value, so the key itself serves as the name of the source file.
  CIniFile byKey(".\\k.ini", "k", true);
  byKey.CopyFileByKey("config.sys", "C:\\tmp\\OVW\\2");
  EXPECT_EQ(ReadHost("c/tmp/OVW/2/config.sys"), "cfg");
  EXPECT_EQ(host_.Verify(), "");
}

TEST_F(IniFile, AMissingSectionCopiesNothing) {
  WriteHost("c/ORV/PROG/list.ini", "[other]\r\nx=y\r\n");
  CIniFile ini(".\\list.ini", nullptr, false);
  // A section that does not exist lists no files, so the copy succeeds without doing anything.
  EXPECT_TRUE(ini.CopySectionFiles(nullptr, "C:\\tmp", "nothere"));
  EXPECT_EQ(host_.Verify(), "");
}

TEST_F(IniFile, ReadFileTextAndMappedFile) {
  // The length is given because the text contains a zero byte, at which the constructor would
  // otherwise stop after "a". The six bytes are a, 0, b, CR, LF and c.
  WriteHost("c/ORV/PROG/text.txt", std::string("a\0b\r\nc", 6));
  WriteHost("c/ORV/PROG/empty.txt", "");
  WriteHost("c/ORV/PROG/f.ini", "[f]\r\ntext=text.txt\r\nempty=empty.txt\r\ngone=gone.txt\r\n");
  CIniFile ini(".\\f.ini", "f", true);
  EXPECT_EQ(ini.ReadFileText("text"), std::string("a\0b\r\nc", 6));
  // An empty file reads as empty text without a box, unlike the missing file below, which gives
  // the same text but is reported.
  EXPECT_EQ(ini.ReadFileText("empty"), "");
  host_.ExpectMessageBox(MessageBoxAnswer{
      .text = "An error occured while reading the file\n\ngone.txt\nThe system cannot find the file specified.",
      .buttons = ui::MB_OK});
  EXPECT_EQ(ini.ReadFileText("gone"), "");

  CMappedFile mapped;
  ASSERT_TRUE(mapped.Open("text.txt"));
  EXPECT_EQ(mapped.Size(), 6u);
  mapped.Close();
  // Closing resets the base pointer, so a closed mapping can be recognised by null.
  EXPECT_EQ(mapped.Base(), nullptr);
  EXPECT_EQ(host_.Verify(), "");
}

// Needs no simulated machine, because the check works on the text of the name alone.
TEST(TargetNames, StayInsideTheirFolder) {
  struct Case {
    const char* target;
    bool inside;
  };
  // What counts is the depth reached on the way: net\..\..\x goes down one level and up two, so it
  // leaves the folder. C:x has no backslash but still names a drive, forward slashes separate
  // parts too, and an empty name is refused.
  const Case cases[] = {{"config.sys", true},
                        {"net\\protocol.ini", true},
                        {".\\x", true},
                        {"..\\x", false},
                        {"net\\..\\..\\x", false},
                        {"\\x", false},
                        {"C:\\x", false},
                        {"C:x", false},
                        {"...\\x", false},
                        {"", false},
                        {"a/../../b", false}};
  for (const auto& c : cases) EXPECT_EQ(IsTargetInsideFolder(c.target), c.inside) << c.target;
}

}  // namespace
}  // namespace orvando
