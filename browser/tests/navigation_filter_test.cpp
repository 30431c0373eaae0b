/*
 * Checks how addresses and blocked fragments are brought to one comparable form and then matched.
 * An address goes through AddressTestStrings and a fragment through FragmentTestString; both
 * decode escapes, fold case and merge repeated slashes, so that a plain substring search can
 * compare them. The first tests cover the single steps, the table test runs BlockedMatcher over
 * whole addresses, and the last two exercise SubstringAutomaton, the search for many strings at
 * once.
 */
#include "navigation_filter.h"

#include <gtest/gtest.h>

#include "address_form.h"
#include "substring_automaton.h"

namespace zefa {
namespace {

// At most one trailing slash goes, so "a//" keeps one. The https scheme stays in the stored text,
// which keeps the two schemes apart there, unlike in the forms used for matching.
TEST(NavigationFilterTest, StoredAddressDropsHttpAndOneSlash) {
  struct Case {
    const char* address;
    const char* stored;
  } cases[] = {
      {"http://site.example/", "site.example"},          {"http://site.example/a//", "site.example/a/"},
      {"http://site.example/a", "site.example/a"},       {"site.example/a/", "site.example/a"},
      {"https://site.example/", "https://site.example"}, {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(StoredAddress(c.address), c.stored) << c.address;
}

// The scheme is compared without regard to case but as a whole, so "httpx" fails. Of the about:
// addresses in the table, blank and srcdoc pass while config does not, and text without a scheme
// is refused too.
TEST(NavigationFilterTest, OnlyWebAddressesAndEmptyDocumentsMayLoad) {
  struct Case {
    const char* address;
    bool web;
  } cases[] = {
      {"http://site.example/", true},
      {"HTTPS://site.example/", true},
      {"Http://x", true},
      {"about:blank", true},
      {"about:srcdoc", true},
      {"about:config", false},
      {"file:///etc/passwd", false},
      {"data:text/html,hi", false},
      {"ftp://site.example/", false},
      {"javascript:alert(1)", false},
      {"blob:http://x/1", false},
      {"view-source:http://x/", false},
      {"mailto:a@site.example", false},
      {"httpx://site.example/", false},
      {"", false},
      {"site.example/page", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsWebAddress(c.address), c.web) << c.address;
}

TEST(NavigationFilterTest, PiecesOfTheNormalForm) {
  EXPECT_EQ(PercentDecoded("/%66orbidden%2Findex.html"), "/forbidden/index.html");
  EXPECT_EQ(PercentDecoded("%C3%BC%2"), "\xC3\xBC%2");  // an escape cut short stays
  EXPECT_EQ(PercentDecoded("%zz%4"), "%zz%4");
  // The three escapes give "%", "6" and "6". A second pass would turn the resulting "%66" into
  // "f", a different address from the one the server sees.
  EXPECT_EQ(PercentDecoded("%25%36%36"), "%66");  // decoded once, as a server does
  EXPECT_EQ(FoldedCase("WWW.Search.EXAMPLE"), "www.search.example");
  // The literals are split because a hex escape takes every hex digit that follows: "\x9CCHER"
  // would read "9CC" as one number. The last character, U+00D7, is the multiplication sign; it
  // lies among the Latin-1 capitals but has no small form, so it must come back unchanged.
  EXPECT_EQ(FoldedCase("B\xC3\x9C"
                       "CHER \xC3\x84\xC3\x96 \xC5\xB9 \xCE\xA3 \xD0\x96 \xC3\x97"),
            "b\xC3\xBC"
            "cher \xC3\xA4\xC3\xB6 \xC5\xBA \xCF\x83 \xD0\xB6 \xC3\x97");
  EXPECT_EQ(FoldedCase("\xFF\xC3"), "\xFF\xC3");  // broken sequences are kept as they are
  EXPECT_EQ(UnicodeLabel("xn--bcher-kva"),
            "b\xC3\xBC"
            "cher");
  EXPECT_EQ(UnicodeLabel("XN--BCHER-KVA"),
            "b\xC3\xBC"
            "cher");
  EXPECT_EQ(UnicodeLabel("xn--mnchen-3ya"),
            "m\xC3\xBC"
            "nchen");
  EXPECT_EQ(UnicodeLabel("xn--"), "xn--");
  EXPECT_EQ(UnicodeLabel("xn--99999999999"), "xn--99999999999");  // not valid: kept
  EXPECT_EQ(UnicodeLabel("example"), "example");
}

// A form ends in exactly one slash, which lets the fragment "/forbidden/" match the folder address
// without its slash. Escapes are decoded after the address is split: "a%3Fb?q=%41%2F#%42" has the
// path "a?b", the query "q=a/" and the anchor "b", so the decoded "?" does not start a query. A
// host with an "xn--" label gives two forms, first as written and then in Unicode; an address that
// is not http or https gives none.
TEST(NavigationFilterTest, TestStringsOfAnAddress) {
  struct Case {
    const char* address;
    std::vector<std::string> forms;
  } cases[] = {
      {"http://127.0.0.1:8642/forbidden", {"127.0.0.1:8642/forbidden/"}},
      {"http://127.0.0.1:8642/forbidden/", {"127.0.0.1:8642/forbidden/"}},
      {"HTTP://Site.Example", {"site.example/"}},
      {"https://site.example//a///b/./c/../d.html", {"site.example/a/b/d.html/"}},
      {"http://site.example/%2e%2e/%2E/x", {"site.example/x/"}},
      {"http://site.example/a%3Fb?q=%41%2F#%42", {"site.example/a?b?q=a/#b/"}},
      {"http://user@xn--bcher-kva.example:81/",
       {"user@xn--bcher-kva.example:81/",
        "user@b\xC3\xBC"
        "cher.example:81/"}},
      {"http://[::1]:80/x", {"[::1]:80/x/"}},
      {"file:///etc/passwd", {}},
      {"about:blank", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(AddressTestStrings(c.address), c.forms) << c.address;
}

TEST(NavigationFilterTest, FragmentsInTheSameForm) {
  struct Case {
    const char* fragment;
    const char* form;
  } cases[] = {
      {"/forbidden/", "/forbidden/"},
      {"  /Forbidden/\t", "/forbidden/"},
      {"%2Fforbidden%2F", "/forbidden/"},
      {"//forbidden//", "/forbidden/"},
      {"HTTP://www.Site.Example/", "site.example/"},
      {"https://site.example", "site.example"},
      {"www.", ""},
      {"http://", ""},
      {"", ""},
      {"B\xC3\x9C"
       "CHER.example",
       "b\xC3\xBC"
       "cher.example"},
      {"xn--bcher-kva.example/a",
       "b\xC3\xBC"
       "cher.example/a"},
  };
  for (const Case& c : cases) EXPECT_EQ(FragmentTestString(c.fragment), c.form) << c.fragment;
}

// The filter's normal form as one table: each fragment against each address.
TEST(NavigationFilterTest, FragmentsAgainstAddresses) {
  const char* addresses[] = {
      "http://127.0.0.1:8642/forbidden/index.html",       // 0
      "http://127.0.0.1:8642/%66orbidden/",               // 1 an escape for a letter
      "http://127.0.0.1:8642/forbidden%2Findex.html",     // 2 an escape for the slash
      "http://127.0.0.1:8642/sites//planets.html",        // 3 a doubled slash
      "http://127.0.0.1:8642/sites/%70lanets.html",       // 4
      "http://127.0.0.1:8642/forbidden",                  // 5 the folder before the server's redirect
      "HTTPS://WWW.Search.Example/find?q=1",              // 6 case and the secure scheme
      "http://xn--bcher-kva.example/",                    // 7 a name outside ASCII, as the engine reports it
      "http://127.0.0.1:8642/sites/../forbidden/x.html",  // 8 a dot segment
      "http://127.0.0.1:8642/forbiddenfruit.html",        // 9 a name that only begins like the folder
      "http://127.0.0.1:8642/sites/zoo.html",             // 10
      "file:///forbidden/index.html",                     // 11 no web address: refused elsewhere
  };
  // The position of a character in matches is the index into addresses, so a new address needs a
  // new character in every row. The row "/forbidden/" refuses 0, 1, 2, 5 and 8, while "forbidden"
  // without slashes also refuses 9. Fragments that shrink to nothing are ignored; as substrings
  // they would otherwise occur in every address.
  struct Row {
    std::vector<std::string> fragments;
    const char* matches;  // one character per address: 'x' refused, '.' allowed
  } rows[] = {
      {{}, "............"},
      {{"", "www.", "http://", "  "}, "............"},
      {{"/forbidden/"}, "xxx..x..x..."},
      {{"%2fforbidden%2F"}, "xxx..x..x..."},
      {{"http://127.0.0.1:8642/forbidden/"}, "xxx..x..x..."},
      {{"forbidden"}, "xxx..x..xx.."},
      {{"/sites/planets.html"}, "...xx......."},
      {{"search.example"}, "......x....."},
      {{"www.search.example"}, "......x....."},
      {{"SEARCH.Example/FIND"}, "......x....."},
      {{"B\xC3\x9C"
        "cher.example"},
       ".......x...."},
      {{"xn--bcher-kva"}, ".......x...."},
      {{"other.example", "/sites/zoo"}, "..........x."},
  };
  for (const Row& row : rows) {
    BlockedMatcher matcher;
    matcher.Assign(row.fragments);
    for (std::size_t a = 0; a < std::size(addresses); ++a) {
      EXPECT_EQ(matcher.Refuses(addresses[a]), row.matches[a] == 'x')
          << addresses[a] << " with " << ::testing::PrintToString(row.fragments);
    }
  }
}

// The automaton reads the text once and keeps the longest suffix that begins one of the strings.
// For "aab" in "aaab", the third "a" falls back to the state "aa" instead of the start, and "b"
// then completes the match. An empty string and an empty set match nothing, and a repeated string
// does no harm.
TEST(NavigationFilterTest, AutomatonFindsEveryStringAnywhere) {
  struct Case {
    std::vector<std::string> strings;
    const char* text;
    bool occurs;
  } cases[] = {
      {{"he", "she", "his", "hers"}, "ushers", true},
      {{"hers"}, "ushe", false},
      {{"abcd", "bc"}, "xabcx", true},  // found through a failure link
      {{"abcd", "bcx"}, "xabcx", true},
      {{"abcd", "bcy"}, "xabcx", false},
      {{"aab"}, "aaab", true},
      {{"a", "ab", "abc"}, "zzc", false},
      {{"ab", "a"}, "xa", true},
      {{"zz"}, "", false},
      {{""}, "anything", false},
      {{}, "anything", false},
      {{"\xC3\xBC"},
       "b\xC3\xBC"
       "cher",
       true},
      {{"same", "same"}, "the same", true},
  };
  for (const Case& c : cases) {
    SubstringAutomaton automaton;
    automaton.Build(c.strings);
    EXPECT_EQ(automaton.OccursIn(c.text), c.occurs) << c.text << " in " << ::testing::PrintToString(c.strings);
  }
}

TEST(NavigationFilterTest, AutomatonAgreesWithASearchOfEachString) {
  // Strings over a small alphabet share many prefixes and suffixes, which is
  // where failure links go wrong.
  std::vector<std::string> strings;
  std::uint32_t seed = 12345;
  // A fixed seed makes each run use the same strings, so a failure can be repeated. The unsigned
  // product wraps at 32 bits by definition, and the upper bits are taken because the lowest bits
  // of such a generator repeat after very few steps.
  const auto next = [&] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  // Forty strings of 3 to 8 letters from "a" to "c"; the texts below have 0 to 23 letters, so some
  // are shorter than every string.
  for (int i = 0; i < 40; ++i) {
    std::string s;
    for (std::uint32_t n = 3 + next() % 6; n > 0; --n) s += static_cast<char>('a' + next() % 3);
    strings.push_back(s);
  }
  SubstringAutomaton automaton;
  automaton.Build(strings);
  int found = 0;
  for (int t = 0; t < 2000; ++t) {
    std::string text;
    for (std::uint32_t n = next() % 24; n > 0; --n) text += static_cast<char>('a' + next() % 3);
    bool expected = false;
    // The slow but plain search, string by string, is the reference that the automaton has to
    // agree with.
    for (const std::string& s : strings) expected = expected || text.find(s) != std::string::npos;
    EXPECT_EQ(automaton.OccursIn(text), expected) << text;
    found += expected ? 1 : 0;
  }
  // Both answers are asked for often enough to matter.
  EXPECT_GT(found, 200);
  EXPECT_LT(found, 1800);
}

}  // namespace
}  // namespace zefa
