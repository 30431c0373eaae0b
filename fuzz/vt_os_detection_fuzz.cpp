// Operating-system detection on one partition whose boot sector and file
// system (FAT12/16/32, NTFS, ext2) may be damaged or hostile. The first byte
// of the input picks the partition type; the rest is the partition's first
// sectors, which repeat up to its end.

#include <array>
#include <cstring>

#include "fuzz_support.h"
#include "os_detection.h"
#include "partition_scan.h"

namespace {

constexpr std::uint32_t kStart = 63;
constexpr std::uint32_t kSize = 2 * 1024 * 1024;  // 1 GB
constexpr std::array<std::uint8_t, 12> kTypes = {0x01, 0x04, 0x06, 0x07, 0x0B, 0x0C,
                                                 0x0E, 0x83, 0x16, 0x17, 0x1B, 0x1C};

std::string_view g_Partition;
std::array<std::uint8_t, 512> g_Mbr{};

bool Read(int d, std::uint32_t lba, std::uint16_t count, platform::Bytes buffer) {
  if (d != 0 || buffer.size() < std::size_t{count} * 512) return false;
  std::size_t sectors = g_Partition.size() / 512;
  for (std::uint16_t i = 0; i < count; ++i) {
    std::uint64_t at = std::uint64_t{lba} + i;
    std::uint8_t* out = buffer.data() + std::size_t{i} * 512;
    if (at == 0)
      std::memcpy(out, g_Mbr.data(), 512);
    else if (at < kStart || sectors == 0)
      std::memset(out, 0, 512);
    else
      std::memcpy(out, g_Partition.data() + ((at - kStart) % sectors) * 512, 512);
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 + 512) return 0;
  std::uint8_t type = kTypes[data[0] % kTypes.size()];
  g_Partition = fuzz::AsText(data + 1, (size - 1) - (size - 1) % 512);
  g_Mbr = {};
  vtsetup::PartitionTableEntry entry;
  entry.type = type;
  entry.start = kStart;
  entry.size = kSize;
  entry.Store(platform::Slice(platform::Bytes(g_Mbr), vtsetup::PARTITION_TABLE_OFFSET, 16));
  g_Mbr[510] = 0x55;
  g_Mbr[511] = 0xAA;
  static bool once = [] {
    vtsetup::SetSectorSource(Read);
    return true;
  }();
  (void)once;
  for (auto& list : vtsetup::g_Partitions) list.Clear();
  vtsetup::g_ConfigEnd = {};
  vtsetup::ScanDrive(0);

  // The classifier on the sector alone, as the boot-sector import uses it.
  std::array<char, vtsetup::VOLUME_LABEL_SIZE> label{};
  platform::ConstBytes boot(data + 1, 512);
  vtsetup::ClassifyBootSector(boot, label);
  vtsetup::TestOsByBootSector(nullptr, boot, label);
  return 0;
}
