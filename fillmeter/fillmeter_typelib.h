#pragma once
// The type library the module carries: what a host's property browser shows of
// the control (names, dispatch ids, types and help strings of every member).

#include "platform/com/typelib.h"

namespace fillmeter {

const platform::com::TypeLibrary& FillmeterTypeLibrary();

}  // namespace fillmeter
