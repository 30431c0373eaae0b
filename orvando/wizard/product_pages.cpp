/*
 * Runs the wizard pages that the products share, from the choice of a product to the building of
 * its diskettes, and the auxiliary media page of standalone imaging. The pages keep little
 * themselves: they read and write the current CFloppyBuilder, and the sheet tells them whether the
 * user is going back. A page's OnSetActive prepares its contents and buttons, and its OnWizardNext
 * checks the input and names the page to follow, or returns -1 to stay. The Initial page must
 * select a product first, since the later pages act on the builder this creates.
 */
#include "product_pages.h"

#include <vector>

#include "build/app_profile.h"
#include "build/builder.h"
#include "build/file_utils.h"
#include "build/imaging_builders.h"
#include "build/ini_file.h"
#include "build/messages.h"
#include "platform/core/path.h"
#include "platform/files.h"
#include "platform/text.h"
#include "platform/ui/backend.h"
#include "wizard_sheet.h"

namespace orvando {

namespace ui = platform::ui;
using ui::ControlKind;
using ui::ControlSpec;

namespace {

// Relative to the working directory, so the code that reads it first sets up a CDirKeeper for the
// program folder.
const char* kInstallIni = "..\\install.ini";

// Control ids of the page templates.
enum : int {
  IDC_TEXT = 1095,
  IDC_PRODUCT_TITLE = 1117,
  IDC_PRODUCT_HINT = 1118,
  IDC_CDROM = 1011,
  IDC_ZIP = 1012,
  IDC_GUEST_BROWSE = 1013,
  IDC_GUEST_PATH = 1014,
  IDC_CDROM_PATH = 1015,
  IDC_CDROM_BROWSE = 1016,
  IDC_GUEST_LABEL = 1093,
  IDC_CDROM_LABEL = 1094,
  IDC_DRIVE_LABEL = 1074,
  IDC_CONTINUE_TEXT = 1075,
  IDC_DRIVE = 1120,
  IDC_BUILD = 1073,
  IDC_NO_COMPONENTS = 0xFFFF,
};

constexpr int kButtonStepPixels = 25;
constexpr int kNoComponentsPixels = 30;

// A dialog unit is an eighth of the vertical base unit; adding half the base unit before dividing
// rounds to the nearest. With a base unit of 16, 25 pixels give (200 + 8) / 16 = 13.
int PixelsToDialogY(int pixels) { return (pixels * 8 + ui::kDialogBaseUnitY / 2) / ui::kDialogBaseUnitY; }

// Text made up of blanks alone gives an empty string, because the second loop stops where the
// first one ended.
std::string Trim(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r' || s[b] == '\n')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r' || s[e - 1] == '\n')) --e;
  return std::string(s.substr(b, e - b));
}

// Judges by the first letter alone, so the path must already be a full one: a relative "Backup"
// would count as drive B. The callers pass the result of GetFullPath.
bool OnDisketteDrive(const std::string& path) {
  return !path.empty() && (path[0] == 'A' || path[0] == 'B' || path[0] == 'a' || path[0] == 'b');
}

ControlSpec DriveList(ui::Rect r) {
  return {.kind = ControlKind::ComboBox, .id = IDC_DRIVE, .rect = r, .style = ui::style::kDropDownList};
}

// Just the first radio button carries the group style, which makes the whole run one group with a
// single choice. The positions are provisional; OnInitDialog stacks the installed products again
// without gaps.
std::vector<ControlSpec> InitialControls() {
  std::vector<ControlSpec> c = {
      {.kind = ControlKind::Label,
       .id = IDC_TEXT,
       .caption = "Welcome to Velmora Orvando. It will help you to create diskette for different Velmora products.\n\n"
                  "Note: products should be installed.\n\nSelect the product you want to built diskette for:",
       .rect = {95, 7, 200, 52}}};
  bool first = true;
  int top = 64;
  for (const ProductRow& row : ProductTable) {
    c.push_back({.kind = ControlKind::RadioButton,
                 .id = row.radio,
                 .caption = std::string(LoadString(row.caption)),
                 .rect = {105, top, 180, 10},
                 .style = first ? ui::style::kGroup : 0u});
    first = false;
    top += 13;
  }
  return c;
}

// Null when there is no builder or when it belongs to another kind of product, so callers test the
// result before using it.
CIMSloneBuilder* Standalone() { return dynamic_cast<CIMSloneBuilder*>(CFloppyBuilder::Object); }

const std::string kAuxSection = ClassSection("CAuxiliary_media_support_page");
// These four texts are profile key names, not code that runs. They must stay exactly as they are,
// or values stored earlier are no longer found.
constexpr const char* kGuestPathSetting = "((CIMSloneBuilder*)(CFloppyBuilder::Object))->m_GuestPath";
constexpr const char* kCDpathSetting = "((CIMSloneBuilder*)(CFloppyBuilder::Object))->m_CDpath";
constexpr const char* kZipSetting = "((CIMSloneBuilder*)(CFloppyBuilder::Object))->b_zip";
constexpr const char* kCdromSetting = "((CIMSloneBuilder*)(CFloppyBuilder::Object))->b_cdrom";

}  // namespace

// --- Drive lists ------------------------------------------------------------------

void RemoveAbsentDrives(ui::Window& page, int listId) {
  // Needs the full list of "A:" and "B:" in that order, because bit n of the drive mask is matched
  // with position n. Run it once per list: if "B:" alone were left, a second run would find bit 0
  // clear and remove it.
  auto& list = page.Get<ui::ComboBox>(listId);
  std::uint32_t mask = platform::GetLogicalDrives();
  // "B:" goes first, so the position of "A:" stays right.
  for (int n = 1; n >= 0; --n)
    if ((mask & (1u << n)) == 0 && n < list.ListCount()) list.RemoveItem(n);
}

// Shared by the two pages with a drive list. The builder holds the drive as a number, 0 for A and
// 1 for B, so a drive chosen on one page is the one the other page shows when it loads its list.
void ExchangeDrive(bool save, ui::Window& page, int listId) {
  CFloppyBuilder* builder = CFloppyBuilder::Object;
  if (!builder) return;
  auto& list = page.Get<ui::ComboBox>(listId);
  if (save) {
    // No entry chosen (no diskette drive at all): the drive stays as it was.
    std::string chosen = list.List(list.ListIndex());
    // The first character is enough: "B:" gives 'B' - 'A' = 1.
    if (!chosen.empty()) builder->m_nDrive = std::toupper(static_cast<unsigned char>(chosen[0])) - 'A';
  } else {
    std::string letter = platform::Format("%c:", static_cast<char>('A' + builder->m_nDrive));
    list.SetListIndex(list.FindStringExact(letter));
  }
}

// --- Initial page -----------------------------------------------------------------

CInitialPage::CInitialPage()
    : CMyPropertyPage(PageTemplate("CInitialPage", IDD_INITIAL, "Orvando - Initial page", InitialControls())) {}

void CInitialPage::OnInitDialog() {
  CDirKeeper inProgram(g_ProgramFolder);
  CMyPropertyPage::OnInitDialog();
  // The first button's place is the anchor for the whole stack, whether or not its own product is
  // installed.
  const ui::Rect first = At(ProductTable[0].radio).Geometry();
  m_nShown = 0;
  for (const ProductRow& row : ProductTable) {
    auto& button = Get<ui::RadioButton>(row.radio);
    // The rectangle moves in pixels; the page keeps dialog units, to the nearest one.
    ui::Rect place = first;
    // m_nShown counts the installed products placed so far, so a missing one leaves no gap: if the
    // second of three is absent, the third sits one step below the first. A hidden button is moved
    // too, but the next installed one takes the same place.
    place.top += PixelsToDialogY(kButtonStepPixels * m_nShown);
    button.SetGeometry(place);
    bool installed = Sheet().IsInstalled(row.type);
    button.SetVisible(installed);
    button.SetEnabled(installed);
    if (!installed) continue;
    // The first installed product starts out selected, so Next has a choice to act on.
    button.SetValue(m_nShown == 0);
    ++m_nShown;
    button.SetText(ProductButtonName(row.type));
  }
  // With nothing installed, a message takes the first button's place, and OnSetActive leaves Next
  // off because m_nShown is 0.
  if (m_nShown == 0) {
    ui::Rect r = first;
    r.height = PixelsToDialogY(kNoComponentsPixels);
    AddControl({.kind = ControlKind::Label,
                .id = IDC_NO_COMPONENTS,
                .caption = std::string(LoadString(IDS_NO_COMPONENTS)),
                .rect = r,
                .visible = true});
  }
}

bool CInitialPage::OnSetActive() {
  // This page is the start of the path, so the sheet's history and the title prefix of an earlier
  // choice are cleared on each entry.
  Sheet().m_nHistory = 0;
  SetWizardButtons(m_nShown > 0 ? ui::PSWIZB_NEXT : 0);
  Sheet().m_TitlePrefix.clear();
  return CMyPropertyPage::OnSetActive();
}

int CInitialPage::OnWizardNext() {
  for (const ProductRow& row : ProductTable) {
    auto& button = Get<ui::RadioButton>(row.radio);
    // Hidden buttons are passed over, so a product that is not installed cannot be selected
    // through a leftover value.
    if (!button.Value() || !button.Visible()) continue;
    if (!Sheet().SelectProduct(row.type)) return -1;
    return Next(IDD_INFO);
  }
  return -1;
}

// --- Info page --------------------------------------------------------------------

CInfoPage::CInfoPage()
    : CMyPropertyPage(PageTemplate("CInfoPage", IDD_INFO, " - Info page",
                                   {{.kind = ControlKind::Label,
                                     .id = IDC_TEXT,
                                     .caption = "Orvando will build bootable diskette for",
                                     .rect = {95, 10, 200, 10}},
                                    {.kind = ControlKind::Label, .id = IDC_PRODUCT_TITLE, .rect = {95, 24, 201, 24}},
                                    {.kind = ControlKind::Label, .id = IDC_PRODUCT_HINT, .rect = {95, 52, 201, 80}}})),
      // 14 pixels high at 96 dots an inch: 10.5 points.
      m_Font{.name = "MS Sans Serif", .points = 10.5, .bold = true} {}

void CInfoPage::DoDataExchange(bool save) {
  // The hint is display text, so there is nothing to take back when saving.
  if (!save) At(IDC_PRODUCT_HINT).SetText(m_Hint);
}

bool CInfoPage::OnSetActive() {
  CWizardSheet& sheet = Sheet();
  // Going back leaves the title and hint as they stand; they are rebuilt on the way forward, when
  // the product may have changed.
  if (!sheet.m_bGoingBack) {
    auto& title = At(IDC_PRODUCT_TITLE);
    title.SetFont(m_Font);
    title.SetText(sheet.m_TitlePrefix);
    m_Hint.clear();
    if (CFloppyBuilder* builder = CFloppyBuilder::Object;
        builder && builder->m_nType >= 0 && builder->m_nType < kProductCount) {
      std::string key = ProductTable[builder->m_nType].key;
      CDirKeeper inProgram(g_ProgramFolder);
      CIniFile install(kInstallIni, "InfoPageHint", false);
      // A hint may be spread over three entries, named by the product's key alone and with "2" and
      // "3" added. They are joined before the escapes are decoded, so an escape split between two
      // entries still works.
      std::string hint = install.GetString(key) + install.GetString(key + "2") + install.GetString(key + "3");
      for (std::size_t i = 0; i < hint.size(); ++i) {
        // The file holds a line break as the two characters backslash and n, which become one
        // newline here. Other characters pass unchanged, including a lone backslash at the very
        // end.
        if (hint[i] == '\\' && i + 1 < hint.size() && hint[i + 1] == 'n') {
          m_Hint += '\n';
          ++i;
        } else {
          m_Hint += hint[i];
        }
      }
    }
    UpdateData(false);
  }
  // Back leads to the choice of product, so it is offered only if the command line did not already
  // make that choice.
  SetWizardButtons(ui::PSWIZB_NEXT | (sheet.m_nBuild == -1 ? ui::PSWIZB_BACK : 0u));
  return CMyPropertyPage::OnSetActive();
}

// SelectProduct sets m_nNextPage, so the route after this page depends on the chosen product.
int CInfoPage::OnWizardNext() { return Next(m_nNextPage); }

// --- Auxiliary media page ---------------------------------------------------------

CAuxiliary_media_support_page::CAuxiliary_media_support_page()
    : CMyPropertyPage(PageTemplate(
          "CAuxiliary_media_support_page", IDD_AUXILIARY_MEDIA, " - Auxiliary media support page",
          {{.kind = ControlKind::Label,
            .id = IDC_TEXT,
            .caption = "Orvando can copy all necessary files to support auxiliary media such as CD-ROM or IoMega ZIP "
                       "drive.\n\nSpecify which media you want to access from the diskette.",
            .rect = {95, 5, 200, 40}},
           {.kind = ControlKind::CheckBox, .id = IDC_CDROM, .caption = "&CD-ROM drive", .rect = {95, 48, 150, 10}},
           {.kind = ControlKind::Label,
            .id = IDC_CDROM_LABEL,
            .caption = "P&ath to CDROM driver:",
            .rect = {105, 60, 150, 8}},
           {.kind = ControlKind::TextBox, .id = IDC_CDROM_PATH, .rect = {105, 70, 140, 12}, .style = ui::style::kBorder},
           {.kind = ControlKind::CommandButton,
            .id = IDC_CDROM_BROWSE,
            .caption = "Br&owse ...",
            .rect = {249, 69, 46, 14}},
           {.kind = ControlKind::CheckBox, .id = IDC_ZIP, .caption = "&ZIP and/or JAZ drive", .rect = {95, 90, 150, 10}},
           {.kind = ControlKind::Label,
            .id = IDC_GUEST_LABEL,
            .caption = "&Path to directory with \nIomega drivers and GUEST.EXE utility:",
            .rect = {105, 102, 190, 16}},
           {.kind = ControlKind::TextBox, .id = IDC_GUEST_PATH, .rect = {105, 120, 140, 12}, .style = ui::style::kBorder},
           {.kind = ControlKind::CommandButton,
            .id = IDC_GUEST_BROWSE,
            .caption = "B&rowse ...",
            .rect = {249, 119, 46, 14}}})) {
  OnClick(IDC_ZIP, [this] { OnCheck(); });
  OnClick(IDC_CDROM, [this] { OnCheck(); });
  // Typing goes straight into the builder rather than through DoDataExchange, so UpdateButtons can
  // turn Next on or off with each change.
  On(ui::Event::Change, IDC_GUEST_PATH, [this](ui::EventArgs&) {
    if (auto* b = Standalone()) b->m_GuestPath = At(IDC_GUEST_PATH).Text();
    UpdateButtons();
  });
  On(ui::Event::Change, IDC_CDROM_PATH, [this](ui::EventArgs&) {
    if (auto* b = Standalone()) b->m_CDpath = At(IDC_CDROM_PATH).Text();
    UpdateButtons();
  });
  OnClick(IDC_GUEST_BROWSE, [this] { OnBrowseGuest(); });
  OnClick(IDC_CDROM_BROWSE, [this] { OnBrowseCdrom(); });
}

// Moves the two check marks only. The paths travel through the change handlers above and are read
// again in OnWizardNext.
void CAuxiliary_media_support_page::DoDataExchange(bool save) {
  CIMSloneBuilder* b = Standalone();
  if (!b) return;
  auto& zip = Get<ui::CheckBox>(IDC_ZIP);
  auto& cdrom = Get<ui::CheckBox>(IDC_CDROM);
  if (save) {
    b->b_zip = zip.Checked();
    b->b_cdrom = cdrom.Checked();
  } else {
    zip.SetChecked(b->b_zip);
    cdrom.SetChecked(b->b_cdrom);
  }
}

// Without a standalone builder both groups are disabled. Otherwise each path with its label and
// browse button follows its own check mark.
void CAuxiliary_media_support_page::EnableGroups() {
  CIMSloneBuilder* b = Standalone();
  bool zip = b && b->b_zip, cdrom = b && b->b_cdrom;
  for (int id : {IDC_GUEST_LABEL, IDC_GUEST_PATH, IDC_GUEST_BROWSE}) At(id).SetEnabled(zip);
  for (int id : {IDC_CDROM_PATH, IDC_CDROM_BROWSE, IDC_CDROM_LABEL}) At(id).SetEnabled(cdrom);
}

void CAuxiliary_media_support_page::UpdateButtons() {
  CIMSloneBuilder* b = Standalone();
  // Next needs a non-empty path for each medium that is checked; with neither checked it is
  // available at once. Whether the files exist is left to OnWizardNext, which avoids touching the
  // disk at each keystroke.
  bool incomplete = !b || (b->b_zip && b->m_GuestPath.empty()) || (b->b_cdrom && b->m_CDpath.empty());
  SetWizardButtons(incomplete ? ui::PSWIZB_BACK : ui::PSWIZB_BACK | ui::PSWIZB_NEXT);
}

void CAuxiliary_media_support_page::OnCheck() {
  // The marks must reach the builder first, because the two calls below read them from there and
  // not from the controls.
  UpdateData(true);
  EnableGroups();
  UpdateButtons();
}

bool CAuxiliary_media_support_page::OnSetActive() {
  CIMSloneBuilder* b = Standalone();
  // The stored settings are loaded only on the way forward; going back keeps the marks and texts
  // of this session.
  if (b && !Sheet().m_bGoingBack) {
    b->m_GuestPath = GetProfileString(kAuxSection, kGuestPathSetting, "");
    b->m_CDpath = GetProfileString(kAuxSection, kCDpathSetting, "");
    b->b_zip = GetProfileInt(kAuxSection, kZipSetting, 0) != 0;
    b->b_cdrom = GetProfileInt(kAuxSection, kCdromSetting, 0) != 0;
    // Showing the paths raises the edits' change steps, which copy the same texts back.
    std::string guest = b->m_GuestPath, cd = b->m_CDpath;
    At(IDC_GUEST_PATH).SetText(guest);
    At(IDC_CDROM_PATH).SetText(cd);
    b->m_GuestPath = guest;
    b->m_CDpath = cd;
    UpdateData(false);
  }
  EnableGroups();
  UpdateButtons();
  return CMyPropertyPage::OnSetActive();
}

void CAuxiliary_media_support_page::OnBrowseGuest() {
  ui::OpenFileRequest request{.title = platform::FormatStrings(LoadString(IDS_LOOKING_FOR_FILE), {"Guest.exe"}),
                              .filter = "Guest.exe|guest.exe||",
                              .flags = ui::OFN_FILEMUSTEXIST | ui::OFN_PATHMUSTEXIST | ui::OFN_HIDEREADONLY,
                              .owner = this};
  // The setting is a folder, so the file name is cut off the chosen path. Setting the text raises
  // the change handler, which updates the builder and the buttons.
  if (auto chosen = ui::GetOpenFileName(request)) At(IDC_GUEST_PATH).SetText(GetDirectoryPart(*chosen));
}

void CAuxiliary_media_support_page::OnBrowseCdrom() {
  ui::OpenFileRequest request{.title = std::string(LoadString(IDS_LOOKING_FOR_CDROM_DRIVER)),
                              .filter = "*.sys|*.sys||",
                              .flags = ui::OFN_FILEMUSTEXIST | ui::OFN_PATHMUSTEXIST | ui::OFN_HIDEREADONLY,
                              .owner = this};
  // Unlike the Iomega setting, this one keeps the path of the file itself.
  if (auto chosen = ui::GetOpenFileName(request)) At(IDC_CDROM_PATH).SetText(*chosen);
}

// Checks each marked medium in turn, stores its path as the user gave it, and replaces a diskette
// path in the builder by a copy in a work folder. A failed check puts the focus on the browse
// button concerned and keeps the page open.
int CAuxiliary_media_support_page::OnWizardNext() {
  CIMSloneBuilder* b = Standalone();
  if (!b) return -1;
  ui::WaitCursor wait;
  CDirKeeper inProgram(g_ProgramFolder);
  UpdateData(true);
  if (b->b_zip) {
    b->m_GuestPath = Trim(At(IDC_GUEST_PATH).Text());
    std::string guest = b->m_GuestPath;
    // Adds a separator only where one is missing: both "C:\IOMEGA" and "C:\IOMEGA\" are tested as
    // "C:\IOMEGA\Guest.exe".
    if (guest.empty() || (guest.back() != '\\' && guest.back() != '/')) guest += '\\';
    guest += "Guest.exe";
    if (!platform::FileExists(guest)) {
      At(IDC_GUEST_BROWSE).SetFocus();
      OvwMessageBox(platform::FormatStrings(LoadString(IDS_NO_ZIP_DRIVERS), {b->m_GuestPath}), ui::MB_OK);
      return -1;
    }
    std::string full = b->m_GuestPath.empty() ? std::string() : GetFullPath(b->m_GuestPath);
    // The folder is kept without its closing separator, so "C:\IOMEGA\" is stored as "C:\IOMEGA".
    if (!full.empty() && (full.back() == '\\' || full.back() == '/')) full.pop_back();
    if (full.empty()) return -1;
    b->m_GuestPath = full;
    // Stored before the diskette case below changes the path, so the next session offers the
    // user's own folder and not the work folder.
    WriteProfileString(kAuxSection, kGuestPathSetting, b->m_GuestPath);
    if (OnDisketteDrive(b->m_GuestPath)) {
      if (!b->CopyGuestFiles()) {
        At(IDC_GUEST_BROWSE).SetFocus();
        return -1;
      }
      b->m_GuestPath = b->m_GuestWorkDir;
    }
  }
  if (b->b_cdrom) {
    // Trimmed again from the control, because the builder may hold the path of a copy made on an
    // earlier visit.
    b->m_CDpath = Trim(At(IDC_CDROM_PATH).Text());
    if (!platform::FileExists(b->m_CDpath)) {
      At(IDC_CDROM_BROWSE).SetFocus();
      OvwMessageBox(platform::FormatStrings(LoadString(IDS_FILE_NOT_FOUND), {b->m_CDpath}), ui::MB_OK);
      return -1;
    }
    b->m_CDpath = GetFullPath(b->m_CDpath);
    // As with the Iomega folder, the profile gets the original path before the builder is pointed
    // at the copy.
    WriteProfileString(kAuxSection, kCDpathSetting, b->m_CDpath);
    if (OnDisketteDrive(b->m_CDpath)) {
      std::string copy = platform::AppendPath(*b->m_pWorkDir, GetFileNamePart(b->m_CDpath, true));
      if (!CopyFileWithRetry(b->m_CDpath, copy, false)) {
        At(IDC_CDROM_BROWSE).SetFocus();
        return -1;
      }
      b->m_CDpath = copy;
    }
  }
  // The marks are stored once both media have passed. A path is stored as soon as its own check
  // succeeds, so it can be updated even if the page then stays open.
  WriteProfileInt(kAuxSection, kZipSetting, b->b_zip ? 1 : 0);
  WriteProfileInt(kAuxSection, kCdromSetting, b->b_cdrom ? 1 : 0);
  // The DOS files page is visited only while the builder still lacks those files.
  return Next(b->m_bDosMissing ? IDD_ACCEPT_DOS_FILES : IDD_DISKETTE_PREPARATION);
}

// --- Accept DOS files page --------------------------------------------------------

CSTeelDOSpage::CSTeelDOSpage()
    : CMyPropertyPage(PageTemplate("CSTeelDOSpage", IDD_ACCEPT_DOS_FILES, " - Accept DOS files page",
                                   {{.kind = ControlKind::Label, .id = IDC_TEXT, .rect = {95, 5, 200, 126}},
                                    {.kind = ControlKind::Label,
                                     .id = IDC_DRIVE_LABEL,
                                     .caption = "Please select diskette drive &letter:",
                                     .rect = {95, 135, 130, 8}},
                                    DriveList({228, 133, 40, 40}),
                                    {.kind = ControlKind::Label,
                                     .id = IDC_CONTINUE_TEXT,
                                     .caption = "and press \"NEXT\" button to continue.",
                                     .rect = {95, 148, 200, 8}}})) {
  // RemoveAbsentDrives relies on this order, with "A:" at position 0 and "B:" at 1.
  Get<ui::ComboBox>(IDC_DRIVE).AddItem("A:");
  Get<ui::ComboBox>(IDC_DRIVE).AddItem("B:");
}

void CSTeelDOSpage::OnInitDialog() {
  CMyPropertyPage::OnInitDialog();
  std::string files;
  {
    CDirKeeper inProgram(g_ProgramFolder);
    CIniFile install(kInstallIni, "dos.files", false);
    std::vector<std::string> pairs;
    install.GetSectionPairs(pairs);
    // Names and values alternate in pairs, so a step of two picks the names: entries 0, 2, 4 and
    // so on become the indented list of files in the text.
    for (std::size_t i = 0; i < pairs.size(); i += 2) files += platform::Format("   %s\n", pairs[i]);
  }
  At(IDC_TEXT).SetText(platform::FormatStrings(LoadString(IDS_INSERT_DOS_SYSTEM_DISK), {files}));
  RemoveAbsentDrives(*this, IDC_DRIVE);
  // Selects the builder's drive after the absent ones are gone, since a removal shifts the
  // positions.
  UpdateData(false);
}

void CSTeelDOSpage::DoDataExchange(bool save) { ExchangeDrive(save, *this, IDC_DRIVE); }

bool CSTeelDOSpage::OnSetActive() {
  SetWizardButtons(ui::PSWIZB_BACK | ui::PSWIZB_NEXT);
  return CMyPropertyPage::OnSetActive();
}

int CSTeelDOSpage::OnWizardNext() {
  // The drive must be in the builder before CollectDosFiles runs.
  UpdateData(true);
  CFloppyBuilder* builder = CFloppyBuilder::Object;
  if (!builder) return -1;
  if (builder->m_bDosMissing && !builder->CollectDosFiles(false)) return -1;
  // Once the files are collected the flag stays off for this builder, so coming through here again
  // asks for no system disk, and the auxiliary media page skips this page.
  builder->m_bDosMissing = false;
  return Next(IDD_DISKETTE_PREPARATION);
}

// --- Diskette preparation page ----------------------------------------------------

CDiskette_preparation_page::CDiskette_preparation_page()
    : CMyPropertyPage(PageTemplate(
          "CDiskette_preparation_page", IDD_DISKETTE_PREPARATION, " - Diskette preparation page",
          {{.kind = ControlKind::Label,
            .id = IDC_TEXT,
            .caption =
                "Insert a diskette and select a letter of your diskette drive.\nPress \"Build diskette\" to create "
                "diskette.",
            .rect = {95, 10, 200, 26}},
           {.kind = ControlKind::Label,
            .caption = "Press \"Build diskette\" again to create more diskettes,",
            .rect = {95, 40, 200, 10}},
           {.kind = ControlKind::Label,
            .id = IDC_DRIVE_LABEL,
            .caption = "&Diskette drive letter:",
            .rect = {95, 70, 80, 8}},
           DriveList({178, 68, 40, 40}),
           // The page's default button once it is entered.
           {.kind = ControlKind::CommandButton,
            .id = IDC_BUILD,
            .caption = "B&uild diskette",
            .rect = {95, 92, 80, 14},
            .style = ui::style::kDefault}})) {
  Get<ui::ComboBox>(IDC_DRIVE).AddItem("A:");
  Get<ui::ComboBox>(IDC_DRIVE).AddItem("B:");
  OnClick(IDC_BUILD, [this] { OnBuild(); });
}

void CDiskette_preparation_page::OnInitDialog() {
  CMyPropertyPage::OnInitDialog();
  RemoveAbsentDrives(*this, IDC_DRIVE);
  UpdateData(false);
}

void CDiskette_preparation_page::DoDataExchange(bool save) { ExchangeDrive(save, *this, IDC_DRIVE); }

bool CDiskette_preparation_page::OnSetActive() {
  // Finish is shown but disabled on each entry; a successful build on this page turns it on.
  SetWizardButtons(ui::PSWIZB_BACK | ui::PSWIZB_DISABLEDFINISH);
  return CMyPropertyPage::OnSetActive();
}

bool CDiskette_preparation_page::OnKillActive() {
  // Undoes the disabling done after a successful build, so that Cancel works again on the page the
  // user moves to.
  Sheet().EnableCancel(true);
  return CMyPropertyPage::OnKillActive();
}

void CDiskette_preparation_page::OnBuild() {
  // Takes the selected drive into the builder first; the list may have changed since the last
  // diskette.
  UpdateData(true);
  CFloppyBuilder* builder = CFloppyBuilder::Object;
  if (!builder) return;
  // After a success the work is complete, so Finish replaces Cancel as the way out, while Back
  // remains. A failed build leaves the buttons as they were, so an earlier success still counts.
  if (builder->Build(Sheet().m_TitlePrefix)) {
    SetWizardButtons(ui::PSWIZB_BACK | ui::PSWIZB_FINISH);
    Sheet().EnableCancel(false);
  }
}

}  // namespace orvando
