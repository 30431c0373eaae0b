#pragma once
// The configuration wizard: adds a configuration (a boot-menu item) to a
// drive's menu, or corrects configurations whose hide flags were made for
// another partition layout. A new configuration is a copy of an existing one
// (same partition, its own slot, name, password and hide flags), a split of
// one boot.ini entry, an imported boot sector or a configuration for a
// partition whose system was not recognised; the user then names it and sets
// its hide flags.
//
// The wizard changes only the drive blocks in memory. Each run takes the undo
// snapshot when it starts and Cancel returns to it; the correction of invalid
// configurations runs again after Finish while some remain, each round with a
// snapshot of its own, so that Cancel in a later round keeps what an earlier
// one finished.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "config_lists.h"
#include "hide_flag_dlg.h"
#include "password_seal.h"
#include "wizard_page.h"
#include "wizard_source_pages.h"

namespace vtsetup {

class CWizardFirstPage : public CWizardPage {
 public:
  explicit CWizardFirstPage(CWizard& wizard);

 private:
  void OnInitDialog();
  void Choose(int radio);
};

class CWizardInv : public CWizardPage {
 public:
  explicit CWizardInv(CWizard& wizard);
  std::unique_ptr<CConfigListCtrl> m_pList;

 private:
  void OnInitDialog();
  bool OnSetActive();
  void UpdateButtons();
  void OnDelete();
  bool filling_ = false;
};

class CWizardExistPage : public CWizardPage {
 public:
  explicit CWizardExistPage(CWizard& wizard);
  std::unique_ptr<CConfigListCtrl> m_pList;

 private:
  void OnInitDialog();
  bool OnSetActive();
  void UpdateButtons();
};

class CWizardEndPage1 : public CWizardPage {
 public:
  explicit CWizardEndPage1(CWizard& wizard);

 private:
  void OnInitDialog();
  bool OnSetActive();
  void OnNameChange();
  void OnChangePassword();
  void ShowItem();
  void UpdateButtons();
};

class CWizardEndPage2 : public CWizardPage {
 public:
  explicit CWizardEndPage2(CWizard& wizard);
  // The new configuration is another one: its hide flags are made afresh.
  void Forget() { preparedFor_.reset(); }

  std::unique_ptr<CHideFlagCtrl> m_pHideCtrl;

 private:
  void OnInitDialog();
  bool OnSetActive();
  bool OnWizardFinish();
  void Prepare();
  struct Prepared {
    ItemIdentity item;
    std::optional<ItemIdentity> source;
    bool operator==(const Prepared&) const = default;
  };
  std::optional<Prepared> preparedFor_;
};

class CWizard : public platform::ui::PropertySheet, public CDriveBlockUser {
 public:
  explicit CWizard(platform::ui::Window* owner);
  ~CWizard() override;
  CWizard(const CWizard&) = delete;
  CWizard& operator=(const CWizard&) = delete;

  // IDCANCEL or ID_WIZFINISH.
  int DoModal();
  // Runs from page 145, 146, 205, 208 or 210; IDCANCEL without running when
  // page 146 or 210 cannot be prepared for the source.
  int StartAtPage(OSDB_ENTRY_EX* source, int pageId);
  // m_NewItem becomes a copy of m_pSource with its own slot and number: 1, or -1 after a message.
  int CopyAsNewConfiguration();
  // After a Finish that made a configuration: it, among its drive's configurations.
  OSDB_ENTRY_EX* CreatedConfiguration();

  // Before m_NewItem is made anew: what was stored for the one before (its
  // password, its hide records) goes again.
  void BeginNewItem();
  // m_NewItem's stored entry or hide records now exist because of this run.
  void NoteMade(const OSDB_ENTRY_EX& item);
  // The window messages go to: the page shown, or the owner before the run.
  platform::ui::Window* MessageOwner();

  CWizardFirstPage m_FirstPage;
  CWizardInv m_InvPage;
  CWizardExistPage m_ExistPage;
  CWizardImport m_ImportPage;
  CUnrecognizedPage m_UnrecognizedPage;
  CNTStylePage m_NTStylePage;
  CWizardBootIniPage m_BootIniPage;
  CWizardEndPage1 m_EndPage1;
  CWizardEndPage2 m_EndPage2;

  platform::ui::Page* m_pStartPage = nullptr;
  platform::ui::Page* m_pBranchPage = nullptr;
  OSDB_ENTRY_EX* m_pSource = nullptr;
  OSDB_ENTRY_EX m_NewItem{};
  std::uint32_t m_nImportSlot = 0;
  Sector m_ImportSector{};
  std::uint8_t m_nImportDrive = 0;

 private:
  std::vector<OSDB_ENTRY_EX> made_;
  bool madeItem_ = false;  // the last Finish stored m_NewItem
};

// Some configuration of a present drive is invalid (the list of page 145 has a row).
bool HasListedInvalidConfiguration();
// The item without its password: its protected bytes become `unsealed` (as
// the password check gave them, or as stored when it had none) without the
// password.
void StripItemPassword(OSDB_ENTRY_EX& item, const ProtectedBytes& unsealed);

}  // namespace vtsetup
