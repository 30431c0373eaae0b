#pragma once
// frmAbout: the control's about box, shown modally by AboutBox.

#include "platform/com/hresult.h"

namespace fillmeter {

// Loads a new form, runs it modally and releases it when it closes.
platform::com::HRESULT ShowFrmAbout();

}  // namespace fillmeter
