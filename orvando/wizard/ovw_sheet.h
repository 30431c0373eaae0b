#pragma once
// The wizard: twelve pages that lead from the choice of a product to its
// diskettes. The sheet holds the pages and what they share (wizard_sheet.h),
// makes the builder of the chosen product, and shows the build's dialogs
// while it exists, the copy's under its title prefix.

#include <string>
#include <string_view>

#include "build/build_dialogs.h"
#include "driver_pages.h"
#include "network_pages.h"
#include "product_pages.h"
#include "wizard_sheet.h"

namespace orvando {

class COvwSheet : public CWizardSheet, private BuildDialogs {
 public:
  // startPage: 0 the Initial page, 1 the Info page. commandLineBuild: the
  // product named on the command line, -1 when none.
  COvwSheet(int startPage, int commandLineBuild = -1);
  ~COvwSheet() override;

  int SelectProduct(int type) override;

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

}  // namespace orvando
