#pragma once
// "Inaccessible Configurations": the hide records of items whose drive is no
// longer present, offered at start-up so that the user can delete those no
// longer needed. Each row stands for one item location (drive and sector);
// Delete removes that item's record from every present drive. Cancel restores
// the drive blocks as they were when the dialog opened.
#include <memory>
#include <vector>

#include "drive_block.h"
#include "platform/ui/ui.h"

namespace vtsetup {

inline constexpr int IDD_INACCESSIBLE = 136;
inline constexpr int IDC_INACCESSIBLE_LIST = 1027;
inline constexpr int IDC_INACCESSIBLE_DELETE = 1010;

platform::ui::WindowSpec InaccessibleDialogSpec();

class CInaccessibleListCtrl : public CDriveBlockUser {
 public:
  CInaccessibleListCtrl(platform::ui::Window& dialog, int controlId);
  void Fill();
  // The record of the selected row, or none.
  const HIDE_RECORD* SelectedRecord() const;
  platform::ui::ListView& List() const { return list_; }

  // The records the last fill found, however many.
  std::vector<HIDE_RECORD> m_Orphans;

 private:
  platform::ui::ListView& list_;
};

class CInaccessibleDlg : public CDriveBlockUser {
 public:
  explicit CInaccessibleDlg(platform::ui::Window* owner);
  // Returns 0.
  int DoModal();
  platform::ui::Window& Wnd() { return wnd_; }

  std::unique_ptr<CInaccessibleListCtrl> m_pList;

 private:
  void OnInitDialog();
  void Fill();
  void UpdateDeleteButton();
  void OnDelete();
  platform::ui::Window wnd_;
};

}  // namespace vtsetup
