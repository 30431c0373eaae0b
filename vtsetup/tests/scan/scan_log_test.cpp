/*
 * Checks, character by character, the text that the setup log's writers leave in setup.log. The
 * fixture maps drive C to a temporary folder, a case opens the log with OpenSetupLog and calls the
 * writers itself or lets ScanDrive call them, and the file is then read back through the host's
 * own path. Disk contents are built in memory: either a sector array handed straight to a writer,
 * or a DiskImage that ScanDrive reads through the installed sector source. The log, the sector
 * source and the simulated machine are shared by the process, so the fixture takes them down after
 * a case.
 */
#include "scan_log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "disk_image_builder.h"
#include "os_detection.h"
#include "partition_scan.h"
#include "platform/core/path.h"
#include "platform/files.h"
#include "platform/machine.h"

namespace vtsetup {
namespace {

using fixtures::DiskImage;
using fixtures::EntrySpec;

// Binary mode keeps line ends as they were written, so the expected strings can spell them out. A
// file that does not exist reads as an empty string, not as an error.
std::string ReadHost(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class ScanLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(folder.Path() / "c");
    platform::Machine::LoadFromText("[drives]\nC=c\n", folder.Path());
    ASSERT_TRUE(platform::SetCurrentDirectory("C:\\"));
  }
  // The sector sources installed by the cases capture a DiskImage local to the test body by
  // reference. That image is gone by the time this runs, so the source is dropped here before
  // another case could read through it.
  void TearDown() override {
    CloseSetupLog();
    SetSectorSource(nullptr);
    platform::Machine::Reset();
  }
  std::filesystem::path LogFile() const { return folder.Path() / "c" / "setup.log"; }
  std::string Log() const { return ReadHost(LogFile()); }

  fixtures::TempFolder folder;
};

// Right-aligns text as a printf width does: Pad("0XC", 4) gives one blank and 0XC. Text at or over
// the width comes back whole; the comparison also keeps the unsigned subtraction from wrapping.
std::string Pad(std::string_view text, std::size_t width) {
  return std::string(width > text.size() ? width - text.size() : 0, ' ') + std::string(text);
}

// The fields a FAT32 boot sector shares between the cases below.
void FillFatBootSector(platform::Bytes boot, std::uint32_t totalSectors) {
  const char oem[] = "MSWIN4.1";
  std::copy(oem, oem + 8, boot.begin() + 3);
  platform::StoreLe16(boot, 0x0B, 512);
  boot[0x0D] = 8;
  platform::StoreLe16(boot, 0x0E, 32);
  boot[0x10] = 2;
  boot[0x15] = 0xF8;
  platform::StoreLe16(boot, 0x18, 63);
  platform::StoreLe16(boot, 0x1A, 255);
  platform::StoreLe32(boot, 0x1C, 63);
  platform::StoreLe32(boot, 0x20, totalSectors);
  boot[0x1FE] = 0x55;
  boot[0x1FF] = 0xAA;
}

TEST_F(ScanLogTest, PartitionTableLines) {
  std::array<std::uint8_t, 512> mbr{};
  // Entry 1: active FAT32, CHS 0/1/1 to 1023/254/63 (cylinder bits 8-9 in the sector byte).
  const std::array<std::uint8_t, 16> entry = {0x80, 0x01, 0x01, 0x00, 0x0C, 0xFE, 0xFF, 0xFF,
                                              0x3F, 0x00, 0x00, 0x00, 0xC1, 0x03, 0xFB, 0x00};
  // 0x1BE is 446 = 27 x 16 + 14, so the entry begins in the last two columns of a dump row: 80 01
  // ends one line and the other fourteen bytes start the next, followed by two zeros of entry 2.
  std::copy(entry.begin(), entry.end(), mbr.begin() + 0x1BE);
  mbr[0x1FE] = 0x55;
  mbr[0x1FF] = 0xAA;
  ASSERT_TRUE(OpenSetupLog());
  LogMbr(mbr, 2);
  std::string log = Log();

  std::string head = "\n\nDrive - 0X2\n\nHexary dump:\n";
  EXPECT_EQ(log.substr(0, head.size()), head);
  std::string firstDumpLine;
  for (int i = 0; i < 16; ++i) firstDumpLine += " 00";
  EXPECT_EQ(log.substr(head.size(), 49), firstDumpLine + "\n");
  EXPECT_NE(log.find(" 00 00 80 01\n 01 00 0C FE FF FF 3F 00 00 00 C1 03 FB 00 00 00\n"), std::string::npos);
  EXPECT_NE(log.find(" 00 55 AA\n\n    Boot  FSys"), std::string::npos);

  // The entry takes two lines, decimal first and then hexadecimal without a prefix. The end
  // cylinder joins the two top bits of the sector byte 0xFF to the cylinder byte 0xFF: 3 x 256 +
  // 255 = 1023, or 3FF, which leaves 63 as the sector. The size 0x00FB03C1 is 16450497.
  std::string first = "1.   Yes  " + Pad("0XC", 4) + "  " + Pad("0", 4) + "  " + Pad("1", 3) + "  " + Pad("1", 2) +
                      "  1023  254  63  " + Pad("63", 10) + "  " + Pad("16450497", 10) + "\n" + std::string(16, ' ') +
                      Pad("0", 4) + "  " + Pad("1", 3) + "  " + Pad("1", 2) + "  " + Pad("3FF", 4) + "   FE  3F  " +
                      Pad("3F", 10) + "  " + Pad("FB03C1", 10) + "\n";
  // An empty entry: %#X prints a zero without its prefix.
  auto empty = [](char number) {
    return std::string(1, number) + ".    No     0     0    0   0     0    0   0           0           0\n" +
           std::string(16, ' ') + "   0    0   0     0    0   0           0           0\n";
  };
  std::string table = "    Boot  FSys  BCyl  BHd  BS  FCyl  FHd  FS     AbsSect     TotSect\n" + first + empty('2') +
                      empty('3') + empty('4') + "\n";
  EXPECT_EQ(log.substr(log.size() - table.size()), table) << log;
}

TEST_F(ScanLogTest, BootSectorFields) {
  std::array<std::uint8_t, 512> boot{};
  FillFatBootSector(boot, 0x00FB03C1);
  boot[0x24] = 0x80;
  ASSERT_TRUE(OpenSetupLog());
  // The last argument picks the banner word: 0x81 gives Logical here, 0x01 gives Primary below.
  LogBootSector(63, boot, 0, 0x81);
  std::string log = Log();
  std::string banner =
      "--- Logical " + std::string(57, '-') + "\n\nBoot sector log:  Drive - 0X0, sector - 63 (0X3F)\n\n";
  EXPECT_EQ(log.substr(0, banner.size()), banner);
  // Fields with two columns show decimal and then hexadecimal; a zero has no 0X in the second one.
  // Fields that FillFatBootSector leaves alone, such as the root entries and the 16-bit sector
  // total, show as zeros.
  std::string fields =
      "OEM ID:   MSWIN4.1\n"
      "SectSz:          512\n"
      "ClstSz:            8\n"
      "ResSect:          32\n"
      "FatCnt:            2\n"
      "RootEnts:          0           0\n"
      "WTotSect:          0           0\n"
      "Media:          0XF8\n"
      "FatSect:           0           0\n"
      "TrkSect:          63\n"
      "HeadCnt:         255\n"
      "HidSect:          63        0X3F\n"
      "LTotSect:   16450497    0XFB03C1\n"
      "DriveN:         0X80\n"
      "ExtSig:            0\n"
      "BSign:        0XAA55\n";
  EXPECT_EQ(log.substr(log.size() - fields.size()), fields);

  CloseSetupLog();
  ASSERT_TRUE(OpenSetupLog());  // "wt": a new log starts empty
  LogBootSector(0, boot, 0, 0x01);
  EXPECT_EQ(Log().substr(0, 12), "--- Primary ");
}

TEST_F(ScanLogTest, TextFieldsStopAtTheirField) {
  std::array<std::uint8_t, 512> boot{};
  boot.fill('A');  // an OEM name without a terminating zero runs to the end of the sector, no further
  ASSERT_TRUE(OpenSetupLog());
  LogBootSector(0, boot, 0, 0);
  // The name starts at offset 3, so 512 - 3 = 509 letters remain up to the end of the sector.
  EXPECT_NE(Log().find("OEM ID:   " + std::string(509, 'A') + "\nSectSz:"), std::string::npos);

  std::array<std::uint8_t, 1024> sb{};
  // The two texts fill their fields to the last byte, 16 at 120 and 64 at 136, so neither has a
  // closing zero. The X that follows would show at once if a writer read past the field.
  std::fill(sb.begin() + 120, sb.begin() + 136, 'V');
  std::fill(sb.begin() + 136, sb.begin() + 200, 'M');
  std::fill(sb.begin() + 200, sb.end(), 'X');
  platform::StoreLe16(sb, 54, 0xFFFF);  // the maximal mount count is a signed value
  platform::StoreLe16(sb, 56, 0xEF53);
  CloseSetupLog();
  ASSERT_TRUE(OpenSetupLog());
  LogSuperblock(sb);
  std::string log = Log();
  EXPECT_EQ(log.substr(0, 31), "\n\nSuperblock log:\n\nHexary dump:");
  EXPECT_NE(log.find("VolLb:    " + std::string(16, 'V') + "\nLMntDir:  " + std::string(64, 'M') + "\n"),
            std::string::npos);
  // 0xFFFF taken as a signed 16-bit value is -1, and widened to 32 bits it prints as 4294967295.
  // Read as unsigned it would show 65535.
  EXPECT_NE(log.find("MaxMnts:  4294967295  0XFFFFFFFF\nMagic:         61267      0XEF53\n"), std::string::npos);
  EXPECT_NE(log.find("SFRComp:           0           0\nSUUID:             0          0          0          0\n"),
            std::string::npos);
  // Short names are padded to their field.
  EXPECT_NE(log.find("TotInds:           0           0\n"), std::string::npos);
  EXPECT_EQ(log.find(std::string(64, 'M') + "X"), std::string::npos);
}

TEST_F(ScanLogTest, DetectionAndSearchLines) {
  ASSERT_TRUE(OpenSetupLog());
  LogBootType(5, 4);
  LogBootType(11, 0);
  // Twelve characters go in and eleven come out, the length of a FAT directory name (8 + 3).
  LogFindFileInRoot("IO      SYSX");
  LogGetFirstCluster();
  LogRootCluster(2);
  LogClusterTwo(0x1000);
  LogReadCluster(0x1000);
  LogGetNextCluster();
  LogFatPage(0);
  LogFatChainStep(2, 0x0FFFFFFF);
  LogFileFound(true);
  LogFileFound(false);
  LogDetectedOs("MS DOS         ");
  LogLine("Read Superblock");
  LogText("x");
  EXPECT_EQ(Log(),
            "\nBootType - FAT32,MS DOS\n"
            "\nBootType - ,DOS-Style\n"
            "FindFileInRoot: IO      SYS\n"
            "GetFirstCluster...\n"
            "Root Cluster: 2h(2)\n"
            "Cluster Two: 1000h(4096)\n"
            "Read cluster (CurAbs): 1000h(4096)\n"
            "GetNextCluster...\n"
            "Fat Page: 0h(0)\n"
            "Get next cluster in fat chain (CurCluster): 2h(2)\n"
            "Get next cluster in fat chain (NextCluster): FFFFFFFh(268435455)\n"
            "<<< File is found.\n"
            "<<< File is not found.\n"
            "Detected OS: Fill OSName: MS DOS         \n"
            "Read Superblock\n"
            "x");
}

TEST_F(ScanLogTest, KernelSearchLines) {
  std::array<std::uint8_t, 1024> sb{};
  platform::StoreLe32(sb, 0, 128);
  platform::StoreLe32(sb, 44, 0x5F000000);
  platform::StoreLe16(sb, 56, 0xEF53);
  ASSERT_TRUE(OpenSetupLog());
  LogKernelSearchSuperblock(sb);
  LogLiloConfFound(12);
  const std::string conf = "boot=/dev/hda\r\nimage=/boot/vmlinuz\n";
  LogLiloConfText(platform::ConstBytes(reinterpret_cast<const std::uint8_t*>(conf.data()), conf.size()));
  LogKernelFilename("boot", "vmlinuz");
  LogTestFile(13);
  KernelInodeLog inode;
  inode.mode = 0x81A4;
  inode.size = 0x12345;
  LogKernelInode(inode);
  // One byte more than a dump row, so the last one starts a second row. A byte below 0x10 is
  // padded with a blank, not a zero: 0x0A shows as " A".
  std::array<std::uint8_t, 17> block{};
  block[0] = 0xB8;
  block[16] = 0x0A;
  LogFirstKernelBlock(block);
  LogKernelInodeNumber(13);
  std::string log = Log();
  std::string head =
      "=============== Search Linux kernel ================\n\nRead Superblock\n\n"
      "Inodes count                     128\n"
      "Blocks count                     0\n";
  EXPECT_EQ(log.substr(0, head.size()), head);
  EXPECT_NE(log.find("Mount time                       0X5F000000\n"), std::string::npos);
  EXPECT_NE(log.find("Write time                       0\n"), std::string::npos);
  EXPECT_NE(log.find("Magic signature                  0XEF53\n"), std::string::npos);
  EXPECT_NE(log.find("Readonly-compatible feature set  0\n\nFound lilo.conf, inode 12\nRead lilo.conf\n"
                     "lilo.conf:\n\nboot=/dev/hda\r\nimage=/boot/vmlinuz\n\n\n"
                     "Found kernel filename\nimage=/boot/vmlinuz\nTest file, inode 13\n"
                     "Read kernel inode\n File mode         0X81A4\n Owner Uid         0\n"
                     " Size in bytes     0X12345\n"),
            std::string::npos);
  EXPECT_NE(
      log.find(" File flags        0\n\nRead first kernel block\nB8  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0 \n"
               " A \n\nKernel inode number 0XD\n"),
      std::string::npos);
}

TEST_F(ScanLogTest, WithoutTheLogNothingIsWrittenAndTheScanIsTheSame) {
  DiskImage disk(100000);
  disk.SetTable(0, {EntrySpec{0x07, 63, 1000}});
  SetSectorSource(
      [&](int, std::uint32_t lba, std::uint16_t count, platform::Bytes out) { return disk.Read(lba, count, out); });
  ScanDrive(0);
  EXPECT_EQ(g_Partitions[0].Count(), 1u);
  LogText("nothing");
  EXPECT_FALSE(std::filesystem::exists(LogFile()));
}

TEST_F(ScanLogTest, EachWriterLeavesItsTextOnDisk) {
  ASSERT_TRUE(OpenSetupLog());
  LogLine("first");
  // Still open, yet already on disk.
  EXPECT_EQ(Log(), "first\n");
  // When the file cannot be opened again the log ends quietly.
  ASSERT_TRUE(platform::SetFileAttributes("C:\\setup.log", platform::FILE_ATTRIBUTE_READONLY));
  // The text still goes out through the file already open; it is the reopening afterwards that the
  // read-only attribute stops. The log then counts as closed, and the next line is dropped without
  // an error.
  LogLine("second");
  EXPECT_FALSE(IsSetupLogOpen());
  LogLine("third");
  EXPECT_EQ(Log(), "first\nsecond\n");
}

TEST_F(ScanLogTest, GoldenLogOfASmallDisk) {
  DiskImage disk(200000);
  disk.SetTable(0, {EntrySpec{0x0C, 63, 20000, true}, EntrySpec{0x0F, 40000, 100000}, EntrySpec{0x82, 150000, 1000}});
  // Two tables in the chain, at 40000 and 60000, with one logical partition each. The first
  // partition begins 63 sectors after its table, which is why the second boot sector goes to
  // 40063.
  disk.AddChain(40000, {40000, 60000}, {{0x07, 10000}, {0x12, 5000}});
  // A FAT32 boot sector at 63 and an NTFS-like one in the first logical partition.
  platform::Bytes fat = disk.Sector(63);
  FillFatBootSector(fat, 20000);
  const std::uint8_t jump[] = {0xEB, 0x58, 0x90};
  std::copy(jump, jump + 3, fat.begin());
  platform::StoreLe32(fat, 0x24, 160);
  fat[0x42] = 0x29;
  platform::Bytes ntfs = disk.Sector(40063);
  const char ntfsOem[] = "\xEB\x52\x90NTFS    ";
  std::copy(ntfsOem, ntfsOem + 11, ntfs.begin());
  platform::StoreLe16(ntfs, 0x0B, 512);
  ntfs[0x0D] = 8;
  ntfs[0x15] = 0xF8;
  ntfs[0x24] = 0x80;
  ntfs[0x26] = 0x80;
  ntfs[0x1FE] = 0x55;
  ntfs[0x1FF] = 0xAA;
  SetSectorSource(
      [&](int, std::uint32_t lba, std::uint16_t count, platform::Bytes out) { return disk.Read(lba, count, out); });

  ASSERT_TRUE(OpenSetupLog());
  ScanDrive(0);
  CloseSetupLog();
  std::string log = Log();
  std::filesystem::path golden = std::filesystem::path(VTSETUP_TEST_DATA_DIR) / "setup_small_disk.log";
  // With the variable set to 1 the log just made replaces the golden file, and the comparison
  // below then reads that copy and passes. Other values leave the file alone.
  if (const char* update = std::getenv("VTSETUP_UPDATE_GOLDEN"); update && std::string(update) == "1") {
    std::ofstream(golden, std::ios::binary) << log;
  }
  EXPECT_EQ(log, ReadHost(golden));
}

}  // namespace
}  // namespace vtsetup
