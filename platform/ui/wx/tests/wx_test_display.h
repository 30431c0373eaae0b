#pragma once
// Window tests need a display (and install the real-window backend). They run on an X server of their own when
// Xvfb is there (see private_display.h). Without any display they are skipped, except under CI (CI=true), where a
// missing display is a failure.

#include <cstdlib>

#include <gtest/gtest.h>

#include "platform/ui/real_windows.h"
#include "private_display.h"
#include "test_support/test_support.h"

// Use at the start of a test or fixture set-up.
#define REQUIRE_WX_DISPLAY()                                                                                \
  do {                                                                                                      \
    /* GTK's own settings (the file chooser's) stay in memory during tests. */                              \
    setenv("GSETTINGS_BACKEND", "memory", 0);                                                               \
    ::platform::ui::wx::testing::UsePrivateDisplay();                                                       \
    REQUIRE_OR_SKIP(::platform::ui::UseRealWindows(), "no X display; run the window tests under xvfb-run"); \
  } while (false)
