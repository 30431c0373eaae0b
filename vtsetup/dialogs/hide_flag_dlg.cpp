/*
 * Edits which partitions a configuration hides or unhides at boot. The control ties a partition
 * list to two check boxes and a popup menu, and each of them ends in SetState, which writes the
 * hide record in the settings of the partition's drive and then refreshes the display. The dialog
 * wraps one control, routes the window's events to it and creates it on load. Edits go straight
 * into the settings, so a snapshot taken on load is what Cancel returns to.
 */
#include "hide_flag_dlg.h"

#include "hide_records.h"
#include "setup_resources.h"
#include "dialog_buttons.h"

namespace vtsetup {

namespace ui = platform::ui;
using ui::ControlKind;
using ui::Event;
using ui::EventArgs;

namespace {

constexpr int kStatic = -1;

constexpr std::uint32_t kPartitionListStyle = ui::style::kSingleSel | ui::style::kShowSelAlways |
                                              ui::style::kFullRowSelect | ui::style::kClientEdge |
                                              ui::style::kNoDragDrop;

// A value that is neither hide nor unhide counts as unchanged.
HideState StateOf(const PARTITION_ENTRY& p) {
  return p.hideState == HIDE_HIDE     ? HideState::Hide
         : p.hideState == HIDE_UNHIDE ? HideState::Unhide
                                      : HideState::Unchanged;
}

}  // namespace

ui::WindowSpec HideFlagDialogSpec() {
  ui::WindowSpec spec;
  spec.kind = ui::WindowKind::Dialog;
  spec.name = "CHideFlagDlg";
  spec.templateId = IDD_HIDE_FLAG;
  spec.caption = "Setup Hide Flag";
  spec.clientSize = {300, 150};
  spec.controls = {
      {.kind = ControlKind::Label,
       .id = kStatic,
       .caption = "Double click the partition or use check boxes to toggle Hide Flag.",
       .rect = {7, 7, 286, 8}},
      {.kind = ControlKind::Label, .id = kStatic, .caption = "Configuration:", .rect = {7, 22, 50, 8}},
      {.kind = ControlKind::Label, .id = IDC_HIDE_TITLE, .rect = {60, 22, 150, 8}},
      {.kind = ControlKind::Label, .id = kStatic, .caption = "Partition list:", .rect = {7, 36, 60, 8}},
      {.kind = ControlKind::ListView, .id = IDC_HIDE_PARTITIONS, .rect = {7, 46, 230, 97}, .style = kPartitionListStyle},
      {.kind = ControlKind::CheckBox, .id = IDC_HIDE_BOX, .caption = "H&ide", .rect = {243, 48, 50, 10}},
      {.kind = ControlKind::CheckBox, .id = IDC_UNHIDE_BOX, .caption = "U&nhide", .rect = {243, 62, 50, 10}},
      OkButton({243, 111, 50, 14}),
      CancelButton({243, 129, 50, 14}),
  };
  return spec;
}

// ---------------------------------------------------------------------------

CHideFlagCtrl::CHideFlagCtrl(ui::Window& dialog, int listId, int hideBox, int unhideBox, ui::Window* owner,
                             int defaultButton)
    : m_pOwner(owner) {
  m_List.Fill(dialog, listId, false, false);
  m_HideBox = &dialog.Get<ui::CheckBox>(hideBox);
  m_UnhideBox = &dialog.Get<ui::CheckBox>(unhideBox);
  // An id of 0 means the window has no such button; Refresh then skips it.
  if (defaultButton != 0) m_DefaultButton = &dialog.At(defaultButton);
}

void CHideFlagCtrl::RouteEvents(ui::Window& owner, int listId, int hideBox, int unhideBox,
                                std::function<CHideFlagCtrl*()> editor, std::function<void()> after) {
  // The editor is asked for at the time of the event, not now, so events can be routed before the
  // control exists and after it is gone; a null answer drops the event. Both functions are
  // captured by value because the handlers outlive this call.
  auto route = [editor, after](void (CHideFlagCtrl::*operation)()) {
    return [editor, after, operation] {
      CHideFlagCtrl* e = editor();
      if (e == nullptr) return;
      (e->*operation)();
      // Runs after an operation even if it changed nothing, such as a mere change of selection.
      if (after) after();
    };
  };
  auto onEvent = [](std::function<void()> f) { return [f](EventArgs&) { f(); }; };
  owner.On(Event::SelChange, listId, onEvent(route(&CHideFlagCtrl::UpdateCheckBoxes)));
  owner.On(Event::DblClick, listId, onEvent(route(&CHideFlagCtrl::CycleState)));
  owner.On(Event::RightClick, listId, onEvent(route(&CHideFlagCtrl::ShowPopupMenu)));
  owner.OnCommand(hideBox, route(&CHideFlagCtrl::OnHideBox));
  owner.OnCommand(unhideBox, route(&CHideFlagCtrl::OnUnhideBox));
  owner.OnCommand(ID_HIDE_SET_HIDE, route(&CHideFlagCtrl::SetHide));
  owner.OnCommand(ID_HIDE_SET_UNHIDE, route(&CHideFlagCtrl::SetUnhide));
  owner.OnCommand(ID_HIDE_SET_UNCHANGED, route(&CHideFlagCtrl::SetUnchanged));
}

void CHideFlagCtrl::SetItem(OSDB_ENTRY_EX* item) {
  m_pItem = item;
  Refresh();
}

void CHideFlagCtrl::Refresh() {
  m_List.ShowStates(m_pItem);
  // The button is live only for an item with changed hide flags, where there is something to
  // reset.
  if (m_DefaultButton != nullptr) m_DefaultButton->SetEnabled(m_pItem != nullptr && !HasDefaultHideFlags(*m_pItem));
  // Comes last because the boxes are set from the selected partition's state, which must be up to
  // date by then.
  UpdateCheckBoxes();
}

void CHideFlagCtrl::UpdateCheckBoxes() {
  const PARTITION_ENTRY* p = m_List.GetSelectedPartition();
  // A partition the records have no bits for cannot be hidden by the boot program.
  bool editable = p != nullptr && m_pItem != nullptr && HasHideBits(*p);
  m_HideBox->SetEnabled(editable);
  m_UnhideBox->SetEnabled(editable);
  // When the partition is not editable, the test on p is not reached, so a null p is harmless and
  // both boxes are cleared.
  m_HideBox->SetChecked(editable && p->hideState == HIDE_HIDE);
  m_UnhideBox->SetChecked(editable && p->hideState == HIDE_UNHIDE);
}

void CHideFlagCtrl::OnHideBox() {
  // The two boxes exclude each other. This is only the immediate display: SetState ends in
  // Refresh, which sets both from the stored state and so takes back a tick that could not be
  // recorded.
  m_UnhideBox->SetChecked(false);
  if (m_HideBox->Checked())
    SetHide();
  else
    SetUnchanged();
}

void CHideFlagCtrl::OnUnhideBox() {
  m_HideBox->SetChecked(false);
  if (m_UnhideBox->Checked())
    SetUnhide();
  else
    SetUnchanged();
}

// Goes round from unchanged to hide, to unhide and back to unchanged.
void CHideFlagCtrl::CycleState() {
  const PARTITION_ENTRY* p = m_List.GetSelectedPartition();
  if (p == nullptr) return;
  switch (p->hideState) {
    case HIDE_UNCHANGED: SetHide(); break;
    case HIDE_HIDE: SetUnhide(); break;
    default: SetUnchanged(); break;
  }
}

void CHideFlagCtrl::SetHide() { SetState(HideState::Hide); }
void CHideFlagCtrl::SetUnhide() { SetState(HideState::Unhide); }
void CHideFlagCtrl::SetUnchanged() { SetState(HideState::Unchanged); }

void CHideFlagCtrl::SetState(HideState state) {
  PARTITION_ENTRY* p = m_List.GetSelectedPartition();
  if (p == nullptr || m_pItem == nullptr) return;
  // No room for the record: Refresh reports it and the state stays.
  if (std::optional<std::size_t> index = GetItemHideRecord(*m_pItem, p->drive, true)) {
    // The record belongs to the partition's drive, not the item's: an item on drive 0 that hides a
    // partition on drive 1 changes the settings of drive 1.
    SETTINGS_BLOCK& settings = g_DriveBlocks[p->drive].settings;
    // This is a working copy, so the change takes effect only when SetRecord puts it back.
    HIDE_RECORD record = settings.Record(*index);
    SetPartitionHideState(record, *p, state);
    settings.SetRecord(*index, record);
  }
  Refresh();
}

void CHideFlagCtrl::SetDefault() {
  if (m_pItem == nullptr) return;
  LogicalHideBytes unchanged;
  unchanged.fill(LOGICAL_ALL_UNCHANGED);
  // An item can have a hide record for each drive, so all of them are set to unchanged, not just
  // the item's own.
  for (int d = 0; d < static_cast<int>(g_DriveBlocks.size()); ++d)
    SetItemHideRecord(*m_pItem, d, PRIMARY_ALL_UNCHANGED, unchanged);
  Refresh();
}

void CHideFlagCtrl::ShowPopupMenu() {
  const PARTITION_ENTRY* p = m_List.GetSelectedPartition();
  if (p == nullptr || m_pItem == nullptr || !HasHideBits(*p) || m_pOwner == nullptr) return;
  ui::Menu menu;
  menu.Item(ID_HIDE_SET_HIDE, LoadStringResource(IDS_HIDE))
      .Item(ID_HIDE_SET_UNHIDE, LoadStringResource(IDS_UNHIDE))
      .Item(ID_HIDE_SET_UNCHANGED, LoadStringResource(IDS_UNCHANGED));
  HideState current = StateOf(*p);
  // The entry for the current state is greyed, which shows the state and leaves only real changes
  // to choose.
  menu.SetEnabled(current == HideState::Hide     ? ID_HIDE_SET_HIDE
                  : current == HideState::Unhide ? ID_HIDE_SET_UNHIDE
                                                 : ID_HIDE_SET_UNCHANGED,
                  false);
  // The menu opens where the cursor was last recorded. Its commands are the ones RouteEvents
  // registers, so m_pOwner should be the window given there.
  m_pOwner->TrackPopupMenu(menu, *LastCursorRecord());
}

// ---------------------------------------------------------------------------

CHideFlagDlg::CHideFlagDlg(ui::Window* owner) : wnd_(HideFlagDialogSpec()) {
  wnd_.SetOwner(owner);
  wnd_.On(Event::Load, [this](EventArgs&) { OnInitDialog(); });
  // Routed before the control exists; until OnInitDialog creates it, the null pointer makes the
  // handlers do nothing.
  CHideFlagCtrl::RouteEvents(wnd_, IDC_HIDE_PARTITIONS, IDC_HIDE_BOX, IDC_UNHIDE_BOX,
                             [this] { return m_pHideCtrl.get(); });
}

// Works on the caller's item, which must stay valid until the call returns.
int CHideFlagDlg::Run(OSDB_ENTRY_EX& item, const std::string& title) {
  m_pItem = &item;
  m_pszTitle = title;
  int result = wnd_.RunModal();
  // Edits are already in the settings by now, so OK needs no further step and only Cancel has to
  // undo.
  if (result == ui::IDCANCEL) RestoreUndoSnapshot();
  // The control holds pointers to the window's controls, so it is dropped after each run and made
  // anew at the next load.
  m_pHideCtrl.reset();
  return result;
}

void CHideFlagDlg::OnInitDialog() {
  m_pHideCtrl = std::make_unique<CHideFlagCtrl>(wnd_, IDC_HIDE_PARTITIONS, IDC_HIDE_BOX, IDC_UNHIDE_BOX, &wnd_);
  // The title is cut at its first zero byte; without one, find gives npos and the whole text is
  // kept.
  wnd_.At(IDC_HIDE_TITLE).SetText(m_pszTitle.substr(0, m_pszTitle.find('\0')));
  // Taken before the user can edit anything, so that Cancel restores the state from before the
  // dialog.
  TakeUndoSnapshot();
  m_pHideCtrl->SetItem(m_pItem);
}

}  // namespace vtsetup
