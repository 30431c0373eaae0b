/*
 * Compares the text made by Format and FormatStrings with expected text, row by row. Well-formed
 * directives are held against snprintf through the helper C, or against a literal where the call
 * would differ. Directives that cannot be honoured are expected to come out as written, while the
 * rest of the text is still formatted. Each table is built in full before its loop, so a crash in
 * one row stops the rows after it too.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <string>

namespace platform {
namespace {

// Well-formed directives give what the C library gives for the same directive
// and a correctly typed argument.
template <class T>
std::string C(const char* spec, T value) {
  // Longer output would be cut to 511 characters without a word, so rows that go through here must
  // stay shorter than that.
  char buf[512];
  std::snprintf(buf, sizeof buf, spec, value);
  return buf;
}

TEST(FormatTest, WellFormedDirectivesMatchTheCLibrary) {
  struct Row {
    std::string got;
    std::string want;
  };
  // A 64-bit value written with %I64d is compared with %lld, the standard spelling of the same
  // directive. In the star rows a negative width means left-aligned: -4 with 3 gives "3" and three
  // spaces.
  const Row rows[] = {
      {Format("%d", 42), C("%d", 42)},
      {Format("%5d|%-5d|%05d", 42, 42, 42), "   42|42   |00042"},
      {Format("%+d|% d", 7, 7), C("%+d|", 7) + C("% d", 7)},
      {Format("%3d", -1234), C("%3d", -1234)},
      {Format("%.2u", 7u), C("%.2u", 7u)},
      {Format("%10u", 4000000000u), C("%10u", 4000000000u)},
      {Format("%#X", 0xABCu), C("%#X", 0xABCu)},
      {Format("%#10X", 0x1Fu), C("%#10X", 0x1Fu)},
      {Format("%#X", 0u), C("%#X", 0u)},
      {Format("%02X", 5), C("%02X", 5)},
      {Format("%x", 255), C("%x", 255)},
      {Format("%o", 8), C("%o", 8)},
      {Format("%03d", 7), C("%03d", 7)},
      {Format("%lu", 123456789ul), C("%lu", 123456789ul)},
      {Format("%I64d", -9000000000LL), C("%lld", -9000000000LL)},
      {Format("%lld", LLONG_MIN), C("%lld", LLONG_MIN)},
      {Format("%llu", ULLONG_MAX), C("%llu", ULLONG_MAX)},
      {Format("%.2f", 3.14159), C("%.2f", 3.14159)},
      {Format("%10.3e", 12345.678), C("%10.3e", 12345.678)},
      {Format("%g", 0.0001), C("%g", 0.0001)},
      {Format("%s", "abc"), "abc"},
      {Format("%64s", "x"), C("%64s", "x")},
      {Format("%-11.11s|", "Hello, world and more"), C("%-11.11s|", "Hello, world and more")},
      {Format("%.15s", "short"), "short"},
      {Format("%3s|%-3s|", "a", "b"), "  a|b  |"},
      {Format("%c%c", 'o', 'k'), "ok"},
      {Format("%c", 65), "A"},
      {Format("%3c|", 'x'), "  x|"},
      {Format("100%%"), "100%"},
      {Format("%*d|%-*d|", 5, 1, 4, 2), "    1|2   |"},
      {Format("%*d|", -4, 3), "3   |"},
      {Format("%.*s|", 2, "abcdef"), "ab|"},
      {Format("%*.*f|", 8, 2, 2.5), C("%8.2f|", 2.5)},
      {Format("Can't read item \"%s\" of section \"%s\" in file \"%s\"\n", "k", "s", "f.ini"),
       "Can't read item \"k\" of section \"s\" in file \"f.ini\"\n"},
      {Format("config.%03d", 12), "config.012"},
  };
  for (const Row& r : rows) EXPECT_EQ(r.got, r.want);
}

TEST(FormatTest, IntegersTakeTheWidthsOfA32BitProgram) {
  EXPECT_EQ(Format("%d", 0x1'0000'0005LL), "5");  // an int reads 32 bits
  EXPECT_EQ(Format("%u", -1), "4294967295");      // a negative int read as unsigned
  EXPECT_EQ(Format("%X", -1), "FFFFFFFF");
  // Only the low 16 bits count: 70000 - 65536 = 4464. In the next line one byte is left, 300 - 256
  // = 44.
  EXPECT_EQ(Format("%hd", 70000), C("%hd", static_cast<short>(70000)));
  EXPECT_EQ(Format("%hhu", 300), "44");
  EXPECT_EQ(Format("%ld", -5L), "-5");
  // Small types are widened by value, so an unsigned byte of 200 does not turn negative.
  EXPECT_EQ(Format("%d", std::uint8_t{200}), "200");
  EXPECT_EQ(Format("%d", 'A'), "65");
  EXPECT_EQ(Format("%d", true), "1");
  EXPECT_EQ(Format("%s", static_cast<const char*>(nullptr)), "(null)");
}

// Texts from data files: whatever they hold, the output is the text itself
// with the directives that could not be honoured left as written.
TEST(FormatTest, DirectivesThatDoNotFitStayAsWritten) {
  struct Row {
    std::string got;
    const char* want;
  };
  // An argument of the wrong kind is still consumed, which keeps later directives in step: "%s|%d"
  // with 5 and 6 leaves %s standing and prints 6, not 5. In "%ls%" the l is accepted and ignored
  // before s, and the lone percent sign at the end is kept.
  const Row rows[] = {
      // missing arguments
      {Format("%s and %d"), "%s and %d"},
      {Format("%s and %s", "one"), "one and %s"},
      {Format("%*d", 5), "%*d"},
      {Format("%.*s", 3), "%.*s"},
      // unknown and unfinished directives
      {Format("%n", 1), "%n"},
      {Format("%q", 1), "%q"},
      {Format("%p", 1), "%p"},
      {Format("100%"), "100%"},
      {Format("%5", 1), "%5"},
      {Format("%-", 1), "%-"},
      {Format("%l", 1), "%l"},
      {Format("%ls%", "x"), "x%"},
      {Format("%W %T %N"), "%W %T %N"},
      {Format("%1 i", 3), "%1 i"},
      // wrong kinds: the argument is used up all the same
      {Format("%s|%d", 5, 6), "%s|6"},
      {Format("%d|%s", "x", "y"), "%d|y"},
      {Format("%f|%d", 1, 2), "%f|2"},
      {Format("%d|%s", 1.5, "z"), "%d|z"},
      {Format("%c", "str"), "%c"},
      {Format("%*d", "w", 4), "%*d"},
      {Format("%.*f", 1.0, 2.0), "%.*f"},
      // huge widths and precisions
      {Format("%999999999d", 1), "%999999999d"},
      {Format("%.99999999999999999999s", "x"), "%.99999999999999999999s"},
      {Format("%*d", 1 << 30, 1), "%*d"},
      {Format("%.*f", INT_MAX, 1.0), "%.*f"},
      // surplus arguments are ignored
      {Format("plain", 1, "two", 3.0), "plain"},
      {Format("%d", 1, 2, 3), "1"},
  };
  for (const Row& r : rows) EXPECT_EQ(r.got, r.want) << r.want;
}

// 4096 is accepted both as width and as precision. The second size is 4098 because "1" and the
// point come before the 4096 decimals. The table above holds values far beyond that, which are
// refused.
TEST(FormatTest, LargestAllowedFieldIsPrinted) {
  std::string s = Format("%4096d", 1);
  EXPECT_EQ(s.size(), 4096u);
  EXPECT_EQ(s.back(), '1');
  EXPECT_EQ(Format("%.4096f", 1.0).size(), 4098u);
}

TEST(FormatTest, EveryByteSequenceIsSafe) {
  // A crude fuzz over short texts made of directive characters: nothing may
  // crash or read beyond the arguments (the sanitizer build checks the latter).
  const std::string alphabet = "%-+ #0123456789.*hlLIzjtdiuoxXcseEfgGnpq";
  // The fixed seed makes each run try the same texts, so a failure can be repeated.
  std::uint32_t seed = 12345;
  for (int round = 0; round < 5000; ++round) {
    std::string text;
    for (int k = 0; k < 8; ++k) {
      // The sequence wraps at 32 bits, as unsigned arithmetic does. The index is taken from the
      // upper half, since the low bits of such a generator repeat after a short period.
      seed = seed * 1103515245u + 12345u;
      text += alphabet[(seed >> 16) % alphabet.size()];
    }
    (void)Format(text);
    (void)Format(text, 1, "s", 2.5, 'c', -7LL, 9u);
  }
}

TEST(FormatStringsTest, PositionalDirectives) {
  struct Row {
    std::string got;
    const char* want;
  };
  // A directive is the percent sign and one digit from 1 to 9, so "%10" is the first string
  // followed by a 0. A doubled percent sign is not an escape here: in "%%1" the first one stays
  // and "%1" is replaced, giving "%a".
  const Row rows[] = {
      {FormatStrings("Can't read section  \"%1\" in file \"%2\" ", {"sec", "f.ini"}),
       "Can't read section  \"sec\" in file \"f.ini\" "},
      {FormatStrings("%2 before %1", {"a", "b"}), "b before a"},
      {FormatStrings("%1%1", {"x"}), "xx"},
      {FormatStrings("%1 and %2", {"only"}), "only and %2"},
      {FormatStrings("%9", {"1", "2", "3", "4", "5", "6", "7", "8", "nine"}), "nine"},
      {FormatStrings("%10", {"a"}), "a0"},
      {FormatStrings("%0 %s %", {"a"}), "%0 %s %"},
      {FormatStrings("100%% %%1", {"a"}), "100%% %a"},
      {FormatStrings("no directives", {}), "no directives"},
      {FormatStrings("An error occured while reading the file\n\n%1\n%2", {"C:\\x.ini", "gone"}),
       "An error occured while reading the file\n\nC:\\x.ini\ngone"},
      // a string that itself holds a directive is not scanned again
      {FormatStrings("%1 %2", {"%2", "b"}), "%2 b"},
  };
  for (const Row& r : rows) EXPECT_EQ(r.got, r.want);
}

}  // namespace
}  // namespace platform
