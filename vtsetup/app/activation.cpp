/*
 * Puts up the dialogs that choose drives for activation and carry out deactivation. The activation
 * dialog only picks a drive: it lists the present ones, lets OK through for a drive that can still
 * take Vantor, and leaves the number for RunActivateDialog to hand back. The deactivation dialogs
 * do the work themselves through RestoreOldMbr and, if ticked, ClearAllConfigurations.
 * RunDeactivateDialogs tries the one-drive confirmation first, which cancels its own creation when
 * several drives qualify, and then falls back to the dialog with a box per drive. Both directions
 * rest on the same two drive tests, so the lists and the buttons agree.
 */
#include "activation.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "dialog_buttons.h"
#include "disk_access.h"
#include "config_lists.h"
#include "platform/gfx/text.h"
#include "setup_resources.h"
#include "vantor_install.h"

namespace vtsetup {

namespace ui = platform::ui;
using ui::ControlKind;

namespace {

// Id for labels that no handler looks up; a label whose text is set later needs an id of its own.
constexpr int kStatic = -1;

// There is no range check here, so d must be a valid drive index. A caller that may hold -1 has to
// test it first, as OnDisactivate does.
DRIVE_BLOCK& Block(int d) { return g_DriveBlocks[static_cast<std::size_t>(d)]; }

void ShowOperationError(ui::Window& owner) {
  ui::MessageBox(&owner, LoadStringResource(IDS_OPERATION_ERROR), LoadStringResource(IDS_CAPTION),
                 ui::MB_OK | ui::MB_ICONERROR);
}

ui::WindowSpec ActivateSpec() {
  ui::WindowSpec spec;
  spec.name = "CActivateDlg";
  spec.templateId = IDD_ACTIVATE;
  spec.caption = "Vantor Activation";
  spec.clientSize = {220, 120};
  spec.controls = {
      {.kind = ControlKind::Label,
       .id = kStatic,
       .caption = "Select hard drive you want Vantor to be activated on:",
       .rect = {7, 7, 206, 8}},
      {.kind = ControlKind::Label, .id = kStatic, .caption = "Physical drives:", .rect = {7, 20, 100, 8}},
      {.kind = ControlKind::ListView,
       .id = IDC_ACTIVATE_LIST,
       .rect = {7, 30, 206, 62},
       .style = ui::style::kSingleSel | ui::style::kShowSelAlways | ui::style::kFullRowSelect},
      OkButton({109, 99, 50, 14}),
      CancelButton({163, 99, 50, 14}),
  };
  return spec;
}

// The text label has no caption because the Load handler fills in the drive number. The buttons
// carry their own command ids instead of IDOK and IDCANCEL, so the constructor maps each of them,
// and IDCANCEL as well, to a result.
ui::WindowSpec DeactivateSpec() {
  ui::WindowSpec spec;
  spec.name = "CDeactivateDlg";
  spec.templateId = IDD_DEACTIVATE;
  spec.caption = "Vantor Disactivation";
  spec.clientSize = {200, 64};
  spec.controls = {
      {.kind = ControlKind::Label, .id = IDC_DEACTIVATE_TEXT, .rect = {7, 7, 186, 8}},
      {.kind = ControlKind::CheckBox,
       .id = IDC_CLEAR_ALL_MENUS,
       .caption = "&Delete all entries in boot menu",
       .rect = {7, 22, 186, 10}},
      {.kind = ControlKind::CommandButton,
       .id = ID_DISACTIVATE,
       .caption = "Disactivate",
       .rect = {89, 43, 50, 14},
       .style = ui::style::kDefault},
      {.kind = ControlKind::CommandButton,
       .id = ID_DEACTIVATE_CANCEL,
       .caption = "Cancel",
       .rect = {143, 43, 50, 14},
       .style = ui::style::kCancel},
  };
  return spec;
}

ui::WindowSpec DeactivateDrivesSpec() {
  ui::WindowSpec spec;
  spec.name = "CDeactivateDrivesDlg";
  spec.templateId = IDD_DEACTIVATE_DRIVES;
  spec.caption = "Vantor Disactivation";
  spec.clientSize = {200, 110};
  spec.controls = {
      {.kind = ControlKind::Label,
       .id = IDC_DEACTIVATE_TEXT,
       .caption = "Select hard drive you want to disactivate Vantor on:",
       .rect = {7, 7, 186, 8}},
  };
  // The four boxes sit 12 units apart, at y = 20, 32, 44 and 56, with consecutive ids. Other
  // methods find box i as IDC_DRIVE_BOX_FIRST + i, so the ids must stay consecutive. The captions
  // come from OnInitDialog.
  for (int i = 0; i < 4; ++i)
    spec.controls.push_back(
        {.kind = ControlKind::CheckBox, .id = IDC_DRIVE_BOX_FIRST + i, .rect = {14, 20 + 12 * i, 170, 10}});
  spec.controls.push_back({.kind = ControlKind::CheckBox,
                           .id = IDC_CLEAR_ALL_MENUS,
                           .caption = "&Delete all entries in boot menu",
                           .rect = {7, 70, 186, 10}});
  spec.controls.push_back({.kind = ControlKind::CommandButton,
                           .id = ui::IDOK,
                           .caption = "Disactivate",
                           .rect = {89, 89, 50, 14},
                           .style = ui::style::kDefault});
  spec.controls.push_back(CancelButton({143, 89, 50, 14}));
  return spec;
}

}  // namespace

// Differs from CanDeactivateVantor only in the last test. A present, writable drive therefore
// passes exactly one of the two, and an absent or read-only drive passes neither.
bool CanActivateVantor(int d) {
  const DRIVE_BLOCK& block = Block(d);
  return block.IsPresent() && MayWriteArea(block) && !IsVantorInstalled(block);
}

bool CanDeactivateVantor(int d) {
  const DRIVE_BLOCK& block = Block(d);
  return block.IsPresent() && MayWriteArea(block) && IsVantorInstalled(block);
}

// A drive whose geometry cannot be read is shown with the size text of 0 sectors; the failure
// itself is not reported here.
std::string DriveSizeText(const DRIVE_BLOCK& block) {
  DRIVE_GEOMETRY geometry;
  std::uint32_t sectors = GetDriveGeometry(block.BiosDrive(), geometry) == RWD_SUCCESS ? geometry.TotalSectors() : 0;
  // Above 2097151 sectors is 1024 MB or more: the same split as the info panel.
  return PartitionSizeText(sectors);
}

// ---------------------------------------------------------------------------

CActivateDlg::CActivateDlg(ui::Window* owner) : wnd_(ActivateSpec()) {
  wnd_.SetOwner(owner);
  wnd_.On(ui::Event::Load, [this](ui::EventArgs&) { OnInitDialog(); });
  wnd_.On(ui::Event::SelChange, IDC_ACTIVATE_LIST, [this](ui::EventArgs&) { UpdateOk(); });
  // A double-click counts as OK only on a drive that can take Vantor; on another row it does
  // nothing and the dialog stays open.
  wnd_.On(ui::Event::DblClick, IDC_ACTIVATE_LIST, [this](ui::EventArgs&) {
    if (SelectedDriveFree()) OnOK();
  });
  wnd_.OnCommand(ui::IDOK, [this] { OnOK(); });
}

void CActivateDlg::OnInitDialog() {
  auto& list = wnd_.Get<ui::ListView>(IDC_ACTIVATE_LIST);
  list.InsertColumn(0, LoadStringResource(IDS_DRIVE), 60);
  list.InsertColumn(1, LoadStringResource(IDS_SIZE), 100);
  std::string active = LoadStringResource(IDS_ACTIVE), inactive = LoadStringResource(IDS_INACTIVE);
  platform::gfx::FontSpec font;
  // The third column must fit whichever state text is wider and also its heading, each with 12
  // pixels to spare. State texts of 40 and 48 and a heading of 44 give max(60, 56) = 60.
  int third =
      std::max(platform::gfx::MeasureText(active, font).width, platform::gfx::MeasureText(inactive, font).width);
  list.InsertColumn(
      2, LoadStringResource(IDS_VANTOR_COLUMN),
      std::max(third + 12, platform::gfx::MeasureText(LoadStringResource(IDS_VANTOR_COLUMN), font).width + 12));
  for (int d = 0; d < 4; ++d) {
    if (!Block(d).IsPresent()) continue;
    // The drive number goes into the row's item data because absent drives are skipped and row and
    // drive can differ. With drives 0 and 2 present, row 1 holds drive 2.
    int row = list.InsertItem(list.ItemCount(), std::string(1, static_cast<char>('0' + d)), -1, d);
    list.SetItemText(row, 1, DriveSizeText(Block(d)));
    list.SetItemText(row, 2, IsVantorInstalled(Block(d)) ? active : inactive);
  }
  // The first row is selected even if its drive already has Vantor; UpdateOk then leaves OK
  // disabled. It also disables OK for an empty list.
  if (list.ItemCount() > 0) list.Select(0, true);
  UpdateOk();
}

// The one test behind OK's enabled state, the double-click and OnOK. It fails with no selection
// and reads the drive from the item data, not from the row number.
bool CActivateDlg::SelectedDriveFree() const {
  auto& list = wnd_.Get<ui::ListView>(IDC_ACTIVATE_LIST);
  int row = list.SelectedItem();
  if (row < 0) return false;
  int d = static_cast<int>(list.ItemData(row));
  return d >= 0 && d < 4 && CanActivateVantor(d);
}

void CActivateDlg::UpdateOk() { wnd_.At(ui::IDOK).SetEnabled(SelectedDriveFree()); }

void CActivateDlg::OnOK() {
  // The list's own Enter can reach here with a drive that already has Vantor.
  if (!SelectedDriveFree()) return;
  auto& list = wnd_.Get<ui::ListView>(IDC_ACTIVATE_LIST);
  // The test above has limited the value to 0 to 3, so the narrowing loses nothing. It must be
  // stored before the dialog ends, as RunActivateDialog reads it afterwards.
  m_nDriveIndex = static_cast<std::uint8_t>(list.ItemData(list.SelectedItem()));
  wnd_.EndModal(ui::IDOK);
}

// ---------------------------------------------------------------------------

CDeactivateDlg::CDeactivateDlg(ui::Window* owner) : wnd_(DeactivateSpec()) {
  wnd_.SetOwner(owner);
  // Counting happens at creation so that the window never appears when several drives qualify:
  // cancelling makes DoModal return -1. With exactly one match m_nDriveIndex is that drive; with
  // none it stays -1 and the dialog still opens.
  wnd_.On(ui::Event::Create, [this](ui::EventArgs& a) {
    int count = 0;
    for (int d = 0; d < 4; ++d)
      if (CanDeactivateVantor(d)) {
        ++count;
        m_nDriveIndex = d;
      }
    if (count > 1) a.cancel = true;
  });
  wnd_.On(ui::Event::Load, [this](ui::EventArgs&) {
    char text[96];
    // The drive is passed as a character code, so index 2 becomes '2' and -1 becomes '?'. Text
    // beyond 95 characters is cut off.
    std::snprintf(text, sizeof text, LoadStringResource(IDS_CONFIRM_DEACTIVATION).c_str(),
                  m_nDriveIndex >= 0 ? '0' + m_nDriveIndex : '?');
    wnd_.At(IDC_DEACTIVATE_TEXT).SetText(text);
  });
  wnd_.OnCommand(ID_DISACTIVATE, [this] { OnDisactivate(); });
  wnd_.OnCommand(ID_DEACTIVATE_CANCEL, [this] { wnd_.EndModal(ID_DEACTIVATE_CANCEL); });
  wnd_.OnCommand(ui::IDCANCEL, [this] { wnd_.EndModal(ID_DEACTIVATE_CANCEL); });
}

// The index is tested before Block is called, since -1 would index outside the array.
// RestoreOldMbr reports failure as 0, and the menus are cleared only after it succeeded. The
// dialog closes with ID_DISACTIVATE in either case, so that result does not prove success.
void CDeactivateDlg::OnDisactivate() {
  bool present = m_nDriveIndex >= 0 && Block(m_nDriveIndex).IsPresent();
  if (!present || RestoreOldMbr(Block(m_nDriveIndex)) == 0) {
    ShowOperationError(wnd_);
  } else if (wnd_.Get<ui::CheckBox>(IDC_CLEAR_ALL_MENUS).Value() != 0) {
    // A drive that could not be cleared is reported rather than passed over.
    if (!ClearAllConfigurations()) ShowOperationError(wnd_);
  }
  wnd_.EndModal(ID_DISACTIVATE);
}

// ---------------------------------------------------------------------------

CDeactivateDrivesDlg::CDeactivateDrivesDlg(ui::Window* owner) : wnd_(DeactivateDrivesSpec()) {
  wnd_.SetOwner(owner);
  wnd_.On(ui::Event::Load, [this](ui::EventArgs&) { OnInitDialog(); });
  for (int i = 0; i < 4; ++i) wnd_.OnClick(IDC_DRIVE_BOX_FIRST + i, [this] { UpdateClearBox(); });
  wnd_.OnCommand(ui::IDOK, [this] { OnOK(); });
}

// Packs the qualifying drives into the first boxes and records the drive behind each one in
// m_BoxDrive. With drives 1 and 3, box 0 stands for drive 1 and box 1 for drive 3, while boxes 2
// and 3 are hidden and marked NO_DRIVE_BOX so that later loops skip them.
void CDeactivateDrivesDlg::OnInitDialog() {
  std::size_t box = 0;
  for (int d = 0; d < 4; ++d) {
    if (!CanDeactivateVantor(d)) continue;
    std::string text = LoadStringResource(IDS_DRIVE) + " " + static_cast<char>('0' + d) + ", " +
                       LoadStringResource(IDS_SIZE) + " " + DriveSizeText(Block(d));
    wnd_.At(IDC_DRIVE_BOX_FIRST + static_cast<int>(box)).SetText(text);
    m_BoxDrive[box++] = d;
  }
  for (; box < m_BoxDrive.size(); ++box) {
    wnd_.At(IDC_DRIVE_BOX_FIRST + static_cast<int>(box)).SetVisible(false);
    m_BoxDrive[box] = NO_DRIVE_BOX;
  }
  UpdateClearBox();
}

// Deleting all menu entries is offered only while every listed drive is ticked. Unticking one also
// resets the option, because OnOK reads its value and not whether it is enabled.
void CDeactivateDrivesDlg::UpdateClearBox() {
  bool all = true;
  for (std::size_t i = 0; i < m_BoxDrive.size(); ++i)
    if (m_BoxDrive[i] != NO_DRIVE_BOX && wnd_.Get<ui::CheckBox>(IDC_DRIVE_BOX_FIRST + static_cast<int>(i)).Value() == 0)
      all = false;
  auto& clear = wnd_.Get<ui::CheckBox>(IDC_CLEAR_ALL_MENUS);
  if (!all) clear.SetValue(0);
  clear.SetEnabled(all);
}

// Works through the ticked drives in order and stops at the first failure. Drives already done
// stay changed, the menus are left alone, and the dialog ends with 0. The menus are cleared only
// after every ticked drive succeeded.
void CDeactivateDrivesDlg::OnOK() {
  for (std::size_t i = 0; i < m_BoxDrive.size(); ++i) {
    int d = m_BoxDrive[i];
    if (d == NO_DRIVE_BOX || wnd_.Get<ui::CheckBox>(IDC_DRIVE_BOX_FIRST + static_cast<int>(i)).Value() == 0) continue;
    if (!Block(d).IsPresent() || RestoreOldMbr(Block(d)) == 0) {
      ShowOperationError(wnd_);
      wnd_.EndModal(0);
      return;
    }
  }
  if (wnd_.Get<ui::CheckBox>(IDC_CLEAR_ALL_MENUS).Value() != 0 && !ClearAllConfigurations()) ShowOperationError(wnd_);
  wnd_.EndModal(ui::IDOK);
}

// ---------------------------------------------------------------------------

int RunActivateDialog(ui::Window& owner, int& drive) {
  CActivateDlg dlg(&owner);
  int result = dlg.DoModal();
  // On any other result the caller's variable keeps its value, so the result must be checked
  // before drive is used.
  if (result == ui::IDOK) drive = dlg.m_nDriveIndex;
  return result;
}

void RunDeactivateDialogs(ui::Window& owner) {
  {
    // The block destroys the first dialog before the second is built. Only -1 leads on to the
    // second; a cancel or a completed removal ends here.
    CDeactivateDlg one(&owner);
    if (one.DoModal() != -1) return;
  }
  CDeactivateDrivesDlg several(&owner);
  several.DoModal();
}

}  // namespace vtsetup
