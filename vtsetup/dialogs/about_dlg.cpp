/*
 * Builds the about box as a template filled from the settings and turns some of its labels into
 * hyperlinks. The constructor makes the window from that template and hooks its load event; the
 * links are attached in that handler, which finds the labels by their ids. The link objects belong
 * to the dialog object, which therefore has to outlive the modal run.
 */
#include "about_dlg.h"
#include "dialog_buttons.h"

namespace vtsetup {

namespace ui = platform::ui;
using ui::ControlKind;

namespace {
// Shared by the labels that the code does not look up again, so they need no id of their own.
constexpr int kStatic = -1;
constexpr const char* kMailto = "mailto:";
}  // namespace

ui::WindowSpec AboutDialogSpec(const AboutBoxSettings& s) {
  ui::WindowSpec spec;
  spec.kind = ui::WindowKind::Dialog;
  spec.name = "CAboutDlg";
  spec.templateId = IDD_ABOUT;
  spec.caption = "About Velmora Vantor";
  spec.clientSize = {235, 130};
  spec.controls = {
      {.kind = ControlKind::Label,
       .id = kStatic,
       .caption = s.product + "\n" + s.notice + "\n" + s.version,
       .rect = {7, 7, 165, 30}},
      {.kind = ControlKind::Label, .id = kStatic, .caption = "Sales:", .rect = {7, 45, 55, 8}},
      {.kind = ControlKind::Label, .id = kStatic, .caption = s.salesPhone, .rect = {65, 45, 120, 8}},
      {.kind = ControlKind::Label, .id = kStatic, .caption = "Support:", .rect = {7, 57, 55, 8}},
      {.kind = ControlKind::Label, .id = kStatic, .caption = s.supportPhone, .rect = {65, 57, 120, 8}},
      {.kind = ControlKind::Label, .id = kStatic, .caption = "Info E-mail:", .rect = {7, 69, 55, 8}},
      {.kind = ControlKind::Label, .id = IDC_ABOUT_INFO_EMAIL, .caption = s.infoEmail, .rect = {65, 69, 120, 8}},
      {.kind = ControlKind::Label, .id = kStatic, .caption = "Support E-mail:", .rect = {7, 81, 55, 8}},
      {.kind = ControlKind::Label, .id = IDC_ABOUT_SUPPORT_EMAIL, .caption = s.supportEmail, .rect = {65, 81, 120, 8}},
      {.kind = ControlKind::Label, .id = kStatic, .caption = "Home page:", .rect = {7, 93, 55, 8}},
      {.kind = ControlKind::Label, .id = IDC_ABOUT_HOME_PAGE, .caption = s.homePage, .rect = {65, 93, 160, 8}},
      OkButton({178, 7, 50, 14}),
  };
  return spec;
}

CAboutDlg::CAboutDlg(ui::Window* owner, const AboutBoxSettings& settings) : wnd_(AboutDialogSpec(settings)) {
  wnd_.SetOwner(owner);
  wnd_.On(ui::Event::Load, [this](ui::EventArgs&) { OnInitDialog(); });
}

CAboutDlg::~CAboutDlg() = default;

bool CAboutDlg::OnInitDialog() {
  // The home page's link is its text; the e-mail addresses are mailed to.
  constexpr int kOwnText[] = {IDC_ABOUT_HOME_PAGE, IDC_ABOUT_LINK_1053};
  constexpr int kMail[] = {IDC_ABOUT_INFO_EMAIL, IDC_ABOUT_SUPPORT_EMAIL, IDC_ABOUT_LINK_1054};
  // The index runs on through both loops: two ids take elements 0 and 1, three take 2 to 4, which
  // together must not exceed the size of m_Links.
  std::size_t i = 0;
  for (int id : kOwnText) m_Links[i++].Attach(wnd_, id);
  for (int id : kMail) {
    CUrlStatic& link = m_Links[i++];
    // The link target is made from the label's own text, so an address changed in the settings
    // changes the target too; where no control has the id, m_strUrl is left as it was.
    if (ui::Control* c = wnd_.Find(id)) link.m_strUrl = kMailto + c->Text();
    link.Attach(wnd_, id);
  }
  return true;
}

}  // namespace vtsetup
