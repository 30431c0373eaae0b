/*
 * Tests the search for a Linux kernel on ext2 partitions, first its name matching and lilo.conf
 * parsing on plain text, then whole scans of disk images. A scan test builds an ext2 image, places
 * it as the one partition of a disk at sector 63 and compares the configurations found. Expected
 * inode numbers come from debugfs on the same image, so they do not depend on the code under test.
 * Results also stay in g_Partitions and g_Configs, so each scan case starts with ResetDetection.
 * The last test damages copies of a good disk and expects the search to end with nothing found.
 */
#include "linux_kernel_search.h"

#include <gtest/gtest.h>

#include "detection_fixture.h"

namespace vtsetup {
namespace {

using fixtures::DiskImage;
using fixtures::EntrySpec;
using fixtures::FileOf;
using fixtures::ImageFile;
using fixtures::TextFile;

// First sector of the partition. Block b of a file system with 1024-byte blocks is at disk sector
// kStart + b * 2, which the damage cases rely on.
constexpr std::uint32_t kStart = 63;

// Content that the search accepts as a kernel. Both conditions count: the cases below refuse
// 150000 bytes with the boot code and 300000 bytes without it.
std::vector<std::uint8_t> Kernel(std::size_t size = 300000) {
  return FileOf(size, {KERNEL_BOOT_CODE.begin(), KERNEL_BOOT_CODE.end()});
}

ImageFile LiloConf(const std::string& text) { return {"etc/lilo.conf", TextFile(text)}; }

// The inode of a path in an ext2 image, as debugfs tells it.
std::uint32_t InodeOf(const std::filesystem::path& image, const std::string& path) {
  auto text = fixtures::RunCommand("debugfs -R " + fixtures::ShellQuote("stat " + path) + " " +
                                   fixtures::ShellQuote(image.string()) + " 2>/dev/null");
  // 0 stands for a failed command as well as for a path that is not there. ext2 numbers its inodes
  // from 1, so 0 can't be mistaken for a file.
  if (!text) return 0;
  std::size_t at = text->find("Inode: ");
  // The 7 skips the text "Inode: " itself, and stoul stops at the first character after the
  // number.
  return at == std::string::npos ? 0 : static_cast<std::uint32_t>(std::stoul(text->substr(at + 7)));
}

TEST(MatchNameListTest, ExactAndPrefixModes) {
  const NameList kernels = {"vmlinuz", "zimage", "bzimage"};
  struct Case {
    const char* name;
    bool exact;
    bool matches;
  };
  // In exact mode the whole name must match, otherwise a listed name only has to be its beginning:
  // zImage.old matches through zimage. A name shorter than the listed one, such as vmlinu, doesn't
  // match in either sense.
  const Case cases[] = {
      {"vmlinuz", true, true},         {"VMLINUZ", true, true},  {"vmlinuz-2.4.20", true, false},
      {"vmlinuz-2.4.20", false, true}, {"vmlinu", false, false}, {"bzImage", true, true},
      {"zImage.old", false, true},     {"linuz", false, false},
  };
  for (const Case& c : cases) EXPECT_EQ(MatchNameList(c.name, kernels, c.exact), c.matches) << c.name << c.exact;
  // A listed name keeps its case: entry names are folded, so it can never match.
  EXPECT_FALSE(MatchNameList("bzImage", {"bzImage"}, true));
  // An empty list item would be the beginning of every name, so it has to be passed over.
  EXPECT_FALSE(MatchNameList("anything", {""}, false));
}

TEST(ReadLiloImageTest, FirstImageLineWithoutBlanksAndComments) {
  struct Case {
    const char* text;
    const char* line;
  };
  // A line is cut at "#", then its blanks and the carriage return go, while its case stays: "
  // Image=/vmlinuz # the default" gives "Image=/vmlinuz". The last case shows that only the
  // beginning "image" is looked for, not the equals sign. Without such a line the result is empty.
  const Case cases[] = {
      {"boot=/dev/hda\nimage=/boot/vmlinuz\nlabel=linux\n", "image=/boot/vmlinuz"},
      {"image = /boot/bzImage\r\n", "image=/boot/bzImage"},
      {"#image=/boot/old\nimage=/boot/vmlinuz\n", "image=/boot/vmlinuz"},
      {"  Image=/vmlinuz # the default\nimage=/second\n", "Image=/vmlinuz"},
      {"other=/dev/hda1\n", ""},
      {"image=/boot/last-line-without-end", "image=/boot/last-line-without-end"},
      {"images are not kept\n", "imagesarenotkept"},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    // The text is passed by length without its closing zero, so a last line with no line feed has
    // to end where the bytes end.
    EXPECT_EQ(ReadLiloImage(platform::ConstBytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())),
              c.line)
        << c.text;
  }
}

// ---------------------------------------------------------------------------

struct LinuxCase {
  const char* what;
  std::vector<std::string> folders;
  std::vector<ImageFile> files;
  const char* kernel;  // the path that must win, nullptr: no kernel
  unsigned blockSize = 1024;
  // The path whose inode the configuration must hold. Where the image has no such file, InodeOf
  // gives 0, and the configuration is expected to hold 0 too.
  const char* liloConf = "/etc/lilo.conf";
};

class LinuxKernelSearchTest : public DetectionTest {
 protected:
  DiskImage DiskOf(const std::filesystem::path& image, std::uint32_t sectors, bool liloBootSector) {
    DiskImage disk(kStart + sectors + 100);
    disk.SetTable(0, {EntrySpec{0x83, kStart, sectors, true}});
    // EXPECT and not ASSERT, since a function that returns a value can't use ASSERT.
    EXPECT_TRUE(disk.PlaceFile(kStart, image));
    if (liloBootSector) {
      const std::uint8_t lilo[] = {0x8E, 0xC0, 0xB9, 0x00, 0x01, 0x29, 0xF6, 0x29, 0xFF, 0xFC, 0xF3, 0xA5};
      // ext2 leaves the first 1024 bytes of its partition to boot code and has its superblock
      // behind them. So the first sector can be overwritten here and the file system remains
      // readable.
      disk.WriteBytes(kStart, std::vector<std::uint8_t>(0x40, 0x90));
      platform::Bytes boot = disk.Sector(kStart);
      std::copy(std::begin(lilo), std::end(lilo), boot.begin() + 0x20);
    }
    return disk;
  }
};

TEST_F(LinuxKernelSearchTest, KernelsByLiloConfAndByName) {
  REQUIRE_TOOLS(fixtures::kExt2Tools);
  // Files dated 2005 are newer than those without a date and would win by time alone. They lose
  // where the name rule shuts them out, as vmlinuz-new does against image=/boot/vmlinuz, and win
  // where it lets them in, as /vmlinuz does in the second case. With equal times /bzimage beats
  // sbin/zimage, so the root is searched before sbin.
  const LinuxCase cases[] = {
      {"lilo.conf names boot/vmlinuz",
       {"etc", "boot"},
       {LiloConf("boot=/dev/hda\nimage=/boot/vmlinuz\n"),
        {"boot/vmlinuz", Kernel()},
        {"vmlinuz-new", Kernel(), "2005-01-01"},
        {"boot/vmlinuz.old", Kernel(), "2005-01-01"}},
       "/boot/vmlinuz"},
      {"the root is searched for the configured name too",
       {"etc", "boot"},
       {LiloConf("image=/boot/vmlinuz\n"), {"boot/vmlinuz", Kernel()}, {"vmlinuz", Kernel(), "2005-01-01"}},
       "/vmlinuz"},
      {"image=/vmlinuz searches the root by prefix only",
       {"etc", "boot"},
       {LiloConf("image=/vmlinuz\n"), {"vmlinuz-2.4.20", Kernel()}, {"boot/vmlinuz", Kernel(), "2005-01-01"}},
       "/vmlinuz-2.4.20"},
      {"an upper-case name in lilo.conf never matches",
       {"etc", "boot"},
       {LiloConf("image = /boot/bzImage\n"), {"boot/bzImage", Kernel()}},
       nullptr},
      {"comments are dropped",
       {"etc", "boot"},
       {LiloConf("#image=/boot/old\nimage=/boot/vmlinuz\n"),
        {"boot/old", Kernel(), "2005-01-01"},
        {"boot/vmlinuz", Kernel()}},
       "/boot/vmlinuz"},
      {"the later change wins",
       {"boot"},
       {{"boot/vmlinuz-a", Kernel(), "2001-01-01"},
        {"boot/vmlinuz-b", Kernel(), "2003-01-01"},
        {"boot/vmlinuz-c", Kernel(), "2002-01-01"}},
       "/boot/vmlinuz-b"},
      {"equal times: the first found", {"sbin"}, {{"sbin/zimage", Kernel()}, {"bzimage", Kernel()}}, "/bzimage"},
      {"too small for a kernel", {"boot"}, {{"boot/vmlinuz", Kernel(150000)}}, nullptr},
      {"no boot code", {"boot"}, {{"boot/vmlinuz", FileOf(300000)}}, nullptr},
      {"no lilo.conf, no kernel", {"etc", "boot"}, {{"etc/fstab", TextFile("/dev/hda1 / ext2\n")}}, nullptr},
      {"lilo.conf found by prefix",
       {"etc"},
       {{"etc/lilo.conf.old", TextFile("image=/vmlinuz\n")}, {"vmlinuz", Kernel()}},
       "/vmlinuz",
       1024,
       "/etc/lilo.conf.old"},
      {"4096-byte blocks",
       {"etc", "boot"},
       {LiloConf("image=/boot/vmlinuz\n"), {"boot/vmlinuz", Kernel(600000)}},
       "/boot/vmlinuz",
       4096},
  };
  for (const LinuxCase& c : cases) {
    SCOPED_TRACE(c.what);
    ResetDetection();
    std::filesystem::path image = Temp("ext2.img");
    // Both choices give 8 MB, or 16384 sectors: 8192 blocks of 1024 bytes or 2048 of 4096.
    std::uint32_t blocks = c.blockSize == 1024 ? 8192 : 2048;
    ASSERT_TRUE(fixtures::MakeExt2Image(image, blocks, c.blockSize, c.folders, c.files));
    std::uint32_t sectors = blocks * (c.blockSize / 512);
    std::vector<OSDB_ENTRY_EX> configs = Scan(DiskOf(image, sectors, false));
    // The library is released before the next case builds its image and attaches another disk. The
    // records in g_Partitions and g_Configs are still there afterwards and are checked below.
    UnloadDiskLibrary();
    EXPECT_EQ(g_Partitions[0][0].fsCode, FS_EXT2);
    std::uint32_t liloConf = InodeOf(image, c.liloConf);
    if (!c.kernel) {
      EXPECT_TRUE(configs.empty());
      // The search ran on the configuration in place, which was not kept.
      EXPECT_EQ(g_Configs[0][0].offset, 0u);
      // The inode of lilo.conf is recorded even when no kernel follows from it, as in the case
      // with the upper-case name.
      EXPECT_EQ(g_Configs[0][0].LiloConfInode(), liloConf);
      continue;
    }
    ASSERT_EQ(configs.size(), 1u);
    EXPECT_EQ(configs[0].NameText(), "Linux          ");
    EXPECT_EQ(configs[0].kind, OS_LINUX);
    EXPECT_EQ(configs[0].method, METHOD_LINUX);
    // For a Linux configuration the offset holds the inode number of the kernel, not a position on
    // the disk.
    EXPECT_EQ(configs[0].offset, InodeOf(image, c.kernel));
    EXPECT_EQ(configs[0].LiloConfInode(), liloConf);
    // The label is compared over its full 11 bytes, so the zeros behind "linux" count as well.
    EXPECT_EQ(std::string(configs[0].label.data(), 11), std::string("linux") + std::string(6, '\0'));
  }
}

TEST_F(LinuxKernelSearchTest, LiloBootSectorAndTheKeptLiloItem) {
  REQUIRE_TOOLS(fixtures::kExt2Tools);
  std::filesystem::path withKernel = Temp("kernel.img"), without = Temp("none.img");
  ASSERT_TRUE(fixtures::MakeExt2Image(withKernel, 8192, 1024, {"boot"}, {{"boot/vmlinuz", Kernel()}}));
  ASSERT_TRUE(fixtures::MakeExt2Image(without, 8192, 1024, {"boot"}, {}));
  std::uint32_t kernel = InodeOf(withKernel, "/boot/vmlinuz");
  struct Case {
    const char* what;
    const std::filesystem::path* image;
    bool keep;
    std::vector<std::string> names;
  };
  // Without a kernel the LILO item stays whatever the flag says. With one, the flag decides
  // whether the item is turned into Linux or Linux is added behind it.
  const Case cases[] = {
      {"LILO without a kernel", &without, false, {"LILO           "}},
      {"LILO without a kernel, kept", &without, true, {"LILO           "}},
      {"LILO with a kernel becomes Linux", &withKernel, false, {"Linux          "}},
      {"LILO kept beside Linux", &withKernel, true, {"LILO           ", "Linux          "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetDetection();
    // The flag must be set before the scan, whose result it changes.
    g_KeepLiloItem = c.keep;
    std::vector<OSDB_ENTRY_EX> configs = Scan(DiskOf(*c.image, 16384, true));
    UnloadDiskLibrary();
    // Every case lists at least one name, so passing this check also makes the access to
    // configs[0] below valid.
    ASSERT_EQ(Names(configs), c.names);
    EXPECT_EQ(configs[0].method, c.names[0] == "Linux          " ? METHOD_LINUX : METHOD_BOOTSECTOR);
    if (configs.size() == 2) {
      EXPECT_EQ(configs[0].kind, OS_LILO);
      EXPECT_EQ(configs[1].kind, OS_LINUX);
      EXPECT_EQ(configs[1].method, METHOD_LINUX);
      EXPECT_EQ(configs[1].offset, kernel);
      // Both items describe the same partition, so the added one has the start of the LILO item.
      EXPECT_EQ(configs[1].start, configs[0].start);
    }
  }
}

// Damaged file systems: each gives no kernel and no configuration, and ends.
TEST_F(LinuxKernelSearchTest, DamagedFileSystemsEndQuietly) {
  REQUIRE_TOOLS(fixtures::kExt2Tools);
  std::filesystem::path image = Temp("ext2.img");
  ASSERT_TRUE(fixtures::MakeExt2Image(image, 8192, 1024, {"etc", "boot"},
                                      {LiloConf("image=/boot/vmlinuz\n"), {"boot/vmlinuz", Kernel()}}));
  DiskImage good = DiskOf(image, 16384, false);
  // The root directory's first block, from its inode (inode 2 of group 0).
  std::array<std::uint8_t, 512> descriptors = good.ReadSector(kStart + 4);
  // With 1024-byte blocks the superblock is block 1 and the group descriptors are block 2, which
  // is sector kStart + 4. Offset 8 of the first descriptor holds the block number of the inode
  // table.
  std::uint32_t inodeTable = platform::LoadLe32(descriptors, 8);
  std::array<std::uint8_t, 512> inodes = good.ReadSector(kStart + inodeTable * 2);
  // Inodes count from 1, so inode 2 is the second in the table, at byte 128. This needs an image
  // with 128-byte inodes. Offset 0x28 in an inode is its first block pointer.
  std::uint32_t rootBlock = platform::LoadLe32(inodes, 128 + 0x28);

  struct Case {
    const char* what;
    // FS_EXT2 means that the file system is still recognised and the damage is met during the
    // search. FS_NONE means that the superblock itself is refused.
    std::uint8_t fsCode;
    // A plain function pointer takes only lambdas without captures, so the two block numbers are
    // handed over as arguments.
    void (*damage)(DiskImage&, std::uint32_t inodeTable, std::uint32_t rootBlock);
  };
  // The superblock is at sector kStart + 2. A value of 3 at its offset 0x18 means blocks of 1024
  // << 3 = 8192 bytes, and the 8193 blocks at offset 4 are one more than the partition's 8192.
  const Case cases[] = {
      {"a root entry of record length 0", FS_EXT2,
       [](DiskImage& d, std::uint32_t, std::uint32_t root) { platform::StoreLe16(d.Sector(kStart + root * 2), 4, 0); }},
      {"a name longer than its block", FS_EXT2,
       [](DiskImage& d, std::uint32_t, std::uint32_t root) {
         // "." reaches to 8 bytes before the block's end, where an entry names 200 characters.
         platform::StoreLe16(d.Sector(kStart + root * 2), 4, 1016);
         // Second sector of the block: byte 1016 of the block is byte 504 here. The record length
         // of 8 ends exactly at the block's end, so only the name length of 200 is wrong.
         platform::Bytes tail = d.Sector(kStart + root * 2 + 1);
         platform::StoreLe32(tail, 504, 11);
         platform::StoreLe16(tail, 508, 8);
         tail[510] = 200;
       }},
      {"no inodes per group", FS_EXT2,
       [](DiskImage& d, std::uint32_t, std::uint32_t) { platform::StoreLe32(d.Sector(kStart + 2), 0x28, 0); }},
      {"inode table past the partition", FS_EXT2,
       [](DiskImage& d, std::uint32_t, std::uint32_t) { platform::StoreLe32(d.Sector(kStart + 4), 8, 0x7FFFFFFF); }},
      {"root block past the partition", FS_EXT2,
       [](DiskImage& d, std::uint32_t table, std::uint32_t) {
         platform::StoreLe32(d.Sector(kStart + table * 2), 128 + 0x28, 0xFFFFFFFF);
       }},
      {"root directory of 4 GB with holes", FS_EXT2,
       [](DiskImage& d, std::uint32_t table, std::uint32_t) {
         platform::Bytes s = d.Sector(kStart + table * 2);
         // The directory claims almost 4 GB, about four million blocks of 1024 bytes, while its
         // first block pointer is 0, a hole. The size alone must not keep the search going.
         platform::StoreLe32(s, 128 + 4, 0xFFFFFFFF);
         platform::StoreLe32(s, 128 + 0x28, 0);
       }},
      {"blocks of 8192 bytes", FS_NONE,
       [](DiskImage& d, std::uint32_t, std::uint32_t) { platform::StoreLe32(d.Sector(kStart + 2), 0x18, 3); }},
      {"more blocks than the partition", FS_NONE,
       [](DiskImage& d, std::uint32_t, std::uint32_t) { platform::StoreLe32(d.Sector(kStart + 2), 4, 8193); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetDetection();
    // Each case damages its own copy, so the damage of one can't hide or cause the result of
    // another.
    DiskImage disk = good;
    c.damage(disk, inodeTable, rootBlock);
    EXPECT_TRUE(Scan(disk).empty());
    EXPECT_EQ(g_Partitions[0][0].fsCode, c.fsCode);
    UnloadDiskLibrary();
  }
  // The same disk undamaged does give its kernel.
  ResetDetection();
  // Shows that the empty results above come from the damage and not from a disk on which nothing
  // could be found.
  EXPECT_EQ(Names(Scan(good)), (std::vector<std::string>{"Linux          "}));
}

}  // namespace
}  // namespace vtsetup
