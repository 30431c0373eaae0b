#pragma once
// The network and network-card pages of the imaging products. Until they are
// built, each is a page with its caption and a note that says so, offering
// only Back: nothing is stored and no diskette is built from them.

#include "property_page.h"

namespace orvando {

class CPendingPage : public CMyPropertyPage {
 public:
  CPendingPage(std::string name, int id, std::string caption);

 protected:
  bool OnSetActive() override;
  int OnWizardNext() override { return -1; }
};

class CConfiguration_option_page : public CPendingPage {
 public:
  CConfiguration_option_page() : CPendingPage("CConfiguration_option_page", 135, " - Network configuration mode page") {}
};
class CDataBaseExtractionPage : public CPendingPage {
 public:
  CDataBaseExtractionPage() : CPendingPage("CDataBaseExtractionPage", 137, " - Configuration extraction page") {}
};
class CNetworkSetupPage : public CPendingPage {
 public:
  CNetworkSetupPage() : CPendingPage("CNetworkSetupPage", 136, " - Network setup page") {}
};
class CSettingsVerificationPage : public CPendingPage {
 public:
  CSettingsVerificationPage() : CPendingPage("CSettingsVerificationPage", 138, " - Configuration verification page") {}
};
class CNIC_type_selection_page : public CPendingPage {
 public:
  CNIC_type_selection_page() : CPendingPage("CNIC_type_selection_page", 139, " - Driver selection page") {}
};
class CNIC_driver_setup_page : public CPendingPage {
 public:
  CNIC_driver_setup_page() : CPendingPage("CNIC_driver_setup_page", 140, " - Hardware setup page") {}
};
class CUser_selected_driver_setup_page : public CPendingPage {
 public:
  CUser_selected_driver_setup_page()
      : CPendingPage("CUser_selected_driver_setup_page", 141, " - User selected driver setup page") {}
};

}  // namespace orvando
