#pragma once
// A disk-access library inside the test program whose BIOS drives are disk
// images in memory, with faults a test can place on single sectors: a write
// that fails, a write the drive loses although it reports success, a read
// that fails. Every transfer is recorded.

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "disk_image_builder.h"

namespace vtsetup::testing {

struct Transfer {
  unsigned drive;
  bool write;
  std::uint32_t lba;
  std::uint32_t count;
  bool operator==(const Transfer&) const = default;
};

class MemoryDisks {
 public:
  // Loads the library over these disks (NT 5.1 machine in `folder`).
  explicit MemoryDisks(const std::filesystem::path& folder);
  ~MemoryDisks();
  MemoryDisks(const MemoryDisks&) = delete;
  MemoryDisks& operator=(const MemoryDisks&) = delete;

  // BIOS drive index 0-3.
  fixtures::DiskImage& Add(int d, std::uint64_t sectors = 20000, unsigned sectorsPerTrack = 63);
  fixtures::DiskImage& Disk(int d) { return disks_.at(d).image; }
  std::array<std::uint8_t, 512> Sector(int d, std::uint32_t lba) const { return disks_.at(d).image.ReadSector(lba); }

  void FailWrite(int d, std::uint32_t lba) { failWrite_.insert({d, lba}); }
  // A write-protected disk: its geometry says so and every write fails (as
  // the library reports a protected image), before anything is written.
  void SetReadOnly(int d) { readOnly_.insert(d); }
  // The disk ends at `sectors` from now on, as an image file cut short while
  // the program runs; its geometry keeps what the library reported at first.
  // Transfers past the new end fail and change nothing.
  void Shrink(int d, std::uint64_t sectors) { end_[d] = sectors; }
  void LoseWrite(int d, std::uint32_t lba) { loseWrite_.insert({d, lba}); }
  void FailRead(int d, std::uint32_t lba) { failRead_.insert({d, lba}); }
  void ClearFaults() {
    failWrite_.clear();
    loseWrite_.clear();
    failRead_.clear();
    readOnly_.clear();
    end_.clear();
  }

  const std::vector<Transfer>& Transfers() const { return transfers_; }
  // The sectors written to drive d, in order, one entry per sector.
  std::vector<std::uint32_t> WrittenSectors(int d) const;
  void ClearTransfers() { transfers_.clear(); }

  // Library side.
  int Parameters(unsigned drive, std::uint8_t* geometry);
  int Transact(std::uint32_t mode, unsigned drive, std::uint32_t lba, std::uint32_t count, std::uint8_t* buffer);

 private:
  struct Drive {
    fixtures::DiskImage image;
    unsigned sectorsPerTrack;
  };
  std::map<int, Drive> disks_;
  std::set<std::pair<int, std::uint32_t>> failWrite_, loseWrite_, failRead_;
  std::set<int> readOnly_;
  std::map<int, std::uint64_t> end_;
  std::vector<Transfer> transfers_;
};

}  // namespace vtsetup::testing
