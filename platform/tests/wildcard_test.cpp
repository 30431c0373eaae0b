#include <gtest/gtest.h>

#include "platform/files.h"

namespace platform {
namespace {

struct WildcardCase {
  const char* pattern;
  const char* name;
  bool matches;
};

TEST(Wildcard, FollowsTheSystemRules) {
  const WildcardCase cases[] = {
      // "*.*" takes every name, with or without a dot.
      {"*.*", "readme.txt", true},
      {"*.*", "readme", true},
      {"*.*", ".profile", true},
      {"*", "any.thing.at.all", true},
      {"*", "", true},
      // Case does not count.
      {"*.TXT", "read.me.txt", true},
      {"README.*", "readme.Txt", true},
      {"*.txt", "readme.txt.bak", false},
      {"*.txt", "readmetxt", false},
      // "name." and "*." stand for names without an extension.
      {"readme.", "readme", true},
      {"readme.", "readme.txt", false},
      {"*.", "makefile", true},
      {"*.", "make.file", false},
      // A trailing ".*" also takes the name without extension.
      {"readme.*", "readme", true},
      {"readme.*", "readme.md", true},
      {"readme.*", "readmes", false},
      // '?' takes one character, or none at a dot or at the end.
      {"?", "a", true},
      {"?", "", true},
      {"?", "ab", false},
      {"a??", "a", true},
      {"a??", "abc", true},
      {"a??", "abcd", false},
      {"??a", "a", false},
      {"?.txt", ".txt", true},
      {"????????.???", "autoexec.bat", true},
      {"????????.???", "config.sys", true},
      {"????????.???", "toolongname.bat", false},
      {"?a?.b", "xay.b", true},
      {"file?.txt", "file.txt", true},
      {"file?.txt", "file1.txt", true},
      {"file?.txt", "file12.txt", false},
      // Plain names and stars inside a name.
      {"vt*.i??", "vtnt.i01", true},
      {"vt*.i??", "vtnt.i", true},
      {"vt*.i??", "vtnt.ini0", false},
      {"a*b*c", "aXXbYYc", true},
      {"a*b*c", "aXXbYY", false},
      {"exact.txt", "EXACT.TXT", true},
      {"exact.txt", "exact.txt2", false},
  };
  for (const WildcardCase& c : cases)
    EXPECT_EQ(MatchWildcard(c.pattern, c.name), c.matches) << '"' << c.pattern << "\" vs \"" << c.name << '"';
}

TEST(Wildcard, ManyStarsStayCheap) {
  // Backtracking over every star would take ages here; the matcher must not.
  std::string pattern;
  for (int i = 0; i < 60; ++i) pattern += "*a";
  pattern += "b";
  EXPECT_FALSE(MatchWildcard(pattern, std::string(200, 'a')));
}

}  // namespace
}  // namespace platform
