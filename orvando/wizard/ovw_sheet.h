#pragma once
// The wizard: twelve pages that lead from the choice of a product to its
// diskettes. The sheet knows the installed products, holds the page history
// that Back walks, makes the builder of the chosen product, and shows the
// build's dialogs while it exists, the copy's under its title prefix.

#include <string>
#include <string_view>

#include "build/build_dialogs.h"
#include "driver_pages.h"
#include "network_pages.h"
#include "platform/ui/sheet.h"
#include "product_pages.h"

namespace orvando {

struct ProductRow {
  int type;
  int radio;          // its button on the Initial page
  unsigned caption;   // string id
  const char* key;    // in "..\install.ini"
  int pageAfterInfo;  // for the rescue disk: while the DOS files are missing, the Accept DOS files page
};

inline constexpr int kProductCount = 6;
extern const ProductRow ProductTable[kProductCount];

inline constexpr int IDD_INITIAL = 131;
inline constexpr int IDD_DISKETTE_PREPARATION = 132;
inline constexpr int IDD_AUXILIARY_MEDIA = 133;
inline constexpr int IDD_CONFIGURATION_OPTION = 135;
inline constexpr int IDD_ACCEPT_DOS_FILES = 142;
inline constexpr int IDD_INFO = 155;

class COvwSheet : public platform::ui::PropertySheet, private BuildDialogs {
 public:
  static COvwSheet* Object;
  static constexpr int kHistorySize = 30;

  // startPage: 0 the Initial page, 1 the Info page. commandLineBuild: the
  // product named on the command line, -1 when none.
  COvwSheet(int startPage, int commandLineBuild = -1);
  ~COvwSheet() override;

  int CheckInstalledProducts();
  bool IsInstalled(int type) const;
  // 1, or 0 for a type outside 0..5 (nothing changes then).
  int SelectProduct(int type);
  // A full history drops its oldest entry.
  void PushHistory(int pageId);

  int m_nBuild;
  std::string m_TitlePrefix;
  int m_nInstalled = 0;
  int m_nHistory = 0;
  int m_bGoingBack = 0;
  int m_History[kHistorySize] = {};
  int m_bInstalled[kProductCount] = {};
  // The program's help file, which the Help button opens at its contents.
  std::string m_HelpFilePath;

  CInitialPage m_InitialPage;
  CInfoPage m_InfoPage;
  CAuxiliary_media_support_page m_AuxiliaryPage;
  CConfiguration_option_page m_ConfigurationOptionPage;
  CDataBaseExtractionPage m_DataBaseExtractionPage;
  CDiskette_preparation_page m_DiskettePreparationPage;
  CNetworkSetupPage m_NetworkSetupPage;
  CNIC_driver_setup_page m_NicDriverSetupPage;
  CNIC_type_selection_page m_NicTypeSelectionPage;
  CSettingsVerificationPage m_SettingsVerificationPage;
  CSTeelDOSpage m_SteelDosPage;
  CUser_selected_driver_setup_page m_UserSelectedDriverSetupPage;

 private:
  void OnInitDialog();
  void OnHelp();
  int ShowCopy(std::string_view source, std::string_view destination, CIniFile* list) override;
  bool ShowFormat(int drive, unsigned options) override;

  BuildDialogs* m_pOtherBuildDialogs = nullptr;
};

// The installed product's key, caption or "IniPageButtonNames" value, as the pages show it.
std::string ProductButtonName(int type);
// A text without its '&' characters.
std::string RemoveAmpersands(std::string_view text);

}  // namespace orvando
