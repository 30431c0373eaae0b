#pragma once
// The properties of one configuration: its system, disk, partition and file
// system, with its name, password and validity to change. Changes go into the
// drive blocks at once; Apply makes the current state the one Cancel returns to.
//
// A configuration without a slot holds slot 1 while the dialog runs, since
// hide records are keyed by the slot, and gives it up again when it ends
// without needing it.
#include <cstdint>
#include <memory>

#include "drive_block.h"
#include "hide_flag_dlg.h"
#include "config_record.h"
#include "platform/ui/ui.h"

namespace vtsetup {

inline constexpr int IDD_PROPERTIES = 188;
inline constexpr int IDC_PROPERTIES_DISK = 1006;
inline constexpr int IDC_PROPERTIES_TYPE = 1007;
inline constexpr int IDC_PROPERTIES_PARTITIONS = 1008;
inline constexpr int IDC_VALIDATE = 1011;
inline constexpr int IDC_PROPERTIES_HIDE = 1012;
inline constexpr int IDC_PROPERTIES_UNHIDE = 1013;
inline constexpr int IDC_PROPERTIES_OS = 1072;
inline constexpr int IDC_PROPERTIES_FILE_SYSTEM = 1074;
inline constexpr int IDC_CONFIGURATION_NAME = 1075;
inline constexpr int IDC_ITEM_PASSWORD_STATE = 1086;
inline constexpr int IDC_APPLY = 3;

platform::ui::WindowSpec PropertiesDialogSpec();

class CPropertiesDlg : public CDriveBlockUser {
 public:
  explicit CPropertiesDlg(platform::ui::Window* owner);
  // The whole use of the dialog for one configuration. Returns 0.
  int Run(OSDB_ENTRY_EX& item);
  platform::ui::Window& Wnd() { return wnd_; }

  std::unique_ptr<CHideFlagCtrl> m_pHideCtrl;
  OSDB_ENTRY_EX* m_pItem = nullptr;
  OSDB_ENTRY_EX m_SavedItem;
  std::uint8_t m_bTempSlot = 0;

 private:
  void OnInitDialog();
  void RefreshInfo();
  void OnNameChange();
  void ApplyProperties();
  void UpdateButtons();
  platform::ui::Window* owner_;
  platform::ui::Window wnd_;
  bool loading_ = false;
};

}  // namespace vtsetup
