#pragma once
// The main dialog: the boot menu of all drives and every command of the
// program. Edits stay in the drive blocks until Save, or the save offered at
// exit, writes them.
#include <cstdint>
#include <memory>

#include "config_lists.h"
#include "drive_block.h"
#include "main_dialog_edit.h"
#include "platform/ui/ui.h"
#include "setup_app_state.h"

namespace vtsetup {

platform::ui::WindowSpec SetupDialogSpec();
platform::ui::Menu SetupDialogMenu();
std::vector<platform::ui::Accelerator> SetupDialogAccelerators();
platform::ui::WindowSpec SetupPasswordDialogSpec();

// Before the window opens: one message that names each present drive the
// program reads but never writes, and why; nothing when every drive may be
// written.
void TellUnwritableDrives();

// The start-up password prompt: it does not appear when no drive that carries
// Vantor has a setup password.
class CSetupPasswordDlg : public CDriveBlockUser {
 public:
  explicit CSetupPasswordDlg(platform::ui::Window* owner);
  // IDOK for the right password, IDCANCEL, -1 when there is no password to ask.
  int DoModal();
  platform::ui::Window& Wnd() { return wnd_; }

 private:
  void OnInitDialog();
  void OnOK();
  platform::ui::Window wnd_;
  int drive_ = -1;
};

class CSetupDlg : public CDriveBlockUser, public CMainDialogLists {
 public:
  explicit CSetupDlg(CSetupAppState& app);
  ~CSetupDlg() override;
  CSetupDlg(const CSetupDlg&) = delete;
  CSetupDlg& operator=(const CSetupDlg&) = delete;

  // The modal run; the lists are deleted after it. Returns 0.
  int DoModal();
  platform::ui::Window& Wnd() override { return wnd_; }

  // Public for the commands of the list editing and the dialogs built on it.
  void UpdateMenuState() override;
  void FillLists() override;
  void SetViewLayout();

 private:
  void OnCreate(platform::ui::EventArgs& args);
  void OnInitDialog();
  void OnActivateDrive();
  void OnDeactivateDrive();
  void OnInstallNewOs();
  void OnSaveChanges();
  void OnOptions();
  void OnExit();
  void OnCreateWizard();
  void OnRename();
  void OnPasswords();
  void OnSplitBootIni();
  void OnImportBootSector();
  void OnProperties();
  void OnItemPassword();
  void OnWizardAtSelection(int page);
  void WinHelp();
  void SetViewMode(std::int32_t mode);
  // Runs the wizard; on Finish refills the lists and selects its new configuration.
  void RunWizard(OSDB_ENTRY_EX* configuration, int page);
  // Activation of drive d and its messages.
  void ActivateDrive(int d);
  // Writes every present drive and refreshes Vantor where it is; false when
  // some drive could not be written.
  bool ApplyChanges();
  void ShowError(int stringId);
  int Ask(int stringId, unsigned buttons);
  std::intptr_t SelectedData() const;
  void Command(int id, void (CSetupDlg::*handler)());

  CSetupAppState& app_;
  platform::ui::Window wnd_;
  std::unique_ptr<CBootMenuListCtrl> menuList_;
  std::unique_ptr<CBootMenuListCtrl> disabledList_;
  std::unique_ptr<CConfigListCtrl> configList_;
  std::unique_ptr<CListEditing> editing_;
};

}  // namespace vtsetup
