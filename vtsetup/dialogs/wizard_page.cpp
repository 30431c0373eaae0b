/*
 * Builds the templates of the wizard's pages and links each page to the sheet it belongs to. The
 * list template is put together by the general one, so size and caption are set in one place. A
 * page learns whether it is the chosen branch or the start by comparing its own address with the
 * pointers the wizard holds, and its button changes go straight to the sheet.
 */
#include "wizard_page.h"

#include <utility>

#include "setup_resources.h"

namespace vtsetup {

namespace ui = platform::ui;
using ui::ControlKind;
using ui::ControlSpec;
using ui::Event;
using ui::EventArgs;

ui::WindowSpec WizardPageSpec(std::string name, int templateId, std::vector<ControlSpec> controls) {
  ui::WindowSpec spec;
  spec.kind = ui::WindowKind::Page;
  spec.name = std::move(name);
  spec.templateId = templateId;
  spec.caption = "Vantor Wizard";
  spec.clientSize = {276, 140};
  spec.controls = std::move(controls);
  return spec;
}

ui::WindowSpec WizardListPageSpec(std::string name, int templateId, const char* text, const char* label, int listId) {
  return WizardPageSpec(
      std::move(name), templateId,
      {WizardText(text, {7, 7, 262, 8}),
       WizardText(label, {7, 21, 262, 8}),
       {.kind = ControlKind::ListView, .id = listId, .rect = {7, 31, 262, 102}, .style = WIZARD_LIST_STYLE}});
}

ControlSpec WizardText(const char* caption, ui::Rect rect, int id) {
  return {.kind = ControlKind::Label, .id = id, .caption = caption, .rect = rect};
}

// The suffix is taken only from split items. For other methods it stays two zero bytes, so it
// cannot make two of them differ.
ItemIdentity IdentityOf(const OSDB_ENTRY_EX& item) {
  return {item.drive,  item.start,  item.offset,
          item.Slot(), item.method, item.method == METHOD_SPLIT ? item.SplitSuffix() : std::array<char, 2>{}};
}

CWizardPage::CWizardPage(ui::WindowSpec spec, CWizardBase& wizard) : ui::Page(std::move(spec)), wizard_(wizard) {}

bool CWizardPage::IsBranch() const { return wizard_.m_pBranchPage == this; }
bool CWizardPage::IsStartPage() const { return wizard_.m_pStartPage == this; }
void CWizardPage::SetButtons(unsigned flags) { wizard_.SetWizardButtons(flags); }
void CWizardPage::Press(int button) { wizard_.PressButton(button); }
bool CWizardPage::NextEnabled() const { return wizard_.NextEnabled(); }

// The page shown is compared when the event arrives, not when the handler is registered, so a
// selection made while a hidden page is filled leaves the sheet's buttons alone.
void CWizardPage::WhileShown(Event e, int control, std::function<void()> h) {
  On(e, control, [this, h](EventArgs&) {
    if (wizard_.ActivePage() == this) h();
  });
}

void CWizardPage::ShowError(int stringId) {
  ui::MessageBox(this, LoadStringResource(stringId), LoadStringResource(IDS_CAPTION), ui::MB_OK | ui::MB_ICONERROR);
}

}  // namespace vtsetup
