// The boot.ini split over a FAT16 partition of a disk image, served through
// the real disk-access library with the partition lettered D: (E: on 9x).

#include "boot_ini.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config_merge.h"
#include "detection_fixture.h"
#include "drive_block.h"
#include "menu_items.h"
#include "os_kind.h"
#include "platform/disk.h"
#include "platform/fat.h"
#include "platform/files/volume.h"

namespace vtsetup {
namespace {

using fixtures::DiskImage;
using fixtures::EntrySpec;

// Where the partition starts on the disk. The machine texts below spell the same number as
// partition:0x80:63, so a change here has to be made there too, or no letter would reach the
// partition.
constexpr std::uint32_t kStart = 63;
constexpr std::uint32_t kFat16Sectors = 32768;
// The three attributes the tests put on boot.ini and later look for again. Comparisons mask with
// this value, so further attribute bits do not disturb them.
constexpr std::uint32_t kAttributes =
    platform::FILE_ATTRIBUTE_READONLY | platform::FILE_ATTRIBUTE_HIDDEN | platform::FILE_ATTRIBUTE_SYSTEM;

// 41 characters: the default value of the first split's edge case.
const std::string kXpPath = "multi(0)disk(0)rdisk(0)partition(1)\\WINNT";
// Three entries chosen for their differences: the first repeats the default path, the second has a
// '[' inside its quoted title, the third is a drive root instead of a multi() path. The default
// line is the last one of its section, which Widened() relies on.
const std::string kBootIni =
    "[boot loader]\r\n"
    "timeout=30\r\n"
    "default=" +
    kXpPath +
    "\r\n"
    "[operating systems]\r\n" +
    kXpPath +
    "=\"Microsoft Windows 2000 Professional\" /fastdetect\r\n"
    "multi(0)disk(0)rdisk(0)partition(2)\\WINNT=\"Test [debug]\" /fastdetect /debug\r\n"
    "C:\\=\"Previous Operating System on C:\"\r\n";

// The letter is fixed to D, so these paths fit only the machines that letter the partition D:. The
// 9x test, where it is E:, works on sectors and letters instead.
std::string Path(std::string_view name) { return std::string("D:\\") + std::string(name); }

// A missing file gives a text that no expected content equals, so a comparison fails readably. The
// case without boot.ini expects exactly this text.
std::string ReadText(std::string_view path) { return platform::ReadWholeFile(path).value_or("<missing>"); }

// Writes a file in place, as another program would (FAT takes no temporary long names).
bool WriteText(const std::string& path, std::string_view text) {
  // CreateAlways empties a file that exists, so a shorter text leaves no old tail behind.
  platform::File f = platform::File::Open(path, platform::FileAccess::Write, platform::FileDisposition::CreateAlways);
  return f && f.WriteAll({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

// ---------------------------------------------------------------------------
// The text of boot.ini

TEST(BootIniText, FindNoCaseComparesLettersOnly) {
  struct Case {
    std::string_view text, pattern;
    // The offset counts from the start of the text: "[boot loader]" in "x[Boot Loader]" is at 1.
    // No value means no match, as for a pattern longer than the text.
    std::optional<std::size_t> at;
  } cases[] = {
      {"x[Boot Loader]", "[boot loader]", 1},
      {"TIMEOUT=5", "timeout=", 0},
      {"abc", "abcd", std::nullopt},
      {"a_b", "a?b", std::nullopt},  // no wildcards, and '_' is not a letter of '?'
      {"", "x", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(FindNoCase(c.text, c.pattern), c.at) << c.text;
}

TEST(BootIniText, SectionsValuesAndEntriesOfTheFormsNtWrites) {
  struct Case {
    const char* name;
    std::string text;
    // Expected values exactly as they stand between the key and the end of the value, without line
    // end or trailing options.
    std::string timeout, defaultValue;
    std::vector<std::string> paths;
  } cases[] = {
      {"as NT writes it", kBootIni, "30", kXpPath, {kXpPath, "multi(0)disk(0)rdisk(0)partition(2)\\WINNT", "C:\\"}},
      {"upper-case headers and keys, no final line end",
       "[Boot Loader]\r\nTimeout=5\r\nDefault=scsi(0)disk(0)rdisk(0)partition(1)\\NT\r\n[Operating Systems]\r\n"
       "scsi(0)disk(0)rdisk(0)partition(1)\\NT=\"NT 4\"",
       "5",
       "scsi(0)disk(0)rdisk(0)partition(1)\\NT",
       {"scsi(0)disk(0)rdisk(0)partition(1)\\NT"}},
      {"options after the default value end it at the blank",
       "[boot loader]\r\ntimeout=0\r\ndefault=a\\WIN /x\r\n[operating systems]\r\na\\WIN=\"A\"\r\n",
       "0",
       "a\\WIN",
       {"a\\WIN"}},
      {"comments and blank lines are not entries",
       "[boot loader]\r\ntimeout=10\r\ndefault=p\\W\r\n[operating systems]\r\n; p\\X=\"old\"\r\n\r\np\\W=\"W\"\r\n",
       "10",
       "p\\W",
       {"p\\W"}},
      {"a quoted '[' does not end the section, the next section does",
       "[boot loader]\r\ntimeout=1\r\ndefault=p\\W\r\n[operating systems]\r\np\\W=\"W [1]\"\r\np\\V=\"V\"\r\n"
       "[other]\r\nq\\Z=\"Z\"\r\n",
       "1",
       "p\\W",
       {"p\\W", "p\\V"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto loader = FindBootLoaderSection(c.text);
    ASSERT_TRUE(loader);
    // The section limits the search, but begin and end are offsets into the whole text, with end
    // one past the last character. That is why the substrings below are cut from c.text and not
    // from the section.
    auto timeout = FindValue(c.text, *loader, "timeout=", false);
    auto defaultValue = FindValue(c.text, *loader, "default=", true);
    // Both are dereferenced in the next lines, so a missing value has to stop the test here.
    ASSERT_TRUE(timeout && defaultValue);
    EXPECT_EQ(c.text.substr(timeout->begin, timeout->end - timeout->begin), c.timeout);
    EXPECT_EQ(c.text.substr(defaultValue->begin, defaultValue->end - defaultValue->begin), c.defaultValue);
    auto section = FindOperatingSystemsSection(c.text);
    ASSERT_TRUE(section);
    std::vector<std::string> paths;
    // The path is copied into a string of its own, so the comparison does not depend on how long
    // the entry list lives.
    for (const BootIniEntry& e : OperatingSystemEntries(c.text, *section)) paths.emplace_back(e.path);
    EXPECT_EQ(paths, c.paths);
  }
}

// The rest of an entry starts behind its '=' and runs to the end of the section, not of the line.
// The first entry's rest therefore continues into the second entry, and only the last one's rest
// is a single line.
TEST(BootIniText, EntriesCarryTheRestOfTheSection) {
  auto section = FindOperatingSystemsSection(kBootIni);
  ASSERT_TRUE(section);
  auto entries = OperatingSystemEntries(kBootIni, *section);
  // The indexes 0 and 2 below need all three entries.
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_TRUE(entries[0].rest.starts_with("\"Microsoft Windows 2000 Professional\" /fastdetect\r\nmulti"));
  EXPECT_EQ(entries[2].rest, "\"Previous Operating System on C:\"\r\n");
}

TEST(BootIniText, MissingSectionsAndKeys) {
  EXPECT_FALSE(FindBootLoaderSection("[operating systems]\r\nx=y\r\n"));
  EXPECT_FALSE(FindOperatingSystemsSection("[boot loader]\r\ntimeout=1\r\n"));
  // The only timeout= stands under [operating systems]. A search that ran past the end of the
  // loader section would find the 3 and take it for the loader's value.
  std::string text = "[boot loader]\r\ndefault=x\r\n[operating systems]\r\ntimeout=3\r\n";
  auto loader = FindBootLoaderSection(text);
  ASSERT_TRUE(loader);
  EXPECT_FALSE(FindValue(text, *loader, "timeout=", false)) << "a key of another section is not the loader's";
}

// The value and the blanks already behind it are filled up to 100 characters together: 41 + 59 =
// 100, and with three blanks present 41 + 3 + 56 = 100. Values of 100 characters or more stay as
// they are, never cut.
TEST(BootIniText, WideningFillsTheDefaultValueTo100Characters) {
  struct Case {
    std::string value, after;
    std::size_t blanksAdded;
  } cases[] = {
      {kXpPath, "\r\n", 59},
      {kXpPath, "   \r\n", 56},  // blanks from an earlier widening count
      {std::string(100, 'p'), "\r\n", 0},
      {std::string(120, 'p'), "\r\n", 0},
  };
  for (const Case& c : cases) {
    // The text is built with the value in the middle, so the check also shows that the line end
    // and the next section move back unharmed.
    std::string text = "[boot loader]\r\ndefault=" + c.value + c.after + "[operating systems]\r\n";
    auto loader = FindBootLoaderSection(text);
    auto value = FindValue(text, *loader, "default=", true);
    std::string widened = WidenDefaultValue(text, *value);
    std::string expected =
        "[boot loader]\r\ndefault=" + c.value + std::string(c.blanksAdded, ' ') + c.after + "[operating systems]\r\n";
    EXPECT_EQ(widened, expected) << c.value.size();
  }
}

// ---------------------------------------------------------------------------
// On the partition

class BootIniSplitTest : public DetectionTest {
 protected:
  // Drive blocks and remembered partition letters are global and outlive a test. A letter D: kept
  // from one test could otherwise answer for the 9x machine, where the same partition is E:.
  void SetUp() override {
    DetectionTest::SetUp();
    ResetDriveBlocks();
    ForgetPartitionDriveLetters();
  }
  // Mounted volumes and cached state go first and the base class last, the reverse of the set-up.
  void TearDown() override {
    platform::ResetVolumes();
    ResetDriveBlocks();
    ForgetPartitionDriveLetters();
    DetectionTest::TearDown();
  }

  // A FAT16 partition at 63 holding `files` (boot.ini made read-only, hidden
  // and system), lettered by the machine, scanned and its drive block read.
  void Make(const std::vector<fixtures::ImageFile>& files, const std::string& machine = "", bool nt = true) {
    // The file system is made as an image of its own and then placed at sector 63 of a larger
    // disk. The disk has 63 + 32768 + 1000 = 33831 sectors, so the partition ends 1000 sectors
    // before the disk does.
    ASSERT_TRUE(fixtures::MakeFatImage(Temp("part.img"), 16, kFat16Sectors, files));
    DiskImage disk(kStart + kFat16Sectors + 1000);
    disk.SetTable(0, {EntrySpec{0x06, kStart, kFat16Sectors, true}});
    ASSERT_TRUE(disk.PlaceFile(kStart, Temp("part.img")));
    // The disk has to be on file before Attach, because the machine text names disk0.img.
    ASSERT_TRUE(disk.Save(Temp("disk0.img")));
    std::string os = nt ? "[os]\nfamily=NT\nversion=5.1\n" : "[os]\nfamily=9x\nversion=4.10\n";
    // The nt argument counts only when no machine text is given. A text passed in describes its
    // own system and letters and is used unchanged.
    Attach(machine.empty() ? os + "[disks]\n0x80=disk0.img\n[drives]\nC=c\nD=partition:0x80:63\n" : machine);
  }

  // Runs the same disk on the machine `text` describes, as at a new start.
  void Attach(const std::string& text) {
    // The old machine is taken down from the top: the library that uses the disks, then the
    // volumes, then the disks, and last the blocks read from them. Whatever stayed would mix the
    // old machine with the new one. The image file itself stays, so changes written to it are
    // found again.
    UnloadDiskLibrary();
    platform::ResetVolumes();
    platform::ResetDisks();
    ResetDriveBlocks();
    LoadMachine(text);
    // A fatal assertion inside LoadMachine returns only from LoadMachine, so the failure has to be
    // asked for here before the machine is used.
    if (HasFatalFailure()) return;
    RebuildConfigurations();
    // The split works on this global block and its menu, so it has to hold the disk's state first.
    // 1 means it was read.
    ASSERT_EQ(ReadDriveBlock(g_DriveBlocks[0], 0), 1);
    auto geometry = platform::GetDiskGeometry(0x80);
    ASSERT_TRUE(geometry);
    // Setting attributes writes to the volume, which a write-protected disk refuses. On such a
    // disk boot.ini keeps the attributes it had in the image.
    if (platform::FileExists(Path("boot.ini")) && !geometry->readOnly) {
      ASSERT_TRUE(platform::SetFileAttributes(Path("boot.ini"), kAttributes));
    }
  }

  static OSDB_ENTRY_EX Windows() {
    OSDB_ENTRY_EX c;
    c.kind = OS_WIN_2000;
    c.SetName("Windows 2000");
    c.drive = 0;
    c.start = kStart;
    // Slot() reads this value as slot 1. The item gets a slot of its own when a split stores it.
    c.flags = 0x01;
    return c;
  }

  // Receives one entry path per call. user must point to a vector of strings, and the path is
  // copied because the view need not outlive the call.
  static void Collect(std::string_view path, std::string_view, void* user) {
    static_cast<std::vector<std::string>*>(user)->emplace_back(path);
  }
  // A failing split throws out of this helper and fails the test, so it serves only the cases that
  // are expected to succeed.
  std::vector<std::string> Split(const OSDB_ENTRY_EX& c) {
    std::vector<std::string> paths;
    SplitBootIni(c, Collect, &paths);
    return paths;
  }
  static BootIniFailure SplitFailure(const OSDB_ENTRY_EX& c) {
    try {
      // The user pointer is null here, which Collect could not use. It works because each case
      // given to this helper has to throw before the first entry is reported.
      SplitBootIni(c, Collect, nullptr);
    } catch (const BootIniError& e) {
      return e.Kind();
    }
    ADD_FAILURE() << "the split did not fail";
    // Needed only to return something after the failure is recorded. No test expects NoMemory, so
    // the caller's comparison fails as well.
    return BootIniFailure::NoMemory;
  }
  // Returns copies of the split items in memory, in menu order and with the base item included.
  // Callers may therefore remove items from the menu while they walk through the result.
  static std::vector<OSDB_ENTRY> SplitItems() {
    std::vector<OSDB_ENTRY> items;
    const MENU_BLOCK& menu = g_DriveBlocks[0].menu;
    for (std::size_t i = 0; i < StoredItemCount(menu); ++i)
      if (menu.Item(i).method == METHOD_SPLIT) items.push_back(menu.Item(i));
    return items;
  }
  // The two characters end the name of the item's file: suffix "10" belongs to vtnt.i10. The base
  // item has "00" and its file vtnt.i00 holds the saved values.
  static std::string Suffix(const OSDB_ENTRY& item) {
    auto s = item.SplitSuffix();
    return {s[0], s[1]};
  }
  // boot.ini as the first split leaves it: 59 blanks behind the 41-character default path make
  // 100. They go in before the line end that precedes [operating systems], which is the end of the
  // default line.
  std::string Widened() const {
    std::string w = kBootIni;
    w.insert(w.find("\r\n[operating"), std::string(59, ' '));
    return w;
  }
};

TEST_F(BootIniSplitTest, FirstSplitSavesTheValuesWidensTheDefaultAndStoresTheBaseItem) {
  REQUIRE_TOOLS(fixtures::kFatTools);
  Make({{"BOOT.INI", fixtures::TextFile(kBootIni)}});
  // Letters count from 1 for A:, so 4 is D:.
  EXPECT_EQ(ItemDriveLetter(g_DriveBlocks[0], Windows()), 4);

  EXPECT_EQ(Split(Windows()),
            (std::vector<std::string>{kXpPath, "multi(0)disk(0)rdisk(0)partition(2)\\WINNT", "C:\\"}));
  // The saved values are the timeout on the first line and the default path on the second, both as
  // they were before widening. Restoring depends on this file.
  EXPECT_EQ(ReadText(Path("vtnt.i00")), "30\r\n" + kXpPath + "\r\n");
  EXPECT_EQ(ReadText(Path("boot.ini")), Widened());
  EXPECT_EQ(platform::GetFileAttributes(Path("boot.ini")) & kAttributes, kAttributes) << "attributes come back";
  EXPECT_FALSE(platform::FileExists(Path("boot.tmp")));
  auto items = SplitItems();
  // Splitting stores just the base item. The entries reported to the callback become items only
  // when a caller writes and saves them.
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(Suffix(items[0]), "00");
  EXPECT_EQ(items[0].start, kStart);

  // A second split finds the saved values and leaves boot.ini and the base item alone.
  EXPECT_EQ(Split(Windows()).size(), 3u);
  EXPECT_EQ(ReadText(Path("boot.ini")), Widened());
  EXPECT_EQ(SplitItems().size(), 1u);
}

TEST_F(BootIniSplitTest, SplitFilesHoldTheirEntryAndTakeTheNextSuffix) {
  REQUIRE_TOOLS(fixtures::kFatTools);
  Make({{"BOOT.INI", fixtures::TextFile(kBootIni)}});
  Split(Windows());
  OSDB_ENTRY_EX first, second;
  // Writes the file and fills in the item but does not store it. The name is left empty for the
  // caller, and SaveItem puts the item into the menu.
  std::uint8_t slot = WriteSplitFile(kXpPath, first, Windows());
  // Same two lines as the saved values, but with timeout 0, so the chosen entry starts without
  // waiting.
  EXPECT_EQ(ReadText(Path("vtnt.i10")), "0\r\n" + kXpPath + "\r\n");
  EXPECT_EQ(first.method, METHOD_SPLIT);
  EXPECT_EQ(Suffix(first), "10");
  EXPECT_EQ(first.name, (std::array<char, ITEM_NAME_SIZE>{}));
  EXPECT_EQ(first.Slot(), slot);
  EXPECT_NE(slot, SplitItems()[0].Slot()) << "the base item keeps its slot";
  first.SetName("Win2000 1");
  // The first item is saved before the second is made, so suffix 10 is in use by then and the
  // second gets 11.
  ASSERT_EQ(SaveItem(first), 1);
  WriteSplitFile("C:\\", second, Windows());
  EXPECT_EQ(Suffix(second), "11");
  EXPECT_EQ(ReadText(Path("vtnt.i11")), "0\r\nC:\\\r\n");

  OSDB_ENTRY_EX tooLong;
  // A path of 127 characters is refused with an exception instead of being written cut short.
  EXPECT_THROW(WriteSplitFile(std::string(127, 'x'), tooLong, Windows()), BootIniError);
}

TEST_F(BootIniSplitTest, RemovingTheLastSplitItemWritesTheSavedValuesBack) {
  REQUIRE_TOOLS(fixtures::kFatTools);
  Make({{"BOOT.INI", fixtures::TextFile(kBootIni)}});
  Split(Windows());
  OSDB_ENTRY_EX item;
  WriteSplitFile("C:\\", item, Windows());
  ASSERT_EQ(SaveItem(item), 1);
  // The boot selector has written another entry's path into the widened room.
  std::string booted = Widened();
  // Three characters of path and 97 blanks fill exactly the 100 characters behind "default=", so
  // the length of the file does not change. The next line keeps it too, with a blank after the
  // single 0.
  booted.replace(booted.find("default=") + 8, 100, std::string("C:\\") + std::string(97, ' '));
  booted.replace(booted.find("timeout=30"), 10, "timeout=0 ");
  // A read-only file cannot be opened for writing, so the attributes come off for the change and
  // go back on afterwards.
  ASSERT_TRUE(platform::SetFileAttributes(Path("boot.ini"), platform::FILE_ATTRIBUTE_NORMAL));
  ASSERT_TRUE(WriteText(Path("boot.ini"), booted));
  ASSERT_TRUE(platform::SetFileAttributes(Path("boot.ini"), kAttributes));
  // An orphan split file of an item that was never saved.
  ASSERT_TRUE(WriteText(Path("vtnt.i42"), "0\r\nx\r\n"));

  RestoreBootIni(g_DriveBlocks[0]);  // split items remain: only the orphan goes
  EXPECT_FALSE(platform::FileExists(Path("vtnt.i42")));
  EXPECT_TRUE(platform::FileExists(Path("vtnt.i10")));
  EXPECT_EQ(ReadText(Path("boot.ini")), booted);

  // SplitItems() returns copies, so removing items does not disturb the loop. The base item is
  // among them, and with it gone the restore below no longer sees the split in use.
  for (const OSDB_ENTRY& s : SplitItems()) {
    OSDB_ENTRY_EX e;
    static_cast<OSDB_ENTRY&>(e) = s;
    RemoveMenuItem(g_DriveBlocks[0], e);
  }
  RestoreBootIni(g_DriveBlocks[0]);
  // The restore puts back the values, not the original length: the saved path has 59 blanks behind
  // it and the default line stays 100 characters wide.
  std::string expected = Widened();
  expected.replace(expected.find("timeout=30"), 11, "timeout=30\r");  // "30" fills the room of "0 "
  EXPECT_EQ(ReadText(Path("boot.ini")), expected);
  EXPECT_FALSE(platform::FileExists(Path("vtnt.i00")));
  EXPECT_FALSE(platform::FileExists(Path("vtnt.i10")));
  EXPECT_EQ(platform::GetFileAttributes(Path("boot.ini")) & kAttributes, kAttributes);
}

TEST_F(BootIniSplitTest, SavedValuesStayWhenBootIniCannotBeWritten) {
  REQUIRE_TOOLS(fixtures::kFatTools);
  Make({{"BOOT.INI", fixtures::TextFile(kBootIni)}});
  Split(Windows());
  std::string booted = Widened();
  booted.replace(booted.find("timeout=30"), 10, "timeout=0 ");
  ASSERT_TRUE(platform::SetFileAttributes(Path("boot.ini"), platform::FILE_ATTRIBUTE_NORMAL));
  ASSERT_TRUE(WriteText(Path("boot.ini"), booted));
  // The next start finds no split item (the menu was never saved), but the disk is write-protected.
  Attach("[os]\nfamily=NT\nversion=5.1\n[disks]\n0x80=disk0.img, readonly\n[drives]\nC=c\nD=partition:0x80:63\n");
  // The base item existed only in memory and is gone after the new start, but vtnt.i00 is on the
  // disk. That file alone tells that boot.ini still needs restoring.
  ASSERT_TRUE(SplitItems().empty());
  RestoreAllBootIni();
  EXPECT_EQ(ReadText(Path("boot.ini")), booted);
  // Deleting the saved values after a failed write would lose the original timeout and default for
  // good, so they have to wait for a later start.
  EXPECT_EQ(ReadText(Path("vtnt.i00")), "30\r\n" + kXpPath + "\r\n");

  // The same disk, writable again: the next attempt succeeds, and only then does the file of saved
  // values go.
  Attach("[os]\nfamily=NT\nversion=5.1\n[disks]\n0x80=disk0.img\n[drives]\nC=c\nD=partition:0x80:63\n");
  RestoreAllBootIni();
  EXPECT_EQ(ReadText(Path("boot.ini")), Widened());
  EXPECT_FALSE(platform::FileExists(Path("vtnt.i00")));
}

TEST_F(BootIniSplitTest, PruningRemovesItemsWhoseEntryHasGone) {
  REQUIRE_TOOLS(fixtures::kFatTools);
  Make({{"BOOT.INI", fixtures::TextFile(kBootIni)}});
  Split(Windows());
  OSDB_ENTRY_EX kept, gone;
  WriteSplitFile(kXpPath, kept, Windows());
  kept.SetName("kept");
  ASSERT_EQ(SaveItem(kept), 1);
  // WriteSplitFile takes a path that boot.ini does not list. That gives an item without an entry
  // while boot.ini itself stays untouched.
  WriteSplitFile("multi(0)disk(0)rdisk(0)partition(9)\\GONE", gone, Windows());
  gone.SetName("gone");
  ASSERT_EQ(SaveItem(gone), 1);
  // The base item and the two saved here.
  ASSERT_EQ(SplitItems().size(), 3u);

  PruneSplitItems(g_DriveBlocks[0]);
  std::vector<std::string> left;
  for (const OSDB_ENTRY& s : SplitItems()) left.push_back(Suffix(s));
  // The base item belongs to no single entry and is kept all the same. Item 10 stays because its
  // path is still listed.
  EXPECT_EQ(left, (std::vector<std::string>{"00", "10"}));
}

TEST_F(BootIniSplitTest, FailuresLeaveBootIniAsItWas) {
  REQUIRE_TOOLS(fixtures::kFatTools);
  const std::string noLoader = "[operating systems]\r\n" + kXpPath + "=\"W\"\r\n";
  const std::string noDefault = "[boot loader]\r\ntimeout=3\r\n[operating systems]\r\n" + kXpPath + "=\"W\"\r\n";
  struct Case {
    const char* name;
    std::vector<fixtures::ImageFile> files;
    bool readOnlyDisk;
    // A folder of the same name stops a file from being made there, which lets the later write
    // fail on a volume that is otherwise writable.
    const char* folder;  // made on the volume before the split
    BootIniFailure kind;
    std::string bootIni;
  } cases[] = {
      {"no boot.ini", {}, false, nullptr, BootIniFailure::CannotOpen, "<missing>"},
      {"no [boot loader]",
       {{"BOOT.INI", fixtures::TextFile(noLoader)}},
       false,
       nullptr,
       BootIniFailure::NoBootLoaderSection,
       noLoader},
      {"no default=",
       {{"BOOT.INI", fixtures::TextFile(noDefault)}},
       false,
       nullptr,
       BootIniFailure::NoDefault,
       noDefault},
      {"a write-protected volume",
       {{"BOOT.INI", fixtures::TextFile(kBootIni)}},
       true,
       nullptr,
       BootIniFailure::CannotCreate,
       kBootIni},
      // The saved values are written, then boot.tmp cannot be: they go again.
      {"boot.tmp cannot be made",
       {{"BOOT.INI", fixtures::TextFile(kBootIni)}},
       false,
       "D:\\boot.tmp",
       BootIniFailure::CannotWrite,
       kBootIni},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string machine;
    if (c.readOnlyDisk)
      machine = "[os]\nfamily=NT\nversion=5.1\n[disks]\n0x80=disk0.img, readonly\n[drives]\nC=c\nD=partition:0x80:63\n";
    // Each case builds its own disk and starts the machine anew, so files left by one case cannot
    // reach the next.
    Make(c.files, machine);
    if (c.folder) {
      ASSERT_TRUE(platform::CreateDirectory(c.folder));
    }
    // The kind tells how far the split got: CannotCreate when the volume takes no new file at all,
    // CannotWrite when the saved values were written but boot.tmp was not.
    EXPECT_EQ(SplitFailure(Windows()), c.kind);
    EXPECT_EQ(ReadText(Path("boot.ini")), c.bootIni);
    EXPECT_FALSE(platform::FileExists(Path("vtnt.i00")));
    // Holds in the folder case too, since FileExists answers for files and not for folders.
    EXPECT_FALSE(platform::FileExists(Path("boot.tmp")));
    EXPECT_TRUE(SplitItems().empty());
    // The attributes were set only where there is a boot.ini on a writable disk, so they can be
    // expected only there.
    if (!c.readOnlyDisk && c.files.size() == 1) {
      EXPECT_EQ(platform::GetFileAttributes(Path("boot.ini")) & kAttributes, kAttributes);
    }
  }
}

TEST_F(BootIniSplitTest, APartitionWithoutALetterIsLeftAlone) {
  REQUIRE_TOOLS(fixtures::kFatTools);
  Make({{"BOOT.INI", fixtures::TextFile(kBootIni)}},
       "[os]\nfamily=NT\nversion=5.1\n[disks]\n0x80=disk0.img\n[drives]\nC=c\n");
  EXPECT_EQ(SplitFailure(Windows()), BootIniFailure::NoDriveLetter);
  // A split item of the partition stays: nothing can be checked without a letter.
  OSDB_ENTRY_EX item = Windows();
  // The item is made by hand, because splitting needs a letter that this machine does not give.
  item.method = METHOD_SPLIT;
  item.SetSplitSuffix('1', '0');
  ASSERT_EQ(SaveItem(item), 1);
  PruneSplitItems(g_DriveBlocks[0]);
  RestoreBootIni(g_DriveBlocks[0]);
  // Neither call may take the unreachable volume for one without entries or files; that would
  // remove a valid item.
  EXPECT_EQ(SplitItems().size(), 1u);
}

TEST_F(BootIniSplitTest, On9xTheLetterIsFoundByTheSerialAndTheBootSectorStays) {
  REQUIRE_TOOLS(fixtures::kFatTools);
  Make({{"BOOT.INI", fixtures::TextFile(kBootIni)}},
       "[os]\nfamily=9x\nversion=4.10\n[disks]\n0x80=disk0.img\n[drives]\nC=c\nE=partition:0x80:63\n", false);
  ASSERT_FALSE(g_IsNt);
  std::array<std::uint8_t, 512> before{}, after{};
  // The sector is read from the disk before and after the lookup, so a change made while searching
  // and not taken back would show up.
  ASSERT_TRUE(platform::ReadDiskSectors(0x80, kStart, 1, before));
  // 5 is E:, the only letter this machine gives the partition.
  EXPECT_EQ(ItemDriveLetter(g_DriveBlocks[0], Windows()), 5);
  ASSERT_TRUE(platform::ReadDiskSectors(0x80, kStart, 1, after));
  EXPECT_EQ(before, after);
  EXPECT_EQ(ItemDriveLetter(g_DriveBlocks[0], Windows()), 5) << "from the cache";
  // The lookup wants the exact first sector of a partition. One sector further on is inside the
  // partition but gets no letter.
  EXPECT_EQ(PartitionDriveLetter(g_DriveBlocks[0].geometry, kStart + 1), NO_PARTITION_LETTER);
}

}  // namespace
}  // namespace vtsetup
