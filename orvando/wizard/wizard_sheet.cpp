/*
 * Works out which products are installed, gives their button names and keeps the page history.
 * ProductTable ties each product type to its button, caption, install.ini key and the page after
 * Info. Both functions that read install.ini look up their keys there, and enter the program
 * folder first because the file's path is relative. IsInstalled only reports flags, so
 * CheckInstalledProducts has to run before it.
 */
#include "wizard_sheet.h"

#include <algorithm>
#include <utility>

#include "build/builder.h"
#include "build/file_utils.h"
#include "build/ini_file.h"
#include "build/messages.h"
#include "platform/core/path.h"
#include "platform/files.h"

namespace orvando {

// The rows must stay in the order of the product types, because ProductButtonName uses the type as
// an index.
const ProductRow ProductTable[kProductCount] = {
    {kProductVantor, 1007, IDS_PRODUCT_VANTOR, "Vantor", IDD_DISKETTE_PREPARATION},
    {kProductSectora, 1008, IDS_PRODUCT_SECTORA, "Sectora", IDD_DISKETTE_PREPARATION},
    {kProductRescueDisk, 1092, IDS_PRODUCT_RESCUE_DISK, "Sectora_RD", IDD_ACCEPT_DOS_FILES},
    {kProductImagingStandalone, 1006, IDS_PRODUCT_IMAGING_STANDALONE, "IMStandalone", IDD_AUXILIARY_MEDIA},
    {kProductImagingMaster, 1004, IDS_PRODUCT_IMAGING_MASTER, "IMMaster", IDD_CONFIGURATION_OPTION},
    {kProductImagingSlave, 1005, IDS_PRODUCT_IMAGING_SLAVE, "IMSlave", IDD_CONFIGURATION_OPTION},
};

CWizardSheet* CWizardSheet::Object = nullptr;

namespace {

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

CWizardSheet::CWizardSheet(platform::ui::WindowSpec spec, int commandLineBuild)
    : platform::ui::PropertySheet(std::move(spec), true /* the Help button */), m_nBuild(commandLineBuild) {}

int CWizardSheet::CheckInstalledProducts() {
  m_nInstalled = 0;
  CDirKeeper inProgram(g_ProgramFolder);
  CIniFile install(kInstallIni, "Installation", false);
  for (const ProductRow& row : ProductTable) {
    // Cleared first, so a repeated check also notices a product that has gone.
    m_bInstalled[row.type] = 0;
    std::string makeIni = CFloppyBuilder::GetProductFolder(row.type) + "\\make.ini";
    if (platform::EqualsNoCase(install.GetString(row.key), "installed") && platform::FileExists(makeIni)) {
      m_bInstalled[row.type] = 1;
      ++m_nInstalled;
    }
  }
  return m_nInstalled;
}

bool CWizardSheet::IsInstalled(int type) const { return type >= 0 && type < kProductCount && m_bInstalled[type] != 0; }

void CWizardSheet::PushHistory(int pageId) {
  if (m_nHistory < 0) m_nHistory = 0;
  if (m_nHistory >= kHistorySize) {
    // With 30 entries, numbers 1 to 29 move down to 0 to 28 and the new page goes in at 29.
    std::copy(m_History + 1, m_History + kHistorySize, m_History);
    m_nHistory = kHistorySize - 1;
  }
  m_History[m_nHistory++] = pageId;
}

}  // namespace orvando
