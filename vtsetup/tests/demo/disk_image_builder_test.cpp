// The image builder and the scan against an independent reader and writer of
// partition tables (sfdisk), over the real disk-access library.

#include "disk_image_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "disk_access.h"
#include "partition_scan.h"
#include "platform/core/path.h"
#include "platform/files.h"
#include "platform/machine.h"
#include "test_support/test_support.h"

namespace vtsetup {
namespace {

using fixtures::DiskImage;
using fixtures::EntrySpec;
using fixtures::SfdiskPartition;

#define REQUIRE_TOOL(name) REQUIRE_OR_SKIP(fixtures::ToolAvailable(name), (name) << " is needed for this test")

class SfdiskCrossCheck : public ::testing::Test {
 protected:
  // The loaded library, the message handler, the platform code and the machine all outlive the
  // fixture object, so each is put back here. Without this the next test would start with the
  // disks of this one.
  void TearDown() override {
    UnloadDiskLibrary();
    SetDiskMessageHandler(nullptr);
    ForgetPlatformCode();
    platform::Machine::Reset();
  }

  // Scans image files as BIOS disks 0x80.. through RWDNT.dll.
  void ScanImages(const std::vector<std::filesystem::path>& images) {
    std::string ini = "[disks]\n";
    // The decimal digits of 80 + i are read as hexadecimal: i = 2 writes 0x82. This gives
    // consecutive BIOS numbers for up to ten images, 0x80 to 0x89.
    for (std::size_t i = 0; i < images.size(); ++i)
      ini += "0x" + std::to_string(80 + i) + "=" + images[i].string() + "\n";
    platform::Machine::LoadFromText(ini, folder.Path());
    ForgetPlatformCode();
    auto dist = platform::WindowsPathOf(VTSETUP_DIST_DIR);
    // A failed ASSERT leaves only this helper, not the test that called it, so the caller's own
    // checks still run afterwards.
    ASSERT_TRUE(dist);
    ASSERT_TRUE(platform::SetCurrentDirectory(*dist));
    ASSERT_EQ(LoadDiskLibrary(), RWD_SUCCESS);
    // The callback has nothing to do: the records are read from g_Partitions after the scan.
    for (int d = 0; d < static_cast<int>(images.size()); ++d) ScanDrive(d, [](int, PARTITION_ENTRY&) {});
  }

  // What sfdisk lists in the order of the scan: the primaries in table order
  // with the logicals at the place of the extended entry, which is not recorded.
  static std::vector<SfdiskPartition> InScanOrder(const std::vector<SfdiskPartition>& listed) {
    std::vector<SfdiskPartition> out;
    for (const SfdiskPartition& p : listed) {
      // sfdisk gives the numbers 1 to 4 to the table's own entries and counts logicals from 5.
      // With 1, an extended 2, 3 and the logicals 5, 6, 7, the result is in the order 1, 5, 6, 7,
      // 3.
      if (p.number > 4) continue;
      if (p.type == 0x05 || p.type == 0x0F || p.type == 0x85) {
        for (SfdiskPartition logical : listed)
          if (logical.number > 4) out.push_back({0, logical.start, logical.size, logical.type});
        continue;
      }
      // The number is set to 0 here and in Scanned, because the scan keeps no sfdisk number and
      // the two lists are compared member by member.
      out.push_back({0, p.start, p.size, p.type});
    }
    return out;
  }
  static std::vector<SfdiskPartition> Scanned(int d) {
    std::vector<SfdiskPartition> out;
    for (const PARTITION_ENTRY& r : g_Partitions[d]) out.push_back({0, r.entry.start, r.entry.size, r.entry.type});
    return out;
  }

  fixtures::TempFolder folder;
};

TEST_F(SfdiskCrossCheck, SfdiskReadsTheBuildersLayout) {
  REQUIRE_TOOL("sfdisk");
  DiskImage disk(300000);
  disk.SetTable(0, {EntrySpec{0x0C, 2048, 40960, true}, EntrySpec{0x05, 43008, 200000}, EntrySpec{0x83, 250000, 4096}});
  // The chain begins at the extended partition's own start and stays inside its sectors 43008 to
  // 243007. The start of each logical comes back in chain order and is used below for the numbers
  // 5 to 7.
  auto starts = disk.AddChain(43008, {43008, 80000, 120000}, {{0x07, 30000}, {0x0B, 30000}, {0x82, 30000}}, 2048);
  std::filesystem::path image = folder.Path() / "built.img";
  ASSERT_TRUE(disk.Save(image));
  // The file must have the full length of 153,600,000 bytes, although little more than the tables
  // was written.
  EXPECT_EQ(std::filesystem::file_size(image), 300000u * 512);
  auto listed = fixtures::SfdiskDump(image);
  ASSERT_TRUE(listed);
  const std::vector<SfdiskPartition> expected = {
      {1, 2048, 40960, 0x0C},      {2, 43008, 200000, 0x05},    {3, 250000, 4096, 0x83},
      {5, starts[0], 30000, 0x07}, {6, starts[1], 30000, 0x0B}, {7, starts[2], 30000, 0x82},
  };
  EXPECT_EQ(*listed, expected);
}

TEST_F(SfdiskCrossCheck, ScanReadsSfdisksLayouts) {
  REQUIRE_TOOL("sfdisk");
  struct Case {
    const char* name;
    std::string script;  // "%" stands for the image's path
  };
  std::string manyLogicals =
      "label: dos\n%1 : start=2048, size=20480, type=7\n%2 : start=22528, size=1000000, type=f\n";
  // One primary and 40 logicals make 41 records, more than the scan keeps. No start is given, so
  // sfdisk places each logical itself; 40 times 4096 sectors leave ample room for the tables in
  // the 1000000 sectors of the extended partition.
  for (int n = 5; n < 5 + 40; ++n) manyLogicals += "%" + std::to_string(n) + " : size=4096, type=b\n";
  // The first case leaves the third table entry empty, so the scan has to step over a gap to reach
  // the fourth. The second has a primary behind the extended entry, which shows where the logicals
  // are inserted.
  const Case cases[] = {
      {"primaries only",
       "label: dos\n%1 : start=2048, size=20480, type=7, bootable\n%2 : start=22528, size=20480, type=c\n"
       "%4 : start=43008, size=20480, type=83\n"},
      {"primary, extended with logicals, primary",
       "label: dos\n%1 : start=2048, size=40960, type=c\n%2 : start=43008, size=200000, type=5\n"
       "%3 : start=250000, size=10000, type=82\n%5 : size=20480, type=7\n%6 : size=20480, type=83\n"
       "%7 : size=40000, type=6\n"},
      {"more logicals than the list holds", manyLogicals},
  };
  std::vector<std::filesystem::path> images;
  std::vector<std::vector<SfdiskPartition>> expected;
  for (const Case& c : cases) {
    std::filesystem::path image = folder.Path() / ("disk" + std::to_string(images.size()) + ".img");
    // The temporary stream creates the empty file before resize_file runs, since resize_file needs
    // a file that exists. 600 MB are 1228800 sectors, enough for the largest layout, which ends at
    // sector 1022528.
    std::filesystem::resize_file((std::ofstream(image), image), 600u * 1024 * 1024);
    std::string script;
    for (char ch : c.script) script += ch == '%' ? image.string() : std::string(1, ch);
    ASSERT_TRUE(fixtures::SfdiskApply(image, script)) << c.name;
    // The expected values are read back from sfdisk and not from the script, because the script
    // leaves the starts of the logicals open.
    auto listed = fixtures::SfdiskDump(image);
    ASSERT_TRUE(listed) << c.name;
    images.push_back(image);
    expected.push_back(InScanOrder(*listed));
  }
  ScanImages(images);
  for (std::size_t d = 0; d < images.size(); ++d) {
    SCOPED_TRACE(cases[d].name);
    std::vector<SfdiskPartition> want = expected[d];
    // A full list keeps the records found first and drops the rest, so the expected list is cut at
    // its end.
    if (want.size() > MAX_PARTITION_RECORDS) want.resize(MAX_PARTITION_RECORDS);
    EXPECT_EQ(Scanned(static_cast<int>(d)), want);
  }
  // The logicals of the second disk are numbered along their chain.
  ASSERT_EQ(g_Partitions[1].Count(), 5u);
  // Record 0 is the first primary, records 1 to 3 are the logicals with the ordinals 0x80 to 0x82,
  // and record 4 is the primary after them. Slots count from 0, so the third table entry is slot
  // 2.
  EXPECT_EQ(g_Partitions[1][1].ordinal, 0x80);
  EXPECT_EQ(g_Partitions[1][3].ordinal, 0x82);
  EXPECT_EQ(g_Partitions[1][4].slot, 2);
  EXPECT_EQ(g_Partitions[2].Count(), MAX_PARTITION_RECORDS);
}

TEST(DiskImageBuilder, ChsFieldsAndRawEntries) {
  DiskImage disk(20000000);
  struct Case {
    std::uint64_t lba;
    std::array<std::uint8_t, 3> chs;
  };
  // The bytes are head, sector and cylinder, for 255 heads of 63 sectors, or 16065 sectors a
  // cylinder. Sectors count from 1, so sector 63 of the disk is head 1, sector 1. Cylinder 300 is
  // 256 + 44: 44 fills the last byte, and the 1 goes into bits 6 and 7 of the sector byte.
  const Case cases[] = {
      {0, {0, 1, 0}},
      {63, {1, 1, 0}},
      {16065, {0, 1, 1}},                          // the first sector of cylinder 1
      {16065 * 300 + 62, {0, 63 | (1 << 6), 44}},  // cylinder 300: bits 8-9 go into the sector byte
      {16065ull * 1024, {0xFE, 0xFF, 0xFF}},       // past what CHS can name
  };
  for (const Case& c : cases) EXPECT_EQ(disk.ChsOf(c.lba), c.chs) << c.lba;

  const std::array<std::uint8_t, 16> raw = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  disk.SetRawEntry(5, 3, raw);
  auto sector = disk.ReadSector(5);
  // The table starts at 0x1BE with 16 bytes an entry, so slot 3 lies at 0x1BE + 0x30 = 0x1EE and
  // ends right before the signature at 0x1FE.
  EXPECT_TRUE(std::equal(raw.begin(), raw.end(), sector.begin() + 0x1EE));
  EXPECT_EQ(sector[0x1FE], 0);  // no signature until asked for
  disk.SetSignature(5, true);
  EXPECT_EQ(disk.ReadSector(5)[0x1FF], 0xAA);
  // Sectors count from 0, so the disk's size is the first number that is out of range.
  EXPECT_THROW(disk.Sector(20000000), std::out_of_range);
}

TEST_F(SfdiskCrossCheck, FileSystemImagesLandAtTheirSectors) {
  REQUIRE_TOOL("mkfs.fat");
  REQUIRE_TOOL("blkid");
  std::filesystem::path fs = folder.Path() / "fs.img";
  // mkfs.fat counts in blocks of 1024 bytes: 2048 of them are 4096 sectors, the size of the
  // partition below.
  ASSERT_TRUE(fixtures::RunCommand("mkfs.fat -C -n PLACED " + fixtures::ShellQuote(fs.string()) + " 2048"));
  DiskImage disk(10000);
  disk.SetTable(0, {EntrySpec{0x06, 2048, 4096}});
  ASSERT_TRUE(disk.PlaceFile(2048, fs));
  std::filesystem::path image = folder.Path() / "disk.img";
  ASSERT_TRUE(disk.Save(image));
  // blkid takes the offset in bytes, 2048 * 512 = 1048576. It finds the label only if the file
  // system begins exactly there.
  auto probe = fixtures::RunCommand("blkid -p -o value -s LABEL -O " + std::to_string(2048 * 512) + " " +
                                    fixtures::ShellQuote(image.string()));
  ASSERT_TRUE(probe);
  EXPECT_EQ(*probe, "PLACED\n");
}

}  // namespace
}  // namespace vtsetup
