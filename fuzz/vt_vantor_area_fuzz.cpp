// The Vantor area reader: the first track of a BIOS drive (master boot
// record with the loader's fields, the old record, the boot sector slots,
// settings with hide records, the menu) as another program or a damaged disk
// may have left it, read into the drive block, then merged with what the
// detection finds and written back, as the main window's start does. The input is the track
// (LBA 0-62).

#include <algorithm>

#include "config_merge.h"
#include "drive_block.h"
#include "fuzz_support.h"
#include "load_cleanup.h"
#include "vantor_area.h"
#include "vantor_install.h"
#include "vt_memory_disks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& library = fuzz::MemoryDiskLibrary::Instance();
  library.Clear();
  auto& disk = library.Add(0, 40000);
  std::size_t track = std::min<std::size_t>(size, 63 * 512);
  for (std::size_t lba = 0; lba * 512 < track; ++lba) {
    std::size_t n = std::min<std::size_t>(512, track - lba * 512);
    std::array<std::uint8_t, 512> sector{};
    std::copy(data + lba * 512, data + lba * 512 + n, sector.begin());
    disk.WriteBytes(lba, sector);
  }
  // The start-up steps of the main window, in their order; the write goes
  // to the memory disk, and only where the area may be written.
  vtsetup::CDriveBlockUser reader;
  vtsetup::RebuildConfigurations();
  vtsetup::RestoreAllConfigurations();
  vtsetup::CleanupOnLoad();
  vtsetup::WriteConfiguration();
  return 0;
}
