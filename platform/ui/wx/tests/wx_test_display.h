#pragma once
// Window tests need a display (and install the real-window backend). They run on an X server of their own when
// Xvfb is there (see private_display.h). Without any display they are skipped, except under CI (CI=true), where a
// missing display is a failure.

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "platform/ui/real_windows.h"
#include "private_display.h"
#include "test_support/test_support.h"

// Use at the start of a test or fixture set-up.
#define REQUIRE_WX_DISPLAY() REQUIRE_WX_DISPLAY_MANAGED(false)

// The same, on a display that a window manager (openbox) manages, as a
// desktop's is: the window manager frames, places and activates windows.
#define REQUIRE_WX_DISPLAY_WITH_WINDOW_MANAGER()                                  \
  do {                                                                            \
    REQUIRE_WX_DISPLAY_MANAGED(true);                                             \
    const std::string why = ::platform::ui::wx::testing::NoWindowManagerReason(); \
    REQUIRE_OR_SKIP(why.empty(), why);                                            \
  } while (false)

#define REQUIRE_WX_DISPLAY_MANAGED(window_manager)                                                          \
  do {                                                                                                      \
    /* GTK's own settings (the file chooser's) stay in memory during tests. */                              \
    setenv("GSETTINGS_BACKEND", "memory", 0);                                                               \
    ::platform::ui::wx::testing::UsePrivateDisplay(window_manager);                                         \
    REQUIRE_OR_SKIP(::platform::ui::UseRealWindows(), "no X display; run the window tests under xvfb-run"); \
  } while (false)
