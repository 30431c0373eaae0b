/*
 * Shows a drive's options in controls and writes them back to the drive block, either in one
 * dialog for drive 0 or on a sheet with a page per drive. Both hosts share the control list,
 * FillOptions on load and ApplyOptions on OK. Most edits wait in the controls until then, but a
 * new setup password goes into the block as soon as its own dialog closes. Cancelling therefore
 * has to restore the undo snapshot, which must be taken before the user can change anything.
 */
#include "options_dlg.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "config_lists.h"
#include "hide_records.h"
#include "setup_resources.h"
#include "vantor_install.h"
#include "dialog_buttons.h"

namespace vtsetup {

namespace ui = platform::ui;
using ui::ControlKind;
using ui::ControlSpec;
using ui::Event;
using ui::EventArgs;

namespace {

constexpr int kStatic = -1;
constexpr std::uint8_t kLogicalBit = 0x80;
// A fixed mask, so the label tells that a password exists but not how long it is.
constexpr const char* kPasswordShown = "********";

DRIVE_BLOCK& Block(int d) { return g_DriveBlocks[static_cast<std::size_t>(d)]; }

ControlSpec Box(int id, const char* caption, ui::Rect rect) {
  return {.kind = ControlKind::CheckBox, .id = id, .caption = caption, .rect = rect};
}

// The dialog and the page both use these positions, so controls must stay inside the narrower
// page, 214 units wide. The widest ends at 7 + 200 = 207, and the dialog puts its buttons to the
// right, from 215.
std::vector<ControlSpec> OptionControls() {
  return {
      Box(IDC_BOOT_FLOPPY, "Boot from &floppy", {7, 7, 120, 10}),
      Box(IDC_BOOT_OLD_MBR, "Boot &old MBR", {7, 20, 120, 10}),
      Box(IDC_NO_LILO, "Do not use &LILO", {7, 33, 120, 10}),
      Box(IDC_VIRUS_CHECK, "Check for boot &viruses", {7, 46, 120, 10}),
      Box(IDC_HIDE_PRIMARIES, "Hide other &primary partitions", {7, 59, 120, 10}),
      Box(IDC_TIMEOUT_ON, "&Enable menu timeout", {7, 75, 90, 10}),
      {.kind = ControlKind::Label, .id = kStatic, .caption = "Timeout:", .rect = {100, 76, 32, 8}},
      {.kind = ControlKind::TextBox, .id = IDC_TIMEOUT, .rect = {134, 74, 20, 12}, .style = ui::style::kNumber},
      {.kind = ControlKind::Label, .id = kStatic, .caption = "Default item:", .rect = {7, 94, 60, 8}},
      {.kind = ControlKind::ComboBox,
       .id = IDC_DEFAULT_ITEM,
       .rect = {7, 104, 200, 80},
       .style = ui::style::kDropDownList},
      {.kind = ControlKind::Label, .id = kStatic, .caption = "Setup administrator password:", .rect = {7, 124, 110, 8}},
      {.kind = ControlKind::Label, .id = IDC_SETUP_PASSWORD_STATE, .rect = {120, 124, 40, 8}},
      {.kind = ControlKind::CommandButton,
       .id = IDC_CHANGE_SETUP_PASSWORD,
       .caption = "C&hange password",
       .rect = {7, 136, 70, 14}},
  };
}

// The default-list text of configuration c on drive d.
std::string DefaultEntryText(int d, const OSDB_ENTRY_EX& c) {
  // Adding the index to '0' gives one character, so this text works for single-digit drive
  // numbers.
  return LoadStringResource(IDS_DRIVE) + " " + static_cast<char>('0' + d) + ",  " + PartitionKindText(c) + " " +
         PartitionNumberText(c) + ":  " + ConfigurationName(c);
}

void ShowPasswordState(ui::Window& wnd, bool hasPassword) {
  wnd.At(IDC_SETUP_PASSWORD_STATE).SetText(hasPassword ? kPasswordShown : LoadStringResource(IDS_NONE));
}

void Wire(ui::Window& wnd, int d) {
  wnd.OnClick(IDC_TIMEOUT_ON, [&wnd] { EnableTimeoutEdit(wnd); });
  wnd.OnClick(IDC_CHANGE_SETUP_PASSWORD, [&wnd, d] { ChangeSetupPassword(d, wnd); });
}

// Leading decimal digits of at most the first two characters; 0 for none.
std::uint32_t TypedSeconds(const std::string& text) {
  std::uint32_t seconds = 0;
  for (char ch : text.substr(0, TIMEOUT_EDIT_LIMIT)) {
    // Stops at the first character that is not a digit: "45" gives 45, "7x" gives 7 and "x7" gives
    // 0. Two characters keep the result at 99 or below.
    if (ch < '0' || ch > '9') break;
    seconds = seconds * 10 + static_cast<std::uint32_t>(ch - '0');
  }
  return seconds;
}

// Adapts the check to the callback signature of RunWithVerify; the context pointer is not used.
int VerifySetupCallback(COldPasswordDlg& dialog, int d, void*) { return VerifySetupPassword(dialog, d); }

}  // namespace

ui::WindowSpec OptionsDialogSpec() {
  ui::WindowSpec spec;
  spec.kind = ui::WindowKind::Dialog;
  spec.name = "COptionsDlg";
  spec.templateId = IDD_OPTIONS;
  spec.caption = "Vantor Options";
  spec.clientSize = {272, 158};
  spec.controls = OptionControls();
  spec.controls.push_back(OkButton({215, 7, 50, 14}));
  spec.controls.push_back(CancelButton({215, 24, 50, 14}));
  return spec;
}

ui::WindowSpec OptionsPageSpec(int d) {
  ui::WindowSpec spec;
  spec.kind = ui::WindowKind::Page;
  spec.name = "COptionsPage";
  spec.templateId = IDD_OPTIONS_PAGE;
  // The caption strings of the drives must have consecutive ids, in drive order.
  spec.caption = LoadStringResource(IDS_DRIVE_0 + d);
  spec.clientSize = {214, 158};
  spec.controls = OptionControls();
  return spec;
}

// Only reads the block and sets controls. The item data of the default list are pointers into
// g_Configs, so the configurations must not move while the list is in use.
void FillOptions(int d, ui::Window& wnd) {
  const DRIVE_BLOCK& block = Block(d);
  auto check = [&wnd](int id, bool on) { wnd.Get<ui::CheckBox>(id).SetChecked(on); };
  check(IDC_BOOT_FLOPPY, (block.options & OPT_FLOPPY) != 0);
  check(IDC_BOOT_OLD_MBR, (block.options & OPT_OLD_MBR) != 0);
  check(IDC_HIDE_PRIMARIES, (block.options & OPT_HIDE_PRIMARIES) != 0);
  check(IDC_VIRUS_CHECK, (block.options & OPT_VIRUS_CHECK) != 0);
  // The box is worded as a negative, so it is checked when the bit is clear; ApplyOptions inverts
  // it again.
  check(IDC_NO_LILO, (block.options & OPT_LILO) == 0);

  auto& edit = wnd.Get<ui::TextBox>(IDC_TIMEOUT);
  edit.SetMaxLength(TIMEOUT_EDIT_LIMIT);
  bool timeout = block.timeout != NO_TIMEOUT;
  check(IDC_TIMEOUT_ON, timeout);
  if (timeout) edit.SetText(std::to_string(TimeoutTicksToSeconds(block.timeout)));
  // Has to follow the setting of the timeout box, whose state it reads.
  EnableTimeoutEdit(wnd);

  ShowPasswordState(wnd, HasSetupPassword(block));

  auto& list = wnd.Get<ui::ComboBox>(IDC_DEFAULT_ITEM);
  list.Clear();
  list.AddItem(LoadStringResource(IDS_NONE), 0);
  // Starts at row 0 for no default, or at -1 for a default not yet found. If no row matches, -1
  // stays, the list shows no choice and ApplyOptions leaves the stored default alone.
  int chosen = (block.defaultKey == 0 && block.defaultStart == 0) ? 0 : -1;
  for (int other = 0; other < static_cast<int>(g_DriveBlocks.size()); ++other) {
    if (!Block(other).IsPresent()) continue;
    std::size_t end = std::min(g_ConfigEnd[static_cast<std::size_t>(other)], MAX_CONFIGS_PER_DRIVE);
    // Two passes over the same configurations put a drive's primaries before its logicals. A
    // partition byte of 0x81 has the logical bit and is skipped in the first pass, while 0x01 is
    // skipped in the second.
    for (bool logical : {false, true}) {
      for (std::size_t i = 0; i < end; ++i) {
        OSDB_ENTRY_EX& c = g_Configs[static_cast<std::size_t>(other)][i];
        if (((c.partition & kLogicalBit) != 0) != logical) continue;
        int row = list.AddItem(DefaultEntryText(other, c), reinterpret_cast<std::intptr_t>(&c));
        if (IsDefaultItem(d, c)) chosen = row;
      }
    }
  }
  list.SetListIndex(chosen);
}

// Writes the option bits and the timeout first and the default item last, so a result of -1 still
// means that the other options have been stored.
int ApplyOptions(int d, ui::Window& wnd) {
  DRIVE_BLOCK& block = Block(d);
  // Changes one bit and keeps the others, including bits that have no control here: clearing
  // 0x0002 in 0x0006 leaves 0x0004.
  auto set = [&block](std::uint16_t bit, bool on) {
    block.options = static_cast<std::uint16_t>(on ? (block.options | bit) : (block.options & ~bit));
  };
  auto checked = [&wnd](int id) { return wnd.Get<ui::CheckBox>(id).Checked(); };
  set(OPT_HIDE_PRIMARIES, checked(IDC_HIDE_PRIMARIES));
  set(OPT_FLOPPY, checked(IDC_BOOT_FLOPPY));
  set(OPT_OLD_MBR, checked(IDC_BOOT_OLD_MBR));
  set(OPT_VIRUS_CHECK, checked(IDC_VIRUS_CHECK));
  set(OPT_LILO, !checked(IDC_NO_LILO));

  block.timeout =
      checked(IDC_TIMEOUT_ON) ? TimeoutSecondsToTicks(TypedSeconds(wnd.At(IDC_TIMEOUT).Text())) : NO_TIMEOUT;

  const auto& list = wnd.Get<ui::ComboBox>(IDC_DEFAULT_ITEM);
  int row = list.ListIndex();
  if (row < 0) return -1;
  // Row 0 is the entry for no default; its item data is 0 and must not be used as a pointer.
  if (row == 0) {
    block.defaultKey = 0;
    block.defaultStart = 0;
    return 0;
  }
  return SetDefaultItem(d, *reinterpret_cast<const OSDB_ENTRY_EX*>(list.ItemData(row)));
}

void EnableTimeoutEdit(ui::Window& wnd) {
  wnd.At(IDC_TIMEOUT).SetEnabled(wnd.Get<ui::CheckBox>(IDC_TIMEOUT_ON).Checked());
}

int VerifySetupPassword(COldPasswordDlg& dialog, int d) { return VerifySetupPassword(dialog.Typed(), d); }

// Works on the block directly, without waiting for ApplyOptions. Giving up in either dialog leaves
// the stored password unchanged.
void ChangeSetupPassword(int d, ui::Window& owner) {
  DRIVE_BLOCK& block = Block(d);
  if (HasSetupPassword(block)) {
    COldPasswordDlg old(&owner);
    if (old.RunWithVerify(&VerifySetupCallback, d, nullptr) != ui::IDOK) return;
  }
  CNewPasswordDlg dialog(&owner);
  if (dialog.DoModal() != ui::IDOK) return;
  // The dialog holds at most 8 characters, so sealing cannot refuse.
  std::optional<SealedSetupPassword> sealed = SealSetupPassword(dialog.Password());
  if (!sealed) return;
  block.setupPassword = *sealed;
  // Clears the local copy once the block holds the sealed password.
  sealed->fill(0);
  ShowPasswordState(owner, HasSetupPassword(block));
}

// ---------------------------------------------------------------------------

COptionsDlg::COptionsDlg(ui::Window* owner) : wnd_(OptionsDialogSpec()) {
  wnd_.SetOwner(owner);
  wnd_.On(Event::Load, [this](EventArgs&) {
    FillOptions(0, wnd_);
    // Taken on load, before the user can reach the password button, so that Cancel can bring back
    // the earlier password.
    TakeUndoSnapshot();
  });
  wnd_.OnCommand(ui::IDOK, [this] {
    ApplyOptions(0, wnd_);
    wnd_.EndModal(ui::IDOK);
  });
  wnd_.OnCommand(ui::IDCANCEL, [this] {
    RestoreUndoSnapshot();
    wnd_.EndModal(ui::IDCANCEL);
  });
  Wire(wnd_, 0);
}

COptionsPage::COptionsPage(int d) : ui::Page(OptionsPageSpec(d)), m_nDriveIndex(static_cast<std::uint8_t>(d)) {
  On(Event::Load, [this](EventArgs&) { FillOptions(m_nDriveIndex, *this); });
  OnApply([this] {
    ApplyOptions(m_nDriveIndex, *this);
    return true;
  });
  // The page takes no snapshot of its own; the sheet's constructor does that once for its pages.
  OnReset([] { RestoreUndoSnapshot(); });
  Wire(*this, d);
}

namespace {
ui::WindowSpec OptionsSheetSpec(int captionId) {
  ui::WindowSpec spec;
  spec.kind = ui::WindowKind::PropertySheet;
  spec.name = "COptionsSheet";
  spec.caption = LoadStringResource(captionId);
  return spec;
}
}  // namespace

// Creates a page object for each drive slot but adds only those of present drives with Vantor. The
// sheet owns the pages through m_pPages.
COptionsSheet::COptionsSheet(int captionId, ui::Window* owner, int firstPage)
    : ui::PropertySheet(OptionsSheetSpec(captionId)) {
  SetOwner(owner);
  // Options reach the drive blocks on OK only; there is nothing to apply before.
  SetApplyButton(false);
  for (int d = 0; d < static_cast<int>(m_pPages.size()); ++d) {
    m_pPages[static_cast<std::size_t>(d)] = std::make_unique<COptionsPage>(d);
    if (Block(d).IsPresent() && IsVantorInstalled(Block(d))) AddPage(*m_pPages[static_cast<std::size_t>(d)]);
  }
  // The first page counts added pages, not drives: with pages for drives 0 and 2, drive 2 is page
  // 1. A larger number is cut to the last page, and an empty sheet is skipped because the limit
  // would be -1.
  if (PageCount() > 0) SetActivePage(std::min(firstPage, PageCount() - 1));
  TakeUndoSnapshot();
}

COptionsSheet::~COptionsSheet() = default;

}  // namespace vtsetup
