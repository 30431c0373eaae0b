#pragma once
// frmAbout: the control's about box, shown modally by AboutBox. It names the
// product and its version and offers one "Ok" button.

#include "platform/com/hresult.h"
#include "platform/ui/window.h"

namespace fillmeter {

platform::ui::WindowSpec FrmAboutSpec();

class FrmAbout {
 public:
  FrmAbout();
  platform::ui::Window& Form() { return form_; }
  // Where the load step placed the form, in twips (its outer top-left corner).
  int Left() const { return left_; }
  int Top() const { return top_; }

  void Form_Load();
  void Command1_Click();

 private:
  platform::ui::Window form_;
  int left_ = 0;
  int top_ = 0;
};

// The one text of the support line: the machine's setting
// HKEY_LOCAL_MACHINE\SOFTWARE\PrjFillmeter "SupportContact", else a default.
std::string SupportContact();

// Loads a new form, runs it modally over the caller and releases it when it
// closes. A host without a forms runtime gets E_FAIL.
platform::com::HRESULT ShowFrmAbout();

}  // namespace fillmeter
