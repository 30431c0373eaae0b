/*
 * Supplies a loader that opens nothing and returns nullptr for every name.
 */
#include "disk_access.h"

namespace vtsetup {

std::unique_ptr<DiskModule> LoadDiskModuleFromProgramFolder(std::string_view) { return nullptr; }

}  // namespace vtsetup
