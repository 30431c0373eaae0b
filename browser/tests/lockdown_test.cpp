/*
 * Checks the registry path helpers in General and the lock-down, which sets a policy value and
 * hides the taskbar. SplitRegPath and WriteRegDword cut the root name off the caller's own path
 * variable, so the tests set the full path again before each further call. In the lock-down tests
 * PolicyValue gives -1 for a value that does not exist. An expected message box is queued on host_
 * before the call that raises it.
 */
#include "lockdown.h"

#include <gtest/gtest.h>

#include "general.h"
#include "platform/registry.h"
#include "zefa_fixture.h"

namespace zefa {
namespace {

class LockDownTest : public testing::ZefaFixture {};

// A name matches by its whole text and exact case. Everything else gives 0, the same root that
// SplitRegPath reports for a path it cannot split.
TEST_F(LockDownTest, HiveNames) {
  struct Case {
    const char* name;
    platform::HKEY root;
  } cases[] = {
      {"HKEY_CLASSES_ROOT", 0x80000000u},
      {"HKEY_CURRENT_USER", 0x80000001u},
      {"HKEY_LOCAL_MACHINE", 0x80000002u},
      {"HKEY_USERS", 0x80000003u},
      {"HKEY_PERFORMANCE_DATA", 0x80000004u},
      {"HKEY_CURRENT_CONFIG", 0x80000005u},
      {"HKEY_DYN_DATA", 0x80000006u},
      {"hkey_current_user", 0},
      {"HKEY_CURRENT_USERS", 0},
      {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(General::HiveFromName(c.name), c.root) << c.name;
}

TEST_F(LockDownTest, SplitRegPath) {
  std::string path = "HKEY_CURRENT_USER\\Software\\A";
  platform::HKEY root = 0;
  General::SplitRegPath(path, root);
  EXPECT_EQ(root, platform::HKEY_CURRENT_USER);
  EXPECT_EQ(path, "Software\\A");
  path = "HKEY_CURRENT_USER";
  General::SplitRegPath(path, root);
  EXPECT_EQ(root, platform::HKEY_CURRENT_USER);
  EXPECT_EQ(path, "");
  for (const char* bad : {"HKEY_CURRENT_USER\\", "hkey_current_user\\Software", "Software\\A"}) {
    host_->ExpectMessageBox(platform::ui::headless::MessageBoxAnswer{.text = std::string("Incorrect Format:\n\n") + bad,
                                                                     .caption = "Zefa",
                                                                     .buttons = platform::ui::MB_OK});
    path = bad;
    // In the first round root still holds HKEY_CURRENT_USER from the call above, so the 0 proves
    // that a failed split clears it. A root name without a backslash passes, but one followed by
    // nothing except the backslash does not.
    General::SplitRegPath(path, root);
    EXPECT_EQ(root, 0u) << bad;
    EXPECT_EQ(path, bad);
  }
}

TEST_F(LockDownTest, WriteRegDwordNeedsTheKey) {
  std::string path = "HKEY_CURRENT_USER\\Software\\Zefa Test";
  General::WriteRegDword(path, "Value", 7);
  EXPECT_EQ(path, "Software\\Zefa Test");  // the caller's variable holds the sub-key part now
  platform::HKEY key = 0;
  EXPECT_NE(platform::RegOpenKeyEx(platform::HKEY_CURRENT_USER, "Software\\Zefa Test", platform::KEY_READ, &key), 0);
  path = "HKEY_CURRENT_USER\\Software\\Zefa Test";
  General::MakeRegKey(path);
  path = "HKEY_CURRENT_USER\\Software\\Zefa Test";
  General::WriteRegDword(path, "Value", -2);
  ASSERT_EQ(platform::RegOpenKeyEx(platform::HKEY_CURRENT_USER, "Software\\Zefa Test", platform::KEY_READ, &key), 0);
  platform::DWORD value = 0;
  EXPECT_EQ(platform::RegQueryDword(key, "Value", value), 0);
  // The signed -2 is stored as an unsigned 32-bit number: 4294967296 - 2 = 0xFFFFFFFE.
  EXPECT_EQ(value, 0xFFFFFFFEu);
  platform::RegCloseKey(key);
  // A root that is not in the table writes nothing and says nothing.
  path = "HKEY_NOWHERE\\Software\\Zefa Test";
  General::WriteRegDword(path, "Value", 1);
}

TEST_F(LockDownTest, UndoPutsBackWhateverTheValueWas) {
  // The absent case has to come first: each later round leaves its own value in the registry, and
  // nothing here deletes it again.
  for (long before : {-1L, 0L, 1L, 5L}) {
    if (before >= 0) SetPolicyValue(before);
    LockDown();
    EXPECT_TRUE(LockDownHeld());
    EXPECT_TRUE(taskbar_->TaskbarHidden());
    EXPECT_EQ(PolicyValue(), 1) << before;
    LockDown();  // again while it holds: the value from before stays the one to put back
    UndoLockDown();
    EXPECT_FALSE(taskbar_->TaskbarHidden());
    EXPECT_EQ(PolicyValue(), before) << "absent stays absent";
  }
}

TEST_F(LockDownTest, GuardUndoesAHeldLockDown) {
  {
    LockDownGuard guard;
    LockDown();
  }
  EXPECT_FALSE(LockDownHeld());
  EXPECT_EQ(PolicyValue(), -1) << "absent before, absent after";
  EXPECT_FALSE(taskbar_->TaskbarHidden());
}

}  // namespace
}  // namespace zefa
