#pragma once
// The pages that choose a product and build its diskettes: Initial (131),
// Info (155), Auxiliary media (133, standalone imaging only), Accept DOS files
// (142, the NT family's DOS system files) and Diskette preparation (132).

#include <string>

#include "property_page.h"

namespace orvando {

class CInitialPage : public CMyPropertyPage {
 public:
  CInitialPage();
  int m_nShown = 0;  // product buttons shown

 protected:
  void OnInitDialog() override;
  bool OnSetActive() override;
  int OnWizardNext() override;
};

class CInfoPage : public CMyPropertyPage {
 public:
  CInfoPage();
  std::string m_Hint;
  int m_nNextPage = 132;  // set by the sheet's SelectProduct
  platform::ui::Font m_Font;

 protected:
  void DoDataExchange(bool save) override;
  bool OnSetActive() override;
  int OnWizardNext() override;
};

class CAuxiliary_media_support_page : public CMyPropertyPage {
 public:
  CAuxiliary_media_support_page();

 protected:
  void DoDataExchange(bool save) override;
  bool OnSetActive() override;
  int OnWizardNext() override;

 private:
  void EnableGroups();
  void UpdateButtons();
  void OnCheck();
  void OnBrowseGuest();
  void OnBrowseCdrom();
};

class CSTeelDOSpage : public CMyPropertyPage {
 public:
  CSTeelDOSpage();

 protected:
  void OnInitDialog() override;
  void DoDataExchange(bool save) override;
  bool OnSetActive() override;
  int OnWizardNext() override;
};

class CDiskette_preparation_page : public CMyPropertyPage {
 public:
  CDiskette_preparation_page();

 protected:
  void OnInitDialog() override;
  void DoDataExchange(bool save) override;
  bool OnSetActive() override;
  bool OnKillActive() override;

 private:
  void OnBuild();
};

// The drive list of pages 142 and 132 without the drives the machine lacks.
void RemoveAbsentDrives(platform::ui::Window& page, int listId);
// The list and the builder's drive: save takes the chosen entry's letter.
void ExchangeDrive(bool save, platform::ui::Window& page, int listId);

}  // namespace orvando
