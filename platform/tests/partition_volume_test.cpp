// Files on lettered partitions of BIOS disks ("partition:" drives).

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "machine_fixture.h"
#include "platform/core/error.h"
#include "platform/disk.h"
#include "platform/fat.h"
#include "platform/files.h"
#include "platform/files/volume.h"

namespace platform {
namespace {

// The partition's first sector; the "partition:0x80:63" drives below repeat this number and must
// change with it.
constexpr std::uint64_t kStart = 63;
// 63 sectors before the volume, 2880 for the 1.44 MB volume and 100 behind it make 3043.
constexpr std::uint64_t kDiskSectors = kStart + 2880 + 100;

class PartitionVolumes : public testing::MachineTest {
 protected:
  // Goes from the top layer down: mounted volumes use the disks, and the disks use image files in
  // the folder that the base class deletes.
  void TearDown() override {
    ResetVolumes();
    ResetDisks();
    MachineTest::TearDown();
  }
  // A zeroed disk with a 1.44 MB FAT12 volume at kStart.
  void MakeDisk() {
    // The volume is formatted in an image of its own and then copied into the disk, so FormatFat
    // needs no partition offset.
    std::filesystem::path part = WriteHostFile("part.img", std::string(kDiskette144.Bytes(), '\0'));
    {
      // The inner block closes the device before the image is read back.
      auto device = OpenImageDevice(part, kDiskette144.totalSectors, true);
      ASSERT_TRUE(device);
      FormatOptions options;
      options.serialNumber = 0x12345678;
      ASSERT_TRUE(FormatFat(*device, options));
    }
    std::ifstream in(part, std::ios::binary);
    std::string volume((std::istreambuf_iterator<char>(in)), {});
    std::string disk(kDiskSectors * DISK_SECTOR_SIZE, '\0');
    // Overwrites as many bytes as it inserts, from byte 63 * 512 = 32256 on, so the disk keeps its
    // size.
    disk.replace(kStart * DISK_SECTOR_SIZE, volume.size(), volume);
    WriteHostFile("disk0.img", disk);
  }
  std::array<std::uint8_t, DISK_SECTOR_SIZE> DiskSector(std::uint64_t lba) {
    std::array<std::uint8_t, DISK_SECTOR_SIZE> s{};
    EXPECT_TRUE(ReadDiskSectors(0x80, lba, 1, s));
    return s;
  }
};

TEST_F(PartitionVolumes, FilesLiveInsideThePartition) {
  MakeDisk();
  LoadMachine("[disks]\n0x80=disk0.img\n[drives]\nD=partition:0x80:63\nZ=\n");
  {
    File f = File::Open("D:\\BOOT.INI", FileAccess::Write, FileDisposition::CreateNew);
    ASSERT_TRUE(f);
    std::string text = "[boot loader]\r\n";
    ASSERT_TRUE(f.WriteAll({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}));
  }
  EXPECT_EQ(ReadWholeFile("d:\\boot.ini"), "[boot loader]\r\n");
  EXPECT_TRUE(SetFileAttributes("D:\\boot.ini", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
  EXPECT_EQ(GetDriveType("D:\\"), DRIVE_FIXED);
  // The sectors before the partition must still be zero; a write that forgot to add the start
  // sector would land here.
  for (std::uint64_t lba = 0; lba < kStart; ++lba) EXPECT_EQ(DiskSector(lba), (std::array<std::uint8_t, 512>{})) << lba;

  // The file system is the one on the disk: another mount sees the file.
  ResetVolumes();
  // The mask 0x07 keeps the read-only, hidden and system bits and leaves out others, such as
  // archive.
  EXPECT_EQ(GetFileAttributes("D:\\BOOT.INI") & 0x07u, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
}

TEST_F(PartitionVolumes, WriteProtectedDisksAndPartitionsWithoutFat) {
  MakeDisk();
  LoadMachine(
      "[disks]\n0x80=disk0.img, readonly\n[drives]\nD=partition:0x80:63\nE=partition:0x80:0\n"
      "F=partition:0x80:99999\nZ=\n");
  // Asking for a missing file first shows that reading from the protected disk is allowed; the
  // refusal below is about writing.
  EXPECT_FALSE(FileExists("D:\\X.TXT"));
  EXPECT_FALSE(File::Open("D:\\X.TXT", FileAccess::Write, FileDisposition::CreateNew));
  EXPECT_EQ(GetLastError(), ERROR_WRITE_PROTECT);

  // E: starts at sector 0, which is readable but holds zeros, so no file system is recognized. F:
  // starts at 99999, beyond the disk's 3043 sectors, so it counts as not ready.
  EXPECT_EQ(GetFileAttributes("E:\\BOOT.INI"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), ERROR_UNRECOGNIZED_MEDIA);
  EXPECT_EQ(GetFileAttributes("F:\\BOOT.INI"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), ERROR_NOT_READY);
}

}  // namespace
}  // namespace platform
