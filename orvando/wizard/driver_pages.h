#pragma once
// The pages that choose the network card driver in manual mode: a driver of
// the driver database (139) with its resources (140), or a driver the user
// supplies (141). They give the builder its driver record.

#include <string>

#include "build/databases.h"
#include "build/driver.h"
#include "property_page.h"

namespace orvando {

inline constexpr int IDD_NIC_DRIVER_SETUP = 140;
inline constexpr int IDD_USER_DRIVER_SETUP = 141;

class CNIC_type_selection_page : public CMyPropertyPage {
 public:
  CNIC_type_selection_page();
  std::string m_Manufacturer;
  std::string m_Driver;
  int m_NDIS = 0;
  int m_bHaveDisk = 0;

 protected:
  void DoDataExchange(bool save) override;
  bool OnSetActive() override;
  int OnWizardNext() override;

 private:
  void FillDrivers();

  CDriverDatabase m_Database;
};

class CNIC_driver_setup_page : public CMyPropertyPage {
 public:
  CNIC_driver_setup_page();
  int m_nPnP = -1;  // 0 Plug and Play, 1 not Plug and Play, -1 none
  int m_bPnpPossible = 0;
  int m_bFixedPossible = 0;

 protected:
  void OnInitDialog() override;
  void DoDataExchange(bool save) override;
  bool OnSetActive() override;
  int OnWizardNext() override;

 private:
  void UpdateHardware();
};

// The page is a driver record of its own, one the user supplies.
class CUser_selected_driver_setup_page : public CMyPropertyPage, public CDriver {
 public:
  CUser_selected_driver_setup_page();

 protected:
  void OnInitDialog() override;
  void DoDataExchange(bool save) override;
  bool OnSetActive() override;
  int OnWizardNext() override;

 private:
  void UpdateControls();
  void OnBrowse();
};

}  // namespace orvando
