#pragma once
// Item passwords and the dialogs that ask for passwords: the old-password
// prompt (checked by a function its caller gives), the new password with its
// confirmation, and the list of menu items with their lock icons.
//
// A typed password lives only in these dialogs' buffers while they run; the
// buffers are wiped when a dialog ends and nothing is logged or shown.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "drive_block.h"
#include "config_record.h"
#include "password_seal.h"
#include "platform/ui/ui.h"

namespace vtsetup {

inline constexpr int IDD_PASSWORD_SETTING = 131;
inline constexpr int IDD_OLD_PASSWORD = 132;
inline constexpr int IDD_NEW_PASSWORD = 133;
inline constexpr int IDC_PASSWORD_LIST = 1014;
inline constexpr int IDC_CHANGE_PASSWORD = 1016;
inline constexpr int IDC_PASSWORD = 1017;
inline constexpr int IDC_PASSWORD_CONFIRM = 1020;
inline constexpr int IDC_NEW_PASSWORD_OK = 1021;
inline constexpr int ICON_NO_PASSWORD = 149;
inline constexpr int ICON_PASSWORD = 151;

platform::ui::WindowSpec OldPasswordDialogSpec();
platform::ui::WindowSpec NewPasswordDialogSpec();
platform::ui::WindowSpec PasswordSettingDialogSpec();

// "Primary" or "Logical" and the partition's number ("%.2u") as the dialogs show them.
std::string PartitionKindText(const OSDB_ENTRY& item);
std::string PartitionNumberText(const OSDB_ENTRY& item);

// Either password word of the item is set.
bool HasItemPassword(const OSDB_ENTRY& item);

class COldPasswordDlg {
 public:
  // 0 when the typed password is right.
  using Verify = int (*)(COldPasswordDlg& dialog, int value, void* data);
  explicit COldPasswordDlg(platform::ui::Window* owner);
  ~COldPasswordDlg();
  COldPasswordDlg(const COldPasswordDlg&) = delete;
  COldPasswordDlg& operator=(const COldPasswordDlg&) = delete;

  // IDOK once the verify function accepted the typed text, IDCANCEL.
  int RunWithVerify(Verify verify, int value, void* data);
  std::string_view Typed() const { return std::string_view(m_szPassword.data()); }

  std::array<char, PASSWORD_SIZE + 1> m_szPassword{};
  Verify m_pfnVerify = nullptr;
  int m_nVerifyValue = 0;
  void* m_pVerifyData = nullptr;

 private:
  void OnOK();
  platform::ui::Window wnd_;
};

class CNewPasswordDlg {
 public:
  explicit CNewPasswordDlg(platform::ui::Window* owner);
  ~CNewPasswordDlg();
  CNewPasswordDlg(const CNewPasswordDlg&) = delete;
  CNewPasswordDlg& operator=(const CNewPasswordDlg&) = delete;

  // IDOK when both entries matched (m_szPassword holds the new, possibly
  // empty, password), IDCANCEL.
  int DoModal();
  std::string_view Password() const { return std::string_view(m_szPassword.data()); }

  std::array<char, PASSWORD_SIZE + 1> m_szPassword{};
  std::array<char, PASSWORD_SIZE + 1> m_szConfirm{};

 private:
  void OnOK();
  platform::ui::Window wnd_;
};

// The old-password dialog's check for an item; `out` receives the item's
// protected bytes unsealed with the typed text when it is right.
int VerifyItemPassword(COldPasswordDlg& dialog, OSDB_ENTRY_EX& item, ProtectedBytes& out);
// 0 with the unsealed bytes in `out` when the caller may go on (the item has
// no password, or the user typed it); 1 when the user cancelled.
int CheckOldItemPassword(OSDB_ENTRY_EX& item, ProtectedBytes& out, platform::ui::Window* owner);
// Sets, changes or removes the item's password in the drive blocks.
void ChangeItemPassword(OSDB_ENTRY_EX& item, platform::ui::Window* owner);

class CPasswordListCtrl : public CDriveBlockUser {
 public:
  CPasswordListCtrl(platform::ui::Window& dialog, int controlId);
  void Fill();
  platform::ui::ListView& List() const { return list_; }
  OSDB_ENTRY_EX* SelectedItem() const;

 private:
  platform::ui::ListView& list_;
};

class CPasswordSettingDlg : public CDriveBlockUser {
 public:
  explicit CPasswordSettingDlg(platform::ui::Window* owner);
  // Cancel restores the drive blocks as they were when it opened. Returns 0.
  int DoModal();
  platform::ui::Window& Wnd() { return wnd_; }

  std::unique_ptr<CPasswordListCtrl> m_pList;

 private:
  void OnInitDialog();
  void Fill();
  void OnChange();
  void UpdateChangeButton();
  platform::ui::Window wnd_;
};

}  // namespace vtsetup
