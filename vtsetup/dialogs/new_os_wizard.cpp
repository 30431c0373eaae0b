/*
 * Leads the user from the source medium through the system and its target partition to a restart
 * into the installation. The wizard object holds the answers (m_nMedia, m_nOsChoice, m_pTarget);
 * the pages write them, and the list pages' Next handlers return the template id of the page to
 * show. Whoever routes to one of the three final pages first sets its m_nBackPage, because each
 * can be reached by more than one way or skips a page. If no partition suits the system, the
 * target page refuses to open and m_nPendingPage names the one final page that may.
 */
#include "new_os_wizard.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "os_kind.h"
#include "platform/gfx/text.h"
#include "setup_resources.h"
#include "vantor_install.h"

namespace vtsetup {

namespace ui = platform::ui;
using ui::ControlKind;
using ui::ControlSpec;
using ui::Event;
using ui::EventArgs;

namespace {

constexpr int kStatic = -1;
constexpr const char* kTitle = "Install New OS Wizard";
constexpr ui::Size kPageSize{276, 140};
constexpr std::uint32_t kListStyle =
    ui::style::kSingleSel | ui::style::kShowSelAlways | ui::style::kFullRowSelect | ui::style::kClientEdge;
constexpr int kColumnPadding = 12;

// The choice is stored as the row's item data and comes back as m_nOsChoice, so the order of the
// rows can change without affecting it.
struct OsRow {
  const char* name;  // null: the "Other" string
  int choice;
};
constexpr OsRow kOsRows[] = {
    {"Windows 95", NEW_OS_WIN95}, {"Windows 95 OSR2", NEW_OS_WIN95_OSR2}, {"Windows 98", NEW_OS_WIN98},
    {"Windows Me", NEW_OS_WINME}, {"Windows NT", NEW_OS_WINNT},           {"Windows 2000", NEW_OS_WIN2000},
    {"Windows XP", NEW_OS_WINXP}, {"OS/2 Warp", NEW_OS_OS2_WARP},         {"Linux", NEW_OS_LINUX},
    {nullptr, NEW_OS_OTHER},
};

ControlSpec Text(const char* caption, ui::Rect rect) {
  return {.kind = ControlKind::Label, .id = kStatic, .caption = caption, .rect = rect};
}

int TextWidth(const std::string& text) { return platform::gfx::MeasureText(text, platform::gfx::FontSpec{}).width; }

// The widest of a column's texts, header included.
int FittingWidth(const ui::ListView& list, int column) {
  // Starting from the header gives an empty list a usable width.
  int width = TextWidth(list.Column(column).text);
  for (int row = 0; row < list.ItemCount(); ++row) width = std::max(width, TextWidth(list.ItemText(row, column)));
  return width + kColumnPadding;
}

// The remainder keeps the text to two digits: 5 gives "05" and 105 also gives "05".
std::string TwoDigits(unsigned number) {
  char text[8];
  std::snprintf(text, sizeof text, "%.2u", number % 100);
  return text;
}

std::string PartitionKind(const PARTITION_ENTRY& e) {
  // Answered first, so the swap chain is asked about for logical partitions only.
  if (!e.IsLogical()) return LoadStringResource(IDS_PRIMARY);
  return LoadStringResource(e.InSwapChain() ? IDS_SWAP : IDS_LOGICAL);
}

// Systems that are installed without a target when no partition suits them;
// for the others the wizard says so and restarts nothing.
bool InstallsWithoutTarget(int choice) {
  return choice == NEW_OS_WINNT || choice == NEW_OS_OS2_WARP || choice == NEW_OS_OTHER;
}

}  // namespace

ui::WindowSpec NewOsWizardSpec() {
  ui::WindowSpec spec;
  spec.kind = ui::WindowKind::Wizard;
  spec.name = "CNewOSWizard";
  spec.caption = kTitle;
  return spec;
}

ui::WindowSpec NewOsPageSpec(int templateId) {
  ui::WindowSpec spec;
  spec.kind = ui::WindowKind::Page;
  // The number in the name is counted from the media page's id, so that page becomes CNewOSPage1
  // and the other names follow the order of the template ids.
  spec.name = "CNewOSPage" + std::to_string(templateId - IDD_NEW_OS_MEDIA + 1);
  spec.templateId = templateId;
  spec.caption = kTitle;
  spec.clientSize = kPageSize;
  switch (templateId) {
    case IDD_NEW_OS_MEDIA:
      spec.controls = {
          Text("Select source media you want to install new OS from:", {14, 14, 248, 8}),
          {.kind = ControlKind::RadioButton,
           .id = IDC_MEDIA_CDROM,
           .caption = "CD-ROM",
           .rect = {28, 36, 120, 10},
           .style = ui::style::kGroup},
          {.kind = ControlKind::RadioButton,
           .id = IDC_MEDIA_FLOPPY,
           .caption = "Floppy disk",
           .rect = {28, 52, 120, 10}},
      };
      break;
    case IDD_NEW_OS_SYSTEM:
      spec.controls = {
          Text("Select type of Operating System you want to install", {14, 8, 248, 8}),
          Text("OS list:", {14, 24, 100, 8}),
          {.kind = ControlKind::ListView, .id = IDC_NEW_OS_LIST, .rect = {14, 34, 248, 98}, .style = kListStyle},
      };
      break;
    case IDD_NEW_OS_TARGET:
      spec.controls = {
          Text("Select target partition", {14, 8, 248, 8}),
          Text("Partition list:", {14, 24, 100, 8}),
          {.kind = ControlKind::ListView, .id = IDC_NEW_OS_LIST, .rect = {14, 34, 248, 98}, .style = kListStyle},
      };
      break;
    case IDD_NEW_OS_FLOPPY:
      spec.controls = {
          Text("Insert installation diskette into Floppy drive and press Reboot.\n"
               "If Vantor menu appears then select 'Boot from floppy' to proceed.",
               {14, 14, 248, 40})};
      break;
    case IDD_NEW_OS_CDROM:
      spec.controls = {
          Text("Insert installation CD into CD-ROM drive and press Reboot.\n"
               "NOTE! Make sure that CD-ROM media is the first option in boot sequence (see BIOS setup).",
               {14, 14, 248, 40})};
      break;
    case IDD_NEW_OS_NO_PARTITION:
      spec.controls = {
          Text("Setup has not found any suitable partition for your OS.\n"
               "Please see your Operating System's manual to learn more...",
               {14, 14, 248, 40})};
      break;
    // An unknown id still gives a valid page of the usual size, only without controls.
    default: break;
  }
  return spec;
}

// ---------------------------------------------------------------------------

CNewOSPage1::CNewOSPage1(CNewOSWizard& wizard) : ui::Page(NewOsPageSpec(IDD_NEW_OS_MEDIA)), wizard_(wizard) {
  On(Event::Load, [this](EventArgs&) { Get<ui::RadioButton>(IDC_MEDIA_CDROM).SetValue(true); });
  OnSetActive([this] {
    // Reads the buttons themselves, so Next is also right when the user comes back to this page.
    bool ticked = Get<ui::RadioButton>(IDC_MEDIA_CDROM).Value() || Get<ui::RadioButton>(IDC_MEDIA_FLOPPY).Value();
    wizard_.SetWizardButtons(ticked ? ui::PSWIZB_NEXT : 0);
    return true;
  });
  OnClick(IDC_MEDIA_CDROM, [this] { OnMedia(NEW_OS_MEDIA_CDROM); });
  OnClick(IDC_MEDIA_FLOPPY, [this] { OnMedia(NEW_OS_MEDIA_FLOPPY); });
  for (int id : {IDC_MEDIA_CDROM, IDC_MEDIA_FLOPPY})
    On(Event::DblClick, id, [this](EventArgs&) { wizard_.PressButton(ui::PSBTN_NEXT); });
}

void CNewOSPage1::OnMedia(int media) {
  // The medium is looked up only when a final page is being chosen, so going back and changing it
  // here still takes effect.
  wizard_.m_nMedia = media;
  wizard_.SetWizardButtons(ui::PSWIZB_NEXT);
}

// ---------------------------------------------------------------------------

CNewOSListPage::CNewOSListPage(CNewOSWizard& wizard, int templateId)
    : ui::Page(NewOsPageSpec(templateId)), wizard_(wizard) {
  // m_List is valid only between Load and Destroy, which is why UpdateButtons tests it for null.
  // OnInitDialog runs from the event and not from this constructor, so the derived page is
  // complete by then and its own version is called.
  On(Event::Load, [this](EventArgs&) {
    m_List = &Get<ui::ListView>(IDC_NEW_OS_LIST);
    OnInitDialog();
  });
  On(Event::Destroy, [this](EventArgs&) { m_List = nullptr; });
  On(Event::SelChange, IDC_NEW_OS_LIST, [this](EventArgs&) { UpdateButtons(); });
  // Next acts at once, as the user's own press would: a press left waiting
  // could act on a later click and take a row the user never chose.
  On(Event::DblClick, IDC_NEW_OS_LIST, [this](EventArgs&) {
    if (RowChosen()) wizard_.UserNext();
  });
  // With no row selected the answer is -1 and not a page id, so NextPage never gets a negative
  // row.
  OnWizardNext([this] { return RowChosen() ? NextPage(m_List->SelectedItem()) : -1; });
}

// ---------------------------------------------------------------------------

CNewOSPage2::CNewOSPage2(CNewOSWizard& wizard) : CNewOSListPage(wizard, IDD_NEW_OS_SYSTEM) {
  OnSetActive([this] {
    // Drops a target chosen for an earlier system. Linux, and systems installed without a target,
    // rely on this to reach the restart with a null target.
    wizard_.m_pTarget = nullptr;
    UpdateButtons();
    return true;
  });
}

void CNewOSPage2::OnInitDialog() {
  m_List->InsertColumn(0, LoadStringResource(IDS_NAME), 0);
  for (const OsRow& row : kOsRows)
    m_List->InsertItem(m_List->ItemCount(), row.name != nullptr ? row.name : LoadStringResource(IDS_OTHER_OS), -1,
                       row.choice);
  // The column starts with width 0 and is sized only now, because the measuring needs the rows to
  // be in place.
  m_List->SetColumnWidth(0, FittingWidth(*m_List, 0));
  m_List->Select(0, true);
}

void CNewOSPage2::UpdateButtons() {
  int row = m_List != nullptr ? m_List->SelectedItem() : -1;
  if (row < 0) {
    wizard_.SetWizardButtons(ui::PSWIZB_BACK);
    return;
  }
  // Besides setting the buttons, this records the system. FillSuitablePartitions and NextPage read
  // m_nOsChoice, so it must follow each change of selection.
  wizard_.m_nOsChoice = static_cast<int>(m_List->ItemData(row));
  wizard_.SetWizardButtons(ui::PSWIZB_BACK | ui::PSWIZB_NEXT);
}

int CNewOSPage2::NextPage(int) {
  if (wizard_.m_nOsChoice != NEW_OS_LINUX) return IDD_NEW_OS_TARGET;
  // Linux brings its own partitioning: no target is chosen.
  int final = wizard_.FinalPageOfMedium();
  // The same final page can also be reached from the target page, so its way back is set anew on
  // each route.
  wizard_.FinalPage(final).m_nBackPage = IDD_NEW_OS_SYSTEM;
  return final;
}

// ---------------------------------------------------------------------------

CNewOSPage3::CNewOSPage3(CNewOSWizard& wizard) : CNewOSListPage(wizard, IDD_NEW_OS_TARGET) {
  // Runs at each activation, since the system may have changed since the last one; false keeps the
  // page from opening.
  OnSetActive([this] { return wizard_.FillSuitablePartitions(); });
}

void CNewOSPage3::OnInitDialog() {
  std::string disk = LoadStringResource(IDS_DISK);
  // The column numbers 0 to 4 must match those FillSuitablePartitions writes to.
  m_List->InsertColumn(0, disk, TextWidth(disk) + 15);
  m_List->InsertColumn(1, LoadStringResource(IDS_TYPE), 50);
  m_List->InsertColumn(2, "N", 30);
  m_List->InsertColumn(3, LoadStringResource(IDS_FILE_SYSTEM), 75);
  m_List->InsertColumn(4, LoadStringResource(IDS_SIZE), 55);
}

void CNewOSPage3::UpdateButtons() {
  bool selected = m_List != nullptr && m_List->SelectedItem() >= 0;
  wizard_.SetWizardButtons(ui::PSWIZB_BACK | (selected ? ui::PSWIZB_NEXT : 0));
}

int CNewOSPage3::NextPage(int row) {
  // The row data is the address of an entry in g_Partitions, not a copy, so that table must stay
  // as it is until the restart has used the target.
  wizard_.m_pTarget = reinterpret_cast<PARTITION_ENTRY*>(m_List->ItemData(row));
  int final = wizard_.FinalPageOfMedium();
  wizard_.FinalPage(final).m_nBackPage = IDD_NEW_OS_TARGET;
  return final;
}

// ---------------------------------------------------------------------------

CNewOSFinalPage::CNewOSFinalPage(CNewOSWizard& wizard, int templateId)
    : ui::Page(NewOsPageSpec(templateId)), wizard_(wizard) {
  // The qualified name is needed: this class has an OnSetActive of its own, which hides the base's
  // function for registering a handler. The same goes for OnWizardFinish below.
  ui::Page::OnSetActive([this] { return OnSetActive(); });
  OnWizardBack([this] { return m_nBackPage; });
  ui::Page::OnWizardFinish([this] { return OnWizardFinish(); });
}

bool CNewOSFinalPage::OnSetActive() {
  // While a page is pending, the other final pages refuse to open. With the CD-ROM page pending,
  // for example, the floppy page returns false and the CD-ROM page accepts and clears the mark;
  // left set, it would block a later route to another final page. On an ordinary Next the mark is
  // 0 and any final page opens.
  if (wizard_.m_nPendingPage != 0 && wizard_.m_nPendingPage != TemplateId()) return false;
  wizard_.m_nPendingPage = 0;
  wizard_.SetWizardButtons(ui::PSWIZB_BACK | ui::PSWIZB_FINISH);
  // The note page restarts nothing, so its button must not say it does.
  wizard_.SetFinishText(TemplateId() == IDD_NEW_OS_NO_PARTITION ? "Finish" : LoadStringResource(IDS_REBOOT));
  return true;
}

bool CNewOSFinalPage::OnWizardFinish() {
  switch (TemplateId()) {
    case IDD_NEW_OS_FLOPPY:
      // Without the one-shot floppy boot the restart would start the old system.
      if (!SetFloppyOnce()) {
        wizard_.ShowError();
        break;
      }
      wizard_.PrepareAndReboot();
      break;
    case IDD_NEW_OS_CDROM: wizard_.PrepareAndReboot(); break;
    // The note page ends the wizard with nothing done.
    default: break;
  }
  return true;
}

// ---------------------------------------------------------------------------

CNewOSWizard::CNewOSWizard(ui::Window* owner)
    : ui::PropertySheet(NewOsWizardSpec()),
      m_Page1(*this),
      m_Page2(*this),
      m_Page3(*this),
      m_Page4(*this),
      m_Page5(*this),
      m_Page6(*this) {
  SetOwner(owner);
  // The order counts: the target page stands before the final pages, so when it refuses to open
  // the pending one still lies ahead.
  for (ui::Page* page : std::initializer_list<ui::Page*>{&m_Page1, &m_Page2, &m_Page3, &m_Page4, &m_Page5, &m_Page6})
    AddPage(*page);
  On(Event::Load, [this](EventArgs&) { OnInitDialog(); });
}

CNewOSWizard::~CNewOSWizard() {
  // The pages go before the sheet's own destructor runs.
  if (IsOpen()) Destroy();
}

int CNewOSWizard::FinalPageOfMedium() const {
  // Any medium other than CD-ROM is treated as floppy.
  return m_nMedia == NEW_OS_MEDIA_CDROM ? IDD_NEW_OS_CDROM : IDD_NEW_OS_FLOPPY;
}

CNewOSFinalPage& CNewOSWizard::FinalPage(int templateId) {
  switch (templateId) {
    case IDD_NEW_OS_FLOPPY: return m_Page4;
    case IDD_NEW_OS_CDROM: return m_Page5;
    // Any other id gives the note page, so the reference is valid for every argument.
    default: return m_Page6;
  }
}

void CNewOSWizard::ShowError() const {
  ui::MessageBox(this, LoadStringResource(IDS_OPERATION_ERROR), LoadStringResource(IDS_CAPTION),
                 ui::MB_OK | ui::MB_ICONERROR);
}

// Writes the configuration, then installs again on each present drive that already has an
// installation. A failure does not stop the loop, so the remaining drives are still brought up to
// date, but one is enough to skip MarkSaved, and the changes go on counting as unsaved.
bool CNewOSWizard::SaveChanges() {
  bool written = WriteConfiguration();
  for (DRIVE_BLOCK& block : g_DriveBlocks)
    if (block.IsPresent() && IsVantorInstalled(block) && InstallVantor(block) != INSTALL_DONE) written = false;
  if (written) MarkSaved();
  return written;
}

void CNewOSWizard::OnInitDialog() {
  if (!IsChangedSinceSave()) return;
  int answer = ui::MessageBox(Owner(), LoadStringResource(IDS_SAVE_BEFORE_NEW_OS), LoadStringResource(IDS_CAPTION),
                              ui::MB_YESNOCANCEL | ui::MB_ICONQUESTION);
  // Cancel closes the wizard, while No falls through to the end and lets it go on with the changes
  // unsaved.
  if (answer == ui::IDCANCEL) {
    EndModal(0);
    return;
  }
  // A restart after a save that did not reach the disk would lose the changes
  // without a word.
  if (answer == ui::IDYES && !SaveChanges()) {
    ui::MessageBox(Owner(), LoadStringResource(IDS_OPERATION_ERROR), LoadStringResource(IDS_CAPTION),
                   ui::MB_OK | ui::MB_ICONERROR);
    EndModal(0);
  }
}

bool CNewOSWizard::FillSuitablePartitions() {
  ui::ListView& list = *m_Page3.m_List;
  // Read before the rows are deleted; no selection, -1, becomes row 0.
  int remembered = std::max(list.SelectedItem(), 0);
  list.DeleteAllItems();
  for (std::size_t d = 0; d < g_DriveBlocks.size(); ++d) {
    if (!g_DriveBlocks[d].IsPresent()) continue;
    // Two passes over each drive list its primary partitions before its logical ones, whatever
    // their order in the table.
    for (bool logical : {false, true}) {
      for (PARTITION_ENTRY& e : g_Partitions[d]) {
        if (e.IsLogical() != logical) continue;
        // Set before the entry is tested and its address stored, because PrepareAndReboot later
        // receives the entry alone, without the drive index.
        e.drive = static_cast<std::uint8_t>(d);
        if (!SuitsNewOs(m_nOsChoice, static_cast<int>(d), e)) continue;
        int row = list.InsertItem(list.ItemCount(), std::string(1, static_cast<char>('0' + d)), -1,
                                  reinterpret_cast<std::intptr_t>(&e));
        list.SetItemText(row, 1, PartitionKind(e));
        // A logical partition shows the low seven bits of its ordinal, so 0x85 appears as "05"; a
        // primary one shows its slot.
        list.SetItemText(row, 2, TwoDigits(e.IsLogical() ? e.ordinal & 0x7Fu : e.slot));
        list.SetItemText(row, 3, std::string(FsCodeName(e.fsCode)));
        // Whole-number division drops the remainder: 4096 gives 2, and 2047 gives 0.
        list.SetItemText(row, 4, std::to_string(e.entry.size / 2048));
      }
    }
  }
  if (list.ItemCount() > 0) {
    // The list may be shorter than before, and a remembered row past its end falls back to the
    // first.
    int row = remembered < list.ItemCount() ? remembered : 0;
    list.Select(row, true);
    list.EnsureVisible(row);
    list.SetColumnWidth(4, FittingWidth(list, 4));
    SetWizardButtons(ui::PSWIZB_BACK | ui::PSWIZB_NEXT);
    return true;
  }
  // Nothing suits. Windows NT from CD-ROM, for example, goes straight to the CD-ROM page with no
  // target, while Windows 98 goes to the note page. Back leads to the system page either way,
  // since the target page would only refuse again.
  if (InstallsWithoutTarget(m_nOsChoice)) {
    int final = FinalPageOfMedium();
    FinalPage(final).m_nBackPage = IDD_NEW_OS_SYSTEM;
    m_nPendingPage = final;
  } else {
    m_Page6.m_nBackPage = IDD_NEW_OS_SYSTEM;
    m_nPendingPage = IDD_NEW_OS_NO_PARTITION;
  }
  return false;
}

void CNewOSWizard::PrepareAndReboot() {
  // The qualifier picks the free function; without it the name would mean this method. The target
  // may be null, and a false result leaves restarting_ false and shows the error.
  restarting_ = vtsetup::PrepareAndReboot(m_pTarget);
  if (!restarting_) ShowError();
}

}  // namespace vtsetup
