#include "ovw_sheet.h"

#include <algorithm>

#include "build/builder.h"
#include "build/builder_factory.h"
#include "build/file_utils.h"
#include "build/ini_file.h"
#include "build/messages.h"
#include "copy_dialog.h"
#include "platform/core/path.h"
#include "platform/files.h"
#include "platform/shell.h"
#include "platform/shell_format.h"
#include "platform/ui/backend.h"

namespace orvando {

namespace ui = platform::ui;

const ProductRow ProductTable[kProductCount] = {
    {kProductVantor, 1007, IDS_PRODUCT_VANTOR, "Vantor", IDD_DISKETTE_PREPARATION},
    {kProductSectora, 1008, IDS_PRODUCT_SECTORA, "Sectora", IDD_DISKETTE_PREPARATION},
    {kProductRescueDisk, 1092, IDS_PRODUCT_RESCUE_DISK, "Sectora_RD", IDD_ACCEPT_DOS_FILES},
    {kProductImagingStandalone, 1006, IDS_PRODUCT_IMAGING_STANDALONE, "IMStandalone", IDD_AUXILIARY_MEDIA},
    {kProductImagingMaster, 1004, IDS_PRODUCT_IMAGING_MASTER, "IMMaster", IDD_CONFIGURATION_OPTION},
    {kProductImagingSlave, 1005, IDS_PRODUCT_IMAGING_SLAVE, "IMSlave", IDD_CONFIGURATION_OPTION},
};

COvwSheet* COvwSheet::Object = nullptr;

namespace {

// The build speaks the format function's own presets.
static_assert(kFormatOptionFull == platform::SHFMT_OPT_FULL && kFormatOptionSystemOnly == platform::SHFMT_OPT_SYSONLY);

constexpr int kAboutCommand = 16;
constexpr int kIconResource = 128;

ui::WindowSpec SheetSpec() {
  ui::WindowSpec spec{.kind = ui::WindowKind::Wizard, .name = "COvwSheet", .caption = std::string(LoadString(IDS_APP_TITLE))};
  // The sheet gets the system menu and the minimise box when its window is made.
  spec.minimizeBox = true;
  spec.icon = ui::Image{.resource = kIconResource};
  return spec;
}

const char* kInstallIni = "..\\install.ini";

}  // namespace

std::string RemoveAmpersands(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != '&') out += c;
  return out;
}

std::string ProductButtonName(int type) {
  if (type < 0 || type >= kProductCount) return {};
  CDirKeeper inProgram(g_ProgramFolder);
  CIniFile install(kInstallIni, "IniPageButtonNames", false);
  std::string name = install.GetString(ProductTable[type].key);
  return name.empty() ? std::string(LoadString(ProductTable[type].caption)) : name;
}

COvwSheet::COvwSheet(int startPage, int commandLineBuild) : ui::PropertySheet(SheetSpec(), true), m_nBuild(commandLineBuild) {
  Object = this;
  m_pOtherBuildDialogs = SetBuildDialogs(this);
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

int COvwSheet::CheckInstalledProducts() {
  m_nInstalled = 0;
  CDirKeeper inProgram(g_ProgramFolder);
  CIniFile install(kInstallIni, "Installation", false);
  for (const ProductRow& row : ProductTable) {
    m_bInstalled[row.type] = 0;
    std::string makeIni = CFloppyBuilder::GetProductFolder(row.type) + "\\make.ini";
    if (platform::EqualsNoCase(install.GetString(row.key), "installed") && platform::FileExists(makeIni)) {
      m_bInstalled[row.type] = 1;
      ++m_nInstalled;
    }
  }
  return m_nInstalled;
}

bool COvwSheet::IsInstalled(int type) const { return type >= 0 && type < kProductCount && m_bInstalled[type] != 0; }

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
  if (type == kProductRescueDisk && !(CFloppyBuilder::Object && CFloppyBuilder::Object->m_bDosMissing))
    next = IDD_DISKETTE_PREPARATION;
  m_InfoPage.m_nNextPage = next;
  m_bGoingBack = 0;
  m_TitlePrefix = RemoveAmpersands(ProductButtonName(type));
  return 1;
}

void COvwSheet::PushHistory(int pageId) {
  if (m_nHistory < 0) m_nHistory = 0;
  if (m_nHistory >= kHistorySize) {
    std::copy(m_History + 1, m_History + kHistorySize, m_History);
    m_nHistory = kHistorySize - 1;
  }
  m_History[m_nHistory++] = pageId;
}

}  // namespace orvando
