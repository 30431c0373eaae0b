// The partition scan and the detection behind it over a disk whose every
// sector may be hostile: master boot record, extended chains (loops, links
// past the disk, swap chains) and the boot sectors and file systems of the
// partitions they name. The input is the disk's first sectors; every later
// sector repeats them, so that a link anywhere on a 2 TB disk finds data.

#include <algorithm>
#include <cstring>

#include "fuzz_support.h"
#include "os_detection.h"
#include "partition_scan.h"

namespace {

std::string_view g_Disk;

bool ReadRepeating(int d, std::uint32_t lba, std::uint16_t count, platform::Bytes buffer) {
  if (d != 0 || buffer.size() < std::size_t{count} * 512) return false;
  std::size_t sectors = g_Disk.size() / 512;
  for (std::uint16_t i = 0; i < count; ++i) {
    std::uint8_t* out = buffer.data() + std::size_t{i} * 512;
    if (sectors == 0) {
      std::memset(out, 0, 512);
    } else {
      std::size_t s = (std::size_t{lba} + i) % sectors;
      std::memcpy(out, g_Disk.data() + s * 512, 512);
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 512) return 0;
  g_Disk = fuzz::AsText(data, size - size % 512);
  static bool once = [] {
    vtsetup::SetSectorSource(ReadRepeating);
    return true;
  }();
  (void)once;
  for (auto& list : vtsetup::g_Partitions) list.Clear();
  vtsetup::g_ConfigEnd = {};
  vtsetup::g_KeepLiloItem = (data[0] & 1) != 0;
  vtsetup::ScanDrive(0);
  const auto& list = vtsetup::g_Partitions[0];
  fuzz::Check(list.Count() <= vtsetup::MAX_PARTITION_RECORDS, "more partition records than the list holds");
  fuzz::Check(vtsetup::g_ConfigEnd[0] <= vtsetup::MAX_CONFIGS_PER_DRIVE, "more configurations than a drive holds");
  list.ToArea();
  return 0;
}
