// Editing in the main dialog's lists over drives in memory: moving items
// between the boot menu and the disabled list, deleting, the info panel, the
// context menu and drag and drop. Nothing reaches a disk before Save.
#include <gtest/gtest.h>

#include <algorithm>

#include "config_merge.h"
#include "hide_records.h"
#include "main_dialog_edit.h"
#include "setup_app.h"
#include "setup_dlg.h"
#include "setup_fixture.h"
#include "setup_resources.h"

namespace vtsetup::testing {
namespace {

using ui::IDCANCEL;
using ui::IDNO;
using ui::IDOK;
using ui::IDYES;

constexpr const char* kMain = "CSetupDlg";

// Halves are cut to whole pixels: left 10 and width 101 give x = 60.
ui::Point Centre(const ui::Rect& r) { return {r.left + r.width / 2, r.top + r.height / 2}; }

// Open and ExpectMessageBox queue what is to happen, and Run starts the application that plays it
// through. A test therefore queues its windows, menus and answers before it calls Run.
class MainDialogEditTest : public SetupFixture {
 protected:
  void Run() {
    CSetupApp app({});
    app.Run();
  }
  // Drive 0 with Vantor; the window in the two-list view.
  void Open(const std::function<void(User&)>& script) {
    // script is copied into the lambda, as the lambda runs in Run, when Open has returned and the
    // function object its reference was bound to may be gone.
    host.ExpectWindow(kMain, [&, script](User& u) {
      u.Menu(ID_VIEW_SHOW_DISABLED);
      disks.ClearTransfers();
      // A failed ASSERT in the script returns from the script alone, so the write check and Close
      // still follow.
      script(u);
      EXPECT_TRUE(disks.WrittenSectors(0).empty()) << "edits stay in memory until Save";
      // Closing with unsaved edits asks whether to apply them; a test that leaves edits has to
      // queue an answer to that question.
      u.Close();
    });
  }
  void Choose(User& u, int list, const std::string& text) {
    int row = RowOf(u, list, text);
    ASSERT_GE(row, 0) << text << " in " << ::testing::PrintToString(Rows(u, list));
    // Both focus and selection are set because the Menu and Key calls that follow name no list.
    u.Focus(list);
    u.Select(list, row);
  }
  // Drags the selected row of `from` and lets it go at a screen point.
  void Drag(User& u, int from, const std::string& text, ui::Point drop) {
    Choose(u, from, text);
    ASSERT_TRUE(u.BeginDrag(from, RowOf(u, from, text)));
    EXPECT_TRUE(u.Win().HasCapture());
    // drop is a screen point, while WindowMouse takes one relative to the window, so it is
    // converted for both the move and the release.
    u.WindowMouse(ui::Event::MouseMove, u.Win().ScreenToClient(drop));
    ui::Control* label = u.Win().Find(IDC_DRAG_WINDOW);
    ASSERT_NE(label, nullptr);
    // The stored name field keeps its padding blanks.
    EXPECT_EQ(label->Text().rfind(" " + text, 0), 0u) << label->Text();
    // The row's small image stands before the text, on the same background.
    auto* dragged = dynamic_cast<ui::Label*>(label);
    ASSERT_NE(dragged, nullptr);
    // The row is read before the release, since the drop may move it to the other list and leave
    // the reference dangling.
    const ui::ListView& source = u.Get<ui::ListView>(from);
    const ui::ListViewItem& row = source.Item(RowOf(u, from, text));
    // A negative index cast to size_t would be huge and make at() throw, so it is ruled out first.
    ASSERT_GE(row.image, 0);
    EXPECT_EQ(dragged->Picture(), source.SmallImages().images.at(static_cast<std::size_t>(row.image)));
    host.SetCursorPos(drop);
    u.WindowMouse(ui::Event::MouseUp, u.Win().ScreenToClient(drop));
    EXPECT_FALSE(u.Win().HasCapture());
    EXPECT_EQ(u.Win().Find(IDC_DRAG_WINDOW), nullptr);
  }
};

TEST_F(MainDialogEditTest, ButtonsAndDoubleClickMoveItemsBetweenTheLists) {
  Demo(0, 0);
  Install(0);
  Open([&](User& u) {
    EXPECT_EQ(Rows(u, IDC_MENU_LIST), (std::vector<std::string>{"Boot from floppy", "Win 98", "Win XP"}));
    Choose(u, IDC_MENU_LIST, "Win 98");
    // The buttons follow the list that holds the selection: Remove for the boot menu, Add for the
    // disabled list.
    EXPECT_TRUE(u.IsEnabled(IDC_REMOVE));
    EXPECT_FALSE(u.IsEnabled(IDC_ADD));
    u.Click(IDC_REMOVE);
    EXPECT_EQ(Rows(u, IDC_MENU_LIST), (std::vector<std::string>{"Boot from floppy", "Win XP"}));
    EXPECT_GE(RowOf(u, IDC_DISABLED_LIST, "Win 98"), 0);
    EXPECT_EQ(u.Get<ui::ListView>(IDC_DISABLED_LIST).SelectedItem(), RowOf(u, IDC_DISABLED_LIST, "Win 98"));
    EXPECT_TRUE(u.Win().MenuBar().Find(ID_SAVE_CHANGES)->enabled);
    // Double-click in the disabled list enables it again.
    Choose(u, IDC_DISABLED_LIST, "Win 98");
    EXPECT_TRUE(u.IsEnabled(IDC_ADD));
    u.DoubleClick(IDC_DISABLED_LIST, RowOf(u, IDC_DISABLED_LIST, "Win 98"));
    EXPECT_EQ(RowOf(u, IDC_DISABLED_LIST, "Win 98"), -1);
    EXPECT_EQ(u.Get<ui::ListView>(IDC_MENU_LIST).SelectedItem(), RowOf(u, IDC_MENU_LIST, "Win 98"));
    // The commands do the same.
    Choose(u, IDC_MENU_LIST, "Win XP");
    u.Menu(ID_DISABLE);
    EXPECT_EQ(RowOf(u, IDC_MENU_LIST, "Win XP"), -1);
    Choose(u, IDC_DISABLED_LIST, "Win XP");
    u.Menu(ID_ENABLE);
    EXPECT_GE(RowOf(u, IDC_MENU_LIST, "Win XP"), 0);
    // Win 98 and Win XP are both back, so nothing is left to save; Close asks nothing and no
    // message box is queued.
    EXPECT_FALSE(u.Win().MenuBar().Find(ID_SAVE_CHANGES)->enabled) << "back as it was saved";
  });
  Run();
  EXPECT_EQ(host.Verify(), "");
}

TEST_F(MainDialogEditTest, DraggingTheFloppyRowSetsTheOptionOnlyWhenDroppedOnTheBootMenu) {
  Demo(0, 0);
  Install(0);
  Open([&](User& u) {
    // A new installation shows the floppy row in the boot menu.
    ASSERT_GE(RowOf(u, IDC_MENU_LIST, "Boot from floppy"), 0);
    // A point near the window's corner, on neither list, so a drop there must leave the item where
    // it was.
    ui::Point outside = u.Win().ClientToScreen({2, 2});
    Drag(u, IDC_MENU_LIST, "Boot from floppy", outside);
    EXPECT_NE(g_DriveBlocks[0].options & OPT_FLOPPY, 0);
    Drag(u, IDC_MENU_LIST, "Boot from floppy", Centre(u.Win().ScreenRect(u.At(IDC_DISABLED_LIST))));
    EXPECT_EQ(RowOf(u, IDC_MENU_LIST, "Boot from floppy"), -1);
    // The row's list and the OPT_FLOPPY bit must change together: bit clear in the disabled list,
    // bit set in the boot menu.
    EXPECT_EQ(g_DriveBlocks[0].options & OPT_FLOPPY, 0);
    EXPECT_EQ(u.Win().Focus(), &u.At(IDC_DISABLED_LIST));
    // From the disabled list: a drop outside or on its own list changes nothing.
    Drag(u, IDC_DISABLED_LIST, "Boot from floppy", outside);
    Drag(u, IDC_DISABLED_LIST, "Boot from floppy", Centre(u.Win().ScreenRect(u.At(IDC_DISABLED_LIST))));
    EXPECT_EQ(RowOf(u, IDC_MENU_LIST, "Boot from floppy"), -1);
    EXPECT_EQ(g_DriveBlocks[0].options & OPT_FLOPPY, 0);
    Drag(u, IDC_DISABLED_LIST, "Boot from floppy", Centre(u.Win().ScreenRect(u.At(IDC_MENU_LIST))));
    EXPECT_GE(RowOf(u, IDC_MENU_LIST, "Boot from floppy"), 0);
    EXPECT_EQ(RowOf(u, IDC_DISABLED_LIST, "Boot from floppy"), -1);
    EXPECT_NE(g_DriveBlocks[0].options & OPT_FLOPPY, 0);
    EXPECT_EQ(u.Win().Focus(), &u.At(IDC_MENU_LIST));
    // And back.
    Drag(u, IDC_MENU_LIST, "Win 98", Centre(u.Win().ScreenRect(u.At(IDC_DISABLED_LIST))));
    EXPECT_GE(RowOf(u, IDC_DISABLED_LIST, "Win 98"), 0);
    EXPECT_EQ(u.Win().Focus(), &u.At(IDC_DISABLED_LIST));
  });
  host.ExpectMessageBox(
      Question("Do you want to apply changes to Vantor configuration before quit?", IDNO, ui::MB_YESNOCANCEL));
  Run();
  EXPECT_EQ(host.Verify(), "");
}
TEST_F(MainDialogEditTest, DeletingAStoredItemBringsTheDetectedOneBackDisabled) {
  Demo(0, 0);
  Install(0);
  Open([&](User& u) {
    // No: nothing happens.
    Choose(u, IDC_MENU_LIST, "Win 98");
    u.Menu(ID_DELETE);
    EXPECT_GE(RowOf(u, IDC_MENU_LIST, "Win 98"), 0);
    // Yes: the stored item goes; the partition is still detected, so its
    // configuration comes back among the disabled items.
    Choose(u, IDC_MENU_LIST, "Win 98");
    u.Key(ui::VK_DELETE);
    EXPECT_EQ(RowOf(u, IDC_MENU_LIST, "Win 98"), -1);
    EXPECT_GE(RowOf(u, IDC_DISABLED_LIST, "Win 98"), 0);
    // Now it is a dynamic configuration, which cannot be deleted.
    Choose(u, IDC_DISABLED_LIST, "Win 98");
    // A dynamic item is refused with an error box and without the question, which is why the queue
    // below holds two questions, No and then Yes, before the error.
    u.Menu(ID_DELETE);
    EXPECT_GE(RowOf(u, IDC_DISABLED_LIST, "Win 98"), 0);
    // Virtual rows are not deleted and ask nothing.
    Choose(u, IDC_MENU_LIST, "Boot from floppy");
    u.Menu(ID_DELETE);
    EXPECT_GE(RowOf(u, IDC_MENU_LIST, "Boot from floppy"), 0);
  });
  host.ExpectMessageBox(Question("Are you sure?", IDNO, ui::MB_YESNO));
  host.ExpectMessageBox(Question("Are you sure?", IDYES, ui::MB_YESNO));
  host.ExpectMessageBox({.text = "This configuration is dynamic. It can not be deleted from list.",
                         .caption = "Vantor Setup",
                         .icon = ui::MB_ICONERROR});
  host.ExpectMessageBox(
      Question("Do you want to apply changes to Vantor configuration before quit?", IDNO, ui::MB_YESNOCANCEL));
  Run();
  EXPECT_EQ(host.Verify(), "");
}

TEST_F(MainDialogEditTest, EnablingAnInvalidConfigurationAsksForItsHideFlagsFirst) {
  Demo(0, 0);
  Install(0);
  int asked = 0;
  int answer = IDCANCEL;
  // Stands in for the hide flag dialog and returns whatever answer holds at the time; the
  // variables are captured by reference, so the script can change the answer between two tries.
  Dialogs().hideFlag = [&](ui::Window&, OSDB_ENTRY_EX& c, const std::string& title) {
    ++asked;
    EXPECT_EQ(title.size(), ITEM_NAME_SIZE);
    EXPECT_EQ(title.rfind("Win 98", 0), 0u);
    EXPECT_TRUE(IsItemInvalid(c));
    return answer;
  };
  Open([&](User& u) {
    Choose(u, IDC_MENU_LIST, "Win 98");
    u.Click(IDC_REMOVE);
    auto rowData = [&] {
      return u.Get<ui::ListView>(IDC_DISABLED_LIST)
          .Items()[static_cast<std::size_t>(RowOf(u, IDC_DISABLED_LIST, "Win 98"))]
          .data;
    };
    OSDB_ENTRY_EX* c = RowConfiguration(rowData());
    ASSERT_NE(c, nullptr);
    // A hide record made for another partition layout makes it invalid.
    ASSERT_GE(SetItemHideRecord(*c, 0, 1, LogicalHideBytes{}), 0);
    // The record must be made before the fingerprint changes, so that it belongs to the old
    // layout. XOR with a nonzero value is sure to change the word, and the same XOR at the end of
    // the script restores this global.
    g_LayoutFingerprint[0] ^= 0x5A5A5A5Au;
    ASSERT_TRUE(IsItemInvalid(*c));
    Choose(u, IDC_DISABLED_LIST, "Win 98");
    u.Click(IDC_ADD);
    EXPECT_EQ(asked, 1);
    EXPECT_GE(RowOf(u, IDC_DISABLED_LIST, "Win 98"), 0) << "Cancel leaves it disabled";
    answer = IDOK;
    Choose(u, IDC_DISABLED_LIST, "Win 98");
    u.Click(IDC_ADD);
    // The count is 2, one for each click on Add. The stub alters nothing in the configuration, so
    // it is the answer OK that lets the still mismatched item through.
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(RowOf(u, IDC_DISABLED_LIST, "Win 98"), -1);
    EXPECT_GE(RowOf(u, IDC_MENU_LIST, "Win 98"), 0);
    g_LayoutFingerprint[0] ^= 0x5A5A5A5Au;
  });
  host.ExpectMessageBox([](const ui::MessageBoxRequest&) { return IDNO; });
  Run();
  EXPECT_EQ(asked, 2);
}

TEST(ItemInfoTexts, TypeAndSize) {
  PARTITION_ENTRY swapRecord;
  swapRecord.slot = LOGICAL_SLOT | SWAP_CHAIN_SLOT;
  PARTITION_ENTRY logicalRecord;
  logicalRecord.slot = LOGICAL_SLOT;
  // The top bit marks a logical partition and the rest is its number, shown in two decimal digits:
  // 0x85 is 0x80 + 5, giving 05, and 0x8C is 0x80 + 12, giving 12. Swap needs a record that says
  // so; a null record gives plain Logical.
  struct Case {
    std::uint8_t partition;
    PARTITION_ENTRY* record;
    const char* type;
  } cases[] = {
      {1, nullptr, "Primary 01"},
      {0x85, &swapRecord, "Swap 05"},
      {0x85, &logicalRecord, "Logical 05"},
      {0x8C, nullptr, "Logical 12"},
  };
  for (const Case& c : cases) {
    OSDB_ENTRY_EX item;
    item.partition = c.partition;
    item.partitionRecord = c.record;
    EXPECT_EQ(ItemTypeText(item), c.type);
  }
  // Sizes count 512-byte sectors, 2048 to the MB: 2000000 / 2048 = 976.56, cut to 976. From 1024
  // MB on the unit is GB: 2097152 / 2048 = 1024 gives 1.00, one sector less gives 1023 MB, and
  // 3000000 is 1464.8 MB or 1.43 GB.
  EXPECT_EQ(ItemSizeText(3000000), "1.43 GB");
  EXPECT_EQ(ItemSizeText(2000000), "976 MB");
  EXPECT_EQ(ItemSizeText(2097151), "1023 MB");
  EXPECT_EQ(ItemSizeText(2097152), "1.00 GB");
  EXPECT_EQ(ItemSizeText(0), "0 MB");
}

TEST_F(MainDialogEditTest, InfoPanelDescribesTheSelection) {
  Demo(0, 0);
  Install(0);
  Open([&](User& u) {
    Choose(u, IDC_MENU_LIST, "Win 98");
    EXPECT_EQ(u.Text(IDC_INFO_DISK), "0");
    EXPECT_EQ(u.Text(IDC_INFO_TYPE).rfind("Primary 0", 0), 0u) << u.Text(IDC_INFO_TYPE);
    EXPECT_FALSE(u.Text(IDC_INFO_FILE_SYSTEM).empty());
    EXPECT_NE(u.Text(IDC_INFO_SIZE).find(" MB"), std::string::npos);
    Choose(u, IDC_MENU_LIST, "Boot from floppy");
    // A virtual row has no partition to describe, so the four fields must be emptied and not keep
    // the values of Win 98.
    for (int id : {IDC_INFO_DISK, IDC_INFO_TYPE, IDC_INFO_FILE_SYSTEM, IDC_INFO_SIZE}) EXPECT_EQ(u.Text(id), "");
  });
  Run();
  EXPECT_EQ(host.Verify(), "");
}

TEST_F(MainDialogEditTest, ContextMenusByRow) {
  Demo(0, 0);
  Install(0);
  // Flattens a menu into texts to compare: "-" for a separator, a leading "*" for the default
  // item.
  auto entries = [](const ui::Menu& menu) {
    std::vector<std::string> out;
    for (const ui::MenuItem& item : menu.items)
      out.push_back(item.separator ? "-" : (item.isDefault ? "*" : "") + item.text);
    return out;
  };
  std::vector<std::vector<std::string>> seen;
  auto record = [&](const ui::Menu& m, ui::Point) { seen.push_back(entries(m)); };
  // Menus are queued in the order of the right-clicks. 0 picks no command, so the first two just
  // record their entries; the third picks ID_DISABLE, which moves Win XP.
  host.ExpectPopupMenu(0, record);
  host.ExpectPopupMenu(0, record);
  host.ExpectPopupMenu(ID_DISABLE, record);
  Open([&](User& u) {
    Choose(u, IDC_MENU_LIST, "Win 98");
    u.RightClick(IDC_MENU_LIST, RowOf(u, IDC_MENU_LIST, "Win 98"));
    Choose(u, IDC_DISABLED_LIST, "Old MBR sector");
    u.RightClick(IDC_DISABLED_LIST, RowOf(u, IDC_DISABLED_LIST, "Old MBR sector"));
    // The chosen command runs.
    Choose(u, IDC_MENU_LIST, "Win XP");
    u.RightClick(IDC_MENU_LIST, RowOf(u, IDC_MENU_LIST, "Win XP"));
    EXPECT_GE(RowOf(u, IDC_DISABLED_LIST, "Win XP"), 0);
  });
  host.ExpectMessageBox(
      Question("Do you want to apply changes to Vantor configuration before quit?", IDNO, ui::MB_YESNOCANCEL));
  Run();
  EXPECT_EQ(host.Verify(), "");
  // seen is filled while Run is going, so it is checked afterwards; the size is asserted first
  // because indexing past the end of a shorter vector is undefined.
  ASSERT_EQ(seen.size(), 3u);
  // Without a boot-sector slot the item offers no Delete.
  EXPECT_EQ(seen[0],
            (std::vector<std::string>{"&Create", "Rena&me", "-", "&Password", "-", "*Di&sable", "-", "P&roperties"}));
  EXPECT_EQ(seen[1], (std::vector<std::string>{"*&Enable"}));
}

}  // namespace
}  // namespace vtsetup::testing
