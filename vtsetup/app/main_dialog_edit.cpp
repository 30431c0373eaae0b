/*
 * Carries out the edits made in the main dialog's three lists. Attach routes list and mouse events
 * here, and menu commands and buttons arrive through Command. Each row carries a data value that
 * is either a special marker or leads to a configuration; an edit reads it, changes the item in
 * memory, has the dialog refill the lists, and for a move selects the item again by that value.
 * Most edits act on the dialog's active list, so the focus must be on the right list first. A drag
 * runs from OnBeginDrag through OnDragMove to OnDrop, which ends in the same add and disable
 * methods as the buttons.
 */
#include "main_dialog_edit.h"

#include <algorithm>
#include <cstdio>

#include "config_merge.h"
#include "drive_block.h"
#include "hide_records.h"
#include "dialog_table.h"
#include "menu_items.h"
#include "os_kind.h"
#include "platform/code_page.h"
#include "platform/gfx/text.h"
#include "setup_resources.h"

namespace vtsetup {

namespace ui = platform::ui;
using ui::Event;
using ui::EventArgs;

namespace {

// Bit of the partition byte that marks a partition as not primary; the low seven bits hold its
// number.
constexpr std::uint8_t kLogicalPartition = 0x80;
constexpr std::uint8_t kDynamicFlags = 0x80;  // disabled and not stored
constexpr ui::Color kDragBackground = ui::RGB(255, 128, 128);
constexpr int kDragImageWidth = 16;
constexpr int kDragHeight = 16;

// A split configuration whose suffix begins with "00" is the base of its split. OnDelete protects
// it while it has children, and the context menu lets it be split further.
bool IsSplitBase(const OSDB_ENTRY_EX& c) {
  auto suffix = c.SplitSuffix();
  return c.method == METHOD_SPLIT && suffix[0] == '0' && suffix[1] == '0';
}

// Converts pixels to dialog units, which are a quarter of the horizontal and an eighth of the
// vertical base unit. Multiplying before dividing keeps the precision; the remainder is dropped.
int PixelsToDialogX(int px) { return px * 4 / ui::kDialogBaseUnitX; }
int PixelsToDialogY(int py) { return py * 8 / ui::kDialogBaseUnitY; }

// Leaves out the outermost pixels on every side: with left 10 and width 100, x passes from 11 to
// 108.
bool StrictlyInside(const ui::Rect& r, ui::Point p) {
  return p.x > r.left && p.x < r.left + r.width - 1 && p.y > r.top && p.y < r.top + r.height - 1;
}

}  // namespace

// A partition byte of 0x85 has the top bit set, so the kind is swap if its record is in the swap
// chain and logical otherwise, and the number is "05". Without a record it counts as logical.
std::string ItemTypeText(const OSDB_ENTRY_EX& c) {
  std::string kind;
  if ((c.partition & kLogicalPartition) == 0)
    kind = LoadStringResource(IDS_PRIMARY);
  else if (c.partitionRecord != nullptr && c.partitionRecord->InSwapChain())
    kind = LoadStringResource(IDS_SWAP);
  else
    kind = LoadStringResource(IDS_LOGICAL);
  char number[8];
  std::snprintf(number, sizeof number, "%.2u", static_cast<unsigned>(c.partition & 0x7F));
  return kind + " " + number;
}

std::string ItemSizeText(std::uint32_t sectors) { return PartitionSizeText(sectors); }

CListEditing::CListEditing(CMainDialogLists& dialog, ui::Point* lastCursor)
    : dlg_(dialog), wnd_(dialog.Wnd()), lastCursor_(lastCursor) {}

// The handlers keep the list pointers, so the lists must live as long as the window can raise
// events. The configuration list gets no drag handler, as dragging only moves items between the
// other two.
void CListEditing::Attach() {
  for (CConfigListBase* list :
       {static_cast<CConfigListBase*>(dlg_.m_pMenuList), static_cast<CConfigListBase*>(dlg_.m_pDisabledList),
        static_cast<CConfigListBase*>(dlg_.m_pConfigList)}) {
    int id = list->ControlId();
    wnd_.On(Event::DblClick, id, [this, list](EventArgs&) { OnDoubleClick(list); });
    wnd_.On(Event::RightClick, id,
            [this, list](EventArgs&) { ShowContextMenu(list->SelectedData(), list == dlg_.m_pDisabledList); });
    if (list != dlg_.m_pConfigList) wnd_.On(Event::BeginDrag, id, [this, list](EventArgs&) { OnBeginDrag(list); });
  }
  wnd_.On(Event::MouseMove, [this](EventArgs& a) { OnDragMove(a.point); });
  // Runs for each release of the left button; OnDrop returns at once when no drag is under way.
  wnd_.On(Event::MouseUp, [this](EventArgs& a) {
    if (a.button == ui::kLeftButton) OnDrop();
  });
}

// UpdateButtons looks at the dialog's active list, which is not set here, so it must already be up
// to date. A selection in the configuration list leaves the buttons and the info panel as they
// are.
void CListEditing::OnSelChange(CConfigListBase* list) {
  if (list != dlg_.m_pConfigList) {
    UpdateButtons();
    ShowItemInfo(list->SelectedData());
  }
  dlg_.UpdateMenuState();
}

void CListEditing::Command(int id) {
  switch (id) {
    case ID_ENABLE:
    case IDC_ADD: OnAdd(); break;
    case ID_DISABLE:
    case IDC_REMOVE: OnDisable(); break;
    case ID_DELETE: OnDelete(); break;
    default: break;
  }
}

bool CListEditing::ShowError(int stringId) {
  ui::MessageBox(&wnd_, LoadStringResource(stringId), LoadStringResource(IDS_CAPTION), ui::MB_OK | ui::MB_ICONERROR);
  return false;
}

void CListEditing::UpdateButtons() {
  bool fromDisabled = dlg_.m_pActiveList == dlg_.m_pDisabledList && dlg_.m_pDisabledList->SelectedData() != ROW_NONE;
  bool fromMenu = dlg_.m_pActiveList == dlg_.m_pMenuList && dlg_.m_pMenuList->SelectedData() != ROW_NONE;
  wnd_.At(IDC_ADD).SetEnabled(fromDisabled);
  wnd_.At(IDC_REMOVE).SetEnabled(fromMenu);
}

// Takes the selection of the disabled list whichever list is active. An item that IsItemInvalid
// flags needs an IDOK from the dialog first; any other answer leaves everything unchanged.
void CListEditing::OnAdd() {
  std::intptr_t p = dlg_.m_pDisabledList->SelectedData();
  if (p == ROW_NONE) return;
  if (p == ROW_FLOPPY) {
    SetFloppyItem();
  } else if (p == ROW_OLD_MBR) {
    SetOldMbrItem();
  } else {
    OSDB_ENTRY_EX& c = *RowConfiguration(p);
    if (IsItemInvalid(c)) {
      std::string title = c.NameText().substr(0, ITEM_NAME_SIZE);
      if (Dialogs().hideFlag(wnd_, c, title) != ui::IDOK) return;
    }
    EnableItem(c);
  }
  dlg_.FillLists();
  // The row's data value, not its index, identifies the item, as it now belongs to another list.
  dlg_.m_pMenuList->SelectItem(p);
  wnd_.SetFocusTo(&dlg_.m_pDisabledList->List());
  dlg_.UpdateMenuState();
}

// Works on the active list, so it also serves the configuration list's context menu. The list is
// kept in a local so that the focus returns to it after the refill.
void CListEditing::OnDisable() {
  CConfigListBase* active = dlg_.m_pActiveList;
  if (active == nullptr) return;
  std::intptr_t p = active->SelectedData();
  if (p == ROW_NONE) return;
  if (p == ROW_FLOPPY)
    ClearFloppyItem();
  else if (p == ROW_OLD_MBR)
    ClearOldMbrItem();
  else
    DisableItem(*RowConfiguration(p));
  dlg_.FillLists();
  dlg_.m_pDisabledList->SelectItem(p);
  wnd_.SetFocusTo(&active->List());
  dlg_.UpdateMenuState();
}

void CListEditing::OnDelete() {
  if (dlg_.m_pActiveList == nullptr) return;
  OSDB_ENTRY_EX* p = RowConfiguration(dlg_.m_pActiveList->SelectedData());
  if (p == nullptr) return;
  DRIVE_BLOCK& block = g_DriveBlocks[p->drive];
  // The refusals come before the question, so the user is not asked to confirm a deletion that
  // cannot happen.
  if (IsSplitBase(*p) && !HasNoSplitChildren(block, p->start)) {
    ShowError(IDS_SPLIT_CHILDREN_EXIST);
    return;
  }
  // Compares the whole flag byte: the refusal applies only when no other flag is set beside 0x80.
  if (p->flags == kDynamicFlags) {
    ShowError(IDS_DYNAMIC_CONFIGURATION);
    return;
  }
  if (ui::MessageBox(&wnd_, LoadStringResource(IDS_ARE_YOU_SURE), LoadStringResource(IDS_CAPTION),
                     ui::MB_YESNO | ui::MB_ICONQUESTION) != ui::IDYES)
    return;
  // The deletion and the merge can alter the entries p points to, so everything after this line
  // works from the copy.
  const OSDB_ENTRY_EX copy = *p;
  DeleteItemEverywhere(copy);
  RestoreConfigurations(block);
  // The merge brings a still-detected configuration back as a menu item; a
  // deleted item must not reappear in the boot menu.
  auto& configs = g_Configs[copy.drive];
  for (std::size_t i = 0; i < g_ConfigEnd[copy.drive] && i < configs.size(); ++i) {
    OSDB_ENTRY_EX& c = configs[i];
    // Drive, start and offset identify the entry that came back, since its place in the array may
    // have changed. Only entries with flags 0 are disabled; those with a flag already set are left
    // as they are.
    if (c.drive == copy.drive && c.start == copy.start && c.offset == copy.offset && c.flags == 0) DisableItem(c);
  }
  dlg_.FillLists();
}

// The four texts start empty and are written in every case, so a special row or no selection
// clears what the previous item showed. Without a partition record only the disk and type appear.
void CListEditing::ShowItemInfo(std::intptr_t data) {
  std::string disk, type, fileSystem, size;
  const OSDB_ENTRY_EX* c = RowConfiguration(data);
  if (c != nullptr && c->method != METHOD_OLDMBR) {
    disk = std::string(1, static_cast<char>('0' + c->drive));
    type = ItemTypeText(*c);
    if (c->partitionRecord != nullptr) {
      size = ItemSizeText(c->partitionRecord->entry.size);
      fileSystem = std::string(FsCodeName(c->partitionRecord->fsCode));
    }
  }
  wnd_.At(IDC_INFO_DISK).SetText(disk);
  wnd_.At(IDC_INFO_TYPE).SetText(type);
  wnd_.At(IDC_INFO_FILE_SYSTEM).SetText(fileSystem);
  wnd_.At(IDC_INFO_SIZE).SetText(size);
}

void CListEditing::OnDoubleClick(CConfigListBase* list) {
  bool selected = list->List().SelectedItem() >= 0;
  if (!selected) {
    wnd_.DispatchCommand(ID_CREATE_WIZARD);
  } else if (list == dlg_.m_pMenuList) {
    OnDisable();
  } else if (list == dlg_.m_pDisabledList) {
    OnAdd();
  } else {
    wnd_.DispatchCommand(ID_PROPERTIES);
  }
  // The command just run may have closed the dialog, and then there is no menu state left to
  // refresh.
  if (wnd_.IsOpen() && !wnd_.ModalDone()) dlg_.UpdateMenuState();
}

// Builds one of three menus: the full one for a configuration, a single enable or disable item for
// a special row, and creation and passwords for no row. The default item matches what
// OnDoubleClick does in the same place.
void CListEditing::ShowContextMenu(std::intptr_t p, bool fromDisabledList) {
  ui::Menu menu;
  const OSDB_ENTRY_EX* c = RowConfiguration(p);
  auto item = [&](int stringId, int command) { menu.Item(command, LoadStringResource(stringId)); };
  if (c != nullptr) {
    item(IDS_MENU_CREATE, ID_WIZARD_COPY);
    item(IDS_MENU_RENAME, ID_RENAME);
    if (c->Slot() != 0) item(IDS_MENU_DELETE, ID_DELETE);
    menu.Separator();
    item(IDS_MENU_PASSWORD, ID_ITEM_PASSWORD);
    menu.Separator();
  }
  if (p != ROW_NONE) {
    int command = fromDisabledList ? ID_ENABLE : ID_DISABLE;
    item(fromDisabledList ? IDS_MENU_ENABLE : IDS_MENU_DISABLE, command);
    if (c != nullptr || dlg_.m_pActiveList != dlg_.m_pConfigList) menu.SetDefaultItem(command);
  }
  if (c != nullptr) {
    menu.Separator();
    bool ntKind = c->kind == OS_WIN_NT || c->kind == OS_WIN_2000 || c->kind == OS_WIN_XP;
    // Splitting is offered for an NT-family system not yet split, or for the base of an existing
    // split, but not on NTFS. A configuration without a partition record counts as not NTFS.
    bool splittable = (ntKind && c->method != METHOD_SPLIT) || IsSplitBase(*c);
    bool ntfs = c->partitionRecord != nullptr && c->partitionRecord->fsCode == FS_NTFS;
    if (splittable && !ntfs) {
      item(IDS_MENU_SPLIT, ID_WIZARD_PAGE_210);
      menu.Separator();
    }
    item(IDS_MENU_PROPERTIES, ID_PROPERTIES);
    if (dlg_.m_pActiveList == dlg_.m_pConfigList) menu.SetDefaultItem(ID_PROPERTIES);
  }
  if (p == ROW_NONE) {
    item(IDS_MENU_CREATE, ID_CREATE_WIZARD);
    menu.SetDefaultItem(ID_CREATE_WIZARD);
    menu.Separator();
    item(IDS_MENU_PASSWORDS, ID_ITEM_PASSWORD);
  }
  ui::Point at = lastCursor_ != nullptr ? *lastCursor_ : ui::CursorPos();
  wnd_.TrackPopupMenu(menu, at);
}

// Focusing the source matters beyond appearance, because OnDisable acts on the active list. The
// label starts with no size and gets its place from the first move; the capture keeps mouse events
// coming when the pointer leaves the window.
void CListEditing::OnBeginDrag(CConfigListBase* list) {
  m_pDragSource = list;
  wnd_.SetFocusTo(&list->List());
  if (m_DragWnd == nullptr) {
    m_DragWnd = &wnd_.AddControl({.kind = ui::ControlKind::Label, .id = IDC_DRAG_WINDOW, .rect = {0, 0, 0, 0}});
  }
  wnd_.SetCapture();
}

void CListEditing::OnDragMove(ui::Point client) {
  if (m_pDragSource == nullptr || m_DragWnd == nullptr) return;
  ui::ListView& view = m_pDragSource->List();
  int row = view.SelectedItem();
  std::string text = row >= 0 ? view.ItemText(row) : std::string();
  if (const OSDB_ENTRY_EX* c = RowConfiguration(m_pDragSource->SelectedData())) {
    std::string name = c->NameText();
    // The name ends at its first NUL or at ITEM_NAME_SIZE, whichever comes first; with no NUL,
    // find returns npos and the size limit applies.
    text = platform::FromAnsi(name.substr(0, std::min(name.find('\0'), ITEM_NAME_SIZE)));
  }
  text = " " + text;
  // The row's small image at the left, its text after it.
  const ui::ImageList& images = view.SmallImages();
  int image = row >= 0 ? view.Item(row).image : -1;
  // A row without an image, or with an index beyond the list, gets an empty picture instead of a
  // read outside the vector.
  if (auto* label = dynamic_cast<ui::Label*>(m_DragWnd))
    label->SetPicture(image >= 0 && image < static_cast<int>(images.images.size())
                          ? images.images[static_cast<std::size_t>(image)]
                          : ui::Image{});
  m_DragWnd->SetText(text);
  m_DragWnd->SetBackColor(kDragBackground);
  int width = platform::gfx::MeasureText(text, platform::gfx::FontSpec{}).width + kDragImageWidth;
  m_DragWnd->Move(PixelsToDialogX(client.x), PixelsToDialogY(client.y), PixelsToDialogX(width),
                  PixelsToDialogY(kDragHeight));
}

// The label goes first, and with m_DragWnd null any further move is ignored, even while OnAdd is
// asking a question. A release outside the opposite list changes no item. After an edit the focus
// moves to the target list, overriding the choice OnAdd or OnDisable made.
void CListEditing::OnDrop() {
  if (m_pDragSource == nullptr) return;
  if (m_DragWnd != nullptr) {
    wnd_.RemoveControl(*m_DragWnd);
    m_DragWnd = nullptr;
  }
  wnd_.ReleaseCapture();
  ui::Point screen = ui::CursorPos();
  if (m_pDragSource == dlg_.m_pDisabledList && StrictlyInside(wnd_.ScreenRect(dlg_.m_pMenuList->List()), screen)) {
    OnAdd();
    wnd_.SetFocusTo(&dlg_.m_pMenuList->List());
  } else if (m_pDragSource == dlg_.m_pMenuList &&
             StrictlyInside(wnd_.ScreenRect(dlg_.m_pDisabledList->List()), screen)) {
    OnDisable();
    wnd_.SetFocusTo(&dlg_.m_pDisabledList->List());
  }
  dlg_.UpdateMenuState();
  m_pDragSource = nullptr;
}

}  // namespace vtsetup
