#include "frm_about.h"

namespace fillmeter {

platform::com::HRESULT ShowFrmAbout() { return platform::com::E_NOTIMPL; }

}  // namespace fillmeter
