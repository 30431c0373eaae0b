#pragma once
// What every test program shares: the rule for what a test needs and does not find (a display, a tool, a
// fixture), and the folder where tests leave pictures for people to look at.

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace test_support {

// Under CI (CI=true) everything a test needs is installed, so a missing part is a fault of the set-up,
// not a reason to skip.
bool UnderCi();

// Whether a program can be started by its name (found on PATH).
bool HaveProgram(const std::string& name);

// PROJECT_SCREENSHOT_DIR (which the build hands every test), else the temporary folder; with `sub`
// below it. The folder exists on return.
std::filesystem::path ScreenshotFolder(const std::string& sub = "");

}  // namespace test_support

// Stops a test, or its fixture's set-up, when `condition` does not hold: under CI the test fails,
// elsewhere it is skipped. `reason` may be a chain of `<<` operands.
#define REQUIRE_OR_SKIP(condition, reason)             \
  do {                                                 \
    if (!(condition)) {                                \
      if (::test_support::UnderCi()) FAIL() << reason; \
      GTEST_SKIP() << reason;                          \
    }                                                  \
  } while (false)

// A program the test starts (a tool that makes or checks an image, an X server).
#define REQUIRE_PROGRAM(name) REQUIRE_OR_SKIP(::test_support::HaveProgram(name), (name) << " is needed for this test")
