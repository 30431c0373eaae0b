#pragma once
// Choosing the drive to put Vantor on and the drives to take it off. Removal
// and clearing the boot menus write the drives at once.
#include <array>

#include "drive_block.h"
#include "platform/ui/ui.h"

namespace vtsetup {

inline constexpr int IDD_ACTIVATE = 143;
inline constexpr int IDD_DEACTIVATE = 144;
inline constexpr int IDD_DEACTIVATE_DRIVES = 201;
inline constexpr int IDC_DRIVE_BOX_FIRST = 1033;  // 1033-1036
inline constexpr int IDC_ACTIVATE_LIST = 1042;
inline constexpr int IDC_CLEAR_ALL_MENUS = 1079;
inline constexpr int IDC_DEACTIVATE_TEXT = 1080;
inline constexpr int ID_DISACTIVATE = 6;
inline constexpr int ID_DEACTIVATE_CANCEL = 7;
inline constexpr int NO_DRIVE_BOX = 255;

// Whether drive d can be given Vantor, or have it taken off: it is present,
// lacks (carries) Vantor, and is a drive the program may write. A drive that
// is only read was named with its reason when the window opened.
bool CanActivateVantor(int d);
bool CanDeactivateVantor(int d);

class CActivateDlg : public CDriveBlockUser {
 public:
  explicit CActivateDlg(platform::ui::Window* owner);
  int DoModal() { return wnd_.RunModal(); }
  platform::ui::Window& Wnd() { return wnd_; }
  std::uint8_t m_nDriveIndex = 0;

 private:
  void OnInitDialog();
  void UpdateOk();
  bool SelectedDriveFree() const;
  void OnOK();
  platform::ui::Window wnd_;
};

class CDeactivateDlg : public CDriveBlockUser {
 public:
  explicit CDeactivateDlg(platform::ui::Window* owner);
  // ID_DISACTIVATE, ID_DEACTIVATE_CANCEL, or -1 when more than one drive carries Vantor.
  int DoModal() { return wnd_.RunModal(); }
  platform::ui::Window& Wnd() { return wnd_; }
  int m_nDriveIndex = -1;

 private:
  void OnDisactivate();
  platform::ui::Window wnd_;
};

class CDeactivateDrivesDlg : public CDriveBlockUser {
 public:
  explicit CDeactivateDrivesDlg(platform::ui::Window* owner);
  int DoModal() { return wnd_.RunModal(); }
  platform::ui::Window& Wnd() { return wnd_; }
  std::array<int, 4> m_BoxDrive{NO_DRIVE_BOX, NO_DRIVE_BOX, NO_DRIVE_BOX, NO_DRIVE_BOX};

 private:
  void OnInitDialog();
  void UpdateClearBox();
  void OnOK();
  platform::ui::Window wnd_;
};

// The drive's size as the dialogs show it.
std::string DriveSizeText(const DRIVE_BLOCK& block);
// The main dialog's runs: the chosen drive with IDOK; deactivation with the
// one-drive confirmation, or the per-drive choice when several carry Vantor.
int RunActivateDialog(platform::ui::Window& owner, int& drive);
void RunDeactivateDialogs(platform::ui::Window& owner);

}  // namespace vtsetup
