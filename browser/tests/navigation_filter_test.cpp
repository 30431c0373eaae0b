#include "navigation_filter.h"

#include <gtest/gtest.h>

namespace zefa {
namespace {

TEST(NavigationFilterTest, TestStringOfEachAddressForm) {
  struct Case {
    const char* address;
    const char* test;
  } cases[] = {
      {"http://www.site.example/page", "www.site.example/page"},
      {"https://www.site.example/page", "www.site.example/page"},
      {"HTTP://www.site.example/", "www.site.example"},
      {"HttpS://site.example//", "site.example/"},  // one "/" only
      {"http://", ""},
      {"about:blank", ""},
      {"ftp://site.example/x", ""},
      {"file:///tmp/x", ""},
      {"www.site.example", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(FilterTestString(c.address), c.test) << c.address;
}

TEST(NavigationFilterTest, StoredAddressDropsHttpAndOneSlash) {
  struct Case {
    const char* address;
    const char* stored;
  } cases[] = {
      {"http://site.example/", "site.example"},
      {"http://site.example/a//", "site.example/a/"},
      {"http://site.example/a", "site.example/a"},
      {"site.example/a/", "site.example/a"},
      {"https://site.example/", "https://site.example"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(StoredAddress(c.address), c.stored) << c.address;
}

TEST(NavigationFilterTest, FragmentsAgainstAddressForms) {
  const char* addresses[] = {
      "http://www.search.example/find?q=1", "https://www.search.example/find?q=1",
      "HTTP://WWW.SEARCH.EXAMPLE/find?q=1", "http://search.example/",
      "https://search.example/",
  };
  struct Case {
    std::vector<std::string> blocked;
    bool refuses;
  } cases[] = {
      {{}, false},                       // nothing blocked
      {{""}, false},                     // an empty fragment takes no part
      {{"www."}, false},                 // nor does "www." alone
      {{"", "www.", "WWW."}, false},
      {{"search.example"}, true},        // host
      {{"www.search.example"}, true},    // "www." ignored: also matches the host without it
      {{"SEARCH.Example"}, true},        // capitals
      {{"WWW.Search.example"}, true},
      {{"other.example", "earch.ex"}, true},  // part of a host, second entry
      {{"other.example"}, false},
  };
  for (const Case& c : cases) {
    BlockedMatcher matcher;
    matcher.Assign(c.blocked);
    for (const char* address : addresses) {
      EXPECT_EQ(matcher.Refuses(FilterTestString(address)), c.refuses)
          << address << " with " << ::testing::PrintToString(c.blocked);
    }
  }
  BlockedMatcher path;
  path.Assign({"/find"});
  EXPECT_TRUE(path.Refuses(FilterTestString("https://www.search.example/find?q=1")));
  EXPECT_FALSE(path.Refuses(FilterTestString("https://www.search.example/")));
  // Nothing is refused for an address the filter cannot read.
  EXPECT_FALSE(path.Refuses(FilterTestString("about:blank/find")));
}

}  // namespace
}  // namespace zefa
