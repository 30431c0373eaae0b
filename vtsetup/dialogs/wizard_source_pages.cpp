/*
 * Makes the new configuration from an imported boot sector, an unrecognised primary or one
 * boot.ini entry. OnSetActive answers false unless the page's branch was chosen; the boot.ini page
 * looks for the NT page's branch instead of its own. On Next the two partition pages build m_Item,
 * point m_pSource at it and copy it to m_NewItem. The NT page only sets m_pSource, from which the
 * boot.ini page makes its rows and then m_NewItem. BeginNewItem runs before m_NewItem is replaced,
 * and a Next handler returns -1 when it refuses and 0 when it is done.
 */
#include "wizard_source_pages.h"

#include <algorithm>
#include <exception>

#include "boot_ini.h"
#include "menu_items.h"
#include "password_dlgs.h"
#include "platform/files.h"
#include "setup_resources.h"

namespace vtsetup {

namespace ui = platform::ui;
using ui::ControlKind;
using ui::ControlSpec;
using ui::Event;
using ui::EventArgs;
using ui::PSWIZB_BACK;
using ui::PSWIZB_NEXT;

namespace {

constexpr std::size_t kDescriptionLimit = 255;
// An import takes slot 1 together with the keep flag, without the search for a free item slot that
// the unrecognised page makes.
constexpr std::uint8_t kKeptSlotOne = ITEM_KEEP | 1;

constexpr std::uint32_t kListStyle = WIZARD_LIST_STYLE;

ui::WindowSpec ImportPageSpec() {
  return WizardPageSpec(
      "CWizardImport", IDD_WIZARD_IMPORT,
      {WizardText("Now you are creating the new configuration by importing the bootsector.", {7, 7, 262, 8}),
       WizardText("Select partition you want to assign bootsector to:", {7, 19, 262, 8}),
       {.kind = ControlKind::ListView, .id = IDC_WIZARD_PARTITIONS, .rect = {7, 29, 262, 70}, .style = kListStyle},
       WizardText("Type the name of a file that contains the bootsector:", {7, 104, 262, 8}),
       {.kind = ControlKind::TextBox, .id = IDC_WIZARD_NAME, .rect = {7, 115, 206, 12}},
       {.kind = ControlKind::CommandButton,
        .id = IDC_WIZARD_BROWSE,
        .caption = "&Browse...",
        .rect = {219, 114, 50, 14}}});
}

ui::WindowSpec UnrecognizedPageSpec() {
  return WizardListPageSpec("CUnrecognizedPage", IDD_WIZARD_UNRECOGNIZED,
                            "Now you are creating the new configuration for unrecognized OS.",
                            "Select partition with unrecognized OS:", IDC_WIZARD_PARTITIONS);
}

ui::WindowSpec NTStylePageSpec() {
  return WizardListPageSpec("CNTStylePage", IDD_WIZARD_NT_STYLE,
                            "Select the Windows NT/2000/XP configuration you want to split.",
                            "List of Windows NT/2000/XP configurations:", IDC_WIZARD_CONFIGS);
}

ui::WindowSpec BootIniPageSpec() {
  return WizardListPageSpec("CWizardBootIniPage", IDD_WIZARD_BOOT_INI,
                            "Select menu item you want to create the configuration for.",
                            "Windows NT/2K/XP boot menu:", IDC_WIZARD_CONFIGS);
}

// The partition byte of a configuration of the partition: the table slot of a
// primary, the ordinal of a logical one.
std::uint8_t PartitionByte(const PARTITION_ENTRY& p) { return p.IsLogical() ? p.ordinal : p.slot; }

bool AllZero(const Sector& s) {
  return std::all_of(s.begin(), s.end(), [](std::uint8_t b) { return b == 0; });
}

// Reads the first 512 bytes of an open file; false when the file is shorter.
bool ReadWholeSector(platform::File& file, Sector& sector) {
  // One read may bring fewer bytes than asked for, so the loop asks for the rest: 200 bytes and
  // then 312 complete a sector. A read that succeeds with no bytes is the end of the file, which
  // means that it is too short.
  std::size_t total = 0;
  while (total < sector.size()) {
    std::size_t done = 0;
    if (!file.Read(platform::Bytes(sector.data() + total, sector.size() - total), done)) return false;
    if (done == 0) return false;
    total += done;
  }
  return true;
}

// The owner is a parameter because the boot.ini rows can be filled while no page is shown yet;
// that caller passes MessageOwner, the Next handlers pass their page.
void ShowOperationError(ui::Window* owner) {
  ui::MessageBox(owner, LoadStringResource(IDS_OPERATION_ERROR), LoadStringResource(IDS_CAPTION),
                 ui::MB_OK | ui::MB_ICONERROR);
}

}  // namespace

// ---------------------------------------------------------------------------

CPartitionSourcePage::CPartitionSourcePage(ui::WindowSpec spec, CWizardBase& wizard, bool freePrimaries)
    : CWizardPage(std::move(spec), wizard), freePrimaries_(freePrimaries) {
  On(Event::Load, [this](EventArgs&) { OnInitDialog(); });
  // Page:: is needed here and on the next line: the class's own methods of the same names hide the
  // ones that register a handler.
  Page::OnSetActive([this] { return OnSetActive(); });
  // The call is virtual and happens only when the event comes, after construction, so it reaches
  // the derived page's OnWizardNext. The same goes for UpdateButtons below.
  Page::OnWizardNext([this] { return OnWizardNext(); });
  WhileShown(Event::SelChange, IDC_WIZARD_PARTITIONS, [this] { UpdateButtons(); });
  WhileShown(Event::DblClick, IDC_WIZARD_PARTITIONS, [this] {
    // A selected row alone is not enough: on the import page Next stays off while the file name is
    // blank, and the double click must not get round that.
    if (NextEnabled()) Press(ui::PSBTN_NEXT);
  });
}

void CPartitionSourcePage::OnInitDialog() {
  m_PartitionList.Fill(*this, IDC_WIZARD_PARTITIONS, true, freePrimaries_);
  // Selecting the first row lets Next be available at once. The buttons themselves are set by
  // OnSetActive, as the selection handler does nothing while the page is hidden. An empty list
  // leaves no partition selected, and Next stays off.
  if (m_PartitionList.List().ItemCount() > 0) m_PartitionList.List().Select(0, true);
}

bool CPartitionSourcePage::OnSetActive() {
  if (!IsBranch()) return false;
  UpdateButtons();
  return true;
}

// ---------------------------------------------------------------------------
// A boot sector from a file, kept in a free boot-sector slot.

CWizardImport::CWizardImport(CWizardBase& wizard) : CPartitionSourcePage(ImportPageSpec(), wizard, false) {
  OnCommand(IDC_WIZARD_BROWSE, [this] { OnBrowse(); });
  // Registered with On and not WhileShown, so that the name is copied even while the page is
  // hidden; only the buttons wait until it is shown.
  On(Event::Change, IDC_WIZARD_NAME, [this](EventArgs&) {
    m_szFileName = At(IDC_WIZARD_NAME).Text();
    if (Wizard().ActivePage() == this) UpdateButtons();
  });
}

void CWizardImport::UpdateButtons() {
  // A name of spaces alone counts as none. The test does not trim, so the file is opened by the
  // text exactly as typed.
  bool named = m_szFileName.find_first_not_of(' ') != std::string::npos;
  bool ready = m_PartitionList.GetSelectedPartition() != nullptr && named;
  SetButtons(BackUnlessStart() | (ready ? PSWIZB_NEXT : 0u));
}

void CWizardImport::OnBrowse() {
  ui::OpenFileRequest request;
  request.fileName = m_szFileName;
  request.flags = ui::OFN_FILEMUSTEXIST | ui::OFN_HIDEREADONLY;
  request.owner = &Wizard();
  // Cancelling the file dialog leaves the edit as it was. The member m_szFileName is not set here;
  // the Change handler copies it from the edit.
  if (std::optional<std::string> chosen = ui::GetOpenFileName(request)) At(IDC_WIZARD_NAME).SetText(*chosen);
}

// The file, the free slot and the sector's contents are all checked before anything in the wizard
// changes, so a refusal leaves the source, the new item and the import fields of an earlier Next
// as they were.
int CWizardImport::OnWizardNext() {
  PARTITION_ENTRY* p = m_PartitionList.GetSelectedPartition();
  if (p == nullptr) return -1;
  platform::File file =
      platform::File::Open(m_szFileName, platform::FileAccess::Read, platform::FileDisposition::OpenExisting);
  if (!file) {
    ShowError(IDS_CANNOT_OPEN_FILE);
    return -1;
  }
  CWizardBase& w = Wizard();
  DRIVE_BLOCK& block = g_DriveBlocks[p->drive];
  std::uint8_t slot = FindFreeBootSectorSlot(block);
  Sector sector{};
  bool whole = ReadWholeSector(file, sector);
  // The file is closed before the checks that may show a message, so it is not held open while the
  // user reads one.
  file.Close();
  if (slot == NO_FREE_BOOT_SECTOR_SLOT) {
    ShowOperationError(this);
    return -1;
  }
  // A boot sector ends with the bytes 55 AA, at offsets 510 and 511 of its 512. The test of whole
  // comes first, since a short file leaves the buffer only partly filled.
  if (!whole || sector[SECTOR_SIZE - 2] != 0x55 || sector[SECTOR_SIZE - 1] != 0xAA || AllZero(sector)) {
    ShowError(IDS_INVALID_BOOTSECTOR);
    return -1;
  }
  // Nothing goes into the drive block here. The slot number, the drive and the sector wait in the
  // wizard, and all three belong to the same choice, so they are set together.
  w.m_nImportSlot = slot;
  w.m_nImportDrive = p->drive;
  w.m_ImportSector = sector;
  // Made afresh at every Next, so that nothing of an earlier choice stays in it.
  m_Item = OSDB_ENTRY_EX{};
  m_Item.drive = p->drive;
  m_Item.partitionRecord = p;
  // Start stays that of the partition although the sector lies in the first track, so the offset
  // has to lead back. With a start of 1000 and a slot sector of 20 the offset is 4294966316, and
  // start + offset wraps round to 20.
  m_Item.start = p->entry.start;
  // start + offset is the slot's sector, the 32-bit sum wrapping round.
  m_Item.offset = (BOOT_SECTOR_SLOT_FIRST + slot) - p->entry.start;
  m_Item.partition = PartitionByte(*p);
  m_Item.flags = kKeptSlotOne;
  m_Item.method = METHOD_IMAGE;
  w.BeginNewItem();
  // The wizard keeps a pointer into this page, so the item must be a member and not a local of
  // this method.
  w.m_pSource = &m_Item;
  w.m_NewItem = m_Item;
  return 0;
}

// ---------------------------------------------------------------------------
// A primary partition whose system was not recognised.

CUnrecognizedPage::CUnrecognizedPage(CWizardBase& wizard)
    : CPartitionSourcePage(UnrecognizedPageSpec(), wizard, true) {}

void CUnrecognizedPage::UpdateButtons() {
  // Back is set without asking for the start page, because page 226 is not among those StartAtPage
  // accepts.
  SetButtons(PSWIZB_BACK | (m_PartitionList.GetSelectedPartition() != nullptr ? PSWIZB_NEXT : 0u));
}

// The item is built in a local and reaches m_Item only when a slot was found, so a refusal for
// want of a slot leaves the page's former item unchanged.
int CUnrecognizedPage::OnWizardNext() {
  PARTITION_ENTRY* p = m_PartitionList.GetSelectedPartition();
  if (p == nullptr) return -1;
  CWizardBase& w = Wizard();
  OSDB_ENTRY_EX item{};
  item.drive = p->drive;
  item.partitionRecord = p;
  item.method = METHOD_BOOTSECTOR;
  item.start = p->entry.start;
  // With offset 0 the sector to boot is start + 0, the first sector of the partition itself.
  item.offset = 0;
  item.partition = PartitionByte(*p);
  // What an earlier Next stored for the new configuration must not take a slot.
  w.BeginNewItem();
  // Drive, method, start and offset are already set, as the search is given the item. Only the
  // flags, which depend on its answer, follow.
  std::uint8_t slot = ChooseFreeSlot(item, 0);
  if (slot == NO_FREE_ITEM_SLOT) {
    ShowError(IDS_TOO_MANY_CONFIGURATIONS);
    return -1;
  }
  // Slot and keep flag share one byte: slot 2 becomes ITEM_KEEP | 2.
  item.flags = static_cast<std::uint8_t>(slot | ITEM_KEEP);
  m_Item = item;
  w.m_pSource = &m_Item;
  w.m_NewItem = m_Item;
  return 0;
}

// ---------------------------------------------------------------------------
// The NT configuration whose boot.ini is split.

CNTStylePage::CNTStylePage(CWizardBase& wizard) : CWizardPage(NTStylePageSpec(), wizard) {
  On(Event::Load, [this](EventArgs&) { OnInitDialog(); });
  Page::OnSetActive([this] { return OnSetActive(); });
  Page::OnWizardNext([this] { return OnWizardNext(); });
  WhileShown(Event::SelChange, IDC_WIZARD_CONFIGS, [this] { UpdateButtons(); });
  WhileShown(Event::DblClick, IDC_WIZARD_CONFIGS, [this] {
    if (m_pList && m_pList->List().SelectedItem() >= 0) Press(ui::PSBTN_NEXT);
  });
}

void CNTStylePage::OnInitDialog() {
  // Made once: its handlers stay with the page, also when the page is made again.
  if (!m_pList) m_pList = std::make_unique<CConfigListCtrl>(*this, IDC_WIZARD_CONFIGS, 1, 1, 0, LastCursorRecord());
  // The rows are filled at each Load although the control is made once, so a page made again lists
  // the configurations present then.
  m_pList->Fill();
  if (m_pList->List().ItemCount() > 0) m_pList->List().Select(0, true);
}

bool CNTStylePage::OnSetActive() {
  if (!IsBranch()) return false;
  UpdateButtons();
  return true;
}

void CNTStylePage::UpdateButtons() {
  bool selected = m_pList && m_pList->List().SelectedItem() >= 0;
  SetButtons(BackUnlessStart() | (selected ? PSWIZB_NEXT : 0u));
}

bool CNTStylePage::CheckDriveLetter(const OSDB_ENTRY_EX& configuration) {
  // The drive number is tested before it indexes the blocks. A number outside them ends in the
  // same message as a partition without a letter.
  if (configuration.drive < g_DriveBlocks.size() &&
      IsPartitionLetter(ItemDriveLetter(g_DriveBlocks[configuration.drive], configuration)))
    return true;
  ui::MessageBox(Wizard().MessageOwner(), LoadStringResource(IDS_NO_DRIVE_LETTER), LoadStringResource(IDS_CAPTION),
                 ui::MB_OK | ui::MB_ICONERROR);
  return false;
}

int CNTStylePage::OnWizardNext() {
  OSDB_ENTRY_EX* c = m_pList ? RowConfiguration(m_pList->SelectedData()) : nullptr;
  if (c == nullptr) return -1;
  Wizard().m_pSource = c;
  return CheckDriveLetter(*c) ? 0 : -1;
}

// ---------------------------------------------------------------------------
// The boot.ini entry that becomes a split item.

CWizardBootIniPage::CWizardBootIniPage(CWizardBase& wizard, const CNTStylePage& ntStylePage)
    : CWizardPage(BootIniPageSpec(), wizard), ntStylePage_(&ntStylePage) {
  On(Event::Load, [this](EventArgs&) { OnInitDialog(); });
  Page::OnSetActive([this] { return OnSetActive(); });
  Page::OnWizardNext([this] { return OnWizardNext(); });
  WhileShown(Event::SelChange, IDC_WIZARD_CONFIGS, [this] { UpdateButtons(); });
  WhileShown(Event::DblClick, IDC_WIZARD_CONFIGS, [this] {
    if (List().SelectedItem() >= 0) Press(ui::PSBTN_NEXT);
  });
}

ui::ListView& CWizardBootIniPage::List() const { return Get<ui::ListView>(IDC_WIZARD_CONFIGS); }

// A quoted description ends at the next quote or at the line's end, an unquoted one also at the
// first blank. So "Windows XP" /fastdetect gives Windows XP, while the same words without quotes
// give only Windows. Text of nothing but blanks gives an empty description.
std::string CWizardBootIniPage::DescriptionOf(std::string_view rest) {
  std::size_t from = rest.find_first_not_of(" \t");
  if (from == std::string_view::npos) return {};
  rest.remove_prefix(from);
  std::size_t end;
  if (rest.front() == '"') {
    rest.remove_prefix(1);
    end = rest.find_first_of("\"\r\n");
  } else {
    end = rest.find_first_of(" \t\r\n");
  }
  // When no end was found, end is the largest size_t, and the minimum turns it into the limit of
  // 255; substr stops by itself at the end of a shorter text.
  return std::string(rest.substr(0, std::min(end, kDescriptionLimit)));
}

// Called back by SplitBootIni with the page as data. Each call adds one row and one path, so row i
// and m_ArcPaths[i] belong together. The row's item data is i + 1, and OnWizardNext takes the 1
// off again. The path is copied, since the view need not outlive the call.
void CWizardBootIniPage::OnBootIniEntry(std::string_view path, std::string_view rest, void* data) {
  auto* page = static_cast<CWizardBootIniPage*>(data);
  ui::ListView& list = page->List();
  int i = list.ItemCount();
  list.InsertItem(i, DescriptionOf(rest), -1, i + 1);
  page->m_ArcPaths.emplace_back(path);
}

void CWizardBootIniPage::OnInitDialog() {
  // Without a remembered source OnSetActive fills the rows later if this Load does not do it.
  filledFor_.reset();
  CWizardBase& w = Wizard();
  // Filled only for the split; a page made under another branch waits for it.
  if (w.m_pBranchPage == ntStylePage_) FillFromSource();
}

void CWizardBootIniPage::FillFromSource() {
  CWizardBase& w = Wizard();
  ui::ListView& list = List();
  list.DeleteAllItems();
  while (list.ColumnCount() > 0) list.DeleteColumn(0);
  list.InsertColumn(0, LoadStringResource(IDS_NAME), 120);
  m_ArcPaths.clear();
  if (w.m_pSource == nullptr) return;
  try {
    // Rows arrive through the callback while boot.ini is still being read, so an exception can
    // leave some of them behind; both the list and the paths are emptied then to keep them in
    // step.
    SplitBootIni(*w.m_pSource, &CWizardBootIniPage::OnBootIniEntry, this);
  } catch (const std::exception&) {
    // What boot.ini held before the failure is not to be offered.
    list.DeleteAllItems();
    m_ArcPaths.clear();
    ShowOperationError(w.MessageOwner());
  }
  // Noted after a failure too. Otherwise OnSetActive would find a difference each time the page is
  // shown, and the failed attempt would be repeated with its message.
  filledFor_ = IdentityOf(*w.m_pSource);
  SizeColumnToFit(list, 0);
  if (list.ItemCount() > 0) list.Select(0, true);
}

// An empty filledFor_ is unequal to any identity, so rows that were not made at Load are made
// here. Going back and forward with the same source keeps them, and the selection with them.
bool CWizardBootIniPage::OnSetActive() {
  CWizardBase& w = Wizard();
  if (w.m_pBranchPage != ntStylePage_) return false;
  // Another configuration was chosen since the rows were made.
  if (w.m_pSource != nullptr && filledFor_ != IdentityOf(*w.m_pSource)) FillFromSource();
  UpdateButtons();
  return true;
}

void CWizardBootIniPage::UpdateButtons() {
  SetButtons(BackUnlessStart() | (List().SelectedItem() >= 0 ? PSWIZB_NEXT : 0u));
}

int CWizardBootIniPage::OnWizardNext() {
  CWizardBase& w = Wizard();
  ui::ListView& list = List();
  int row = list.SelectedItem();
  if (row < 0 || w.m_pSource == nullptr) return -1;
  // Item data 1 stands for path 0. A data value of 0 would become a huge index, which the range
  // test on the next line refuses.
  std::size_t i = static_cast<std::size_t>(list.ItemData(row) - 1);
  if (i >= m_ArcPaths.size()) return -1;
  ProtectedBytes unsealed{};
  // Asked before BeginNewItem, so that a refused password leaves the configuration made by an
  // earlier Next in place. Any result but 0 is a refusal.
  if (CheckOldItemPassword(*w.m_pSource, unsealed, this) != 0) return -1;
  // The suffix and slot chosen below must not count what was stored for an earlier choice.
  w.BeginNewItem();
  OSDB_ENTRY_EX item;
  try {
    WriteSplitFile(m_ArcPaths[i], item, *w.m_pSource);
  } catch (const std::exception&) {
    // The unsealed password bytes are wiped on this way out as well as after their use below.
    // m_NewItem has not been replaced yet.
    std::fill(unsealed.begin(), unsealed.end(), 0);
    ShowOperationError(this);
    return -1;
  }
  // The new suffix went into bytes the source's password sealed; the item keeps it in the open.
  const std::array<char, 2> suffix = item.SplitSuffix();
  StripItemPassword(item, unsealed);
  std::fill(unsealed.begin(), unsealed.end(), 0);
  // Has to come after the strip, which works on the bytes that hold the suffix.
  item.SetSplitSuffix(suffix[0], suffix[1]);
  w.m_NewItem = item;
  return 0;
}

}  // namespace vtsetup
