/*
 * Builds the main window and the start-up password prompt from specs written in code, and turns
 * menu, key and list events into work on the drive blocks. A run starts in OnCreate, which loads
 * the configurations and may let a script take the window's place; OnInitDialog then makes the
 * lists, asks for the password and fills them, and after that the commands take over. The handlers
 * share g_DriveBlocks, the view mode in the application state and m_pActiveList, the list the
 * commands act on. A handler that changes the blocks has to refill the lists, since their rows
 * refer to configurations.
 */
#include "setup_dlg.h"

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "dialog_buttons.h"
#include "hide_records.h"
#include "dialog_table.h"
#include "load_cleanup.h"
#include "main_dialog_edit.h"
#include "about_dlg.h"
#include "activation.h"
#include "config_merge.h"
#include "hide_records.h"
#include "menu_items.h"
#include "password_seal.h"
#include "boot_ini.h"
#include "script.h"
#include "setup_resources.h"
#include "vantor_install.h"

namespace vtsetup {

namespace ui = platform::ui;
using ui::ControlKind;
using ui::ControlSpec;
using ui::Event;
using ui::EventArgs;

namespace {

// Single selection is what lets the commands work on one SelectedItem row, and label editing is
// what OnRename starts. The selection stays visible when the focus moves to a button such as Add
// or Remove.
constexpr std::uint32_t kListStyle = ui::style::kEditLabels | ui::style::kSingleSel | ui::style::kShowSelAlways |
                                     ui::style::kFullRowSelect | ui::style::kClientEdge;

// The info panel and the controls of the two-list view.
constexpr int kTwoListControls[] = {
    IDC_MENU_LIST,        IDC_DISABLED_LIST, IDC_ADD,        IDC_REMOVE,    IDC_DISABLED_LABEL,
    IDC_TYPE_LABEL,       IDC_INFO_TYPE,     IDC_DISK_LABEL, IDC_INFO_DISK, IDC_FILE_SYSTEM_LABEL,
    IDC_INFO_FILE_SYSTEM, IDC_SIZE_LABEL,    IDC_INFO_SIZE};

constexpr int kStatic = -1;  // labels without an id of their own

// Some present drive of first..last does (or does not) carry Vantor.
bool SomePresentDrive(int first, int last, bool carriesVantor) {
  // Both bounds are inclusive and index g_DriveBlocks without a check, so callers stay within
  // 0..3. An absent drive matches neither question. With drives 0 and 1 present and Vantor only on
  // 1, (1, 3, true) is true through drive 1 and (0, 3, false) is true through drive 0.
  for (int d = first; d <= last; ++d) {
    const DRIVE_BLOCK& block = g_DriveBlocks[static_cast<std::size_t>(d)];
    if (block.IsPresent() && IsVantorInstalled(block) == carriesVantor) return true;
  }
  return false;
}

bool SomePresentDrive(bool carriesVantor) { return SomePresentDrive(0, 3, carriesVantor); }

// The states of every item, to tell whether an update changed anything.
void MenuStates(const ui::Menu& menu, std::vector<int>& out) {
  // Each item adds two numbers, its id and its state bits: an item that is enabled and default but
  // not checked gives 1 + 4 = 5. Submenus follow their own item, so equal vectors mean equal
  // states in equal order. Captions are not compared.
  for (const ui::MenuItem& item : menu.items) {
    out.push_back(item.id);
    out.push_back((item.enabled ? 1 : 0) | (item.checked ? 2 : 0) | (item.isDefault ? 4 : 0));
    if (item.popup) MenuStates(*item.popup, out);
  }
}

bool DrivePresent(int d) { return g_DriveBlocks[static_cast<std::size_t>(d)].IsPresent(); }

}  // namespace

void TellUnwritableDrives() {
  // Each block with a refusal text gives one line, and the newline goes in only between lines, so
  // one refusal has no trailing break. The message box has no owner because the main window is
  // still being created when OnCreate calls this.
  std::string text;
  for (const DRIVE_BLOCK& block : g_DriveBlocks) {
    std::string line = AreaRefusalText(block);
    if (line.empty()) continue;
    if (!text.empty()) text += '\n';
    text += line;
  }
  if (text.empty()) return;
  platform::ui::MessageBox(nullptr, text, LoadStringResource(IDS_CAPTION),
                           platform::ui::MB_OK | platform::ui::MB_ICONWARNING);
}

ui::WindowSpec SetupDialogSpec() {
  ui::WindowSpec spec;
  spec.kind = ui::WindowKind::Dialog;
  spec.name = "CSetupDlg";
  spec.templateId = IDD_SETUP_DIALOG;
  spec.caption = "Velmora Vantor Setup";
  spec.clientSize = {380, 162};
  spec.minimizeBox = true;
  spec.icon = ui::Image{.resource = IDR_MAINFRAME};
  // The configuration list covers the same area as the other two lists together: it runs from 7 to
  // 7 + 366 = 373, where the disabled list also ends (219 + 154). It must start hidden;
  // SetViewLayout later shows one arrangement or the other.
  spec.controls = {
      {.kind = ControlKind::Label, .id = kStatic, .caption = "Boot menu list:", .rect = {7, 6, 120, 8}},
      {.kind = ControlKind::ListView, .id = IDC_MENU_LIST, .rect = {7, 16, 154, 112}, .style = kListStyle},
      {.kind = ControlKind::CommandButton, .id = IDC_ADD, .caption = "<< &Add", .rect = {165, 50, 50, 14}},
      {.kind = ControlKind::CommandButton, .id = IDC_REMOVE, .caption = "&Remove >>", .rect = {165, 70, 50, 14}},
      {.kind = ControlKind::Label, .id = IDC_DISABLED_LABEL, .caption = "Disabled items:", .rect = {219, 6, 120, 8}},
      {.kind = ControlKind::ListView, .id = IDC_DISABLED_LIST, .rect = {219, 16, 154, 112}, .style = kListStyle},
      {.kind = ControlKind::ListView,
       .id = IDC_CONFIG_LIST,
       .rect = {7, 16, 366, 112},
       .style = kListStyle,
       .visible = false},
      {.kind = ControlKind::CommandButton,
       .id = IDC_SWITCH_VIEW,
       .caption = "Boo&t menu only",
       .rect = {7, 138, 80, 14},
       .style = ui::style::kDefault},
      {.kind = ControlKind::Label, .id = IDC_TYPE_LABEL, .caption = "Type:", .rect = {96, 136, 22, 8}},
      {.kind = ControlKind::Label, .id = IDC_INFO_TYPE, .rect = {120, 136, 95, 8}},
      {.kind = ControlKind::Label, .id = IDC_DISK_LABEL, .caption = "Disk:", .rect = {96, 148, 22, 8}},
      {.kind = ControlKind::Label, .id = IDC_INFO_DISK, .rect = {120, 148, 95, 8}},
      {.kind = ControlKind::Label, .id = IDC_FILE_SYSTEM_LABEL, .caption = "File system:", .rect = {219, 136, 42, 8}},
      {.kind = ControlKind::Label, .id = IDC_INFO_FILE_SYSTEM, .rect = {263, 136, 110, 8}},
      {.kind = ControlKind::Label, .id = IDC_SIZE_LABEL, .caption = "Size:", .rect = {219, 148, 42, 8}},
      {.kind = ControlKind::Label, .id = IDC_INFO_SIZE, .rect = {263, 148, 110, 8}},
  };
  return spec;
}

ui::Menu SetupDialogMenu() {
  // The key names after the tabs are only text. The keys themselves come from
  // SetupDialogAccelerators, so a changed shortcut must be changed in both places. UpdateMenuState
  // sets which items are enabled.
  ui::Menu vantor;
  vantor.Item(ID_ACTIVATE, "&Activate")
      .Item(ID_DEACTIVATE, "&Disactivate")
      .Item(ID_INSTALL_NEW_OS, "Install &new OS")
      .Separator()
      .Item(ID_SAVE_CHANGES, "&Save changes\tCtrl+S")
      .Item(ID_OPTIONS, "&Options\tCtrl+O")
      .Item(ID_PASSWORDS, "&Password\tCtrl+P")
      .Separator()
      .Item(ID_EXIT, "E&xit\tAlt+X");
  ui::Menu bootMenu;
  bootMenu.Item(ID_CREATE_WIZARD, "&Create Wizard\tCtrl+N")
      .Item(ID_SPLIT_BOOT_INI, "Sp&lit 'boot.ini'")
      .Item(ID_IMPORT_BOOT_SECTOR, "&Import External Bootsector")
      .Separator()
      .Item(ID_RENAME, "Rena&me\tF2")
      .Item(ID_DELETE, "&Delete\tDel")
      .Separator()
      .Item(ID_ENABLE, "&Enable")
      .Item(ID_DISABLE, "Di&sable")
      .Separator()
      .Item(ID_PROPERTIES, "P&roperties");
  ui::Menu view;
  view.Item(ID_VIEW_BOOT_MENU_ONLY, "&Boot menu only").Item(ID_VIEW_SHOW_DISABLED, "Show &disabled items");
  // The two views exclude each other, so they carry radio marks; UpdateMenuState moves the mark to
  // the current one.
  for (auto& item : view.items) item.radio = true;
  ui::Menu help;
  help.Item(ID_HELP_FINDER, "&Help\tF1").Separator().Item(ID_ABOUT, "&About Vantor");
  ui::Menu bar;
  bar.Popup("Va&ntor", vantor).Popup("Boot &Menu", bootMenu).Popup("&View", view).Popup("&Help", help);
  return bar;
}

std::vector<ui::Accelerator> SetupDialogAccelerators() {
  // Delete and Escape mean something inside a text edit too, which is why the dialog's filter
  // turns the whole table off while a label is being edited.
  return {
      {'S', ui::kCtrlMask, ID_SAVE_CHANGES},  {'O', ui::kCtrlMask, ID_OPTIONS}, {'X', ui::kAltMask, ID_EXIT},
      {'N', ui::kCtrlMask, ID_CREATE_WIZARD}, {ui::VK_F2, 0, ID_RENAME},        {ui::VK_DELETE, 0, ID_DELETE},
      {'P', ui::kCtrlMask, ID_PASSWORDS},     {ui::VK_F1, 0, ID_HELP_FINDER},   {ui::VK_ESCAPE, 0, ID_ESCAPE},
  };
}

ui::WindowSpec SetupPasswordDialogSpec() {
  ui::WindowSpec spec;
  spec.kind = ui::WindowKind::Dialog;
  spec.name = "CSetupPasswordDlg";
  spec.templateId = IDD_SETUP_PASSWORD;
  spec.caption = "Vantor Setup Password";
  spec.clientSize = {186, 62};
  spec.controls = {
      {.kind = ControlKind::Label, .id = kStatic, .caption = "Please enter Setup Password:", .rect = {7, 7, 115, 8}},
      {.kind = ControlKind::Label, .id = IDC_SETUP_PASSWORD_DRIVE, .rect = {7, 17, 115, 8}},
      {.kind = ControlKind::TextBox, .id = IDC_SETUP_PASSWORD, .rect = {7, 32, 115, 12}, .passwordChar = U'*'},
      OkButton({129, 7, 50, 14}),
      CancelButton({129, 24, 50, 14}),
  };
  return spec;
}

// ---------------------------------------------------------------------------

CSetupPasswordDlg::CSetupPasswordDlg(ui::Window* owner) : wnd_(SetupPasswordDialogSpec()) {
  wnd_.SetOwner(owner);
  // The drive is looked up at creation, before anything is shown: with none found, cancelling here
  // keeps the prompt from opening. Otherwise drive_ is set before OnInitDialog names it and OnOK
  // checks against it.
  wnd_.On(Event::Create, [this](EventArgs& a) {
    drive_ = FindSetupPasswordDrive();
    if (drive_ < 0) a.cancel = true;
  });
  wnd_.On(Event::Load, [this](EventArgs&) { OnInitDialog(); });
  wnd_.OnCommand(ui::IDOK, [this] { OnOK(); });
}

int CSetupPasswordDlg::DoModal() { return wnd_.RunModal(); }

void CSetupPasswordDlg::OnInitDialog() {
  // Adding '0' makes a single digit, so drive 2 shows as "2"; this works only for numbers 0 to 9.
  wnd_.At(IDC_SETUP_PASSWORD_DRIVE).SetText(LoadStringResource(IDS_PASSWORD_OF_DRIVE) + static_cast<char>('0' + drive_));
  auto& edit = wnd_.Get<ui::TextBox>(IDC_SETUP_PASSWORD);
  edit.SetMaxLength(static_cast<int>(mbr::SETUP_PASSWORD_SIZE));
  wnd_.SetFocusTo(&edit);
}

// A result of 0 from VerifySetupPassword means the password matches and ends the prompt with IDOK.
// A wrong one leaves the prompt open with an empty, focused box, so the user can type again or
// cancel.
void CSetupPasswordDlg::OnOK() {
  auto& edit = wnd_.Get<ui::TextBox>(IDC_SETUP_PASSWORD);
  std::string typed = edit.Text().substr(0, mbr::SETUP_PASSWORD_SIZE);
  if (VerifySetupPassword(typed, drive_) == 0) {
    wnd_.EndModal(ui::IDOK);
    return;
  }
  ui::MessageBox(&wnd_, LoadStringResource(IDS_INCORRECT_PASSWORD), LoadStringResource(IDS_CAPTION),
                 ui::MB_OK | ui::MB_ICONERROR);
  edit.SetText("");
  wnd_.SetFocusTo(&edit);
}

// ---------------------------------------------------------------------------

CSetupDlg::CSetupDlg(CSetupAppState& app) : app_(app), wnd_(SetupDialogSpec()) {
  wnd_.SetMenuBar(SetupDialogMenu());
  wnd_.SetAccelerators(SetupDialogAccelerators());
  // Keys typed into a label edit are the user's text, not commands.
  wnd_.SetAcceleratorFilter([] { return !g_LabelEditing; });
  wnd_.On(Event::Create, [this](EventArgs& a) { OnCreate(a); });
  wnd_.On(Event::Load, [this](EventArgs&) { OnInitDialog(); });
  // The window's close button takes the same path as the Exit command, so neither can skip the
  // questions about invalid or unsaved configurations.
  wnd_.On(Event::Close, [this](EventArgs&) { OnExit(); });

  Command(ID_ACTIVATE, &CSetupDlg::OnActivateDrive);
  Command(ID_DEACTIVATE, &CSetupDlg::OnDeactivateDrive);
  Command(ID_INSTALL_NEW_OS, &CSetupDlg::OnInstallNewOs);
  Command(ID_SAVE_CHANGES, &CSetupDlg::OnSaveChanges);
  Command(ID_OPTIONS, &CSetupDlg::OnOptions);
  Command(ID_EXIT, &CSetupDlg::OnExit);
  Command(ID_CREATE_WIZARD, &CSetupDlg::OnCreateWizard);
  Command(ID_RENAME, &CSetupDlg::OnRename);
  Command(ID_PASSWORDS, &CSetupDlg::OnPasswords);
  Command(ID_SPLIT_BOOT_INI, &CSetupDlg::OnSplitBootIni);
  Command(ID_IMPORT_BOOT_SECTOR, &CSetupDlg::OnImportBootSector);
  Command(ID_PROPERTIES, &CSetupDlg::OnProperties);
  Command(ID_ITEM_PASSWORD, &CSetupDlg::OnItemPassword);
  Command(ID_HELP_FINDER, &CSetupDlg::WinHelp);
  // The commands bound directly from here on do not go through Command, so they see to the menu
  // themselves: a view change ends in UpdateMenuState by way of SetViewLayout, and
  // OnWizardAtSelection calls it. The About box changes nothing.
  wnd_.OnCommand(ID_ABOUT, [this] { CAboutDlg(&wnd_).DoModal(); });
  wnd_.OnCommand(ID_VIEW_BOOT_MENU_ONLY, [this] { SetViewMode(0); });
  wnd_.OnCommand(ID_VIEW_SHOW_DISABLED, [this] { SetViewMode(1); });
  wnd_.OnCommand(IDC_SWITCH_VIEW, [this] { SetViewMode(app_.m_nViewMode == 0 ? 1 : 0); });
  wnd_.OnCommand(ID_WIZARD_COPY, [this] { OnWizardAtSelection(WIZARD_PAGE_COPY); });
  wnd_.OnCommand(ID_WIZARD_PAGE_210, [this] { OnWizardAtSelection(WIZARD_PAGE_210); });
  // These five commands belong to the list editing object, which tells them apart by id. The id is
  // captured by value because the loop variable is gone when a command arrives, and editing_ is
  // null outside the time between OnInitDialog and the end of DoModal.
  for (int id : {ID_DELETE, ID_ENABLE, ID_DISABLE, IDC_ADD, IDC_REMOVE}) {
    wnd_.OnCommand(id, [this, id] {
      if (editing_) editing_->Command(id);
      UpdateMenuState();
    });
  }
  // Esc has its own command without a handler, so it does not end the dialog;
  // Enter clicks the view button.
  wnd_.OnCommand(ui::IDCANCEL, [] {});
}

CSetupDlg::~CSetupDlg() = default;

void CSetupDlg::Command(int id, void (CSetupDlg::*handler)()) {
  wnd_.OnCommand(id, [this, handler] {
    (this->*handler)();
    // A handler such as OnExit may have ended the dialog, and then the menu of a closing window is
    // left alone. Handlers bound through Command therefore need not update the menu as their last
    // step.
    if (wnd_.IsOpen() && !wnd_.ModalDone()) UpdateMenuState();
  });
}

// The raw list pointers are cleared before the lists they point to are freed, so SelectedData and
// UpdateMenuState find null rather than a dead list. When OnCreate cancelled the window the lists
// were never made, and the resets do nothing. The result is always 0; a script's exit code travels
// in m_scriptExitCode instead.
int CSetupDlg::DoModal() {
  wnd_.RunModal();
  m_pActiveList = m_pMenuList = m_pDisabledList = nullptr;
  m_pConfigList = nullptr;
  menuList_.reset();
  disabledList_.reset();
  configList_.reset();
  editing_.reset();
  return 0;
}

void CSetupDlg::ShowError(int stringId) {
  ui::MessageBox(&wnd_, LoadStringResource(stringId), LoadStringResource(IDS_CAPTION), ui::MB_OK | ui::MB_ICONERROR);
}

int CSetupDlg::Ask(int stringId, unsigned buttons) {
  return ui::MessageBox(&wnd_, LoadStringResource(stringId), LoadStringResource(IDS_CAPTION),
                        buttons | ui::MB_ICONQUESTION);
}

// Gives 0 while no list is active, that is before OnInitDialog and after the modal run.
std::intptr_t CSetupDlg::SelectedData() const { return m_pActiveList != nullptr ? m_pActiveList->SelectedData() : 0; }

void CSetupDlg::OnCreate(EventArgs& a) {
  // The configurations must be loaded before the script runs and before the lists are made.
  RebuildConfigurations();
  OpenScriptLog();
  if (!app_.m_bChild) {
    ScriptOutcome script = RunCommandLineScript(app_.CommandLine(), [](int messageId) {
      ui::MessageBox(nullptr, LoadStringResource(messageId), LoadStringResource(IDS_CAPTION),
                     ui::MB_OK | ui::MB_ICONERROR);
    });
    // A failed script ends the process with its code.
    if (script.exitCode) app_.m_scriptExitCode = script.exitCode;
    // One executed command is enough to make this a script run: creation is cancelled, so
    // OnInitDialog and the drive warning are skipped. With 0 commands the start goes on to the
    // window.
    if (script.commands > 0) {
      a.cancel = true;
      return;
    }
  }
  TellUnwritableDrives();
}

void CSetupDlg::OnInitDialog() {
  menuList_ = std::make_unique<CBootMenuListCtrl>(wnd_, IDC_MENU_LIST, &app_.m_ptLastCursor);
  menuList_->mode = LIST_MODE_MENU;
  disabledList_ = std::make_unique<CBootMenuListCtrl>(wnd_, IDC_DISABLED_LIST, &app_.m_ptLastCursor);
  disabledList_->mode = LIST_MODE_DISABLED;
  configList_ = std::make_unique<CConfigListCtrl>(wnd_, IDC_CONFIG_LIST, 0, 0, 0, &app_.m_ptLastCursor);
  // These pointers only borrow the lists, which the unique_ptr members own. The loop below and the
  // commands use them through the common base class.
  m_pMenuList = menuList_.get();
  m_pDisabledList = disabledList_.get();
  m_pConfigList = configList_.get();
  m_pActiveList = m_pMenuList;
  editing_ = std::make_unique<CListEditing>(*this, &app_.m_ptLastCursor);
  editing_->Attach();
  // The handlers capture the bare list pointer, which holds because the lists live until the modal
  // run is over. Taking the focus makes a list the active one, so the commands follow the user
  // from list to list.
  for (CConfigListBase* list :
       {static_cast<CConfigListBase*>(m_pMenuList), static_cast<CConfigListBase*>(m_pDisabledList),
        static_cast<CConfigListBase*>(m_pConfigList)}) {
    int id = list->ControlId();
    wnd_.On(Event::GotFocus, id, [this, list](EventArgs&) {
      m_pActiveList = list;
      editing_->OnSelChange(list);
    });
    // Rename and Delete are enabled only while the active list has the focus, so losing it has to
    // refresh the menu as well.
    wnd_.On(Event::LostFocus, id, [this](EventArgs&) { UpdateMenuState(); });
    wnd_.On(Event::SelChange, id, [this, list](EventArgs&) { editing_->OnSelChange(list); });
  }

  // MarkSaved comes last, so that whatever the restoring and the cleanup changed is part of the
  // starting state. Otherwise merely opening the program could count as an unsaved change and
  // bring up the save question at exit.
  RestoreAllConfigurations();
  CleanupOnLoad();
  WriteConfiguration();
  MarkSaved();

  {
    // Only IDCANCEL ends the run here, before any list has been filled. The result -1, when there
    // is no password to ask for, passes on like IDOK. The inner block destroys the prompt before
    // the next dialog opens.
    CSetupPasswordDlg gate(&wnd_);
    if (gate.DoModal() == ui::IDCANCEL) {
      wnd_.EndModal(0);
      return;
    }
  }
  OrphanHideRecords orphans{};
  FindOrphanHideRecords(orphans);
  if (orphans.HideCount() > 0) Dialogs().inaccessible(wnd_);
  if (HasInvalidConfigurations()) Dialogs().wizard(wnd_, nullptr, WIZARD_PAGE_INVALID, nullptr);
  // A first drive that is never written cannot be activated; the warning
  // before the window opened already said which and why.
  bool refused = DrivePresent(0) && !MayWriteArea(g_DriveBlocks[0]);
  // With drive 0 present and writable but without Vantor, the question appears. With drive 0
  // present but never written, refused is true and the question is left out.
  if ((!DrivePresent(0) || !IsVantorInstalled(g_DriveBlocks[0])) && !refused) {
    if (Ask(IDS_VANTOR_INACTIVE, ui::MB_YESNO) == ui::IDYES) {
      // Only a completed installation needs the configurations rebuilt; the other results just
      // pick their message, with the general error for any result not named.
      int result = InstallVantor(g_DriveBlocks[0]);
      if (result == INSTALL_DONE)
        RebuildConfigurations();
      else
        ShowError(result == INSTALL_OLD_VERSION ? IDS_OLD_VERSION
                  : result == INSTALL_EZDRIVE   ? IDS_EZDRIVE
                                                : IDS_OPERATION_ERROR);
    }
  }

  // The lists are filled only now because the wizard and the installation above may have changed
  // what they show.
  FillLists();
  editing_->ShowItemInfo(m_pMenuList->SelectedData());
  for (CConfigListBase* list :
       {static_cast<CConfigListBase*>(m_pMenuList), static_cast<CConfigListBase*>(m_pDisabledList),
        static_cast<CConfigListBase*>(m_pConfigList)}) {
    // Row 0 is selected in the hidden lists too, so SetViewLayout has a row to carry over. An
    // empty list is skipped, as it has no row 0.
    if (list->List().ItemCount() > 0) list->List().Select(0, true);
  }
  SetViewLayout();
}

// All three lists are refilled, hidden ones included, because a view change copies a row index
// from one to another. The menu follows since the selection may have changed with the rows.
void CSetupDlg::FillLists() {
  m_pMenuList->Fill();
  m_pDisabledList->Fill();
  m_pConfigList->Fill();
  UpdateMenuState();
}

void CSetupDlg::SetViewLayout() {
  // Any mode other than 0 shows the two lists. The one being hidden hands its row to the one being
  // shown: with row 3 selected in the configuration list, a change to mode 1 selects row 3 in the
  // menu list. The disabled list takes no part, so a selection there is not carried over.
  bool two = app_.m_nViewMode != 0;
  for (int id : kTwoListControls) wnd_.At(id).SetVisible(two);
  wnd_.At(IDC_CONFIG_LIST).SetVisible(!two);
  wnd_.At(IDC_SWITCH_VIEW).SetText(LoadStringResource(two ? IDS_BOOT_MENU_ONLY : IDS_SHOW_DISABLED_ITEMS));
  // Both lists hold the same rows in the same order, so the index carries over.
  CConfigListBase* from = two ? static_cast<CConfigListBase*>(m_pConfigList) : m_pMenuList;
  CConfigListBase* to = two ? static_cast<CConfigListBase*>(m_pMenuList) : m_pConfigList;
  int row = from->List().SelectedItem();
  if (row >= 0 && row < to->List().ItemCount()) {
    to->List().Select(row, true);
    to->List().EnsureVisible(row);
  }
  wnd_.SetFocusTo(&to->List());
  // Set directly as well as by the focus handler, so that the active list is right for
  // UpdateMenuState even if the focus call raises no event.
  m_pActiveList = to;
  UpdateMenuState();
}

void CSetupDlg::SetViewMode(std::int32_t mode) {
  // The mode has to be stored first, because SetViewLayout and UpdateMenuState read it from the
  // application state.
  app_.m_nViewMode = mode;
  SetViewLayout();
}

void CSetupDlg::UpdateMenuState() {
  // Commands and events can arrive while there are no lists; the menu then stays as it is.
  if (m_pActiveList == nullptr) return;
  std::intptr_t sel = SelectedData();
  bool configuration = IsConfigurationRow(sel);
  bool focusInActive = wnd_.Focus() == &m_pActiveList->List();
  bool freeSlot = false;
  for (const DRIVE_BLOCK& block : g_DriveBlocks)
    if (block.IsPresent() && FindFreeBootSectorSlot(block) != NO_FREE_BOOT_SECTOR_SLOT) freeSlot = true;
  bool drive0Vantor = DrivePresent(0) && IsVantorInstalled(g_DriveBlocks[0]);

  // One change of the menu for the backend, and none when nothing differs.
  std::vector<int> before;
  // Taken before the first SetEnabled, since the same menu object is changed in place and compared
  // with this copy at the end.
  MenuStates(wnd_.MenuBar(), before);
  ui::Menu& menu = wnd_.MenuBar();
  bool activate = false, deactivate = false;
  // One drive that can be activated or deactivated is enough to enable the command; which drive it
  // is gets settled in the command itself.
  for (int d = 0; d < 4; ++d) {
    activate = activate || CanActivateVantor(d);
    deactivate = deactivate || CanDeactivateVantor(d);
  }
  menu.SetEnabled(ID_ACTIVATE, activate);
  menu.SetEnabled(ID_DEACTIVATE, deactivate);
  menu.SetEnabled(ID_OPTIONS, SomePresentDrive(true));
  menu.SetEnabled(ID_INSTALL_NEW_OS, drive0Vantor);
  menu.SetEnabled(ID_IMPORT_BOOT_SECTOR, freeSlot);
  menu.SetEnabled(ID_RENAME, focusInActive && configuration);
  menu.SetEnabled(ID_DELETE, focusInActive && configuration);
  // Enable works only from the disabled list and Disable only from the other two, so at most one
  // of them is available for a selection.
  menu.SetEnabled(ID_ENABLE, sel != ROW_NONE && m_pActiveList == m_pDisabledList);
  menu.SetEnabled(ID_DISABLE, sel != ROW_NONE && m_pActiveList != m_pDisabledList);
  menu.SetEnabled(ID_PROPERTIES, configuration);
  menu.SetEnabled(ID_SPLIT_BOOT_INI, HasSplittableConfigurations());
  // Hide records without effect are dropped before the comparison, because they would otherwise
  // count as a change and enable Save for nothing. This means that a mere menu update can alter
  // the drive blocks.
  DropAllNoEffectHideRecords();
  menu.SetEnabled(ID_SAVE_CHANGES, IsChangedSinceSave());

  menu.SetRadioCheck(ID_VIEW_BOOT_MENU_ONLY, ID_VIEW_SHOW_DISABLED,
                     app_.m_nViewMode == 0 ? ID_VIEW_BOOT_MENU_ONLY : ID_VIEW_SHOW_DISABLED);
  // The bold item follows the selection: with no row it is Create Wizard, in the configuration
  // list Properties, in the disabled list Enable and in the menu list Disable.
  int defaultItem = sel == ROW_NONE                    ? ID_CREATE_WIZARD
                    : m_pActiveList == m_pConfigList   ? ID_PROPERTIES
                    : m_pActiveList == m_pDisabledList ? ID_ENABLE
                                                       : ID_DISABLE;
  menu.SetDefaultItem(defaultItem);
  std::vector<int> after;
  MenuStates(menu, after);
  if (after != before) wnd_.MenuChanged();
}

void CSetupDlg::ActivateDrive(int d) {
  char text[96];
  // The resource text is the format string and must hold exactly one conversion that takes an int,
  // such as %c, which prints '2' for drive 2. A result longer than 95 characters is cut to fit the
  // buffer.
  std::snprintf(text, sizeof text, LoadStringResource(IDS_CONFIRM_ACTIVATION).c_str(), '0' + d);
  if (ui::MessageBox(&wnd_, text, LoadStringResource(IDS_CAPTION), ui::MB_YESNO | ui::MB_ICONQUESTION) != ui::IDYES)
    return;
  int result = InstallVantor(g_DriveBlocks[static_cast<std::size_t>(d)]);
  if (result == INSTALL_DONE) return;
  ShowError(result == INSTALL_OLD_VERSION ? IDS_OLD_VERSION
            : result == INSTALL_EZDRIVE   ? IDS_EZDRIVE
                                          : IDS_OPERATION_ERROR);
}

void CSetupDlg::OnActivateDrive() {
  int d = 0;
  // With none of drives 1 to 3 present there is nothing to choose, so the selection dialog is
  // skipped and d stays 0. The rebuild and refill below run even after a cancel or a failed
  // installation.
  bool onlyDrive0 = !DrivePresent(1) && !DrivePresent(2) && !DrivePresent(3);
  if (onlyDrive0 || RunActivateDialog(wnd_, d) == ui::IDOK) ActivateDrive(d);
  RebuildConfigurations();
  FillLists();
}

void CSetupDlg::OnDeactivateDrive() {
  RunDeactivateDialogs(wnd_);
  RebuildConfigurations();
  FillLists();
}

void CSetupDlg::OnInstallNewOs() {
  if (Dialogs().newOsWizard(wnd_)) {
    // The computer restarts: the program ends as it then would, without the
    // questions of its close.
    wnd_.EndModal(ui::IDOK);
    return;
  }
  FillLists();
}

bool CSetupDlg::ApplyChanges() { return SaveAllDrives(); }

void CSetupDlg::OnSaveChanges() {
  // The same clean-up as in UpdateMenuState has to come before the test, so that the save question
  // appears only for edits that have an effect.
  DropAllNoEffectHideRecords();
  if (!IsChangedSinceSave()) return;
  if (Ask(IDS_APPLY_NOW, ui::MB_YESNO) != ui::IDYES) return;
  // What did not reach the disk stays unsaved, so that it is offered again.
  if (!ApplyChanges()) {
    ShowError(IDS_OPERATION_ERROR);
    return;
  }
  MarkSaved();
}

void CSetupDlg::OnOptions() {
  // The flag tells the options dialog whether a drive other than the first carries Vantor: with
  // Vantor on drive 0 alone it is false.
  Dialogs().options(wnd_, SomePresentDrive(1, 3, true));
  RebuildConfigurations();
  FillLists();
}

void CSetupDlg::OnExit() {
  // Invalid configurations come before the save question, so that they can be dealt with before
  // anything is written. Yes opens the wizard and keeps the program running, so the user has to
  // exit again afterwards; No goes on to the unsaved changes.
  if (HasInvalidConfigurations()) {
    if (Ask(IDS_INVALID_STILL_PRESENT, ui::MB_YESNO) == ui::IDYES) {
      Dialogs().wizard(wnd_, nullptr, WIZARD_PAGE_INVALID, nullptr);
      FillLists();
      return;
    }
  }
  DropAllNoEffectHideRecords();
  if (IsChangedSinceSave()) {
    int answer = Ask(IDS_APPLY_BEFORE_QUIT, ui::MB_YESNOCANCEL);
    // Cancel returns to the dialog with the edits intact, while No falls through and closes
    // without writing them.
    if (answer == ui::IDCANCEL) return;
    if (answer == ui::IDYES && !ApplyChanges()) {
      // Closing now would lose the changes without a word.
      ShowError(IDS_OPERATION_ERROR);
      return;
    }
    // Reached with IDYES only after ApplyChanges succeeded, so this step follows a complete save
    // and is skipped when the user discards the changes.
    if (answer == ui::IDYES) RestoreAllBootIni();
  }
  wnd_.EndModal(ui::IDOK);
}

void CSetupDlg::RunWizard(OSDB_ENTRY_EX* configuration, int page) {
  OSDB_ENTRY_EX* created = nullptr;
  // Any result but IDOK leaves the lists and their selection as they were. On IDOK created may
  // still be null, when the wizard made no new configuration, and then the refill is all that
  // happens.
  if (Dialogs().wizard(wnd_, configuration, page, &created) != ui::IDOK) return;
  FillLists();
  if (created != nullptr) {
    // A row's data is the address of its configuration, so the rows must be refilled before the
    // new one can be found. All three lists are asked to select it, which keeps the hidden view in
    // step with the visible one.
    std::intptr_t data = reinterpret_cast<std::intptr_t>(created);
    m_pMenuList->SelectItem(data);
    m_pDisabledList->SelectItem(data);
    m_pConfigList->SelectItem(data);
  }
}

void CSetupDlg::OnCreateWizard() { RunWizard(nullptr, 0); }
void CSetupDlg::OnSplitBootIni() { RunWizard(nullptr, WIZARD_PAGE_SPLIT); }
void CSetupDlg::OnImportBootSector() { RunWizard(nullptr, WIZARD_PAGE_IMPORT); }

void CSetupDlg::OnWizardAtSelection(int page) {
  // This path needs a selected row, unlike the create, split and import commands. If the row is
  // not a configuration, the wizard gets null just as it does from those.
  if (m_pActiveList == nullptr || m_pActiveList->List().SelectedItem() < 0) return;
  RunWizard(RowConfiguration(SelectedData()), page);
  UpdateMenuState();
}

void CSetupDlg::OnRename() {
  if (m_pActiveList == nullptr) return;
  int row = m_pActiveList->List().SelectedItem();
  // This only opens the in-place edit of the label; a negative row means nothing is selected.
  if (row >= 0) m_pActiveList->List().EditLabel(row);
}

void CSetupDlg::OnPasswords() {
  Dialogs().passwords(wnd_);
  FillLists();
}

void CSetupDlg::OnProperties() {
  // The null test makes the command do nothing on a row that is not a configuration. The dialog
  // gets the configuration by reference and may change it, hence the refill.
  if (OSDB_ENTRY_EX* c = RowConfiguration(SelectedData())) {
    Dialogs().properties(wnd_, *c);
    FillLists();
  }
}

void CSetupDlg::OnItemPassword() {
  // With a configuration selected its own password is edited; for any other selection the general
  // password dialog opens instead.
  if (OSDB_ENTRY_EX* c = RowConfiguration(SelectedData()))
    Dialogs().itemPassword(wnd_, *c);
  else
    Dialogs().passwords(wnd_);
  FillLists();
}

void CSetupDlg::WinHelp() { Dialogs().help(wnd_); }

}  // namespace vtsetup
