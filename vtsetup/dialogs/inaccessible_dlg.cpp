/*
 * Shows the hide records that FindOrphanHideRecords reports and lets the user delete them one at a
 * time. Loading the dialog creates the list object, takes the undo snapshot and fills the rows;
 * Delete passes the chosen record to RemoveHideRecordEverywhere and fills again. Deletions take
 * effect at once, and the Cancel result is what brings the snapshot back. The rows hold raw
 * pointers into m_Orphans, so the vector and the rows have to be renewed together.
 */
#include "inaccessible_dlg.h"

#include <algorithm>
#include <string>

#include "hide_records.h"
#include "partition_list.h"
#include "setup_resources.h"
#include "dialog_buttons.h"

namespace vtsetup {

namespace ui = platform::ui;
using ui::ControlKind;
using ui::Event;
using ui::EventArgs;

namespace {

constexpr int kStatic = -1;
// The name is a fixed array that need not end in a NUL, so the text takes its whole size first and
// is then cut at the first NUL; with none, find gives npos and substr keeps it all.
std::string NameHeadText(const HIDE_RECORD& r) {
  std::string text(r.nameHead.data(), r.nameHead.size());
  return text.substr(0, text.find('\0'));
}

}  // namespace

ui::WindowSpec InaccessibleDialogSpec() {
  ui::WindowSpec spec;
  spec.kind = ui::WindowKind::Dialog;
  spec.name = "CInaccessibleDlg";
  spec.templateId = IDD_INACCESSIBLE;
  spec.caption = "Inaccessible Configurations";
  spec.clientSize = {250, 150};
  spec.controls = {
      {.kind = ControlKind::Label,
       .id = kStatic,
       .caption = "Some inaccessible configurations are found. Please remove them if you no longer need it, or "
                  "click 'Cancel' to keep it unchanged.",
       .rect = {7, 7, 236, 26}},
      {.kind = ControlKind::Label,
       .id = kStatic,
       .caption = "List of inaccessible configurations:",
       .rect = {7, 36, 180, 8}},
      {.kind = ControlKind::ListView,
       .id = IDC_INACCESSIBLE_LIST,
       .rect = {7, 46, 180, 97},
       .style = ui::style::kSingleSel | ui::style::kShowSelAlways | ui::style::kFullRowSelect | ui::style::kClientEdge |
                ui::style::kNoDragDrop},
      {.kind = ControlKind::CommandButton,
       .id = IDC_INACCESSIBLE_DELETE,
       .caption = "&Delete",
       .rect = {193, 46, 50, 14}},
      OkButton({193, 111, 50, 14}),
      CancelButton({193, 129, 50, 14}),
  };
  return spec;
}

// ---------------------------------------------------------------------------

CInaccessibleListCtrl::CInaccessibleListCtrl(ui::Window& dialog, int controlId)
    : list_(dialog.Get<ui::ListView>(controlId)) {
  while (list_.ColumnCount() > 0) list_.DeleteColumn(0);
  list_.InsertColumn(0, LoadStringResource(IDS_NAME), 120);
}

void CInaccessibleListCtrl::Fill() {
  // Kept so that a refill leaves the selection near its old place: with row 2 of 3 selected and
  // one row gone, min(2, 1) selects row 1.
  int selected = list_.SelectedItem();
  list_.DeleteAllItems();
  FindOrphanHideRecords(m_Orphans);
  // Each row goes in at the top, so the rows show the records in reverse order.
  for (const HIDE_RECORD& r : m_Orphans) list_.InsertItem(0, NameHeadText(r), -1, reinterpret_cast<std::intptr_t>(&r));
  if (selected >= 0 && list_.ItemCount() > 0) {
    int row = std::min(selected, list_.ItemCount() - 1);
    list_.Select(row, true);
    list_.EnsureVisible(row);
  }
  SizeColumnToFit(list_, 0);
}

const HIDE_RECORD* CInaccessibleListCtrl::SelectedRecord() const {
  int row = list_.SelectedItem();
  return row < 0 ? nullptr : reinterpret_cast<const HIDE_RECORD*>(list_.ItemData(row));
}

// ---------------------------------------------------------------------------

CInaccessibleDlg::CInaccessibleDlg(ui::Window* owner) : wnd_(InaccessibleDialogSpec()) {
  wnd_.SetOwner(owner);
  wnd_.On(Event::Load, [this](EventArgs&) { OnInitDialog(); });
  wnd_.On(Event::SelChange, IDC_INACCESSIBLE_LIST, [this](EventArgs&) { UpdateDeleteButton(); });
  wnd_.OnCommand(IDC_INACCESSIBLE_DELETE, [this] { OnDelete(); });
}

int CInaccessibleDlg::DoModal() {
  int result = wnd_.RunModal();
  // Must come after the modal loop, when no further Delete can change the blocks.
  if (result == ui::IDCANCEL) RestoreUndoSnapshot();
  m_pList.reset();
  return 0;
}

void CInaccessibleDlg::OnInitDialog() {
  m_pList = std::make_unique<CInaccessibleListCtrl>(wnd_, IDC_INACCESSIBLE_LIST);
  // Taken before any deletion is possible; a later snapshot would make Cancel restore blocks that
  // had already lost records.
  TakeUndoSnapshot();
  Fill();
  if (m_pList->List().ItemCount() > 0) m_pList->List().Select(0, true);
  UpdateDeleteButton();
}

void CInaccessibleDlg::Fill() {
  m_pList->Fill();
  UpdateDeleteButton();
}

void CInaccessibleDlg::UpdateDeleteButton() {
  // The null test covers calls that come before OnInitDialog has made the list or after DoModal
  // has dropped it.
  if (m_pList) wnd_.At(IDC_INACCESSIBLE_DELETE).SetEnabled(m_pList->List().SelectedItem() >= 0);
}

void CInaccessibleDlg::OnDelete() {
  if (!m_pList) return;
  const HIDE_RECORD* r = m_pList->SelectedRecord();
  if (r == nullptr) return;
  const HIDE_RECORD chosen = *r;  // the list's records are made again by the fill
  RemoveHideRecordEverywhere(chosen.key, chosen.start);
  Fill();
}

}  // namespace vtsetup
