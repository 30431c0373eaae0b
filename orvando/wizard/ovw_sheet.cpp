/*
 * Assembles the wizard's pages, keeps the builder in step with the chosen product, and shows the
 * copy and format dialogs that a build asks for. From constructor to destructor the sheet is
 * registered both as the current wizard and as the build's dialog provider, and the destructor
 * puts the earlier provider back. SelectProduct ties the parts together: it makes the builder,
 * decides where the Info page leads and sets the title prefix.
 */
#include "ovw_sheet.h"

#include "build/builder.h"
#include "build/builder_factory.h"
#include "build/file_utils.h"
#include "build/messages.h"
#include "copy_dialog.h"
#include "platform/shell.h"
#include "platform/ui/shell_format.h"
#include "platform/ui/backend.h"

namespace orvando {

namespace ui = platform::ui;

namespace {

// The build speaks the format function's own presets.
static_assert(kFormatOptionFull == platform::SHFMT_OPT_FULL && kFormatOptionSystemOnly == platform::SHFMT_OPT_SYSONLY);

constexpr int kAboutCommand = 16;
constexpr int kIconResource = 128;

ui::WindowSpec SheetSpec() {
  ui::WindowSpec spec{.kind = ui::WindowKind::Wizard,
                      .name = "COvwSheet",
                      .caption = std::string(LoadString(IDS_APP_TITLE))};
  // The sheet gets the system menu and the minimise box when its window is made.
  spec.minimizeBox = true;
  spec.icon = ui::Image{.resource = kIconResource};
  return spec;
}

}  // namespace

COvwSheet::COvwSheet(int startPage, int commandLineBuild) : CWizardSheet(SheetSpec(), commandLineBuild) {
  Object = this;
  m_pOtherBuildDialogs = SetBuildDialogs(this);
  // startPage is a position in this list, so the Initial page must stay first and the Info page
  // second.
  for (ui::Page* page : std::initializer_list<ui::Page*>{
           &m_InitialPage, &m_InfoPage, &m_AuxiliaryPage, &m_ConfigurationOptionPage, &m_DataBaseExtractionPage,
           &m_DiskettePreparationPage, &m_NetworkSetupPage, &m_NicDriverSetupPage, &m_NicTypeSelectionPage,
           &m_SettingsVerificationPage, &m_SteelDosPage, &m_UserSelectedDriverSetupPage})
    AddPage(*page);
  SetActivePage(startPage);
  On(ui::Event::Load, [this](ui::EventArgs&) { OnInitDialog(); });
  OnCommand(ui::IDHELP, [this] { OnHelp(); });
}

COvwSheet::~COvwSheet() {
  SetBuildDialogs(m_pOtherBuildDialogs);
  if (Object == this) Object = nullptr;
}

int COvwSheet::ShowCopy(std::string_view source, std::string_view destination, CIniFile* list) {
  return CProgressDialog(source, destination, list, m_TitlePrefix).DoModal();
}

bool COvwSheet::ShowFormat(int drive, unsigned options) {
  // The window the build runs from owns the dialog.
  std::uint32_t result = platform::SHFormatDrive(ui::ActiveModalWindow(), static_cast<unsigned>(drive),
                                                 platform::SHFMT_ID_DEFAULT, options);
  // The shell's failure codes are the topmost unsigned values, with SHFMT_NOFORMAT the lowest of
  // them, so a result below it means the format was done.
  return result < platform::SHFMT_NOFORMAT;
}

void COvwSheet::OnInitDialog() {
  // The thread locale and the three-dimensional look are the system's own here.
  std::string about(LoadString(IDS_ABOUT_MENU));
  if (!about.empty()) {
    SystemMenu().Separator().Item(kAboutCommand, about);
    MenuChanged();
  }
}

void COvwSheet::OnHelp() {
  platform::shell::HelpResult result = platform::shell::OpenHelpFile(m_HelpFilePath);
  if (result != platform::shell::HelpResult::Opened)
    OvwMessageBox(platform::shell::HelpFailureText(result, m_HelpFilePath), ui::MB_OK | ui::MB_ICONEXCLAMATION);
}

// Returns 0 and changes nothing for a type outside the table, such as the -1 of a start without a
// product. Choosing the same type again keeps the existing builder with what was entered in it; a
// different type replaces it.
int COvwSheet::SelectProduct(int type) {
  if (type < 0 || type >= kProductCount) return 0;
  if (CFloppyBuilder::Object && CFloppyBuilder::Object->m_nType != type) {
    delete CFloppyBuilder::Object;
    CFloppyBuilder::Object = nullptr;
  }
  if (!CFloppyBuilder::Object) {
    CDirKeeper inProgram(g_ProgramFolder);
    CFloppyBuilder::Object = CreateBuilder(type);
  }
  const ProductRow& row = ProductTable[type];
  int next = row.pageAfterInfo;
  // A rescue disk takes the table's page only while its builder lacks DOS files; otherwise it goes
  // straight to the diskette page.
  if (type == kProductRescueDisk && !(CFloppyBuilder::Object && CFloppyBuilder::Object->m_bDosMissing))
    next = IDD_DISKETTE_PREPARATION;
  m_InfoPage.m_nNextPage = next;
  m_bGoingBack = 0;
  m_TitlePrefix = RemoveAmpersands(ProductButtonName(type));
  return 1;
}

}  // namespace orvando
