/*
 * Checks the FAT volume code from both sides: images it formats and fills are judged by fsck.fat
 * and mtools, and images made by mkfs.fat and mtools are read and changed by it. Small helpers
 * turn an image file into a device, format and mount it, and the tests compare file contents with
 * a pattern rebuilt from the same size and seed. The tools open the image by path while the volume
 * is still mounted, so the tests rely on changes having reached the file when a call returns.
 * Refusals are checked by the result together with the last error. The damaged-folder test works
 * on a memory device instead and needs no tools.
 */
#include "platform/fat.h"

#include <gtest/gtest.h>

#include <fstream>

#include "fat_tools.h"
#include "platform/core/error.h"
#include "platform/fat/memory_device.h"

namespace platform {
namespace {

using fat_tools::FsckClean;
using fat_tools::Mtools;
using fat_tools::Pattern;
using fat_tools::TempDir;

// Opening the stream creates the file, which resize_file needs, and truncates an old one. A test
// that reuses a name therefore starts again from nothing but zeros.
std::filesystem::path BlankImage(const TempDir& dir, const std::string& name, std::uint64_t bytes) {
  auto p = dir / name;
  std::ofstream(p, std::ios::binary).close();
  std::filesystem::resize_file(p, bytes);
  return p;
}

// Of the geometry only the sector count reaches the device; the caller has to bring an image of
// matching size.
std::shared_ptr<SectorDevice> Device(const std::filesystem::path& image, const DisketteGeometry& g,
                                     bool writable = true) {
  return std::shared_ptr<SectorDevice>(OpenImageDevice(image, g.totalSectors, writable));
}

// Callers that leave the options out bring 1.44 MB images, so the default geometry has to fit
// those.
std::shared_ptr<Volume> Formatted(const std::filesystem::path& image, FormatOptions options = {}) {
  auto dev = Device(image, options.geometry);
  // The && keeps a null device from being dereferenced. ASSERT cannot be used in a function that
  // returns a value, so a failed format still runs on to the mount, and callers assert on the
  // volume they get.
  EXPECT_TRUE(dev && FormatFat(*dev, options)) << GetLastError();
  return MountFat(dev);
}

// CreateAlways replaces an existing file. With empty data the loop never runs, so success or
// failure then comes from the open alone, which several refusal tests build on. The handle is
// released on return.
bool WriteFile(Volume& v, const VolumePath& path, const std::vector<std::uint8_t>& data,
               std::uint32_t attributes = FILE_ATTRIBUTE_NORMAL) {
  auto f = v.Open(path, FileAccess::Write, FileDisposition::CreateAlways, attributes);
  if (!f) return false;
  // Odd chunk sizes cross sector and cluster edges.
  std::size_t pos = 0;
  while (pos < data.size()) {
    // 7001 is 13 sectors and 345 bytes, so the second chunk starts in the middle of a sector.
    // 70000 bytes go out as nine full chunks (63009) and a last one of 6991.
    std::size_t n = std::min<std::size_t>(7001, data.size() - pos), done = 0;
    // A short count is a failure even if Write itself reports success.
    if (!f->Write(ConstBytes(data.data() + pos, n), done) || done != n) return false;
    pos += n;
  }
  return true;
}

// A file that cannot be opened gives an empty vector, just as an empty file does. A read error
// ends the loop and returns what came before it, so the comparison with the expected pattern fails
// on length.
std::vector<std::uint8_t> ReadFile(Volume& v, const VolumePath& path) {
  auto f = v.Open(path, FileAccess::Read, FileDisposition::OpenExisting, 0);
  std::vector<std::uint8_t> out;
  if (!f) return out;
  std::vector<std::uint8_t> buf(3000);
  for (;;) {
    std::size_t done = 0;
    // End of file shows as a successful read of zero bytes.
    if (!f->Read(buf, done) || done == 0) break;
    out.insert(out.end(), buf.begin(), buf.begin() + static_cast<long>(done));
  }
  return out;
}

// A new fixture object is made for each test, so each has its own folder and file names may repeat
// between tests. One tool is probed from each package: fsck.fat stands for dosfstools, mdir for
// mtools.
class FatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_TOOL("fsck.fat");
    REQUIRE_TOOL("mdir");
  }
  TempDir dir_;
};

struct GeometryCase {
  const char* name;
  DisketteGeometry geometry;
  // Text that must appear in the output of minfo.
  const char* minfoSectors;
  // Free space of a freshly formatted disk, before any file is on it.
  std::uint64_t freeBytes;
};

TEST_F(FatTest, FormatsBothDiskettesAsTheToolsExpectThem) {
  // Free bytes are what the system area leaves. 1.44 MB: 2880 sectors less 1 boot, 18 FAT and 14
  // root sectors is 2847, times 512 is 1457664. 720 KB: 1440 less 1, 6 and 7 is 1426, times 512 is
  // 730112. The label takes a root entry and so costs no cluster.
  const GeometryCase cases[] = {
      {"1.44 MB", kDiskette144, "sectors per track: 18", 1457664},
      {"720 KB", kDiskette720, "sectors per track: 9", 730112},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both ways of formatting must pass the same checks.
    for (bool full : {false, true}) {
      auto image = BlankImage(dir_, "f.img", c.geometry.Bytes());
      FormatOptions o;
      o.geometry = c.geometry;
      o.full = full;
      // Given in mixed case, the label has to come back in capitals from mdir and from the volume
      // itself.
      o.label = "Boot disk";
      auto v = Formatted(image, o);
      ASSERT_TRUE(v);
      EXPECT_TRUE(FsckClean(image));
      auto info = Mtools("minfo", image, "::");
      EXPECT_NE(info.output.find(c.minfoSectors), std::string::npos) << info.output;
      auto listing = Mtools("mdir", image, "::/");
      EXPECT_EQ(listing.status, 0) << listing.output;
      EXPECT_NE(listing.output.find("Volume in drive : is BOOT DISK"), std::string::npos) << listing.output;
      auto space = v->FreeSpace();
      ASSERT_TRUE(space);
      EXPECT_EQ(space->FreeBytes(), c.freeBytes);
      auto vi = v->Information();
      ASSERT_TRUE(vi);
      EXPECT_EQ(vi->label, "BOOT DISK");
      EXPECT_EQ(vi->fileSystem, "FAT");
    }
  }
}

TEST_F(FatTest, FilesAndFoldersReadBackThroughMtools) {
  auto image = BlankImage(dir_, "f.img", kDiskette720.Bytes());
  FormatOptions o;
  o.geometry = kDiskette720;  // two sectors per cluster: partial clusters matter
  auto v = Formatted(image, o);
  ASSERT_TRUE(v);
  struct Case {
    VolumePath path;
    std::size_t size;
  };
  // The sizes sit around the edges of a 1024-byte cluster: 0 needs no cluster, 512 fills half of
  // one, 1025 puts a single byte into a second, and 70000 takes 69 with 368 bytes in the last.
  const Case files[] = {{{"EMPTY.TXT"}, 0},
                        {{"ONE.BIN"}, 1},
                        {{"SECTOR.BIN"}, 512},
                        {{"CLUSTER.BIN"}, 1025},
                        {{"BIG.BIN"}, 70000},
                        {{"autoexec.bat"}, 300},
                        {{"NET", "PROTOCOL.INI"}, 4000},
                        {{"NET", "DEEP", "X.SYS"}, 33000}};
  // Parents come first. The second call spells NET in lower case, so it also needs the lookup to
  // ignore case.
  ASSERT_TRUE(v->CreateFolder({"NET"}));
  ASSERT_TRUE(v->CreateFolder({"net", "Deep"}));
  // Each file gets its own seed, so data that ends up in the wrong file shows. The checking loop
  // restarts at 1 and must walk the files in the same order.
  unsigned seed = 1;
  for (const auto& f : files) ASSERT_TRUE(WriteFile(*v, f.path, Pattern(f.size, seed++))) << f.path.back();
  // Set only after the data is in, because a read-only file refuses to be opened for writing.
  ASSERT_TRUE(v->SetAttributes({"ONE.BIN"}, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
  EXPECT_TRUE(FsckClean(image));

  seed = 1;
  for (const auto& f : files) {
    // The path is built the way mtools wants it: NET and PROTOCOL.INI become ::/NET/PROTOCOL.INI,
    // where :: is the image named with -i.
    std::string mpath = "::";
    for (const auto& part : f.path) mpath += "/" + part;
    auto out = dir_ / "out.bin";
    // Without this, a copy that wrote nothing would leave the previous file to be compared.
    std::filesystem::remove(out);
    auto r = Mtools("mcopy -n", image, fat_tools::Quote(mpath) + " " + fat_tools::Quote(out.string()));
    ASSERT_EQ(r.status, 0) << mpath << ": " << r.output;
    EXPECT_EQ(fat_tools::ReadHostFile(out), Pattern(f.size, seed)) << mpath;
    EXPECT_EQ(ReadFile(*v, f.path), Pattern(f.size, seed)) << mpath;
    ++seed;
  }
  auto attrib = Mtools("mattrib", image, "::/ONE.BIN");
  EXPECT_NE(attrib.output.find("SHR"), std::string::npos) << attrib.output;

  auto st = v->Stat({"ONE.BIN"});
  ASSERT_TRUE(st);
  EXPECT_EQ(st->attributes, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
  // A name written in lower case keeps it; lookups ignore case.
  auto lower = v->Stat({"AUTOEXEC.BAT"});
  ASSERT_TRUE(lower);
  EXPECT_EQ(lower->name, "autoexec.bat");
  auto list = v->List({"NET"});
  ASSERT_TRUE(list);
  // The count also shows that the "." and ".." entries of a sub-folder are not listed.
  ASSERT_EQ(list->size(), 2u);
  EXPECT_EQ((*list)[0].name, "DEEP");  // mixed case cannot be kept in 8.3: stored upper
  EXPECT_EQ((*list)[0].attributes, FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ((*list)[1].name, "PROTOCOL.INI");
}

TEST_F(FatTest, ReadsAndRemovesWhatMtoolsWrote) {
  auto image = dir_ / "m.img";
  // -C makes the image file itself, and the size is in blocks of 1024 bytes, so 1440 is 2880
  // sectors.
  ASSERT_EQ(fat_tools::Run("mkfs.fat -C " + fat_tools::Quote(image.string()) + " 1440 >/dev/null").status, 0);
  auto src = dir_ / "src.bin";
  fat_tools::WriteHostFile(src, Pattern(5000, 9));
  // The inner single quotes carry the blanks through the shell. A name of 20 characters does not
  // fit 8.3, so mcopy stores it in two long-name entries beside a short one.
  ASSERT_EQ(Mtools("mcopy", image, fat_tools::Quote(src.string()) + " '::/A long file name.txt'").status, 0);
  ASSERT_EQ(Mtools("mmd", image, "::/SUB").status, 0);
  ASSERT_EQ(Mtools("mcopy", image, fat_tools::Quote(src.string()) + " ::/SUB/IN.BIN").status, 0);

  // Mounted only after the tools are done, so nothing changes the image under the volume.
  auto v = MountFat(Device(image, kDiskette144));
  ASSERT_TRUE(v);
  auto root = v->List({});
  ASSERT_TRUE(root);
  // Two entries, not four: the long-name parts must not show up as files.
  ASSERT_EQ(root->size(), 2u);
  // The short alias drops the blanks, keeps six letters in capitals and adds ~1.
  EXPECT_EQ((*root)[0].name, "ALONGF~1.TXT");
  EXPECT_EQ(ReadFile(*v, {"alongf~1.txt"}), Pattern(5000, 9));
  EXPECT_EQ(ReadFile(*v, {"SUB", "IN.BIN"}), Pattern(5000, 9));

  // Deleting drops the long-name parts with the short entry, and a folder goes only when empty.
  EXPECT_TRUE(v->Delete({"ALONGF~1.TXT"}));
  // SUB still holds IN.BIN here. The same call has to succeed once that file is gone.
  EXPECT_FALSE(v->RemoveFolder({"SUB"}));
  EXPECT_EQ(GetLastError(), ERROR_DIR_NOT_EMPTY);
  EXPECT_TRUE(v->Delete({"SUB", "IN.BIN"}));
  EXPECT_TRUE(v->RemoveFolder({"SUB"}));
  EXPECT_TRUE(FsckClean(image));
  auto listing = Mtools("mdir", image, "::/");
  EXPECT_NE(listing.output.find("No files"), std::string::npos) << listing.output;
  auto space = v->FreeSpace();
  ASSERT_TRUE(space);
  // Every cluster must come back, including the one SUB used for its own entries.
  EXPECT_EQ(space->freeClusters, space->totalClusters);
}

TEST_F(FatTest, RefusalsCarryTheSystemsCodes) {
  auto image = BlankImage(dir_, "f.img", kDiskette144.Bytes());
  auto v = Formatted(image);
  ASSERT_TRUE(v);
  // The attribute binds later opens only: the handle that creates the file can still write its ten
  // bytes.
  ASSERT_TRUE(WriteFile(*v, {"RO.TXT"}, Pattern(10, 1), FILE_ATTRIBUTE_READONLY));
  ASSERT_TRUE(v->CreateFolder({"DIR"}));

  struct Case {
    const char* what;
    // Returns whether the operation succeeded, which for each row is the wrong outcome.
    std::function<bool()> call;
    ErrorCode code;
  };
  // The rows share one volume and build on RO.TXT and DIR staying as they are. Two details are
  // easy to break: CreateNew on RO.TXT must report that the file exists, not that it is read-only,
  // and an existing target gives ERROR_FILE_EXISTS for a file open but ERROR_ALREADY_EXISTS for a
  // folder or a rename.
  const Case cases[] = {
      {"long name", [&] { return WriteFile(*v, {"LONGFILENAME.TXT"}, {}); }, ERROR_INVALID_NAME},
      {"blank in name", [&] { return WriteFile(*v, {"A B.TXT"}, {}); }, ERROR_INVALID_NAME},
      {"two dots", [&] { return WriteFile(*v, {"A.B.C"}, {}); }, ERROR_INVALID_NAME},
      {"write read-only", [&] { return WriteFile(*v, {"RO.TXT"}, {}); }, ERROR_ACCESS_DENIED},
      {"delete read-only", [&] { return v->Delete({"RO.TXT"}); }, ERROR_ACCESS_DENIED},
      {"missing file", [&] { return v->Stat({"NONE.TXT"}).has_value(); }, ERROR_FILE_NOT_FOUND},
      {"missing folder",
       [&] {
         // Here a part before the last is missing, which is a path error; when only the last part
         // is missing, it is a file error.
         return v->Stat({"NONE", "X.TXT"}).has_value();
       },
       ERROR_PATH_NOT_FOUND},
      {"folder exists", [&] { return v->CreateFolder({"DIR"}); }, ERROR_ALREADY_EXISTS},
      {"open folder", [&] { return v->Open({"DIR"}, FileAccess::Read, FileDisposition::OpenExisting, 0) != nullptr; },
       ERROR_ACCESS_DENIED},
      {"create new on existing",
       [&] { return v->Open({"RO.TXT"}, FileAccess::Write, FileDisposition::CreateNew, 0) != nullptr; },
       ERROR_FILE_EXISTS},
      {"rename onto existing", [&] { return v->Rename({"DIR"}, {"RO.TXT"}); }, ERROR_ALREADY_EXISTS},
  };
  for (const auto& c : cases) {
    // Neighbouring rows expect the same code, so one left over from the row before could pass for
    // this row's.
    SetLastError(0);
    EXPECT_FALSE(c.call()) << c.what;
    EXPECT_EQ(GetLastError(), c.code) << c.what;
  }
  EXPECT_TRUE(FsckClean(image));
}

TEST_F(FatTest, FullDisketteAndFullRootFailCleanly) {
  auto image = BlankImage(dir_, "f.img", kDiskette144.Bytes());
  auto v = Formatted(image);
  ASSERT_TRUE(v);
  // 1400000 bytes take 2735 of the 2847 one-sector clusters and leave 112, or 57344 bytes. The
  // next file therefore fails partway, in its ninth chunk, after space has already been given to
  // it.
  ASSERT_TRUE(WriteFile(*v, {"HUGE.BIN"}, Pattern(1400000, 3)));
  SetLastError(0);
  EXPECT_FALSE(WriteFile(*v, {"MORE.BIN"}, Pattern(100000, 4)));
  EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
  EXPECT_TRUE(FsckClean(image));
  EXPECT_TRUE(v->Delete({"HUGE.BIN"}));
  // The write that ran out of room leaves its file behind, so this delete must find it.
  EXPECT_TRUE(v->Delete({"MORE.BIN"}));

  // The root of a diskette has 224 entries and does not grow; sub-folders do.
  int made = 0;
  // The files are empty and take no clusters, so it is the root that runs out, not the data area.
  // 300 only bounds the loop: F0 to F223 fit and the next one is refused.
  for (; made < 300; ++made)
    if (!WriteFile(*v, {"F" + std::to_string(made) + ".TXT"}, {})) break;
  EXPECT_EQ(made, 224);
  EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
  // Frees the one root entry that SUB then takes.
  ASSERT_TRUE(v->Delete({"F0.TXT"}));
  ASSERT_TRUE(v->CreateFolder({"SUB"}));
  // A sector holds 16 entries. Forty files with "." and ".." make 42, so the folder has to grow
  // from one cluster to three.
  for (int i = 0; i < 40; ++i) ASSERT_TRUE(WriteFile(*v, {"SUB", "G" + std::to_string(i)}, Pattern(1, 1)));
  EXPECT_TRUE(FsckClean(image));
  auto sub = v->List({"SUB"});
  ASSERT_TRUE(sub);
  EXPECT_EQ(sub->size(), 40u);
}

TEST_F(FatTest, RenameMovesFilesAndFolders) {
  auto image = BlankImage(dir_, "f.img", kDiskette144.Bytes());
  auto v = Formatted(image);
  ASSERT_TRUE(v);
  ASSERT_TRUE(v->CreateFolder({"A"}));
  ASSERT_TRUE(v->CreateFolder({"A", "B"}));
  ASSERT_TRUE(WriteFile(*v, {"A", "B", "F.TXT"}, Pattern(900, 2)));
  ASSERT_TRUE(v->CreateFolder({"C"}));
  EXPECT_TRUE(v->Rename({"A", "B"}, {"C", "B2"}));
  EXPECT_TRUE(v->Rename({"C", "B2", "F.TXT"}, {"C", "B2", "G.TXT"}));
  // A folder cannot move below itself: C would hang from its own descendant and no longer be
  // reachable from the root.
  EXPECT_FALSE(v->Rename({"C"}, {"C", "B2", "C"}));
  EXPECT_EQ(ReadFile(*v, {"C", "B2", "G.TXT"}), Pattern(900, 2));
  EXPECT_TRUE(FsckClean(image));
  // The -/ option makes mdir descend into sub-folders.
  auto r = Mtools("mdir", image, "-/ ::/");
  // mdir pads the name to eight columns and puts a blank before the extension, hence eight blanks
  // after the G.
  EXPECT_NE(r.output.find("G        TXT"), std::string::npos) << r.output;
}

TEST_F(FatTest, SystemFilesGoOnFirstWithTheirAttributes) {
  auto image = BlankImage(dir_, "f.img", kDiskette144.Bytes());
  FormatOptions o;
  constexpr std::uint32_t kHsr = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY;
  // The order counts: the root must list the files in the order given here, and the checks below
  // go by index.
  o.files = {{"IO.SYS", Pattern(40000, 1), kHsr},
             {"MSDOS.SYS", Pattern(9, 2), kHsr},
             {"COMMAND.COM", Pattern(93000, 3), FILE_ATTRIBUTE_ARCHIVE}};
  auto v = Formatted(image, o);
  ASSERT_TRUE(v);
  EXPECT_TRUE(FsckClean(image));
  auto root = v->List({});
  ASSERT_TRUE(root);
  ASSERT_EQ(root->size(), 3u);
  EXPECT_EQ((*root)[0].name, "IO.SYS");
  EXPECT_EQ((*root)[0].attributes, kHsr);
  EXPECT_EQ((*root)[2].attributes, FILE_ATTRIBUTE_ARCHIVE);
  EXPECT_EQ(ReadFile(*v, {"COMMAND.COM"}), Pattern(93000, 3));
}

TEST_F(FatTest, BootSectorCodecMatchesMkfs) {
  auto image = dir_ / "m.img";
  // The -i value is read as hexadecimal, matching 0x12345678 below.
  ASSERT_EQ(
      fat_tools::Run("mkfs.fat -C -n LABEL1 -i 12345678 " + fat_tools::Quote(image.string()) + " 720 >/dev/null").status,
      0);
  auto bytes = fat_tools::ReadHostFile(image);
  auto p = ParseBootSector(ConstBytes(bytes.data(), 512));
  ASSERT_TRUE(p);
  EXPECT_EQ(p->totalSectors, 1440u);
  EXPECT_EQ(p->sectorsPerCluster, 2);
  EXPECT_EQ(p->rootEntries, 112);
  EXPECT_EQ(p->serialNumber, 0x12345678u);
  // The parsed fields keep their blank padding, 11 characters for the label and 8 for the type,
  // whereas the volume's Information returns a trimmed label.
  EXPECT_EQ(p->label, "LABEL1     ");
  EXPECT_EQ(p->fsType, "FAT12   ");
  // A sector of zeros is no boot sector, neither to the parser nor when a whole blank image is
  // mounted.
  std::vector<std::uint8_t> zeros(512, 0);
  EXPECT_FALSE(ParseBootSector(zeros));
  EXPECT_FALSE(MountFat(Device(BlankImage(dir_, "z.img", kDiskette144.Bytes()), kDiskette144)));
  EXPECT_EQ(GetLastError(), ERROR_UNRECOGNIZED_MEDIA);
}

TEST_F(FatTest, WriteProtectedDeviceRefusesWrites) {
  auto image = BlankImage(dir_, "f.img", kDiskette144.Bytes());
  // The writable volume is a temporary and is gone before the image is opened again without write
  // access.
  ASSERT_TRUE(Formatted(image));
  auto v = MountFat(Device(image, kDiskette144, false));
  ASSERT_TRUE(v);
  EXPECT_TRUE(v->List({}));
  // There is no data to write, so the refusal has to come from the open itself.
  EXPECT_FALSE(WriteFile(*v, {"X.TXT"}, {}));
  EXPECT_EQ(GetLastError(), ERROR_WRITE_PROTECT);
  EXPECT_FALSE(v->CreateFolder({"D"}));
  EXPECT_EQ(GetLastError(), ERROR_WRITE_PROTECT);
  auto dev = Device(image, kDiskette144, false);
  EXPECT_FALSE(FormatFat(*dev, {}));
  EXPECT_EQ(GetLastError(), ERROR_WRITE_PROTECT);
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

TEST_F(FatTest, ParameterBlockIsByteForByteTheOneMkfsWrites) {
  struct Case {
    const char* kb;
    DisketteGeometry geometry;
  };
  for (const Case& c : {Case{"1440", kDiskette144}, Case{"720", kDiskette720}}) {
    SCOPED_TRACE(c.kb);
    auto reference = dir_ / "ref.img";
    // mkfs.fat -C creates the file, so the one from the previous round has to go first.
    std::filesystem::remove(reference);
    ASSERT_EQ(
        fat_tools::Run("mkfs.fat -C -i 11223344 " + fat_tools::Quote(reference.string()) + " " + c.kb + " >/dev/null")
            .status,
        0);
    auto image = BlankImage(dir_, "ours.img", c.geometry.Bytes());
    FormatOptions o;
    o.geometry = c.geometry;
    // The serial number lies within the compared bytes, so both sides must be given the same one.
    o.serialNumber = 0x11223344;
    ASSERT_TRUE(Formatted(image, o));
    auto theirs = fat_tools::ReadHostFile(reference), ours = fat_tools::ReadHostFile(image);
    // Must stop the test on a mismatch: the three-iterator std::equal below reads the second
    // buffer without a bound of its own.
    ASSERT_EQ(ours.size(), theirs.size());
    // Bytes 11-61: the parameter block and its extension; the FATs and the root as well.
    EXPECT_TRUE(std::equal(ours.begin() + 11, ours.begin() + 62, theirs.begin() + 11));
    EXPECT_EQ(ours[510], 0x55);
    EXPECT_EQ(ours[511], 0xAA);
    // End of the root directory: boot sector, two FATs, then 32 bytes for each root entry. For
    // 1.44 MB that is 19 * 512 + 224 * 32 = 16896, for 720 KB 7 * 512 + 112 * 32 = 7168.
    std::size_t systemEnd = (1 + 2 * std::size_t{c.geometry.sectorsPerFat}) * 512 + c.geometry.rootEntries * 32;
    EXPECT_TRUE(std::equal(ours.begin() + 512, ours.begin() + static_cast<long>(systemEnd), theirs.begin() + 512));
  }
}

// A diskette in memory with folder SUB (the first root entry) whose directory
// entry is then damaged by `damage`, which gets the medium's bytes.
std::shared_ptr<Volume> DamagedFolderVolume(const std::function<void(std::vector<std::uint8_t>&)>& damage) {
  auto made = std::make_shared<MemorySectorDevice>(std::vector<std::uint8_t>{}, kDiskette144.totalSectors);
  FormatOptions o;
  o.serialNumber = 1;
  EXPECT_TRUE(FormatFat(*made, o));
  auto v = MountFat(made);
  EXPECT_TRUE(v && v->CreateFolder({"SUB"}));
  EXPECT_TRUE(WriteFile(*v, {"SUB", "OLD.TXT"}, Pattern(100, 2)));
  // A copy of the medium, taken once SUB and OLD.TXT are on it. The damage goes into the copy,
  // which gets a device and a mount of its own, so nothing the first volume may hold in memory can
  // hide it.
  auto bytes = made->Contents(kDiskette144.totalSectors);
  damage(bytes);
  return MountFat(std::make_shared<MemorySectorDevice>(std::move(bytes), kDiskette144.totalSectors));
}

constexpr std::size_t kRootOffset = 19 * 512;  // 1 boot + 2 x 9 FAT sectors
constexpr std::size_t kFatOffset = 512;
// Offset of the 16-bit first cluster number within a 32-byte directory entry.
constexpr std::size_t kFirstClusterField = 26;

// SUB is the first root entry, so its fields count from the start of the root directory.
void SetSubFolderCluster(std::vector<std::uint8_t>& bytes, std::uint16_t cluster) {
  StoreLe16(bytes, kRootOffset + kFirstClusterField, cluster);
}

// FAT12 entry n of both copies.
void SetFat12(std::vector<std::uint8_t>& bytes, std::uint32_t n, std::uint16_t value) {
  // Both copies get the same value, so the loop is the only thing wrong and the FATs still agree.
  for (std::size_t copy = 0; copy < 2; ++copy) {
    // Entries are 12 bits, so entry n starts at byte n * 1.5 rounded down: entry 2 at byte 3,
    // entry 3 at byte 4.
    std::size_t off = kFatOffset + copy * 9 * 512 + n + n / 2;
    std::uint16_t v = LoadLe16(bytes, off);
    // An odd entry is the upper 12 bits of the word and an even one the lower 12. The remaining
    // four bits belong to a neighbour and are kept: writing 0xFFF to entry 3 gives 0xFFF0 plus the
    // old low four bits.
    v = (n & 1) ? static_cast<std::uint16_t>((v & 0x000F) | (value << 4))
                : static_cast<std::uint16_t>((v & 0xF000) | (value & 0x0FFF));
    StoreLe16(bytes, off, v);
  }
}

// A folder entry that names no valid cluster, or a chain that loops, is a
// damaged folder: every operation in it fails or works on what can be read,
// and none may crash or run away.
TEST(FatDamagedFolderTest, OperationsInADamagedFolderFailCleanly) {
  struct Damage {
    const char* what;
    std::function<void(std::vector<std::uint8_t>&)> apply;
    bool readable;  // the folder's first cluster can still be read
  };
  // Valid clusters on this disk run from 2 to 2848. 0x0FF0 is 4080 and lies above them, 1 lies
  // below. In the third case the first cluster is good but names itself as the next.
  const Damage damages[] = {
      {"first cluster past the last one", [](auto& b) { SetSubFolderCluster(b, 0x0FF0); }, false},
      {"first cluster 1", [](auto& b) { SetSubFolderCluster(b, 1); }, false},
      {"chain looping onto itself",
       [](auto& b) {
         // Takes the cluster SUB was really given instead of assuming a number.
         std::uint16_t first = LoadLe16(b, kRootOffset + kFirstClusterField);
         SetFat12(b, first, first);
       },
       true},
  };
  for (const auto& d : damages) {
    SCOPED_TRACE(d.what);
    auto v = DamagedFolderVolume(d.apply);
    // Damage in one folder must not keep the volume from mounting.
    ASSERT_TRUE(v);
    SetLastError(0);
    auto f = v->Open({"SUB", "NEW.TXT"}, FileAccess::Write, FileDisposition::CreateAlways, FILE_ATTRIBUTE_NORMAL);
    if (!d.readable) {
      EXPECT_FALSE(f);
      EXPECT_EQ(GetLastError(), ERROR_FILE_INVALID);
      SetLastError(0);
      EXPECT_FALSE(v->CreateFolder({"SUB", "INNER"}));
      EXPECT_EQ(GetLastError(), ERROR_FILE_INVALID);
      // The root is unharmed, so an ordinary write there still works and supplies a file for the
      // rename.
      ASSERT_TRUE(WriteFile(*v, {"TOP.TXT"}, Pattern(10, 3)));
      SetLastError(0);
      EXPECT_FALSE(v->Rename({"TOP.TXT"}, {"SUB", "TOP.TXT"}));
      EXPECT_EQ(GetLastError(), ERROR_FILE_INVALID);
      // Nothing was lost by the refusals.
      EXPECT_EQ(ReadFile(*v, {"TOP.TXT"}), Pattern(10, 3));
    } else {
      // The folder's first cluster has room for 16 entries and holds three, so the new one fits
      // without following the loop.
      ASSERT_TRUE(f);
      std::size_t done = 0;
      EXPECT_TRUE(f->Write(Pattern(5, 4), done));
      // Closes the file before it is read back by name.
      f.reset();
      EXPECT_EQ(ReadFile(*v, {"SUB", "NEW.TXT"}), Pattern(5, 4));
      EXPECT_EQ(ReadFile(*v, {"SUB", "OLD.TXT"}), Pattern(100, 2));
    }
    SetLastError(0);
    // With the looping chain the listing has to come to an end and succeed.
    EXPECT_EQ(v->List({"SUB"}).has_value(), d.readable);
    if (!d.readable) {
      EXPECT_EQ(GetLastError(), ERROR_FILE_INVALID);
    }
  }
}

// Names on the volume are in the machine's ANSI code page: "résumé12.txt" is
// eight characters and fits 8.3 (its UTF-8 has ten bytes), is stored one
// byte a character and comes back as written; a name the code page cannot
// hold is no valid name.
TEST_F(FatTest, NamesAreStoredInTheAnsiCodePageByCharacters) {
  auto image = BlankImage(dir_, "f.img", kDiskette144.Bytes());
  auto v = Formatted(image);
  ASSERT_TRUE(v);
  ASSERT_TRUE(WriteFile(*v, {"résumé12.txt"}, Pattern(100, 3)));
  auto listed = v->List({});
  ASSERT_TRUE(listed.has_value());
  ASSERT_EQ(listed->size(), 1u);
  EXPECT_EQ(listed->front().name, "résumé12.txt");
  EXPECT_EQ(ReadFile(*v, {"résumé12.txt"}), Pattern(100, 3));
  std::ifstream in(image, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The literal is split because a hex escape takes in all hex digits that follow, so the 1 and 2
  // would become part of it. The entry holds eight name bytes and three for the extension with no
  // dot between; plain letters are in capitals, while é keeps its lower-case byte.
  EXPECT_NE(bytes.find("R\xE9SUM\xE9"
                       "12TXT"),
            std::string::npos)
      << "one byte a character in the directory";
  SetLastError(0);
  EXPECT_FALSE(WriteFile(*v, {"日本.txt"}, {}));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME);
  EXPECT_TRUE(FsckClean(image));
}

}  // namespace
}  // namespace platform
