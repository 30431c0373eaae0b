/*
 * Builds a page whose single control is a label with a fixed note, and narrows the wizard to its
 * Back button whenever the page becomes active.
 */
#include "pending_pages.h"

#include "ovw_sheet.h"

namespace orvando {

namespace ui = platform::ui;

namespace {
constexpr const char* kPendingNote =
    "The network settings of this product cannot be made with this version of Orvando yet.\n\nPress Back to choose "
    "another product.";
}  // namespace

CPendingPage::CPendingPage(std::string name, int id, std::string caption)
    : CMyPropertyPage(PageTemplate(std::move(name), id, std::move(caption),
                                   {{.kind = ui::ControlKind::Label, .id = 1095, .caption = kPendingNote,
                                     .rect = {95, 10, 200, 60}}})) {}

bool CPendingPage::OnSetActive() {
  // The buttons belong to the sheet and are shared by its pages, so they are set at each
  // activation.
  SetWizardButtons(ui::PSWIZB_BACK);
  return CMyPropertyPage::OnSetActive();
}

}  // namespace orvando
