#pragma once
// The editing done directly in the main dialog's lists: moving items between
// the boot menu and the disabled list (buttons, commands, double-click, drag
// and drop), deleting an item, the info panel of the selection and the lists'
// context menu. Everything changes the drive blocks in memory only; Save or
// the close step writes them.
#include <cstdint>
#include <string>

#include "config_lists.h"
#include "platform/ui/ui.h"

namespace vtsetup {

// The main dialog as the list editing sees it: its window, its three lists
// and the one that has the focus, and what it refreshes after an edit.
// CSetupDlg (setup_dlg.h) is the one.
class CMainDialogLists {
 public:
  virtual platform::ui::Window& Wnd() = 0;
  virtual void UpdateMenuState() = 0;
  virtual void FillLists() = 0;

  CBootMenuListCtrl* m_pMenuList = nullptr;
  CBootMenuListCtrl* m_pDisabledList = nullptr;
  CConfigListCtrl* m_pConfigList = nullptr;
  CConfigListBase* m_pActiveList = nullptr;

 protected:
  ~CMainDialogLists() = default;
};

// The info panel's texts of a configuration.
std::string ItemTypeText(const OSDB_ENTRY_EX& configuration);
std::string ItemSizeText(std::uint32_t sectors);

// Id of the child window that shows the dragged row.
inline constexpr int IDC_DRAG_WINDOW = 1099;

class CListEditing {
 public:
  CListEditing(CMainDialogLists& dialog, platform::ui::Point* lastCursor);
  CListEditing(const CListEditing&) = delete;
  CListEditing& operator=(const CListEditing&) = delete;

  // Attaches the handlers of the lists and the dialog; the lists must exist.
  void Attach();
  // A selection change or focus gain of one of the three lists.
  void OnSelChange(CConfigListBase* list);
  // Commands ID_DELETE, ID_ENABLE, ID_DISABLE and the buttons IDC_ADD, IDC_REMOVE.
  void Command(int id);

  void OnAdd();
  void OnDisable();
  void OnDelete();
  void UpdateButtons();
  void ShowItemInfo(std::intptr_t data);
  void ShowContextMenu(std::intptr_t data, bool fromDisabledList);

  CConfigListBase* m_pDragSource = nullptr;
  platform::ui::Control* m_DragWnd = nullptr;  // the dragged row's text

 private:
  void OnBeginDrag(CConfigListBase* list);
  void OnDragMove(platform::ui::Point client);
  void OnDrop();
  void OnDoubleClick(CConfigListBase* list);
  bool ShowError(int stringId);

  CMainDialogLists& dlg_;
  platform::ui::Window& wnd_;
  platform::ui::Point* lastCursor_;
};

}  // namespace vtsetup
