#pragma once
// The seams' side of fault injection (platform/fault_injection.h): each seam
// asks before a step what to do with it. Without a session the answer is
// Proceed at the cost of one atomic load.

#include <cstdint>
#include <string_view>

#include "platform/fault_injection.h"

namespace platform::detail {

enum class FaultAction {
  Proceed,  // do the step
  Fail,     // fail it, doing nothing
  Short,    // write the first half (the seam rounds to its unit), then fail
  Lose,     // report success without doing it
};

FaultAction AtFaultPoint(faults::Seam seam, faults::Op op, std::string_view target, std::uint64_t offset,
                         std::uint64_t length, std::string_view other = {});
// Whether a session is open, for seams whose step description costs something to make.
bool FaultSessionOpen();

// For steps that are done whole or not at all: whether to do this one.
inline bool StepProceeds(faults::Seam seam, faults::Op op, std::string_view target, std::uint64_t offset = 0,
                         std::uint64_t length = 0, std::string_view other = {}) {
  return AtFaultPoint(seam, op, target, offset, length, other) == FaultAction::Proceed;
}

}  // namespace platform::detail
