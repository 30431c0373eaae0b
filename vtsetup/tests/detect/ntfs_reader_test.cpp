/*
 * Tests the NTFS reader from its smallest steps up to complete detection. Run lists, fixups,
 * attribute walks, name order and a single index node are checked on bytes in memory. The volume
 * tests then put an image at sector 63 of a disk, attach it, mount it and look up a name in the
 * root directory. Damage goes into copies of a good volume, and each kind must give its own result
 * code. A volume written by hand holds an index that loops, and the last test shows how loader
 * file, boot sector text and volume version decide the name of the system.
 */
#include "ntfs_reader.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "detection_fixture.h"

namespace vtsetup {
namespace {

using fixtures::DiskImage;
using fixtures::EntrySpec;
using fixtures::FileOf;
using fixtures::ImageFile;

constexpr std::uint32_t kStart = 63;
constexpr std::uint32_t kSectors = 40960;  // 20 MB

std::vector<std::uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<std::uint8_t> bytes;
  for (int v : values) bytes.push_back(static_cast<std::uint8_t>(v));
  return bytes;
}

// ---------------------------------------------------------------------------
// Records in memory

TEST(NtfsRunListTest, DecodeRuns) {
  struct Case {
    std::vector<std::uint8_t> run;
    int result;
    std::uint64_t length;
    std::int64_t lcn;  // after the run, from 1000
    std::size_t headerSize;
  };
  // The low half of the first byte tells how many bytes the length has, the high half how many the
  // offset has, both little-endian. 0x21 0x18 0x34 0x56 is one length byte, 0x18, and two offset
  // bytes, 0x5634, so the run takes 1 + 1 + 2 = 4 bytes. In the last case 0x32 asks for 1 + 2 + 3
  // bytes, but there are only 4.
  const Case cases[] = {
      {Bytes({0x21, 0x18, 0x34, 0x56}), NTFS_OK, 0x18, 1000 + 0x5634, 4},
      {Bytes({0x11, 0x30, 0xF0}), NTFS_OK, 0x30, 1000 - 16, 3},  // offsets are signed
      {Bytes({0x41, 0x01, 0x00, 0x00, 0x00, 0x80}), NTFS_OK, 1, 1000 - 0x80000000LL, 6},
      {Bytes({0x00}), NTFS_OK, 0, 1000, 0},                              // the end of the list
      {Bytes({0x01, 0x10}), NTFS_BAD_RUN_LIST, 0, 1000, 0},              // a sparse run
      {Bytes({0x15, 1, 2, 3, 4, 5, 6}), NTFS_BAD_RUN_LIST, 0, 1000, 0},  // a length of 5 bytes
      {Bytes({0x51, 1, 2, 3, 4, 5, 6}), NTFS_BAD_RUN_LIST, 0, 1000, 0},  // an offset of 5 bytes
      {Bytes({0x32, 0x10, 0x00, 0x01}), NTFS_BAD_RUN_LIST, 0, 1000, 0},  // cut off inside the run
  };
  for (const Case& c : cases) {
    // The position is passed in and moved on by the run, since each offset counts from the run
    // before. Starting at 1000 lets a negative offset show: 0xF0 is -16 and gives 984.
    std::int64_t lcn = 1000;
    NtfsRun run;
    EXPECT_EQ(NtfsDecodeRun(c.run, lcn, run), c.result) << int{c.run[0]};
    if (c.result != NTFS_OK) continue;
    EXPECT_EQ(run.length, c.length);
    EXPECT_EQ(lcn, c.lcn);
    EXPECT_EQ(run.headerSize, c.headerSize);
  }

  std::uint64_t total = 0;
  // Two runs of 0x10 and 0x08 clusters, then the end mark: 0x18 in all.
  EXPECT_EQ(NtfsRunsLength(Bytes({0x21, 0x10, 0x00, 0x01, 0x11, 0x08, 0x40, 0x00}), total), NTFS_OK);
  EXPECT_EQ(total, 0x18u);
  // Without an end mark the list ends with its bytes.
  EXPECT_EQ(NtfsRunsLength(Bytes({0x11, 0x08, 0x40}), total), NTFS_OK);
  EXPECT_EQ(total, 8u);
  // The second run needs 4 bytes and has 2. A list cut off inside a run is an error, unlike one
  // that merely lacks its end mark.
  EXPECT_EQ(NtfsRunsLength(Bytes({0x11, 0x08, 0x40, 0x21, 0x08}), total), NTFS_BAD_RUN_LIST);
}

TEST(NtfsRecordTest, FixupsMatchEverySectorEnd) {
  // A record of two sectors as it is on disk: the last two bytes of each sector hold the update
  // sequence number, and the array at 0x30 keeps that number followed by the real bytes of each
  // sector.
  auto record = [] {
    std::vector<std::uint8_t> r(1024);
    platform::StoreLe16(r, 0x30, 0x0007);  // update sequence number
    platform::StoreLe16(r, 0x32, 0xAAAA);
    platform::StoreLe16(r, 0x34, 0xBBBB);
    platform::StoreLe16(r, 510, 0x0007);
    platform::StoreLe16(r, 1022, 0x0007);
    return r;
  };
  std::vector<std::uint8_t> r = record();
  // The count of 3 is the number itself plus one saved value for each of the two sectors. Success
  // is 0, and the saved values are then back at 510 and 1022.
  ASSERT_EQ(NtfsApplyFixups(r, 1024, 0x30, 3), 0);
  EXPECT_EQ(platform::LoadLe16(r, 510), 0xAAAA);
  EXPECT_EQ(platform::LoadLe16(r, 1022), 0xBBBB);

  struct Case {
    const char* what;
    std::size_t offset, count, size;
    bool damage;
  };
  // Three array items from 1020 on would end at 1026, past the 1024 bytes. A count of 4 would
  // stand for three sectors, or 1536 bytes. A size of 4096 is more than the buffer holds.
  const Case cases[] = {
      {"a sector end that differs", 0x30, 3, 1024, true}, {"no array", 0x30, 0, 1024, false},
      {"array past the record", 1020, 3, 1024, false},    {"more sectors than the record", 0x30, 4, 1024, false},
      {"size past the buffer", 0x30, 3, 4096, false},
  };
  for (const Case& c : cases) {
    // A new record for each case, since applying fixups changes the bytes.
    r = record();
    if (c.damage) platform::StoreLe16(r, 1022, 0x0008);
    EXPECT_EQ(NtfsApplyFixups(r, c.size, c.offset, c.count), 1) << c.what;
  }
}

// Attribute records in a 1024-byte file record from 0x38 on.
std::vector<std::uint8_t> AttributeRecord(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& attributes) {
  std::vector<std::uint8_t> r(1024);
  std::size_t at = 0x38;
  // Only type and length are filled in. Each length is taken as given, so a case can state one
  // that leads out of the record.
  for (auto [type, length] : attributes) {
    platform::StoreLe32(r, at, type);
    platform::StoreLe32(r, at + 4, length);
    at += length;
  }
  // No end mark is written when the lengths have led past the record: a second attribute at 0x98
  // with length 0x1000 leaves no place for it.
  if (at + 4 <= r.size()) platform::StoreLe32(r, at, NTFS_ATTR_END);
  return r;
}

TEST(NtfsRecordTest, AttributeWalkEndsOnDamage) {
  // A reference is an offset together with the bytes left from there to the end of the record.
  NtfsAttributeRef start{0x38, 1024 - 0x38}, found;
  auto r = AttributeRecord({{0x10, 0x60}, {0x30, 0x68}, {0x90, 0x58}, {0xA0, 0x48}});
  ASSERT_TRUE(NtfsFindAttribute(r, start, 0x90, found));
  EXPECT_EQ(found.offset, 0x38u + 0x60 + 0x68);
  NtfsAttributeRef allocation;
  // A found reference can start the next search, here from the index root on to the index
  // allocation behind it.
  ASSERT_TRUE(NtfsFindAttribute(r, found, 0xA0, allocation));
  EXPECT_EQ(allocation.offset, found.offset + 0x58);
  EXPECT_FALSE(NtfsFindAttribute(r, start, 0x80, found));

  struct Case {
    const char* what;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> attributes;
  };
  // In the last case the attribute is at 0x98. Adding 0xFFFFFFF0 in 32 bits would give 0x88 and
  // lead the walk backwards, so the length has to be held against the bytes that are left.
  const Case cases[] = {
      {"a length of 0 would not move on", {{0x10, 0x60}, {0x30, 0}}},
      {"a length past the record", {{0x10, 0x60}, {0x30, 0x1000}}},
      {"a length that wraps round", {{0x10, 0x60}, {0x30, 0xFFFFFFF0}}},
  };
  for (const Case& c : cases)
    EXPECT_FALSE(NtfsFindAttribute(AttributeRecord(c.attributes), start, 0x90, found)) << c.what;
  // Less left than the first record's length.
  EXPECT_FALSE(NtfsFindAttribute(r, NtfsAttributeRef{0x38, 0x20}, 0x10, found));
}

TEST(NtfsNameTest, CaseBlindCompare) {
  auto utf16 = [](const std::string& s) {
    std::vector<std::uint8_t> u;
    for (char c : s) u.insert(u.end(), {static_cast<std::uint8_t>(c), 0});
    return u;
  };
  struct Case {
    const char* ascii;
    const char* name;
    int sign;
  };
  // The order is that of an NTFS index, which the walk depends on: "l" comes after "d", so ntldr
  // follows ntdetect.com, and a name follows its own beginning, so ntldr is after ntl.
  const Case cases[] = {
      {"ntldr", "NTLDR", 0}, {"ntldr", "ntdetect.com", 1}, {"ntldr", "pagefile.sys", -1},
      {"ntldr", "ntl", 1},   {"nt", "ntldr", -1},          {"", "", 0},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> name = utf16(c.name);
    int r = NtfsNameCompare(c.ascii, name, name.size() / 2);
    // Only the sign is compared, because the size of a nonzero result has no meaning.
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.ascii << " " << c.name;
  }
}

// An index node in memory: a header at 0x10 followed by the entries.
struct IndexNode {
  // 0x10 bytes in front and 0x10 for the header, so the first entry starts at 0x20. The damage
  // cases below count on that place.
  std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(0x10 + 0x10);
  // Names must be added in ascending, case-blind order, because nothing is sorted here.
  // referenceHigh holds the bits of the record number above the lower 32.
  void Add(const std::string& name, std::uint32_t reference, std::uint16_t referenceHigh = 0) {
    // Entries are rounded up to a multiple of 8: "ntldr" needs 0x52 + 10 = 92 bytes and gets 96.
    std::size_t length = (0x52 + 2 * name.size() + 7) & ~std::size_t{7};
    std::size_t at = bytes.size();
    bytes.resize(at + length);
    platform::StoreLe32(bytes, at, reference);
    platform::StoreLe16(bytes, at + 4, referenceHigh);
    platform::StoreLe16(bytes, at + 8, static_cast<std::uint16_t>(length));
    platform::StoreLe32(bytes, at + 0x38, 4096);
    // The length counts characters, not bytes. Each character takes two bytes, and the upper one
    // is already 0 from the resize.
    bytes[at + 0x50] = static_cast<std::uint8_t>(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) bytes[at + 0x52 + 2 * i] = static_cast<std::uint8_t>(name[i]);
  }
  std::vector<std::uint8_t> Finish() {
    // Closes the node with an entry that has no name. Called once, after the last Add, because
    // entries added later would stand behind the end.
    std::size_t at = bytes.size();
    bytes.resize(at + 0x10);
    platform::StoreLe16(bytes, at + 8, 0x10);
    platform::StoreLe32(bytes, at + 0x0C, 2);  // the last entry, no sub-node
    // Both offsets count from the header at 0x10, not from the start of the buffer: 0x10 means
    // byte 0x20, and the end is the buffer's size less 0x10.
    platform::StoreLe32(bytes, 0x10, 0x10);
    platform::StoreLe32(bytes, 0x14, static_cast<std::uint32_t>(bytes.size() - 0x10));
    return bytes;
  }
};

TEST(NtfsIndexTest, WalkOfOneNode) {
  // No entry of this node has a sub-node, so the walk has no reason to read from the volume, and
  // it can stay empty.
  NtfsVolume volume;
  NtfsIndexContext context;
  context.volume = &volume;
  IndexNode builder;
  builder.Add("$MFT", 0);
  builder.Add("NTDETECT.COM", 40);
  builder.Add("ntldr", 41);
  builder.Add("secret", 42, 1);
  std::vector<std::uint8_t> node = builder.Finish();
  NtfsFileInfo out;
  ASSERT_EQ(NtfsIndexWalk(context, node, 0x10, "NTLDR", out), NTFS_OK);
  EXPECT_EQ(out.recordNumber, 41u);
  EXPECT_EQ(out.allocatedSize, 4096u);
  // boot.ini belongs between $MFT and NTDETECT.COM, while zzz comes after every name. Together
  // they cover a miss in the middle of the node and one at its end entry.
  EXPECT_EQ(NtfsIndexWalk(context, node, 0x10, "boot.ini", out), NTFS_NAME_NOT_FOUND);
  EXPECT_EQ(NtfsIndexWalk(context, node, 0x10, "zzz", out), NTFS_NAME_NOT_FOUND);
  // The name is found, but its record number has a bit above the lower 32, which is reported
  // instead of being cut off.
  EXPECT_EQ(NtfsIndexWalk(context, node, 0x10, "secret", out), NTFS_BEYOND_32_BITS);

  struct Case {
    const char* what;
    void (*damage)(std::vector<std::uint8_t>&);
    int result;
  };
  // 0x14 is the end of the entries, 0x20 + 8 the length of the first entry and 0x20 + 0x50 the
  // length of its name. The name looked for is the third, so the walk has to get past the damaged
  // first entry. A node of 0x18 bytes breaks off in the middle of its header.
  const Case cases[] = {
      {"entries end past the node", [](std::vector<std::uint8_t>& n) { platform::StoreLe32(n, 0x14, 0x10000); },
       NTFS_ENTRIES_PAST_NODE},
      {"entries end before they start",
       [](std::vector<std::uint8_t>& n) {
         platform::StoreLe32(n, 0x10, 0x40);
         platform::StoreLe32(n, 0x14, 0x20);
       },
       NTFS_ENTRIES_PAST_NODE},
      {"an entry of length 0", [](std::vector<std::uint8_t>& n) { platform::StoreLe16(n, 0x20 + 8, 0); },
       NTFS_ENTRIES_PAST_NODE},
      {"an entry longer than the node", [](std::vector<std::uint8_t>& n) { platform::StoreLe16(n, 0x20 + 8, 0x2000); },
       NTFS_ENTRIES_PAST_NODE},
      {"a name longer than its entry", [](std::vector<std::uint8_t>& n) { n[0x20 + 0x50] = 200; },
       NTFS_ENTRIES_PAST_NODE},
      {"a header past the node", [](std::vector<std::uint8_t>& n) { n.resize(0x18); }, NTFS_ENTRIES_PAST_NODE},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> damaged = node;
    c.damage(damaged);
    EXPECT_EQ(NtfsIndexWalk(context, damaged, 0x10, "ntldr", out), c.result) << c.what;
  }
}

// ---------------------------------------------------------------------------
// Volumes made by mkntfs, through the disk-access library

class NtfsVolumeTest : public DetectionTest {
 protected:
  DiskImage Make(const std::vector<ImageFile>& files, unsigned clusterBytes = 4096) {
    std::filesystem::path image = Temp("ntfs.img");
    // EXPECT and not ASSERT, because the function returns the disk. The volume's start is passed
    // on as well as its size.
    EXPECT_TRUE(fixtures::MakeNtfsImage(image, kSectors, kStart, files, clusterBytes));
    DiskImage disk(kStart + kSectors + 100);
    disk.SetTable(0, {EntrySpec{0x07, kStart, kSectors, true}});
    EXPECT_TRUE(disk.PlaceFile(kStart, image));
    return disk;
  }
  int Mount(const DiskImage& disk, NtfsVolume& volume) {
    // Releasing the library first lets one test mount several disks one after the other.
    UnloadDiskLibrary();
    Attach(disk);
    return NtfsMount(0x80, kStart, volume);
  }
  int Lookup(const DiskImage& disk, std::string_view name, NtfsFileInfo& out) {
    NtfsVolume volume;
    // An error in mounting is returned in place of the lookup's, so a single call covers damage in
    // the boot sector as well as in the index.
    if (int result = Mount(disk, volume); result != NTFS_OK) return result;
    return NtfsFindRootFile(volume, name, out);
  }
  // The first sector of MFT record n.
  static std::uint32_t RecordSector(const DiskImage& disk, std::uint32_t n) {
    // The boot sector holds the MFT's first cluster at 0x30 and the sectors per cluster at 0x0D.
    // Records of 1024 bytes take two sectors, so record 5 begins 10 sectors after the MFT. This
    // holds for records in the first run of the MFT.
    std::array<std::uint8_t, 512> boot = disk.ReadSector(kStart);
    return kStart + platform::LoadLe32(boot, 0x30) * boot[0x0D] + n * 2;
  }
};

TEST_F(NtfsVolumeTest, RootLookupsAndVersion) {
  REQUIRE_TOOLS(fixtures::kNtfsTools);
  // Enough names that the root index lives in index records, not in the file record.
  std::vector<ImageFile> files = {{"NTLDR", FileOf(1000)}, {"boot.ini", FileOf(200)}};
  for (int i = 0; i < 40; ++i) files.push_back({"file" + std::to_string(100 + i) + ".txt", FileOf(10)});
  DiskImage disk = Make(files);
  NtfsVolume volume;
  ASSERT_EQ(Mount(disk, volume), NTFS_OK);
  EXPECT_EQ(volume.sectorsPerCluster, 8);
  EXPECT_EQ(volume.sectorsPerFileRecord, 2);
  std::uint16_t version = 0;
  ASSERT_EQ(NtfsGetVersion(volume, version), NTFS_OK);
  // The low byte is the major version and the high byte the minor one: 0x0103 is NTFS 3.1.
  EXPECT_EQ(version, 0x0103);

  std::set<std::uint32_t> records;
  // Seven spellings for six files, from both ends of the index and in both cases. The set keeps
  // each record number once.
  for (const char* name : {"ntldr", "NTLDR", "BOOT.INI", "file100.txt", "file139.txt", "$MFT", "$Volume"}) {
    NtfsFileInfo out;
    ASSERT_EQ(NtfsFindRootFile(volume, name, out), NTFS_OK) << name;
    records.insert(out.recordNumber);
  }
  EXPECT_EQ(records.size(), 6u);  // ntldr and NTLDR are one file
  EXPECT_TRUE(records.count(0));  // $MFT
  EXPECT_TRUE(records.count(3));  // $Volume
  NtfsFileInfo out;
  // file140.txt would come right after the last numbered file, file139.txt. aaa sorts before the
  // file names and zzz after them, so the misses end at different places in the index.
  EXPECT_EQ(NtfsFindRootFile(volume, "file140.txt", out), NTFS_NAME_NOT_FOUND);
  EXPECT_EQ(NtfsFindRootFile(volume, "aaa", out), NTFS_NAME_NOT_FOUND);
  EXPECT_EQ(NtfsFindRootFile(volume, "zzz", out), NTFS_NAME_NOT_FOUND);

  // Index records smaller than a cluster are numbered in 512-byte blocks.
  DiskImage large = Make(files, 8192);
  ASSERT_EQ(Lookup(large, "ntldr", out), NTFS_OK);
  EXPECT_EQ(Lookup(large, "file140.txt", out), NTFS_NAME_NOT_FOUND);
}

TEST_F(NtfsVolumeTest, DamagedVolumes) {
  REQUIRE_TOOLS(fixtures::kNtfsTools);
  std::vector<ImageFile> files = {{"NTLDR", FileOf(1000)}};
  for (int i = 0; i < 40; ++i) files.push_back({"file" + std::to_string(100 + i) + ".txt", FileOf(10)});
  const DiskImage good = Make(files);
  NtfsFileInfo out;
  ASSERT_EQ(Lookup(good, "ntldr", out), NTFS_OK);
  // This is the name used with every damaged volume. As a good one answers NTFS_NAME_NOT_FOUND,
  // each other code below comes from the damage.
  ASSERT_EQ(Lookup(good, "nosuchfile", out), NTFS_NAME_NOT_FOUND);

  // Every index record of the volume (the root's among them), at the start of its cluster.
  std::vector<std::uint32_t> indexSectors;
  // Eight sectors are one cluster of 4096 bytes, counted from the start of the volume.
  for (std::uint32_t sector = kStart; sector < kStart + kSectors; sector += 8)
    if (std::string(reinterpret_cast<const char*>(good.ReadSector(sector).data()), 4) == "INDX")
      indexSectors.push_back(sector);
  // With an empty list the two index cases below would damage nothing.
  ASSERT_FALSE(indexSectors.empty());

  struct Case {
    const char* what;
    // std::function and not a function pointer, because the index cases capture indexSectors.
    std::function<void(DiskImage&)> damage;
    int result;
  };
  // 0x2C and 0x34 are the upper halves of the sector count and of the MFT's cluster number. A
  // negative byte at 0x40 gives the record size as a power of two: 0xF0 is -16, or 65536 bytes.
  // The MFT cluster 0x00FFFFFF fits in 32 bits, so it is refused only when the read is tried.
  // Record 5 is the root directory.
  const Case cases[] = {
      {"sectors of 4096 bytes", [](DiskImage& d) { platform::StoreLe16(d.Sector(kStart), 0x0B, 4096); },
       NTFS_BAD_SECTOR_SIZE},
      {"another OEM name", [](DiskImage& d) { PutText(d.Sector(kStart), 3, "MSWIN4.1"); }, NTFS_BAD_OEM_NAME},
      {"more than 2^32 sectors", [](DiskImage& d) { platform::StoreLe32(d.Sector(kStart), 0x2C, 1); },
       NTFS_BEYOND_32_BITS},
      {"MFT beyond 32 bits", [](DiskImage& d) { platform::StoreLe32(d.Sector(kStart), 0x34, 1); }, NTFS_BEYOND_32_BITS},
      {"no cluster size", [](DiskImage& d) { d.Sector(kStart)[0x0D] = 0; }, NTFS_BAD_LAYOUT},
      {"file records of 64 KB", [](DiskImage& d) { d.Sector(kStart)[0x40] = 0xF0; }, NTFS_BAD_LAYOUT},
      {"MFT past the volume", [](DiskImage& d) { platform::StoreLe32(d.Sector(kStart), 0x30, 0x00FFFFFF); },
       RWD_OUT_OF_RANGE},
      {"a sector end that misses the update sequence number",
       [](DiskImage& d) { platform::StoreLe16(d.Sector(RecordSector(d, 5)), 510, 0x1234); }, NTFS_BAD_FILE_RECORD},
      {"root record without its magic", [](DiskImage& d) { PutText(d.Sector(RecordSector(d, 5)), 0, "BAAD"); },
       NTFS_BAD_FILE_RECORD},
      {"an index record holding another VCN",
       [&](DiskImage& d) {
         // Offset 0x10 of an index record is its own VCN. Every index record is changed, because
         // the test does not work out which of them belong to the root.
         for (std::uint32_t s : indexSectors) platform::StoreLe32(d.Sector(s), 0x10, 0x7777);
       },
       NTFS_BAD_INDEX},
      {"an index record without its magic",
       [&](DiskImage& d) {
         for (std::uint32_t s : indexSectors) PutText(d.Sector(s), 0, "XXXX");
       },
       NTFS_BAD_INDEX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DiskImage disk = good;
    c.damage(disk);
    // A name that is not there is looked for down to a leaf of the index.
    EXPECT_EQ(Lookup(disk, "nosuchfile", out), c.result);
    // A refused read past the volume never reaches the disk, so the drive stays writable.
    EXPECT_TRUE(IsDriveUsable(0x80));
  }
}

// A volume made by hand whose root index leads back to itself: the walk down
// must end all the same.
TEST_F(NtfsVolumeTest, IndexThatPointsToItselfEnds) {
  DiskImage disk(kStart + 2000);
  disk.SetTable(0, {EntrySpec{0x07, kStart, 1000}});
  platform::Bytes boot = disk.Sector(kStart);
  PutText(boot, 3, "NTFS    ");
  // Sectors of 512 bytes and one sector per cluster make cluster numbers equal to sectors counted
  // from kStart.
  platform::StoreLe16(boot, 0x0B, 512);
  boot[0x0D] = 1;
  platform::StoreLe32(boot, 0x28, 1000);
  platform::StoreLe32(boot, 0x30, 16);  // MFT at sector 16
  // 0xF6 is -10, which means file records of 2^10 = 1024 bytes.
  boot[0x40] = 0xF6;
  boot[0x1FE] = 0x55;
  boot[0x1FF] = 0xAA;

  // MFT record 5: an index root whose only entry points to index record 0, and the index allocation.
  std::vector<std::uint8_t> rec(1024);
  PutText(rec, 0, "FILE");
  // The fixup array is at 0x30 with three items. Its number is 1, repeated at the end of both
  // sectors; the saved values stay 0.
  platform::StoreLe16(rec, 4, 0x30);
  platform::StoreLe16(rec, 6, 3);
  platform::StoreLe16(rec, 0x30, 1);
  platform::StoreLe16(rec, 510, 1);
  platform::StoreLe16(rec, 1022, 1);
  platform::StoreLe16(rec, 0x14, 0x38);
  std::size_t root = 0x38;
  platform::StoreLe32(rec, root, NTFS_ATTR_INDEX_ROOT);
  // 0x50 is a header of 0x18 bytes and a value of 0x38, which ends with the single entry.
  platform::StoreLe32(rec, root + 4, 0x50);
  platform::StoreLe32(rec, root + 0x10, 0x38);
  platform::StoreLe16(rec, root + 0x14, 0x18);
  std::size_t value = root + 0x18;
  platform::StoreLe32(rec, value, NTFS_ATTR_FILE_NAME);
  platform::StoreLe32(rec, value + 4, 1);
  // Index records of 512 bytes, one cluster each, so the VCN of a record is also its number.
  platform::StoreLe32(rec, value + 8, 512);
  platform::StoreLe32(rec, value + 0x0C, 1);
  platform::StoreLe32(rec, value + 0x10, 0x10);
  platform::StoreLe32(rec, value + 0x14, 0x28);
  // 0x18 is the entry's 0x10 bytes plus the 8 bytes of the sub-node's VCN. That VCN is left at 0
  // and so names index record 0.
  platform::StoreLe16(rec, value + 0x20 + 8, 0x18);
  platform::StoreLe32(rec, value + 0x20 + 0x0C, 3);  // a sub-node, the last entry
  std::size_t allocation = root + 0x50;
  platform::StoreLe32(rec, allocation, NTFS_ATTR_INDEX_ALLOCATION);
  platform::StoreLe32(rec, allocation + 4, 0x48);
  // Marks the attribute as non-resident, with its run list at 0x40. The byte after the run stays 0
  // and ends the list.
  rec[allocation + 8] = 1;
  platform::StoreLe16(rec, allocation + 0x20, 0x40);
  rec[allocation + 0x40] = 0x11;  // one cluster at cluster 64
  rec[allocation + 0x41] = 0x01;
  rec[allocation + 0x42] = 0x40;
  platform::StoreLe32(rec, allocation + 0x48, NTFS_ATTR_END);
  // Record 5 lies 5 * 2 = 10 sectors after the start of the MFT at sector 16.
  disk.WriteBytes(kStart + 16 + 10, rec);

  // Index record 0, whose last entry points to index record 0 again.
  std::vector<std::uint8_t> index(512);
  PutText(index, 0, "INDX");
  platform::StoreLe16(index, 4, 0x28);
  platform::StoreLe16(index, 6, 2);
  platform::StoreLe16(index, 0x28, 1);
  platform::StoreLe16(index, 510, 1);
  // Offsets count from the header at 0x18: the entries begin at 0x18 + 0x28 = 0x40 and end at 0x18
  // + 0x40 = 0x58, which is room for one entry of 0x18 bytes.
  platform::StoreLe32(index, 0x18, 0x28);
  platform::StoreLe32(index, 0x18 + 4, 0x40);
  platform::StoreLe16(index, 0x40 + 8, 0x18);
  platform::StoreLe32(index, 0x40 + 0x0C, 3);
  disk.WriteBytes(kStart + 64, index);

  NtfsFileInfo out;
  // The index record is well formed and carries the VCN that was asked for, so the check of a
  // single record does not stop the descent. It has to be limited as a whole.
  EXPECT_EQ(Lookup(disk, "ntldr", out), NTFS_BAD_INDEX);
  // Pointing at a record that says it is another one stops at once.
  platform::StoreLe32(disk.Sector(kStart + 64), 0x10, 1);
  EXPECT_EQ(Lookup(disk, "ntldr", out), NTFS_BAD_INDEX);
  // A run list that maps no cluster for the record.
  platform::StoreLe32(disk.Sector(kStart + 64), 0x10, 0);
  // The first run byte becomes the end mark, so VCN 0 has no cluster. The index record's own VCN
  // was set back to 0 before, which leaves the empty run list as the only change to the looping
  // volume.
  disk.Sector(kStart + 16 + 10)[allocation + 0x40] = 0x00;
  EXPECT_EQ(Lookup(disk, "ntldr", out), NTFS_CLUSTER_NOT_MAPPED);
}

// ---------------------------------------------------------------------------
// NTFS systems through the detection

TEST_F(NtfsVolumeTest, SystemsByLoaderAndVersion) {
  REQUIRE_TOOLS(fixtures::kNtfsTools);
  struct Case {
    const char* what;
    bool ctrl;
    bool version30;
    bool loader;
    unsigned clusterBytes;
    const char* name;
  };
  // With the Ctrl text the volume version decides: 3.1 is Win XP and 3.0 is Win 2000. Without it
  // the system is Win NT even on version 3.1. Without ntldr there is no configuration at all.
  const Case cases[] = {
      {"NTFS 3.1 with a Ctrl sector", true, false, true, 4096, "Win XP         "},
      {"NTFS 3.0 with a Ctrl sector", true, true, true, 4096, "Win 2000       "},
      {"NT 4 sector stays NT on 3.1", false, false, true, 4096, "Win NT         "},
      {"no ntldr in the root", true, false, false, 4096, nullptr},
      {"clusters larger than index records", true, false, true, 8192, "Win XP         "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetDetection();
    std::vector<ImageFile> files;
    if (c.loader) files.push_back({"ntldr", FileOf(1000)});
    DiskImage disk = Make(files, c.clusterBytes);
    platform::Bytes boot = disk.Sector(kStart);
    // The boot code is cleared before the text is put in, so the case alone decides whether the
    // sector contains it.
    ClearBootCode(boot);
    if (c.ctrl) PutText(boot, 0x1A0, "Press Ctrl+Alt+Del to restart");
    if (c.version30) {
      // The volume-information value of $Volume: version 3.0.
      platform::Bytes rec = disk.Sector(RecordSector(disk, 3));
      // Walks the attributes of record 3 by their lengths, starting at the offset held at 0x14.
      // Only the record's first sector is at hand, so the attribute has to lie inside it. The loop
      // has no other end, which is enough for a volume that mkntfs has just made.
      std::size_t at = platform::LoadLe16(rec, 0x14);
      while (platform::LoadLe32(rec, at) != NTFS_ATTR_VOLUME_INFORMATION) at += platform::LoadLe32(rec, at + 4);
      std::size_t value = at + platform::LoadLe16(rec, at + 0x14);
      // The major version must be 3 before the minor one is set to 0. Otherwise the result would
      // not be version 3.0.
      ASSERT_EQ(rec[value + 8], 3);
      rec[value + 9] = 0;
    }
    UnloadDiskLibrary();
    std::vector<OSDB_ENTRY_EX> configs = Scan(disk);
    // The file system is recognised in every case, even where the missing loader leaves no
    // configuration.
    EXPECT_EQ(g_Partitions[0][0].fsCode, FS_NTFS);
    if (!c.name) {
      EXPECT_TRUE(configs.empty());
      continue;
    }
    ASSERT_EQ(Names(configs), std::vector<std::string>{c.name});
    EXPECT_EQ(configs[0].start, kStart);
    EXPECT_EQ(configs[0].method, METHOD_BOOTSECTOR);
  }
}

}  // namespace
}  // namespace vtsetup
