/*
 * Runs the password, address and about dialogs against a headless host, with a scripted user in
 * place of a person. Each test first queues what is to happen, a script per window and an answer
 * per message box, and then calls Show, during which the dialog meets those scripts. The outcome
 * is read afterwards from the dialog's public fields or from the flag it was given. The password
 * tests also share the fixture's database with the dialog, so the rows put there decide which
 * entry is accepted.
 */
#include <gtest/gtest.h>

#include "frm_about.h"
#include "frm_pw.h"
#include "frm_url.h"
#include "platform/crypto.h"
#include "site_database.h"
#include "zefa_fixture.h"

namespace zefa {
namespace {

using namespace platform::ui;
using headless::MessageBoxAnswer;
using headless::User;

constexpr const char* kWrong = "The password you entered is not correct.";

class DialogsTest : public testing::ZefaFixture {
 protected:
  std::string DatabasePath() const { return SiteDatabasePath(ProgramFolder()); }
};

// Entries must match exactly: "Zefa", "ZEFA" and " zefa" are refused, so neither case nor a
// leading space is forgiven. The third refusal closes the dialog, and an empty entry uses up a try
// like any other.
TEST_F(DialogsTest, PasswordSequences) {
  struct Case {
    const char* name;
    std::vector<const char*> entries;  // typed one after another; Enter after each
    bool ok;
    int messages;
  } cases[] = {
      {"right at once", {"zefa"}, true, 0},
      {"wrong, wrong, right", {"x", "Zefa", "zefa"}, true, 2},
      {"three wrong", {"x", "ZEFA", " zefa"}, false, 3},
      {"empty", {"", "", ""}, false, 3},
  };
  for (const Case& c : cases) {
    // An accepted entry replaces the stored plain password with a hash, so each case starts again
    // from a single plain row.
    db_->Clear(table::PW);
    db_->AddRows(table::PW, {{"zefa"}});
    FrmPW dialog(DatabasePath());
    host_->ExpectWindow("FrmPW", [&](User& u) {
      // Stops as soon as the dialog has closed itself, since its controls can't be used after
      // that.
      for (std::size_t i = 0; i < c.entries.size() && u.IsOpen(); ++i) {
        EXPECT_TRUE(u.Type("TextPW", c.entries[i]));
        EXPECT_EQ(u.Get<TextBox>("TextPW").DisplayText(), std::string(std::string_view(c.entries[i]).size(), '*'));
        // Alternates the two ways to confirm: entries 0 and 2 go in with Enter, entry 1 with the
        // OK button.
        if (i % 2 == 0) {
          u.Key(VK_RETURN);
        } else {
          u.Click("CmdPWOK");
        }
        // Still open means the entry was refused, and the box must then be empty for the next try.
        if (u.IsOpen()) {
          EXPECT_EQ(u.Text("TextPW"), "") << c.name;
        }
      }
      EXPECT_FALSE(u.IsOpen()) << c.name;
    });
    for (int i = 0; i < c.messages; ++i) {
      host_->ExpectMessageBox(MessageBoxAnswer{.text = kWrong, .caption = "Zefa", .buttons = MB_OK});
    }
    dialog.Show(nullptr);
    EXPECT_EQ(dialog.PasswordOK, c.ok) << c.name;
    EXPECT_EQ(host_->Verify(), "") << c.name;
  }
}

TEST_F(DialogsTest, HashedPasswordAfterTheUpgradeAndNewTriesEachShowing) {
  db_->AddRows(table::PW, {{"zefa"}});
  FrmPW dialog(DatabasePath());
  host_->ExpectWindow("FrmPW", [&](User& u) {
    u.Type("TextPW", "zefa");
    u.Click("CmdPWOK");
  });
  dialog.Show(nullptr);
  ASSERT_TRUE(dialog.PasswordOK);
  // The plain row was turned into a hash by the accepted entry, so the two showings below are
  // checked against the hash.
  ASSERT_TRUE(platform::crypto::IsPasswordHash(db_->Rows(table::PW)[0][0]));
  // Two wrong entries, closed with the close box: refused; the next showing has three new tries.
  host_->ExpectWindow("FrmPW", [&](User& u) {
    u.Type("TextPW", "ZEFA");
    u.Key(VK_RETURN);
    u.Type("TextPW", "zefa ");
    u.Key(VK_RETURN);
    u.Close();
  });
  host_->ExpectMessageBox(kWrong);
  host_->ExpectMessageBox(kWrong);
  dialog.Show(nullptr);
  EXPECT_FALSE(dialog.PasswordOK);
  // Two refusals in the last showing and two here make four; "zefa" is still accepted because the
  // count of tries starts anew with each Show.
  host_->ExpectWindow("FrmPW", [&](User& u) {
    u.Type("TextPW", "a");
    u.Key(VK_RETURN);
    u.Type("TextPW", "b");
    u.Key(VK_RETURN);
    u.Type("TextPW", "zefa");
    u.Key(VK_RETURN);
  });
  host_->ExpectMessageBox(kWrong);
  host_->ExpectMessageBox(kWrong);
  dialog.Show(nullptr);
  EXPECT_TRUE(dialog.PasswordOK);
}

TEST_F(DialogsTest, PasswordFailsClosedAndSaysWhy) {
  // No "PW" row.
  FrmPW dialog(DatabasePath());
  host_->ExpectWindow("FrmPW", [&](User& u) {
    u.Type("TextPW", "zefa");
    u.Key(VK_RETURN);
    u.Close();
  });
  host_->ExpectMessageBox("The password cannot be checked. The table \"PW\" holds no password.");
  dialog.Show(nullptr);
  EXPECT_FALSE(dialog.PasswordOK);
  // No database at all.
  std::filesystem::remove(db_->File());
  host_->ExpectWindow("FrmPW", [&](User& u) {
    u.Type("TextPW", "zefa");
    u.Key(VK_RETURN);
    u.Close();
  });
  // A function checks this box because only the start of the text is fixed; rfind with position 0
  // gives 0 just when the text begins with that sentence.
  host_->ExpectMessageBox([](const MessageBoxRequest& r) {
    EXPECT_EQ(r.text.rfind("The password cannot be checked. ", 0), 0u) << r.text;
    return IDOK;
  });
  dialog.Show(nullptr);
  EXPECT_FALSE(dialog.PasswordOK);
}

TEST_F(DialogsTest, AddressRule) {
  struct Case {
    const char* typed;
    const char* entered;
  } cases[] = {
      {"www.site.example", "http://www.site.example"},
      {"http://www.site.example/", "http://www.site.example/"},
      {"HTTP://www.site.example", "http://HTTP://www.site.example"},
      {"https://secure.example/", "https://secure.example/"},
      {"HTTPS://secure.example/", "HTTPS://secure.example/"},
      {"", "http://"},
      {" http://x", "http:// http://x"},
  };
  for (const Case& c : cases) EXPECT_EQ(NormalizedAddress(c.typed), c.entered) << c.typed;
}

TEST_F(DialogsTest, AddressDialogOkEnterCancelAndClose) {
  bool urlEntered = false;
  // The dialog keeps a reference to the flag and reports through it, so the flag must outlive the
  // dialog and is reset before each showing.
  FrmURL dialog(urlEntered);
  host_->ExpectWindow("FrmURL", [](User& u) {
    u.Type("TextURL", "site.example");
    u.Click("CmdURLOK");
  });
  dialog.Show(nullptr);
  EXPECT_TRUE(urlEntered);
  EXPECT_EQ(dialog.EnteredURL, "http://site.example");

  urlEntered = false;
  host_->ExpectWindow("FrmURL", [](User& u) {
    EXPECT_EQ(u.Text("TextURL"), "");  // a fresh dialog
    u.Type("TextURL", "https://secure.example");
    u.Key(VK_RETURN);
  });
  dialog.Show(nullptr);
  EXPECT_TRUE(urlEntered);
  EXPECT_EQ(dialog.EnteredURL, "https://secure.example");

  // Way 0 is the Cancel button, 1 the Escape key and 2 the close box; text already typed must not
  // count as entered in any of them.
  for (int way = 0; way < 3; ++way) {
    urlEntered = false;
    host_->ExpectWindow("FrmURL", [way](User& u) {
      u.Type("TextURL", "other.example");
      if (way == 0) u.Click("CmdCancel");
      if (way == 1) u.Key(VK_ESCAPE);
      if (way == 2) u.Close();
    });
    dialog.Show(nullptr);
    EXPECT_FALSE(urlEntered) << way;
  }
}

TEST_F(DialogsTest, AboutBoxClosesWithOk) {
  FrmAbout about;
  host_->ExpectWindow("FrmAbout", [](User& u) {
    EXPECT_EQ(u.Win().Caption(), "About ZEFA");
    EXPECT_EQ(u.Text("LabelAbout"), kAboutLine);
    EXPECT_TRUE(u.Click("CmdAboutOK"));
    EXPECT_FALSE(u.IsOpen());
  });
  about.Show(nullptr);
}

}  // namespace
}  // namespace zefa
