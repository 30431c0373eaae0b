/*
 * Checks operating system detection on two levels. The first tests hand single 512-byte sectors,
 * built in memory, straight to the classifying and text-search functions. The later ones build
 * whole disk images, scan them, and compare both the configurations found and the partition
 * records left in g_Partitions. Those results live in globals shared by all scans, so a test that
 * scans several disks calls UnloadDiskLibrary after a scan and ResetDetection before the next. The
 * last test compares the complete log of a scan with a stored text.
 */
#include "os_detection.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "detection_fixture.h"
#include "linux_kernel_search.h"

namespace vtsetup {
namespace {

using fixtures::DiskImage;
using fixtures::EntrySpec;
using fixtures::FileOf;
using fixtures::ImageFile;

constexpr std::uint32_t kStart = 63;
constexpr std::uint32_t kFat16Sectors = 32768;  // 16 MB
// FAT32 needs at least 65525 clusters. 81920 sectors at one sector per cluster stay above that
// even after the FATs are taken off, so a smaller image or larger clusters would no longer make a
// valid FAT32.
constexpr std::uint32_t kFat32Sectors = 81920;  // 40 MB, enough clusters for FAT32 at one sector each

// If the file is missing or shorter than the sector asked for, no error is raised: the bytes that
// could not be read stay zero.
std::array<std::uint8_t, 512> ReadHostSector(const std::filesystem::path& file, std::uint64_t lba = 0) {
  std::array<std::uint8_t, 512> sector{};
  std::ifstream in(file, std::ios::binary);
  in.seekg(static_cast<std::streamoff>(lba * 512));
  in.read(reinterpret_cast<char*>(sector.data()), 512);
  return sector;
}

// A disk with one partition of `type` at kStart holding the image, whose boot
// code then carries the texts of the case.
DiskImage DiskWith(const std::filesystem::path& image, std::uint8_t type, std::uint32_t sectors,
                   const std::vector<std::string>& bootTexts, std::uint64_t diskSectors = 0) {
  // A diskSectors of 0 means a disk that ends 1000 sectors behind the partition. For FAT16 that is
  // 63 + 32768 + 1000 = 33831 sectors.
  DiskImage disk(diskSectors ? diskSectors : kStart + sectors + 1000);
  disk.SetTable(0, {EntrySpec{type, kStart, sectors, true}});
  EXPECT_TRUE(disk.PlaceFile(kStart, image));
  // A view into the disk, not a copy: clearing the code and writing the texts below change the
  // image itself.
  platform::Bytes boot = disk.Sector(kStart);
  ClearBootCode(boot);
  // Each text is followed by one untouched byte, so neighbours cannot run together into a longer
  // match. With "NTLDR" and "BOOT" the first lies at 0x180 and the second at 0x180 + 5 + 1 =
  // 0x186. Everything has to end before the signature at 0x1FE.
  std::size_t at = 0x180;
  for (const std::string& text : bootTexts) {
    PutText(boot, at, text);
    at += text.size() + 1;
  }
  return disk;
}

// ---------------------------------------------------------------------------
// Boot sectors in memory

std::array<std::uint8_t, 512> BootSector(std::uint8_t marker26) {
  // The fields shared by the cases: 512 bytes per sector, 8 sectors per cluster, fixed-disk media
  // 0xF8 and the 55 AA signature. Byte 0x26 is left to the caller because NTFS, HPFS and FAT16 are
  // told apart by it; each case then changes only what it is about.
  std::array<std::uint8_t, 512> s{};
  platform::StoreLe16(s, 0x0B, 512);
  s[0x0D] = 8;
  s[0x15] = 0xF8;
  s[0x26] = marker26;
  s[0x1FE] = 0x55;
  s[0x1FF] = 0xAA;
  return s;
}

TEST(ClassifyBootSectorTest, FileSystemsByTheirFields) {
  struct Case {
    const char* what;
    void (*shape)(platform::Bytes);
    std::uint8_t fsCode;
  };
  const Case cases[] = {
      {"NTFS", [](platform::Bytes s) { s[0x26] = 0x80; }, FS_NTFS},
      {"NTFS beyond 32 bits",
       [](platform::Bytes s) {
         s[0x26] = 0x80;
         // The sector count of NTFS is a 64-bit field at 0x28. A 1 in its upper half means at
         // least 2^32 sectors, more than a 32-bit sector number reaches, and such a volume is not
         // accepted as NTFS.
         platform::StoreLe32(s, 0x2C, 1);
       },
       FS_NONE},
      {"NTFS without a cluster size",
       [](platform::Bytes s) {
         s[0x26] = 0x80;
         // Zero sectors per cluster is enough to reject NTFS, although the marker at 0x26 is
         // right.
         s[0x0D] = 0;
       },
       FS_NONE},
      {"HPFS", [](platform::Bytes s) { s[0x26] = 0x28; }, FS_HPFS},
      {"FAT32", [](platform::Bytes s) { s[0x42] = 0x29; }, FS_FAT32},
      {"FAT16",
       [](platform::Bytes s) {
         s[0x26] = 0x29;
         // The 16-bit FAT size at 0x16 is what FAT16 uses; on FAT32 it is zero, as the loop below
         // leaves it for the FAT32 case.
         platform::StoreLe16(s, 0x16, 32);
       },
       FS_FAT16},
      {"no signature",
       [](platform::Bytes s) {
         s[0x26] = 0x29;
         s[0x1FF] = 0;
       },
       FS_NONE},
      {"sectors of 1024 bytes",
       [](platform::Bytes s) {
         s[0x26] = 0x29;
         platform::StoreLe16(s, 0x0B, 1024);
       },
       FS_NONE},
      {"diskette media",
       [](platform::Bytes s) {
         s[0x26] = 0x29;
         s[0x15] = 0xF0;
       },
       FS_NONE},
  };
  for (const Case& c : cases) {
    auto s = BootSector(0);
    platform::StoreLe16(s, 0x16, 0);
    c.shape(s);
    std::array<char, VOLUME_LABEL_SIZE> label{};
    EXPECT_EQ(ClassifyBootSector(s, label), c.fsCode) << c.what;
  }
}

TEST(ClassifyBootSectorTest, LabelsComeFromTheirFileSystemsField) {
  auto fat32 = BootSector(0);
  fat32[0x42] = 0x29;
  PutText(fat32, 0x47, "SYSTEM32   ");
  // A decoy: 0x2B is where FAT16 and HPFS keep the label, but on FAT32 other fields lie there.
  // Reading the label from the wrong place would return this text.
  PutText(fat32, 0x2B, "WRONGPLACE ");
  std::array<char, VOLUME_LABEL_SIZE> label{};
  ASSERT_EQ(ClassifyBootSector(fat32, label), FS_FAT32);
  EXPECT_EQ(std::string(label.data(), label.size()), "SYSTEM32   ");

  auto ntfs = BootSector(0x80);
  // Filled with a visible character so that the check can tell an untouched label from one that
  // was overwritten with blanks or zeros.
  label.fill('x');
  ASSERT_EQ(ClassifyBootSector(ntfs, label), FS_NTFS);
  EXPECT_EQ(std::string(label.data(), label.size()), "xxxxxxxxxxx");  // NTFS has none in its boot sector
}

TEST(TestOsByFileSystemTest, FirstLevelKinds) {
  struct Case {
    std::uint8_t fsCode;
    std::vector<std::string> texts;
    std::uint8_t kind;
  };
  // The cases also fix which text wins. "IBMBIO  SYS" outranks "IO      SYS" when both are
  // present, "BOOT" beside "NTLDR" means NT and its absence means 2000, and "Ctrl" counts only
  // together with "NTFS". On FAT the short "OS2B" is not enough, while on HPFS it is.
  const Case cases[] = {
      {FS_HPFS, {"OS2B"}, OS_OS2_WARP},
      {FS_NTFS, {"NTFS"}, OS_WIN_NT},
      {FS_NTFS, {"NTFS", "Ctrl"}, OS_WIN_2000},
      {FS_NTFS, {"Ctrl"}, OS_UNKNOWN},
      {FS_FAT16, {"IO      SYS", "IBMBIO  SYS"}, OS_DOS_STYLE},
      {FS_FAT32, {"IO      SYS"}, OS_MS_DOS},
      {FS_FAT16, {"NTLDR", "BOOT"}, OS_WIN_NT},
      {FS_FAT16, {"NTLDR"}, OS_WIN_2000},
      {FS_FAT32, {"OS2BOOT    "}, OS_OS2_WARP},
      {FS_FAT32, {"OS2B"}, OS_UNKNOWN},
      {FS_EXT2, {std::string("\x8E\xC0\xB9\x00\x01\x29\xF6\x29\xFF\xFC\xF3\xA5", 12)}, OS_LILO},
      {FS_NONE, {"NTFS", "IO      SYS"}, OS_UNKNOWN},
  };
  for (const Case& c : cases) {
    std::array<std::uint8_t, 512> s{};
    std::size_t at = 0x100;
    for (const std::string& text : c.texts) {
      PutText(s, at, text);
      at += text.size() + 1;
    }
    EXPECT_EQ(TestOsByFileSystem(c.fsCode, s), c.kind) << int{c.fsCode} << " " << c.texts.front();
  }
  // The LILO bytes hold a zero byte: the whole 12 bytes count, not a text up to it.
  std::array<std::uint8_t, 512> s{};
  // Only the first half of the pattern, including its zero as the fourth byte. A comparison that
  // stopped at that zero would see three equal bytes and wrongly report LILO.
  PutText(s, 0x100, std::string("\x8E\xC0\xB9\x00\x01\x29", 6));
  EXPECT_EQ(TestOsByFileSystem(FS_EXT2, s), OS_UNKNOWN);
}

TEST(FindInBootSectorTest, OffsetsOneToTheEndButNotZero) {
  std::array<std::uint8_t, 512> s{};
  PutText(s, 0, "NTFS");
  EXPECT_FALSE(FindInBootSector(s, "NTFS"));
  // 508 + 4 = 512, so the text ends on the very last byte of the sector. A search whose bound is
  // one too small would miss it.
  PutText(s, 508, "Ctrl");
  EXPECT_TRUE(FindInBootSector(s, "Ctrl"));
  // Offset 1 is the first place searched. The "N" of the earlier text stays at offset 0, in front
  // of it.
  PutText(s, 1, "BOOT");
  EXPECT_TRUE(FindInBootSector(s, "BOOT"));
}

// ---------------------------------------------------------------------------
// FAT systems by their root directories, through the disk-access library

struct FatCase {
  const char* what;
  unsigned fatBits;
  // These only make a system a candidate; the files in the root directory must then confirm it.
  std::vector<std::string> bootTexts;
  std::vector<ImageFile> files;
  const char* name;  // nullptr: no configuration
};

class FatDetectionTest : public DetectionTest {};

TEST_F(FatDetectionTest, SystemsConfirmedByTheirFiles) {
  REQUIRE_TOOLS(fixtures::kFatTools);
  // The size of IO.SYS selects the version: 222390 gives Win 98, 214836 OSR2, 110080 Me, while an
  // empty or missing file gives no configuration at all. For the 2000 loader the file date decides
  // instead, 2001 giving XP and 1999 giving 2000; the NT 4 loader ignores it. The names are padded
  // with blanks to 15 characters, so the blanks are part of the comparison.
  const FatCase cases[] = {
      {"Win 98 by IO.SYS", 16, {"IO      SYS"}, {{"IO.SYS", FileOf(222390)}}, "Win 98         "},
      {"MS DOS by a small IO.SYS", 16, {"IO      SYS"}, {{"IO.SYS", FileOf(12345)}}, "MS DOS         "},
      {"empty IO.SYS", 16, {"IO      SYS"}, {{"IO.SYS", {}}}, nullptr},
      {"Win 95 OSR2", 16, {"IO      SYS"}, {{"IO.SYS", FileOf(214836)}}, "Win 95 OSR2    "},
      {"Win Me", 32, {"IO      SYS"}, {{"IO.SYS", FileOf(110080)}}, "Win Me         "},
      {"Win 95 by any other size", 16, {"IO      SYS"}, {{"IO.SYS", FileOf(80000)}}, "Win 95         "},
      {"IO.SYS missing", 16, {"IO      SYS"}, {{"MSDOS.SYS", FileOf(100)}}, nullptr},
      {"NT 4 loader of 2001 stays NT",
       32,
       {"NTLDR", "BOOT"},
       {{"NTLDR", FileOf(1000), "2001-03-01 10:00"}},
       "Win NT         "},
      {"2000 loader of 2001 is XP", 32, {"NTLDR"}, {{"NTLDR", FileOf(1000), "2001-03-01 10:00"}}, "Win XP         "},
      {"2000 loader of 1999", 16, {"NTLDR"}, {{"NTLDR", FileOf(1000), "1999-12-01 10:00"}}, "Win 2000       "},
      {"DOS-style with both files",
       16,
       {"IBMBIO  SYS"},
       {{"IBMBIO.COM", FileOf(10)}, {"IBMBIO.SYS", FileOf(100)}, {"IBMDOS.SYS", FileOf(100)}},
       "DOS-Style      "},
      {"DOS-style without IBMDOS.SYS", 16, {"IBMBIO  SYS"}, {{"IBMBIO.SYS", FileOf(100)}}, nullptr},
      {"OS/2 on FAT", 16, {"OS2BOOT    "}, {{"OS2BOOT", FileOf(100)}}, "OS/2 Warp      "},
      {"no system texts", 16, {}, {{"IO.SYS", FileOf(222390)}}, nullptr},
  };
  for (const FatCase& c : cases) {
    SCOPED_TRACE(c.what);
    ResetDetection();
    std::filesystem::path image = Temp("fat.img");
    std::uint32_t sectors = c.fatBits == 32 ? kFat32Sectors : kFat16Sectors;
    // The final 1 gives FAT32 the single-sector clusters that kFat32Sectors was chosen for.
    ASSERT_TRUE(fixtures::MakeFatImage(image, c.fatBits, sectors, c.files, c.fatBits == 32 ? 1 : 0));
    std::vector<OSDB_ENTRY_EX> configs = Scan(DiskWith(image, c.fatBits == 32 ? 0x0C : 0x06, sectors, c.bootTexts));
    UnloadDiskLibrary();
    ASSERT_EQ(g_Partitions[0].Count(), 1u);
    // Checked before the name, since a partition learns its file system even when no system on it
    // is confirmed.
    EXPECT_EQ(g_Partitions[0][0].fsCode, c.fatBits == 32 ? FS_FAT32 : FS_FAT16);
    if (!c.name) {
      EXPECT_TRUE(configs.empty());
      continue;
    }
    ASSERT_EQ(configs.size(), 1u);
    const OSDB_ENTRY_EX& config = configs[0];
    EXPECT_EQ(config.NameText(), c.name);
    EXPECT_EQ(config.start, kStart);
    EXPECT_EQ(config.offset, 0u);
    EXPECT_EQ(config.method, METHOD_BOOTSECTOR);
    EXPECT_EQ(config.flags, 0);
    EXPECT_EQ(config.partition, 0);
    EXPECT_EQ(config.drive, 0);
    // A configuration started from the partition's own boot sector keeps 0 here; the file system
    // is found in the partition record. Only those made from a BOOTSECT.DOS carry a code of their
    // own.
    EXPECT_EQ(config.fsCode, 0);
    // The configuration points into g_Partitions instead of holding a copy, so it is meaningful
    // only as long as that record stays in place.
    EXPECT_EQ(config.partitionRecord, &g_Partitions[0][0]);
    // Built with an explicit length because the 11 characters fill the whole field and leave no
    // room for a terminating zero.
    EXPECT_EQ(std::string(config.label.data(), config.label.size()), "VOLUME     ");
  }
}

TEST_F(FatDetectionTest, LogicalsCountOnlyInASwapChain) {
  REQUIRE_TOOLS(fixtures::kFatTools);
  std::filesystem::path image = Temp("fat.img");
  ASSERT_TRUE(fixtures::MakeFatImage(image, 16, kFat16Sectors, {{"IO.SYS", FileOf(222390)}}));
  // The same logical partition is scanned twice, and only the type of the chain around it differs.
  // Both times it is recorded as FAT16, but only inside the 0xCC chain does it become a
  // configuration.
  for (std::uint8_t chainType : {std::uint8_t{0x05}, std::uint8_t{0xCC}}) {
    SCOPED_TRACE(int{chainType});
    ResetDetection();
    DiskImage disk(200000);
    disk.SetTable(0, {EntrySpec{chainType, 1000, 100000}});
    std::vector<std::uint32_t> starts = disk.AddChain(1000, {1000}, {{0x06, kFat16Sectors}});
    ASSERT_TRUE(disk.PlaceFile(starts[0], image));
    PutText(disk.Sector(starts[0]), 0x1C0, "IO      SYS");
    std::vector<OSDB_ENTRY_EX> configs = Scan(disk);
    UnloadDiskLibrary();
    ASSERT_EQ(g_Partitions[0].Count(), 1u);
    EXPECT_EQ(g_Partitions[0][0].fsCode, FS_FAT16);
    if (chainType == 0x05) {
      EXPECT_TRUE(configs.empty());
    } else {
      ASSERT_EQ(configs.size(), 1u);
      EXPECT_EQ(configs[0].NameText(), "Win 98         ");
      EXPECT_EQ(configs[0].partition, 0x80);  // the ordinal of its extended boot record
      EXPECT_EQ(configs[0].start, starts[0]);
    }
  }
}

// An NT partition whose BOOTSECT.DOS holds `bootsect`; the disk and the file's first sector.
struct BootsectDisk {
  DiskImage disk{0};
  // Counted from the start of the disk. 0 means not found, which no real result can be, as the
  // file lies behind kStart.
  std::uint32_t fileSector = 0;
};

class BootsectDosTest : public DetectionTest {
 protected:
  // The FAT16 boot sector mkfs.fat writes, with the texts of a system in its code.
  std::array<std::uint8_t, 512> FatBootSector(const std::vector<std::string>& texts) {
    std::filesystem::path blank = Temp("blank.img");
    EXPECT_TRUE(fixtures::MakeFatImage(blank, 16, kFat16Sectors, {}));
    // Taken from an image of the same FAT type and size as the one Make builds, so the parameters
    // in this sector agree with the partition that will hold it. Making the image needs the FAT
    // tools, hence REQUIRE_TOOLS comes first in every test using this.
    std::array<std::uint8_t, 512> s = ReadHostSector(blank);
    ClearBootCode(s);
    std::size_t at = 0x180;
    for (const std::string& text : texts) {
      PutText(s, at, text);
      at += text.size() + 1;
    }
    return s;
  }

  BootsectDisk Make(const std::array<std::uint8_t, 512>& bootsect, std::vector<ImageFile> more = {}) {
    std::filesystem::path image = Temp("nt.img");
    std::vector<ImageFile> files = {{"NTLDR", FileOf(1000)},
                                    {"BOOTSECT.DOS", std::vector<std::uint8_t>(bootsect.begin(), bootsect.end())}};
    files.insert(files.end(), more.begin(), more.end());
    EXPECT_TRUE(fixtures::MakeFatImage(image, 16, kFat16Sectors, files));
    BootsectDisk made;
    // "NTLDR" without "BOOT" makes this the 2000 kind, which is why the first configuration in
    // these tests is "Win 2000".
    made.disk = DiskWith(image, 0x06, kFat16Sectors, {"NTLDR"});
    // Where mtools put the file: the sector that holds its bytes.
    for (std::uint32_t s = 1; s < kFat16Sectors; ++s) {
      if (made.disk.ReadSector(kStart + s) == bootsect) {
        made.fileSector = kStart + s;
        break;
      }
    }
    EXPECT_NE(made.fileSector, 0u);
    return made;
  }
};

TEST_F(BootsectDosTest, DosSectorGivesASecondConfiguration) {
  REQUIRE_TOOLS(fixtures::kFatTools);
  BootsectDisk made = Make(FatBootSector({"IO      SYS"}), {{"IO.SYS", FileOf(222390)}});
  std::vector<OSDB_ENTRY_EX> configs = Scan(made.disk);
  ASSERT_EQ(Names(configs), (std::vector<std::string>{"Win 2000       ", "Win 98         "}));
  const OSDB_ENTRY_EX& dos = configs[1];
  EXPECT_EQ(dos.method, METHOD_IMAGE);
  EXPECT_EQ(dos.start, kStart);
  // The offset is relative to the partition, so start + offset is the disk sector of BOOTSECT.DOS.
  EXPECT_EQ(dos.offset, made.fileSector - kStart);
  EXPECT_EQ(dos.fsCode, FS_FAT16);
  EXPECT_EQ(dos.partition, configs[0].partition);
  EXPECT_EQ(dos.partitionRecord, &g_Partitions[0][0]);
  EXPECT_EQ(configs[0].method, METHOD_BOOTSECTOR);
  EXPECT_EQ(configs[0].fsCode, 0);
}

TEST_F(BootsectDosTest, ForeignOrNestedSectors) {
  REQUIRE_TOOLS(fixtures::kFatTools);
  // An NTFS sector cannot be confirmed from a FAT root.
  auto ntfs = BootSector(0x80);
  PutText(ntfs, 3, "NTFS    ");
  BootsectDisk made = Make(ntfs);
  std::vector<OSDB_ENTRY_EX> configs = Scan(made.disk);
  // The sector is recognised by its "NTFS" text but no file can settle the version, so the
  // configuration is kept under the general name BOOTSECT_OS_NAME.
  ASSERT_EQ(Names(configs), (std::vector<std::string>{"Win 2000       ", std::string(BOOTSECT_OS_NAME)}));
  EXPECT_EQ(configs[1].fsCode, FS_NTFS);
  UnloadDiskLibrary();

  // A BOOTSECT.DOS that holds an NT sector again is checked, but leads to no third configuration.
  ResetDetection();
  // This sector leads to the same root directory, and so to the same BOOTSECT.DOS. Following it
  // again would never come to an end.
  made = Make(FatBootSector({"NTLDR"}));
  configs = Scan(made.disk);
  EXPECT_EQ(Names(configs), (std::vector<std::string>{"Win 2000       ", "Win 2000       "}));
  UnloadDiskLibrary();

  // A sector of no known system gives nothing beside the NT configuration.
  ResetDetection();
  made = Make(FatBootSector({}));
  EXPECT_EQ(Names(Scan(made.disk)), (std::vector<std::string>{"Win 2000       "}));
}

TEST_F(BootsectDosTest, DamagedEntriesAndAFullArray) {
  REQUIRE_TOOLS(fixtures::kFatTools);
  BootsectDisk made = Make(FatBootSector({"IO      SYS"}), {{"IO.SYS", FileOf(222390)}});
  // A BOOTSECT.DOS whose first cluster is 0 names no sector of its own.
  DiskImage damaged = made.disk;
  bool patched = false;
  // The root directory of this small FAT16 volume lies near its start, behind the FATs, so the
  // first sectors are enough. The assertion after the loop catches the case that the entry was not
  // among them.
  for (std::uint32_t s = 1; s < 200 && !patched; ++s) {
    platform::Bytes sector = damaged.Sector(kStart + s);
    // Directory entries are 32 bytes long and begin with the name as 8 + 3 characters without a
    // dot. The low word of the first cluster is at 0x1A in the entry.
    for (std::size_t at = 0; at < 512; at += 32) {
      if (std::memcmp(sector.data() + at, "BOOTSECTDOS", 11) == 0) {
        platform::StoreLe16(sector, at + 0x1A, 0);
        patched = true;
      }
    }
  }
  ASSERT_TRUE(patched);
  EXPECT_EQ(Names(Scan(damaged)), (std::vector<std::string>{"Win 2000       "}));
  UnloadDiskLibrary();

  // One place left: the NT configuration takes it, its BOOTSECT.DOS one is not made.
  ResetDetection();
  // Set after ResetDetection and before Scan, which keeps the value and goes on filling from
  // there.
  g_ConfigEnd[0] = MAX_CONFIGS_PER_DRIVE - 1;
  Scan(made.disk);
  EXPECT_EQ(g_ConfigEnd[0], MAX_CONFIGS_PER_DRIVE);
  EXPECT_EQ(g_Configs[0].back().NameText(), "Win 2000       ");
  // None left: the partition still learns its file system.
  g_Partitions[0].Clear();
  ScanDrive(0);
  EXPECT_EQ(g_ConfigEnd[0], MAX_CONFIGS_PER_DRIVE);
  ASSERT_EQ(g_Partitions[0].Count(), 1u);
  EXPECT_EQ(g_Partitions[0][0].fsCode, FS_FAT16);
}

TEST_F(FatDetectionTest, DamagedParametersEndTheRootSearch) {
  REQUIRE_TOOLS(fixtures::kFatTools);
  std::filesystem::path image = Temp("fat32.img");
  ASSERT_TRUE(fixtures::MakeFatImage(image, 32, kFat32Sectors, {{"IO.SYS", FileOf(222390)}}, 1));
  DiskImage good = DiskWith(image, 0x0C, kFat32Sectors, {"IO      SYS"});
  std::array<std::uint8_t, 512> boot = good.ReadSector(kStart);
  // The FAT follows the reserved sectors, whose number is at 0x0E. With 32 of them it would start
  // at 63 + 32 = 95.
  std::uint32_t fatStart = kStart + platform::LoadLe16(boot, 0x0E);

  struct Case {
    const char* what;
    void (*damage)(DiskImage&, std::uint32_t fatStart);
  };
  const Case cases[] = {
      {"no cluster size", [](DiskImage& d, std::uint32_t) { d.Sector(kStart)[0x0D] = 0; }},
      {"root cluster past the partition",
       [](DiskImage& d, std::uint32_t) { platform::StoreLe32(d.Sector(kStart), 0x2C, 0x0FFFFFF0); }},
      {"root cluster 1", [](DiskImage& d, std::uint32_t) { platform::StoreLe32(d.Sector(kStart), 0x2C, 1); }},
      {"reserved sectors far off",
       [](DiskImage& d, std::uint32_t) { platform::StoreLe16(d.Sector(kStart), 0x0E, 0xFFFF); }},
      // The root directory's cluster leads back to itself: the chain must still end.
      {"root chain in a loop", [](DiskImage& d, std::uint32_t fat) { platform::StoreLe32(d.Sector(fat), 2 * 4, 2); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetDetection();
    // Each case damages a fresh copy; otherwise the faults would add up and hide which one ended
    // the search.
    DiskImage disk = good;
    c.damage(disk, fatStart);
    // The file lies in the root's first cluster; the loop is only walked when it is not there.
    if (std::string(c.what) == "root chain in a loop") {
      // Two FATs of the size given at 0x24 lie before the data area, which begins with cluster 2,
      // here the root directory. The values come from the undamaged boot sector read earlier.
      std::uint32_t dataStart = fatStart + 2 * platform::LoadLe32(boot, 0x24);
      platform::Bytes root = disk.Sector(dataStart);
      for (std::size_t at = 0; at < 512; at += 32)
        if (std::memcmp(root.data() + at, "IO      SYS", 11) == 0) root[at] = 'X';
    }
    EXPECT_TRUE(Scan(disk).empty());
    UnloadDiskLibrary();
  }
}

TEST_F(FatDetectionTest, Fat16WithoutAClusterSizeIsNotSearched) {
  REQUIRE_TOOLS(fixtures::kFatTools);
  std::filesystem::path image = Temp("fat16.img");
  ASSERT_TRUE(fixtures::MakeFatImage(image, 16, kFat16Sectors, {{"IO.SYS", FileOf(222390)}}));
  DiskImage disk = DiskWith(image, 0x06, kFat16Sectors, {"IO      SYS"});
  // FAT16 is still recognised with zero sectors per cluster, unlike NTFS in the classifying test.
  // The root search has to refuse it, so the partition keeps its file system code but gives no
  // configuration.
  disk.Sector(kStart)[0x0D] = 0;
  EXPECT_TRUE(Scan(disk).empty());
  EXPECT_EQ(g_Partitions[0][0].fsCode, FS_FAT16);
}

// ---------------------------------------------------------------------------
// HPFS and partitions of no known file system

TEST_F(DetectionTest, HpfsOnAPrimaryOnly) {
  DiskImage disk(100000);
  disk.SetTable(0, {EntrySpec{0x07, kStart, 20000}, EntrySpec{0x05, 30000, 40000}});
  std::vector<std::uint32_t> starts = disk.AddChain(30000, {30000}, {{0x07, 20000}});
  // The primary and the logical partition get identical boot sectors, so only their position can
  // explain why just one configuration results. Nothing else is written to either, which shows
  // that HPFS is accepted by its boot text without looking for files.
  for (std::uint32_t lba : {kStart, starts[0]}) {
    auto hpfs = BootSector(0x28);
    platform::StoreLe32(hpfs, 0x20, 20000);
    PutText(hpfs, 3, "IBM 20.0");
    PutText(hpfs, 0x2B, "OS2 VOLUME ");
    PutText(hpfs, 0x1A0, "OS2BOOT OS2B");
    disk.WriteBytes(lba, hpfs);
  }
  std::vector<OSDB_ENTRY_EX> configs = Scan(disk);
  ASSERT_EQ(Names(configs), (std::vector<std::string>{"OS/2 Warp      "}));
  EXPECT_EQ(std::string(configs[0].label.data(), 11), "OS2 VOLUME ");
  ASSERT_EQ(g_Partitions[0].Count(), 2u);
  EXPECT_EQ(g_Partitions[0][0].fsCode, FS_HPFS);
  EXPECT_EQ(g_Partitions[0][1].fsCode, FS_HPFS);
}

TEST_F(DetectionTest, UnknownContentKeepsFsCodeZero) {
  DiskImage disk(100000);
  // Three ways to remain unknown: texts in a sector without valid parameters, a partition of only
  // three sectors, and one that claims 100 sectors from 99990 on a disk of 100000, of which ten
  // exist.
  disk.SetTable(0, {EntrySpec{0x06, kStart, 20000}, EntrySpec{0x83, 30000, 3}, EntrySpec{0x0B, 99990, 100}});
  PutText(disk.Sector(kStart), 0x100, "IO      SYS");  // texts without a file system
  std::vector<OSDB_ENTRY_EX> configs = Scan(disk);
  EXPECT_TRUE(configs.empty());
  ASSERT_EQ(g_Partitions[0].Count(), 3u);
  for (const PARTITION_ENTRY& r : g_Partitions[0]) EXPECT_EQ(r.fsCode, 0);
  // The one that runs past the end of the disk was read only where the disk has sectors.
  EXPECT_TRUE(IsDriveUsable(0x80));
}

// ---------------------------------------------------------------------------
// The golden log of a detection

std::string ReadText(const std::filesystem::path& p) {
  // Binary mode keeps the line ends exactly as written. A missing file yields an empty string, so
  // a lost golden file shows up as a difference.
  std::ifstream in(p, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST_F(DetectionTest, GoldenLogOfADetection) {
  REQUIRE_TOOLS(fixtures::kFatTools);
  REQUIRE_TOOLS(fixtures::kExt2Tools);
  std::filesystem::path fat = Temp("fat32.img"), linux = Temp("ext2.img");
  ASSERT_TRUE(fixtures::MakeFatImage(fat, 32, kFat32Sectors, {{"IO.SYS", FileOf(222390)}}, 1));
  ASSERT_TRUE(fixtures::MakeExt2Image(
      linux, 4096, 1024, {"etc", "boot"},
      {{"etc/lilo.conf", fixtures::TextFile("boot=/dev/hda\nimage=/boot/vmlinuz\n")},
       {"boot/vmlinuz", FileOf(300000, {KERNEL_BOOT_CODE.begin(), KERNEL_BOOT_CODE.end()}), "2001-05-01 10:00"}}));
  DiskImage disk = DiskWith(fat, 0x0C, kFat32Sectors, {"IO      SYS"}, 120000);
  // Behind the FAT32 partition, which ends at 63 + 81920 = 81983, and with its 10000 sectors still
  // within the disk of 120000.
  const std::uint32_t ccStart = 90000;
  disk.SetEntry(0, 1, EntrySpec{0xCC, ccStart, 10000});
  // 8192 sectors are the ext2 image's 4096 blocks of 1024 bytes.
  std::vector<std::uint32_t> starts = disk.AddChain(ccStart, {ccStart}, {{0x83, 8192}});
  ASSERT_TRUE(disk.PlaceFile(starts[0], linux));

  // The steps of a scan are taken one by one here so that the log can be opened before ScanDrive
  // writes to it and closed before it is read back.
  Attach(disk);
  ASSERT_TRUE(OpenSetupLog());
  ScanDrive(0);
  CloseSetupLog();
  EXPECT_EQ(Names(Configs()), (std::vector<std::string>{"Win 98         ", "Linux          "}));

  std::string log = ReadText(Temp("c") / "setup.log");
  std::filesystem::path golden = std::filesystem::path(VTSETUP_TEST_DATA_DIR) / "setup_detection.log";
  // Only the value 1 rewrites the golden file. The comparison below then reads the text just
  // stored and passes, so a changed log has to be checked by eye in that run.
  if (const char* update = std::getenv("VTSETUP_UPDATE_GOLDEN"); update && std::string(update) == "1")
    std::ofstream(golden, std::ios::binary) << log;
  EXPECT_EQ(log, ReadText(golden));
}

}  // namespace
}  // namespace vtsetup
