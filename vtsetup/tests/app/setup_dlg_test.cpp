// The main dialog over drives in memory: the start-up questions in their
// order, Save, the questions at exit, and the menu state they leave.
#include <gtest/gtest.h>

#include <algorithm>

#include "config_merge.h"
#include "hide_records.h"
#include "menu_items.h"
#include "setup_app.h"
#include "setup_dlg.h"
#include "setup_fixture.h"
#include "setup_resources.h"
#include "vantor_install.h"

namespace vtsetup::testing {
namespace {

using ui::IDCANCEL;
using ui::IDNO;
using ui::IDOK;
using ui::IDYES;

// Runs the whole application over in-memory drives and plays the user inside the main window. A
// test lays out drives with Demo and Install, queues the windows and message boxes it expects in
// the order they open, calls Run, and lets Verify report what did not match. The callbacks run
// while their window is open, so they see the state between start and exit; written sectors,
// setup.ini and the drive blocks show what remained. Loops that start the program several times
// call ResetState between cases so that none inherits the state of another.
constexpr const char* kMain = "CSetupDlg";
constexpr const char* kInactive = "Vantor is inactive. Do you want to activate it NOW?";
constexpr const char* kApplyNow = "Do you want to apply changes to Vantor configuration NOW?";
constexpr const char* kBeforeQuit = "Do you want to apply changes to Vantor configuration before quit?";

// The id must be an item of the menu bar, because the found item is dereferenced directly.
bool MenuEnabled(User& u, int id) { return u.Win().MenuBar().Find(id)->enabled; }

// Renames the row "Win 98" of the boot menu list: a change in memory only.
void RenameWin98(User& u, const std::string& name) {
  ui::ListView& list = u.Get<ui::ListView>(IDC_MENU_LIST);
  int row = RowOf(u, IDC_MENU_LIST, "Win 98");
  // A failed ASSERT leaves only this helper; the calling test goes on.
  ASSERT_GE(row, 0);
  u.Select(IDC_MENU_LIST, row);
  ASSERT_TRUE(u.BeginLabelEdit(IDC_MENU_LIST, row));
  u.EndLabelEdit(IDC_MENU_LIST, name);
  EXPECT_EQ(list.ItemText(row), name);
}

// Looks through the sectors recorded as written to drive d, so a caller clears the transfers just
// before the step it wants to judge.
bool WroteMenu(const MemoryDisks& disks, int d) {
  for (std::uint32_t lba : disks.WrittenSectors(d))
    if (lba == MENU_SECTOR) return true;
  return false;
}

class SetupDlgTest : public SetupFixture {
 protected:
  int Run(std::vector<std::string> arguments = {}) {
    CSetupApp app(std::move(arguments));
    int code = app.Run();
    // Copied while the application still exists, so a test can check the view after Run has
    // returned.
    viewMode = app.m_nViewMode;
    return code;
  }
  std::int32_t viewMode = -1;
};

TEST_F(SetupDlgTest, InactiveFirstDriveIsOfferedAndTheWindowOpensWithActivateEnabled) {
  Demo(0, 0);
  Demo(1, 1);
  // Only drive 0 is asked about, although drive 1 has no Vantor either.
  host.ExpectMessageBox(Question(kInactive, IDNO, ui::MB_YESNO));
  host.ExpectWindow(kMain, [&](User& u) {
    EXPECT_TRUE(MenuEnabled(u, ID_ACTIVATE));
    EXPECT_FALSE(MenuEnabled(u, ID_DEACTIVATE));
    EXPECT_FALSE(MenuEnabled(u, ID_SAVE_CHANGES)) << "the start-up write leaves nothing unsaved";
    // Without Vantor there are no virtual rows; the systems of both drives are listed.
    EXPECT_EQ(Rows(u, IDC_CONFIG_LIST), (std::vector<std::string>{"Win 98", "Win XP", "MS DOS"}));
    EXPECT_TRUE(u.IsVisible(IDC_CONFIG_LIST));
    EXPECT_FALSE(u.IsVisible(IDC_MENU_LIST));
    u.Menu(ID_SAVE_CHANGES);  // nothing changed: no question
    u.Key(ui::VK_ESCAPE);     // Esc does not end the main window
    EXPECT_TRUE(u.IsOpen());
    u.Close();
  });
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(host.Verify(), "");
  EXPECT_EQ(ReadBytes(folder.Path() / "setup.ini"), (std::vector<std::uint8_t>{0, 0, 0, 0}));
  EXPECT_TRUE(std::filesystem::exists(folder.Path() / "script.log"));
}

TEST_F(SetupDlgTest, ActivatingTheFirstDriveAtStartUp) {
  Demo(0, 0);
  host.ExpectMessageBox(Question(kInactive, IDYES, ui::MB_YESNO));
  host.ExpectWindow(kMain, [&](User& u) {
    // The only drive now carries Vantor, so nothing is left to activate.
    EXPECT_FALSE(MenuEnabled(u, ID_ACTIVATE));
    EXPECT_TRUE(MenuEnabled(u, ID_DEACTIVATE));
    EXPECT_TRUE(MenuEnabled(u, ID_INSTALL_NEW_OS));
    u.Close();
  });
  Run();
  EXPECT_EQ(host.Verify(), "");
  EXPECT_TRUE(IsVantorInstalled(g_DriveBlocks[0]));
}

// A first drive that cannot be written is not offered for activation: the
// warning at start names it and why, and the window opens without asking.
TEST_F(SetupDlgTest, AFirstDriveThatCannotBeWrittenIsNotOfferedForActivation) {
  struct Case {
    const char* what;
    void (*make)(MemoryDisks&);
    std::string told;
    std::vector<std::string> rows = {"Win 98", "Win XP", "MS DOS"};
  };
  // The GPT case replaces the table with a single 0xEE entry, so the two systems of drive 0 vanish
  // and only MS DOS of drive 1 is listed. The other cases leave the systems of drive 0 readable,
  // and the default rows apply. In the last one an added entry starts at sector 900000, beyond the
  // end of the disk.
  const Case cases[] = {
      {"GPT disk",
       [](MemoryDisks& m) {
         m.Disk(0).SetTable(0, {fixtures::EntrySpec{0xEE, 1, 19999}});
       },
       "Drive 0 is read but not written: its first track holds another program's data.",
       {"MS DOS"}},
      {"another loader in the first track", [](MemoryDisks& m) { m.Disk(0).Sector(7)[3] = 0xE9; },
       "Drive 0 is read but not written: its first track holds another program's data."},
      {"write-protected disk", [](MemoryDisks& m) { m.SetReadOnly(0); },
       "Drive 0 is read but not written: it is write-protected."},
      {"a partition past the end of the disk",
       [](MemoryDisks& m) {
         m.Disk(0).SetEntry(0, 3, fixtures::EntrySpec{0x07, 900000, 5000});
       },
       "Drive 0 is read but not written: its partition table names sectors past the end of the disk."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessHost caseHost;
    Demo(0, 0);
    Demo(1, 1);
    // Must follow Demo, because it alters the disks that have just been laid out.
    c.make(disks);
    caseHost.ExpectMessageBox(
        {.text = c.told, .answer = IDOK, .caption = "Vantor Setup", .buttons = ui::MB_OK, .icon = ui::MB_ICONWARNING});
    caseHost.ExpectWindow(kMain, [&](User& u) {
      EXPECT_EQ(Rows(u, IDC_CONFIG_LIST), c.rows);
      u.Close();
    });
    Run();
    EXPECT_EQ(caseHost.Verify(), "");
    // Not even the start-up write of the configuration may reach this drive.
    EXPECT_TRUE(disks.WrittenSectors(0).empty());
    ResetState();
    // Write protection set for one case would otherwise carry over to the next.
    disks.ClearFaults();
  }
}

TEST_F(SetupDlgTest, SetupPasswordGate) {
  struct Case {
    const char* what;
    int drive;  // the drive that carries Vantor and the password
    bool cancel;
  };
  // With Vantor on drive 1 the password is asked for that drive, and after it the inactive drive 0
  // is still offered for activation.
  const Case cases[] = {{"right after a wrong one, drive 0", 0, false},
                        {"cancel ends the program", 0, true},
                        {"the first drive that carries Vantor names its digit", 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessHost caseHost;
    Demo(0, 0);
    Demo(1, 1);
    Install(c.drive, "secret");
    caseHost.ExpectWindow("CSetupPasswordDlg", [&](User& u) {
      EXPECT_EQ(u.Text(IDC_SETUP_PASSWORD_DRIVE), std::string("of Vantor from drive ") + char('0' + c.drive));
      if (c.cancel) {
        u.Click(IDCANCEL);
        return;
      }
      u.Type(IDC_SETUP_PASSWORD, "wrong");
      u.Click(IDOK);
      EXPECT_EQ(u.Text(IDC_SETUP_PASSWORD), "") << "the field is emptied";
      EXPECT_TRUE(u.IsOpen());
      u.Type(IDC_SETUP_PASSWORD, "secret");
      u.Click(IDOK);
    });
    // After a cancel nothing more is queued, so a main window or a message box that still appeared
    // would fail Verify.
    if (!c.cancel) {
      // Opens from inside the password callback, at the click after "wrong"; it is queued second
      // because the password window is already open by then.
      caseHost.ExpectMessageBox({.text = "Incorrect password", .caption = "Vantor Setup", .icon = ui::MB_ICONERROR});
      if (c.drive != 0) caseHost.ExpectMessageBox(Question(kInactive, IDNO, ui::MB_YESNO));
      caseHost.ExpectWindow(kMain, [](User& u) { u.Close(); });
    }
    // Cancelling the password counts as a normal end, so the exit code is 0 in that case too.
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(caseHost.Verify(), "");
    bool mainRan = false;
    for (const std::string& line : caseHost.Log()) mainRan |= line == "run CSetupDlg (102)";
    EXPECT_EQ(mainRan, !c.cancel);
    ResetState();
  }
}

TEST_F(SetupDlgTest, SaveAsksOnceAndWritesEveryPresentDrive) {
  Demo(0, 0);
  Demo(1, 1);
  Install(0);
  Install(1);
  host.ExpectWindow(kMain, [&](User& u) {
    // Clearing the record keeps writes made before this point, such as those of the start, out of
    // the checks below.
    disks.ClearTransfers();
    u.Key('S', ui::kCtrlMask);  // nothing changed yet: no question, no write
    EXPECT_FALSE(WroteMenu(disks, 0));
    // RenameWin98 works on the menu list, which belongs to the two-list view.
    u.Menu(ID_VIEW_SHOW_DISABLED);
    RenameWin98(u, "Ninety-eight");
    EXPECT_TRUE(MenuEnabled(u, ID_SAVE_CHANGES));
    EXPECT_FALSE(WroteMenu(disks, 0)) << "edits stay in memory";
    u.Key('S', ui::kCtrlMask);
    EXPECT_TRUE(WroteMenu(disks, 0));
    EXPECT_TRUE(WroteMenu(disks, 1));
    EXPECT_FALSE(MenuEnabled(u, ID_SAVE_CHANGES));
    u.Close();  // saved: no question
  });
  // One box is queued for two drives, so a question per drive would fail Verify.
  host.ExpectMessageBox(Question(kApplyNow, IDYES, ui::MB_YESNO));
  Run();
  EXPECT_EQ(host.Verify(), "");
  // The stored name is on the disk.
  ResetDriveBlocks();
  ASSERT_EQ(LoadDiskLibrary(), RWD_SUCCESS);
  CDriveBlockUser reader;
  std::vector<std::string> names = StoredNames(0);
  EXPECT_NE(std::find(names.begin(), names.end(), "Ninety-eight"), names.end()) << ::testing::PrintToString(names);
  ResetDriveBlocks();
  // The next start shows the stored name.
  HeadlessHost next;
  next.ExpectWindow(kMain, [&](User& u) {
    EXPECT_GE(RowOf(u, IDC_CONFIG_LIST, "Ninety-eight"), 0) << ::testing::PrintToString(Rows(u, IDC_CONFIG_LIST));
    u.Close();
  });
  Run();
  EXPECT_EQ(next.Verify(), "");
}

TEST_F(SetupDlgTest, ADriveThatIsNeverWrittenIsToldOnceAndDoesNotFailTheSave) {
  struct Case {
    const char* what;
    void (*make)(MemoryDisks&);
    std::string told;
  };
  const Case cases[] = {
      {"GPT disk",
       [](MemoryDisks& m) {
         m.Add(1).SetTable(0, {fixtures::EntrySpec{0xEE, 1, 19999}});
       },
       "Drive 1 is read but not written: its first track holds another program's data."},
      {"write-protected disk that carries Vantor", [](MemoryDisks& m) { m.SetReadOnly(1); },
       "Drive 1 is read but not written: it is write-protected."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessHost caseHost;
    Demo(0, 0);
    Demo(1, 1);
    Install(0);
    Install(1);
    // Must follow Install, because it replaces or write-protects the drive that Install has
    // prepared.
    c.make(disks);
    UnloadDiskLibrary();  // the next start asks the drives again
    caseHost.ExpectMessageBox(
        {.text = c.told, .answer = IDOK, .caption = "Vantor Setup", .buttons = ui::MB_OK, .icon = ui::MB_ICONWARNING});
    caseHost.ExpectWindow(kMain, [&](User& u) {
      u.Menu(ID_VIEW_SHOW_DISABLED);
      RenameWin98(u, "Saved");
      disks.ClearTransfers();
      u.Key('S', ui::kCtrlMask);
      EXPECT_TRUE(WroteMenu(disks, 0));
      EXPECT_TRUE(disks.WrittenSectors(1).empty());
      EXPECT_FALSE(MenuEnabled(u, ID_SAVE_CHANGES)) << "saved, although drive 1 was left alone";
      u.Close();
    });
    caseHost.ExpectMessageBox(Question(kApplyNow, IDYES, ui::MB_YESNO));
    Run();
    EXPECT_EQ(caseHost.Verify(), "");
    ResetState();
    disks.ClearFaults();
  }
}

TEST_F(SetupDlgTest, ExitQuestionAboutUnsavedChanges) {
  struct Case {
    int answer;
    bool written;
  };
  // Both cases first cancel a close and then leave through the Exit command. No must discard the
  // rename and Yes must write it, while the view goes to setup.ini either way.
  for (const Case& c : {Case{IDNO, false}, Case{IDYES, true}}) {
    SCOPED_TRACE(c.answer);
    HeadlessHost caseHost;
    Demo(0, 0);
    Install(0);
    caseHost.ExpectWindow(kMain, [&](User& u) {
      u.Menu(ID_VIEW_SHOW_DISABLED);
      RenameWin98(u, "Changed");
      // From here on only the writes of the exit count, since WroteMenu is asked after Run.
      disks.ClearTransfers();
      u.Close();
      EXPECT_TRUE(u.IsOpen()) << "Cancel keeps the window with its changes";
      EXPECT_TRUE(MenuEnabled(u, ID_SAVE_CHANGES));
      u.Menu(ID_EXIT);
      EXPECT_FALSE(u.IsOpen());
    });
    caseHost.ExpectMessageBox(Question(kBeforeQuit, IDCANCEL, ui::MB_YESNOCANCEL));
    caseHost.ExpectMessageBox(Question(kBeforeQuit, c.answer, ui::MB_YESNOCANCEL));
    Run();
    EXPECT_EQ(caseHost.Verify(), "");
    EXPECT_EQ(WroteMenu(disks, 0), c.written);
    EXPECT_EQ(viewMode, 1) << "the view in use at exit";
    EXPECT_EQ(ReadBytes(folder.Path() / "setup.ini"), (std::vector<std::uint8_t>{1, 0, 0, 0}));
    ResetState();
  }
}

TEST_F(SetupDlgTest, StartUpHooksRunInOrderWhenTheirCasesArise) {
  Demo(0, 0);
  std::vector<std::string> calls;
  // Stands in for the wizard and records the page and whether an item was passed. Returning
  // IDCANCEL makes it end as if the user had cancelled.
  Dialogs().wizard = [&](ui::Window&, OSDB_ENTRY_EX* c, int page, OSDB_ENTRY_EX**) {
    calls.push_back("wizard " + std::to_string(page) + (c ? " item" : " none"));
    return IDCANCEL;
  };
  host.ExpectMessageBox(Question(kInactive, IDNO, ui::MB_YESNO));
  host.ExpectWindow(kMain, [&](User& u) {
    u.Menu(ID_ABOUT);
    u.Key('N', ui::kCtrlMask);
    u.Menu(ID_ACTIVATE);  // only drive 0: asked directly, no choice of drive
    u.Close();
  });
  host.ExpectWindow("CAboutDlg", [&](User& u) {
    calls.push_back("about");
    u.Click(IDOK);
  });
  host.ExpectMessageBox(Question("Confirm Vantor activation on hard drive 0", IDNO, ui::MB_YESNO));
  Run();
  EXPECT_EQ(host.Verify(), "");
  // No wizard call stands before "about": with no hide records on the drive, the start does not
  // open it.
  EXPECT_EQ(calls, (std::vector<std::string>{"about", "wizard 0 none"}));
}

TEST_F(SetupDlgTest, HideRecordsOfAGoneDriveAndOfAnotherLayoutAreOfferedAtStartAndAtExit) {
  Demo(0, 0);
  Install(0);
  {
    // The records as an earlier run left them: one of a drive that is gone,
    // one made for another layout of this drive.
    ASSERT_EQ(LoadDiskLibrary(), RWD_SUCCESS);
    CDriveBlockUser reader;
    RebuildConfigurations();
    DRIVE_BLOCK& block = g_DriveBlocks[0];
    LogicalHideBytes logical{};
    logical.fill(0xFF);
    // One more than the drive's own id, kept to 27 bits so that 0x7FFFFFF wraps to 0. It differs
    // from the id of the one drive present, so the record belongs to a drive that cannot be found.
    std::uint32_t goneDrive = (block.settings.DriveId() + 1) & 0x7FFFFFF;
    ASSERT_EQ(SetHideRecord(block, goneDrive, 1234, {}, 0x55, logical), 1);
    OSDB_ENTRY_EX* win98 = nullptr;
    // Compared as a prefix, so whatever follows "Win 98" in NameText does not matter.
    for (std::size_t i = 0; i < g_ConfigEnd[0]; ++i)
      if (g_Configs[0][i].NameText().rfind("Win 98", 0) == 0) win98 = &g_Configs[0][i];
    ASSERT_NE(win98, nullptr);
    win98->SetName("Ninety-eight");  // a stored item: only one that differs is kept
    ASSERT_EQ(SaveItem(*win98), 1);
    ASSERT_EQ(SetItemHideRecord(*win98, 0, 0x55, logical), 1);
    auto index = GetItemHideRecord(*win98, 0, false);
    ASSERT_TRUE(index);
    // This is a copy, so the change needs SetRecord to reach the block. Flipping the lowest bit of
    // the fingerprint, 0x10 to 0x11 for example, makes it differ from the one just stored for this
    // layout, and the record then counts as made for another.
    HIDE_RECORD record = block.settings.Record(*index);
    record.fingerprint ^= 1;
    block.settings.SetRecord(*index, record);
    // The prepared records go to the drive, and the reset after it drops the blocks in memory, so
    // the program has to find the records by reading the drive.
    ASSERT_TRUE(WriteConfiguration());
    ResetDriveBlocks();
  }
  std::vector<std::string> calls;
  Dialogs().inaccessible = [&](ui::Window&) { calls.push_back("inaccessible"); };
  Dialogs().wizard = [&](ui::Window&, OSDB_ENTRY_EX*, int page, OSDB_ENTRY_EX**) {
    calls.push_back("wizard " + std::to_string(page));
    // A cancelled wizard corrects nothing, which is why the second close asks again.
    return IDCANCEL;
  };
  host.ExpectWindow(kMain, [&](User& u) {
    // Both hooks have already run when the window opens, the one for the missing drive first.
    EXPECT_EQ(calls, (std::vector<std::string>{"inaccessible", "wizard 145"}));
    u.Close();
    EXPECT_TRUE(u.IsOpen()) << "Yes corrects them instead of closing";
    u.Close();
  });
  const char* invalid = "Invalid configurations are still present. Do you want to correct it NOW?";
  // Yes opens the wizard at page 145 once more and keeps the window; No to the second question
  // lets it close.
  host.ExpectMessageBox(Question(invalid, IDYES, ui::MB_YESNO));
  host.ExpectMessageBox(Question(invalid, IDNO, ui::MB_YESNO));
  Run();
  EXPECT_EQ(host.Verify(), "");
  EXPECT_EQ(calls, (std::vector<std::string>{"inaccessible", "wizard 145", "wizard 145"}));
}

TEST_F(SetupDlgTest, RenameKeyIsNotTakenDuringALabelEdit) {
  Demo(0, 0);
  Install(0);
  host.ExpectWindow(kMain, [&](User& u) {
    ui::ListView& list = u.Get<ui::ListView>(IDC_CONFIG_LIST);
    u.Focus(IDC_CONFIG_LIST);
    u.Select(IDC_CONFIG_LIST, RowOf(u, IDC_CONFIG_LIST, "Win 98"));
    EXPECT_TRUE(MenuEnabled(u, ID_RENAME));
    u.Key(ui::VK_F2);
    EXPECT_TRUE(list.IsEditingLabel());
    // The flag follows the edit: set once F2 has opened the label and cleared when the edit ends,
    // even without a new name.
    EXPECT_TRUE(g_LabelEditing);
    u.Key(ui::VK_DELETE);  // the user's key, not the Delete command
    // No text means the edit is abandoned, so nothing is changed and the close below asks no
    // question.
    u.EndLabelEdit(IDC_CONFIG_LIST, std::nullopt);
    EXPECT_FALSE(g_LabelEditing);
    u.Close();
  });
  Run();
  // A Delete command would have asked "Are you sure?", which the host would report.
  EXPECT_EQ(host.Verify(), "");
}

}  // namespace
}  // namespace vtsetup::testing
