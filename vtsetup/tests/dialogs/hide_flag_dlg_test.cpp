// The hide-flag editor over a drive in memory with two primaries, an extended
// chain of two logical partitions and a swap chain: the rows of the three
// list modes, the bits each operation leaves in the item's hide record, the
// double-click cycle, the popup menu, and the dialog's OK and Cancel.
#include <gtest/gtest.h>

#include "config_merge.h"
#include "hide_flag_dlg.h"
#include "hide_records.h"
#include "partition_list.h"
#include "setup_fixture.h"
#include "setup_resources.h"

namespace vtsetup::testing {
namespace {

using fixtures::EntrySpec;
using ui::IDCANCEL;
using ui::IDOK;

constexpr const char* kDialog = "CHideFlagDlg";
// Start sector of the partition in slot 0 and also of the item built by Item(), so the item lies
// on a partition that exists.
constexpr std::uint32_t kItemStart = 63;

// Supplies the disk layout, an item to edit and readers for its hide record and for the list's
// rows. Tests read the record directly from the drive block, so they see what the dialog has
// written even while it is still open.
class HideFlagTest : public SetupFixture {
 protected:
  // Drive 0: FAT16 in slot 0, an extended chain in slot 1 (two logicals),
  // Linux in slot 2 and a swap chain in slot 3 (one logical). No file
  // systems, so nothing is detected on them.
  void Load() {
    fixtures::DiskImage& disk = disks.Add(0, 20000);
    // The entries do not overlap: the extended chain covers sectors 2000 to 7999 and the swap
    // chain 11000 to 14999. Both chains are containers and get no row of their own, which is why
    // the primary rows below are numbered 00 and 02.
    disk.SetTable(0, {EntrySpec{0x06, kItemStart, 1000}, EntrySpec{0x05, 2000, 6000}, EntrySpec{0x83, 9000, 1000},
                      EntrySpec{0xCC, 11000, 4000}});
    disk.AddChain(2000, {2000, 4000}, {{0x06, 1000}, {0x0B, 1000}});
    disk.AddChain(11000, {11000}, {{0x06, 1000}});
    ResetDriveBlocks();
    CDriveBlockUser reader;
    RebuildConfigurations();
    RestoreAllConfigurations();
  }
  // The item is made by hand and is not one of the rebuilt configurations. Its drive and start
  // sector tie it to slot 0, and it begins without a hide record.
  static OSDB_ENTRY_EX Item() {
    OSDB_ENTRY_EX c;
    c.drive = 0;
    c.start = kItemStart;
    c.flags = 1;
    c.SetName("Test item");
    return c;
  }
  // The function returns a value, so a fatal assertion cannot be used here. A missing record is
  // reported as a failure and an empty record is returned, which avoids dereferencing an empty
  // index.
  static HIDE_RECORD RecordOf(const OSDB_ENTRY_EX& item) {
    auto index = GetItemHideRecord(item, 0, false);
    EXPECT_TRUE(index);
    return index ? g_DriveBlocks[0].settings.Record(*index) : HIDE_RECORD{};
  }
  // Joins the columns of each row with a bar. The file system column is empty on these disks, so
  // it shows as two bars in a row.
  static std::vector<std::string> Rows(const ui::ListView& list) {
    std::vector<std::string> rows;
    for (int r = 0; r < list.ItemCount(); ++r) {
      std::string row;
      for (int c = 0; c < list.ColumnCount(); ++c) row += (c ? "|" : "") + list.ItemText(r, c);
      rows.push_back(row);
    }
    return rows;
  }
};

TEST_F(HideFlagTest, ListModesShowTheirRows) {
  Load();
  // Import mode drops the hide flag column and adds the logical partition of the swap chain;
  // freePrimaries then leaves only the primaries. Every partition has 1000 sectors, less than the
  // 2048 of one megabyte, so each size reads 0 MB.
  struct Case {
    bool import;
    bool freePrimaries;
    std::vector<std::string> rows;
    std::vector<std::string> headers;
  } cases[] = {
      {false,
       false,
       {"0|Primary|00||0 MB|Unchanged", "0|Primary|02||0 MB|Unchanged", "0|Logical|00||0 MB|Unchanged",
        "0|Logical|01||0 MB|Unchanged"},
       {"Disk", "Type", "N", "File system", "Size", "Hide flag"}},
      {true,
       false,
       {"0|Primary|00||0 MB", "0|Primary|02||0 MB", "0|Logical|00||0 MB", "0|Logical|01||0 MB", "0|Swap|00||0 MB"},
       {"Disk", "Type", "N", "File system", "Size"}},
      {true, true, {"0|Primary|00||0 MB", "0|Primary|02||0 MB"}, {"Disk", "Type", "N", "File system", "Size"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows.size());
    ui::Window wnd(HideFlagDialogSpec());
    CPartitionListCtrl list;
    list.Fill(wnd, IDC_HIDE_PARTITIONS, c.import, c.freePrimaries);
    OSDB_ENTRY_EX item = Item();
    list.ShowStates(&item);
    EXPECT_EQ(Rows(list.List()), c.rows);
    std::vector<std::string> headers;
    for (const auto& column : list.List().Columns()) headers.push_back(column.text);
    EXPECT_EQ(headers, c.headers);
    EXPECT_EQ(list.List().Column(4).format, 1) << "sizes are right-aligned";
    EXPECT_EQ(list.m_bAllUnchanged, 1);
  }
}

TEST(PartitionRowTexts, SizesTurnToGigabytesAbove2097151Sectors) {
  // 2097152 sectors are exactly 1024 MB and the first size shown in gigabytes. One sector less is
  // cut to 1023 MB, and 3000000 / 2097152 is about 1.4305, shown as 1.43.
  EXPECT_EQ(PartitionRowSize(2097152), "1.00 GB");
  EXPECT_EQ(PartitionRowSize(2097151), "1023 MB");
  EXPECT_EQ(PartitionRowSize(3000000), "1.43 GB");
  EXPECT_EQ(PartitionRowSize(2047), "0 MB");
}

TEST_F(HideFlagTest, BoxesSetTheBitsOfTheRowsPartition) {
  Load();
  using L = LogicalHideBytes;
  // All bits set means that no logical partition is changed. The seven bytes hold 56 bits: logical
  // n clears bit n for Hide, and both bit n and bit n + 28 for Unhide. For logical 0 that gives
  // 0xFE in byte 0 and, for Unhide, 0xEF in byte 3.
  constexpr L kAll{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  struct Case {
    int row;
    // After Hide, after Unhide, after clearing Unhide (Unchanged).
    std::array<std::uint8_t, 3> primary;
    // The primary byte holds one bit pair per slot with slot 0 at the top: 01 hides, 00 unhides
    // and 10 leaves unchanged. Starting from 0xAA, slot 0 therefore gives 0x6A, then 0x2A, then
    // 0xAA again.
    std::array<L, 3> logical;
  } cases[] = {
      {0, {0x6A, 0x2A, 0xAA}, {kAll, kAll, kAll}},
      {1, {0xA6, 0xA2, 0xAA}, {kAll, kAll, kAll}},  // slot 2: bits 3 and 2 at 01, 00, 10
      {2,
       {0xAA, 0xAA, 0xAA},
       {L{0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, L{0xFE, 0xFF, 0xFF, 0xEF, 0xFF, 0xFF, 0xFF}, kAll}},
      {3,
       {0xAA, 0xAA, 0xAA},
       {L{0xFD, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, L{0xFD, 0xFF, 0xFF, 0xDF, 0xFF, 0xFF, 0xFF}, kAll}},
  };
  OSDB_ENTRY_EX item = Item();
  host.ExpectWindow(kDialog, [&](User& u) {
    EXPECT_EQ(u.Text(IDC_HIDE_TITLE), "Test item");
    for (const Case& c : cases) {
      SCOPED_TRACE(c.row);
      u.Select(IDC_HIDE_PARTITIONS, c.row);
      EXPECT_TRUE(u.IsEnabled(IDC_HIDE_BOX));
      // Every case ends in Unchanged, so a newly selected row shows neither box checked and the
      // next case starts from the default bytes.
      EXPECT_FALSE(u.Get<ui::CheckBox>(IDC_HIDE_BOX).Checked());
      const char* texts[] = {"Hide", "Unhide", "Unchanged"};
      for (int step = 0; step < 3; ++step) {
        // Step 0 checks Hide, step 1 checks Unhide, which clears Hide, and step 2 clicks Unhide
        // again to clear it, leaving both boxes empty. The record is compared after each click
        // because changes are written at once, not on OK.
        u.Click(step == 0 ? IDC_HIDE_BOX : IDC_UNHIDE_BOX);
        HIDE_RECORD r = RecordOf(item);
        EXPECT_EQ(r.primaryHide, c.primary[static_cast<std::size_t>(step)]) << step;
        EXPECT_EQ(r.logicalHide, c.logical[static_cast<std::size_t>(step)]) << step;
        EXPECT_EQ(u.Get<ui::ListView>(IDC_HIDE_PARTITIONS).ItemText(c.row, 5), texts[step]);
        EXPECT_EQ(u.Get<ui::CheckBox>(IDC_HIDE_BOX).Checked(), step == 0);
        EXPECT_EQ(u.Get<ui::CheckBox>(IDC_UNHIDE_BOX).Checked(), step == 1);
      }
    }
    u.Click(IDOK);
  });
  // The explicit length keeps the zero bytes in the string, as in a padded name field; the title
  // must still show just "Test item".
  EXPECT_EQ(CHideFlagDlg(nullptr).Run(item, std::string("Test item\0\0\0\0\0\0", ITEM_NAME_SIZE)), IDOK);
  EXPECT_EQ(host.Verify(), "");
}

TEST_F(HideFlagTest, DoubleClickCyclesAndThePopupGraysTheCurrentState) {
  Load();
  OSDB_ENTRY_EX item = Item();
  host.ExpectWindow(kDialog, [&](User& u) {
    auto& list = u.Get<ui::ListView>(IDC_HIDE_PARTITIONS);
    EXPECT_FALSE(u.IsEnabled(IDC_HIDE_BOX)) << "no row selected yet";
    // The fourth double-click wraps round to Hide, so the popup menu below opens on a hidden row.
    for (const char* expected : {"Hide", "Unhide", "Unchanged", "Hide"}) {
      u.DoubleClick(IDC_HIDE_PARTITIONS, 1);
      EXPECT_EQ(list.ItemText(1, 5), expected);
    }
    // The click opens the menu, and the expectation registered below answers it with Unhide. Row 1
    // is slot 2, so bits 3 and 2 become 00 and 0xAA turns into 0xA2.
    u.RightClick(IDC_HIDE_PARTITIONS, 1, {300, 200});
    EXPECT_EQ(list.ItemText(1, 5), "Unhide");
    EXPECT_EQ(RecordOf(item).primaryHide, 0xA2);
    u.Click(IDCANCEL);
  });
  host.ExpectPopupMenu(ID_HIDE_SET_UNHIDE, [](const ui::Menu& menu, ui::Point at) {
    EXPECT_FALSE(menu.Find(ID_HIDE_SET_HIDE)->enabled) << "the row is hidden";
    EXPECT_TRUE(menu.Find(ID_HIDE_SET_UNHIDE)->enabled);
    EXPECT_TRUE(menu.Find(ID_HIDE_SET_UNCHANGED)->enabled);
    EXPECT_EQ(menu.Find(ID_HIDE_SET_HIDE)->text, "Hide");
    EXPECT_EQ(menu.Find(ID_HIDE_SET_UNCHANGED)->text, "Unchanged");
    EXPECT_EQ(at.x, 300);
    EXPECT_EQ(at.y, 200);
  });
  // A copy of the whole block, so the comparison after Cancel would also reveal a record that the
  // dialog added and left behind.
  const SETTINGS_BLOCK before = g_DriveBlocks[0].settings;
  EXPECT_EQ(CHideFlagDlg(nullptr).Run(item, "Test item"), IDCANCEL);
  EXPECT_EQ(host.Verify(), "");
  EXPECT_EQ(g_DriveBlocks[0].settings, before) << "Cancel restores the records";
}

TEST_F(HideFlagTest, PopupNeedsASelectedRowAndOkKeepsTheChange) {
  Load();
  OSDB_ENTRY_EX item = Item();
  host.ExpectWindow(kDialog, [&](User& u) {
    u.Get<ui::ListView>(IDC_HIDE_PARTITIONS).ClearSelection();
    u.RightClick(IDC_HIDE_PARTITIONS, -1);  // no row: no menu, which the host would report
    u.Select(IDC_HIDE_PARTITIONS, 2);
    u.Click(IDC_UNHIDE_BOX);
    u.Click(IDOK);
  });
  EXPECT_EQ(CHideFlagDlg(nullptr).Run(item, "Test item"), IDOK);
  EXPECT_EQ(host.Verify(), "");
  EXPECT_EQ(RecordOf(item).logicalHide, (LogicalHideBytes{0xFE, 0xFF, 0xFF, 0xEF, 0xFF, 0xFF, 0xFF}));
  EXPECT_FALSE(HasDefaultHideFlags(item));
}

TEST_F(HideFlagTest, AFullSettingsBlockIsReportedAndTheRowsStayBlank) {
  Load();
  LogicalHideBytes logical;
  logical.fill(0xFF);
  // Fills the block to its limit with records of another drive. Each start sector is different, so
  // every call adds a record instead of replacing one, and none of them belongs to the item under
  // test.
  for (std::uint32_t i = 0; i < MAX_STORED_HIDE_RECORDS; ++i)
    ASSERT_EQ(SetHideRecord(g_DriveBlocks[0], MakeItemKey(2, 0x1234), 100 + i, {}, 0x6A, logical), 1);
  OSDB_ENTRY_EX item = Item();
  host.ExpectMessageBox({.text = "Too many configurations.", .caption = "Vantor Setup", .icon = ui::MB_ICONERROR});
  host.ExpectWindow(kDialog, [&](User& u) {
    // With no space for a record the row has no state to show, so the flag column is empty instead
    // of reading "Unchanged".
    EXPECT_EQ(u.Get<ui::ListView>(IDC_HIDE_PARTITIONS).ItemText(0, 5), "");
    u.Click(IDCANCEL);
  });
  CHideFlagDlg(nullptr).Run(item, "Test item");
  EXPECT_EQ(host.Verify(), "");
  // The refused record must not appear after the dialog closes either.
  EXPECT_FALSE(GetItemHideRecord(item, 0, false));
}

}  // namespace
}  // namespace vtsetup::testing
