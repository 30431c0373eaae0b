// The boot-menu and configuration lists over the demonstration disks: rows
// and their order, virtual rows, columns, images, renaming and reselection.
#include <gtest/gtest.h>

#include "config_lists.h"
#include "config_merge.h"
#include "hide_records.h"
#include "menu_items.h"
#include "setup_dlg.h"
#include "setup_fixture.h"
#include "setup_resources.h"

namespace vtsetup::testing {
namespace {

std::vector<std::string> Texts(const ui::ListView& list, int column = 0) {
  std::vector<std::string> texts;
  for (int i = 0; i < list.ItemCount(); ++i) texts.push_back(list.ItemText(i, column));
  return texts;
}

std::vector<std::string> Headers(const ui::ListView& list) {
  std::vector<std::string> headers;
  for (const ui::ListColumn& c : list.Columns()) headers.push_back(c.text);
  return headers;
}

// Builds the real lists of the setup dialog on one window over disks held by the base fixture.
// Tests change the global drive blocks or items directly and then call Fill again; a list shows
// such a change only after it is refilled.
class ConfigListsTest : public SetupFixture {
 protected:
  // Drive 0 holds Win 98 and Win XP, drive 1 MS DOS; with `vantor` drive 0 carries Vantor.
  void Load(bool vantor) {
    // The disks and the optional install must be in place before ResetDriveBlocks and
    // RebuildConfigurations, because the lists show the configurations gathered here. The reader
    // object stays alive until Load returns, so it spans the rebuild and the creation of the
    // lists.
    Demo(0, 0);
    Demo(1, 1);
    if (vantor) Install(0);
    ResetDriveBlocks();
    CDriveBlockUser reader;
    RebuildConfigurations();
    window = std::make_unique<ui::Window>(SetupDialogSpec());
    menu = std::make_unique<CBootMenuListCtrl>(*window, IDC_MENU_LIST, &cursor);
    disabled = std::make_unique<CBootMenuListCtrl>(*window, IDC_DISABLED_LIST, &cursor);
    // Both menu lists are of the same class; the mode alone turns this one into the list of
    // disabled items, so it has to be set before the first Fill.
    disabled->mode = LIST_MODE_DISABLED;
    config = std::make_unique<CConfigListCtrl>(*window, IDC_CONFIG_LIST, 0, 0, 0, &cursor);
  }
  void FillAll() {
    menu->Fill();
    disabled->Fill();
    config->Fill();
  }
  // Finds a configuration by the text in its first column and returns the object that the row's
  // item data refers to, not a copy, so changes through the reference reach the configuration
  // itself. Callers pass configuration names, not the text of a virtual row. The exception makes a
  // missing row fail the test instead of ending in a bad reference.
  OSDB_ENTRY_EX& Row(CConfigListBase& list, const std::string& text) {
    for (int i = 0; i < list.List().ItemCount(); ++i)
      if (list.List().ItemText(i) == text) return *RowConfiguration(list.List().ItemData(i));
    throw std::runtime_error("no row " + text);
  }
  // The lists were created on the window and hold a pointer to the cursor, so they go first, then
  // the window, and the base fixture's state last.
  void TearDown() override {
    config.reset();
    disabled.reset();
    menu.reset();
    window.reset();
    SetupFixture::TearDown();
  }

  // One cursor is shared by all three lists through its address. It is declared before them so
  // that it outlives them.
  ui::Point cursor{};
  std::unique_ptr<ui::Window> window;
  std::unique_ptr<CBootMenuListCtrl> menu;
  std::unique_ptr<CBootMenuListCtrl> disabled;
  std::unique_ptr<CConfigListCtrl> config;
};

TEST_F(ConfigListsTest, VirtualRowsFollowTheOptionsOfTheFirstDriveWithVantor) {
  Load(true);
  struct Case {
    std::uint16_t options;
    bool lilo;
    std::vector<std::string> menuRows;
    std::vector<std::string> disabledRows;
  };
  // Each option bit decides which of the two lists shows its virtual row, and liloInOldMbr only
  // changes the text of the old-record row. With options 0 and lilo true, both virtual rows land
  // in the disabled list, the second one as "LILO MBR Sector". In either list the floppy row
  // precedes the old-record row, and both precede the configurations.
  const Case cases[] = {
      {OPT_FLOPPY, false, {"Boot from floppy", "Win 98", "Win XP", "MS DOS"}, {"Old MBR sector"}},
      {OPT_OLD_MBR, false, {"Old MBR sector", "Win 98", "Win XP", "MS DOS"}, {"Boot from floppy"}},
      {OPT_FLOPPY | OPT_OLD_MBR, true, {"Boot from floppy", "LILO MBR Sector", "Win 98", "Win XP", "MS DOS"}, {}},
      {0, true, {"Win 98", "Win XP", "MS DOS"}, {"Boot from floppy", "LILO MBR Sector"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    // Only the block in memory is altered; the configurations are not rebuilt, so each case
    // differs from the one before in nothing but the virtual rows.
    g_DriveBlocks[0].options = c.options;
    g_DriveBlocks[0].liloInOldMbr = c.lilo;
    FillAll();
    EXPECT_EQ(Texts(menu->List()), c.menuRows);
    EXPECT_EQ(Texts(disabled->List()), c.disabledRows);
    EXPECT_EQ(Texts(config->List()), c.menuRows) << "the one-list view shows the boot menu's rows";
  }
}

TEST_F(ConfigListsTest, NoVirtualRowsWithoutVantor) {
  Load(false);
  FillAll();
  EXPECT_EQ(Texts(menu->List()), (std::vector<std::string>{"Win 98", "Win XP", "MS DOS"}));
  // Without an installation neither list offers the virtual rows, and since no configuration is
  // disabled the second list stays empty.
  EXPECT_EQ(Texts(disabled->List()), std::vector<std::string>{});
}

TEST_F(ConfigListsTest, ConfigurationColumns) {
  Load(false);
  config->Fill();
  EXPECT_EQ(Headers(config->List()),
            (std::vector<std::string>{"Name", "Label", "Disk", "Type", "N", "File system", "Size"}));
  const ui::ListView& list = config->List();
  // The partition number starts again on each drive: the rows on disk 0 are 00 and 01, and MS DOS
  // on disk 1 is 00 again.
  EXPECT_EQ(Texts(list, 2), (std::vector<std::string>{"0", "0", "1"}));
  EXPECT_EQ(Texts(list, 3), (std::vector<std::string>{"Primary", "Primary", "Primary"}));
  EXPECT_EQ(Texts(list, 4), (std::vector<std::string>{"00", "01", "00"}));
  EXPECT_EQ(Texts(list, 5), (std::vector<std::string>{"FAT16", "FAT16", "FAT16"}));
  EXPECT_EQ(Texts(list, 6), (std::vector<std::string>{"16 MB", "40 MB", "16 MB"}));

  ui::Window other(SetupDialogSpec());
  // The first of the three flags removes the Label column; the last one, used further down, keeps
  // Label but removes Size.
  CConfigListCtrl allItems(other, IDC_CONFIG_LIST, 1, 0, 0);
  EXPECT_EQ(Headers(allItems.List()), (std::vector<std::string>{"Name", "Disk", "Type", "N", "File system", "Size"}));
  ui::Window third(SetupDialogSpec());
  CConfigListCtrl invalidOnly(third, IDC_CONFIG_LIST, 0, 0, 1);
  EXPECT_EQ(Headers(invalidOnly.List()),
            (std::vector<std::string>{"Name", "Label", "Disk", "Type", "N", "File system"}));
  invalidOnly.Fill();
  EXPECT_EQ(invalidOnly.List().ItemCount(), 0) << "no configuration is invalid";
}

TEST(PartitionSizeTextTest, MegabytesBelowOneGigabyte) {
  // There are 2048 sectors of 512 bytes to a megabyte and fractions are cut: 2047 sectors give 0
  // MB. From 1024 MB on, the text changes to gigabytes with two decimals, so 2048 * 1536 + 2047
  // sectors, just under 1537 MB, read 1.50 GB.
  const std::pair<std::uint32_t, const char*> cases[] = {{2047, "0 MB"},
                                                         {2048 * 1023, "1023 MB"},
                                                         {2048 * 1024, "1.00 GB"},
                                                         {2048 * 1536 + 2047, "1.50 GB"}};
  for (const auto& [sectors, text] : cases) EXPECT_EQ(PartitionSizeText(sectors), text) << sectors;
}

TEST_F(ConfigListsTest, RenamingStoresTheNameOrChangesNothing) {
  Load(true);
  // This option puts "Boot from floppy" in row 0, the virtual row whose edit must be refused
  // below.
  g_DriveBlocks[0].options = OPT_FLOPPY;
  FillAll();
  ui::ListView& list = menu->List();
  EXPECT_FALSE(list.EditLabel(0)) << "a virtual row keeps its name";
  EXPECT_FALSE(g_LabelEditing);

  struct Case {
    std::string row;
    std::optional<std::string> typed;
    std::string shown;
  };
  // The cases run in order on the same list, and the last one starts from the name the third left
  // behind. Blanks alone and a cancelled edit keep the old name, twenty characters are cut to
  // fifteen, and trailing blanks are dropped.
  const Case cases[] = {{"Win 98", "   ", "Win 98"},
                        {"Win 98", std::nullopt, "Win 98"},
                        {"Win 98", "Twenty characters xx", "Twenty characte"},
                        {"Twenty characte", "Short  ", "Short"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.value_or("(cancelled)"));
    // The row is looked up again for every case because the text that identifies it changes with
    // each rename.
    int row = RowOf(list, c.row);
    ASSERT_GE(row, 0);
    list.Select(row);
    ASSERT_TRUE(list.EditLabel(row));
    EXPECT_TRUE(g_LabelEditing);
    EXPECT_EQ(list.LabelEditLimit(), 15);
    list.EndLabelEdit(c.typed);
    EXPECT_FALSE(g_LabelEditing);
    EXPECT_EQ(list.ItemText(row), c.shown);
  }
  // The list could show the new text without storing it, so the names stored for drive 0 are
  // checked as well.
  std::vector<std::string> names = StoredNames(0);
  EXPECT_NE(std::find(names.begin(), names.end(), "Short"), names.end()) << ::testing::PrintToString(names);
}

// Names are stored in the machine's single-byte code page (Windows-1252
// here), cut by characters; a character it cannot hold is refused with a
// message and the name stays as it was.
TEST_F(ConfigListsTest, RenamedItemsAreStoredInTheCodePageByCharacters) {
  Load(true);
  FillAll();
  ui::ListView& list = menu->List();
  auto rename = [&](const std::string& from, const std::string& to) {
    int row = RowOf(list, from);
    EXPECT_GE(row, 0) << from;
    list.Select(row);
    EXPECT_TRUE(list.EditLabel(row));
    list.EndLabelEdit(to);
  };
  // The typed name has sixteen characters, so only its last "e" is lost. The fifteen that remain
  // take nineteen bytes in UTF-8, because four of them are accented; a cut by bytes would come out
  // shorter.
  rename("Win 98", "Éléonore Ménière");
  EXPECT_GE(RowOf(list, "Éléonore Ménièr"), 0) << "fifteen characters, not fifteen bytes";
  std::vector<std::string> names = StoredNames(0);
  EXPECT_NE(std::find(names.begin(), names.end(), "\xC9l\xE9onore M\xE9ni\xE8r"), names.end())
      << "one byte a character on disk: " << ::testing::PrintToString(names);
  // The message appears while the edit is being ended, so the expectation must be registered
  // before the rename.
  host.ExpectMessageBox(
      {.text = "The character \"ł\" (U+0142) cannot be stored: the code page of this machine (Windows-1252) has no "
               "place for it.",
       .answer = ui::IDOK,
       .caption = "Vantor Setup"});
  rename("Éléonore Ménièr", "Kraków ł");
  EXPECT_GE(RowOf(list, "Éléonore Ménièr"), 0) << "the refused name is not stored";
  EXPECT_EQ(host.Verify(), "");
}

TEST_F(ConfigListsTest, RefillKeepsTheSelectedIndexOrTheRowBefore) {
  Load(true);
  g_DriveBlocks[0].options = 0;
  FillAll();
  ui::ListView& list = menu->List();
  ASSERT_EQ(list.ItemCount(), 3);
  // The last of three rows is selected. After MS DOS leaves the menu index 2 no longer exists, so
  // the refill falls back to index 1 and scrolls it into view.
  list.Select(2);
  DisableItem(Row(*menu, "MS DOS"));
  menu->Fill();
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"Win 98", "Win XP"}));
  EXPECT_EQ(list.SelectedItem(), 1);
  EXPECT_EQ(list.LastEnsuredVisible(), 1);
  disabled->Fill();
  EXPECT_EQ(Texts(disabled->List()), (std::vector<std::string>{"Boot from floppy", "Old MBR sector", "MS DOS"}));
  // The disabled item is found again in its new list; a virtual row by its value.
  disabled->List().ClearSelection();
  // SelectItem compares against a row's item data, which is the address of the configuration for
  // an ordinary row and a ROW_ constant for a virtual one.
  disabled->SelectItem(reinterpret_cast<std::intptr_t>(&Row(*disabled, "MS DOS")));
  EXPECT_EQ(disabled->List().SelectedItem(), 2);
  disabled->SelectItem(ROW_OLD_MBR);
  EXPECT_EQ(disabled->List().SelectedItem(), 1);
  config->Fill();
  config->SelectItem(ROW_FLOPPY);
  EXPECT_EQ(config->List().SelectedItem(), -1) << "the configuration list matches no virtual row";
}

TEST_F(ConfigListsTest, ImagesByKindSplitAndHideRecords) {
  Load(true);
  FillAll();
  // This is a copy, so the changes to method and suffix below do not reach the configuration shown
  // in the list.
  OSDB_ENTRY_EX item = Row(*config, "Win XP");
  ASSERT_EQ(item.kind, 12);
  EXPECT_EQ(ConfigurationImage(item), 23);
  item.method = METHOD_SPLIT;
  item.SetSplitSuffix('0', '0');
  EXPECT_EQ(ConfigurationImage(item), 19);
  item.SetSplitSuffix('1', '0');
  EXPECT_EQ(ConfigurationImage(item), 14);

  LogicalHideBytes logical{};
  logical.fill(0xFF);
  // 0x55 is 01 in each of the four bit pairs, which marks every primary slot as hidden, while the
  // logical bytes of 0xFF leave the logical partitions unchanged. From here on the same three
  // forms of the item get other images: 14 becomes 16, 19 becomes 22 and 23 becomes 24.
  ASSERT_EQ(SetItemHideRecord(item, 0, 0x55, logical), 1);  // hides something
  EXPECT_EQ(ConfigurationImage(item), 16);
  item.SetSplitSuffix('0', '0');
  EXPECT_EQ(ConfigurationImage(item), 22);
  item.method = METHOD_BOOTSECTOR;
  EXPECT_EQ(ConfigurationImage(item), 24);
  // Flipping one bit makes the stored record stale, which takes precedence over the image for
  // hiding. The same flip afterwards restores the fingerprint for the checks that follow.
  g_LayoutFingerprint[0] ^= 1;  // the layout changed since the record was made
  EXPECT_EQ(ConfigurationImage(item), 15);
  g_LayoutFingerprint[0] ^= 1;
  // The virtual rows.
  g_DriveBlocks[0].options = OPT_FLOPPY | OPT_OLD_MBR;
  menu->Fill();
  EXPECT_EQ(menu->List().Item(0).image, 1);
  EXPECT_EQ(menu->List().Item(1).image, 0);
  // Twenty-five images make 24 the highest valid index, which is the one expected above for an
  // unsplit item that hides something.
  EXPECT_EQ(menu->List().SmallImages().images.size(), 25u);
  EXPECT_EQ(menu->List().SmallImages().images[15].resource, 137);
}

TEST_F(ConfigListsTest, MouseOverAListRecordsTheCursorForContextMenus) {
  Load(false);
  FillAll();
  // The handler runs inside RunModal, so it is registered first. The click's coordinates should
  // arrive in the fixture's cursor, which started at zero.
  host.ExpectWindow("CSetupDlg", [](User& u) {
    EXPECT_TRUE(u.RightClick(IDC_MENU_LIST, 0, {321, 123}));
    u.End(ui::IDOK);
  });
  window->RunModal();
  EXPECT_EQ(host.Verify(), "");
  EXPECT_EQ(cursor.x, 321);
  EXPECT_EQ(cursor.y, 123);
}

}  // namespace
}  // namespace vtsetup::testing
