/*
 * Shows one configuration and writes edits to the drive blocks as they are made. Run lends the
 * record a slot if it has none, keeps a copy of it and starts the modal loop; OnInitDialog then
 * fills the controls and takes the undo snapshot. Later edits pass through RefreshInfo or
 * UpdateButtons, which compare the current state with that snapshot. Cancel needs both the
 * snapshot, for the blocks, and m_SavedItem, for the record in memory, so ApplyProperties renews
 * the two together.
 */
#include "properties_dlg.h"

#include <algorithm>
#include <string>

#include "config_lists.h"
#include "hide_records.h"
#include "list_icons.h"
#include "menu_items.h"
#include "os_kind.h"
#include "password_dlgs.h"
#include "platform/code_page.h"
#include "setup_resources.h"
#include "dialog_buttons.h"

namespace vtsetup {

namespace ui = platform::ui;
using ui::ControlKind;
using ui::Event;
using ui::EventArgs;

namespace {

constexpr int kStatic = -1;
constexpr std::uint8_t kTemporarySlot = 1;

// Limits the text to the stored length before trimming, so the test for an empty name sees what
// would fit the record. "Disk A  " has its last non-blank at 5 and is cut at 6. For blanks alone
// npos + 1 wraps to 0 and the whole text is erased.
std::string TrimmedName(const std::string& text) {
  std::string t = text.substr(0, ITEM_NAME_SIZE);
  t.erase(t.find_last_not_of(' ') + 1);
  return t;
}

ui::ControlSpec Label(int id, const char* caption, ui::Rect rect) {
  return {.kind = ControlKind::Label, .id = id, .caption = caption, .rect = rect};
}

}  // namespace

ui::WindowSpec PropertiesDialogSpec() {
  ui::WindowSpec spec;
  spec.kind = ui::WindowKind::Dialog;
  spec.name = "CPropertiesDlg";
  spec.templateId = IDD_PROPERTIES;
  spec.caption = "Properties";
  spec.clientSize = {250, 230};
  spec.controls = {
      {.kind = ControlKind::StaticPicture,
       .id = kStatic,
       .rect = {7, 3, 21, 20},
       .style = ui::style::kIcon,
       .picture = InformationIcon()},
      Label(kStatic, "Configuration name:", {40, 10, 80, 8}),
      {.kind = ControlKind::TextBox, .id = IDC_CONFIGURATION_NAME, .rect = {120, 8, 80, 12}},
      {.kind = ControlKind::CommandButton, .id = IDC_VALIDATE, .caption = "&Validate", .rect = {203, 7, 40, 14}},
      {.kind = ControlKind::GroupBox, .id = kStatic, .caption = "Information", .rect = {7, 26, 236, 60}},
      Label(kStatic, "Operating system:", {14, 38, 70, 8}),
      Label(IDC_PROPERTIES_OS, "", {90, 38, 140, 8}),
      Label(kStatic, "Disk:", {14, 50, 70, 8}),
      Label(IDC_PROPERTIES_DISK, "", {90, 50, 140, 8}),
      Label(kStatic, "Type:", {14, 62, 70, 8}),
      Label(IDC_PROPERTIES_TYPE, "", {90, 62, 140, 8}),
      Label(kStatic, "File system:", {14, 74, 70, 8}),
      Label(IDC_PROPERTIES_FILE_SYSTEM, "", {90, 74, 140, 8}),
      Label(kStatic, "Password:", {7, 94, 40, 8}),
      Label(IDC_ITEM_PASSWORD_STATE, "", {50, 94, 60, 8}),
      {.kind = ControlKind::CommandButton,
       .id = IDC_CHANGE_PASSWORD,
       .caption = "C&hange password",
       .rect = {120, 91, 70, 14}},
      Label(kStatic, "Partition list:", {7, 110, 60, 8}),
      // The list takes the dialog's width, so that the hide column shows beside the partitions'.
      {.kind = ControlKind::ListView,
       .id = IDC_PROPERTIES_PARTITIONS,
       .rect = {7, 120, 236, 70},
       .style = ui::style::kSingleSel | ui::style::kShowSelAlways | ui::style::kFullRowSelect | ui::style::kClientEdge |
                ui::style::kNoDragDrop},
      {.kind = ControlKind::CheckBox, .id = IDC_PROPERTIES_HIDE, .caption = "H&ide", .rect = {7, 194, 50, 10}},
      {.kind = ControlKind::CheckBox, .id = IDC_PROPERTIES_UNHIDE, .caption = "U&nhide", .rect = {62, 194, 50, 10}},
      OkButton({83, 210, 50, 14}),
      CancelButton({138, 210, 50, 14}),
      {.kind = ControlKind::CommandButton, .id = IDC_APPLY, .caption = "&Apply", .rect = {193, 210, 50, 14}},
  };
  return spec;
}

CPropertiesDlg::CPropertiesDlg(ui::Window* owner) : owner_(owner), wnd_(PropertiesDialogSpec()) {
  wnd_.SetOwner(owner);
  wnd_.On(Event::Load, [this](EventArgs&) { OnInitDialog(); });
  wnd_.On(Event::Change, IDC_CONFIGURATION_NAME, [this](EventArgs&) { OnNameChange(); });
  wnd_.OnCommand(IDC_APPLY, [this] { ApplyProperties(); });
  // The password routine saves the item itself. The refresh afterwards shows the new password
  // state and lets Apply notice the change.
  wnd_.OnCommand(IDC_CHANGE_PASSWORD, [this] {
    ChangeItemPassword(*m_pItem, &wnd_);
    RefreshInfo();
  });
  wnd_.OnCommand(IDC_VALIDATE, [this] {
    ValidateItem(*m_pItem);
    RefreshInfo();
  });
  // The control is passed as a getter because it does not exist yet: OnInitDialog creates it and
  // Run drops it at the end.
  CHideFlagCtrl::RouteEvents(
      wnd_, IDC_PROPERTIES_PARTITIONS, IDC_PROPERTIES_HIDE, IDC_PROPERTIES_UNHIDE, [this] { return m_pHideCtrl.get(); },
      [this] { UpdateButtons(); });
}

int CPropertiesDlg::Run(OSDB_ENTRY_EX& item) {
  m_pItem = &item;
  // The copy is made before a slot is lent, so its flags still say slot 0 and a Cancel can hand
  // the slot back.
  m_SavedItem = item;
  if (item.Slot() == 0) {
    // The entry is removed while the record still has its old flags, and only then is the slot bit
    // set and the record saved under it.
    DeleteItemEverywhere(item);
    item.flags = static_cast<std::uint8_t>(item.flags | kTemporarySlot);
    // With no room for the record the dialog does not open at all.
    if (SaveItem(item) == 0) {
      ui::MessageBox(owner_, LoadStringResource(IDS_TOO_MANY_CONFIGURATIONS), LoadStringResource(IDS_CAPTION),
                     ui::MB_OK | ui::MB_ICONERROR);
      return 0;
    }
    m_bTempSlot = 1;
  }
  int result = wnd_.RunModal();
  if (result == ui::IDOK) {
    // Without a hide flag the configuration needs no slot of its own.
    if (m_bTempSlot == 1 && m_pHideCtrl && m_pHideCtrl->m_List.m_bAllUnchanged == 1) {
      // The same order as on entry: the entry with the lent slot is removed first, then the slot
      // bits are cleared and the record is stored without them.
      DeleteItemEverywhere(*m_pItem);
      m_pItem->flags = static_cast<std::uint8_t>(m_pItem->flags & ~ITEM_SLOT_MASK);
      SaveItem(*m_pItem);
    }
  } else {
    // The snapshot was taken after the slot had been lent, so restoring it brings back an entry
    // that still holds the slot. That is why the branch below deletes that entry and saves the
    // earlier record again.
    RestoreUndoSnapshot();
    if (m_bTempSlot == 1) {
      DeleteItemEverywhere(*m_pItem);
      *m_pItem = m_SavedItem;
      SaveItem(*m_pItem);
    } else {
      *m_pItem = m_SavedItem;
    }
  }
  // Dropped only here, because the test after IDOK still reads the list's state from it.
  m_pHideCtrl.reset();
  return 0;
}

void CPropertiesDlg::OnInitDialog() {
  // Setting the name's text below can raise a change event. The flag makes OnNameChange ignore it,
  // so that loading does not save anything.
  loading_ = true;
  const OSDB_ENTRY_EX& c = *m_pItem;
  m_pHideCtrl = std::make_unique<CHideFlagCtrl>(wnd_, IDC_PROPERTIES_PARTITIONS, IDC_PROPERTIES_HIDE,
                                                IDC_PROPERTIES_UNHIDE, &wnd_);
  // Hands the item to the hide control first, so that the partition list can be filled before a
  // row is selected in it.
  RefreshInfo();
  auto& partitions = wnd_.Get<ui::ListView>(IDC_PROPERTIES_PARTITIONS);
  // Hide records need a slot as their key, so without one the partition list is disabled.
  if (c.Slot() != 0) {
    if (partitions.ItemCount() > 0) partitions.Select(0, true);
  } else {
    partitions.SetEnabled(false);
  }
  wnd_.At(IDC_PROPERTIES_DISK).SetText(std::string(1, static_cast<char>('0' + c.drive)));
  wnd_.At(IDC_PROPERTIES_TYPE).SetText(PartitionKindText(c) + " " + PartitionNumberText(c));
  // The record's own code wins if it is nonzero, then that of its partition record, if there is
  // one, else 0. A code of 0 with a partition record holding 7 shows the name for 7.
  std::uint8_t fs = c.fsCode != 0 ? c.fsCode : (c.partitionRecord != nullptr ? c.partitionRecord->fsCode : 0);
  wnd_.At(IDC_PROPERTIES_FILE_SYSTEM).SetText(std::string(FsCodeName(fs)));
  wnd_.At(IDC_PROPERTIES_OS).SetText(std::string(OsKindName(c.kind)));
  auto& edit = wnd_.Get<ui::TextBox>(IDC_CONFIGURATION_NAME);
  edit.SetMaxLength(static_cast<int>(ITEM_NAME_SIZE));
  edit.SetText(ConfigurationName(c));
  TakeUndoSnapshot();
  loading_ = false;
  // Repeated because the buttons depend on the snapshot, which did not exist in this form at the
  // first call.
  RefreshInfo();
}

void CPropertiesDlg::RefreshInfo() {
  if (m_pHideCtrl) m_pHideCtrl->SetItem(m_pItem);
  // The mask has a fixed length, so it tells nothing about the length of the password.
  wnd_.At(IDC_ITEM_PASSWORD_STATE).SetText(HasItemPassword(*m_pItem) ? "********" : LoadStringResource(IDS_NONE));
  wnd_.At(IDC_VALIDATE).SetVisible(IsItemInvalid(*m_pItem));
  UpdateButtons();
}

// A blank name disables both OK and Apply. Apply also needs a difference from the last snapshot,
// so it turns grey again right after use.
void CPropertiesDlg::UpdateButtons() {
  bool named = !TrimmedName(wnd_.At(IDC_CONFIGURATION_NAME).Text()).empty();
  wnd_.At(IDC_APPLY).SetEnabled(named && IsChangedSinceSnapshot());
  wnd_.At(ui::IDOK).SetEnabled(named);
}

// Runs on each change of the edit, so the stored name follows the typing without waiting for OK.
void CPropertiesDlg::OnNameChange() {
  if (loading_ || m_pItem == nullptr) return;
  platform::AnsiField name = platform::ToAnsiField(wnd_.At(IDC_CONFIGURATION_NAME).Text(), ITEM_NAME_SIZE);
  if (!name.ok()) {
    ui::MessageBox(&wnd_, name.refusal, LoadStringResource(IDS_CAPTION), ui::MB_OK | ui::MB_ICONEXCLAMATION);
    // The edit shows the name as stored again.
    wnd_.At(IDC_CONFIGURATION_NAME).SetText(ConfigurationName(*m_pItem));
    return;
  }
  // The field is cleared first so that a shorter name leaves no tail: "Linux" changed to "DOS"
  // would otherwise read "DOSux".
  m_pItem->name.fill('\0');
  std::copy(name.bytes.begin(), name.bytes.end(), m_pItem->name.begin());
  SaveItem(*m_pItem);
  UpdateButtons();
}

void CPropertiesDlg::ApplyProperties() {
  TakeUndoSnapshot();
  // Once a hide flag was applied, the slot stays for good.
  if (m_pHideCtrl && m_pHideCtrl->m_List.m_bAllUnchanged == 0) m_bTempSlot = 0;
  // The saved flags are kept while the other fields take their applied values. As long as the slot
  // is only lent, a later Cancel can still return the record to having none.
  std::uint8_t flags = m_SavedItem.flags;
  m_SavedItem = *m_pItem;
  m_SavedItem.flags = flags;
  UpdateButtons();
  wnd_.SetFocusTo(&wnd_.At(IDC_CONFIGURATION_NAME));
}

}  // namespace vtsetup
