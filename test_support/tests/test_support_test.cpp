// The rule for a missing prerequisite decides whether CI notices a broken set-up, so it is pinned here
// with gtest's own reporter intercepted: a skip outside CI, a failure under it, nothing when present.

#include "test_support/test_support.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

namespace test_support {
namespace {

// Sets an environment variable for one test and puts back what was there.
class ScopedEnv {
 public:
  // A null `value` removes the variable, so a test can tell unset from set but empty. The old
  // value is copied first, since the text getenv points to may not outlive the change.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    // The optional keeps a variable that was unset apart from one that was empty, and each gets
    // its own state back.
    if (old_) {
      setenv(name_.c_str(), old_->c_str(), 1);
    } else {
      unsetenv(name_.c_str());
    }
  }

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// FAIL and GTEST_SKIP leave the enclosing function with a plain return, so NeedsSomething has to
// be void. It reports through this flag whether it got past the macro.
bool reachedEnd = false;

void NeedsSomething(bool present) {
  reachedEnd = false;
  // The reason is a chain with a number in it, which shows that the macro streams its operands:
  // the message must contain "the thing 42 is needed".
  REQUIRE_OR_SKIP(present, "the thing " << 42 << " is needed");
  reachedEnd = true;
}

struct Outcome {
  int results = 0;
  ::testing::TestPartResult::Type type = ::testing::TestPartResult::kSuccess;
  std::string message;
};

Outcome Attempt(bool present) {
  ::testing::TestPartResultArray results;
  {
    ::testing::ScopedFakeTestPartResultReporter reporter(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
    // Runs while the fake reporter is in place, so its skip or failure lands in `results` and not
    // on the calling test. The end of the block puts the real reporter back before the results are
    // read.
    NeedsSomething(present);
  }
  Outcome o;
  o.results = results.size();
  if (o.results > 0) {
    o.type = results.GetTestPartResult(0).type();
    o.message = results.GetTestPartResult(0).message();
  }
  return o;
}

TEST(RequireOrSkip, MissingOutsideCiSkipsWithTheReason) {
  // UnderCi compares with "true" exactly, so an empty value, "1" and "TRUE" count as outside CI
  // just as an unset variable does.
  for (const char* ci : {static_cast<const char*>(nullptr), "", "false", "1", "TRUE"}) {
    SCOPED_TRACE(ci ? ci : "(unset)");
    ScopedEnv env("CI", ci);
    const Outcome o = Attempt(false);
    ASSERT_EQ(o.results, 1);
    EXPECT_EQ(o.type, ::testing::TestPartResult::kSkip);
    EXPECT_NE(o.message.find("the thing 42 is needed"), std::string::npos) << o.message;
    EXPECT_FALSE(reachedEnd);
  }
}

TEST(RequireOrSkip, MissingUnderCiFails) {
  ScopedEnv env("CI", "true");
  const Outcome o = Attempt(false);
  // One result, not two: FAIL returns before the macro reaches GTEST_SKIP.
  ASSERT_EQ(o.results, 1);
  EXPECT_EQ(o.type, ::testing::TestPartResult::kFatalFailure);
  EXPECT_NE(o.message.find("the thing 42 is needed"), std::string::npos) << o.message;
  EXPECT_FALSE(reachedEnd);
}

TEST(RequireOrSkip, PresentGoesOnQuietly) {
  for (const char* ci : {"true", "false"}) {
    ScopedEnv env("CI", ci);
    EXPECT_EQ(Attempt(true).results, 0);
    EXPECT_TRUE(reachedEnd);
  }
}

TEST(HaveProgram, FindsProgramsOnThePathOnly) {
  EXPECT_TRUE(HaveProgram("sh"));
  EXPECT_FALSE(HaveProgram("no-such-program-anywhere"));
  // The empty name reaches the shell as '' and is looked up like the others, without a match.
  EXPECT_FALSE(HaveProgram(""));
}

TEST(HaveProgram, ANameIsNeverRunAsACommand) {
  const std::filesystem::path marker =
      std::filesystem::temp_directory_path() / ("test_support_marker_" + std::to_string(getpid()));
  std::filesystem::remove(marker);
  // Three ways out of the quoting: a command separator, a command substitution, and a quote that
  // would close the one HaveProgram opens. If one of them worked, the marker would exist.
  const std::vector<std::string> names = {"sh; touch '" + marker.string() + "'", "$(touch " + marker.string() + ")",
                                          "sh' ; touch '" + marker.string()};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(HaveProgram(name));
    EXPECT_FALSE(std::filesystem::exists(marker));
  }
}

TEST(ScreenshotFolder, TheBuildsFolderElseTheTemporaryOne) {
  const std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("test_support_pictures_" + std::to_string(getpid()));
  std::filesystem::remove_all(root);
  {
    ScopedEnv env("PROJECT_SCREENSHOT_DIR", root.c_str());
    EXPECT_EQ(ScreenshotFolder(), root);
    EXPECT_EQ(ScreenshotFolder("fillmeter"), root / "fillmeter");
    EXPECT_TRUE(std::filesystem::is_directory(root / "fillmeter"));
  }
  // An empty value counts as unset; otherwise the folder would be an empty path.
  for (const char* unset : {static_cast<const char*>(nullptr), ""}) {
    ScopedEnv env("PROJECT_SCREENSHOT_DIR", unset);
    EXPECT_EQ(ScreenshotFolder(), std::filesystem::temp_directory_path());
  }
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace test_support
