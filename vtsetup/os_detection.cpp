/*
 * Reads one sector at the partition's absolute start and logs it; a failed read logs nothing here.
 */
#include "os_detection.h"

#include <array>

#include "scan_log.h"
#include "vantor_area.h"

namespace vtsetup {

void DetectPartitionOs(int d, PARTITION_ENTRY& record) {
  std::array<std::uint8_t, SECTOR_SIZE> bootSector{};
  if (!ReadSectors(d, record.entry.start, 1, bootSector)) return;
  LogBootSector(record.entry.start, bootSector, d, record.slot);
}

}  // namespace vtsetup
