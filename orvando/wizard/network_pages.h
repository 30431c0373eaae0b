#pragma once
// The pages that set up the network imaging products (master and slave):
// the choice between entering the settings by hand and loading a stored
// configuration (135), the list of stored configurations (137), the computer
// name and TCP/IP settings (136), and the review of everything chosen, which
// can store it as a named configuration (138). They act on the builder,
// a CIMNetworkBuilder.

#include <string>
#include <string_view>

#include "build/databases.h"
#include "build/network_records.h"
#include "property_page.h"

namespace orvando {

inline constexpr int IDD_CONFIGURATION_EXTRACTION = 137;
inline constexpr int IDD_NETWORK_SETUP = 136;
inline constexpr int IDD_SETTINGS_VERIFICATION = 138;
inline constexpr int IDD_NIC_TYPE_SELECTION = 139;

class CIMNetworkBuilder;

class CConfiguration_option_page : public CMyPropertyPage {
 public:
  CConfiguration_option_page();

 protected:
  void DoDataExchange(bool save) override;
  bool OnSetActive() override;
  int OnWizardNext() override;
};

class CDataBaseExtractionPage : public CMyPropertyPage {
 public:
  CDataBaseExtractionPage();

 protected:
  void DoDataExchange(bool save) override;
  bool OnSetActive() override;
  int OnWizardNext() override;

 private:
  void FillList();
  void UpdateButtons();
  void OnRemove();

  CConfigDatabase m_Database;
};

// The page is a TCP/IP record of its own: it starts with the last used values
// and keeps what was entered between visits.
class CNetworkSetupPage : public CMyPropertyPage, public CTCPIPProtocol {
 public:
  CNetworkSetupPage();

 protected:
  void DoDataExchange(bool save) override;
  bool OnSetActive() override;
  int OnWizardNext() override;

 private:
  void UpdateDhcpState();
};

class CSettingsVerificationPage : public CMyPropertyPage {
 public:
  CSettingsVerificationPage();
  int m_bSaved = 0;

 protected:
  void OnInitDialog() override;
  bool OnSetActive() override;
  int OnWizardNext() override;

 private:
  void OnSave();
};

// The builder of the network products; null for any other product.
CIMNetworkBuilder* Network();
// The text without blanks and tabs at either end.
std::string TrimBlanks(std::string_view s);

// The image of a verification row by the string id of its parameter name; -1 for none.
int SettingImage(unsigned stringId);

}  // namespace orvando
