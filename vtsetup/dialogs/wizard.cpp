/*
 * Runs a wizard that makes a new boot configuration or corrects invalid ones, and stores the
 * result. The welcome page sets m_pBranchPage, and the pages of other branches refuse activation,
 * so Next passes them by. A branch page prepares the shared m_NewItem, with m_pSource as the
 * configuration it came from, if there is one; the end pages edit name, password and hide flags,
 * and Finish saves. Passwords and hide flags are written before Finish, so made_ lists such items
 * for removal when the choice changes, and DoModal restores a snapshot on Cancel.
 */
#include "wizard.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "config_merge.h"
#include "hide_records.h"
#include "menu_items.h"
#include "password_dlgs.h"
#include "setup_resources.h"

namespace vtsetup {

namespace ui = platform::ui;
using ui::ControlKind;
using ui::ControlSpec;
using ui::Event;
using ui::EventArgs;
using ui::PSWIZB_BACK;
using ui::PSWIZB_FINISH;
using ui::PSWIZB_NEXT;

namespace {

constexpr std::size_t kCopyNumberAt = 12;  // "#NN" takes name characters 12-14
// Two digits are all the name has room for, so the search for a free number stops here, even if 99
// is taken as well.
constexpr unsigned kLastCopyNumber = 99;

constexpr std::uint32_t kListStyle = WIZARD_LIST_STYLE;

// The 15 name characters up to the first zero byte.
std::string NameField(const OSDB_ENTRY& item) {
  // A name that fills the whole field has no zero byte, so the length comes from the array; find
  // then gives npos and substr keeps all the characters.
  std::string text(item.name.data(), item.name.size());
  return text.substr(0, text.find('\0'));
}

// An empty text counts as blank too, because the search finds nothing in it.
bool IsBlank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

template <typename Container>
void WipeBytes(Container& bytes) {
  // The volatile writes keep the compiler from dropping the clearing as useless when the buffer is
  // not read again.
  volatile std::uint8_t* p = reinterpret_cast<volatile std::uint8_t*>(bytes.data());
  for (std::size_t i = 0; i < bytes.size(); ++i) p[i] = 0;
}

ui::WindowSpec FirstPageSpec() {
  return WizardPageSpec(
      "CWizardFirstPage", IDD_WIZARD_FIRST,
      {WizardText("Welcome to Vantor Wizard. Select item to create new configuration from:", {7, 7, 262, 16}),
       {.kind = ControlKind::RadioButton,
        .id = IDC_WIZARD_FROM_EXISTING,
        .caption = "&Menu item existed",
        .rect = {20, 34, 180, 10},
        .style = ui::style::kGroup},
       {.kind = ControlKind::RadioButton,
        .id = IDC_WIZARD_FROM_BOOT_INI,
        .caption = "&Split 'boot.ini' file",
        .rect = {20, 50, 180, 10}},
       {.kind = ControlKind::RadioButton,
        .id = IDC_WIZARD_FROM_BOOTSECTOR,
        .caption = "E&xternal bootsector",
        .rect = {20, 66, 180, 10}},
       {.kind = ControlKind::RadioButton,
        .id = IDC_WIZARD_FROM_UNRECOGNIZED,
        .caption = "&Unrecognized OS",
        .rect = {20, 82, 180, 10}}});
}

ui::WindowSpec InvalidPageSpec() {
  return WizardPageSpec(
      "CWizardInv", IDD_WIZARD_INVALID,
      {WizardText("Some invalid configurations are found. Now you can correct them or click 'Cancel' to do it later.",
                  {7, 7, 262, 16}),
       WizardText("List of invalid configurations:", {7, 27, 150, 8}),
       {.kind = ControlKind::ListView, .id = IDC_WIZARD_CONFIGS, .rect = {7, 37, 262, 78}, .style = kListStyle},
       {.kind = ControlKind::CommandButton, .id = IDC_WIZARD_DELETE, .caption = "&Delete", .rect = {219, 120, 50, 14}}});
}

ui::WindowSpec ExistPageSpec() {
  return WizardListPageSpec("CWizardExistPage", IDD_WIZARD_EXIST,
                            "Select configuration you want to create new one from.",
                            "Configuration list:", IDC_WIZARD_CONFIGS);
}

ui::WindowSpec EndPage1Spec() {
  return WizardPageSpec(
      "CWizardEndPage1", IDD_WIZARD_END1,
      {WizardText("Now you are creating new configuration from:", {7, 7, 262, 8}),
       WizardText("", {20, 20, 240, 8}, IDC_WIZARD_SOURCE),
       WizardText("Type the name and setup password (if any) for new configuration:", {7, 40, 262, 8}),
       WizardText("Configuration name:", {7, 58, 70, 8}),
       {.kind = ControlKind::TextBox, .id = IDC_WIZARD_NAME, .rect = {80, 56, 100, 12}},
       WizardText("Password:", {7, 76, 70, 8}),
       WizardText("", {80, 76, 60, 8}, IDC_WIZARD_PASSWORD),
       {.kind = ControlKind::CommandButton,
        .id = IDC_WIZARD_CHANGE_PASSWORD,
        .caption = "C&hange password",
        .rect = {150, 73, 70, 14}}});
}

ui::WindowSpec EndPage2Spec() {
  return WizardPageSpec(
      "CWizardEndPage2", IDD_WIZARD_END2,
      {WizardText("Double click the partition or use check boxes to toggle Hide Flag.", {7, 7, 262, 8}),
       WizardText("Configuration:", {7, 20, 50, 8}),
       WizardText("", {60, 20, 150, 8}, IDC_WIZARD_NAME),
       WizardText("Partition list:", {7, 33, 60, 8}),
       // The list takes the page's width, so that the hide column shows beside the partitions'.
       {.kind = ControlKind::ListView, .id = IDC_WIZARD_PARTITIONS, .rect = {7, 43, 262, 72}, .style = kListStyle},
       {.kind = ControlKind::CheckBox, .id = IDC_WIZARD_HIDE, .caption = "H&ide", .rect = {7, 122, 50, 10}},
       {.kind = ControlKind::CheckBox, .id = IDC_WIZARD_UNHIDE, .caption = "U&nhide", .rect = {62, 122, 50, 10}},
       {.kind = ControlKind::CommandButton,
        .id = IDC_WIZARD_DEFAULT,
        .caption = "&Default",
        .rect = {219, 120, 50, 14}}});
}

ui::WindowSpec SheetSpec() {
  ui::WindowSpec spec;
  spec.kind = ui::WindowKind::Wizard;
  spec.name = "CWizard";
  // The sheet shows its pages' caption.
  return spec;
}

// A list of configurations on a page, made once: its handlers stay with the
// page for the wizard's life, also when the page is made again.
CConfigListCtrl& ConfigList(std::unique_ptr<CConfigListCtrl>& list, ui::Window& page, std::uint32_t splittableOnly,
                            std::uint32_t invalidOnly) {
  if (!list)
    list =
        std::make_unique<CConfigListCtrl>(page, IDC_WIZARD_CONFIGS, 1, splittableOnly, invalidOnly, LastCursorRecord());
  // Refilled even when the list already exists, since the configurations may have changed since
  // the page was last loaded. The first row is then selected so that Next can be offered at once.
  list->Fill();
  if (list->List().ItemCount() > 0) list->List().Select(0, true);
  return *list;
}

bool HasRowSelected(const std::unique_ptr<CConfigListCtrl>& list) { return list && list->List().SelectedItem() >= 0; }

}  // namespace

// ---------------------------------------------------------------------------

bool HasListedInvalidConfiguration() {
  // Has to come before the scan, which reads g_Configs and g_ConfigEnd as this call leaves them.
  RestoreAllConfigurations();
  for (std::size_t d = 0; d < g_DriveBlocks.size(); ++d) {
    if (!g_DriveBlocks[d].IsPresent()) continue;
    // Keeps the scan within the drive's array should the recorded end exceed its capacity.
    std::size_t end = std::min(g_ConfigEnd[d], MAX_CONFIGS_PER_DRIVE);
    for (std::size_t i = 0; i < end; ++i)
      if (IsItemInvalid(g_Configs[d][i])) return true;
  }
  return false;
}

CWizardOwnPage::CWizardOwnPage(ui::WindowSpec spec, CWizard& wizard)
    : CWizardPage(std::move(spec), wizard), wizard_(wizard) {}

// ---------------------------------------------------------------------------
// Welcome page: the way the new configuration is made.

CWizardFirstPage::CWizardFirstPage(CWizard& wizard) : CWizardOwnPage(FirstPageSpec(), wizard) {
  On(Event::Load, [this](EventArgs&) { OnInitDialog(); });
  OnSetActive([this] {
    SetButtons(PSWIZB_NEXT);
    return true;
  });
  // Each handler holds its own copy of the button's id, as the loop variable is gone by the time a
  // click arrives.
  for (int radio :
       {IDC_WIZARD_FROM_EXISTING, IDC_WIZARD_FROM_BOOT_INI, IDC_WIZARD_FROM_BOOTSECTOR, IDC_WIZARD_FROM_UNRECOGNIZED}) {
    OnCommand(radio, [this, radio] { Choose(radio); });
    // The first click of the double click chose the button.
    On(Event::DblClick, radio, [this, radio](EventArgs&) {
      Get<ui::RadioButton>(radio).SetValue(true);
      Choose(radio);
      Press(ui::PSBTN_NEXT);
    });
  }
}

// Sets the default button and the branch together, since the later pages go by m_pBranchPage and
// not by the button. The other ways are then enabled only where they can lead somewhere.
void CWizardFirstPage::OnInitDialog() {
  Get<ui::RadioButton>(IDC_WIZARD_FROM_EXISTING).SetValue(true);
  Wizard().m_pBranchPage = &Wizard().m_ExistPage;
  bool freeSlot = false;
  // One present drive with a free boot sector slot is enough to offer the import.
  for (const DRIVE_BLOCK& block : g_DriveBlocks)
    if (block.IsPresent() && FindFreeBootSectorSlot(block) != NO_FREE_BOOT_SECTOR_SLOT) freeSlot = true;
  At(IDC_WIZARD_FROM_BOOTSECTOR).SetEnabled(freeSlot);
  At(IDC_WIZARD_FROM_BOOT_INI).SetEnabled(HasSplittableConfigurations());
  // Offered exactly when the unrecognised-system page has a partition to list.
  At(IDC_WIZARD_FROM_UNRECOGNIZED).SetEnabled(!ListedPartitions(PartitionListMode::FreePrimaries).empty());
}

// Only records the branch. Nothing is copied or stored until the chosen page handles Next, so the
// user may change buttons freely.
void CWizardFirstPage::Choose(int radio) {
  CWizard& w = Wizard();
  switch (radio) {
    case IDC_WIZARD_FROM_EXISTING: w.m_pBranchPage = &w.m_ExistPage; break;
    case IDC_WIZARD_FROM_BOOT_INI: w.m_pBranchPage = &w.m_NTStylePage; break;
    case IDC_WIZARD_FROM_BOOTSECTOR: w.m_pBranchPage = &w.m_ImportPage; break;
    case IDC_WIZARD_FROM_UNRECOGNIZED: w.m_pBranchPage = &w.m_UnrecognizedPage; break;
    default: break;
  }
}

// ---------------------------------------------------------------------------
// Invalid configurations: the one to correct, or Delete.

CWizardInv::CWizardInv(CWizard& wizard) : CWizardOwnPage(InvalidPageSpec(), wizard) {
  On(Event::Load, [this](EventArgs&) { OnInitDialog(); });
  Page::OnSetActive([this] { return OnSetActive(); });
  WhileShown(Event::SelChange, IDC_WIZARD_CONFIGS, [this] {
    if (!filling_) UpdateButtons();
  });
  WhileShown(Event::DblClick, IDC_WIZARD_CONFIGS, [this] {
    if (HasRowSelected(m_pList)) Press(ui::PSBTN_NEXT);
  });
  OnCommand(IDC_WIZARD_DELETE, [this] { OnDelete(); });
  // Returning -1 keeps the page open when no configuration is selected; 0 lets the wizard move on.
  OnWizardNext([this] {
    OSDB_ENTRY_EX* c = m_pList ? RowConfiguration(m_pList->SelectedData()) : nullptr;
    if (c == nullptr) return -1;
    // Comes before the assignment so that whatever an earlier choice stored is removed first. From
    // here on the end page works on a copy of the selected configuration.
    Wizard().BeginNewItem();
    Wizard().m_NewItem = *c;
    return 0;
  });
}

void CWizardInv::OnInitDialog() {
  // Filling and selecting the first row can raise selection events; while the flag is set they do
  // not reach UpdateButtons, which would press Finish on an empty list.
  filling_ = true;
  ConfigList(m_pList, *this, 0, 1);
  filling_ = false;
}

bool CWizardInv::OnSetActive() {
  // False refuses activation, so this page is passed by whenever another branch was chosen.
  if (!IsBranch()) return false;
  UpdateButtons();
  return true;
}

// May end the page as well as set its buttons: after the last configuration is deleted the row
// count is 0, and Finish is pressed. Call it only when the list is completely filled.
void CWizardInv::UpdateButtons() {
  bool selected = HasRowSelected(m_pList);
  SetButtons(selected ? PSWIZB_NEXT : 0);
  At(IDC_WIZARD_DELETE).SetEnabled(selected);
  // Nothing left to correct.
  if (m_pList && m_pList->List().ItemCount() == 0) Press(ui::PSBTN_FINISH);
}

void CWizardInv::OnDelete() {
  OSDB_ENTRY_EX* c = m_pList ? RowConfiguration(m_pList->SelectedData()) : nullptr;
  if (c == nullptr) return;
  if (ui::MessageBox(this, LoadStringResource(IDS_ARE_YOU_SURE), LoadStringResource(IDS_CAPTION),
                     ui::MB_YESNO | ui::MB_ICONQUESTION) != ui::IDYES)
    return;
  // The pointer is not used after this; the list is built afresh below instead of having one row
  // taken out.
  DeleteItemEverywhere(*c);
  // The list is empty for a moment while it fills: that is no reason to finish.
  filling_ = true;
  m_pList->Fill();
  filling_ = false;
  UpdateButtons();
}

// ---------------------------------------------------------------------------
// An existing configuration to copy.

CWizardExistPage::CWizardExistPage(CWizard& wizard) : CWizardOwnPage(ExistPageSpec(), wizard) {
  On(Event::Load, [this](EventArgs&) { OnInitDialog(); });
  Page::OnSetActive([this] { return OnSetActive(); });
  WhileShown(Event::SelChange, IDC_WIZARD_CONFIGS, [this] { UpdateButtons(); });
  WhileShown(Event::DblClick, IDC_WIZARD_CONFIGS, [this] {
    if (HasRowSelected(m_pList)) Press(ui::PSBTN_NEXT);
  });
  OnWizardNext([this] {
    OSDB_ENTRY_EX* c = m_pList ? RowConfiguration(m_pList->SelectedData()) : nullptr;
    if (c == nullptr) return -1;
    // The source must be set before the copy is made, because CopyAsNewConfiguration reads it. If
    // that refuses, for want of the password or a free slot, the page stays and another row can be
    // picked.
    Wizard().m_pSource = c;
    return Wizard().CopyAsNewConfiguration() == 1 ? 0 : -1;
  });
}

void CWizardExistPage::OnInitDialog() { ConfigList(m_pList, *this, 0, 0); }

bool CWizardExistPage::OnSetActive() {
  if (!IsBranch()) return false;
  UpdateButtons();
  return true;
}

void CWizardExistPage::UpdateButtons() { SetButtons(PSWIZB_BACK | (HasRowSelected(m_pList) ? PSWIZB_NEXT : 0)); }

// ---------------------------------------------------------------------------
// Name and password of the new configuration.

CWizardEndPage1::CWizardEndPage1(CWizard& wizard) : CWizardOwnPage(EndPage1Spec(), wizard) {
  On(Event::Load, [this](EventArgs&) { OnInitDialog(); });
  Page::OnSetActive([this] { return OnSetActive(); });
  On(Event::Change, IDC_WIZARD_NAME, [this](EventArgs&) { OnNameChange(); });
  OnCommand(IDC_WIZARD_CHANGE_PASSWORD, [this] { OnChangePassword(); });
}

void CWizardEndPage1::OnInitDialog() {
  // Limits typing to what the record can hold. OnNameChange cuts the text to the same size again,
  // so its copy cannot run past the field.
  Get<ui::TextBox>(IDC_WIZARD_NAME).SetMaxLength(static_cast<int>(ITEM_NAME_SIZE));
}

bool CWizardEndPage1::OnSetActive() {
  CWizard& w = Wizard();
  // A configuration being corrected keeps its name and password, so this branch goes straight on
  // to the hide flags.
  if (w.m_pBranchPage == &w.m_InvPage) return false;
  std::string from;
  // The import and unrecognised branches show a fixed description even if m_pSource is set; the
  // others show the source's name, or nothing without a source.
  if (w.m_pBranchPage == &w.m_ImportPage)
    from = LoadStringResource(IDS_EXTERNAL_BOOTSECTOR);
  else if (w.m_pBranchPage == &w.m_UnrecognizedPage)
    from = LoadStringResource(IDS_UNRECOGNIZED_OS);
  else if (w.m_pSource != nullptr)
    from = NameField(*w.m_pSource);
  At(IDC_WIZARD_SOURCE).SetText(from);
  ShowItem();
  return true;
}

void CWizardEndPage1::ShowItem() {
  CWizard& w = Wizard();
  // The stars are a fixed text and do not follow the password's length.
  At(IDC_WIZARD_PASSWORD).SetText(HasItemPassword(w.m_NewItem) ? "********" : LoadStringResource(IDS_NONE));
  // Showing the name stores it as shown, which is what it already is.
  At(IDC_WIZARD_NAME).SetText(NameField(w.m_NewItem));
  UpdateButtons();
}

void CWizardEndPage1::UpdateButtons() {
  bool named = !IsBlank(At(IDC_WIZARD_NAME).Text());
  // A name of spaces only withholds Next just as an empty one does.
  SetButtons(BackUnlessStart() | (named ? PSWIZB_NEXT : 0u));
}

void CWizardEndPage1::OnNameChange() {
  CWizard& w = Wizard();
  std::string text = At(IDC_WIZARD_NAME).Text().substr(0, ITEM_NAME_SIZE);
  // Clears the old name first, as the copy writes only the new characters: "DOS 6" over "Windows"
  // would otherwise read "DOS 6ws".
  w.m_NewItem.name.fill('\0');
  std::copy(text.begin(), text.end(), w.m_NewItem.name.begin());
  // The buttons belong to the whole sheet, so a text change while another page is active must not
  // alter that page's buttons.
  if (w.ActivePage() == this) UpdateButtons();
}

void CWizardEndPage1::OnChangePassword() {
  CWizard& w = Wizard();
  // A password stores the new configuration already.
  w.NoteMade(w.m_NewItem);
  ChangeItemPassword(w.m_NewItem, this);
  ShowItem();
}

// ---------------------------------------------------------------------------
// Hide flags of the new configuration, and Finish.

CWizardEndPage2::CWizardEndPage2(CWizard& wizard) : CWizardOwnPage(EndPage2Spec(), wizard) {
  On(Event::Load, [this](EventArgs&) { OnInitDialog(); });
  Page::OnSetActive([this] { return OnSetActive(); });
  Page::OnWizardFinish([this] { return OnWizardFinish(); });
  // The events ask for the control through a function and not a fixed pointer, because
  // OnInitDialog replaces it each time the page loads.
  CHideFlagCtrl::RouteEvents(*this, IDC_WIZARD_PARTITIONS, IDC_WIZARD_HIDE, IDC_WIZARD_UNHIDE,
                             [this] { return m_pHideCtrl.get(); });
  OnCommand(IDC_WIZARD_DEFAULT, [this] {
    if (!m_pHideCtrl) return;
    m_pHideCtrl->SetDefault();
    SetFocusTo(&At(IDC_WIZARD_PARTITIONS));
  });
}

void CWizardEndPage2::OnInitDialog() {
  preparedFor_.reset();
  // Releases the old control before the new one is built on the same list and boxes; assigning
  // alone would build the new one while the old still existed.
  m_pHideCtrl.reset();
  m_pHideCtrl = std::make_unique<CHideFlagCtrl>(*this, IDC_WIZARD_PARTITIONS, IDC_WIZARD_HIDE, IDC_WIZARD_UNHIDE, this,
                                                IDC_WIZARD_DEFAULT);
  ui::ListView& list = Get<ui::ListView>(IDC_WIZARD_PARTITIONS);
  if (list.ItemCount() > 0) list.Select(0, true);
}

// Copies the source's hide records to the new configuration once for each pair of new item and
// source. Going Back and then Next with the same pair returns early, so flags the user has changed
// meanwhile are not overwritten.
void CWizardEndPage2::Prepare() {
  CWizard& w = Wizard();
  Prepared now{IdentityOf(w.m_NewItem), w.m_pSource ? std::optional(IdentityOf(*w.m_pSource)) : std::nullopt};
  if (preparedFor_ == now) return;
  preparedFor_ = now;
  // A configuration being corrected keeps its own records.
  if (w.m_pBranchPage == &w.m_InvPage || w.m_pSource == nullptr) return;
  for (int d = 0; d < static_cast<int>(g_DriveBlocks.size()); ++d) {
    std::optional<std::size_t> index = GetItemHideRecord(*w.m_pSource, d, false);
    if (!index) continue;
    // Takes the record by value, so its flags stay fixed while the next call writes the new item's
    // record.
    HIDE_RECORD record = g_DriveBlocks[static_cast<std::size_t>(d)].settings.Record(*index);
    SetItemHideRecord(w.m_NewItem, d, record.primaryHide, record.logicalHide);
  }
  // The new item may now have hide records although the item itself is not saved; noting it lets
  // BeginNewItem clear them away.
  w.NoteMade(w.m_NewItem);
}

bool CWizardEndPage2::OnSetActive() {
  CWizard& w = Wizard();
  // Runs before SetItem so that the partition list starts out with the flags copied from the
  // source.
  Prepare();
  SetButtons(PSWIZB_BACK | PSWIZB_FINISH);
  At(IDC_WIZARD_NAME).SetText(NameField(w.m_NewItem));
  if (m_pHideCtrl) m_pHideCtrl->SetItem(&w.m_NewItem);
  return true;
}

// Stores the result; returning false keeps the wizard open. A correction is only validated, while
// a new configuration is saved, if need be after its source, and an imported boot sector is
// written last.
bool CWizardEndPage2::OnWizardFinish() {
  CWizard& w = Wizard();
  if (w.m_pBranchPage == &w.m_InvPage) {
    ValidateItem(w.m_NewItem);
    return true;
  }
  bool stored = true;
  // Slot 0 marks a source without a slot of its own. Split configurations are left out of this
  // step, so their source is not touched here.
  if (w.m_pSource != nullptr && w.m_pSource->Slot() == 0 && w.m_NewItem.method != METHOD_SPLIT) {
    // A stored copy would take the detected configuration's place in the
    // menu; the source gets a slot of its own and stays.
    std::uint8_t slot = ChooseFreeSlot(*w.m_pSource, w.m_NewItem.Slot());
    if (slot == NO_FREE_ITEM_SLOT) {
      stored = false;
    } else {
      // A plain OR is enough, because the slot bits are known to be 0 here. CopyAsNewConfiguration
      // has to clear them first.
      w.m_pSource->flags = static_cast<std::uint8_t>(w.m_pSource->flags | slot);
      stored = SaveItem(*w.m_pSource) != 0;
    }
  }
  if (stored) stored = SaveItem(w.m_NewItem) != 0;
  if (!stored) {
    ShowError(IDS_TOO_MANY_CONFIGURATIONS);
    return false;
  }
  // Reached only after the configuration was saved, so a refused save does not use up a boot
  // sector slot.
  if (w.m_pBranchPage == &w.m_ImportPage) {
    StoreBootSector(g_DriveBlocks[w.m_nImportDrive], static_cast<std::uint8_t>(w.m_nImportSlot), w.m_ImportSector);
  }
  return true;
}

// ---------------------------------------------------------------------------

CWizard::CWizard(ui::Window* owner)
    : CWizardBase(SheetSpec()),
      m_FirstPage(*this),
      m_InvPage(*this),
      m_ExistPage(*this),
      m_ImportPage(*this),
      m_UnrecognizedPage(*this),
      m_NTStylePage(*this),
      m_BootIniPage(*this, m_NTStylePage),
      m_EndPage1(*this),
      m_EndPage2(*this) {
  SetOwner(owner);
  // The order is the path Next takes. Copying an existing configuration goes from the first page
  // to m_ExistPage, then m_EndPage1 and m_EndPage2, as the pages between refuse activation.
  for (ui::Page* page :
       std::initializer_list<ui::Page*>{&m_FirstPage, &m_InvPage, &m_ExistPage, &m_ImportPage, &m_UnrecognizedPage,
                                        &m_NTStylePage, &m_BootIniPage, &m_EndPage1, &m_EndPage2})
    AddPage(*page);
}

CWizard::~CWizard() = default;

// StartAtPage may make the copy before the sheet is open, and its messages then belong to the
// sheet's owner instead of a page.
ui::Window* CWizard::MessageOwner() {
  if (IsOpen() && ActivePage() != nullptr) return ActivePage();
  return Owner();
}

// Runs the sheet once, or repeatedly while correcting, until no listed configuration is invalid or
// the user cancels. Each round takes its own snapshot, so cancelling the third round undoes that
// one and keeps the two finished before it.
int CWizard::DoModal() {
  int result = ui::IDCANCEL;
  bool again = false;
  do {
    TakeUndoSnapshot();
    made_.clear();
    madeItem_ = false;
    m_EndPage2.Forget();
    // With nothing left to correct, the page would press Finish at once.
    if (m_pStartPage == &m_InvPage && !HasListedInvalidConfiguration()) return ui::ID_WIZFINISH;
    if (m_pStartPage != nullptr) SetActivePage(IndexOf(*m_pStartPage));
    result = RunModal();
    if (result != ui::ID_WIZFINISH) {
      // Undoes what the pages stored before Finish, such as a password or hide records.
      RestoreUndoSnapshot();
      result = ui::IDCANCEL;
    } else {
      // Lets CreatedConfiguration tell a new configuration from a corrected one, for which it
      // returns null.
      madeItem_ = m_pBranchPage != &m_InvPage;
    }
    again = m_pStartPage == &m_InvPage && result == ui::ID_WIZFINISH && HasInvalidConfigurations() &&
            HasListedInvalidConfiguration();
  } while (again);
  return result;
}

// Opens the wizard at a given page, skipping the choices before it. Whatever those pages would
// have set must be set here, and the checks they would have made come before the sheet opens, so a
// refusal returns IDCANCEL without showing it.
int CWizard::StartAtPage(OSDB_ENTRY_EX* source, int pageId) {
  m_pSource = source;
  switch (pageId) {
    case IDD_WIZARD_INVALID: m_pStartPage = m_pBranchPage = &m_InvPage; break;
    case IDD_WIZARD_END1:
      // This start needs a source and a finished copy in m_NewItem, because the page that normally
      // makes the copy is skipped.
      m_pStartPage = &m_EndPage1;
      if (source == nullptr || CopyAsNewConfiguration() == -1) return ui::IDCANCEL;
      break;
    case IDD_WIZARD_IMPORT: m_pStartPage = m_pBranchPage = &m_ImportPage; break;
    case IDD_WIZARD_NT_STYLE: m_pStartPage = m_pBranchPage = &m_NTStylePage; break;
    case IDD_WIZARD_BOOT_INI:
      m_pStartPage = &m_BootIniPage;
      m_pBranchPage = &m_NTStylePage;
      // The split pages need a source whose drive letter passes the check, so it is tested before
      // anything is shown.
      if (source == nullptr || !m_NTStylePage.CheckDriveLetter(*source)) return ui::IDCANCEL;
      break;
    default: m_pStartPage = nullptr; break;
  }
  return DoModal();
}

// Builds a numbered copy of m_pSource without its password; returns 1, or -1 if refused. It works
// on a local item and touches m_NewItem and made_ only at the end, so a refusal leaves the
// previous new item as it was.
int CWizard::CopyAsNewConfiguration() {
  if (m_pSource == nullptr) return -1;
  // The copy's other protected bytes are sealed under the source's password:
  // only the password opens them for a copy that has none.
  ProtectedBytes unsealed{};
  if (CheckOldItemPassword(*m_pSource, unsealed, MessageOwner()) != 0) return -1;
  OSDB_ENTRY_EX item = *m_pSource;
  std::uint8_t slot = ChooseFreeSlot(item, 0);
  if (slot == NO_FREE_ITEM_SLOT) {
    WipeBytes(unsealed);
    ui::MessageBox(MessageOwner(), LoadStringResource(IDS_TOO_MANY_CONFIGURATIONS), LoadStringResource(IDS_CAPTION),
                   ui::MB_OK | ui::MB_ICONERROR);
    return -1;
  }
  // The source's slot bits must go first: with old slot 2 and new slot 1, a bare OR would give 3.
  item.flags = static_cast<std::uint8_t>((item.flags & ~ITEM_SLOT_MASK) | slot);

  const DRIVE_BLOCK& block = BlockOf(item);
  // Starts at the number of matching configurations, so with two of them the first try is "#02",
  // then "#03" if that is used.
  unsigned n = static_cast<unsigned>(std::min<std::size_t>(CountMatchingConfigs(block, item), kLastCopyNumber));
  auto writeNumber = [&] {
    char number[8];
    std::snprintf(number, sizeof number, "#%.2u", n);
    // Copies three characters and no closing zero, since they fill the name exactly to its end.
    // The limit of 99 keeps the number to two digits.
    std::copy_n(number, 3, item.name.begin() + kCopyNumberAt);
  };
  writeNumber();
  // Compares the digits as they stand in the name, so the number has to be written before each
  // check.
  while (n < kLastCopyNumber && IsCopyNumberUsed(block, item, item.name[13], item.name[14])) {
    ++n;
    writeNumber();
  }
  // Fills the gap before the number: "DOS" becomes "DOS", nine spaces and "#02". With a zero byte
  // left in between, NameField would stop there and the number would not show.
  std::replace(item.name.begin(), item.name.end(), '\0', ' ');
  // Needs the unsealed bytes, so they are wiped only after this call.
  StripItemPassword(item, unsealed);
  WipeBytes(unsealed);
  BeginNewItem();
  m_NewItem = item;
  return 1;
}

// Takes back what was stored for earlier choices in this run, both menu items and hide records,
// and lets the last page copy hide flags afresh. Call it before m_NewItem is replaced.
void CWizard::BeginNewItem() {
  for (const OSDB_ENTRY_EX& item : made_) {
    RemoveMenuItem(BlockOf(item), item);
    RemoveHideRecordEverywhere(ItemKey(item), ItemLba(item));
  }
  made_.clear();
  m_EndPage2.Forget();
}

void CWizard::NoteMade(const OSDB_ENTRY_EX& item) {
  // A configuration being corrected existed before the wizard; if it were listed, BeginNewItem
  // would remove it.
  if (m_pBranchPage == &m_InvPage) return;
  ItemIdentity id = IdentityOf(item);
  for (const OSDB_ENTRY_EX& made : made_)
    if (IdentityOf(made) == id) return;
  made_.push_back(item);
}

// Finds the stored form of the new configuration after a finished run, or null if none was made or
// it is not listed. The pointer leads into g_Configs, so use it before the configurations are
// rebuilt.
OSDB_ENTRY_EX* CWizard::CreatedConfiguration() {
  if (!madeItem_ || m_NewItem.drive >= g_DriveBlocks.size()) return nullptr;
  RestoreAllConfigurations();
  std::size_t d = m_NewItem.drive;
  std::size_t end = std::min(g_ConfigEnd[d], MAX_CONFIGS_PER_DRIVE);
  for (std::size_t i = 0; i < end; ++i) {
    OSDB_ENTRY_EX& c = g_Configs[d][i];
    // Matches by place and slot, not by name: a copy has its source's place, and only the slot
    // tells the two apart.
    if (c.start == m_NewItem.start && c.offset == m_NewItem.offset && c.Slot() == m_NewItem.Slot()) return &c;
  }
  return nullptr;
}

}  // namespace vtsetup
