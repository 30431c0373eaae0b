// The inaccessible configurations over two drives in memory: hide records of
// items on drives that are gone, listed once per item location in reverse
// order, deleted from every present drive, and all back after Cancel.
#include <gtest/gtest.h>

#include "hide_records.h"
#include "inaccessible_dlg.h"
#include "setup_fixture.h"

namespace vtsetup::testing {
namespace {

using ui::IDCANCEL;
using ui::IDOK;

constexpr const char* kDialog = "CInaccessibleDlg";
// Must differ from the identity of both disks that Load adds, or the records made with it would
// not count as orphans.
constexpr std::uint32_t kGoneDrive = 0x0456789;

class InaccessibleTest : public SetupFixture {
 protected:
  // Presence is asserted because the tests write records straight into these two drive blocks.
  void Load() {
    disks.Add(0);
    disks.Add(1);
    ResetDriveBlocks();
    CDriveBlockUser reader;
    ASSERT_TRUE(g_DriveBlocks[0].IsPresent());
    ASSERT_TRUE(g_DriveBlocks[1].IsPresent());
  }
  // A record of an item on the gone drive, with its slot and sector, on drive d.
  static void Orphan(int d, std::uint8_t slot, std::uint32_t lba, const std::string& name) {
    // The head is zero-filled and shorter than some names, so a long one is cut: "Third one long
    // name" is kept as its first twelve characters, "Third one lo".
    HideNameHead head{};
    std::copy_n(name.begin(), std::min(name.size(), head.size()), head.begin());
    LogicalHideBytes logical;
    logical.fill(0xFF);
    ASSERT_EQ(SetHideRecord(g_DriveBlocks[static_cast<std::size_t>(d)], MakeItemKey(slot, kGoneDrive), lba, head, 0x6A,
                            logical),
              1);
  }
  static std::size_t Records(int d) { return HideRecordCount(g_DriveBlocks[static_cast<std::size_t>(d)].settings); }
};

TEST_F(InaccessibleTest, RowsInReverseOrderDeleteEverywhereAndCancelRestores) {
  Load();
  Orphan(0, 1, 100, "First");
  Orphan(0, 2, 200, "Second");
  // The same item's record on the other drive: one row for both.
  Orphan(1, 1, 100, "First");
  Orphan(1, 3, 300, "Third one long name");
  // Cancel is tried first and has to bring back both blocks exactly, since the OK pass expects the
  // same three rows again.
  const SETTINGS_BLOCK before0 = g_DriveBlocks[0].settings;
  const SETTINGS_BLOCK before1 = g_DriveBlocks[1].settings;

  for (int answer : {IDCANCEL, IDOK}) {
    SCOPED_TRACE(answer);
    host.ExpectWindow(kDialog, [&](User& u) {
      EXPECT_EQ(Rows(u, IDC_INACCESSIBLE_LIST), (std::vector<std::string>{"Third one lo", "Second", "First"}));
      EXPECT_EQ(u.Get<ui::ListView>(IDC_INACCESSIBLE_LIST).SelectedItem(), 0);
      u.Select(IDC_INACCESSIBLE_LIST, 2);
      // One delete acts on the item's location, not on a single record: slot 1 at sector 100 is
      // stored on both drives, so each count falls from 2 to 1.
      u.Click(IDC_INACCESSIBLE_DELETE);
      EXPECT_EQ(Records(0), 1u) << "First went from drive 0";
      EXPECT_EQ(Records(1), 1u) << "and from drive 1";
      EXPECT_EQ(Rows(u, IDC_INACCESSIBLE_LIST), (std::vector<std::string>{"Third one lo", "Second"}));
      EXPECT_EQ(u.Get<ui::ListView>(IDC_INACCESSIBLE_LIST).SelectedItem(), 1) << "the row before the deleted last one";
      // The selection moves to a remaining row after each delete, so two more clicks empty the
      // list without selecting again. The button must then be disabled, as nothing is left to
      // delete.
      u.Click(IDC_INACCESSIBLE_DELETE);
      u.Click(IDC_INACCESSIBLE_DELETE);
      EXPECT_EQ(u.Get<ui::ListView>(IDC_INACCESSIBLE_LIST).ItemCount(), 0);
      EXPECT_FALSE(u.IsEnabled(IDC_INACCESSIBLE_DELETE));
      u.Click(answer);
    });
    // The result is 0 for either answer, so the difference between OK and Cancel can be seen only
    // in the drive blocks.
    EXPECT_EQ(CInaccessibleDlg(nullptr).DoModal(), 0);
    EXPECT_EQ(host.Verify(), "");
    if (answer == IDCANCEL) {
      EXPECT_EQ(g_DriveBlocks[0].settings, before0);
      EXPECT_EQ(g_DriveBlocks[1].settings, before1);
    } else {
      EXPECT_EQ(Records(0) + Records(1), 0u);
    }
  }
}

TEST_F(InaccessibleTest, EveryOrphanIsListedBeyondThirtyTwo) {
  Load();
  for (std::uint32_t i = 0; i < 20; ++i) {
    // Each record has its own start sector, so none are merged and twenty on each drive make forty
    // rows.
    Orphan(0, 1, 1000 + i, "Zero " + std::to_string(i));
    Orphan(1, 1, 2000 + i, "One " + std::to_string(i));
  }
  host.ExpectWindow(kDialog, [&](User& u) {
    auto& list = u.Get<ui::ListView>(IDC_INACCESSIBLE_LIST);
    EXPECT_EQ(list.ItemCount(), 40);
    EXPECT_EQ(list.ItemText(0), "One 19");
    EXPECT_EQ(list.ItemText(39), "Zero 0");
    u.Select(IDC_INACCESSIBLE_LIST, 0);
    u.Click(IDC_INACCESSIBLE_DELETE);
    EXPECT_EQ(list.ItemCount(), 39);
    u.Click(IDOK);
  });
  CInaccessibleDlg(nullptr).DoModal();
  EXPECT_EQ(host.Verify(), "");
  // Row 0 was "One 19", stored on drive 1 alone, so drive 0 keeps all twenty records.
  EXPECT_EQ(Records(0), 20u);
  EXPECT_EQ(Records(1), 19u);
}

}  // namespace
}  // namespace vtsetup::testing
