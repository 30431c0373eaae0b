/*
 * Tests floppy drives that are image files, from the state of the drive through the file functions
 * and raw sectors to DOS track requests. The tests prepare an image on the host, work on it
 * through the platform, and compare the outcome with the image's bytes and size or with what
 * fsck.fat and mtools make of it, so the FAT code is not its own judge. Drive A can be written and
 * B is write-protected. Images are created, swapped and removed after LoadMachine, so the drive
 * has to notice what is in it at each use.
 */
#include <gtest/gtest.h>

#include "fat_tools.h"
#include "machine_fixture.h"
#include "platform/core/error.h"
#include "platform/core/path.h"
#include "platform/fat.h"
#include "platform/files.h"
#include "platform/rawdisk.h"

namespace platform {
namespace {

using fat_tools::FsckClean;
using fat_tools::Mtools;
using fat_tools::Quote;

class Diskette : public testing::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    // One tool stands for its package: mkfs.fat comes with fsck.fat, and mcopy with mdir.
    REQUIRE_TOOL("fsck.fat");
    REQUIRE_TOOL("mdir");
    Folder("c");
    Load("NT");
  }
  // Sets up the same drives under the given system family. The images need not exist yet, and a
  // second call replaces the machine, which is how the VWIN32 test gets from NT to 9x.
  void Load(const std::string& family) {
    LoadMachine("[os]\nfamily=" + family + "\n[drives]\nC=c\nA=floppy:a.img\nB=floppy:b.img, write-protected\nZ=\n");
  }
  std::filesystem::path Image(const char* name) { return Root() / name; }
  // Empties the image and then stretches it to the wanted size with zero bytes, which makes an
  // unformatted diskette. Sizes that fit no diskette, 0 included, serve as damaged images.
  void Blank(const char* name, std::uint64_t bytes = kDiskette144.Bytes()) {
    WriteHostFile(name, "");
    std::filesystem::resize_file(Image(name), bytes);
  }
  // With -C mkfs.fat creates the file itself and does not accept one that exists, so the old image
  // goes first. A failed ASSERT leaves only this helper, and the calling test goes on.
  void Mkfs(const char* name, const char* sizeKb = "1440") {
    std::filesystem::remove(Image(name));
    ASSERT_EQ(fat_tools::Run("mkfs.fat -C " + Quote(Image(name).string()) + " " + sizeKb + " >/dev/null").status, 0);
  }
  static std::vector<std::uint8_t> Sector(std::uint8_t fill) { return std::vector<std::uint8_t>(512, fill); }
};

TEST_F(Diskette, StatesOfTheDriveReachTheFilesLayer) {
  struct Case {
    const char* what;
    std::function<void()> prepare;
    DisketteState state;
    ErrorCode rootError;
  };
  // The cases run on one loaded machine, so each change of the image has to be seen without
  // another LoadMachine.
  const Case cases[] = {
      {"no diskette", [&] { std::filesystem::remove(Image("a.img")); }, DisketteState::NoDiskette, ERROR_NOT_READY},
      {"unformatted", [&] { Blank("a.img"); }, DisketteState::Unformatted, ERROR_UNRECOGNIZED_MEDIA},
      {"formatted", [&] { Mkfs("a.img"); }, DisketteState::Formatted, ERROR_SUCCESS},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.prepare();
    auto status = GetDisketteStatus('A');
    ASSERT_TRUE(status);
    EXPECT_EQ(status->state, c.state);
    EXPECT_FALSE(status->writeProtected);
    SetLastError(0);
    std::uint32_t attributes = GetFileAttributes("A:\\");
    // The call must fail exactly when an error is expected. The code is compared only in that
    // case, as a successful call need not set it.
    EXPECT_EQ(attributes == INVALID_FILE_ATTRIBUTES, c.rootError != ERROR_SUCCESS);
    if (c.rootError != ERROR_SUCCESS) {
      EXPECT_EQ(GetLastError(), c.rootError);
    }
    EXPECT_EQ(GetDriveType("A:\\"), DRIVE_REMOVABLE);
  }
  // C is a host folder and not a floppy drive, so it has no diskette status.
  EXPECT_FALSE(GetDisketteStatus('C'));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_DRIVE);
}

TEST_F(Diskette, FormatThenFillThroughTheFilesApi) {
  Blank("a.img");  // a diskette never formatted
  FormatOptions o;
  o.label = "ORVANDO";
  ASSERT_TRUE(FormatDiskette('A', o)) << GetLastError();
  EXPECT_EQ(std::filesystem::file_size(Image("a.img")), kDiskette144.Bytes());

  WriteHostFile("c/src/CONFIG.SYS", "DEVICE=HIMEM.SYS\r\n");
  ASSERT_TRUE(CreateDirectory("A:\\NET"));
  ASSERT_TRUE(CopyFile("C:\\src\\CONFIG.SYS", "A:\\config.sys", false));
  ASSERT_TRUE(CopyFile("C:\\src\\CONFIG.SYS", "A:\\NET\\PROTOCOL.INI", false));
  ASSERT_TRUE(SetFileAttributes("A:\\NET\\PROTOCOL.INI", FILE_ATTRIBUTE_READONLY));
  EXPECT_FALSE(DeleteFile("A:\\NET\\PROTOCOL.INI"));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_EQ(ReadWholeFile("a:\\CONFIG.SYS"), "DEVICE=HIMEM.SYS\r\n");
  // A whole-file replace (as the ini functions write) works on a diskette too
  // and leaves no temporary file behind.
  ASSERT_TRUE(WriteWholeFileAtomically("A:\\NET\\NETWORK.INI", "[net]\r\n")) << GetLastError();
  ASSERT_TRUE(WriteWholeFileAtomically("A:\\NET\\NETWORK.INI", "[net]\r\nx=1\r\n")) << GetLastError();
  EXPECT_EQ(ReadWholeFile("A:\\NET\\NETWORK.INI"), "[net]\r\nx=1\r\n");
  ASSERT_TRUE(DeleteFile("A:\\NET\\NETWORK.INI"));
  // The copy keeps the source's time, to FAT's two seconds.
  FindData src, dst;
  ASSERT_TRUE(FindHandle::First("C:\\src\\CONFIG.SYS", src).IsOpen());
  ASSERT_TRUE(FindHandle::First("A:\\CONFIG.SYS", dst).IsOpen());
  // The times count units of 100 nanoseconds, so 20000000 is two seconds.
  EXPECT_LE(src.lastWriteTime - dst.lastWriteTime, 20000000u);

  std::vector<std::string> names;
  FindData d;
  FindHandle h = FindHandle::First("A:\\NET\\*.*", d);
  ASSERT_TRUE(h.IsOpen());
  // First has already put an entry into d, so its name is taken before Next is called; calling
  // Next first would lose the "." entry.
  do names.push_back(d.name);
  while (h.Next(d));
  EXPECT_EQ(names, (std::vector<std::string>{".", "..", "PROTOCOL.INI"}));

  auto space = GetDiskFreeSpace("A:\\");
  ASSERT_TRUE(space);
  EXPECT_EQ(space->bytesPerSector, 512u);
  // Of 2880 sectors one boot sector, two FATs of 9 and 14 sectors of root directory leave 2847, at
  // one sector per cluster. NET, CONFIG.SYS and PROTOCOL.INI take one each, so the deleted
  // NETWORK.INI must have given its cluster back.
  EXPECT_EQ(space->freeClusters, 2847u - 3u);  // NET, and one cluster per small file
  auto info = GetVolumeInformation("A:\\");
  ASSERT_TRUE(info);
  EXPECT_EQ(info->label, "ORVANDO");

  EXPECT_TRUE(FsckClean(Image("a.img")));
  auto listing = Mtools("mdir", Image("a.img"), "-/ ::/");
  EXPECT_NE(listing.output.find("PROTOCOL INI"), std::string::npos) << listing.output;
  // mdir pads the name to eight characters before the extension, hence the three spaces. The lower
  // case shows that the name was stored as given to CopyFile, although it is found in either case.
  EXPECT_NE(listing.output.find("config   sys"), std::string::npos) << listing.output;
}

TEST_F(Diskette, WriteProtectionStopsEveryWrite) {
  // The diskette is filled with host tools, because drive B itself refuses to be written.
  Mkfs("b.img");
  auto src = Root() / "x.txt";
  fat_tools::WriteHostFile(src, {'x'});
  ASSERT_EQ(Mtools("mcopy", Image("b.img"), Quote(src.string()) + " ::/X.TXT").status, 0);

  auto status = GetDisketteStatus('B');
  ASSERT_TRUE(status);
  EXPECT_TRUE(status->writeProtected);
  EXPECT_EQ(ReadWholeFile("B:\\X.TXT"), "x");
  EXPECT_FALSE(CreateDirectory("B:\\D"));
  EXPECT_EQ(GetLastError(), ERROR_WRITE_PROTECT);
  EXPECT_FALSE(File::Open("B:\\Y.TXT", FileAccess::Write, FileDisposition::CreateAlways));
  EXPECT_EQ(GetLastError(), ERROR_WRITE_PROTECT);
  EXPECT_FALSE(FormatDiskette('B', {}));
  EXPECT_EQ(GetLastError(), ERROR_WRITE_PROTECT);
  // Unlike File::Open above, opening the raw volume for writing succeeds on a protected diskette;
  // the refusal comes with Write, so a caller has to check each write.
  auto raw = RawVolume::Open("\\\\.\\B:", FileAccess::ReadWrite);
  ASSERT_TRUE(raw);
  auto sector = Sector(0);
  EXPECT_TRUE(raw->Read(0, sector));
  EXPECT_FALSE(raw->Write(0, sector));
  EXPECT_EQ(GetLastError(), ERROR_WRITE_PROTECT);
}

TEST_F(Diskette, ChangesMadeBehindTheDrivesBackAreSeen) {
  Blank("a.img");
  ASSERT_TRUE(FormatDiskette('A', {}));
  ASSERT_TRUE(CreateDirectory("A:\\OLD"));
  // Makes the drive read the first diskette, so anything it keeps from that would be out of date
  // after the swap.
  EXPECT_TRUE(FolderExists("A:\\OLD"));
  // Another diskette goes in.
  Mkfs("a.img", "720");
  auto src = Root() / "n.txt";
  fat_tools::WriteHostFile(src, {'n'});
  ASSERT_EQ(Mtools("mcopy", Image("a.img"), Quote(src.string()) + " ::/NEW.TXT").status, 0);
  EXPECT_FALSE(FolderExists("A:\\OLD"));
  EXPECT_TRUE(FileExists("A:\\NEW.TXT"));
  // The geometry, too, has to come from the diskette now in the drive, 720 KB instead of 1.44 MB.
  EXPECT_EQ(GetDisketteStatus('A')->geometry, kDiskette720);
}

TEST_F(Diskette, RawSectorZeroIsTheVolumesBootSector) {
  Blank("a.img");
  FormatOptions o;
  o.serialNumber = 0x11223344;
  ASSERT_TRUE(FormatDiskette('A', o));
  ASSERT_TRUE(GetVolumeInformation("A:\\"));  // mounted before the raw write

  auto raw = RawVolume::Open("\\\\.\\a:", FileAccess::ReadWrite);
  ASSERT_TRUE(raw);
  EXPECT_EQ(raw->SectorCount(), 2880u);
  auto sector = Sector(0);
  ASSERT_TRUE(raw->Read(0, sector));
  // In a FAT12 boot sector the volume serial number is the little-endian value at offset 39, so
  // the raw read must show what the format was told to write.
  EXPECT_EQ(LoadLe32(sector, 39), 0x11223344u);
  StoreLe32(sector, 39, 0xCAFEF00D);
  ASSERT_TRUE(raw->Write(0, sector));
  // The volume was read before the raw write, so a remembered serial number would give 0x11223344
  // here.
  EXPECT_EQ(GetVolumeInformation("A:\\")->serialNumber, 0xCAFEF00Du);
  EXPECT_TRUE(FsckClean(Image("a.img")));

  // Sectors run from 0 to 2879, so this is the first one past the end.
  EXPECT_FALSE(raw->Read(2880, sector));
  EXPECT_EQ(GetLastError(), ERROR_SECTOR_NOT_FOUND);
  EXPECT_FALSE(RawVolume::Open("\\\\.\\C:", FileAccess::Read));
  std::filesystem::remove(Image("a.img"));
  EXPECT_FALSE(RawVolume::Open("\\\\.\\A:", FileAccess::Read));
  EXPECT_EQ(GetLastError(), ERROR_NOT_READY);
}

// The image's size is the diskette's: an image that lost its end is refused
// by every way in that writes (files, raw sectors, the format), and nothing
// grows it back. Images shorter than their diskette are what a copy broken
// off, a full host disk or a truncation leaves.
TEST_F(Diskette, ImagesCutShortAreRefusedAndNeverGrown) {
  struct Case {
    const char* what;
    std::function<void()> prepare;
    DisketteState state;
  };
  const Case cases[] = {
      {"a formatted diskette cut short",
       [&] {
         Mkfs("a.img");
         // A whole 1.44 MB diskette has 1474560 bytes. 1000000 bytes are 1953.125 sectors, so the
         // cut falls inside a sector, but the boot sector at the front survives and the state
         // stays Formatted.
         std::filesystem::resize_file(Image("a.img"), 1000000);
       },
       DisketteState::Formatted},
      {"an empty image", [&] { Blank("a.img", 0); }, DisketteState::Unformatted},
      {"an unformatted image cut short", [&] { Blank("a.img", 1000000); }, DisketteState::Unformatted},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.prepare();
    const std::uintmax_t size = std::filesystem::file_size(Image("a.img"));
    auto status = GetDisketteStatus('A');
    ASSERT_TRUE(status);
    EXPECT_EQ(status->state, c.state);
    SetLastError(0);
    EXPECT_FALSE(File::Open("A:\\NEW.TXT", FileAccess::Write, FileDisposition::CreateAlways));
    // The unformatted images have to refuse the file as well, but the reason is checked only where
    // a file system is there to be opened.
    if (c.state == DisketteState::Formatted) {
      EXPECT_EQ(GetLastError(), ERROR_SECTOR_NOT_FOUND);
    }
    EXPECT_FALSE(RawVolume::Open("\\\\.\\A:", FileAccess::ReadWrite));
    EXPECT_EQ(GetLastError(), ERROR_SECTOR_NOT_FOUND);
    EXPECT_FALSE(FormatDiskette('A', {}));
    EXPECT_EQ(GetLastError(), ERROR_SECTOR_NOT_FOUND);
    // Checked after the file, raw and format attempts, so growth caused by one of them would show.
    EXPECT_EQ(std::filesystem::file_size(Image("a.img")), size);
  }

  // A diskette of its full size formats as a smaller one without losing its size.
  Blank("a.img");
  FormatOptions small;
  small.geometry = kDiskette720;
  // The smaller format uses only part of the image. Since the file keeps its 1474560 bytes, the
  // default format further down still has room for 1.44 MB.
  ASSERT_TRUE(FormatDiskette('A', small));
  EXPECT_EQ(std::filesystem::file_size(Image("a.img")), kDiskette144.Bytes());
  // The geometry reported is that of the format, although the file is twice as long.
  EXPECT_EQ(GetDisketteStatus('A')->geometry, kDiskette720);
  ASSERT_TRUE(FormatDiskette('A', {}));
  EXPECT_TRUE(FsckClean(Image("a.img")));
  // A 720 KB diskette does not take a 1.44 MB format.
  Blank("a.img", kDiskette720.Bytes());
  EXPECT_FALSE(FormatDiskette('A', {}));
  EXPECT_EQ(GetLastError(), ERROR_SECTOR_NOT_FOUND);
  EXPECT_EQ(std::filesystem::file_size(Image("a.img")), kDiskette720.Bytes());
}

// Cut short under a mounted volume: the next write past the new end fails
// and leaves the file as short as it was made.
TEST_F(Diskette, AnImageCutShortUnderTheDeviceIsNotGrown) {
  Blank("a.img");
  // Opens the image directly, without a drive letter, and states its size while the file still has
  // all 2880 sectors.
  auto device = OpenImageDevice(Image("a.img"), kDiskette144.totalSectors, true);
  ASSERT_TRUE(device);
  std::filesystem::resize_file(Image("a.img"), 100 * kSectorSize);
  auto sector = Sector(0x77);
  SetLastError(0);
  EXPECT_FALSE(device->WriteSectors(2000, sector));
  EXPECT_EQ(GetLastError(), ERROR_SECTOR_NOT_FOUND);
  EXPECT_FALSE(device->ReadSectors(100, sector));
  EXPECT_EQ(GetLastError(), ERROR_SECTOR_NOT_FOUND);
  // Sectors 0 to 99 are left, so 100 was the first one gone and 99 is the last that works. The
  // failures before must not stop this write.
  EXPECT_TRUE(device->WriteSectors(99, sector));
  EXPECT_EQ(std::filesystem::file_size(Image("a.img")), 100u * kSectorSize);
}

// One DOS IOCTL track request through VWIN32; the DOS error, or 0.
std::uint32_t TrackIo(DeviceHandle& dev, bool write, char letter, std::uint16_t head, std::uint16_t cylinder,
                      std::uint16_t first, std::uint16_t count, Bytes buffer) {
  // The request holds only the 32-bit values of the two addresses, so both LinearAddress objects
  // have to live until IoControl returns.
  LinearAddress bufferAddress(buffer);
  std::array<std::uint8_t, kTrackBlockSize> block{};
  StoreLe16(block, kTrackHead, head);
  StoreLe16(block, kTrackCylinder, cylinder);
  StoreLe16(block, kTrackFirstSector, first);
  StoreLe16(block, kTrackSectors, count);
  StoreLe32(block, kTrackBuffer, bufferAddress.Value());
  LinearAddress blockAddress(block);
  std::array<std::uint8_t, kDiocRegistersSize> regs{};
  // The registers of the DOS generic IOCTL call: EBX holds the drive counted from 1, so 'A' - 0x40
  // gives 1 and the letter must be upper case. ECX selects category 8 with 0x41 to write a track
  // or 0x61 to read one.
  StoreLe32(regs, kDiocEax, 0x440D);
  StoreLe32(regs, kDiocEbx, static_cast<std::uint32_t>(letter - 0x40));
  StoreLe32(regs, kDiocEcx, write ? 0x0841 : 0x0861);
  StoreLe32(regs, kDiocEdx, blockAddress.Value());
  std::uint32_t returned = 0;
  // IoControl is expected to succeed even when DOS refuses the request. The same array goes in and
  // comes back, and the outcome is read from its carry flag.
  EXPECT_TRUE(dev.IoControl(VWIN32_DIOC_DOS_IOCTL, regs, regs, &returned));
  EXPECT_EQ(returned, kDiocRegistersSize);
  // EAX holds an error only when carry is set, and then in its low 16 bits.
  return (LoadLe32(regs, kDiocFlags) & kCarryFlag) ? LoadLe32(regs, kDiocEax) & 0xFFFF : 0;
}

TEST_F(Diskette, Vwin32TracksOnTheNineXFamilyOnly) {
  // SetUp loaded the NT family, where this device does not exist.
  EXPECT_FALSE(DeviceHandle::Open("\\\\.\\VWIN32"));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  Load("9x");
  auto dev = DeviceHandle::Open("\\\\.\\vwin32");
  ASSERT_TRUE(dev);

  auto buffer = Sector(0);
  // There is no a.img yet, so the drive is empty. The same open device then meets an unformatted
  // and a formatted diskette in turn.
  EXPECT_EQ(TrackIo(*dev, false, 'A', 0, 0, 0, 1, buffer), ERROR_NOT_READY);
  Blank("a.img");
  EXPECT_EQ(TrackIo(*dev, false, 'A', 0, 0, 0, 1, buffer), ERROR_SECTOR_NOT_FOUND);  // unformatted
  Mkfs("a.img");
  ASSERT_EQ(TrackIo(*dev, false, 'A', 0, 0, 0, 1, buffer), 0u);
  auto before = fat_tools::ReadHostFile(Image("a.img"));
  before.resize(512);
  EXPECT_EQ(buffer, before);

  // Cylinder 3, head 1, the track's fifth sector: (3 * 2 + 1) * 18 + 4.
  std::vector<std::uint8_t> two(1024, 0x5A);
  // The formula gives sector 130 of the image, counted from 0, so the data fills 130 and 131 and
  // must leave 132 alone.
  ASSERT_EQ(TrackIo(*dev, true, 'A', 1, 3, 4, 2, two), 0u);
  auto image = fat_tools::ReadHostFile(Image("a.img"));
  EXPECT_EQ(image[130 * 512], 0x5A);
  EXPECT_EQ(image[131 * 512 + 511], 0x5A);
  EXPECT_NE(image[132 * 512], 0x5A);
  // A track has sectors 0 to 17, so two from 17 do not fit, and the request must not run on into
  // the next head.
  EXPECT_EQ(TrackIo(*dev, false, 'A', 0, 0, 17, 2, two), ERROR_SECTOR_NOT_FOUND);  // past the track's end
  Mkfs("b.img");
  EXPECT_EQ(TrackIo(*dev, true, 'B', 0, 0, 0, 1, buffer), ERROR_WRITE_PROTECT);
}

}  // namespace
}  // namespace platform
