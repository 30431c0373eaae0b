#pragma once
// A sector device whose medium is bytes in memory, for code that must run the
// FAT volume without an image file (tests, fuzzing). It behaves as a short
// image file does: sectors past the bytes it was given read as zeros until
// they are written; transfers past SectorCount() fail with
// ERROR_SECTOR_NOT_FOUND and writes to a protected medium with
// ERROR_WRITE_PROTECT. Sectors written past the given bytes are kept apart,
// so a device may claim far more sectors than it holds in memory.

#include <cstdint>
#include <map>
#include <vector>

#include "platform/fat.h"

namespace platform {

class MemorySectorDevice final : public SectorDevice {
 public:
  MemorySectorDevice(std::vector<std::uint8_t> medium, std::uint64_t sectors, bool writable = true);

  std::uint64_t SectorCount() const override { return sectors_; }
  bool ReadSectors(std::uint64_t first, Bytes buffer) override;
  bool WriteSectors(std::uint64_t first, ConstBytes data) override;
  bool IsWriteProtected() const override { return !writable_; }

  // The medium's first `sectors` sectors as they are now.
  std::vector<std::uint8_t> Contents(std::uint64_t sectors) const;

 private:
  bool CheckRange(std::uint64_t first, std::size_t bytes) const;
  void ReadSector(std::uint64_t sector, std::uint8_t* out) const;

  std::vector<std::uint8_t> medium_;  // whole sectors
  std::map<std::uint64_t, std::vector<std::uint8_t>> beyond_;
  std::uint64_t sectors_;
  bool writable_;
};

}  // namespace platform
