/*
 * Checks how script text becomes command records, without running a command or touching a disk.
 * Many cases are tables: option text goes into a ScriptCursor, one of the parsers reads it, and
 * the case compares either the fields of the returned record or the position carried by the
 * ScriptParseError. Positions count from zero at the start of the given text, which for the
 * command parsers begins with the blank after the command word, so the option letter in " -T" is
 * at 2. The last groups cover names in the code page and the wiping of passwords after an error.
 */
#include "script_parser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "os_kind.h"

namespace vtsetup {
namespace {

std::string Text(const ScriptName& n) { return std::string(FieldText(n)); }
std::string Text(const ScriptPassword& p) { return std::string(FieldText(p)); }

// Runs one command's option parser on `options` (the text after its word) and
// answers the parse error's position, or -1 when it parsed.
template <typename Parse>
long ErrorPosition(Parse parse, std::string_view options) {
  ScriptCursor p(options);
  try {
    parse(p);
  } catch (const ScriptParseError& e) {
    return static_cast<long>(e.Position());
  }
  return -1;
}

// ---------------------------------------------------------------------------
// Lexical rules

TEST(ScriptLexTest, SpacesAndTexts) {
  for (char c : {'\0', '\t', '\n', '\r', ' '}) EXPECT_TRUE(IsScriptSpace(c)) << int(c);
  for (char c : {'a', '-', '/', '"', '\v'}) EXPECT_FALSE(IsScriptSpace(c)) << c;

  // A zero byte ends the skipping as it ends a word.
  std::string withNul("  \0 x", 5);
  ScriptCursor p(withNul);
  SkipSpaces(p);
  EXPECT_EQ(p.Position(), 2u);

  struct Case {
    std::string_view text;
    // Counts the closing zero: a limit of 9 takes eight characters, 16 takes fifteen.
    std::size_t limit;
    std::string copied;
    std::size_t end;  // position after the text, or the error's position
    bool error;
  };
  // A text that is too long is refused where it begins, not where it overflows: 0 when bare, 1
  // when quoted, past the quote. A quoted text that fits ends after its closing quote, hence 1 + 8
  // + 1 = 10 for the eight digits.
  const std::vector<Case> cases = {
      {"abc def", 16, "abc", 3, false},
      {"\"a b/c\" x", 16, "a b/c", 7, false},
      {"\"\"", 16, "", 2, false},
      {" x", 9, "", 0, false},  // a blank right away: empty text
      {"12345678", 9, "12345678", 8, false},
      {"123456789", 9, "", 0, true},      // bare: at its start
      {"\"123456789\"", 9, "", 1, true},  // quoted: after the quote
      {"\"12345678\"", 9, "12345678", 10, false},
      {"\"abc", 16, "", 1, true},  // no closing quote
      {"\"", 16, "", 1, true},
      {"0123456789abcde", 16, "0123456789abcde", 15, false},
      {"0123456789abcdef", 16, "", 0, true},
  };
  for (const Case& c : cases) {
    std::array<char, 16> buffer{};
    ScriptCursor cursor(c.text);
    try {
      ParseScriptText(cursor, buffer.data(), c.limit);
      EXPECT_FALSE(c.error) << c.text;
      EXPECT_EQ(std::string(FieldText(buffer)), c.copied) << c.text;
      EXPECT_EQ(cursor.Position(), c.end) << c.text;
    } catch (const ScriptParseError& e) {
      EXPECT_TRUE(c.error) << c.text;
      EXPECT_EQ(e.Position(), c.end) << c.text;
    }
  }
}

TEST(ScriptLexTest, NextOptionEndsAtSlashOrEnd) {
  ScriptCursor p(" \t-a /b");
  ASSERT_TRUE(NextOption(p));
  // The cursor is left on the option's letter, and the caller has to step over it before asking
  // for the next option.
  EXPECT_EQ(p.At(), 'a');
  p.Advance();
  EXPECT_FALSE(NextOption(p));
  EXPECT_EQ(p.At(), '/');
  ScriptCursor end("   ");
  EXPECT_FALSE(NextOption(end));
  EXPECT_EQ(ErrorPosition([](ScriptCursor& c) { NextOption(c); }, "  x"), 2);
}

TEST(ScriptLexTest, PasswordValuesAreMaskedInShownText) {
  struct Case {
    std::string_view text;
    std::size_t position;
    std::string shown;
  };
  // The position is where the shown text begins, and it may lie inside a password, as in the
  // second row, where 8 is the first digit. The masking therefore has to take in the text before
  // it. Six or nine characters are both shown as eight stars, so the length is not given away. A
  // position past the end shows nothing.
  const std::vector<Case> cases = {
      {"/M 0,1 -Q -NP:secret -OP:\"old pw\" -N:x", 8, "Q -NP:******** -OP:\"********\" -N:x"},
      {"/CR -PS:123456789 -N:x", 8, "******** -N:x"},  // the error stands on the password
      {"/CR -ps:\"abc", 9, "********"},                // an open quote runs to the end
      {"/CR -PS: -N:x", 4, "-PS: -N:x"},               // nothing to hide
      {"/CR -E:pass -N:x", 4, "-E:pass -N:x"},
      {"/M -Np:abc", 100, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(MaskedScriptText(c.text, c.position), c.shown) << c.text;
}

// ---------------------------------------------------------------------------
// /VT

TEST(VtParseTest, GoodOptions) {
  struct Case {
    std::string_view options;
    std::uint8_t drive;
    std::uint32_t flags;
    std::uint8_t values;
    std::uint16_t seconds;
  };
  // For the on/off options F, L, O, V and P, flags tells that the option was given and values
  // whether it was switched on, so " -F-" gives VT_FLOPPY with values 0. Letters are taken in
  // either case. For -F the plus wins in either order, while for -T the last one counts.
  const std::vector<Case> cases = {
      {"", 0, 0, 0, 0},
      {" 1 -i+ -t10", 1, VT_INSTALL | VT_TIMEOUT, 0, 10},
      {" * -Z", VT_ALL_DRIVES, VT_QUERY, 0, 0},
      {"\t3\n-c\r", 3, VT_CLEAR, 0, 0},
      {" -F+ -F-", 0, VT_FLOPPY, 0x02, 0},  // '+' wins
      {" -f- -F+", 0, VT_FLOPPY, 0x02, 0},
      {" -F-", 0, VT_FLOPPY, 0, 0},
      {" -L+ -O+ -V+ -P+", 0, VT_LILO | VT_OLD_MBR | VT_VIRUS_CHECK | VT_HIDE_PRIMARIES, 0x10 | 0x04 | 0x20 | 0x01, 0},
      {" -T-", 0, VT_TIMEOUT, 0, VT_NO_TIMEOUT_SECONDS},
      {" -t5 -T99", 0, VT_TIMEOUT, 0, 99},  // the last one counts
      {" -t0", 0, VT_TIMEOUT, 0, 0},
      {" 2 -D- -S+ -S- -I- -I+", 2, VT_NO_DEFAULT | VT_USE_COUNT_UP | VT_USE_COUNT_DOWN | VT_REMOVE | VT_INSTALL, 0, 0},
      {" 0 -v+ /CR", 0, VT_VIRUS_CHECK, 0x20, 0},
      {" 1x", 0, 0, 0, 0},  // checked below: not a drive, and not an option either
  };
  for (const Case& c : cases) {
    // This row throws; ErrorsWithTheirPositions covers it and expects position 1.
    if (c.options == " 1x") continue;
    ScriptCursor p(c.options);
    EXECUTE_VT r = ParseVtCommand(p);
    EXPECT_EQ(r.drive, c.drive) << c.options;
    EXPECT_EQ(r.flags, c.flags) << c.options;
    EXPECT_EQ(r.values, c.values) << c.options;
    EXPECT_EQ(r.seconds, c.seconds) << c.options;
    EXPECT_EQ(r.reserved, 0) << c.options;
    EXPECT_EQ(r.code, 0u) << c.options;
  }
  // Parsing stops on the slash, at 5, and leaves it for the reader of the next command.
  ScriptCursor stop(" -i+ /CR x");
  ParseVtCommand(stop);
  EXPECT_EQ(stop.Position(), 5u);
}

TEST(VtParseTest, ErrorsWithTheirPositions) {
  struct Case {
    std::string_view options;
    long position;
  };
  // An option with a bad value is refused at its letter: in " -T100" that is 2, not the third
  // digit. A lone minus at the end is refused one past it, which is the length of the text, 5.
  const std::vector<Case> cases = {
      {" -T100", 2},              // three digits
      {" 4", 1},                  // a drive digit above 3
      {" 4 -c", 1},  {" 1x", 1},  // not a drive: the option loop refuses it
      {" 12", 1},    {" x", 1},       {" -X", 2},   {" -C+", 2}, {" -I", 2},   {" -i*", 2},
      {" -T", 2},    {" -Tx", 2},     {" -T-1", 2}, {" -D+", 2}, {" -Z -", 5},  // a lone '-' at the end
      {" --", 2},    {" -c -f+x", 5},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorPosition(ParseVtCommand, c.options), c.position) << c.options;
}

// ---------------------------------------------------------------------------
// /CF

TEST(CfParseTest, FileNames) {
  struct Case {
    std::string_view options;
    std::string name;
    long error;
  };
  // The limit is fifteen characters. After the name nothing but blanks or the next command may
  // follow, so a second word and an option are both refused where they start.
  const std::vector<Case> cases = {
      {" list.txt", "list.txt", -1},
      {" \"my list.txt\" ", "my list.txt", -1},
      {" a.txt /VT", "a.txt", -1},
      {" 0123456789abcde", "0123456789abcde", -1},
      {"", "", -1},
      {" 0123456789abcdef", "", 1},  // 16 characters
      {" \"0123456789abcdef\"", "", 2},
      {" \"abc", "", 2},
      {" a b", "", 3},
      {" a -x", "", 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ErrorPosition(ParseCfCommand, c.options), c.error) << c.options;
    if (c.error >= 0) continue;
    ScriptCursor p(c.options);
    EXPECT_EQ(Text(ParseCfCommand(p).fileName), c.name) << c.options;
  }
}

// ---------------------------------------------------------------------------
// /CR, /M, /DL

TEST(ConfigParseTest, SpecsAndOptions) {
  {
    ScriptCursor p(" 0,1 -N:Copy");
    EXECUTE_CR r = ParseCrCommand(p);
    EXPECT_EQ(r.flags, CFG_DRIVE | CFG_PARTITION | CFG_NEW_NAME);
    EXPECT_EQ(r.drive, 0);
    EXPECT_EQ(r.number, 1);
    EXPECT_EQ(Text(r.nName), "Copy");
    // Two bits a slot, slot 0 in the top pair: 10 is unchanged, 01 hidden, 00 unhidden. 0xAA is
    // thus four unchanged slots, the state of a record without -H. The bits for logical partitions
    // start out set throughout.
    EXPECT_EQ(r.primaryHide, (std::array<std::uint8_t, 4>{0xAA, 0xAA, 0xAA, 0xAA}));
    for (std::uint8_t b : r.logicalHide) EXPECT_EQ(b, 0xFF);
  }
  struct SpecCase {
    std::string_view options;
    std::uint8_t drive, number;
  };
  // Numbers 0 to 3 are the primary slots and stay as they are. From 4 on they count logical
  // partitions and become 0x80 + (number - 4), so 12 gives 0x88 and 99, the largest two-digit
  // number, gives 0x80 + 95.
  for (const SpecCase& c : std::vector<SpecCase>{{" 1,4 -n:x", 1, 0x80},
                                                 {" 3,12 -n:x", 3, 0x88},
                                                 {"\t2,3\t", 2, 3},
                                                 {" 0,99", 0, 0x80 + 95}}) {
    ScriptCursor p(c.options);
    EXECUTE_CR r = ParseCrCommand(p);
    EXPECT_EQ(r.drive, c.drive) << c.options;
    EXPECT_EQ(r.number, c.number) << c.options;
  }
  {
    ScriptCursor p(" -OS:W98 -E:\"Win 98\" -A- -D:2 -PS:abc -N:New -n:\"0123456789abcde\"");
    EXECUTE_CR r = ParseCrCommand(p);
    EXPECT_EQ(r.flags, CFG_KIND | CFG_EXISTING_NAME | CFG_ENABLE | CFG_DEFAULT | CFG_PASSWORD | CFG_NEW_NAME);
    EXPECT_EQ(r.kind, OS_WIN_98);
    EXPECT_EQ(Text(r.eName), "Win 98");
    EXPECT_EQ(r.enable, 0);
    EXPECT_EQ(r.defaultDrive, 2);
    EXPECT_EQ(Text(r.password), "abc");
    EXPECT_EQ(Text(r.nName), "0123456789abcde");  // the later N: replaces the earlier one
  }
  {
    ScriptCursor p(" 0,4 -NP:abc -OP:\"old pw\" -a+");
    EXECUTE_M r = ParseMCommand(p);
    EXPECT_EQ(Text(r.newPassword), "abc");
    EXPECT_EQ(Text(r.oldPassword), "old pw");
    EXPECT_EQ(r.enable, 1);
    EXPECT_EQ(r.flags, CFG_DRIVE | CFG_PARTITION | CFG_PASSWORD | CFG_OLD_PASSWORD | CFG_ENABLE);
  }
  {
    // An empty password still sets its flag, so it can be told from a record in which no password
    // was named. An empty name is refused instead.
    ScriptCursor p(" -PS: -N:x");
    EXECUTE_CR r = ParseCrCommand(p);
    EXPECT_EQ(r.flags, CFG_PASSWORD | CFG_NEW_NAME);
    EXPECT_EQ(Text(r.password), "");
  }
  {
    ScriptCursor p(" 2,5 -os:dos -E:x");
    EXECUTE_DL r = ParseDlCommand(p);
    EXPECT_EQ(r.flags, CFG_DRIVE | CFG_PARTITION | CFG_KIND | CFG_EXISTING_NAME);
    EXPECT_EQ(r.number, 0x81);
    EXPECT_EQ(r.kind, OS_MS_DOS);
  }
}

TEST(ConfigParseTest, EveryOsKeyword) {
  const std::vector<std::pair<std::string_view, std::uint8_t>> keywords = {
      {"dos", OS_MS_DOS},   {"w95", OS_WIN_95}, {"sr2", OS_WIN_95_OSR2}, {"w98", OS_WIN_98},   {"WME", OS_WIN_ME},
      {"w2k", OS_WIN_2000}, {"wnt", OS_WIN_NT}, {"Lnx", OS_LINUX},       {"os2", OS_OS2_WARP}, {"wxp", OS_WIN_XP}};
  for (const auto& [keyword, kind] : keywords) {
    std::string text = " -OS:" + std::string(keyword);
    ScriptCursor p(text);
    EXPECT_EQ(ParseDlCommand(p).kind, kind) << keyword;
  }
}

TEST(ConfigParseTest, HideSpecifications) {
  struct Case {
    std::string_view options;
    std::array<std::uint8_t, 4> primary;
    std::array<std::uint8_t, 7> logical0;
  };
  constexpr std::array<std::uint8_t, 7> kAll = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  // Four letters go to the primary slots, so 30 u are four slots and logicals 0 to 25, and the v
  // falls on logical 26. It clears bits 26 and 28 + 26 = 54, which are bit 2 of byte 3 (0xFB) and
  // bit 6 of byte 6 (0xBF).
  const std::string lastLogical = " -H:0" + std::string(30, 'u') + "v";
  const std::vector<Case> cases = {
      // Slots 0 and 3 hidden, slot 1 unhidden, slot 2 unchanged.
      {" -H:0hvuh", {0x49, 0xAA, 0xAA, 0xAA}, kAll},
      {" -H:1:2", {0xAA, 0xAA, 0xAA, 0xAA}, kAll},
      {" -H:", {0xAA, 0xAA, 0xAA, 0xAA}, kAll},
      {" -H:0: -N:x", {0xAA, 0xAA, 0xAA, 0xAA}, kAll},
      {" -H:3v:0u", {0xAA, 0xAA, 0xAA, 0x2A}, kAll},
      // Logical 0 hidden (bit 0 clear, bit 28 set), logical 1 unhidden (bits 1 and 29 clear).
      {" -H:0uuuuhv", {0xAA, 0xAA, 0xAA, 0xAA}, {0xFC, 0xFF, 0xFF, 0xDF, 0xFF, 0xFF, 0xFF}},
      // The 27th logical letter is the last one.
      {lastLogical, {0xAA, 0xAA, 0xAA, 0xAA}, {0xFF, 0xFF, 0xFF, 0xFB, 0xFF, 0xFF, 0xBF}},
  };
  for (const Case& c : cases) {
    ScriptCursor p(c.options);
    EXECUTE_CR r = ParseCrCommand(p);
    EXPECT_TRUE(r.flags & CFG_HIDE) << c.options;
    EXPECT_EQ(r.primaryHide, c.primary) << c.options;
    EXPECT_TRUE(std::equal(c.logical0.begin(), c.logical0.end(), r.logicalHide.begin())) << c.options;
    for (std::size_t i = 7; i < r.logicalHide.size(); ++i) EXPECT_EQ(r.logicalHide[i], 0xFF) << c.options;
  }
  ScriptCursor p(" -H:2h");
  EXECUTE_M m = ParseMCommand(p);
  EXPECT_EQ(m.primaryHide[2], 0x6A);
}

TEST(ConfigParseTest, ErrorsWithTheirPositions) {
  struct Case {
    std::string_view options;
    long cr, m, dl;  // the position for each command, -1 when it parses
  };
  // Nine characters come before the run of h, and its 28th letter is at 9 + 27 = 36.
  const std::string many = " -H:0uuuu" + std::string(28, 'h');
  // The same text is judged by each command's own option list: /CR knows -PS, /M knows -NP and
  // -OP, and /DL takes none of these, nor -H or -D, so there they are refused at the option
  // letter. A bad -OS keyword is refused at its start and a bad hide letter at that letter.
  const std::vector<Case> cases = {
      {" 4,1 -N:x", 1, 1, 1},
      {" 0,123", 1, 1, 1},  // not a spec: the digit is refused
      {" 0,", 1, 1, 1},
      {" -PS:123456789", 5, 2, 2},
      {" -PS:\"123456789\"", 6, 2, 2},
      {" -PS:12345678", -1, 2, 2},
      {" -NP:abc", 2, -1, 2},
      {" -OP:abc", 2, -1, 2},
      {" -NP:\"123456789\"", 2, 6, 2},
      {" -OS:win", 5, 5, 5},
      {" -OS:w98x", 5, 5, 5},
      {" -OS:w9", 5, 5, 5},
      {" -OS:", 5, 5, 5},
      {" -N: x", 2, 2, 2},
      {" -E:", 2, 2, 2},
      {" -E:0123456789abcdef", 4, 4, 4},
      {" -E:\"0123456789abcde\"", -1, -1, -1},
      {" -H:4h", 4, 4, 2},
      {" -H:0x", 5, 5, 2},
      {" -H:0H", 5, 5, 2},
      {" -H:0h:x", 7, 7, 2},
      {many, 36, 36, 2},  // the 28th logical letter
      {" -D:4", 2, 2, 2},
      {" -D:1x", 2, 2, 2},
      {" -D:1", -1, -1, 2},
      {" -A", 2, 2, 2},
      {" -A+x", 2, 2, 2},
      {" -X:1", 2, 2, 2},
      {" -os:dos x", 9, 9, 9},
  };
  for (const Case& c : cases) {
    // The record-filling overload makes the bare name ambiguous as a template argument, so a
    // lambda picks the one-argument form. The parser for /DL is passed by name.
    EXPECT_EQ(ErrorPosition([](ScriptCursor& p) { return ParseCrCommand(p); }, c.options), c.cr) << "/CR" << c.options;
    EXPECT_EQ(ErrorPosition([](ScriptCursor& p) { return ParseMCommand(p); }, c.options), c.m) << "/M" << c.options;
    EXPECT_EQ(ErrorPosition(ParseDlCommand, c.options), c.dl) << "/DL" << c.options;
  }
}

// Names are counted by characters and held as the disk holds them, in the
// machine's code page (Windows-1252 here); one the code page cannot hold is
// refused with the character named.
TEST(ConfigParseTest, NamesAreHeldInTheCodePageByCharacters) {
  struct Case {
    std::string options;
    std::string bytes;  // the name held; empty when refused
    long position;      // of the refusal
    bool named;         // the refusal names the character
  };
  const std::string fifteen =
      "\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84"
      "\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84";  // 15 x "\xC4", 30 bytes
  // The limit of fifteen counts characters, not UTF-8 bytes: fifteen two-byte letters, 30 bytes,
  // fit, and one x more is refused at the start of the value.
  const std::vector<Case> table = {
      {" -N:B\xC3\xBCro", "B\xFCro", -1, false},
      {" -N:\"K\xC3\xB6ln 2\"", "K\xF6ln 2", -1, false},
      {" -N:" + fifteen, std::string(15, '\xC4'), -1, false},
      {" -N:" + fifteen + "x", "", 4, false},
      {" -N:\xE6\x97\xA5", "", 4, true},
      {" -E:\"x \xE6\x97\xA5\"", "", 5, true},
  };
  for (const Case& c : table) {
    ScriptCursor p(c.options);
    try {
      EXECUTE_CR r = ParseCrCommand(p);
      EXPECT_TRUE(c.position < 0) << c.options;
      EXPECT_EQ(Text(r.nName), c.bytes) << c.options;
    } catch (const ScriptParseError& e) {
      EXPECT_EQ(static_cast<long>(e.Position()), c.position) << c.options;
      EXPECT_EQ(e.Detail().find("\xE6\x97\xA5") != std::string::npos, c.named) << c.options << ": " << e.Detail();
    }
  }
}

// A command that stops parsing after a password was read leaves nothing of
// the password in its record: the runner's record is the one parsed into.
TEST(ConfigParseTest, APasswordReadBeforeAParseErrorIsWiped) {
  // Looks at the whole field; a cleared first byte alone would make it read as empty with the rest
  // still there.
  auto AllZero = [](const ScriptPassword& p) {
    return std::all_of(p.begin(), p.end(), [](char c) { return c == '\0'; });
  };
  // Each text reads a password and then fails: on an unknown option, a name too long, a bad drive
  // digit in -H, or a second password that is too long itself, where the first must go as well.
  // The two-argument overload fills the caller's record, which can therefore still be inspected
  // after the throw.
  for (std::string_view options : {" -PS:secret -X", " -PS:\"two words\" -N:0123456789abcdefg", " -PS:abc -H:9",
                                   " 0,1 -PS:abc -PS:\"longer than eight\""}) {
    ScriptCursor p(options);
    EXECUTE_CR r;
    EXPECT_THROW(ParseCrCommand(p, r), ScriptParseError) << options;
    EXPECT_TRUE(AllZero(r.password)) << options;
  }
  for (std::string_view options : {" -NP:new -OP:old -Q", " -OP:old -NP:\"123456789\"", " -NP:new -OS:xyz"}) {
    ScriptCursor p(options);
    EXECUTE_M r;
    EXPECT_THROW(ParseMCommand(p, r), ScriptParseError) << options;
    EXPECT_TRUE(AllZero(r.newPassword)) << options;
    EXPECT_TRUE(AllZero(r.oldPassword)) << options;
  }
  // A record that parses keeps its passwords for the command.
  ScriptCursor p(" -NP:new -OP:old");
  EXECUTE_M r;
  ParseMCommand(p, r);
  EXPECT_EQ(Text(r.newPassword), "new");
  EXPECT_EQ(Text(r.oldPassword), "old");
}

}  // namespace
}  // namespace vtsetup
