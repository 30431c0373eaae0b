/*
 * Answers two questions about a failed command's record: its code, whatever its type, and whether
 * to stay silent.
 */
#include "script_error.h"

namespace vtsetup {

std::uint32_t ScriptCommandError::Code() const {
  return std::visit([](const auto& r) { return r.code; }, record_);
}

bool ScriptCommandError::IsSilent() const {
  const EXECUTE_VT* vt = std::get_if<EXECUTE_VT>(&record_);
  return vt && (vt->flags & VT_QUERY) && (vt->code == SCRIPT_NOT_INSTALLED || vt->code == SCRIPT_INSTALLED);
}

}  // namespace vtsetup
