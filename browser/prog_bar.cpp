/*
 * Creates the progress control, words the message for a failed creation and passes progress on.
 * The control is looked up through its site on each update, so no pointer to it is kept here.
 */
#include "prog_bar.h"

#include "platform/ui/activex_host.h"
#include "platform/com/currency.h"

namespace zefa {

using namespace platform::com;

ComPtr<PropertyBag> ProgBarDescription() {
  return PropertyBag::FromText(
      "_extentx = 2990\n"
      "_extenty = 397\n"
      "captionleft = \"\"\n"
      "captionright = \"\"\n"
      "captionunit = \"%\"\n"
      "font = Font(\"MS Sans Serif\", 8.25)\n"
      "forecolor = 0\n");
}

HRESULT CreateProgBar(platform::ui::ActiveXSite& site) {
  // This local reference keeps the bag alive during Attach, which receives a plain pointer.
  ComPtr<PropertyBag> bag = ProgBarDescription();
  return ActiveXHost::Attach(site, bag.get(), nullptr);
}

std::string ProgBarFailureMessage(HRESULT hr, std::string_view programFolder) {
  // The module name brings its own backslash, so the folder is expected without one at its end.
  const std::string module = std::string(programFolder) + std::string(kProgBarModule);
  // With these two codes the class was not found by its name, so the text advises registering the
  // module; other errors are described as they are.
  if (hr == CO_E_CLASSSTRING || hr == REGDB_E_CLASSNOTREG) {
    return "Zefa shows no page-loading progress: the progress bar \"" + std::string(kProgBarProgId) +
           "\" is not registered on this computer.\n\nRegister \"" + module + "\" and start Zefa again.";
  }
  return "Zefa shows no page-loading progress: the progress bar \"" + std::string(kProgBarProgId) +
         "\" cannot be created from \"" + module + "\".\n\n" + DescribeHresult(hr);
}

void SetProgBarProgress(platform::ui::ActiveXSite& site, std::int32_t progress, std::int32_t maximum) {
  ActiveXHost* host = ActiveXHost::Of(site);
  if (host == nullptr) return;
  // Every 32-bit number is a CURRENCY; the control keeps its range rules.
  PutProperty(host->Object(), DISPID_ProgBar_MaxValue,
              Variant::Cy(Currency::FromCount(std::int64_t{maximum} * kCurrencyScale)));
  // CURRENCY counts ten-thousandths, so 50 is passed as 500000. Widening to 64 bits before
  // multiplying keeps large values from overflowing.
  PutProperty(host->Object(), DISPID_ProgBar_Value,
              Variant::Cy(Currency::FromCount(std::int64_t{progress} * kCurrencyScale)));
}

}  // namespace zefa
