/*
 * Defines the shared configuration lists; the zeroed ends make every list start empty.
 */
#include "config_record.h"

namespace vtsetup {

std::array<std::array<OSDB_ENTRY_EX, MAX_CONFIGS_PER_DRIVE>, BIOS_DRIVE_COUNT> g_Configs;
std::array<std::size_t, BIOS_DRIVE_COUNT> g_ConfigEnd{};

}  // namespace vtsetup
