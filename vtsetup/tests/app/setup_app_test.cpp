// The application's start and end: the single-instance lock, the flags of
// the command line, "setup.ini" and a disk library that cannot be loaded.
#include <gtest/gtest.h>

#include <algorithm>

#include "disk_access.h"
#include "platform/shell.h"
#include "setup_app.h"
#include "setup_fixture.h"
#include "setup_resources.h"

namespace vtsetup::testing {
namespace {

// Takes CSetupApp from construction to the end of Run under a headless host, which answers the
// expected windows and message boxes and reports through Verify what did not match. The fixture
// puts Vantor on drive 0; its tests pass a command line to Run and then look at results such as
// the exit code, the host's log and the files in the temporary folder. Two further tests need no
// fixture: they check how arguments are joined into one line and how the view mode is coded in
// four bytes.
constexpr const char* kMainRun = "run CSetupDlg (102)";
constexpr const char* kOtherProgram = "You can not run Vantor Setup while other Velmora program is running.";

bool MainRan(const HeadlessHost& h) {
  std::vector<std::string> log = h.Log();
  return std::find(log.begin(), log.end(), kMainRun) != log.end();
}

class SetupAppTest : public SetupFixture {
 protected:
  void SetUp() override {
    SetupFixture::SetUp();
    // A return in the base SetUp ends only that function, so a skip or failure there has to be
    // looked for before drives are built on it.
    if (IsSkipped() || HasFailure()) return;
    // Drive 0 carries Vantor, so the window opens without a question.
    Demo(0, 0);
    Install(0);
  }
  int Run(std::vector<std::string> arguments) {
    // The application object is destroyed when this returns, so the tests check files and the
    // instance lock as a finished program leaves them.
    CSetupApp app(std::move(arguments));
    return app.Run();
  }
  void ExpectWindowThatCloses() {
    host.ExpectWindow("CSetupDlg", [](User& u) { u.Close(); });
  }
};

TEST_F(SetupAppTest, SecondStartIsRefusedUnlessItIsAChild) {
  // Held to the end of the test, so the child starts below succeed while the name is still taken.
  auto other = platform::shell::NamedLock::Open(INSTANCE_SEMAPHORE_NAME);
  ASSERT_NE(other, nullptr);
  WriteBytes(folder.Path() / "setup.ini", {1, 0, 0, 0});
  host.ExpectMessageBox(ui::headless::MessageBoxAnswer{.text = kOtherProgram, .caption = "", .icon = ui::MB_ICONERROR});
  EXPECT_EQ(Run({}), 0);
  EXPECT_EQ(host.Verify(), "");
  EXPECT_FALSE(MainRan(host));
  // The refusal never read the view mode, so 0 is what it writes.
  EXPECT_EQ(ReadBytes(folder.Path() / "setup.ini"), (std::vector<std::uint8_t>{0, 0, 0, 0}));

  for (const char* flag : {"/child", "-CHILD", "/Child"}) {
    SCOPED_TRACE(flag);
    HeadlessHost caseHost;
    caseHost.ExpectWindow("CSetupDlg", [](User& u) { u.Close(); });
    EXPECT_EQ(Run({flag}), 0);
    EXPECT_EQ(caseHost.Verify(), "");
  }
}

TEST_F(SetupAppTest, TheInstanceLockEndsWithTheRun) {
  ExpectWindowThatCloses();
  Run({});
  EXPECT_EQ(host.Verify(), "");
  auto after = platform::shell::NamedLock::Open(INSTANCE_SEMAPHORE_NAME);
  ASSERT_NE(after, nullptr);
  // Were the name still held by the finished run, opening it again would find it existing.
  EXPECT_FALSE(after->AlreadyExisted());
}

TEST_F(SetupAppTest, ScanLogFlagNeedsItsDash) {
  struct Case {
    std::vector<std::string> arguments;
    bool logged;
  };
  // Case does not matter, but a bare word is no flag. The slash form counts here because /child
  // stands beside it; /log alone runs as a script, as the command line test below shows.
  const Case cases[] = {{{"-log"}, true}, {{"-LOG", "/child"}, true}, {{"log"}, false}, {{"/child", "/log"}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    // A log left by the previous case would make the check below true for a run that logs nothing.
    std::filesystem::remove(folder.Path() / "setup.log");
    HeadlessHost caseHost;
    caseHost.ExpectWindow("CSetupDlg", [](User& u) { u.Close(); });
    EXPECT_EQ(Run(c.arguments), 0);
    EXPECT_EQ(caseHost.Verify(), "");
    EXPECT_EQ(std::filesystem::exists(folder.Path() / "setup.log"), c.logged);
    if (c.logged) {
      EXPECT_GT(std::filesystem::file_size(folder.Path() / "setup.log"), 0u) << "the scan was logged";
    }
    CloseSetupLog();
  }
}

TEST_F(SetupAppTest, CommandLineWithACommandRunsAsAScriptWithoutTheWindow) {
  struct Case {
    std::vector<std::string> arguments;
    int exitCode;
    const char* message;  // nullptr: none
  };
  // Only drive 0 exists here, so /vt on drive 1 ends with SCRIPT_DRIVE_ABSENT and a message box,
  // while /log alone succeeds without one.
  const Case cases[] = {
      {{"/log"}, SCRIPT_OK, nullptr},
      {{"/vt", "1", "-i+"}, SCRIPT_DRIVE_ABSENT, "Script /VT error"},
      {{"/nonsense"}, SCRIPT_PARSE_ERROR, "Error parsing script."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    HeadlessHost caseHost;
    if (c.message)
      caseHost.ExpectMessageBox(
          ui::headless::MessageBoxAnswer{.text = c.message, .caption = "Vantor Setup", .icon = ui::MB_ICONERROR});
    EXPECT_EQ(Run(c.arguments), c.exitCode);
    EXPECT_EQ(caseHost.Verify(), "");
    EXPECT_FALSE(MainRan(caseHost));
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / "script.log"));
    CloseScriptLog();
    CloseSetupLog();
  }
}

TEST(JoinCommandLineTest, TextsWithBlanksGetTheirQuotesBack) {
  // In -n:My copy the quotes go round the value after the colon, in my steps.txt round the whole
  // argument. Arguments without blanks stay bare, and a value that already has its quotes is not
  // quoted twice.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{}, ""},
      {{"/vt", "1", "-t10"}, "/vt 1 -t10"},
      {{"/cr", "0,1", "-n:My copy"}, "/cr 0,1 -n:\"My copy\""},
      {{"/cf", "my steps.txt"}, "/cf \"my steps.txt\""},
      {{"-n:\"already quoted\""}, "-n:\"already quoted\""},
  };
  for (const auto& [arguments, line] : cases) EXPECT_EQ(JoinCommandLine(arguments), line);
}

TEST_F(SetupAppTest, ViewModeComesFromSetupIniAndGoesBackAtExit) {
  struct Case {
    std::optional<std::vector<std::uint8_t>> file;
    bool twoLists;
  };
  // FF FF FF FF reads as -1, and as a nonzero value it selects the two lists just as 1 does. The
  // click then switches to one list, so the exit writes 0. A missing or short file starts with one
  // list and ends with 1.
  const Case cases[] = {{std::vector<std::uint8_t>{1, 0, 0, 0}, true},
                        {std::nullopt, false},
                        {std::vector<std::uint8_t>{1, 0}, false},  // short: as if missing
                        {std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.twoLists);
    std::filesystem::remove(folder.Path() / "setup.ini");
    if (c.file) WriteBytes(folder.Path() / "setup.ini", *c.file);
    HeadlessHost caseHost;
    caseHost.ExpectWindow("CSetupDlg", [&](User& u) {
      EXPECT_EQ(u.IsVisible(IDC_MENU_LIST), c.twoLists);
      EXPECT_EQ(u.IsVisible(IDC_DISABLED_LIST), c.twoLists);
      EXPECT_EQ(u.IsVisible(IDC_CONFIG_LIST), !c.twoLists);
      EXPECT_EQ(u.Text(IDC_SWITCH_VIEW), c.twoLists ? "Boo&t menu only" : "Show &disabled items");
      u.Click(IDC_SWITCH_VIEW);
      EXPECT_EQ(u.IsVisible(IDC_CONFIG_LIST), c.twoLists);
      u.Close();
    });
    Run({});
    EXPECT_EQ(caseHost.Verify(), "");
    std::vector<std::uint8_t> expected{static_cast<std::uint8_t>(c.twoLists ? 0 : 1), 0, 0, 0};
    EXPECT_EQ(ReadBytes(folder.Path() / "setup.ini"), expected);
  }
}

TEST_F(SetupAppTest, FailingLibraryLoadEndsWithoutTheWindow) {
  SetDiskModuleLoader([](std::string_view) -> std::unique_ptr<DiskModule> { return nullptr; });
  host.ExpectMessageBox(ui::headless::MessageBoxAnswer{.text = "Can't load RwdNt.dll", .icon = ui::MB_ICONERROR});
  Run({});
  EXPECT_EQ(host.Verify(), "");
  EXPECT_FALSE(MainRan(host));
  EXPECT_TRUE(std::filesystem::exists(folder.Path() / "setup.ini")) << "the exit steps still run";
}

TEST(ViewModeCodecTest, LittleEndianSigned) {
  EXPECT_EQ(EncodeViewMode(1), (std::array<std::uint8_t, 4>{1, 0, 0, 0}));
  EXPECT_EQ(EncodeViewMode(-2), (std::array<std::uint8_t, 4>{0xFE, 0xFF, 0xFF, 0xFF}));
  // The last byte is the most significant and has its top bit set: 04 03 02 81 becomes 0x81020304,
  // a negative number.
  std::array<std::uint8_t, 4> bytes{0x04, 0x03, 0x02, 0x81};
  EXPECT_EQ(DecodeViewMode(bytes), static_cast<std::int32_t>(0x81020304u));
}

}  // namespace
}  // namespace vtsetup::testing
