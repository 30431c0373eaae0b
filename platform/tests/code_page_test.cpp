// The machine's ANSI code page: conversions both ways, names cut by
// characters, refusals that name the character, the machine's setting.
#include "platform/code_page.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "platform/machine.h"

namespace platform {
namespace {

TEST(CodePageTest, ConvertsToAndFromEachCodePage) {
  struct Case {
    unsigned codePage;
    const char* utf8;
    const char* bytes;  // nullptr: the code page cannot hold the text
  };
  // The expected bytes for "Łódź" are split into two literals because a hex escape takes in as
  // many hex digits as follow: written in one piece, the 'd' would become part of \xF3.
  for (const Case& c : {
           Case{1252, "Win 98", "Win 98"}, Case{1252, "Müller ß €", "M\xFCller \xDF \x80"}, Case{1252, "Łódź", nullptr},
           Case{1250, "Łódź",
                "\xA3\xF3"
                "d\x9F"},
           Case{1251, "Москва", "\xCC\xEE\xF1\xEA\xE2\xE0"}, Case{1251, "Müller", nullptr},
           Case{1253, "Αθήνα", "\xC1\xE8\xDE\xED\xE1"}, Case{1254, "İstanbul", "\xDDstanbul"},
           Case{1257, "Rīga", "R\xEEga"}, Case{1252, "日本", nullptr},
           Case{1252, "\xC3", nullptr},          // a sequence cut short
           Case{1252, "\xC0\xAF", nullptr},      // an overlong '/'
           Case{1252, "\xED\xA0\x80", nullptr},  // a surrogate
       }) {
    SCOPED_TRACE(std::to_string(c.codePage) + " " + c.utf8);
    std::optional<std::string> ansi = ToAnsi(c.utf8, c.codePage);
    // For text the code page cannot hold, ToAnsi and FirstUnmappable have to agree: no converted
    // bytes, and a position or character to report. Malformed UTF-8 takes the same path as a valid
    // letter that the code page lacks.
    if (!c.bytes) {
      EXPECT_FALSE(ansi.has_value());
      EXPECT_TRUE(FirstUnmappable(c.utf8, c.codePage).has_value());
      continue;
    }
    ASSERT_TRUE(ansi.has_value());
    EXPECT_EQ(*ansi, c.bytes);
    EXPECT_EQ(FromAnsi(*ansi, c.codePage), c.utf8);
    EXPECT_FALSE(FirstUnmappable(c.utf8, c.codePage).has_value());
  }
  // The lossy form puts one '?' per character it cannot hold, not per UTF-8 byte. Ł and ź are two
  // bytes each but give one mark each, while ó exists in 1252 as F3.
  EXPECT_EQ(ToAnsiLossy("Łódź", 1252),
            "?\xF3"
            "d?");
}

// Whatever bytes a file holds come back unchanged after a read and a write,
// also those the code page leaves undefined.
TEST(CodePageTest, EveryByteRoundTripsThroughText) {
  // Holds the 255 byte values from 1 to 255; zero is left out.
  std::string all;
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  for (unsigned cp : {1250u, 1251u, 1252u, 1253u, 1254u, 1257u}) {
    SCOPED_TRACE(cp);
    std::string text = FromAnsi(all, cp);
    // One character per byte, so 255 here, although the UTF-8 text is longer in bytes.
    EXPECT_EQ(CharacterCount(text), all.size());
    EXPECT_EQ(ToAnsi(text, cp), all);
  }
  // 81 and 8D have no character in 1252. They become the control characters U+0081 and U+008D,
  // which UTF-8 writes as C2 81 and C2 8D, and so can be turned back.
  EXPECT_EQ(FromAnsi("\x81\x8D", 1252), "\xC2\x81\xC2\x8D");
}

TEST(CodePageTest, NamesAreCutByCharactersAndRefusedWithTheCharacterNamed) {
  struct Case {
    const char* name;
    std::size_t size;
    const char* bytes;
    const char* refusal_mentions;
  };
  // The limit counts characters before conversion: "Éléonore Ménière" has 16 characters in 20
  // UTF-8 bytes, and only its last 'e' is dropped. In "Kraków ł" the ó converts, so the refusal
  // must name the ł and not merely the first non-ASCII letter.
  for (const Case& c : {
           Case{"Windows 98 Second Edition", 15, "Windows 98 Seco", nullptr},
           Case{"Éléonore Ménière", 15, "\xC9l\xE9onore M\xE9ni\xE8r", nullptr},  // 15 characters, not 15 bytes
           Case{"Café", 15, "Caf\xE9", nullptr},
           Case{"Kraków ł", 15, nullptr, "\"ł\" (U+0142)"},
           Case{"Win\xC3", 15, nullptr, "no character"},
       }) {
    SCOPED_TRACE(c.name);
    AnsiField field = ToAnsiField(c.name, c.size, 1252);
    if (c.bytes) {
      EXPECT_TRUE(field.ok());
      EXPECT_EQ(field.bytes, c.bytes);
    } else {
      EXPECT_FALSE(field.ok());
      EXPECT_TRUE(field.bytes.empty()) << "nothing broken to store";
      EXPECT_NE(field.refusal.find(c.refusal_mentions), std::string::npos) << field.refusal;
      EXPECT_NE(field.refusal.find("Windows-1252"), std::string::npos) << field.refusal;
    }
  }
  // FirstCharacters counts characters, so 3 gives four bytes of UTF-8; FitBytes below counts bytes
  // and steps back to a character boundary.
  EXPECT_EQ(FirstCharacters("Ménière", 3), "Mén");
  EXPECT_EQ(FitBytes("Mén", 2), "M");  // "é" takes two bytes: not cut in half
  EXPECT_EQ(FitBytes("Mén", 3), "Mé");
}

TEST(CodePageTest, TheMachineNamesItsCodePage) {
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  // An empty configuration falls back to 1252.
  Machine::LoadFromText("", base);
  EXPECT_EQ(AnsiCodePage(), 1252u);
  Machine::LoadFromText("[locale]\ncodepage=1250\n", base);
  EXPECT_EQ(AnsiCodePage(), 1250u);
  // With no code page given, ToAnsi uses the machine's, which is 1250 at this point; 1252 would
  // have no place for Ł.
  EXPECT_EQ(ToAnsi("Łódź"),
            "\xA3\xF3"
            "d\x9F");
  // One value is a number naming a code page that is not accepted (65001 is UTF-8), the other is
  // not a number; both make the load itself throw.
  for (const char* bad : {"[locale]\ncodepage=65001\n", "[locale]\ncodepage=latin1\n"})
    EXPECT_THROW(Machine::LoadFromText(bad, base), std::runtime_error) << bad;
  // The machine is shared by the whole process, so the setting is dropped here to keep it out of
  // later tests.
  Machine::Reset();
}

}  // namespace
}  // namespace platform
