#pragma once
// Operating-system detection of one partition found by the scan.

#include "partition_scan.h"

namespace vtsetup {

// Reads and logs the partition's boot sector. Recognising the system on it
// (and setting the record's fsCode) is not built yet: every partition keeps
// fsCode 0 and gives no configuration.
void DetectPartitionOs(int d, PARTITION_ENTRY& record);

}  // namespace vtsetup
