/*
 * Runs command lines through RunScript against disk images and checks the exit code and message,
 * the text of script.log, and the sectors on the disks. A case builds images with Drive(), lets
 * Start() read and scan them and open the log, may add earlier state with Install() or
 * StoredItem(), and then calls Run(), which catches a failure and logs it. Partitions have to be
 * laid out before Start(), since the scan happens there. Drive blocks and partition lists are
 * global, so the fixture clears them on both sides of a case. Block() shows the state in memory,
 * DiskMenu() and DiskSettings() that on the disk.
 */
#include "script.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "config_merge.h"
#include "disk_image_builder.h"
#include "hide_records.h"
#include "memory_disks.h"
#include "menu_items.h"
#include "os_kind.h"
#include "password_seal.h"
#include "platform/core/path.h"
#include "platform/files.h"
#include "vantor_install.h"

namespace vtsetup {
namespace {

using fixtures::EntrySpec;
using testing::MemoryDisks;

// The layout leaves gaps between the partitions: slot 0 covers 63 to 5062, slot 1 covers 6000 to
// 10999, and the extended partition starts at 12000.
constexpr std::uint32_t kFirst = 63;     // primary slot 0
constexpr std::uint32_t kSecond = 6000;  // primary slot 1
constexpr std::uint32_t kExtended = 12000;
constexpr std::uint32_t kPartitionSectors = 5000;
// Fifteen characters, the whole name field padded with blanks, because Name() returns the padding
// too.
const std::string kOs2Name = "OS/2 Warp      ";

void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// An HPFS boot sector that the detection takes for OS/2 Warp without reading further.
std::array<std::uint8_t, 512> Os2BootSector() {
  std::array<std::uint8_t, 512> s{};
  platform::StoreLe16(s, 0x0B, 512);
  s[0x0D] = 8;
  s[0x15] = 0xF8;
  s[0x26] = 0x28;
  platform::StoreLe32(s, 0x20, kPartitionSectors);
  std::string_view text = "OS2BOOT OS2B";
  std::copy(text.begin(), text.end(), s.begin() + 0x1A0);
  s[0x1FE] = 0x55;
  s[0x1FF] = 0xAA;
  return s;
}

// What the main window's creation does with a script's failure.
struct Outcome {
  // Stays -1 when RunScript throws, which cannot be taken for the 0 and 1 that the cases expect.
  int result = -1;  // RunScript's answer when it returned
  std::optional<ScriptFailure> failure;
};

class ScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetDriveBlocks();
    for (auto& list : g_Partitions) list.Clear();
    g_ConfigEnd = {};
    // Saved before the first assertion: TearDown runs even when SetUp stops early, and it goes
    // back to this folder.
    previousFolder = platform::GetCurrentDirectory();
    auto here = platform::WindowsPathOf(folder.Path());
    ASSERT_TRUE(here);
    ASSERT_TRUE(platform::SetCurrentDirectory(*here));
    // The loader sector lies at MBR_IMAGE_LOADER_OFFSET in mbr.com, so the file has to be that
    // much longer than one sector.
    std::string loader(MBR_IMAGE_LOADER_OFFSET + SECTOR_SIZE, '\x11');
    WriteFile(folder.Path() / "mbr.com", loader);
    WriteFile(folder.Path() / "boot.com", std::string(BOOT_IMAGE_SIZE, '\x22'));
  }
  void TearDown() override {
    CloseScriptLog();
    ResetDriveBlocks();
    for (auto& list : g_Partitions) list.Clear();
    g_ConfigEnd = {};
    platform::SetCurrentDirectory(previousFolder);
  }

  // A drive with OS/2 on primary slots 0 and (optionally) 1, and an extended
  // partition with one logical partition of no known system.
  fixtures::DiskImage& Drive(int d, bool second = false) {
    fixtures::DiskImage& disk = disks.Add(d);
    // Slots count from 0 and slot 2 holds the extended partition, so on drive 0 scripts name the
    // systems 0,0 and 0,1 and the logical partition 0,4. Slot 3 stays free for a case to fill.
    std::array<std::optional<EntrySpec>, 4> table = {EntrySpec{0x07, kFirst, kPartitionSectors, true}, std::nullopt,
                                                     EntrySpec{0x05, kExtended, 7000}, std::nullopt};
    if (second) table[1] = EntrySpec{0x07, kSecond, kPartitionSectors};
    disk.SetTable(0, table);
    disk.AddChain(kExtended, {kExtended}, {{0x06, 3000}});
    disk.WriteBytes(kFirst, Os2BootSector());
    if (second) disk.WriteBytes(kSecond, Os2BootSector());
    return disk;
  }
  std::uint32_t LogicalStart() const { return kExtended + 63; }

  // Reads the drives and scans them as the main window's creation does.
  void Start() {
    CDriveBlockUser user;
    RebuildConfigurations();
    ASSERT_TRUE(OpenScriptLog());
    // Forgets the traffic so far, so that Written() speaks of what follows.
    disks.ClearTransfers();
  }
  // Installs Vantor on drive d before the run, as an earlier session would have.
  void Install(int d) { ASSERT_EQ(InstallVantor(g_DriveBlocks[d]), INSTALL_DONE); }

  // Plays the caller of RunScript: either exception becomes a ScriptFailure, whose text is
  // appended to the log here. Log expectations therefore hold the command words written by the
  // run, followed by this text. It may end without a line break, so that a later command's word
  // follows it directly, as in "4/VT".
  Outcome Run(std::string_view text) {
    Outcome o;
    try {
      o.result = RunScript(text);
    } catch (const ScriptParseError& e) {
      o.failure = DescribeScriptFailure(e);
    } catch (const ScriptCommandError& e) {
      o.failure = DescribeScriptFailure(e);
    }
    if (o.failure) WriteScriptLog(o.failure->logText);
    return o;
  }
  // Closes the log to read it, so a case that runs more scripts afterwards has to open it again to
  // log them, as TheWholeTextParsesBeforeAnythingRuns does in its loop.
  std::string Log() {
    CloseScriptLog();
    return ReadFile(folder.Path() / "script.log");
  }

  static DRIVE_BLOCK& Block(int d) { return g_DriveBlocks[d]; }
  // The menu and settings as they are on the disk.
  std::vector<std::uint8_t> AreaBlock(int d, std::uint32_t lba) {
    std::vector<std::uint8_t> bytes;
    for (std::uint32_t k = 0; k < AREA_BLOCK_SECTORS; ++k) {
      auto s = disks.Sector(d, lba + k);
      bytes.insert(bytes.end(), s.begin(), s.end());
    }
    return bytes;
  }
  MENU_BLOCK DiskMenu(int d) { return MENU_BLOCK::FromDisk(AreaBlock(d, MENU_SECTOR)); }
  SETTINGS_BLOCK DiskSettings(int d) { return SETTINGS_BLOCK::FromDisk(AreaBlock(d, SETTINGS_SECTOR)); }
  MbrVantorFields DiskMbrFields(int d) { return MbrVantorFields::Load(disks.Sector(d, 0)); }
  std::vector<OSDB_ENTRY> DiskItems(int d) {
    MENU_BLOCK menu = DiskMenu(d);
    std::vector<OSDB_ENTRY> items;
    for (std::size_t i = 0; i < menu.Count(); ++i) items.push_back(menu.Item(i));
    return items;
  }
  // A stored item of drive d in memory, as an earlier session would have left it.
  OSDB_ENTRY_EX StoredItem(int d, std::uint32_t start, std::uint8_t flags, std::string_view name,
                           std::uint8_t kind = OS_OS2_WARP) {
    OSDB_ENTRY_EX item;
    item.drive = static_cast<std::uint8_t>(d);
    item.kind = kind;
    item.start = start;
    item.flags = flags;
    item.SetName(name);
    EXPECT_EQ(StoreMenuItem(Block(d), item), 1);
    return item;
  }
  bool Written(int d) { return !disks.WrittenSectors(d).empty(); }

  fixtures::TempFolder folder;
  // Declared after folder because its initializer uses folder.Path(), and members are built in
  // order of declaration.
  MemoryDisks disks{folder.Path()};
  std::string previousFolder;
};

// Returns the full field with its padding: blanks after names set with SetName() or by the
// detection, zeros after names given in a script.
std::string Name(const OSDB_ENTRY& e) { return std::string(e.name.data(), e.name.size()); }

// ---------------------------------------------------------------------------
// The run

TEST_F(ScriptTest, WhatCountsAsAScript) {
  Drive(0);
  Start();
  // Without a '/' nothing is a command, but the configuration is still written.
  Outcome plain = Run("-log child");
  EXPECT_EQ(plain.result, 0);
  EXPECT_FALSE(plain.failure);
  EXPECT_TRUE(Written(0));
  EXPECT_EQ(Run("ignored text /log").result, 1);
  EXPECT_EQ(Run("/LOG").result, 1);
  // Two commands answer 1 as one does, so the result says whether there was a command, not how
  // many.
  EXPECT_EQ(Run("/Log\t/vT").result, 1);
  EXPECT_EQ(Run("").result, 0);
  // A zero byte ends the command line.
  EXPECT_EQ(Run(std::string_view("x\0/XY", 5)).result, 0);
  EXPECT_EQ(Log(), "/VT\n");
}

TEST_F(ScriptTest, CreationStepLogsReportsAndAnswersTheExitCode) {
  Drive(0);
  Start();
  std::vector<int> shown;
  auto show = [&](int id) { shown.push_back(id); };
  struct Case {
    std::string_view text;
    int commands;
    std::optional<int> exitCode;
  };
  // No exit code comes from a line without commands or from a run that succeeds. The query gives
  // one but shows no message, so show is called for the last two rows alone.
  const std::vector<Case> cases = {
      {"child", 0, std::nullopt},     {"/LOG", 1, std::nullopt},         {"/VT -Z", 1, SCRIPT_NOT_INSTALLED},
      {"/XY", 1, SCRIPT_PARSE_ERROR}, {"/VT 2", 1, SCRIPT_DRIVE_ABSENT},
  };
  for (const Case& c : cases) {
    ScriptOutcome o = RunCommandLineScript(c.text, show);
    EXPECT_EQ(o.commands, c.commands) << c.text;
    EXPECT_EQ(o.exitCode, c.exitCode) << c.text;
  }
  EXPECT_EQ(shown, (std::vector<int>{IDS_SCRIPT_PARSE_ERROR, IDS_SCRIPT_VT_ERROR}));
  EXPECT_EQ(Log(), "/VT\n\nParse error at position:\nXY/VT\n\nCan not execute");
}

TEST_F(ScriptTest, ParseErrorsLogTheRestOfTheText) {
  Drive(0);
  Start();
  struct Case {
    std::string_view text;
    std::string shown;
  };
  // The shown text starts at the character refused: a whole word when no command is known by it,
  // which includes VTX, and otherwise the option or value. A slash with nothing after it leaves
  // nothing to show.
  const std::vector<Case> cases = {
      {"text first /XY -a", "XY -a"},
      {"/VTX", "VTX"},
      {"/", ""},
      {"/vt 4", "4"},
      {"/vt -T100", "T100"},
      {"/CF 0123456789abcdef", "0123456789abcdef"},
  };
  for (const Case& c : cases) {
    Outcome o = Run(c.text);
    ASSERT_TRUE(o.failure) << c.text;
    EXPECT_EQ(o.failure->exitCode, SCRIPT_PARSE_ERROR) << c.text;
    EXPECT_EQ(o.failure->messageId, IDS_SCRIPT_PARSE_ERROR) << c.text;
    EXPECT_EQ(o.failure->logText, "\nParse error at position:\n" + c.shown) << c.text;
  }
  // Nothing of a failed script reaches the disks.
  EXPECT_FALSE(Written(0));
  // A command's word is logged once it is recognised, even if its options then fail to parse, so
  // /VT stands ahead of the errors for 4 and T100 but not ahead of XY or VTX.
  EXPECT_EQ(Log(),
            "\nParse error at position:\nXY -a\nParse error at position:\nVTX\nParse error at position:\n"
            "/VT\n\nParse error at position:\n4/VT\n\nParse error at position:\nT100/CF\n\nParse error at position:\n"
            "0123456789abcdef");
}

TEST_F(ScriptTest, PasswordsNeverReachTheLog) {
  Drive(0);
  Start();
  // The search is for sec, not the whole password, so a leading piece in the log would fail the
  // case too.
  for (std::string_view text : {"/M 0,0 -Q -NP:secret", "/CR -PS:secretpwd -N:x",
                                "/M -OP:\"sec ret\" -NP:x -E:", "/CF \"/M -NP:secret -OP:\"s"}) {
    Outcome o = Run(text);
    ASSERT_TRUE(o.failure) << text;
    EXPECT_EQ(o.failure->logText.find("sec"), std::string::npos) << o.failure->logText;
  }
  std::string log = Log();
  EXPECT_EQ(log.find("sec"), std::string::npos) << log;
  EXPECT_NE(log.find("-NP:********"), std::string::npos) << log;
}

TEST_F(ScriptTest, AFailedCommandEndsTheScriptUnwritten) {
  Drive(0);
  Start();
  Install(0);
  MbrVantorFields before = DiskMbrFields(0);
  disks.ClearTransfers();
  // Drive 3 does not exist, so the second /VT fails. The third is missing from the log because it
  // was not reached.
  Outcome o = Run("/VT -V+ -T5 /VT 3 -Z /VT -I-");
  ASSERT_TRUE(o.failure);
  EXPECT_EQ(o.failure->exitCode, SCRIPT_DRIVE_ABSENT);
  EXPECT_EQ(o.failure->messageId, IDS_SCRIPT_VT_ERROR);
  // The options of the first command stayed in memory; the removal never ran.
  EXPECT_FALSE(Written(0));
  EXPECT_EQ(DiskMbrFields(0), before);
  EXPECT_TRUE(IsVantorInstalled(Block(0)));
  EXPECT_EQ(Log(), "/VT\n/VT\n\nCan not execute");
}

// ---------------------------------------------------------------------------
// /VT

TEST_F(ScriptTest, InstallWithATimeout) {
  Drive(0);
  Drive(1);
  Start();
  Outcome o = Run("/vt 1 -i+ -t10");
  ASSERT_FALSE(o.failure);
  EXPECT_TRUE(IsVantorInstalled(Block(1)));
  EXPECT_FALSE(IsVantorInstalled(Block(0)));
  EXPECT_EQ(DiskMbrFields(1).magic, VT_MBR_MAGIC);
  EXPECT_EQ(DiskSettings(1).Timeout(), 183);  // ceil(10 x 1193180 / 65536)
  EXPECT_NE(DiskMbrFields(0).magic, VT_MBR_MAGIC);
}

TEST_F(ScriptTest, QueryAnswersInTheExitCodeOnly) {
  Drive(0);
  Drive(1);
  Start();
  Install(1);
  struct Case {
    std::string_view text;
    int code;
    bool silent;
  };
  // The answer to -Z travels as a failure, which ends the script, with an empty log text and
  // message 0. An absent drive is a real failure and has both.
  const std::vector<Case> cases = {
      {"/VT -Z", SCRIPT_NOT_INSTALLED, true},
      {"/VT 1 -Z", SCRIPT_INSTALLED, true},
      {"/VT * -Z", SCRIPT_NOT_INSTALLED, true},  // the first drive answers
      {"/VT 3 -Z", SCRIPT_DRIVE_ABSENT, false},
  };
  for (const Case& c : cases) {
    Outcome o = Run(c.text);
    ASSERT_TRUE(o.failure) << c.text;
    EXPECT_EQ(o.failure->exitCode, c.code) << c.text;
    EXPECT_EQ(o.failure->logText.empty(), c.silent) << c.text;
    EXPECT_EQ(o.failure->messageId, c.silent ? 0 : IDS_SCRIPT_VT_ERROR) << c.text;
  }
  EXPECT_EQ(Log(), "/VT\n/VT\n/VT\n/VT\n\nCan not execute");
}

TEST_F(ScriptTest, OptionsTimeoutAndDefaultReachTheLoader) {
  Drive(0);
  Drive(1);
  Start();
  Install(0);
  Block(0).options = OPT_OLD_MBR | OPT_LILO;
  Block(0).defaultKey = 0x08000001;
  Block(0).defaultStart = kFirst;
  // Drive 0 starts with OPT_OLD_MBR and OPT_LILO. The script adds OPT_FLOPPY, since the plus wins
  // over a later minus, and OPT_VIRUS_CHECK, takes OPT_OLD_MBR away, and leaves OPT_LILO, which it
  // does not name.
  Outcome o = Run("/VT -F+ -F- -V+ -O- -T- -D- /VT 1 -P+");
  ASSERT_FALSE(o.failure);
  EXPECT_EQ(DiskMbrFields(0).options, OPT_FLOPPY | OPT_VIRUS_CHECK | OPT_LILO);
  SETTINGS_BLOCK settings = DiskSettings(0);
  EXPECT_EQ(settings.Timeout(), NO_TIMEOUT);
  EXPECT_EQ(settings.DefaultKey(), 0u);
  EXPECT_EQ(settings.DefaultStart(), 0u);
  // Drive 1 carries no loader: its option word stays in memory.
  EXPECT_EQ(Block(1).options, OPTIONS_WITHOUT_VANTOR | OPT_HIDE_PRIMARIES);
  EXPECT_NE(DiskMbrFields(1).magic, VT_MBR_MAGIC);
}

TEST_F(ScriptTest, RemovalUseCounterAndClearing) {
  fixtures::DiskImage& disk = Drive(0);
  Drive(1);
  const auto original = disk.ReadSector(0);
  Start();
  Install(0);
  Install(1);
  StoredItem(1, kFirst, 1, "Kept");
  // Puts the stored item on the disk, without which the check that -C empties the disk's menu
  // would prove nothing.
  ASSERT_TRUE(WriteConfiguration());

  // Two -S+ bring the counter to 2, the first -S- to 1 with the loader still there, and the last
  // -S- takes it off, so the -I- behind it finds nothing to remove.
  ASSERT_FALSE(Run("/VT -S+ /VT -S+").failure);
  EXPECT_EQ(UseCountOf(disks.Sector(0, USE_COUNTER_SECTOR)), 2);
  ASSERT_FALSE(Run("/VT -S-").failure);
  EXPECT_EQ(UseCountOf(disks.Sector(0, USE_COUNTER_SECTOR)), 1);
  EXPECT_TRUE(IsVantorInstalled(Block(0)));

  // -C clears every drive, whatever drive is named.
  ASSERT_FALSE(Run("/VT 0 -C").failure);
  EXPECT_EQ(DiskMenu(1).Count(), 0);
  EXPECT_EQ(Block(1).menu.Count(), 0);

  // The last user of the counter takes the loader off; -I- on a drive without it does nothing.
  ASSERT_FALSE(Run("/VT -S- /VT -I-").failure);
  EXPECT_EQ(disks.Sector(0, 0), original);
  ASSERT_FALSE(Run("/VT 1 -I-").failure);
  EXPECT_FALSE(IsVantorInstalled(Block(1)));
}

TEST_F(ScriptTest, ForeignAndUnwritableDrives) {
  Drive(0);
  // Drive 1 has a partition inside the first track: another program's layout.
  fixtures::DiskImage& foreign = disks.Add(1);
  foreign.SetTable(0, {EntrySpec{0x06, 32, 5000, true}});
  Start();
  ASSERT_TRUE(Block(1).foreignTrack);

  // Refreshing everything leaves the foreign drive alone without a failure.
  Outcome plain = Run("/LOG");
  EXPECT_FALSE(plain.failure);
  EXPECT_FALSE(Written(1));

  // Asking to install there is refused and reported.
  for (std::string_view text : {"/VT 1 -I+", "/VT * -I+", "/VT 1 -S+", "/VT 1 -V+"}) {
    disks.ClearTransfers();
    Outcome o = Run(text);
    ASSERT_TRUE(o.failure) << text;
    EXPECT_EQ(o.failure->exitCode, text == "/VT 1 -V+" ? SCRIPT_WRITE_FAILED : SCRIPT_DISK_OPERATION_FAILED) << text;
    EXPECT_EQ(o.failure->messageId, text == "/VT 1 -V+" ? IDS_SCRIPT_WRITE_ERROR : IDS_SCRIPT_VT_ERROR) << text;
    EXPECT_FALSE(Written(1)) << text;
  }
  // Drive 0 of the all-drives run was installed before drive 1 refused.
  EXPECT_TRUE(IsVantorInstalled(Block(0)));
}

// How drive 1 comes to be a drive that is never written.
struct UnwritableKind {
  const char* what;
  void (*make)(MemoryDisks&, fixtures::DiskImage&);
  const char* told;
};
// Each make runs on the image from Drive(1) before the scan. One changed byte in sector 7 is
// enough for the first track to count as another program's, and slot 3, which Drive() leaves
// empty, takes the entry that starts past the end.
const UnwritableKind kUnwritableKinds[] = {
    {"write-protected", [](MemoryDisks& m, fixtures::DiskImage&) { m.SetReadOnly(1); },
     "Drive 1 is read but not written: it is write-protected.\n"},
    {"GPT disk",
     [](MemoryDisks&, fixtures::DiskImage& d) {
       d.SetTable(0, {EntrySpec{0xEE, 1, 19999}});
     },
     "Drive 1 is read but not written: its first track holds another program's data.\n"},
    {"another loader in the first track", [](MemoryDisks&, fixtures::DiskImage& d) { d.Sector(7)[3] = 0xE9; },
     "Drive 1 is read but not written: its first track holds another program's data.\n"},
    {"a partition starting past the end of the disk",
     [](MemoryDisks&, fixtures::DiskImage& d) {
       d.SetEntry(0, 3, EntrySpec{0x07, 30000, 5000});
     },
     "Drive 1 is read but not written: its partition table names sectors past the end of the disk.\n"},
};

TEST_F(ScriptTest, ADriveThatCannotBeWrittenFailsOnlyTheCommandsThatChangeIt) {
  struct Case {
    std::string_view text;
    int code;  // SCRIPT_OK when the run succeeds
    std::string_view log;
  };
  // Commands for drive 0 succeed although drive 1 is skipped at the write. A timeout for drive 1
  // gets as far as that write, while an install there is refused in the command.
  const std::vector<Case> cases = {
      {"/CR 0,0 -N:Copy", SCRIPT_OK, "/CR\n"},     {"/VT 0 -I+", SCRIPT_OK, "/VT\n"},
      {"/VT 0 -T9", SCRIPT_OK, "/VT\n"},           {"/LOG", SCRIPT_OK, ""},
      {"/VT 1 -T9", SCRIPT_WRITE_FAILED, "/VT\n"}, {"/VT 1 -I+", SCRIPT_DISK_OPERATION_FAILED, "/VT\n"},
  };
  for (const UnwritableKind& kind : kUnwritableKinds) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(kind.what) + ": " + std::string(c.text));
      // Each pairing of kind and command starts from scratch, 4 x 6 = 24 runs: the globals and the
      // library from the round before would still describe the old images.
      ResetDriveBlocks();
      UnloadDiskLibrary();
      ASSERT_EQ(LoadDiskLibrary(), RWD_SUCCESS);
      Drive(0);
      kind.make(disks, Drive(1));
      std::vector<std::array<std::uint8_t, 512>> before;
      // Samples the first 64 sectors one by one and then every 997th, 64 + 20 = 84 sectors. The
      // loop at the end steps in the same way, so before[i] is the same sector again.
      for (std::uint32_t lba = 0; lba < 20000; lba += lba < 64 ? 1 : 997) before.push_back(disks.Sector(1, lba));
      Start();
      ASSERT_FALSE(MayWriteArea(Block(1)));

      Outcome o = Run(c.text);
      std::string log = Log();
      if (c.code == SCRIPT_OK) {
        EXPECT_FALSE(o.failure) << log;
        EXPECT_TRUE(Written(0));
        EXPECT_EQ(log, std::string(c.log) + kind.told);
      } else {
        ASSERT_TRUE(o.failure);
        EXPECT_EQ(o.failure->exitCode, c.code);
        // The failed write comes after drive 0 was written, so the text names both drives. The
        // refused install stops the run before a write, and no list of drives follows.
        std::string failure = c.code == SCRIPT_WRITE_FAILED
                                  ? "\nCan not execute\nDrive 1 could not be written\nDrives written: 0"
                                  : "\nCan not execute";
        EXPECT_EQ(log, std::string(c.log) + kind.told + failure);
      }
      EXPECT_FALSE(Written(1));
      std::size_t i = 0;
      for (std::uint32_t lba = 0; lba < 20000; lba += lba < 64 ? 1 : 997) EXPECT_EQ(disks.Sector(1, lba), before[i++]);
    }
  }
}

TEST_F(ScriptTest, AFailureAfterWritesSaysWhichDrivesWereWritten) {
  Drive(0);
  fixtures::DiskImage& foreign = Drive(1);
  foreign.SetTable(0, {EntrySpec{0xEE, 1, 19999}});
  Start();
  // The install on drive 0 landed before drive 1 refused.
  Outcome o = Run("/VT * -I+");
  ASSERT_TRUE(o.failure);
  EXPECT_EQ(o.failure->exitCode, SCRIPT_DISK_OPERATION_FAILED);
  EXPECT_TRUE(IsVantorInstalled(Block(0)));
  EXPECT_EQ(Log(),
            "/VT\nDrive 1 is read but not written: its first track holds another program's data.\n"
            "\nCan not execute\nDrives written: 0");
}

TEST_F(ScriptTest, AnImageThatShrankIsNotWrittenPastItsEnd) {
  Drive(0);
  Drive(1);
  Start();
  Install(1);
  // Both images are cut to 40 sectors after they were read.
  disks.Shrink(0, 40);
  disks.Shrink(1, 40);
  struct Case {
    std::string_view text;
    int code;
  };
  // The install fails inside its command. The timeout and the plain /LOG fail when the
  // configuration is written at the end.
  for (const Case& c : std::vector<Case>{{"/VT 0 -I+", SCRIPT_DISK_OPERATION_FAILED},
                                         {"/VT 1 -T5", SCRIPT_WRITE_FAILED},
                                         {"/LOG", SCRIPT_WRITE_FAILED}}) {
    disks.ClearTransfers();
    Outcome o = Run(c.text);
    ASSERT_TRUE(o.failure) << c.text;
    EXPECT_EQ(o.failure->exitCode, c.code) << c.text;
  }
  EXPECT_FALSE(IsVantorInstalled(Block(0)));
  EXPECT_EQ(DiskSettings(1).Timeout(), NO_TIMEOUT);
}

TEST_F(ScriptTest, TheWholeTextParsesBeforeAnythingRuns) {
  Drive(0);
  Drive(1);
  Start();
  struct Case {
    std::string_view text;
    std::string log;
  };
  // Commands are logged as they are parsed. The third log has no /VT from steps.txt, which shows
  // that the file's commands are not taken up until the whole command line has parsed.
  const std::vector<Case> cases = {
      {"/vt 1 -i+ -t10 /xy", "/VT\n\nParse error at position:\nxy"},
      {"/VT -C /CR 0,0 -N:Copy /VT 4", "/VT\n/CR\n/VT\n\nParse error at position:\n4"},
      {"/CF steps.txt /M 0,0 -NP:secret -Q", "/CF\n/M\n\nParse error at position:\nQ"},
  };
  WriteFile(folder.Path() / "steps.txt", "/VT 0 -I+");
  for (const Case& c : cases) {
    ASSERT_TRUE(OpenScriptLog());
    Outcome o = Run(c.text);
    ASSERT_TRUE(o.failure) << c.text;
    EXPECT_EQ(o.failure->exitCode, SCRIPT_PARSE_ERROR) << c.text;
    EXPECT_EQ(Log(), c.log) << c.text;
  }
  EXPECT_FALSE(Written(0));
  EXPECT_FALSE(Written(1));
  EXPECT_FALSE(IsVantorInstalled(Block(1)));
}

TEST_F(ScriptTest, AScriptFileThatCannotBeTakenWholeIsRefused) {
  Drive(0);
  Start();
  Install(0);
  // The command past the limit, or past the zero byte, would be lost.
  std::string longText = "/VT -V+" + std::string(MAX_SCRIPT_FILE_BYTES - 7 - 7, ' ') + "/VT -T5";
  ASSERT_EQ(longText.size(), MAX_SCRIPT_FILE_BYTES);
  WriteFile(folder.Path() / "full.txt", longText);
  WriteFile(folder.Path() / "long.txt", longText + " ");
  WriteFile(folder.Path() / "nul.txt", std::string("/VT -V+\0/VT -T5", 15));
  disks.ClearTransfers();
  for (std::string_view name : {"long.txt", "nul.txt"}) {
    Outcome o = Run("/CF " + std::string(name));
    ASSERT_TRUE(o.failure) << name;
    EXPECT_EQ(o.failure->exitCode, SCRIPT_FILE_FAILED) << name;
    EXPECT_EQ(o.failure->messageId, IDS_SCRIPT_CF_ERROR) << name;
  }
  EXPECT_FALSE(Written(0));
  // A file of exactly the limit runs whole.
  ASSERT_FALSE(Run("/CF full.txt").failure);
  EXPECT_EQ(DiskMbrFields(0).options & OPT_VIRUS_CHECK, OPT_VIRUS_CHECK);
  EXPECT_EQ(DiskSettings(0).Timeout(), TimeoutSecondsToTicks(5));
  EXPECT_EQ(Log(),
            "/CF\nScript file long.txt is longer than 8191 bytes.\n\nCan not execute"
            "/CF\nScript file nul.txt holds a zero byte.\n\nCan not execute"
            "/CF\n/VT\n/VT\n");
}

TEST_F(ScriptTest, AWriteThatDoesNotVerifyFailsTheScript) {
  Drive(0);
  Start();
  // From here until ClearFaults() the write to sector 60 does not last. A script with a command
  // fails on it; the line without one meets the same fault and still answers 0.
  disks.LoseWrite(0, 60);
  Outcome o = Run("/LOG");
  ASSERT_TRUE(o.failure);
  EXPECT_EQ(o.failure->exitCode, SCRIPT_WRITE_FAILED);
  // Without a command the window starts and reports for itself.
  EXPECT_EQ(Run("no commands").result, 0);
  // Clearing writes at once; a menu that could not be cleared fails the command.
  disks.ClearFaults();
  disks.FailWrite(0, 60);
  // -C writes during the command, so the fault is reported with the command's code and message and
  // not as SCRIPT_WRITE_FAILED.
  Outcome clear = Run("/VT -C");
  ASSERT_TRUE(clear.failure);
  EXPECT_EQ(clear.failure->exitCode, SCRIPT_DISK_OPERATION_FAILED);
  EXPECT_EQ(clear.failure->messageId, IDS_SCRIPT_VT_ERROR);
}

// ---------------------------------------------------------------------------
// /CF

TEST_F(ScriptTest, ScriptFiles) {
  Drive(0);
  Start();
  Install(0);
  // The file names a further file, and both change the loader: 1 second becomes 1193180 / 65536 =
  // 18.2, rounded up to 19 ticks.
  WriteFile(folder.Path() / "opts.txt", "/VT -V+\r\n/CF more.txt\r\n");
  WriteFile(folder.Path() / "more.txt", "/VT -T1");
  WriteFile(folder.Path() / "self.txt", "/CF self.txt");
  WriteFile(folder.Path() / "bad.txt", "/VT\n/VT -Q");

  ASSERT_FALSE(Run("/CF opts.txt").failure);
  EXPECT_EQ(DiskMbrFields(0).options & OPT_VIRUS_CHECK, OPT_VIRUS_CHECK);
  EXPECT_EQ(DiskSettings(0).Timeout(), 19);

  Outcome missing = Run("/CF \"none.txt\"");
  ASSERT_TRUE(missing.failure);
  EXPECT_EQ(missing.failure->exitCode, SCRIPT_FILE_FAILED);
  EXPECT_EQ(missing.failure->messageId, IDS_SCRIPT_CF_ERROR);

  Outcome nested = Run("/CF self.txt");
  ASSERT_TRUE(nested.failure);
  EXPECT_EQ(nested.failure->exitCode, SCRIPT_FILE_FAILED);

  // A parse error inside a file shows the file's text.
  Outcome bad = Run("/CF bad.txt");
  ASSERT_TRUE(bad.failure);
  EXPECT_EQ(bad.failure->logText, "\nParse error at position:\nQ");

  std::string cfs;
  // self.txt names itself until the depth limit stops it. The log then holds one /CF more than
  // MAX_SCRIPT_FILE_DEPTH, the last one being the one refused.
  for (int i = 0; i <= MAX_SCRIPT_FILE_DEPTH; ++i) cfs += "/CF\n";
  EXPECT_EQ(Log(), "/CF\n/VT\n/CF\n/VT\n/CF\n\nCan not execute" + cfs +
                       "\nCan not execute/CF\n/VT\n/VT\n"
                       "\nParse error at position:\nQ");
}

// ---------------------------------------------------------------------------
// /CR, /M, /DL

TEST_F(ScriptTest, CreateCopiesAConfiguration) {
  Drive(0, true);
  Start();
  Install(0);
  ASSERT_FALSE(Run("/CR 0,1 -N:Copy").failure);
  // The source is stored with slot 1, the copy with slot 2, enabled.
  std::vector<OSDB_ENTRY> items = DiskItems(0);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].start, kSecond);
  EXPECT_EQ(items[0].Slot(), 1);
  EXPECT_EQ(Name(items[0]), kOs2Name);
  EXPECT_EQ(items[1].start, kSecond);
  EXPECT_EQ(items[1].flags, 2 | ITEM_CUSTOM);
  EXPECT_EQ(Name(items[1]), std::string("Copy\0\0\0\0\0\0\0\0\0\0\0", 15));
  EXPECT_EQ(items[1].kind, OS_OS2_WARP);

  // The copy is copied in turn and takes slot 3.
  ASSERT_FALSE(Run("/CR 0,1 -OS:os2 -E:Copy -N:Third -A- -D:0").failure);
  items = DiskItems(0);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[2].flags, 3 | ITEM_CUSTOM | ITEM_DISABLED);
  EXPECT_EQ(DiskSettings(0).DefaultKey(), MakeItemKey(3, Block(0).settings.DriveId()));
  EXPECT_EQ(DiskSettings(0).DefaultStart(), kSecond);

  // A '/' even inside a quoted name starts the next command: this /CR is
  // carried out in memory, then "2" is no command and nothing is written.
  disks.ClearTransfers();
  Outcome slash = Run("/CR 0,1 -E:\"OS/2 Warp\" -N:Other");
  ASSERT_TRUE(slash.failure);
  EXPECT_EQ(slash.failure->logText, "\nParse error at position:\n2 Warp\" -N:Other");
  EXPECT_FALSE(Written(0));
  EXPECT_EQ(DiskItems(0).size(), 3u);
}

// The command line is UTF-8 and a script file is text in the machine's code
// page; either way a name reaches the disk one byte a character in the code
// page, and one it cannot hold is refused with the character named.
TEST_F(ScriptTest, NamesOutsideAsciiReachTheDiskInTheCodePage) {
  Drive(0, true);
  Start();
  Install(0);
  ASSERT_FALSE(Run("/CR 0,1 -N:B\xC3\xBCro").failure);
  // The copy is found by its name as the file spells it.
  WriteFile(folder.Path() / "ansi.txt", "/CR 0,1 -E:B\xFCro -N:K\xF6ln\r\n");
  ASSERT_FALSE(Run("/CF ansi.txt").failure);
  std::vector<OSDB_ENTRY> items = DiskItems(0);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(Name(items[1]), std::string("B\xFCro\0\0\0\0\0\0\0\0\0\0\0", 15));
  EXPECT_EQ(Name(items[2]), std::string("K\xF6ln\0\0\0\0\0\0\0\0\0\0\0", 15));

  disks.ClearTransfers();
  Outcome refused = Run("/CR 0,1 -E:B\xC3\xBCro -N:\xE6\x97\xA5");
  ASSERT_TRUE(refused.failure);
  EXPECT_EQ(refused.failure->exitCode, SCRIPT_PARSE_ERROR);
  // rfind from 0 tests that the text begins with this. The heading takes 26 characters, the
  // refused character three and the line end one, so the search from 30 looks for the character a
  // second time, in the detail.
  EXPECT_EQ(refused.failure->logText.rfind("\nParse error at position:\n\xE6\x97\xA5\n", 0), 0u)
      << refused.failure->logText;
  EXPECT_NE(refused.failure->logText.find("\xE6\x97\xA5", 30), std::string::npos) << "the character is named";
  EXPECT_FALSE(Written(0));
}

TEST_F(ScriptTest, CreateFailures) {
  Drive(0, true);
  Start();
  StoredItem(0, kFirst, 1 | ITEM_KEEP, "Protected");
  ProtectedBytes clear = LoadProtectedBytes(Block(0).menu.Item(0));
  OSDB_ENTRY protectedItem = Block(0).menu.Item(0);
  ASSERT_TRUE(SetItemPassword(protectedItem, clear, "pw"));
  Block(0).menu.SetItem(0, protectedItem);
  struct Case {
    std::string_view text;
    int code;
  };
  // Slot 2 is the extended partition, which is no configuration, and an absent drive simply
  // matches nothing. In the last row -PS is the password for the copy and does not open the
  // protected source.
  const std::vector<Case> cases = {
      {"/CR 0,1", SCRIPT_NO_NEW_NAME},
      {"/CR -N:x", SCRIPT_NOT_ONE_MATCH},      // two partitions
      {"/CR 1,1 -N:x", SCRIPT_NOT_ONE_MATCH},  // an absent drive
      {"/CR 0,2 -N:x", SCRIPT_NOT_ONE_MATCH},
      {"/CR -OS:dos -N:x", SCRIPT_NOT_ONE_MATCH},
      {"/CR 0,0 -E:Protected -N:x -PS:new", SCRIPT_PASSWORD_NEEDED},
  };
  for (const Case& c : cases) {
    Outcome o = Run(c.text);
    ASSERT_TRUE(o.failure) << c.text;
    EXPECT_EQ(o.failure->exitCode, c.code) << c.text;
    EXPECT_EQ(o.failure->messageId, IDS_SCRIPT_CR_ERROR) << c.text;
  }
  EXPECT_FALSE(Written(0));
}

TEST_F(ScriptTest, ModifySelectsExactlyOne) {
  Drive(0, true);
  Start();
  // Both items belong to partition 0,1, so the numbers alone match two and -E has to decide.
  StoredItem(0, kSecond, 1, "OS/2 Warp");
  StoredItem(0, kSecond, 2, "Copy");
  Outcome two = Run("/M 0,1 -N:X");
  ASSERT_TRUE(two.failure);
  EXPECT_EQ(two.failure->exitCode, SCRIPT_NOT_ONE_MATCH);
  EXPECT_EQ(two.failure->messageId, IDS_SCRIPT_M_ERROR);

  ASSERT_FALSE(Run("/M 0,1 -E:Copy -N:Renamed -A-").failure);
  std::vector<OSDB_ENTRY> items = DiskItems(0);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(Name(items[0]), kOs2Name);
  EXPECT_EQ(Name(items[1]), std::string("Renamed\0\0\0\0\0\0\0\0", 15));
  EXPECT_EQ(items[1].flags & ITEM_DISABLED, ITEM_DISABLED);
}

TEST_F(ScriptTest, ModifyPasswords) {
  Drive(0);
  Start();
  // A split item on the logical partition, which the detection does not recognise.
  OSDB_ENTRY_EX split = StoredItem(0, LogicalStart(), 1 | ITEM_KEEP, "Split", OS_WIN_NT);
  split.method = METHOD_SPLIT;
  split.SetSplitSuffix('1', '2');
  ASSERT_EQ(StoreMenuItem(Block(0), split), 1);

  ASSERT_FALSE(Run("/M 0,4 -NP:abc -OP:ignored").failure);
  ProtectedBytes out{};
  // Returns 0 for the right password and 1 for a wrong one, and with the right one out receives
  // the item's protected bytes in the clear.
  ASSERT_EQ(VerifyItemPassword("abc", DiskItems(0)[0], out), 0);

  struct Case {
    std::string_view text;
    int code;
  };
  for (const Case& c : std::vector<Case>{{"/M 0,4 -NP:new", SCRIPT_PASSWORD_NEEDED},
                                         {"/M 0,4 -NP:new -OP:wrong", SCRIPT_WRONG_PASSWORD}}) {
    Outcome o = Run(c.text);
    ASSERT_TRUE(o.failure) << c.text;
    EXPECT_EQ(o.failure->exitCode, c.code) << c.text;
  }
  ASSERT_FALSE(Run("/M 0,4 -NP:new -OP:abc").failure);
  OSDB_ENTRY item = DiskItems(0)[0];
  EXPECT_EQ(VerifyItemPassword("abc", item, out), 1);
  ASSERT_EQ(VerifyItemPassword("new", item, out), 0);
  // The unsealed bytes still hold the split suffix.
  OSDB_ENTRY unsealed = item;
  // The bytes in out come from the check just above and go into a copy. The suffix 1, 2 is among
  // the protected bytes, so it has to survive sealing under a new password.
  StoreProtectedBytes(unsealed, out);
  EXPECT_EQ(unsealed.SplitSuffix(), (std::array<char, 2>{'1', '2'}));

  // An empty password removes it and keeps the other protected bytes.
  ASSERT_FALSE(Run("/M 0,4 -NP: -OP:new").failure);
  item = DiskItems(0)[0];
  EXPECT_FALSE(item.HasPassword());
  EXPECT_EQ(item.SplitSuffix(), (std::array<char, 2>{'1', '2'}));
}

TEST_F(ScriptTest, ModifyHideAndDefault) {
  Drive(0, true);
  Drive(1);
  Start();
  Install(1);
  // A copy holding slot 1, and the renamed configuration stored without a slot.
  StoredItem(0, kFirst, 1, "Copy");
  StoredItem(0, kFirst, ITEM_CUSTOM, "Renamed");
  // The item without a slot takes the lowest free one, so that the copy stays.
  ASSERT_FALSE(Run("/M 0,0 -E:Renamed -H:0hvuh -D:1").failure);
  std::vector<OSDB_ENTRY> items = DiskItems(0);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(Name(items[0]), "Copy           ");
  EXPECT_EQ(items[0].Slot(), 1);
  EXPECT_EQ(Name(items[1]), "Renamed        ");
  EXPECT_EQ(items[1].Slot(), 2);
  // The lookup wants an extended entry, so the one from the disk is copied into it and its drive
  // number filled in.
  OSDB_ENTRY_EX modified;
  static_cast<OSDB_ENTRY&>(modified) = items[1];
  modified.drive = 0;
  auto record = GetItemHideRecord(modified, 0, false);
  ASSERT_TRUE(record);
  // Slot 0 is in the top pair of bits: 01 hidden, 00 unhidden, 10 unchanged, 01 hidden, which is
  // 0x49 for hvuh. The record is in drive 0's settings, while the default goes to the settings of
  // drive 1, the drive named by -D.
  EXPECT_EQ(Block(0).settings.Record(*record).primaryHide, 0x49);
  EXPECT_EQ(DiskSettings(1).DefaultKey(), ItemKey(modified));

  Outcome noVantor = Run("/M 0,0 -E:Copy -D:0");
  ASSERT_TRUE(noVantor.failure);
  EXPECT_EQ(noVantor.failure->exitCode, SCRIPT_NOT_INSTALLED);
  Outcome absent = Run("/M 0,0 -E:Copy -D:3");
  ASSERT_TRUE(absent.failure);
  EXPECT_EQ(absent.failure->exitCode, SCRIPT_NOT_INSTALLED);
}

TEST_F(ScriptTest, DeleteTakesStoredItemsOnly) {
  Drive(0);
  Start();
  // The partition is known from the scan but has no stored item, so there is nothing for /DL to
  // match.
  Outcome detected = Run("/DL 0,0");
  ASSERT_TRUE(detected.failure);
  EXPECT_EQ(detected.failure->exitCode, SCRIPT_NOT_ONE_MATCH);
  EXPECT_EQ(detected.failure->messageId, IDS_SCRIPT_DL_ERROR);

  OSDB_ENTRY_EX copy = StoredItem(0, kFirst, 1, "Copy");
  ASSERT_EQ(SetItemHideRecord(copy, 0, 0x6A, LogicalHideBytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), 1);
  // Deleting the item also takes its hide record, in memory and on the disk.
  ASSERT_FALSE(Run("/DL 0,0 -os:OS2").failure);
  EXPECT_TRUE(DiskItems(0).empty());
  EXPECT_FALSE(GetItemHideRecord(copy, 0, false));
  EXPECT_EQ(DiskSettings(0).HideCount(), 0);
}

TEST_F(ScriptTest, LogOfAScriptThatFailsInAFile) {
  Drive(0);
  Start();
  WriteFile(folder.Path() / "s.txt", "/DL -E:none");
  // The failure carries the message of /DL, the command inside the file, not that of /CF.
  Outcome o = Run("/LOG /VT -V+ /CF s.txt");
  ASSERT_TRUE(o.failure);
  EXPECT_EQ(o.failure->exitCode, SCRIPT_NOT_ONE_MATCH);
  EXPECT_EQ(o.failure->messageId, IDS_SCRIPT_DL_ERROR);
  EXPECT_EQ(Log(), "/VT\n/CF\n/DL\n\nCan not execute");
}

}  // namespace
}  // namespace vtsetup
