#include "vantor_install.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "disk_image_builder.h"
#include "memory_disks.h"
#include "menu_items.h"
#include "password_seal.h"
#include "platform/core/path.h"
#include "platform/disk.h"
#include "platform/files.h"
#include "platform/machine.h"

namespace vtsetup {
namespace {

using fixtures::EntrySpec;
using testing::MemoryDisks;

// Stand-ins for the input images: the right sizes, recognisable bytes.
std::vector<std::uint8_t> MbrImage(std::size_t size = MBR_IMAGE_LOADER_OFFSET + SECTOR_SIZE) {
  std::vector<std::uint8_t> bytes(size);
  // Since 5 is odd, 256 bytes in a row all differ (1, 6, 11, ...) before the pattern repeats. A
  // loader copied from a wrong offset therefore shows, unless the error is a multiple of 256.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 5 + 1);
  return bytes;
}
std::vector<std::uint8_t> BootImage(std::size_t size = BOOT_IMAGE_SIZE) {
  std::vector<std::uint8_t> bytes(size);
  // Each sector is filled with its own number plus 0x40: 0x40 for sector 0, 0x67 for sector 39.
  // Swapped or shifted sectors differ from what the tests expect.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i / SECTOR_SIZE + 0x40);
  return bytes;
}

void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  // Truncating lets a test replace an image written by SetUp with a shorter one without old bytes
  // remaining at its end.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Copies bytes [from, from + n). Nothing is checked, so from + n must not exceed the size of the
// vector.
std::vector<std::uint8_t> Range(const std::vector<std::uint8_t>& bytes, std::size_t from, std::size_t n) {
  return {bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.begin() + static_cast<std::ptrdiff_t>(from + n)};
}

class InstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetDriveBlocks();
    // The current directory belongs to the whole process, so the old one is noted before the
    // change and TearDown goes back to it. InstallVantor is given no path; it finds the two images
    // through this directory.
    previousFolder = platform::GetCurrentDirectory();
    auto here = platform::WindowsPathOf(folder.Path());
    ASSERT_TRUE(here);
    ASSERT_TRUE(platform::SetCurrentDirectory(*here));
    WriteFile(folder.Path() / "mbr.com", MbrImage());
    WriteFile(folder.Path() / "boot.com", BootImage());
  }
  void TearDown() override {
    ResetDriveBlocks();
    // Members are destroyed after TearDown, so the process has left the temporary folder by the
    // time `folder` goes away.
    platform::SetCurrentDirectory(previousFolder);
  }

  // A disk as an earlier operating system left it: its own loader, a disk
  // signature, a table and the boot signature.
  fixtures::DiskImage& OldDisk(int d) {
    // Tests that loop over cases call this again for the same drive number and rely on getting a
    // newly built disk.
    fixtures::DiskImage& disk = disks.Add(d);
    disk.SetTable(0, {EntrySpec{0x06, 63, 10000, true}, EntrySpec{0x0F, 10063, 9000}});
    platform::Bytes mbr = disk.Sector(0);
    // Stops at 0x1B8, where the disk signature begins. The table at 0x1BE, set just above, is not
    // touched.
    for (std::size_t i = 0; i < 0x1B8; ++i) mbr[i] = static_cast<std::uint8_t>(0xC0 ^ i);
    platform::StoreLe32(mbr, 0x1B8, 0xCAFEF00D);
    return disk;
  }
  // Returns a reference into the global array, not a copy. After ResetDriveBlocks the drive has to
  // be read again before the block is of use.
  DRIVE_BLOCK& Read(int d) {
    ReadDriveBlock(g_DriveBlocks[d], d);
    return g_DriveBlocks[d];
  }

  fixtures::TempFolder folder;
  // Built from folder.Path(), so `folder` must stay declared before it: members are initialised in
  // the order of their declaration.
  MemoryDisks disks{folder.Path()};
  std::string previousFolder;
};

TEST_F(InstallTest, InstallOnADriveWithoutVantor) {
  fixtures::DiskImage& disk = OldDisk(0);
  const auto original = disk.ReadSector(0);
  DRIVE_BLOCK& b = Read(0);
  // These values are set in memory only; the install has to carry them to the disk. The bare
  // 0x8000 bit checks that the option word is stored whole.
  b.options = OPT_FLOPPY | OPT_OLD_MBR | 0x8000;
  b.timeout = 182;
  b.defaultKey = 0x08000001;
  b.defaultStart = 63;
  b.setupPassword = *SealSetupPassword("boss");
  // A non-zero value is planted here so that the later check for 0 proves that the install clears
  // this field on the disk.
  platform::StoreLe16(b.settings.MemoryBytes(), settings::RESERVED_13, 0x1111);
  disks.ClearTransfers();

  ASSERT_EQ(InstallVantor(b), INSTALL_DONE);
  // Saved record, boot program, settings, and the master boot record last.
  std::vector<std::uint32_t> expectedOrder = {1};
  // The boot program takes 40 sectors, LBA 2 to 41. LBA 0 ends the list because a failure before
  // it leaves the old master boot record in force.
  for (std::uint32_t lba = 2; lba < 42; ++lba) expectedOrder.push_back(lba);
  expectedOrder.insert(expectedOrder.end(), {58, 59, 0});
  EXPECT_EQ(disks.WrittenSectors(0), expectedOrder);

  EXPECT_EQ(disks.Sector(0, 1), original);
  std::vector<std::uint8_t> boot = BootImage();
  for (std::uint32_t k = 0; k < 40; ++k) {
    auto s = disks.Sector(0, 2 + k);
    EXPECT_TRUE(std::equal(s.begin(), s.end(), boot.begin() + k * SECTOR_SIZE)) << k;
  }
  auto mbr = disks.Sector(0, 0);
  // The loader is taken from inside mbr.com, at MBR_IMAGE_LOADER_OFFSET, but lands at byte 0 of
  // the sector. Only its first 416 bytes are compared; the fields that the install fills in are
  // checked one by one below.
  std::vector<std::uint8_t> loader = Range(MbrImage(), MBR_IMAGE_LOADER_OFFSET, 416);
  EXPECT_TRUE(std::equal(loader.begin(), loader.end(), mbr.begin()));
  MbrVantorFields f = MbrVantorFields::Load(mbr);
  EXPECT_EQ(f.magic, VT_MBR_MAGIC);
  EXPECT_EQ(f.reserved, 0);
  EXPECT_EQ(f.options, b.options);
  EXPECT_EQ(f.setupPassword, b.setupPassword);
  // This checksum covers the whole replaced sector and ties the loader to the copy in LBA 1. A
  // removal is refused once that copy no longer matches.
  EXPECT_EQ(f.oldMbrChecksum, RotlChecksum(original));
  EXPECT_EQ(f.codeChecksum, CodeChecksumOf(mbr));
  // Disk signature, table and boot signature are the drive's own.
  EXPECT_TRUE(std::equal(original.begin() + 0x1B8, original.end(), mbr.begin() + 0x1B8));
  // The block's copy must follow the disk, because later calls compare the two to notice that
  // another program changed the record.
  EXPECT_EQ(b.mbr, mbr);
  EXPECT_TRUE(IsVantorInstalled(b));

  auto settingsSector = disks.Sector(0, 58);
  EXPECT_EQ(platform::LoadLe32(settingsSector, settings::MAGIC), SETTINGS_MAGIC);
  EXPECT_EQ(platform::LoadLe16(settingsSector, settings::TIMEOUT), 182);
  EXPECT_EQ(platform::LoadLe32(settingsSector, settings::DEFAULT_KEY), 0x08000001u);
  EXPECT_EQ(platform::LoadLe32(settingsSector, settings::DEFAULT_START), 63u);
  EXPECT_EQ(platform::LoadLe16(settingsSector, settings::RESERVED_13), 0);

  // Read again, the drive gives back what was installed.
  ResetDriveBlocks();
  DRIVE_BLOCK& again = Read(0);
  EXPECT_TRUE(IsVantorInstalled(again));
  EXPECT_EQ(again.options, OPT_FLOPPY | OPT_OLD_MBR | 0x8000);
  EXPECT_EQ(again.timeout, 182);
  // 0 means that the password matches and 1 that it does not. The second call shows that case
  // counts.
  EXPECT_EQ(VerifySetupPassword("boss", 0), 0);
  EXPECT_EQ(VerifySetupPassword("Boss", 0), 1);
  EXPECT_FALSE(again.foreignTrack);
}

TEST_F(InstallTest, RefusalsWriteNothing) {
  struct Case {
    const char* what;
    // A plain function pointer, so the lambdas below cannot capture anything; the disk and the
    // folder are handed to them instead.
    void (*prepare)(fixtures::DiskImage&, const std::filesystem::path&);
    int result;
  };
  const Case cases[] = {
      {"older boot selector at offset 440",
       [](fixtures::DiskImage& d, const std::filesystem::path&) {
         // Offset 440 is 0x1B8, the disk signature. The seven letters fill 440 to 446, so the last
         // one also replaces the first byte of the partition table at 446 (0x1BE).
         std::memcpy(d.Sector(0).data() + 440, "VANTORS", 7);
       },
       INSTALL_OLD_VERSION},
      {"older boot selector at offset 0",
       [](fixtures::DiskImage& d, const std::filesystem::path&) { std::memcpy(d.Sector(0).data(), "VTQAXZ", 6); },
       INSTALL_OLD_VERSION},
      {"EZDrive in the first sixteen sectors",
       [](fixtures::DiskImage& d, const std::filesystem::path&) {
         std::memcpy(d.Sector(15).data() + 504, "EZDrive", 7);  // offset 8184, the last place searched
       },
       INSTALL_EZDRIVE},
      {"boot.com missing",
       [](fixtures::DiskImage&, const std::filesystem::path& f) { std::filesystem::remove(f / "boot.com"); },
       INSTALL_FAILED},
      {"mbr.com missing",
       [](fixtures::DiskImage&, const std::filesystem::path& f) { std::filesystem::remove(f / "mbr.com"); },
       INSTALL_FAILED},
      {"mbr.com shorter than its loader block",
       [](fixtures::DiskImage&, const std::filesystem::path& f) {
         // One byte short of a full sector is already refused, although the missing byte lies
         // beyond the 416 loader bytes compared above.
         WriteFile(f / "mbr.com", MbrImage(MBR_IMAGE_LOADER_OFFSET + SECTOR_SIZE - 1));
       },
       INSTALL_FAILED},
      {"boot.com shorter than 40 sectors",
       [](fixtures::DiskImage&, const std::filesystem::path& f) { WriteFile(f / "boot.com", BootImage(20479)); },
       INSTALL_FAILED},
      {"master boot record changed since it was read", [](fixtures::DiskImage&, const std::filesystem::path&) {},
       INSTALL_FAILED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetDriveBlocks();
    // Earlier cases delete or shorten these files, so both are written anew for each case.
    WriteFile(folder.Path() / "mbr.com", MbrImage());
    WriteFile(folder.Path() / "boot.com", BootImage());
    fixtures::DiskImage& disk = OldDisk(0);
    c.prepare(disk, folder.Path());
    DRIVE_BLOCK& b = Read(0);
    // Index 7 is the last case, whose own prepare does nothing. The change has to come after Read,
    // so that the block still holds type 0x06 while the disk says 0x07. A case inserted before it
    // would shift the index.
    if (c.prepare == cases[7].prepare) disk.Sector(0)[0x1BE + 4] = 0x07;  // another program changed the table
    auto before = disk.ReadSector(0);
    disks.ClearTransfers();
    EXPECT_EQ(InstallVantor(b), c.result);
    EXPECT_TRUE(disks.WrittenSectors(0).empty());
    EXPECT_EQ(disk.ReadSector(0), before);
    EXPECT_FALSE(IsVantorInstalled(b));
  }
}

TEST_F(InstallTest, DriveWhoseReadFailedLaterIsNeverWritten) {
  OldDisk(0);
  DRIVE_BLOCK& b = Read(0);
  ASSERT_TRUE(b.IsPresent());
  // A read of the drive fails after the block was read (the scan, say).
  disks.FailRead(0, 5000);
  std::vector<std::uint8_t> buffer(512);
  // The failed read marks the block itself. No fault is set on the sectors that the calls below
  // would write, yet each of them must refuse because of that mark.
  ASSERT_NE(ReadAreaSectors(b, 5000, 1, buffer), RWD_SUCCESS);
  disks.ClearTransfers();
  EXPECT_EQ(InstallVantor(b), INSTALL_FAILED);
  EXPECT_EQ(IncrementUseCount(b), RWD_DRIVE_UNUSABLE);
  EXPECT_FALSE(WriteConfiguration());
  EXPECT_FALSE(ClearConfiguration(b));
  EXPECT_TRUE(disks.WrittenSectors(0).empty());
}

TEST_F(InstallTest, SecondInstallOnlyRefreshesTheFieldsAndSettings) {
  OldDisk(0);
  DRIVE_BLOCK& b = Read(0);
  ASSERT_EQ(InstallVantor(b), INSTALL_DONE);
  auto savedRecord = disks.Sector(0, 1);
  b.options |= OPT_VIRUS_CHECK;
  b.timeout = 0;
  // A changed boot program on disk stays: the refresh does not go there.
  WriteFile(folder.Path() / "boot.com", std::vector<std::uint8_t>(BOOT_IMAGE_SIZE, 0xEE));
  disks.ClearTransfers();
  ASSERT_EQ(InstallVantor(b), INSTALL_DONE);
  // LBA 1 must be absent: saving the record again would replace the original with the loader
  // itself, and a removal could then no longer bring the original back.
  EXPECT_EQ(disks.WrittenSectors(0), (std::vector<std::uint32_t>{58, 59, 0}));
  EXPECT_EQ(disks.Sector(0, 1), savedRecord);
  EXPECT_EQ(MbrVantorFields::Load(disks.Sector(0, 0)).options, b.options);
  EXPECT_EQ(platform::LoadLe16(disks.Sector(0, 58), settings::TIMEOUT), 0);
  EXPECT_TRUE(IsVantorInstalled(b));
}

TEST_F(InstallTest, WriteThatDoesNotVerifyStopsTheInstallBeforeTheMasterBootRecord) {
  struct Case {
    std::uint32_t lost;
    std::vector<std::uint32_t> written;
  };
  std::vector<std::uint32_t> upToBoot = {1};
  for (std::uint32_t lba = 2; lba < 42; ++lba) upToBoot.push_back(lba);
  std::vector<std::uint32_t> upToSettings = upToBoot;
  upToSettings.insert(upToSettings.end(), {58, 59});
  // Verification follows the write of a whole group, not of a single sector. Losing LBA 30
  // therefore still shows all writes up to 41, and losing 58 still shows 59; the next group is not
  // started.
  const Case cases[] = {{1, {1}}, {30, upToBoot}, {58, upToSettings}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lost);
    ResetDriveBlocks();
    // A fault set for one case would otherwise still be in force while the next one installs.
    disks.ClearFaults();
    fixtures::DiskImage& disk = OldDisk(0);
    const auto original = disk.ReadSector(0);
    DRIVE_BLOCK& b = Read(0);
    SETTINGS_BLOCK settingsBefore = b.settings;
    disks.ClearTransfers();
    disks.LoseWrite(0, c.lost);
    EXPECT_EQ(InstallVantor(b), INSTALL_FAILED);
    EXPECT_EQ(disks.WrittenSectors(0), c.written);
    EXPECT_EQ(disk.ReadSector(0), original);
    EXPECT_EQ(b.mbr, original);
    EXPECT_FALSE(IsVantorInstalled(b));
    // With LBA 58 lost the install had already reached the settings, so the block's copy is not
    // held to its old value. In the other cases it stopped earlier and must have left the settings
    // alone.
    if (c.lost != 58) {
      EXPECT_TRUE(b.settings == settingsBefore);
    }
  }
  // A write the drive refuses stops the same way.
  ResetDriveBlocks();
  disks.ClearFaults();
  OldDisk(0);
  DRIVE_BLOCK& b = Read(0);
  disks.ClearTransfers();
  disks.FailWrite(0, 1);
  EXPECT_EQ(InstallVantor(b), INSTALL_FAILED);
  // The refused write counts as an attempt, so LBA 1 is listed although nothing was stored there.
  EXPECT_EQ(disks.WrittenSectors(0), (std::vector<std::uint32_t>{1}));
}

TEST_F(InstallTest, InstallThenRemoveGivesThePreviousMasterBootRecordBack) {
  fixtures::DiskImage& disk = OldDisk(0);
  const auto original = disk.ReadSector(0);
  DRIVE_BLOCK& b = Read(0);
  b.setupPassword = *SealSetupPassword("x");
  ASSERT_EQ(InstallVantor(b), INSTALL_DONE);
  disks.ClearTransfers();
  ASSERT_EQ(RestoreOldMbr(b), 1);
  // Removal writes the master boot record and nothing else. The saved record in LBA 1 stays
  // behind, as the comparison below shows.
  EXPECT_EQ(disks.WrittenSectors(0), (std::vector<std::uint32_t>{0}));
  EXPECT_EQ(disk.ReadSector(0), original);
  EXPECT_FALSE(IsVantorInstalled(b));
  auto lba1 = disk.ReadSector(1);
  EXPECT_TRUE(std::equal(lba1.begin(), lba1.begin() + 0x1BE, disk.ReadSector(0).begin()));
  // Not installed any more: a second removal is refused.
  disks.ClearTransfers();
  EXPECT_EQ(RestoreOldMbr(b), 0);
  EXPECT_TRUE(disks.WrittenSectors(0).empty());
  // The removed drive is still Vantor's to install on again.
  ResetDriveBlocks();
  DRIVE_BLOCK& again = Read(0);
  EXPECT_FALSE(again.foreignTrack);
  EXPECT_EQ(InstallVantor(again), INSTALL_DONE);
}

TEST_F(InstallTest, RemovalIsRefusedWhenTheSavedRecordOrTheTableChanged) {
  struct Case {
    const char* what;
    std::uint32_t lba;
    std::size_t offset;
  };
  // Byte 10 of LBA 1 breaks the checksum of the saved record. Byte 0x1BE + 4 of LBA 0 is the type
  // of the first partition, which turns from 0x06 into 0x07 and no longer matches the block.
  const Case cases[] = {{"saved record changed", 1, 10}, {"table changed by another program", 0, 0x1BE + 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetDriveBlocks();
    fixtures::DiskImage& disk = OldDisk(0);
    DRIVE_BLOCK& b = Read(0);
    ASSERT_EQ(InstallVantor(b), INSTALL_DONE);
    disk.Sector(c.lba)[c.offset] ^= 0x01;
    auto before = disk.ReadSector(0);
    disks.ClearTransfers();
    EXPECT_EQ(RestoreOldMbr(b), 0);
    EXPECT_TRUE(disks.WrittenSectors(0).empty());
    EXPECT_EQ(disk.ReadSector(0), before);
    EXPECT_TRUE(IsVantorInstalled(b));
  }
}

TEST_F(InstallTest, UseCounter) {
  fixtures::DiskImage& disk = OldDisk(0);
  const auto original = disk.ReadSector(0);
  DRIVE_BLOCK& b = Read(0);
  disks.ClearTransfers();
  ASSERT_EQ(IncrementUseCount(b), RWD_SUCCESS);
  // A sector without the counter's magic is written twice, first to get its mark and then with the
  // count 1. Later increments need one write.
  EXPECT_EQ(disks.WrittenSectors(0), (std::vector<std::uint32_t>{52, 52}));
  EXPECT_EQ(UseCountOf(disk.ReadSector(52)), 1);
  ASSERT_EQ(InstallVantor(b), INSTALL_DONE);
  disk.Sector(52)[100] = 0x77;  // the rest of the sector is kept
  disks.ClearTransfers();
  ASSERT_EQ(IncrementUseCount(b), RWD_SUCCESS);
  EXPECT_EQ(disks.WrittenSectors(0), (std::vector<std::uint32_t>{52}));
  EXPECT_EQ(UseCountOf(disk.ReadSector(52)), 2);
  EXPECT_EQ(disk.ReadSector(52)[100], 0x77);

  ASSERT_EQ(DecrementUseCount(b), RWD_SUCCESS);
  EXPECT_EQ(UseCountOf(disk.ReadSector(52)), 1);
  EXPECT_TRUE(IsVantorInstalled(b));
  // The last user removes Vantor, then the count 0 is written.
  disks.ClearTransfers();
  ASSERT_EQ(DecrementUseCount(b), RWD_SUCCESS);
  // The loader goes first and the count second, so a removal that fails on its write leaves the
  // count at 1 and can be tried again.
  EXPECT_EQ(disks.WrittenSectors(0), (std::vector<std::uint32_t>{0, 52}));
  EXPECT_EQ(disk.ReadSector(0), original);
  EXPECT_TRUE(HasUseCounterMagic(disk.ReadSector(52)));
  EXPECT_EQ(UseCountOf(disk.ReadSector(52)), 0);
  // A count of 0 stays and nothing is written.
  disks.ClearTransfers();
  ASSERT_EQ(DecrementUseCount(b), RWD_SUCCESS);
  EXPECT_TRUE(disks.WrittenSectors(0).empty());

  // 255 wraps round to 0.
  StoreUseCount(disk.Sector(52), 255);
  ASSERT_EQ(IncrementUseCount(b), RWD_SUCCESS);
  EXPECT_EQ(UseCountOf(disk.ReadSector(52)), 0);
}

TEST_F(InstallTest, LastUserWhoseRemovalFailsKeepsTheCount) {
  fixtures::DiskImage& disk = OldDisk(0);
  DRIVE_BLOCK& b = Read(0);
  ASSERT_EQ(InstallVantor(b), INSTALL_DONE);
  ASSERT_EQ(IncrementUseCount(b), RWD_SUCCESS);
  // A refused removal (the saved record was changed) still lowers the count.
  disk.Sector(1)[3] ^= 0xFF;
  ASSERT_EQ(DecrementUseCount(b), RWD_SUCCESS);
  EXPECT_EQ(UseCountOf(disk.ReadSector(52)), 0);
  EXPECT_TRUE(IsVantorInstalled(b));
  // A removal whose write is lost does not.
  disk.Sector(1)[3] ^= 0xFF;
  ASSERT_EQ(IncrementUseCount(b), RWD_SUCCESS);
  disks.LoseWrite(0, 0);
  EXPECT_EQ(DecrementUseCount(b), AREA_VERIFY_FAILED);
  EXPECT_EQ(UseCountOf(disk.ReadSector(52)), 1);
  EXPECT_TRUE(IsVantorInstalled(b));
}

TEST_F(InstallTest, ClearingKeepsTheStoredBootSectorsOnDiskUntilTheNextSave) {
  fixtures::DiskImage& disk = OldDisk(0);
  DRIVE_BLOCK& b = Read(0);
  ASSERT_EQ(InstallVantor(b), INSTALL_DONE);
  OSDB_ENTRY_EX item;
  item.SetName("Imported");
  item.start = 63;
  // Unsigned subtraction wraps to 0xFFFFFFF7; adding start 63 wraps back to 54, the sector where
  // boot sector slot 1 is stored.
  item.offset = 54u - 63u;
  item.flags = ITEM_KEEP | 1;
  ASSERT_EQ(StoreMenuItem(b, item), 1);
  Sector imported;
  imported.fill(0x99);
  StoreBootSector(b, 1, imported);
  b.timeout = 40;
  ASSERT_TRUE(WriteConfiguration());
  std::uint32_t oldId = b.settings.DriveId();
  // Taken before clearing, so that the later comparison can show that the clear leaves the undo
  // copy alone.
  TakeUndoSnapshot();
  MENU_BLOCK undoMenu = b.undo.menu;

  ASSERT_TRUE(ClearConfiguration(b));
  EXPECT_EQ(b.menu.Count(), 0);
  EXPECT_EQ(b.bootSectors[1], Sector{});
  EXPECT_NE(b.settings.DriveId(), oldId);
  EXPECT_EQ(b.settings.Timeout(), NO_TIMEOUT);
  EXPECT_EQ(b.timeout, NO_TIMEOUT);  // the zeroed settings sectors give no timeout
  EXPECT_TRUE(IsVantorInstalled(b));
  // Clearing counts as saved, although slot 1 is empty in memory while LBA 54 still holds the
  // imported sector. The next WriteConfiguration brings the two together.
  EXPECT_FALSE(IsChangedSinceSave());
  EXPECT_TRUE(b.undo.menu == undoMenu);
  for (std::uint32_t lba : {58u, 59u, 60u, 61u}) EXPECT_EQ(disk.ReadSector(lba), Sector{}) << lba;
  EXPECT_EQ(disk.ReadSector(54), imported);
  ASSERT_TRUE(WriteConfiguration());
  EXPECT_EQ(disk.ReadSector(54), Sector{});
  EXPECT_TRUE(HasSetupPassword(b) == false);
}

TEST_F(InstallTest, AClearedDriveWhoseLoaderWasRemovedStaysOurs) {
  fixtures::DiskImage& disk = OldDisk(0);
  DRIVE_BLOCK& b = Read(0);
  ASSERT_EQ(InstallVantor(b), INSTALL_DONE);
  Sector imported;
  imported.fill(0x99);
  // Slot 2 is stored in LBA 55, one sector after slot 1.
  StoreBootSector(b, 2, imported);
  ASSERT_TRUE(WriteConfiguration());
  ASSERT_EQ(RestoreOldMbr(b), 1);

  // No magic is left on the drive, and the stored boot sector is still there:
  // the drive must stay writable, or the sector could never be freed.
  ASSERT_TRUE(ClearConfiguration(b));
  EXPECT_FALSE(IsVantorInstalled(b));
  EXPECT_FALSE(b.foreignTrack);
  EXPECT_EQ(disk.ReadSector(55), imported);
  ASSERT_TRUE(WriteConfiguration());
  EXPECT_EQ(disk.ReadSector(55), Sector{});
}

// ---------------------------------------------------------------------------
// Through the real disk-access library over an image file.

TEST(InstallOnImageFile, InstallThenRemoveRestoresTheMasterBootRecordByteForByte) {
  fixtures::TempFolder folder;
  fixtures::DiskImage image(40000);
  image.SetTable(0, {EntrySpec{0x0B, 63, 30000, true}});
  for (std::size_t i = 0; i < 0x1B8; ++i) image.Sector(0)[i] = static_cast<std::uint8_t>(i + 7);
  // The file gets the changes from here on; `image` keeps the original bytes in memory for the
  // comparison at the end.
  ASSERT_TRUE(image.Save(folder.Path() / "disk0.img"));
  WriteFile(folder.Path() / "mbr.com", MbrImage());
  WriteFile(folder.Path() / "boot.com", BootImage());
  platform::Machine::LoadFromText("[os]\nfamily=NT\nversion=5.1\n[disks]\n0x80=disk0.img\n", folder.Path());
  ForgetPlatformCode();
  std::string previous = platform::GetCurrentDirectory();
  auto dist = platform::WindowsPathOf(VTSETUP_DIST_DIR);
  ASSERT_TRUE(dist);
  // The disk library is loaded with its own folder as the current directory. Afterwards the test
  // moves to the temporary folder, where the install looks for mbr.com and boot.com.
  ASSERT_TRUE(platform::SetCurrentDirectory(*dist));
  ASSERT_EQ(LoadDiskLibrary(), RWD_SUCCESS);
  auto here = platform::WindowsPathOf(folder.Path());
  ASSERT_TRUE(platform::SetCurrentDirectory(*here));

  ResetDriveBlocks();
  { CDriveBlockUser user; }
  DRIVE_BLOCK& b = g_DriveBlocks[0];
  ASSERT_TRUE(b.IsPresent());
  ASSERT_TRUE(WriteConfiguration());
  ASSERT_EQ(InstallVantor(b), INSTALL_DONE);
  ASSERT_EQ(RestoreOldMbr(b), 1);
  // The library is unloaded and the disks are reset before the image file is opened directly, so
  // that the check reads what really reached the file.
  UnloadDiskLibrary();
  platform::ResetDisks();

  std::ifstream file(folder.Path() / "disk0.img", std::ios::binary);
  std::array<char, 512> mbr{};
  file.read(mbr.data(), mbr.size());
  auto original = image.ReadSector(0);
  // Compared as unsigned bytes: where char is signed, values above 127, which the fill pattern
  // contains, would not equal their originals.
  EXPECT_TRUE(std::equal(original.begin(), original.end(), reinterpret_cast<const std::uint8_t*>(mbr.data())));
  std::array<char, 512> program{};
  file.seekg(2 * 512);
  file.read(program.data(), program.size());
  EXPECT_EQ(static_cast<std::uint8_t>(program[0]), 0x40);  // the boot program stays where it was put

  // This test has no fixture, so it puts the global state back itself: drive blocks, current
  // directory and machine.
  ResetDriveBlocks();
  platform::SetCurrentDirectory(previous);
  ForgetPlatformCode();
  platform::Machine::Reset();
}

}  // namespace
}  // namespace vtsetup
