#pragma once
// The script commands that work on one configuration: /CR makes a new
// boot-menu item as a copy of a configuration, /M changes one, /DL deletes a
// stored one. Each selects exactly one configuration by drive, partition,
// system kind and name; a failure raises ScriptCommandError with the record.

#include <optional>

#include "config_record.h"
#include "script_error.h"
#include "script_parser.h"

namespace vtsetup {

// The one configuration of the merged lists that the selection names; none
// when no configuration or more than one fits.
std::optional<OSDB_ENTRY_EX> SelectConfiguration(std::uint32_t flags, std::uint8_t drive, std::uint8_t number,
                                                 std::uint8_t kind, const ScriptName& eName, bool storedOnly);

void ExecuteCr(EXECUTE_CR& r);
void ExecuteM(EXECUTE_M& r);
void ExecuteDl(EXECUTE_DL& r);

}  // namespace vtsetup
