// Item passwords over the demonstration disks: the password list with its
// lock icons, the old- and new-password prompts, removal, and Cancel at each
// step. Passwords change only the drive blocks.
#include <gtest/gtest.h>

#include "config_merge.h"
#include "menu_items.h"
#include "password_dlgs.h"
#include "setup_app.h"
#include "setup_fixture.h"
#include "setup_resources.h"

namespace vtsetup::testing {
namespace {

using ui::IDCANCEL;
using ui::IDOK;

constexpr const char* kSetting = "CPasswordSettingDlg";
constexpr const char* kOld = "COldPasswordDlg";
constexpr const char* kNew = "CNewPasswordDlg";

ui::headless::MessageBoxAnswer IncorrectPassword() {
  return {.text = "Incorrect password",
          .answer = IDOK,
          .caption = "Vantor Setup",
          .buttons = ui::MB_OK,
          .icon = ui::MB_ICONERROR};
}

// Tests for the password list and its prompts. The scripts are announced first, in the order the
// windows open, and run inside DoModal. Results are read twice, from the menu item stored in drive
// 0's block through Stored and from the configuration through Config, because a change must reach
// both.
class PasswordDlgsTest : public SetupFixture {
 protected:
  // Drive 0 (Win 98, Win XP) carries Vantor; drive 1 holds MS DOS.
  void Load() {
    Demo(0, 0);
    Demo(1, 1);
    Install(0);
    ResetDriveBlocks();
    CDriveBlockUser reader;
    RebuildConfigurations();
    RestoreAllConfigurations();
    // Taken after the disks are prepared, so a later difference can come only from the dialogs.
    writesAfterLoad = TotalWrites();
  }
  std::size_t TotalWrites() const { return disks.WrittenSectors(0).size() + disks.WrittenSectors(1).size(); }
  static OSDB_ENTRY_EX& Config(const std::string& name) {
    for (std::size_t d = 0; d < g_DriveBlocks.size(); ++d)
      for (std::size_t i = 0; i < g_ConfigEnd[d]; ++i)
        if (ConfigurationName(g_Configs[d][i]) == name) return g_Configs[d][i];
    // A misspelt name stops the test here instead of giving a reference to some other item.
    throw std::runtime_error("no configuration " + name);
  }
  // The stored menu item of drive 0 with that name.
  static std::optional<OSDB_ENTRY> Stored(const std::string& name) {
    const MENU_BLOCK& menu = g_DriveBlocks[0].menu;
    for (std::size_t i = 0; i < StoredItemCount(menu); ++i) {
      std::string text = menu.Item(i).NameText();
      // Cuts the name at the first zero byte; without one, find gives npos and the whole text is
      // kept. The next line drops trailing spaces, so "MS DOS  " becomes "MS DOS". For a name of
      // spaces alone, npos + 1 wraps to 0 and the text becomes empty.
      text = text.substr(0, text.find('\0'));
      text.erase(text.find_last_not_of(' ') + 1);
      if (text == name) return menu.Item(i);
    }
    return std::nullopt;
  }
  // Scripts the new-password prompt: entries, then OK; `accepted` answers whether it closed.
  static void NewPassword(User& u, const std::string& password, const std::string& confirm) {
    u.Type(IDC_PASSWORD, password);
    u.Type(IDC_PASSWORD_CONFIRM, confirm);
    u.Click(IDC_NEW_PASSWORD_OK);
  }
  void ExpectNew(const std::string& password) {
    // The password is captured by value because the script runs after this function has returned.
    host.ExpectWindow(kNew, [password](User& u) { NewPassword(u, password, password); });
  }
  void ExpectOld(const std::string& password) {
    host.ExpectWindow(kOld, [password](User& u) {
      u.Type(IDC_PASSWORD, password);
      u.Click(IDOK);
    });
  }
  // Gives Win 98 the password through the list.
  void GiveWin98(const std::string& password) {
    host.ExpectWindow(kSetting, [&](User& u) {
      u.Select(IDC_PASSWORD_LIST, RowOf(u, IDC_PASSWORD_LIST, "Win 98"));
      u.Click(IDC_CHANGE_PASSWORD);
      u.Click(IDOK);
    });
    ExpectNew(password);
    CPasswordSettingDlg(nullptr).DoModal();
    ASSERT_EQ(host.Verify(), "");
  }
  std::size_t writesAfterLoad = 0;
};

TEST_F(PasswordDlgsTest, ListShowsEnabledItemsWithTheirLockAndANewPasswordNeedsNoOldOne) {
  Load();
  // Disabled before the list opens, so that two of the three configurations remain to be shown.
  ASSERT_EQ(DisableItem(Config("MS DOS")), 1);
  // Kept from before the password is set, to compare with what unsealing gives back.
  ProtectedBytes before = LoadProtectedBytes(Config("Win 98"));
  host.ExpectWindow(kSetting, [&](User& u) {
    auto& list = u.Get<ui::ListView>(IDC_PASSWORD_LIST);
    std::vector<std::string> headers;
    for (const auto& c : list.Columns()) headers.push_back(c.text);
    EXPECT_EQ(headers, (std::vector<std::string>{"Name", "Disk", "Type", "N"}));
    EXPECT_EQ(Rows(u, IDC_PASSWORD_LIST), (std::vector<std::string>{"Win 98", "Win XP"}))
        << "disabled items are left out";
    // An item's image is an index into these two: 0 is the open state without a password, 1 the
    // lock.
    EXPECT_EQ(list.SmallImages().images.at(0).resource, ICON_NO_PASSWORD);
    EXPECT_EQ(list.SmallImages().images.at(1).resource, ICON_PASSWORD);
    // The pointers are tested first, since the next check reads through both of them.
    ASSERT_TRUE(list.SmallImages().images.at(0).pixels && list.SmallImages().images.at(1).pixels)
        << "the locks are pictures, not names of resources this machine does not have";
    EXPECT_NE(list.SmallImages().images.at(0).pixels->data, list.SmallImages().images.at(1).pixels->data);
    EXPECT_EQ(list.SelectedItem(), 0);
    EXPECT_TRUE(u.IsEnabled(IDC_CHANGE_PASSWORD));
    int row = RowOf(u, IDC_PASSWORD_LIST, "Win 98");
    EXPECT_EQ(list.ItemText(row, 1), "0");
    EXPECT_EQ(list.ItemText(row, 2), "Primary");
    EXPECT_EQ(list.ItemText(row, 3).size(), 2u);
    EXPECT_EQ(list.Item(row).image, 0);
    u.DoubleClick(IDC_PASSWORD_LIST, row);  // the new-password prompt comes without an old one
    // The rows are looked up by name again, so the check does not rely on their keeping their
    // places after the change.
    EXPECT_EQ(list.Item(RowOf(u, IDC_PASSWORD_LIST, "Win 98")).image, 1);
    EXPECT_EQ(list.Item(RowOf(u, IDC_PASSWORD_LIST, "Win XP")).image, 0);
    u.Click(IDOK);
  });
  ExpectNew("abc");
  // The list returns 0 here, although the script closed it with OK.
  EXPECT_EQ(CPasswordSettingDlg(nullptr).DoModal(), 0);
  EXPECT_EQ(host.Verify(), "");
  std::optional<OSDB_ENTRY> stored = Stored("Win 98");
  ASSERT_TRUE(stored);
  ProtectedBytes unsealed{};
  // A result of 0 means that the password fits and 1 that it does not. The unsealed bytes come
  // back through the last argument.
  EXPECT_EQ(VerifyItemPassword("abc", *stored, unsealed), 0);
  EXPECT_EQ(VerifyItemPassword("abd", *stored, unsealed), 1);
  EXPECT_EQ(VerifyItemPassword("abc", Config("Win 98"), unsealed), 0);
  // Byte 0 and the bytes from 9 on must be what they were before sealing. The eight bytes between
  // them are left out of the comparison.
  EXPECT_EQ(unsealed[0], before[0]);
  EXPECT_TRUE(std::equal(unsealed.begin() + 9, unsealed.end(), before.begin() + 9));
  EXPECT_EQ(TotalWrites(), writesAfterLoad) << "only Save writes";
  // Nothing has reached the disk, yet the change is known, so the program can still offer to save
  // it.
  EXPECT_TRUE(IsChangedSinceSave());
}

TEST_F(PasswordDlgsTest, ChangingNeedsTheOldPasswordAndAnEmptyOneRemovesIt) {
  Load();
  // Taken before a password exists, to show at the end that removal leads back to exactly these
  // bytes.
  ProtectedBytes original = LoadProtectedBytes(Config("Win 98"));
  GiveWin98("old");
  host.ExpectWindow(kSetting, [&](User& u) {
    u.Select(IDC_PASSWORD_LIST, RowOf(u, IDC_PASSWORD_LIST, "Win 98"));
    u.Click(IDC_CHANGE_PASSWORD);
    EXPECT_EQ(u.Get<ui::ListView>(IDC_PASSWORD_LIST).Item(RowOf(u, IDC_PASSWORD_LIST, "Win 98")).image, 0);
    u.Click(IDOK);
  });
  host.ExpectWindow(kOld, [](User& u) {
    // A shorter text, a longer one with the right beginning, and the right letters in the wrong
    // case: a match has to be complete and exact.
    for (const char* wrong : {"ol", "olde", "OLD"}) {
      u.Type(IDC_PASSWORD, wrong);
      u.Click(IDOK);
      EXPECT_TRUE(u.IsOpen());
      EXPECT_EQ(u.Text(IDC_PASSWORD), "") << "a wrong try empties the field";
    }
    u.Type(IDC_PASSWORD, "old");
    u.Click(IDOK);
    EXPECT_FALSE(u.IsOpen());
  });
  // One box for each of the three wrong tries.
  for (int i = 0; i < 3; ++i) host.ExpectMessageBox(IncorrectPassword());
  // OK with both fields empty is the way to remove a password.
  ExpectNew("");
  CPasswordSettingDlg(nullptr).DoModal();
  EXPECT_EQ(host.Verify(), "");
  // Without its password the item may be as detected again and need no stored copy.
  if (std::optional<OSDB_ENTRY> stored = Stored("Win 98")) {
    EXPECT_FALSE(HasItemPassword(*stored));
  }
  EXPECT_FALSE(HasItemPassword(Config("Win 98")));
  EXPECT_EQ(LoadProtectedBytes(Config("Win 98")), original) << "the other nine bytes are unsealed again";
}

TEST_F(PasswordDlgsTest, CancelAtAnyStepChangesNothing) {
  enum Step { kCancelOld, kCancelNew, kCancelList };
  // Each round starts with "keep" as the saved password and breaks off one window later than the
  // round before.
  for (Step step : {kCancelOld, kCancelNew, kCancelList}) {
    SCOPED_TRACE(step);
    Load();
    GiveWin98("keep");
    // Makes the state with "keep" the saved one, so that IsChangedSinceSave at the end tells
    // whether the cancelled attempt left a trace.
    MarkSaved();
    ProtectedBytes kept = LoadProtectedBytes(*Stored("Win 98"));
    host.ExpectWindow(kSetting, [&](User& u) {
      u.Select(IDC_PASSWORD_LIST, RowOf(u, IDC_PASSWORD_LIST, "Win 98"));
      u.Click(IDC_CHANGE_PASSWORD);
      // When a prompt is cancelled, the list itself is closed with OK, so an accepted change would
      // be kept. In the last round "other" was already accepted, and Cancel of the list has to
      // take it back.
      u.Click(step == kCancelList ? IDCANCEL : IDOK);
    });
    if (step == kCancelOld) {
      host.ExpectWindow(kOld, [](User& u) { u.Click(IDCANCEL); });
    } else {
      ExpectOld("keep");
      if (step == kCancelNew)
        host.ExpectWindow(kNew, [](User& u) { u.Click(IDCANCEL); });
      else
        ExpectNew("other");
    }
    CPasswordSettingDlg(nullptr).DoModal();
    EXPECT_EQ(host.Verify(), "");
    EXPECT_EQ(LoadProtectedBytes(*Stored("Win 98")), kept);
    EXPECT_EQ(LoadProtectedBytes(Config("Win 98")), kept) << "the configurations follow the restored blocks";
    EXPECT_FALSE(IsChangedSinceSave());
    ResetState();
  }
}

TEST_F(PasswordDlgsTest, MismatchedConfirmationIsRefusedWithoutAMessage) {
  Load();
  struct Entry {
    const char* password;
    const char* confirm;
  };
  host.ExpectWindow(kNew, [](User& u) {
    // The confirmation is in turn longer, shorter, different in case, and given without a
    // password. After each refusal both fields are empty and the prompt stays open.
    for (Entry e : {Entry{"abc", "abcd"}, Entry{"abcd", "abc"}, Entry{"abc", "abC"}, Entry{"", "x"}}) {
      NewPassword(u, e.password, e.confirm);
      EXPECT_TRUE(u.IsOpen()) << e.password << " / " << e.confirm;
      EXPECT_EQ(u.Text(IDC_PASSWORD), "");
      EXPECT_EQ(u.Text(IDC_PASSWORD_CONFIRM), "");
    }
    u.Click(IDCANCEL);
  });
  ProtectedBytes before = LoadProtectedBytes(Config("Win XP"));
  // Called without the list. Win XP has no password, so the new-password prompt is the first
  // window.
  ChangeItemPassword(Config("Win XP"), nullptr);
  EXPECT_EQ(host.Verify(), "") << "no message box";
  EXPECT_EQ(LoadProtectedBytes(Config("Win XP")), before);
}

TEST_F(PasswordDlgsTest, EntriesAreMaskedAndLimitedToEightCharacters) {
  Load();
  host.ExpectWindow(kNew, [](User& u) {
    for (int id : {IDC_PASSWORD, IDC_PASSWORD_CONFIRM}) {
      auto& edit = u.Get<ui::TextBox>(id);
      EXPECT_NE(edit.PasswordChar(), 0u);
      // Nine characters go in and the ninth is refused. This happens in both fields, so they still
      // agree and OK is accepted.
      u.Type(id, "123456789");
      EXPECT_EQ(u.Text(id), "12345678");
    }
    u.Click(IDC_NEW_PASSWORD_OK);
  });
  ChangeItemPassword(Config("Win XP"), nullptr);
  EXPECT_EQ(host.Verify(), "");
  ProtectedBytes unsealed{};
  // The password in force is the shortened one, as the user's nine characters did not all get in.
  EXPECT_EQ(VerifyItemPassword("12345678", Config("Win XP"), unsealed), 0);
}

TEST_F(PasswordDlgsTest, MainWindowOpensTheListAndSaveWritesTheSealedPassword) {
  Demo(0, 0);
  Install(0);
  host.ExpectWindow("CSetupDlg", [](User& u) {
    // The list and the prompt run to their end inside this call, so the save on the next line
    // already finds the new password.
    u.Menu(ID_PASSWORDS);
    u.Menu(ID_SAVE_CHANGES);
    u.Close();
  });
  host.ExpectWindow(kSetting, [](User& u) {
    u.Select(IDC_PASSWORD_LIST, RowOf(u, IDC_PASSWORD_LIST, "Win XP"));
    u.Click(IDC_CHANGE_PASSWORD);
    u.Click(IDOK);
  });
  ExpectNew("xp");
  // Answering Yes is what lets the save write to the disk; the checks after the run depend on it.
  host.ExpectMessageBox(Question("Do you want to apply changes to Vantor configuration NOW?", ui::IDYES, ui::MB_YESNO));
  CSetupApp app({});
  app.Run();
  EXPECT_EQ(host.Verify(), "");
  // What the next run reads from the disk.
  ResetDriveBlocks();
  ASSERT_EQ(LoadDiskLibrary(), RWD_SUCCESS);
  CDriveBlockUser reader;
  std::optional<OSDB_ENTRY> stored = Stored("Win XP");
  ASSERT_TRUE(stored);
  ProtectedBytes unsealed{};
  EXPECT_EQ(VerifyItemPassword("xp", *stored, unsealed), 0);
}

}  // namespace
}  // namespace vtsetup::testing
