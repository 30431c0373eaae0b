/*
 * Checks sector access to hard disks that are image files, named by BIOS drive number in the
 * [disks] part of a machine description. A test writes its images under Root(), passes the
 * description to LoadMachine, and then asks for geometry or moves sectors. The images made here
 * carry the sector number as content, so the bytes read tell which sector they came from. Failures
 * come back as an empty or false result with the reason in GetLastError(), but a buffer too small
 * for the request throws.
 */
#include "platform/disk.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <vector>

#include <unistd.h>

#include "machine_fixture.h"
#include "platform/core/error.h"

namespace platform {
namespace {

class Disks : public testing::MachineTest {
 protected:
  // An image of `sectors` sectors whose sector n holds the byte n & 0xFF throughout.
  std::filesystem::path Image(const std::string& name, std::uint64_t sectors) {
    std::filesystem::path p = Root() / name;
    std::ofstream out(p, std::ios::binary);
    std::array<char, DISK_SECTOR_SIZE> sector{};
    for (std::uint64_t n = 0; n < sectors; ++n) {
      // The fill byte repeats every 256 sectors: sector 297 holds 41, just as sector 41 does, so a
      // check by content cannot tell those two apart.
      sector.fill(static_cast<char>(n & 0xFF));
      out.write(sector.data(), sector.size());
    }
    return p;
  }
};

TEST_F(Disks, GeometryFromTheDescriptionAndTheSize) {
  // Without further words the geometry is 255 heads by 63 sectors, and only whole cylinders count:
  // 255 * 63 * 2 + 5 sectors give 2, with the 5 left over seen in totalSectors alone. For the
  // second disk heads=16 and sectors=32 turn 1536 sectors into 3 cylinders.
  Image("disk0.img", 255 * 63 * 2 + 5);
  Image("disk1.img", 16 * 32 * 3);
  LoadMachine("[disks]\n0x80=disk0.img\n0x81 = disk1.img, heads=16, sectors=32, readonly\n");
  auto g0 = GetDiskGeometry(0x80);
  ASSERT_TRUE(g0);
  EXPECT_EQ(g0->totalSectors, 255u * 63 * 2 + 5);
  EXPECT_EQ(g0->heads, 255u);
  EXPECT_EQ(g0->sectorsPerTrack, 63u);
  EXPECT_EQ(g0->cylinders, 2u);
  EXPECT_FALSE(g0->readOnly);
  auto g1 = GetDiskGeometry(0x81);
  ASSERT_TRUE(g1);
  EXPECT_EQ(g1->heads, 16u);
  EXPECT_EQ(g1->sectorsPerTrack, 32u);
  EXPECT_EQ(g1->cylinders, 3u);
  EXPECT_TRUE(g1->readOnly);
}

TEST_F(Disks, MissingDisksAndBadDescriptions) {
  Image("disk0.img", 100);
  LoadMachine("[disks]\n0x80=missing.img\n0x81=disk0.img, heads=0\n0x82=disk0.img, turbo\n");
  struct Case {
    unsigned drive;
    ErrorCode error;
  };
  // A listed disk whose image is missing, a listed disk with a bad description and a number not
  // listed each have their own error. The unlisted numbers lie on both sides of the listed ones.
  const Case cases[] = {{0x80, ERROR_NOT_READY},     {0x81, ERROR_BAD_FORMAT},    {0x82, ERROR_BAD_FORMAT},
                        {0x83, ERROR_INVALID_DRIVE}, {0x7F, ERROR_INVALID_DRIVE}, {0x84, ERROR_INVALID_DRIVE}};
  for (const Case& c : cases) {
    // Cleared so that an error left by the case before cannot pass for this one's.
    SetLastError(0);
    EXPECT_FALSE(GetDiskGeometry(c.drive)) << std::hex << c.drive;
    EXPECT_EQ(GetLastError(), c.error) << std::hex << c.drive;
  }
}

TEST_F(Disks, ReadsAndWritesAtAnyLba) {
  Image("disk0.img", 300);
  LoadMachine("[disks]\n0x80=disk0.img\n");
  std::vector<std::uint8_t> buffer(3 * DISK_SECTOR_SIZE);
  // On a disk of 300 sectors, 297 is the last start from which 3 sectors still fit.
  ASSERT_TRUE(ReadDiskSectors(0x80, 297, 3, buffer));
  EXPECT_EQ(buffer[0], 297 & 0xFF);
  EXPECT_EQ(buffer.back(), 299 & 0xFF);

  std::vector<std::uint8_t> data(2 * DISK_SECTOR_SIZE, 0xAB);
  ASSERT_TRUE(WriteDiskSectors(0x80, 10, 2, data));
  // Starting at 9 brings in the sector before the written ones; its own fill byte shows that the
  // write did not begin too early.
  ASSERT_TRUE(ReadDiskSectors(0x80, 9, 3, buffer));
  EXPECT_EQ(buffer[0], 9);
  EXPECT_EQ(buffer[DISK_SECTOR_SIZE], 0xAB);
  EXPECT_EQ(buffer[3 * DISK_SECTOR_SIZE - 1], 0xAB);

  // All or nothing at the end of the disk.
  SetLastError(0);
  EXPECT_FALSE(ReadDiskSectors(0x80, 299, 2, buffer));
  EXPECT_EQ(GetLastError(), ERROR_SECTOR_NOT_FOUND);
  EXPECT_FALSE(WriteDiskSectors(0x80, 300, 1, data));
  EXPECT_EQ(GetLastError(), ERROR_SECTOR_NOT_FOUND);
  // This start plus 2 overflows to 1 in 64 bits, so a plain check of start + count against the
  // size would let it through.
  EXPECT_FALSE(ReadDiskSectors(0x80, ~std::uint64_t{0}, 2, buffer));     // no wrap-around
  EXPECT_THROW(ReadDiskSectors(0x80, 0, 4, buffer), std::out_of_range);  // buffer too small

  // Only completed transfers count: two reads of 3 sectors make 6, one write makes 1, and the
  // refused requests add nothing.
  DiskCounters c = GetDiskCounters(0x80);
  EXPECT_EQ(c.reads, 2u);
  EXPECT_EQ(c.sectorsRead, 6u);
  EXPECT_EQ(c.writes, 1u);
  ResetDiskCounters();
  EXPECT_EQ(GetDiskCounters(0x80).reads, 0u);
}

TEST_F(Disks, ReadOnlyDisksRefuseWrites) {
  Image("disk0.img", 10);
  std::filesystem::path locked = Image("locked.img", 10);
  // The description does not call this disk readonly, so that has to be found from the file's
  // permissions.
  std::filesystem::permissions(locked, std::filesystem::perms::owner_read);
  LoadMachine("[disks]\n0x80=disk0.img, readonly\n0x81=locked.img\n");
  std::vector<std::uint8_t> data(DISK_SECTOR_SIZE, 1);
  SetLastError(0);
  EXPECT_FALSE(WriteDiskSectors(0x80, 0, 1, data));
  EXPECT_EQ(GetLastError(), ERROR_WRITE_PROTECT);
  EXPECT_TRUE(ReadDiskSectors(0x80, 0, 1, data));
  // An image the user may not write is served read-only (root may write anything).
  EXPECT_EQ(GetDiskGeometry(0x81)->readOnly, ::geteuid() != 0);
  EXPECT_TRUE(ReadDiskSectors(0x81, 0, 1, data));
}

// An image cut short while the disk is open keeps its new size: the sectors
// that went are not there for reading or writing, the rest still are.
TEST_F(Disks, AnImageCutShortWhileOpenIsNeverGrown) {
  std::filesystem::path image = Image("disk0.img", 100);
  LoadMachine("[disks]\n0x80=disk0.img\n");
  ASSERT_EQ(GetDiskGeometry(0x80)->totalSectors, 100u);
  // The geometry call above has opened the disk, so the file shrinks underneath it and sectors 40
  // to 99 are gone.
  std::filesystem::resize_file(image, 40 * DISK_SECTOR_SIZE);
  std::vector<std::uint8_t> two(2 * DISK_SECTOR_SIZE, 0xCD);
  struct Case {
    const char* what;
    bool write;
    std::uint64_t lba;
    std::uint32_t count;
    bool ok;
  };
  // Sector 39 is now the last one. Two sectors from 39 would need sector 40, so the request fails
  // as a whole, while two from 38 just fit.
  const Case cases[] = {
      {"write past the new end", true, 60, 1, false},  {"write across the new end", true, 39, 2, false},
      {"read past the new end", false, 60, 1, false},  {"read across the new end", false, 39, 2, false},
      {"write before the new end", true, 38, 2, true}, {"read before the new end", false, 38, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetLastError(0);
    bool ok = c.write ? WriteDiskSectors(0x80, c.lba, c.count, two) : ReadDiskSectors(0x80, c.lba, c.count, two);
    EXPECT_EQ(ok, c.ok);
    if (!c.ok) {
      EXPECT_EQ(GetLastError(), ERROR_SECTOR_NOT_FOUND);
    }
    // Writing past the end of an ordinary file extends it, so the size is checked after each case,
    // whether refused or not.
    EXPECT_EQ(std::filesystem::file_size(image), 40u * DISK_SECTOR_SIZE);
  }
}

TEST_F(Disks, ANewMachineOpensItsOwnDisks) {
  Image("a.img", 10);
  Image("b.img", 20);
  LoadMachine("[disks]\n0x80=a.img\n");
  EXPECT_EQ(GetDiskGeometry(0x80)->totalSectors, 10u);
  // Gives the same drive number another image; 20 sectors instead of 10 show that the image of the
  // first machine is no longer used.
  LoadMachine("[disks]\n0x80=b.img\n");
  EXPECT_EQ(GetDiskGeometry(0x80)->totalSectors, 20u);
}

TEST_F(Disks, PartitionDriveLetters) {
  Image("disk0.img", 200);
  // The start sector may be decimal or hexadecimal, so E begins at 128. F names disk 0x81, which
  // this machine does not have, and its letter is still found.
  LoadMachine("[disks]\n0x80=disk0.img\n[drives]\nD=partition:0x80:63\nE=partition:0x80:0x80\nF=partition:0x81:63\n");
  EXPECT_EQ(DriveLetterOfPartition(0x80, 63), 'D');
  EXPECT_EQ(DriveLetterOfPartition(0x80, 128), 'E');
  EXPECT_EQ(DriveLetterOfPartition(0x81, 63), 'F');
  EXPECT_FALSE(DriveLetterOfPartition(0x80, 64));
  auto d = PartitionOfDriveLetter('d');
  ASSERT_TRUE(d);
  EXPECT_EQ(d->biosDrive, 0x80u);
  EXPECT_EQ(d->startLba, 63u);

  std::vector<std::uint8_t> buffer(DISK_SECTOR_SIZE);
  // Volume sectors count from the start of the partition, so sector 2 of D is disk sector 63 + 2 =
  // 65, which holds the byte 65.
  ASSERT_TRUE(ReadVolumeSectors('D', 2, 1, buffer));
  EXPECT_EQ(buffer[0], 65);
  std::vector<std::uint8_t> data(DISK_SECTOR_SIZE, 0xCD);
  ASSERT_TRUE(WriteVolumeSectors('E', 0, 1, data));
  ASSERT_TRUE(ReadDiskSectors(0x80, 128, 1, buffer));
  EXPECT_EQ(buffer[0], 0xCD);
  SetLastError(0);
  EXPECT_FALSE(ReadVolumeSectors('G', 0, 1, buffer));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_DRIVE);
}

}  // namespace
}  // namespace platform
