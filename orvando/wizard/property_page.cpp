/*
 * Routes a wizard page's load, activation, deactivation, Back, Next and Finish events to virtual
 * methods, so a derived page overrides just the steps it needs. Going forward through Next leaves
 * the page's id in the sheet's history, and OnWizardBack takes it out again. The sheet is reached
 * through CWizardSheet::Object, which is tested for null except in Sheet(), so that one needs a
 * live sheet.
 */
#include "property_page.h"

namespace orvando {

namespace ui = platform::ui;

ui::WindowSpec PageTemplate(std::string name, int id, std::string caption, std::vector<ui::ControlSpec> controls) {
  ui::WindowSpec spec{.kind = ui::WindowKind::Page,
                      .name = std::move(name),
                      .templateId = id,
                      .caption = std::move(caption),
                      .clientSize = {301, 159}};
  spec.font = ui::Font{.name = "MS Sans Serif", .points = 8};
  spec.controls.push_back({.kind = ui::ControlKind::StaticPicture,
                           .id = IDC_SIDE_PICTURE,
                           .rect = {0, 0, 87, 159},
                           .style = ui::style::kNoTabStop});
  for (auto& c : controls) spec.controls.push_back(std::move(c));
  return spec;
}

// The handlers capture this and call the virtual methods, so the page must stay at its address
// while they are registered.
CMyPropertyPage::CMyPropertyPage(ui::WindowSpec spec) : ui::Page(std::move(spec)) {
  On(ui::Event::Load, [this](ui::EventArgs&) { OnInitDialog(); });
  ui::Page::OnSetActive([this] { return OnSetActive(); });
  ui::Page::OnKillActive([this] { return OnKillActive(); });
  ui::Page::OnWizardNext([this] { return OnWizardNext(); });
  ui::Page::OnWizardBack([this] { return OnWizardBack(); });
  ui::Page::OnWizardFinish([this] { return OnWizardFinish(); });
}

CWizardSheet& CMyPropertyPage::Sheet() { return *CWizardSheet::Object; }

void CMyPropertyPage::SetWizardButtons(unsigned flags) {
  if (CWizardSheet::Object) CWizardSheet::Object->SetWizardButtons(flags);
}

void CMyPropertyPage::OnInitDialog() {
  UpdateData(false);
  m_Caption = Caption();
  if (m_Bitmap.LoadResource(IDB_SIDE_PICTURE)) m_Bitmap.SubclassDlgItem(IDC_SIDE_PICTURE, *this);
}

// The pages share the sheet's one caption, so it is rebuilt at each activation.
bool CMyPropertyPage::OnSetActive() {
  if (CWizardSheet::Object) CWizardSheet::Object->SetCaption(CWizardSheet::Object->m_TitlePrefix + m_Caption);
  return true;
}

bool CMyPropertyPage::OnKillActive() { return true; }

int CMyPropertyPage::OnWizardBack() {
  CWizardSheet* sheet = CWizardSheet::Object;
  // An empty history has nowhere to go back to.
  if (!sheet || sheet->m_nHistory <= 0) return -1;
  sheet->m_bGoingBack = 1;
  // Lowered before the read: with 131 and 155 in the history the count goes from 2 to 1, and entry
  // 1, page 155, is returned.
  sheet->m_nHistory -= 1;
  return sheet->m_History[sheet->m_nHistory];
}

int CMyPropertyPage::Next(int nextPage) {
  if (CWizardSheet* sheet = CWizardSheet::Object) {
    sheet->PushHistory(TemplateId());
    sheet->m_bGoingBack = 0;
  }
  return nextPage;
}

}  // namespace orvando
