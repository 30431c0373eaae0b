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

class CWizard;

// A page of the wizard's own: it reaches all of the wizard, the pages beside
// it among them.
class CWizardOwnPage : public CWizardPage {
 protected:
  CWizardOwnPage(platform::ui::WindowSpec spec, CWizard& wizard);
  CWizard& Wizard() const { return wizard_; }

 private:
  CWizard& wizard_;
};

class CWizardFirstPage : public CWizardOwnPage {
 public:
  explicit CWizardFirstPage(CWizard& wizard);

 private:
  void OnInitDialog();
  void Choose(int radio);
};

class CWizardInv : public CWizardOwnPage {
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

class CWizardExistPage : public CWizardOwnPage {
 public:
  explicit CWizardExistPage(CWizard& wizard);
  std::unique_ptr<CConfigListCtrl> m_pList;

 private:
  void OnInitDialog();
  bool OnSetActive();
  void UpdateButtons();
};

class CWizardEndPage1 : public CWizardOwnPage {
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

class CWizardEndPage2 : public CWizardOwnPage {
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

class CWizard : public CWizardBase {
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

  void BeginNewItem() override;
  // m_NewItem's stored entry or hide records now exist because of this run.
  void NoteMade(const OSDB_ENTRY_EX& item);
  platform::ui::Window* MessageOwner() override;

  CWizardFirstPage m_FirstPage;
  CWizardInv m_InvPage;
  CWizardExistPage m_ExistPage;
  CWizardImport m_ImportPage;
  CUnrecognizedPage m_UnrecognizedPage;
  CNTStylePage m_NTStylePage;
  CWizardBootIniPage m_BootIniPage;
  CWizardEndPage1 m_EndPage1;
  CWizardEndPage2 m_EndPage2;

 private:
  std::vector<OSDB_ENTRY_EX> made_;
  bool madeItem_ = false;  // the last Finish stored m_NewItem
};

// Some configuration of a present drive is invalid (the list of page 145 has a row).
bool HasListedInvalidConfiguration();

}  // namespace vtsetup
