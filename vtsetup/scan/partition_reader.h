#pragma once
// Reads sectors of one partition, counted from its start, through the scan's
// read path. A read that would run past the partition's end is refused
// without touching the disk, so that a damaged field can neither read another
// partition nor make a read fail.

#include <cstdint>

#include "partition_records.h"
#include "platform/core/bytes.h"

namespace vtsetup {

struct PartitionReader {
  int drive = 0;
  std::uint32_t start = 0;
  std::uint32_t size = 0;
  bool Read(std::uint64_t sector, std::uint32_t count, platform::Bytes buffer) const;
  static PartitionReader Of(int drive, const PARTITION_ENTRY& record);
};

}  // namespace vtsetup
