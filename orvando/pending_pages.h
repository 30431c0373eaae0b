#pragma once
// The network-card pages of the imaging products. Until they are built, each
// is a page with its caption and a note that says so, offering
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
