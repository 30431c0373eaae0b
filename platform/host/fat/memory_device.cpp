/*
 * Keeps a sector device in memory, storing only the sectors that were given or written. The
 * leading part lies in one contiguous buffer, fixed in size by the constructor, and later sectors
 * go into a map when first written. Reads look in the buffer, then in the map, and take a sector
 * found in neither as zeros, so a short medium can stand for a large device. Requests pass the
 * range check before any data moves.
 */
#include "platform/fat/memory_device.h"

#include <algorithm>
#include <cstring>

#include "platform/core/error.h"

namespace platform {

MemorySectorDevice::MemorySectorDevice(std::vector<std::uint8_t> medium, std::uint64_t sectors, bool writable)
    : medium_(std::move(medium)), sectors_(sectors), writable_(writable) {
  // Rounds up to whole sectors, then cuts to the device's size: 700 bytes on a larger device
  // become 2 sectors, 1024 bytes, with the tail zeroed. ReadSector and WriteSectors rely on this
  // whole-sector length.
  std::uint64_t held = std::min<std::uint64_t>((medium_.size() + kSectorSize - 1) / kSectorSize, sectors_);
  medium_.resize(static_cast<std::size_t>(held * kSectorSize), 0);
}

bool MemorySectorDevice::CheckRange(std::uint64_t first, std::size_t bytes) const {
  if (bytes % kSectorSize != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  // Written as a subtraction so that a huge first sector cannot wrap the sum.
  if (first > sectors_ || bytes / kSectorSize > sectors_ - first) {
    SetLastError(ERROR_SECTOR_NOT_FOUND);
    return false;
  }
  return true;
}

void MemorySectorDevice::ReadSector(std::uint64_t sector, std::uint8_t* out) const {
  if (sector < medium_.size() / kSectorSize) {
    std::memcpy(out, medium_.data() + sector * kSectorSize, kSectorSize);
  } else if (auto it = beyond_.find(sector); it != beyond_.end()) {
    std::memcpy(out, it->second.data(), kSectorSize);
  } else {
    std::memset(out, 0, kSectorSize);
  }
}

bool MemorySectorDevice::ReadSectors(std::uint64_t first, Bytes buffer) {
  if (!CheckRange(first, buffer.size())) return false;
  for (std::size_t i = 0; i < buffer.size() / kSectorSize; ++i) ReadSector(first + i, buffer.data() + i * kSectorSize);
  return true;
}

bool MemorySectorDevice::WriteSectors(std::uint64_t first, ConstBytes data) {
  if (!writable_) {
    SetLastError(ERROR_WRITE_PROTECT);
    return false;
  }
  if (!CheckRange(first, data.size())) return false;
  for (std::size_t i = 0; i < data.size() / kSectorSize; ++i) {
    std::uint64_t sector = first + i;
    const std::uint8_t* in = data.data() + i * kSectorSize;
    // The buffer never grows: a write just past it makes a map entry, even when the sector is
    // adjacent.
    if (sector < medium_.size() / kSectorSize)
      std::memcpy(medium_.data() + sector * kSectorSize, in, kSectorSize);
    else
      beyond_[sector].assign(in, in + kSectorSize);
  }
  return true;
}

std::vector<std::uint8_t> MemorySectorDevice::Contents(std::uint64_t sectors) const {
  // Asking for more than the device has yields the whole device, so the result may be shorter than
  // requested.
  sectors = std::min(sectors, sectors_);
  std::vector<std::uint8_t> out(static_cast<std::size_t>(sectors * kSectorSize));
  for (std::uint64_t s = 0; s < sectors; ++s) ReadSector(s, out.data() + s * kSectorSize);
  return out;
}

}  // namespace platform
