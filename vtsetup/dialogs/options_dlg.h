#pragma once
// The options of a drive that carries Vantor: its option word, menu timeout,
// default item and setup password. They are edited in the drive blocks; Save
// writes them. One plain dialog for drive 0, or a sheet with a page per drive
// when a later drive carries Vantor too.
#include <array>
#include <memory>

#include "drive_block.h"
#include "password_dlgs.h"
#include "platform/ui/sheet.h"
#include "platform/ui/ui.h"

namespace vtsetup {

inline constexpr int IDD_OPTIONS = 141;
inline constexpr int IDD_OPTIONS_PAGE = 142;
inline constexpr int IDC_HIDE_PRIMARIES = 1012;
inline constexpr int IDC_TIMEOUT_ON = 1031;
inline constexpr int IDC_TIMEOUT = 1032;
inline constexpr int IDC_BOOT_FLOPPY = 1060;
inline constexpr int IDC_BOOT_OLD_MBR = 1061;
inline constexpr int IDC_VIRUS_CHECK = 1062;
inline constexpr int IDC_DEFAULT_ITEM = 1063;
inline constexpr int IDC_NO_LILO = 1076;
inline constexpr int IDC_SETUP_PASSWORD_STATE = 1086;
// The change button shares its id with the password list's.
inline constexpr int IDC_CHANGE_SETUP_PASSWORD = IDC_CHANGE_PASSWORD;
inline constexpr int TIMEOUT_EDIT_LIMIT = 2;

platform::ui::WindowSpec OptionsDialogSpec();
platform::ui::WindowSpec OptionsPageSpec(int d);

// Controls of drive block d's options (dialog or page).
void FillOptions(int d, platform::ui::Window& wnd);
// -1 when the default list has no choice (the default stays), else 0 or
// SetDefaultItem's result.
int ApplyOptions(int d, platform::ui::Window& wnd);
void EnableTimeoutEdit(platform::ui::Window& wnd);
// Asks for the old password (when there is one) and the new one, and seals
// the new one into drive block d.
void ChangeSetupPassword(int d, platform::ui::Window& owner);
// The old-password dialog's check for drive d's setup password.
int VerifySetupPassword(COldPasswordDlg& dialog, int d);

class COptionsDlg : public CDriveBlockUser {
 public:
  explicit COptionsDlg(platform::ui::Window* owner);
  int DoModal() { return wnd_.RunModal(); }
  platform::ui::Window& Wnd() { return wnd_; }

 private:
  platform::ui::Window wnd_;
};

class COptionsPage : public platform::ui::Page, public CDriveBlockUser {
 public:
  explicit COptionsPage(int d);
  std::uint8_t m_nDriveIndex;
};

class COptionsSheet : public platform::ui::PropertySheet, public CDriveBlockUser {
 public:
  COptionsSheet(int captionId, platform::ui::Window* owner, int firstPage = 0);
  ~COptionsSheet() override;
  std::array<std::unique_ptr<COptionsPage>, 4> m_pPages;
};

}  // namespace vtsetup
