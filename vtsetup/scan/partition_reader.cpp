/*
 * Checks a read that counts sectors from a partition's start, turns it into a disk address and
 * passes it to ReadSectors.
 */
#include "partition_reader.h"

#include "partition_scan.h"
#include "vantor_area.h"

namespace vtsetup {

namespace {

constexpr std::uint64_t k32Bits = std::uint64_t{1} << 32;

}  // namespace

PartitionReader PartitionReader::Of(int drive, const PARTITION_ENTRY& record) {
  return {drive, record.entry.start, record.entry.size};
}

bool PartitionReader::Read(std::uint64_t sector, std::uint32_t count, platform::Bytes buffer) const {
  if (count == 0 || count > 0xFFFF || sector + count > size) return false;
  // The sum may equal 2^32: such a read ends at sector 0xFFFFFFFF, the last one a 32-bit address
  // can name.
  if (std::uint64_t{start} + sector + count > k32Bits) return false;
  if (buffer.size() < std::size_t{count} * SECTOR_SIZE) return false;
  return ReadSectors(drive, static_cast<std::uint32_t>(start + sector), static_cast<std::uint16_t>(count), buffer);
}

}  // namespace vtsetup
