/*
 * Runs the network part of the wizard: choosing the mode, loading a stored configuration, entering
 * name and addresses, and reviewing and saving the result. The pages share one network builder,
 * fetched through Network(), and pass their protocol and driver records on through it. Manual mode
 * goes to the driver pages first, while preconfigured mode loads both records and goes straight to
 * the network setup; the two paths meet there and end at the verification page. As a rule
 * OnSetActive loads state only when not going back, and OnWizardNext returns -1 to stay.
 */
#include "network_pages.h"

#include <memory>
#include <vector>

#include "build/app_profile.h"
#include "build/imaging_builders.h"
#include "build/messages.h"
#include "ip_address.h"
#include "platform/code_page.h"
#include "platform/text.h"
#include "platform/ui/backend.h"
#include "platform/ui/listview.h"
#include "wizard_sheet.h"

namespace orvando {

namespace ui = platform::ui;
using ui::ControlKind;

namespace {

enum : int {
  IDC_TEXT = 1095,
  IDC_TEXT2 = 1096,
  IDC_LABEL = 1097,
  IDC_MANUAL = 1009,
  IDC_PRECONFIGURED = 1010,
  IDC_CONFIGURATIONS = 1015,
  IDC_REMOVE = 1016,
  IDC_COMPUTER_NAME = 1017,
  IDC_IP_ADDRESS = 1018,
  IDC_AUTO_ASSIGN = 1019,
  IDC_NETMASK = 1020,
  IDC_AUTO_INCREMENT = 1021,
  IDC_DHCP = 1102,
  IDC_SETTINGS = 1003,
  IDC_SAVE = 1066,
  IDC_CONFIG_NAME = 1067,
  IDC_NAME_LABEL = 1098,
  IDC_MASK_LABEL = 1099,
  IDC_ADDRESS_LABEL = 1100,
};

// The width the system gives the thumb of a horizontal scroll bar, in pixels.
constexpr int kScrollThumbWidth = 16;
// Must equal the number of colours in SettingImageList, and the image numbers in the table below
// must stay under it.
constexpr int kSettingImages = 12;
constexpr ui::Color kImageMask = 0x808000;  // blue 0x80, green 0x80, red 0

const std::string kSetupSection = ClassSection("CNetworkSetupPage");
// These strings are plain key names in the stored settings and are not evaluated. They must stay
// as they are for stored choices to be found again. The box captioned "Auto increment" is kept in
// m_AutoDecrement and under that key.
constexpr const char* kAutoAssignSetting = "((CIMNetworkBuilder*)(CFloppyBuilder::Object))->m_AutoAssign";
constexpr const char* kAutoDecrementSetting = "((CIMNetworkBuilder*)(CFloppyBuilder::Object))->m_AutoDecrement";
constexpr const char* kDhcpSetting = "((CIMNetworkBuilder*)(CFloppyBuilder::Object))->m_DHCP";

struct ImageRow {
  unsigned stringId;
  int image;
};
// Pairs a setting's string id with its position in the image strip. SettingImage searches the
// rows, so their order is free, but the numbers must follow the colour order in SettingImageList.
constexpr ImageRow kSettingImageTable[] = {
    {IDS_SETTING_MODE, 11},        {IDS_SETTING_COMPUTER_NAME, 0}, {IDS_SETTING_PROTOCOL, 1},
    {IDS_SETTING_MANUFACTURER, 2}, {IDS_SETTING_DRIVER, 3},        {IDS_SETTING_IP_ADDRESS, 4},
    {IDS_SETTING_NETMASK, 5},      {IDS_SETTING_HARDWARE, 6},      {IDS_SETTING_IRQ, 7},
    {IDS_SETTING_IO_ADDRESS, 8},   {IDS_SETTING_COMMAND_LINE, 9},  {IDS_SETTING_DRIVER_TYPE, 10},
};

// The strip of bitmap 200: a coloured square on the mask colour for each image.
ui::ImageList SettingImageList() {
  // The position of a colour is its image number. The low byte is red, as in the mask colour
  // above, so 0x0000C0, image 0, is a red and 0xC00000, image 2, a blue.
  static const ui::Color colours[kSettingImages] = {0x0000C0, 0x00C000, 0xC00000, 0x00C0C0, 0xC000C0, 0xC0C000,
                                                    0x004080, 0x408000, 0x800040, 0x404040, 0x0080FF, 0x000080};
  ui::ImageList list{.width = 16, .height = 16, .masked = true};
  for (ui::Color colour : colours) {
    auto pixels = std::make_shared<ui::Pixels>();
    // The whole 16 by 16 image starts in the mask colour, and the loops then paint pixels 3 to 12
    // each way. That leaves a 10 by 10 square with a masked border of 3. A new colour must differ
    // from the mask, or its square would be masked too.
    pixels->Resize(16, 16, kImageMask);
    for (int y = 3; y < 13; ++y)
      for (int x = 3; x < 13; ++x) pixels->At(x, y) = colour;
    list.Add(ui::Image{.resource = 200, .pixels = std::move(pixels)});
  }
  return list;
}

}  // namespace

// Gives null when there is no builder or when the current one is not a network builder, so callers
// have to test the result before using it.
CIMNetworkBuilder* Network() { return dynamic_cast<CIMNetworkBuilder*>(CFloppyBuilder::Object); }

// Removes spaces and tabs at both ends and keeps those inside: " a b " becomes "a b". Text made
// only of blanks gives an empty string, because the second loop stops where the first one ended.
// Line breaks are not removed.
std::string TrimBlanks(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return std::string(s.substr(b, e - b));
}

int SettingImage(unsigned stringId) {
  for (const ImageRow& row : kSettingImageTable)
    if (row.stringId == stringId) return row.image;
  // -1 stands for a setting without an image; the verification page passes it on as the row's
  // image number.
  return -1;
}

// --- Configuration mode page ------------------------------------------------------

CConfiguration_option_page::CConfiguration_option_page()
    : CMyPropertyPage(PageTemplate(
          "CConfiguration_option_page", IDD_CONFIGURATION_OPTION, " - Network configuration mode page",
          {{.kind = ControlKind::Label,
            .id = IDC_TEXT,
            .caption = "Select a network configuration mode: Manual or Preconfigured.\n\nIn the Manual mode you can set "
                       "the network parameters manually.",
            .rect = {95, 10, 200, 40}},
           {.kind = ControlKind::Label,
            .id = IDC_TEXT2,
            .caption = "In the Preconfigured mode you can load a previously stored configugation.",
            .rect = {95, 52, 200, 20}},
           {.kind = ControlKind::RadioButton,
            .id = IDC_MANUAL,
            .caption = "&Manual mode",
            .rect = {105, 85, 150, 10},
            .style = ui::style::kGroup},
           {.kind = ControlKind::RadioButton,
            .id = IDC_PRECONFIGURED,
            .caption = "&Preconfigured mode",
            .rect = {105, 100, 150, 10}}})) {}

// The page has no copy of the mode; the buttons write straight into the builder. Reading one
// button is enough, since the other is its opposite.
void CConfiguration_option_page::DoDataExchange(bool save) {
  CIMNetworkBuilder* b = Network();
  if (!b) return;
  auto& manual = Get<ui::RadioButton>(IDC_MANUAL);
  auto& preconfigured = Get<ui::RadioButton>(IDC_PRECONFIGURED);
  if (save) {
    b->m_bPreconfigured = preconfigured.Value();
  } else {
    manual.SetValue(!b->m_bPreconfigured);
    preconfigured.SetValue(b->m_bPreconfigured);
  }
}

bool CConfiguration_option_page::OnSetActive() {
  if (!Sheet().m_bGoingBack) {
    // A forward entry starts the network settings anew. The reset comes before UpdateData(false)
    // so that the buttons show the builder's state after it.
    if (CIMNetworkBuilder* b = Network()) b->ResetNetwork();
    UpdateData(false);
  }
  SetWizardButtons(ui::PSWIZB_BACK | ui::PSWIZB_NEXT);
  return CMyPropertyPage::OnSetActive();
}

int CConfiguration_option_page::OnWizardNext() {
  CIMNetworkBuilder* b = Network();
  if (!b) return -1;
  UpdateData(true);
  // This is where the paths part: stored configurations on one side, the driver selection on the
  // other. UpdateData(true) above has just put the chosen mode into the builder.
  return Next(b->m_bPreconfigured ? IDD_CONFIGURATION_EXTRACTION : IDD_NIC_TYPE_SELECTION);
}

// --- Configuration extraction page ------------------------------------------------

CDataBaseExtractionPage::CDataBaseExtractionPage()
    : CMyPropertyPage(PageTemplate(
          "CDataBaseExtractionPage", IDD_CONFIGURATION_EXTRACTION, " - Configuration extraction page",
          {{.kind = ControlKind::Label,
            .id = IDC_TEXT,
            .caption = "Select one of the stored configurations.\n\nEach configuration includes driver name, driver "
                       "parameters and all network settings that were previously saved.",
            .rect = {95, 5, 200, 40}},
           {.kind = ControlKind::Label, .id = IDC_LABEL, .caption = "&Configurations:", .rect = {95, 48, 100, 8}},
           {.kind = ControlKind::ListBox,
            .id = IDC_CONFIGURATIONS,
            .rect = {95, 58, 150, 95},
            .style = ui::style::kBorder},
           {.kind = ControlKind::CommandButton, .id = IDC_REMOVE, .caption = "&Remove", .rect = {250, 58, 46, 14}}})) {
  On(ui::Event::SelChange, IDC_CONFIGURATIONS, [this](ui::EventArgs&) { UpdateButtons(); });
  On(ui::Event::DblClick, IDC_CONFIGURATIONS, [](ui::EventArgs&) {
    if (CWizardSheet::Object) CWizardSheet::Object->PressButton(ui::PSBTN_NEXT);
  });
  OnClick(IDC_REMOVE, [this] { OnRemove(); });
}

void CDataBaseExtractionPage::DoDataExchange(bool save) {
  CIMNetworkBuilder* b = Network();
  // Only reading goes through here. For display, FillList selects the builder's configuration name
  // itself.
  if (!b || !save) return;
  auto& list = Get<ui::ListBox>(IDC_CONFIGURATIONS);
  b->m_ConfigName = list.List(list.ListIndex());
}

void CDataBaseExtractionPage::FillList() {
  auto& list = Get<ui::ListBox>(IDC_CONFIGURATIONS);
  list.Clear();
  std::vector<std::string> names;
  m_Database.GetConfigurations(names);
  for (std::string& name : names) list.AddItem(std::move(name));
  // Selects by name, so a configuration chosen earlier is found again even if its position in the
  // list has changed.
  if (CIMNetworkBuilder* b = Network()) list.SetListIndex(list.FindStringExact(b->m_ConfigName));
}

// Remove and Next both need a selected configuration. Called after each change of the selection,
// whether by the user or by code.
void CDataBaseExtractionPage::UpdateButtons() {
  bool selected = Get<ui::ListBox>(IDC_CONFIGURATIONS).ListIndex() >= 0;
  At(IDC_REMOVE).SetEnabled(selected);
  SetWizardButtons(selected ? ui::PSWIZB_BACK | ui::PSWIZB_NEXT : ui::PSWIZB_BACK);
}

bool CDataBaseExtractionPage::OnSetActive() {
  // The list is read anew only on a forward entry, but the buttons are set each time the page
  // becomes active.
  if (!Sheet().m_bGoingBack) FillList();
  UpdateButtons();
  return CMyPropertyPage::OnSetActive();
}

void CDataBaseExtractionPage::OnRemove() {
  CIMNetworkBuilder* b = Network();
  auto& list = Get<ui::ListBox>(IDC_CONFIGURATIONS);
  int position = list.ListIndex();
  if (!b || position < 0) {
    OvwMessageBox(LoadString(IDS_SELECT_CONFIGURATION), ui::MB_OK);
    list.SetFocus();
    return;
  }
  // Puts the selected name into the builder, where both the question and the removal below take it
  // from.
  UpdateData(true);
  if (OvwMessageBox(platform::FormatStrings(LoadString(IDS_DELETE_CONFIGURATION), {b->m_ConfigName}),
                    ui::MB_OKCANCEL) == ui::IDOK) {
    // After a successful removal only the one row is dropped. If the database reports failure, the
    // list is read again so that it shows what is really stored.
    if (m_Database.RemoveConfiguration(b->m_ConfigName))
      list.RemoveItem(position);
    else
      FillList();
  }
  // The selection moves to the entry that took the removed one's place, or to the new last one.
  // With three entries, removing position 2 leaves a count of 2, so the position becomes 1.
  // Removing the only entry gives -1, no selection, and UpdateButtons then turns off Next and
  // Remove.
  if (position >= list.ListCount()) position = list.ListCount() - 1;
  list.SetListIndex(position);
  UpdateButtons();
  list.SetFocus();
}

int CDataBaseExtractionPage::OnWizardNext() {
  CIMNetworkBuilder* b = Network();
  if (!b) return -1;
  UpdateData(true);
  if (b->m_ConfigName.empty()) {
    OvwMessageBox(LoadString(IDS_SELECT_CONFIGURATION), ui::MB_OK);
    At(IDC_CONFIGURATIONS).SetFocus();
    return -1;
  }
  // Old network settings are cleared before the load. The reset must leave m_ConfigName intact,
  // because the load on the lines below and the verification page still read it.
  b->ResetNetwork();
  CTCPIPProtocol* protocol = nullptr;
  CDriver* driver = nullptr;
  // The records come back as raw pointers and are handed to the builder's owning pointers only
  // after success. A failed load keeps the page, with the builder already reset.
  if (!m_Database.LoadConfiguration(b->m_ConfigName, protocol, driver)) return -1;
  b->m_pProtocol.reset(protocol);
  b->m_pDriver.reset(driver);
  return Next(IDD_NETWORK_SETUP);
}

// --- Network setup page -----------------------------------------------------------

CNetworkSetupPage::CNetworkSetupPage()
    : CMyPropertyPage(PageTemplate(
          "CNetworkSetupPage", IDD_NETWORK_SETUP, " - Network setup page",
          {{.kind = ControlKind::Label,
            .id = IDC_TEXT,
            .caption = "Enter required network parameters.\n\nYou can check 'Auto assign' and/or 'Auto increment' "
                       "options. In that case Orvando will automatically generate successive unique computer names "
                       "and/or IP addresses across diskettes.",
            .rect = {95, 5, 200, 50}},
           {.kind = ControlKind::Label, .id = IDC_NAME_LABEL, .caption = "&Computer name:", .rect = {95, 62, 60, 8}},
           {.kind = ControlKind::TextBox,
            .id = IDC_COMPUTER_NAME,
            .rect = {160, 60, 80, 12},
            .style = ui::style::kBorder},
           {.kind = ControlKind::CheckBox, .id = IDC_AUTO_ASSIGN, .caption = "&Auto assign", .rect = {245, 61, 55, 10}},
           {.kind = ControlKind::CheckBox,
            .id = IDC_DHCP,
            .caption = "Use &DHCP server to obtain IP address and net mask",
            .rect = {95, 80, 200, 10}},
           {.kind = ControlKind::Label, .id = IDC_ADDRESS_LABEL, .caption = "I&P address:", .rect = {95, 100, 60, 8}},
           CIpAddress::Row(IDC_IP_ADDRESS, {160, 98, 80, 12}),
           {.kind = ControlKind::CheckBox,
            .id = IDC_AUTO_INCREMENT,
            .caption = "Auto &increment",
            .rect = {245, 99, 55, 10}},
           {.kind = ControlKind::Label, .id = IDC_MASK_LABEL, .caption = "Net &mask:", .rect = {95, 118, 60, 8}},
           CIpAddress::Row(IDC_NETMASK, {160, 116, 80, 12})})) {
  OnClick(IDC_DHCP, [this] { UpdateDhcpState(); });
}

// The order matters here. The address fields are exchanged under the old m_DHCP, and the DHCP box
// comes last. When the user ticks the box, the typed addresses are still read before the flag
// turns on; when the box is cleared, the word "DHCP" is still in the fields and is not read, as it
// would set both addresses to 0.
void CNetworkSetupPage::DoDataExchange(bool save) {
  CIMNetworkBuilder* b = Network();
  if (!b) return;
  auto exchangeCheck = [&](int id, bool& value) {
    auto& box = Get<ui::CheckBox>(id);
    if (save)
      value = box.Checked();
    else
      box.SetChecked(value);
  };
  if (!b->m_DHCP) {
    DDX_IPAddress(save, *this, IDC_IP_ADDRESS, m_Ipaddress);
    DDX_IPAddress(save, *this, IDC_NETMASK, m_Netmask);
    exchangeCheck(IDC_AUTO_INCREMENT, b->m_AutoDecrement);
  }
  exchangeCheck(IDC_AUTO_ASSIGN, b->m_AutoAssign);
  if (save)
    m_szComputerName = At(IDC_COMPUTER_NAME).Text();
  else
    At(IDC_COMPUTER_NAME).SetText(m_szComputerName);
  exchangeCheck(IDC_DHCP, b->m_DHCP);
}

// Brings the fields in line with the DHCP box: the word "DHCP" and disabled fields, or the
// addresses kept in the members. As these members survive the DHCP state, ticking the box and
// clearing it again brings back what was typed.
void CNetworkSetupPage::UpdateDhcpState() {
  CIMNetworkBuilder* b = Network();
  if (!b) return;
  UpdateData(true);
  if (b->m_DHCP) {
    SendIpAddressMessage(*this, IDC_NETMASK, IPA_SHOWDHCP, 0, 0);
    SendIpAddressMessage(*this, IDC_IP_ADDRESS, IPA_SHOWDHCP, 0, 0);
  } else {
    SendIpAddressMessage(*this, IDC_NETMASK, IPA_SETADDRESS, 0, static_cast<std::intptr_t>(m_Netmask));
    SendIpAddressMessage(*this, IDC_IP_ADDRESS, IPA_SETADDRESS, 0, static_cast<std::intptr_t>(m_Ipaddress));
  }
  for (int id : {IDC_NETMASK, IDC_IP_ADDRESS, IDC_AUTO_INCREMENT}) At(id).SetEnabled(!b->m_DHCP);
}

bool CNetworkSetupPage::OnSetActive() {
  CIMNetworkBuilder* b = Network();
  if (b && !Sheet().m_bGoingBack) {
    // Stored choices serve as defaults on a forward entry. For a loaded configuration the DHCP
    // flag is not taken from them but derived from its address further down.
    b->m_AutoAssign = GetProfileInt(kSetupSection, kAutoAssignSetting, 0) != 0;
    b->m_AutoDecrement = GetProfileInt(kSetupSection, kAutoDecrementSetting, 0) != 0;
    if (!b->m_bPreconfigured) b->m_DHCP = GetProfileInt(kSetupSection, kDhcpSetting, 0) != 0;
    // Without a protocol record the page keeps the name and addresses it already has.
    if (b->m_pProtocol) {
      m_szComputerName = b->m_pProtocol->m_szComputerName;
      m_Ipaddress = b->m_pProtocol->m_Ipaddress;
      m_Netmask = b->m_pProtocol->m_Netmask;
    }
    // Address 0 in a record means DHCP, the counterpart of OnWizardNext, which stores 0 for it.
    // This has to follow the copy of the protocol record, which supplies the address.
    if (b->m_bPreconfigured) b->m_DHCP = m_Ipaddress == 0;
    // The controls must show the members before UpdateDhcpState, which starts by reading the
    // controls back and would otherwise bring in their old content.
    UpdateData(false);
    UpdateDhcpState();
  }
  SetWizardButtons(ui::PSWIZB_BACK | ui::PSWIZB_NEXT);
  return CMyPropertyPage::OnSetActive();
}

int CNetworkSetupPage::OnWizardNext() {
  CIMNetworkBuilder* b = Network();
  if (!b) return -1;
  UpdateData(true);
  if (!b->m_DHCP) {
    // 0 covers an empty field as well as a text that is no address, because GetAddress returns 0
    // for both. With DHCP neither field is checked.
    if (m_Ipaddress == 0) {
      OvwMessageBox(LoadString(IDS_BAD_IP_ADDRESS), ui::MB_OK);
      At(IDC_IP_ADDRESS).SetFocus();
      return -1;
    }
    if (m_Netmask == 0) {
      OvwMessageBox(LoadString(IDS_BAD_NETMASK), ui::MB_OK);
      At(IDC_NETMASK).SetFocus();
      return -1;
    }
  }
  // Trimmed before the test, so a name of blanks counts as empty. Only the product type tested
  // below requires a name; for others it may stay empty.
  m_szComputerName = TrimBlanks(m_szComputerName);
  if (b->m_nType == kProductImagingMaster && m_szComputerName.empty()) {
    OvwMessageBox(LoadString(IDS_BAD_COMPUTER_NAME), ui::MB_OK);
    At(IDC_COMPUTER_NAME).SetFocus();
    return -1;
  }
  // The name goes into the diskette's files in the machine's code page.
  if (auto c = platform::FirstUnmappable(m_szComputerName)) {
    OvwMessageBox(platform::UnmappableCharacterMessage(*c), ui::MB_OK);
    At(IDC_COMPUTER_NAME).SetFocus();
    return -1;
  }
  // Copies the protocol part of the page into a record of its own. Under DHCP only the copy gets
  // address 0; the page keeps the typed one for the case that the user comes back and clears the
  // box. The release hands the record to SetProtocol, so the page must not use it afterwards.
  auto protocol = std::make_unique<CTCPIPProtocol>(static_cast<const CTCPIPProtocol&>(*this));
  if (b->m_DHCP) protocol->m_Ipaddress = 0;
  b->SetProtocol(protocol.release());
  int next = Next(IDD_SETTINGS_VERIFICATION);
  WriteProfileInt(kSetupSection, kAutoAssignSetting, b->m_AutoAssign ? 1 : 0);
  WriteProfileInt(kSetupSection, kDhcpSetting, b->m_DHCP ? 1 : 0);
  // An address of 0 gets past the checks above only with DHCP. The increment choice has no meaning
  // then, and the earlier stored value is left in place.
  if (m_Ipaddress != 0) WriteProfileInt(kSetupSection, kAutoDecrementSetting, b->m_AutoDecrement ? 1 : 0);
  return next;
}

// --- Configuration verification page ----------------------------------------------

CSettingsVerificationPage::CSettingsVerificationPage()
    : CMyPropertyPage(PageTemplate(
          "CSettingsVerificationPage", IDD_SETTINGS_VERIFICATION, " - Configuration verification page",
          {{.kind = ControlKind::Label,
            .id = IDC_TEXT,
            .caption = "Please, review all the parameters you have set before.\n\nIf you want to store this "
                       "configuration for later use enter its name and press 'Save' button.",
            .rect = {95, 5, 200, 40}},
           {.kind = ControlKind::Label, .id = IDC_LABEL, .caption = "&Configuration:", .rect = {95, 46, 100, 8}},
           {.kind = ControlKind::ListView,
            .id = IDC_SETTINGS,
            .rect = {95, 56, 200, 78},
            .style = ui::style::kBorder | ui::style::kSingleSel | ui::style::kShowSelAlways | ui::style::kFullRowSelect},
           {.kind = ControlKind::Label, .id = IDC_NAME_LABEL, .caption = "Na&me:", .rect = {95, 142, 25, 8}},
           {.kind = ControlKind::TextBox,
            .id = IDC_CONFIG_NAME,
            .rect = {122, 140, 120, 12},
            .style = ui::style::kBorder},
           {.kind = ControlKind::CommandButton, .id = IDC_SAVE, .caption = "&Save", .rect = {249, 139, 46, 14}}})) {
  OnClick(IDC_SAVE, [this] { OnSave(); });
}

void CSettingsVerificationPage::OnInitDialog() {
  CMyPropertyPage::OnInitDialog();
  auto& list = Get<ui::ListView>(IDC_SETTINGS);
  list.SetImageList(SettingImageList(), true);
  // Room for a vertical scroll bar is left out, so the columns still fit beside one. The second
  // column takes the rest after the division, so both always add up to w: 301 splits into 100 and
  // 201.
  int w = list.PixelRect().width - kScrollThumbWidth;
  list.InsertColumn(0, std::string(LoadString(IDS_COLUMN_PARAMETER)), w / 3, 0);
  list.InsertColumn(1, std::string(LoadString(IDS_COLUMN_VALUE)), w - w / 3, 0);
}

bool CSettingsVerificationPage::OnSetActive() {
  CIMNetworkBuilder* b = Network();
  if (b && !Sheet().m_bGoingBack) {
    auto& list = Get<ui::ListView>(IDC_SETTINGS);
    list.DeleteAllItems();
    std::vector<std::string> names, values;
    std::vector<std::uint32_t> ids;
    b->GetSettingsList(names, values, ids);
    // The three lists run in parallel, one entry per setting, and the loop ends with the shortest.
    // The id picks the row's image, the name and value fill its two columns.
    for (std::size_t i = 0; i < names.size() && i < values.size() && i < ids.size(); ++i) {
      int row = list.InsertItem(list.ItemCount(), names[i], SettingImage(ids[i]));
      list.SetItemText(row, 1, values[i]);
    }
    // A loaded configuration counts as saved, so Next does not ask about it. One entered by hand
    // starts as unsaved.
    m_bSaved = b->m_bPreconfigured ? 1 : 0;
    if (b->m_bPreconfigured) At(IDC_CONFIG_NAME).SetText(b->m_ConfigName);
  }
  SetWizardButtons(ui::PSWIZB_BACK | ui::PSWIZB_NEXT);
  return CMyPropertyPage::OnSetActive();
}

// Stores the builder's records under the entered name and leaves the result in m_bSaved, which
// OnWizardNext tests after calling this. An early return over a bad name leaves the flag
// unchanged, so a save begun from Next then keeps the page open.
void CSettingsVerificationPage::OnSave() {
  // The stored name loses its blanks: the name is what the list will show and load.
  std::string name = TrimBlanks(At(IDC_CONFIG_NAME).Text());
  if (name.empty()) {
    OvwMessageBox(LoadString(IDS_ENTER_CONFIGURATION_NAME), ui::MB_OK | ui::MB_ICONEXCLAMATION);
    At(IDC_CONFIG_NAME).SetFocus();
    return;
  }
  // A name the database could not give back is refused here, with its reason, before anything is stored.
  if (!CheckConfigurationName(name)) {
    At(IDC_CONFIG_NAME).SetFocus();
    return;
  }
  CIMNetworkBuilder* b = Network();
  // Without both records there is nothing whole to store.
  bool saved = false;
  if (b && b->m_pProtocol && b->m_pDriver) {
    CConfigDatabase database;
    saved = database.SaveConfiguration(name, *b->m_pProtocol, *b->m_pDriver);
  }
  // A failed save also clears an earlier success, so Next asks again.
  m_bSaved = saved ? 1 : 0;
  OvwMessageBox(
      platform::FormatStrings(LoadString(saved ? IDS_CONFIGURATION_SAVED : IDS_CONFIGURATION_NOT_SAVED), {name}),
      ui::MB_OK | ui::MB_ICONINFORMATION);
}

int CSettingsVerificationPage::OnWizardNext() {
  CIMNetworkBuilder* b = Network();
  if (!b) return -1;
  if (!m_bSaved) {
    // Answering No goes on without saving. After Yes the page is left only if the save succeeded,
    // which gives the user the chance to correct the name.
    int answer = OvwMessageBox(LoadString(IDS_SAVE_CONFIGURATION), ui::MB_YESNO | ui::MB_ICONQUESTION);
    if (answer == ui::IDYES) {
      OnSave();
      if (!m_bSaved) return -1;
    }
  }
  // The page that asks for the DOS files is inserted only when the builder reports them missing;
  // otherwise the wizard goes on to preparing the diskettes.
  return Next(b->m_bDosMissing ? IDD_ACCEPT_DOS_FILES : IDD_DISKETTE_PREPARATION);
}

}  // namespace orvando
