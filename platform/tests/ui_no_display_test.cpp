// The backend of a process without a display: boxes answered with their
// default button and written to the standard error stream, windows refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/no_display.h"
#include "platform/ui/ui.h"

namespace {

using namespace platform::ui;

class NoDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    backend = MakeNoDisplayBackend(
        [this](const MessageBoxRequest& r, int answer) { seen.push_back(DescribeMessageBox(r, answer)); });
    SetBackend(backend.get());
  }
  void TearDown() override { SetBackend(nullptr); }

  std::unique_ptr<Backend> backend;
  std::vector<std::string> seen;
};

TEST_F(NoDisplayTest, BoxesTakeTheirDefaultButtonAndGoToStandardError) {
  struct Case {
    unsigned style;
    int answer;
    std::string line;
  };
  const std::vector<Case> cases = {
      {MB_OK | MB_ICONERROR, IDOK, "Vantor Setup: Error parsing script."},
      {MB_YESNO | MB_ICONQUESTION, IDYES, "Vantor Setup: Error parsing script. (answered Yes)"},
      {MB_YESNOCANCEL | MB_DEFBUTTON2, IDNO, "Vantor Setup: Error parsing script. (answered No)"},
      {MB_RETRYCANCEL | MB_DEFBUTTON2, IDCANCEL, "Vantor Setup: Error parsing script. (answered Cancel)"},
      // A default button the box does not have falls back to its first.
      {MB_OKCANCEL | MB_DEFBUTTON3, IDOK, "Vantor Setup: Error parsing script. (answered OK)"},
  };
  for (const Case& c : cases) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBox(nullptr, "Error parsing script.", "Vantor Setup", c.style), c.answer);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.line + "\n");
  }
  ::testing::internal::CaptureStderr();
  MessageBox(nullptr, "Can't load RwdNt.dll", "", MB_ICONERROR);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Can't load RwdNt.dll\n");
  EXPECT_EQ(seen.size(), cases.size() + 1);
  EXPECT_EQ(seen.front(), cases.front().line);
}

TEST_F(NoDisplayTest, AWindowCanBeMadeButNotShown) {
  WindowSpec spec;
  spec.kind = WindowKind::Dialog;
  spec.name = "Main";
  spec.clientSize = {100, 50};
  {
    // A dialog whose creation ends it never needs the display.
    Window ended(spec);
    ended.On(Event::Create, [](EventArgs& a) { a.cancel = true; });
    EXPECT_EQ(ended.RunModal(), -1);
  }
  Window shown(spec);
  EXPECT_THROW(shown.RunModal(), NoDisplayError);
  EXPECT_FALSE(shown.IsOpen());
  EXPECT_FALSE(GetOpenFileName({}).has_value());
}

}  // namespace
