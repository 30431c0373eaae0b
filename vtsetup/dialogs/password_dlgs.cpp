/*
 * Asks for, checks and changes the password of a configuration record, and lists the records of
 * the drives that are present with an icon for whether each is locked. The settings window hands
 * the selected record to ChangeItemPassword, which runs the old-password prompt, then the
 * new-password prompt, then seals and saves the record. The bytes unsealed in the first step are
 * needed in the last, so that order is fixed. Afterwards the list is built again from g_Configs.
 * An undo snapshot taken when the window loads lets Cancel take back changes that were already
 * saved.
 */
#include "password_dlgs.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "config_lists.h"
#include "config_merge.h"
#include "list_icons.h"
#include "menu_items.h"
#include "platform/gfx/text.h"
#include "setup_resources.h"
#include "dialog_buttons.h"

namespace vtsetup {

namespace ui = platform::ui;
using ui::ControlKind;
using ui::Event;
using ui::EventArgs;

namespace {

constexpr int kStatic = -1;
constexpr std::uint8_t kLogicalBit = 0x80;
constexpr int kColumnPadding = 12;

// Overwrites a buffer that held a password, so that it does not linger.
template <typename Buffer>
void WipeText(Buffer& text) {
  // The writes go through a volatile pointer because the compiler could otherwise drop stores to a
  // buffer that is not read again.
  volatile auto* p = text.data();
  for (std::size_t i = 0; i < text.size(); ++i) p[i] = 0;
}

// The first `max` characters of the edit into a NUL-terminated buffer; the
// edit's own copy is cleared by the caller when the dialog stays open.
template <std::size_t N>
void ReadEdit(ui::Window& wnd, int id, std::array<char, N>& out) {
  std::string text = wnd.Get<ui::TextBox>(id).Text();
  // Zeroing the whole buffer first ends the text and clears its tail, which the whole-buffer
  // comparison in CNewPasswordDlg::OnOK relies on.
  out.fill('\0');
  // At most N - 1 characters are copied, so the last element stays NUL. With N = 9, a text of 12
  // characters gives 8 and the terminator.
  std::copy_n(text.begin(), std::min(text.size(), N - 1), out.begin());
  WipeText(text);
}

void ClearEdit(ui::Window& wnd, int id) { wnd.Get<ui::TextBox>(id).SetText(""); }

void ShowError(ui::Window* owner, int stringId) {
  ui::MessageBox(owner, LoadStringResource(stringId), LoadStringResource(IDS_CAPTION), ui::MB_OK | ui::MB_ICONERROR);
}

ui::ControlSpec PasswordEdit(int id, ui::Rect rect) {
  return {.kind = ControlKind::TextBox, .id = id, .rect = rect, .passwordChar = U'*'};
}

int TextWidth(const std::string& text) { return platform::gfx::MeasureText(text, platform::gfx::FontSpec{}).width; }

// Adapts the item check to the prompt's generic callback. The data pointer must be the pair that
// CheckOldItemPassword builds, with exactly this type, since the cast is unchecked.
int VerifyItemCallback(COldPasswordDlg& dialog, int, void* data) {
  auto* context = static_cast<std::pair<OSDB_ENTRY_EX*, ProtectedBytes*>*>(data);
  return VerifyItemPassword(dialog, *context->first, *context->second);
}

}  // namespace

// Rectangles are x, y, width, height. The buttons start at 129 and are 50 wide, so they end at 179
// and leave the same margin of 7 as on the left of the 186 wide client area.
ui::WindowSpec OldPasswordDialogSpec() {
  ui::WindowSpec spec;
  spec.kind = ui::WindowKind::Dialog;
  spec.name = "COldPasswordDlg";
  spec.templateId = IDD_OLD_PASSWORD;
  spec.caption = "Old Password";
  spec.clientSize = {186, 46};
  spec.controls = {
      {.kind = ControlKind::Label, .id = kStatic, .caption = "Password:", .rect = {7, 9, 40, 8}},
      PasswordEdit(IDC_PASSWORD, {50, 7, 72, 12}),
      OkButton({129, 7, 50, 14}),
      CancelButton({129, 24, 50, 14}),
  };
  return spec;
}

// The OK button has its own id instead of IDOK, so a click reaches OnOK, which alone reports IDOK,
// and does so after the two entries have matched.
ui::WindowSpec NewPasswordDialogSpec() {
  ui::WindowSpec spec;
  spec.kind = ui::WindowKind::Dialog;
  spec.name = "CNewPasswordDlg";
  spec.templateId = IDD_NEW_PASSWORD;
  spec.caption = "New Password";
  spec.clientSize = {186, 46};
  spec.controls = {
      {.kind = ControlKind::Label, .id = kStatic, .caption = "Password:", .rect = {7, 9, 40, 8}},
      PasswordEdit(IDC_PASSWORD, {50, 7, 72, 12}),
      {.kind = ControlKind::Label, .id = kStatic, .caption = "Confirm:", .rect = {7, 26, 40, 8}},
      PasswordEdit(IDC_PASSWORD_CONFIRM, {50, 24, 72, 12}),
      {.kind = ControlKind::CommandButton,
       .id = IDC_NEW_PASSWORD_OK,
       .caption = "OK",
       .rect = {129, 7, 50, 14},
       .style = ui::style::kDefault},
      CancelButton({129, 24, 50, 14}),
  };
  return spec;
}

ui::WindowSpec PasswordSettingDialogSpec() {
  ui::WindowSpec spec;
  spec.kind = ui::WindowKind::Dialog;
  spec.name = "CPasswordSettingDlg";
  spec.templateId = IDD_PASSWORD_SETTING;
  spec.caption = "Vantor Password Setting";
  spec.clientSize = {262, 150};
  spec.controls = {
      {.kind = ControlKind::Label,
       .id = kStatic,
       .caption = "Here you can manage passwords for items.",
       .rect = {7, 7, 190, 8}},
      {.kind = ControlKind::Label, .id = kStatic, .caption = "Boot list:", .rect = {7, 20, 60, 8}},
      {.kind = ControlKind::ListView,
       .id = IDC_PASSWORD_LIST,
       .rect = {7, 30, 190, 113},
       .style = ui::style::kSingleSel | ui::style::kShowSelAlways | ui::style::kFullRowSelect | ui::style::kClientEdge},
      OkButton({205, 7, 50, 14}),
      CancelButton({205, 24, 50, 14}),
      {.kind = ControlKind::CommandButton, .id = IDC_CHANGE_PASSWORD, .caption = "C&hange", .rect = {205, 50, 50, 14}},
  };
  return spec;
}

// The top bit of the partition byte selects the kind and the low seven bits hold the number. A
// value of 0x85 is thus logical, and PartitionNumberText gives "05" for it.
std::string PartitionKindText(const OSDB_ENTRY& item) {
  return LoadStringResource((item.partition & kLogicalBit) != 0 ? IDS_LOGICAL : IDS_PRIMARY);
}

std::string PartitionNumberText(const OSDB_ENTRY& item) {
  char number[8];
  // The largest number left after masking is 127, so three digits and the terminator fit in the
  // buffer.
  std::snprintf(number, sizeof number, "%.2u", static_cast<unsigned>(item.partition & ~kLogicalBit & 0xFF));
  return number;
}

// Looks at the first PASSWORD_SIZE bytes of the seal body. All zero there means that the item has
// no password; one nonzero byte is enough to count as locked.
bool HasItemPassword(const OSDB_ENTRY& item) {
  return std::any_of(item.sealBody.begin(), item.sealBody.begin() + PASSWORD_SIZE,
                     [](std::uint8_t b) { return b != 0; });
}

// ---------------------------------------------------------------------------

COldPasswordDlg::COldPasswordDlg(ui::Window* owner) : wnd_(OldPasswordDialogSpec()) {
  wnd_.SetOwner(owner);
  // The handlers capture this, which is why the class cannot be copied.
  wnd_.On(Event::Load, [this](EventArgs&) {
    auto& edit = wnd_.Get<ui::TextBox>(IDC_PASSWORD);
    edit.SetMaxLength(static_cast<int>(PASSWORD_SIZE));
    wnd_.SetFocusTo(&edit);
  });
  wnd_.OnCommand(ui::IDOK, [this] { OnOK(); });
}

COldPasswordDlg::~COldPasswordDlg() { WipeText(m_szPassword); }

// The callback and its arguments are stored before the modal run because OnOK uses them from
// inside it. After IDOK the typed text stays readable through Typed() until the destructor wipes
// it; any other result wipes it here.
int COldPasswordDlg::RunWithVerify(Verify verify, int value, void* data) {
  m_pfnVerify = verify;
  m_nVerifyValue = value;
  m_pVerifyData = data;
  int result = wnd_.RunModal();
  if (result != ui::IDOK) WipeText(m_szPassword);
  return result;
}

// Moves the text out of the edit, then lets the callback judge it. The buffer must be filled
// first, since the callback reads it through the dialog reference.
void COldPasswordDlg::OnOK() {
  ReadEdit(wnd_, IDC_PASSWORD, m_szPassword);
  ClearEdit(wnd_, IDC_PASSWORD);
  // Zero means accepted. A null callback counts as a refusal, so the dialog cannot end with IDOK
  // without a check.
  if (m_pfnVerify != nullptr && m_pfnVerify(*this, m_nVerifyValue, m_pVerifyData) == 0) {
    wnd_.EndModal(ui::IDOK);
    return;
  }
  // After a wrong entry the dialog stays open with an empty edit and a wiped buffer, and the user
  // may try again without a limit here.
  WipeText(m_szPassword);
  ShowError(&wnd_, IDS_INCORRECT_PASSWORD);
  wnd_.SetFocusTo(&wnd_.Get<ui::TextBox>(IDC_PASSWORD));
}

// ---------------------------------------------------------------------------

CNewPasswordDlg::CNewPasswordDlg(ui::Window* owner) : wnd_(NewPasswordDialogSpec()) {
  wnd_.SetOwner(owner);
  wnd_.On(Event::Load, [this](EventArgs&) {
    wnd_.Get<ui::TextBox>(IDC_PASSWORD).SetMaxLength(static_cast<int>(PASSWORD_SIZE));
    wnd_.Get<ui::TextBox>(IDC_PASSWORD_CONFIRM).SetMaxLength(static_cast<int>(PASSWORD_SIZE));
  });
  wnd_.OnCommand(IDC_NEW_PASSWORD_OK, [this] { OnOK(); });
}

CNewPasswordDlg::~CNewPasswordDlg() {
  WipeText(m_szPassword);
  WipeText(m_szConfirm);
}

int CNewPasswordDlg::DoModal() {
  int result = wnd_.RunModal();
  // Only an accepted password survives the modal run, for the caller to read through Password()
  // while the dialog object exists.
  if (result != ui::IDOK) WipeText(m_szPassword);
  return result;
}

// Both edits are read before either is cleared, and they are cleared whether or not the entries
// match.
void CNewPasswordDlg::OnOK() {
  ReadEdit(wnd_, IDC_PASSWORD, m_szPassword);
  ReadEdit(wnd_, IDC_PASSWORD_CONFIRM, m_szConfirm);
  ClearEdit(wnd_, IDC_PASSWORD);
  ClearEdit(wnd_, IDC_PASSWORD_CONFIRM);
  // Both buffers are NUL-terminated and zero-filled, so comparing them whole
  // compares length and characters without an early exit.
  unsigned diff = 0;
  // Each differing pair leaves at least one bit set in diff. "ab" against "ac" gives 0x62 ^ 0x63 =
  // 1, and later equal characters cannot clear it.
  for (std::size_t i = 0; i < m_szPassword.size(); ++i)
    diff |= static_cast<unsigned char>(m_szPassword[i] ^ m_szConfirm[i]);
  WipeText(m_szConfirm);
  if (diff == 0) {
    wnd_.EndModal(ui::IDOK);
    return;
  }
  // A mismatch shows no message. The user finds both edits empty and the focus on the first. Two
  // empty entries do match and are accepted.
  WipeText(m_szPassword);
  wnd_.SetFocusTo(&wnd_.Get<ui::TextBox>(IDC_PASSWORD));
}

// ---------------------------------------------------------------------------

int VerifyItemPassword(COldPasswordDlg& dialog, OSDB_ENTRY_EX& item, ProtectedBytes& out) {
  // Typed() views the dialog's buffer up to the first NUL, so this gives a useful answer only once
  // OnOK has filled it.
  return VerifyItemPassword(dialog.Typed(), item, out);
}

int CheckOldItemPassword(OSDB_ENTRY_EX& item, ProtectedBytes& out, ui::Window* owner) {
  // An item without a password needs no prompt, but the caller still needs its protected bytes for
  // sealing, so they are loaded directly.
  if (!HasItemPassword(item)) {
    out = LoadProtectedBytes(item);
    return 0;
  }
  COldPasswordDlg dialog(owner);
  // The pair lives on this stack frame. That is enough because RunWithVerify returns only after
  // the modal run, and the callback is called only during it.
  std::pair<OSDB_ENTRY_EX*, ProtectedBytes*> context{&item, &out};
  return dialog.RunWithVerify(&VerifyItemCallback, 0, &context) == ui::IDOK ? 0 : 1;
}

// Cancelling either prompt leaves the item unchanged. The unsealed bytes are wiped at the end on
// each path, including a cancelled or failed one.
void ChangeItemPassword(OSDB_ENTRY_EX& item, ui::Window* owner) {
  ProtectedBytes unsealed{};
  if (CheckOldItemPassword(item, unsealed, owner) == 0) {
    CNewPasswordDlg dialog(owner);
    // The dialog never holds more than 8 characters, so the seal cannot refuse.
    if (dialog.DoModal() == ui::IDOK && SetItemPassword(item, unsealed, dialog.Password())) {
      // SaveItem returning 0 means that the record found no room, which is reported to the user.
      if (SaveItem(item) == 0) ShowError(owner, IDS_TOO_MANY_CONFIGURATIONS);
    }
  }
  WipeText(unsealed);
}

// ---------------------------------------------------------------------------

CPasswordListCtrl::CPasswordListCtrl(ui::Window& dialog, int controlId) : list_(dialog.Get<ui::ListView>(controlId)) {
  // The order of the images matters: Fill uses index 0 for an item without a password and 1 for
  // one with it.
  ui::ImageList images;
  images.Add(PasswordIcon(ICON_NO_PASSWORD));
  images.Add(PasswordIcon(ICON_PASSWORD));
  list_.SetImageList(std::move(images));
  list_.InsertColumn(0, LoadStringResource(IDS_NAME), NAME_COLUMN_WIDTH);
  std::string disk = LoadStringResource(IDS_DISK);
  list_.InsertColumn(1, disk, TextWidth(disk) + 15);
  list_.InsertColumn(2, LoadStringResource(IDS_TYPE), 70);
  list_.InsertColumn(3, "N", 40);
}

// Rebuilds the rows from the drive blocks, leaving out absent drives and disabled items. The
// selection is kept by row position, not by item.
void CPasswordListCtrl::Fill() {
  int previous = list_.SelectedItem();
  list_.DeleteAllItems();
  for (std::size_t d = 0; d < g_DriveBlocks.size(); ++d) {
    if (!g_DriveBlocks[d].IsPresent()) continue;
    // The records are restored from the block before they are read, so that names and lock states
    // reflect the latest saves.
    RestoreConfigurations(g_DriveBlocks[d]);
    std::size_t end = std::min(g_ConfigEnd[d], MAX_CONFIGS_PER_DRIVE);
    for (std::size_t i = 0; i < end; ++i) {
      // This must be a reference, not a copy, because the address of the array element becomes the
      // row's data and SelectedItem hands it out for changing.
      OSDB_ENTRY_EX& c = g_Configs[d][i];
      if ((c.flags & ITEM_DISABLED) != 0) continue;
      int row = list_.InsertItem(list_.ItemCount(), ConfigurationName(c), HasItemPassword(c) ? 1 : 0,
                                 reinterpret_cast<std::intptr_t>(&c));
      list_.SetItemText(row, 1, std::string(1, static_cast<char>('0' + d)));
      list_.SetItemText(row, 2, PartitionKindText(c));
      list_.SetItemText(row, 3, PartitionNumberText(c));
    }
  }
  // If the list has shrunk, the last row is selected instead. With row 4 selected before and three
  // rows now, min(4, 2) selects row 2.
  if (previous >= 0 && list_.ItemCount() > 0) list_.Select(std::min(previous, list_.ItemCount() - 1));
  // The last column as wide as its widest text.
  int width = TextWidth(list_.Column(3).text);
  for (int row = 0; row < list_.ItemCount(); ++row) width = std::max(width, TextWidth(list_.ItemText(row, 3)));
  list_.SetColumnWidth(3, width + kColumnPadding);
}

OSDB_ENTRY_EX* CPasswordListCtrl::SelectedItem() const {
  int row = list_.SelectedItem();
  return row < 0 ? nullptr : reinterpret_cast<OSDB_ENTRY_EX*>(list_.ItemData(row));
}

// ---------------------------------------------------------------------------

CPasswordSettingDlg::CPasswordSettingDlg(ui::Window* owner) : wnd_(PasswordSettingDialogSpec()) {
  wnd_.SetOwner(owner);
  wnd_.On(Event::Load, [this](EventArgs&) { OnInitDialog(); });
  wnd_.OnCommand(IDC_CHANGE_PASSWORD, [this] { OnChange(); });
  // A double click beside the rows arrives with a negative item and is ignored.
  wnd_.On(Event::DblClick, IDC_PASSWORD_LIST, [this](EventArgs& a) {
    if (a.item >= 0) OnChange();
  });
  wnd_.On(Event::SelChange, IDC_PASSWORD_LIST, [this](EventArgs&) { UpdateChangeButton(); });
  wnd_.OnCommand(ui::IDCANCEL, [this] {
    // The blocks go back to the snapshot before the modal run ends; DoModal then rebuilds the
    // records from them.
    RestoreUndoSnapshot();
    wnd_.EndModal(ui::IDCANCEL);
  });
}

int CPasswordSettingDlg::DoModal() {
  wnd_.RunModal();
  // The wrapper keeps a reference to the window's list control, so it is dropped as soon as the
  // run is over.
  m_pList.reset();
  // The configurations follow the blocks again (after a Cancel, too).
  RestoreAllConfigurations();
  return 0;
}

void CPasswordSettingDlg::OnInitDialog() {
  m_pList = std::make_unique<CPasswordListCtrl>(wnd_, IDC_PASSWORD_LIST);
  // The snapshot has to precede any password change, since it is the state that Cancel returns to.
  TakeUndoSnapshot();
  Fill();
  // Fill only brings back an earlier selection, so the first row is selected explicitly, and the
  // button state is then updated to match.
  if (m_pList->List().ItemCount() > 0) m_pList->List().Select(0);
  UpdateChangeButton();
}

void CPasswordSettingDlg::Fill() {
  m_pList->Fill();
  UpdateChangeButton();
}

void CPasswordSettingDlg::UpdateChangeButton() {
  if (m_pList) wnd_.At(IDC_CHANGE_PASSWORD).SetEnabled(m_pList->List().SelectedItem() >= 0);
}

void CPasswordSettingDlg::OnChange() {
  OSDB_ENTRY_EX* item = m_pList ? m_pList->SelectedItem() : nullptr;
  if (item == nullptr) return;
  ChangeItemPassword(*item, &wnd_);
  // Refilling updates the lock icon and also replaces the row data, so the item pointer is fetched
  // anew for the next change.
  Fill();
}

}  // namespace vtsetup
