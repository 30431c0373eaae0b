#pragma once
// VT Setup32's disk-access library inside the fuzz target: BIOS drives
// 0x80-0x83 are disk images in memory, served through the same exports the
// real library has, so that the drive blocks, the scan, the detection and the
// script run as they do on a machine.

#include <cstdint>
#include <map>

#include "disk_image_builder.h"

namespace fuzz {

class MemoryDiskLibrary {
 public:
  // Loads the library over no disks (on an NT 5.1 machine) the first time.
  static MemoryDiskLibrary& Instance();
  // Takes every disk away and forgets what the program read of them.
  void Clear();
  // BIOS drive index 0-3.
  vtsetup::fixtures::DiskImage& Add(int d, std::uint64_t sectors, unsigned sectorsPerTrack = 63);

  int Parameters(unsigned drive, std::uint8_t* geometry);
  int Transact(std::uint32_t mode, unsigned drive, std::uint32_t lba, std::uint32_t count, std::uint8_t* buffer);

 private:
  MemoryDiskLibrary();
  struct Drive {
    vtsetup::fixtures::DiskImage image;
    unsigned sectorsPerTrack;
  };
  std::map<int, Drive> disks_;
};

}  // namespace fuzz
