#pragma once
// The hide flags of one configuration: for each partition of each present
// drive, whether it is hidden, made visible or left as it is while the
// configuration boots. The editor shows them in a partition list and changes
// them through the dialog's Hide and Unhide boxes, a double click (which
// cycles the state), a popup menu and, where the dialog has one, Default.
// Every change goes straight into the configuration's hide records in the
// drive blocks.
//
// "Setup Hide Flag" is the editor in a dialog of its own, run before an
// invalid configuration is enabled; Cancel restores the drive blocks as they
// were when it opened.
#include <functional>
#include <memory>
#include <string>

#include "drive_block.h"
#include "config_record.h"
#include "partition_list.h"
#include "platform/ui/ui.h"

namespace vtsetup {

inline constexpr int IDD_HIDE_FLAG = 135;
inline constexpr int IDC_HIDE_PARTITIONS = 1008;
inline constexpr int IDC_HIDE_BOX = 1012;
inline constexpr int IDC_UNHIDE_BOX = 1013;
inline constexpr int IDC_HIDE_TITLE = 1023;
inline constexpr int IDC_HIDE_DEFAULT = 1095;
// The popup menu's commands, sent to the editor's owner.
inline constexpr int ID_HIDE_SET_HIDE = 101;
inline constexpr int ID_HIDE_SET_UNHIDE = 102;
inline constexpr int ID_HIDE_SET_UNCHANGED = 103;

platform::ui::WindowSpec HideFlagDialogSpec();

class CHideFlagCtrl : public CDriveBlockUser {
 public:
  // Fills the list (editor mode) and takes the boxes; defaultButton 0: none.
  CHideFlagCtrl(platform::ui::Window& dialog, int listId, int hideBox, int unhideBox, platform::ui::Window* owner,
                int defaultButton = 0);

  void SetItem(OSDB_ENTRY_EX* item);
  void Refresh();
  void UpdateCheckBoxes();
  void OnHideBox();
  void OnUnhideBox();
  void CycleState();
  void SetHide();
  void SetUnhide();
  void SetUnchanged();
  void SetDefault();
  void ShowPopupMenu();

  // Attaches to the owner, once, the routing of the list's and the boxes'
  // events and of the popup commands to whatever editor `editor` gives at
  // the time (none: nothing happens); `after` runs after each of them.
  static void RouteEvents(platform::ui::Window& owner, int listId, int hideBox, int unhideBox,
                          std::function<CHideFlagCtrl*()> editor, std::function<void()> after = {});

  CPartitionListCtrl m_List;
  platform::ui::CheckBox* m_HideBox = nullptr;
  platform::ui::CheckBox* m_UnhideBox = nullptr;
  platform::ui::Control* m_DefaultButton = nullptr;
  platform::ui::Window* m_pOwner = nullptr;
  OSDB_ENTRY_EX* m_pItem = nullptr;

 private:
  void SetState(HideState state);
};

class CHideFlagDlg : public CDriveBlockUser {
 public:
  explicit CHideFlagDlg(platform::ui::Window* owner);
  // The dialog's result (IDOK, IDCANCEL).
  int Run(OSDB_ENTRY_EX& item, const std::string& title);
  platform::ui::Window& Wnd() { return wnd_; }

  std::unique_ptr<CHideFlagCtrl> m_pHideCtrl;
  OSDB_ENTRY_EX* m_pItem = nullptr;
  std::string m_pszTitle;

 private:
  void OnInitDialog();
  platform::ui::Window wnd_;
};

}  // namespace vtsetup
