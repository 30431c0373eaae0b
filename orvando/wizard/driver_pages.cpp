/*
 * Carries three wizard pages that leave a driver record in the network builder. The selection page
 * creates one from the database, and the hardware page then adds IRQ and port to that same record;
 * "Have disk" leads instead to the user page, which fills a whole record itself. OnSetActive sets
 * up a page's state only when the wizard is not going back, so earlier input survives a step back.
 * OnWizardNext reads the controls, checks them and returns -1 to stay. UpdateData(true) has to run
 * before members are used, because the controls hold the newest input.
 */
#include "driver_pages.h"

#include <memory>
#include <vector>

#include "build/app_profile.h"
#include "build/file_utils.h"
#include "build/imaging_builders.h"
#include "build/messages.h"
#include "network_pages.h"
#include "platform/files.h"
#include "platform/text.h"
#include "platform/ui/backend.h"
#include "wizard_sheet.h"

namespace orvando {

namespace ui = platform::ui;
using ui::ControlKind;

namespace {

// Ids need to be unique only within one page: 1046 is the "not Plug&Play" button on the hardware
// page and the PCMCIA box on the user page. IRQ and port share their ids across both pages so that
// FillHardwareLists and ChosenValue can serve either.
enum : int {
  IDC_TEXT = 1095,
  IDC_LABEL = 1096,
  IDC_LABEL2 = 1097,
  IDC_MANUFACTURERS = 1020,
  IDC_DRIVERS = 1021,
  IDC_NDIS_ONLY = 1024,
  IDC_HAVE_DISK = 1075,
  IDC_PNP = 1025,
  IDC_NOT_PNP = 1046,
  IDC_IRQ_LABEL = 1042,
  IDC_IRQ = 1028,
  IDC_PORT_LABEL = 1044,
  IDC_PORT = 1029,
  IDC_DRIVER_PATH = 1032,
  IDC_BROWSE = 1033,
  IDC_DRIVER_TYPE = 1036,
  IDC_USER_PNP = 1045,
  IDC_PCMCIA = 1046,
  IDC_COMMAND_LINE_LABEL = 1064,
  IDC_COMMAND_LINE = 1034,
  IDC_DRIVER_NAME = 1058,
  IDC_MANUFACTURER = 1059,
  IDC_GROUP1 = 1098,
  IDC_GROUP2 = 1099,
  IDC_GROUP3 = 1100,
  IDC_PATH_LABEL = 1101,
  IDC_TYPE_LABEL = 1103,
  IDC_NAME_LABEL = 1104,
  IDC_MANUFACTURER_LABEL = 1105,
};

// Section and key under which the "NDIS drivers only" choice is kept between runs. OnSetActive
// reads and OnWizardNext writes the same pair, so changing either string loses the stored choice.
const std::string kSelectionSection = ClassSection("CNIC_type_selection_page");
constexpr const char* kNdisSetting = "m_NDIS";
constexpr int kPorts[] = {0x220, 0x240, 0x260, 0x280, 0x300, 0x320, 0x340, 0x360};
constexpr int kIrqCount = 16;

// Each entry carries its number as item data, which ChosenValue returns, so the text is free to
// differ: port 0x300 is shown as "300" and still yields 0x300. The lists are cleared first so that
// a second call does not double the entries. No port in the table is 0, which lets the user page
// take 0 as "no port chosen".
void FillHardwareLists(ui::Window& page) {
  auto& irq = page.Get<ui::ComboBox>(IDC_IRQ);
  auto& port = page.Get<ui::ComboBox>(IDC_PORT);
  irq.Clear();
  port.Clear();
  for (int n = 0; n < kIrqCount; ++n) irq.AddItem(std::to_string(n), n);
  for (int p : kPorts) port.AddItem(platform::Format("%x", p), p);
}

// The value of the chosen entry, or fallback when none is chosen.
int ChosenValue(ui::Window& page, int id, int fallback) {
  auto& list = page.Get<ui::ComboBox>(id);
  // The index is checked at both ends before the item data is read, since a list without a
  // selection gives a negative index.
  int index = list.ListIndex();
  return index >= 0 && index < list.ListCount() ? static_cast<int>(list.ItemData(index)) : fallback;
}

// The selected string; on display the first entry beginning with the text is selected.
void ExchangeListString(bool save, ui::ListBox& list, std::string& value) {
  if (save) {
    value = list.List(list.ListIndex());
    return;
  }
  // The match is by prefix and stops at the first hit, so with "AB1" and "AB2" in the list the
  // value "AB" selects "AB1". An empty value is a prefix of everything and selects the first
  // entry. Without a match the selection stays as it was.
  for (int i = 0; i < list.ListCount(); ++i)
    if (list.List(i).starts_with(value)) {
      list.SetListIndex(i);
      return;
    }
}

void ExchangeCheck(bool save, ui::Window& page, int id, bool& value) {
  auto& box = page.Get<ui::CheckBox>(id);
  if (save)
    value = box.Checked();
  else
    box.SetChecked(value);
}

void PressNext() {
  // The sheet pointer may be null, and then the press is dropped.
  if (CWizardSheet::Object) CWizardSheet::Object->PressButton(ui::PSBTN_NEXT);
}

}  // namespace

// --- Driver selection page --------------------------------------------------------

CNIC_type_selection_page::CNIC_type_selection_page()
    : CMyPropertyPage(PageTemplate(
          "CNIC_type_selection_page", IDD_NIC_TYPE_SELECTION, " - Driver selection page",
          {{.kind = ControlKind::Label,
            .id = IDC_TEXT,
            .caption = "Select driver for your network card.\n\nIf your card is not presented, press 'Have disk' "
                       "button and select other driver for the card.",
            .rect = {95, 5, 200, 40}},
           {.kind = ControlKind::Label, .id = IDC_LABEL, .caption = "&Manufacturers:", .rect = {95, 46, 95, 8}},
           {.kind = ControlKind::ListBox, .id = IDC_MANUFACTURERS, .rect = {95, 56, 95, 80}, .style = ui::style::kBorder},
           {.kind = ControlKind::Label, .id = IDC_LABEL2, .caption = "&Drivers:", .rect = {200, 46, 95, 8}},
           {.kind = ControlKind::ListBox, .id = IDC_DRIVERS, .rect = {200, 56, 95, 80}, .style = ui::style::kBorder},
           {.kind = ControlKind::CheckBox,
            .id = IDC_NDIS_ONLY,
            .caption = "&Show NDIS drivers only",
            .rect = {95, 142, 100, 10}},
           {.kind = ControlKind::CommandButton,
            .id = IDC_HAVE_DISK,
            .caption = "&Have disk ...",
            .rect = {240, 140, 55, 14}}})) {
  // A new manufacturer and a click on the NDIS box both change what the driver list may show, so
  // both rebuild it.
  On(ui::Event::SelChange, IDC_MANUFACTURERS, [this](ui::EventArgs&) { FillDrivers(); });
  OnClick(IDC_NDIS_ONLY, [this] { FillDrivers(); });
  On(ui::Event::DblClick, IDC_MANUFACTURERS, [](ui::EventArgs&) { PressNext(); });
  On(ui::Event::DblClick, IDC_DRIVERS, [](ui::EventArgs&) { PressNext(); });
  OnClick(IDC_HAVE_DISK, [this] {
    // The flag is set before the press because OnWizardNext reads it to choose the user page over
    // the hardware page.
    m_bHaveDisk = 1;
    PressNext();
  });
}

// The check box works with a bool while m_NDIS is an int, so the value passes through a local and
// comes back as exactly 0 or 1.
void CNIC_type_selection_page::DoDataExchange(bool save) {
  ExchangeListString(save, Get<ui::ListBox>(IDC_DRIVERS), m_Driver);
  ExchangeListString(save, Get<ui::ListBox>(IDC_MANUFACTURERS), m_Manufacturer);
  bool ndis = m_NDIS != 0;
  ExchangeCheck(save, *this, IDC_NDIS_ONLY, ndis);
  m_NDIS = ndis ? 1 : 0;
}

// Rebuilds the driver list from the manufacturer and the NDIS box as they stand on the page.
// m_Driver still holds the text read before the rebuild; the next UpdateData(true), such as the
// one in OnWizardNext, brings it in line with the new selection.
void CNIC_type_selection_page::FillDrivers() {
  UpdateData(true);
  auto& list = Get<ui::ListBox>(IDC_DRIVERS);
  list.Clear();
  std::vector<std::string> names;
  m_Database.GetDrivers(m_Manufacturer, names, m_NDIS != 0);
  for (std::string& name : names) list.AddItem(std::move(name));
  // The first driver is preselected so that Next works without a further click; -1 leaves an empty
  // list without a selection.
  list.SetListIndex(list.ListCount() > 0 ? 0 : -1);
}

// On the way forward the page starts afresh: stored NDIS choice, no pending "Have disk", a new
// manufacturer list. On the way back nothing is refilled, which keeps the user's selections.
bool CNIC_type_selection_page::OnSetActive() {
  if (!Sheet().m_bGoingBack) {
    m_NDIS = GetProfileInt(kSelectionSection, kNdisSetting, 0) != 0 ? 1 : 0;
    m_bHaveDisk = 0;
    auto& list = Get<ui::ListBox>(IDC_MANUFACTURERS);
    list.Clear();
    std::vector<std::string> names;
    m_Database.GetManufacturers(names);
    for (std::string& name : names) list.AddItem(std::move(name));
    list.SetListIndex(list.ListCount() > 0 ? 0 : -1);
    // The box and the manufacturer selection must be set before FillDrivers, which begins by
    // reading both from the controls. In the other order it would overwrite m_NDIS with the box's
    // old state and list the wrong drivers.
    Get<ui::CheckBox>(IDC_NDIS_ONLY).SetChecked(m_NDIS != 0);
    FillDrivers();
  }
  SetWizardButtons(ui::PSWIZB_BACK | ui::PSWIZB_NEXT);
  return CMyPropertyPage::OnSetActive();
}

int CNIC_type_selection_page::OnWizardNext() {
  CIMNetworkBuilder* b = Network();
  if (!b) return -1;
  UpdateData(true);
  int next = IDD_NIC_DRIVER_SETUP;
  if (m_bHaveDisk) {
    // The request is used up here, so a later Next after coming back to this page follows the list
    // selection again.
    m_bHaveDisk = 0;
    next = IDD_USER_DRIVER_SETUP;
  } else {
    // No driver listed for the manufacturer: there is nothing to take.
    if (m_Driver.empty()) return -1;
    // The record is created from the two selected names, and a null result keeps the page. After
    // SetDriver the page holds no pointer to it; the hardware page reaches it through the
    // builder's m_pDriver.
    CDriver* driver = m_Database.CreateDriver(m_Manufacturer, m_Driver);
    if (!driver) return -1;
    b->SetDriver(driver);
  }
  next = Next(next);
  // Reached only when the page is being left with a valid choice, so a refused Next does not alter
  // the stored setting.
  WriteProfileInt(kSelectionSection, kNdisSetting, static_cast<std::uint32_t>(m_NDIS));
  return next;
}

// --- Hardware setup page ----------------------------------------------------------

CNIC_driver_setup_page::CNIC_driver_setup_page()
    : CMyPropertyPage(PageTemplate(
          "CNIC_driver_setup_page", IDD_NIC_DRIVER_SETUP, " - Hardware setup page",
          {{.kind = ControlKind::Label,
            .id = IDC_TEXT,
            .caption = "Specify hardware parameters for your network card.\n\nIf you are not sure about IRQ and I/O "
                       "address used by your card check 'Network card is Plug&&Play' option.",
            .rect = {95, 5, 200, 40}},
           {.kind = ControlKind::RadioButton,
            .id = IDC_PNP,
            .caption = "Network card is &Plug&&Play",
            .rect = {105, 55, 150, 10},
            .style = ui::style::kGroup},
           {.kind = ControlKind::RadioButton,
            .id = IDC_NOT_PNP,
            .caption = "Network &card is not Plug&&Play",
            .rect = {105, 70, 150, 10}},
           {.kind = ControlKind::Label, .id = IDC_IRQ_LABEL, .caption = "&IRQ:", .rect = {115, 92, 50, 8}},
           {.kind = ControlKind::ComboBox, .id = IDC_IRQ, .rect = {170, 90, 50, 80}, .style = ui::style::kDropDownList},
           {.kind = ControlKind::Label, .id = IDC_PORT_LABEL, .caption = "I/O &address:", .rect = {115, 110, 50, 8}},
           {.kind = ControlKind::ComboBox, .id = IDC_PORT, .rect = {170, 108, 50, 80}}})) {
  OnClick(IDC_PNP, [this] { UpdateHardware(); });
  OnClick(IDC_NOT_PNP, [this] { UpdateHardware(); });
}

void CNIC_driver_setup_page::OnInitDialog() {
  CMyPropertyPage::OnInitDialog();
  FillHardwareLists(*this);
  // Entry 0 is IRQ 0 and port 220 (hex). The selections are made here and not in OnSetActive,
  // which leaves them alone, so chosen values stay when the page is activated again.
  Get<ui::ComboBox>(IDC_IRQ).SetListIndex(0);
  Get<ui::ComboBox>(IDC_PORT).SetListIndex(0);
}

void CNIC_driver_setup_page::DoDataExchange(bool save) {
  auto& pnp = Get<ui::RadioButton>(IDC_PNP);
  auto& fixed = Get<ui::RadioButton>(IDC_NOT_PNP);
  if (save) {
    // When neither button is set, m_nPnP becomes -1, which OnWizardNext refuses. On display -1
    // clears both buttons, because neither comparison holds.
    m_nPnP = pnp.Value() ? 0 : fixed.Value() ? 1 : -1;
  } else {
    pnp.SetValue(m_nPnP == 0);
    fixed.SetValue(m_nPnP == 1);
  }
}

// IRQ and port are open only when the driver allows fixed resources and Plug and Play is not in
// use. With both modes possible, m_nPnP 0 closes the fields and 1 opens them; with only the fixed
// mode possible they are open whatever the buttons say; with only Plug and Play they are closed.
void CNIC_driver_setup_page::UpdateHardware() {
  UpdateData(true);
  bool enable = m_bFixedPossible && (!m_bPnpPossible || m_nPnP != 0);
  for (int id : {IDC_IRQ, IDC_PORT, IDC_IRQ_LABEL, IDC_PORT_LABEL}) At(id).SetEnabled(enable);
}

bool CNIC_driver_setup_page::OnSetActive() {
  CIMNetworkBuilder* b = Network();
  if (b && !Sheet().m_bGoingBack) {
    CDriver* driver = b->m_pDriver.get();
    // The driver's command lines decide which modes are offered: number 0 stands for Plug and
    // Play, number 1 for fixed resources. Without a driver neither is possible.
    m_bPnpPossible = driver && driver->HasCommandLine(0) ? 1 : 0;
    m_bFixedPossible = driver && driver->HasCommandLine(1) ? 1 : 0;
    // Plug and Play is preferred when both modes exist. If neither does, m_nPnP is -1 and the page
    // offers only the Back button.
    m_nPnP = m_bPnpPossible ? 0 : m_bFixedPossible ? 1 : -1;
    At(IDC_PNP).SetEnabled(m_bPnpPossible != 0);
    At(IDC_NOT_PNP).SetEnabled(m_bFixedPossible != 0);
    // The buttons must show the new m_nPnP before UpdateHardware runs, since that reads them back
    // into the member.
    UpdateData(false);
    UpdateHardware();
  }
  SetWizardButtons(m_nPnP == -1 ? ui::PSWIZB_BACK : ui::PSWIZB_BACK | ui::PSWIZB_NEXT);
  return CMyPropertyPage::OnSetActive();
}

int CNIC_driver_setup_page::OnWizardNext() {
  CIMNetworkBuilder* b = Network();
  if (!b || !b->m_pDriver) return -1;
  UpdateData(true);
  if (m_nPnP == -1) return -1;
  // -1 for both values stays in the record for a Plug and Play card; only the fixed mode replaces
  // them.
  int irq = -1, port = -1;
  if (m_nPnP == 1) {
    // A value typed into the I/O field names no entry: the page stays.
    auto& ports = Get<ui::ComboBox>(IDC_PORT);
    // The port box here is not a pure drop-down list, so its text can be edited. Comparing the
    // text with the selected entry catches an entry that was chosen and then typed over: "300"
    // changed to "301" no longer matches, and Next is refused.
    bool portChosen = ports.ListIndex() >= 0 && ports.Text() == ports.List(ports.ListIndex());
    if (!portChosen || Get<ui::ComboBox>(IDC_IRQ).ListIndex() < 0) return -1;
    port = ChosenValue(*this, IDC_PORT, -1);
    irq = ChosenValue(*this, IDC_IRQ, -1);
  }
  // The values go straight into the record the builder already holds, so going back and choosing
  // again overwrites them.
  b->m_pDriver->m_Port = port;
  b->m_pDriver->m_Irq = irq;
  b->m_pDriver->m_bPlugPlay = m_nPnP != 1;
  return Next(IDD_NETWORK_SETUP);
}

// --- User selected driver page ----------------------------------------------------

CUser_selected_driver_setup_page::CUser_selected_driver_setup_page()
    : CMyPropertyPage(PageTemplate(
          "CUser_selected_driver_setup_page", IDD_USER_DRIVER_SETUP, " - User selected driver setup page",
          {{.kind = ControlKind::Label,
            .id = IDC_TEXT,
            .caption = "Here you should supply all the information about the driver for your network card.",
            .rect = {95, 2, 200, 16}},
           {.kind = ControlKind::GroupBox, .id = IDC_GROUP1, .caption = "General information", .rect = {95, 18, 200, 42}},
           {.kind = ControlKind::Label, .id = IDC_PATH_LABEL, .caption = "&Driver path:", .rect = {100, 29, 45, 8}},
           {.kind = ControlKind::TextBox, .id = IDC_DRIVER_PATH, .rect = {148, 27, 118, 12}, .style = ui::style::kBorder},
           {.kind = ControlKind::CommandButton, .id = IDC_BROWSE, .caption = "&>>>", .rect = {270, 27, 20, 12}},
           {.kind = ControlKind::Label, .id = IDC_TYPE_LABEL, .caption = "Driver &Type:", .rect = {100, 45, 45, 8}},
           {.kind = ControlKind::ComboBox,
            .id = IDC_DRIVER_TYPE,
            .rect = {148, 43, 50, 40},
            .style = ui::style::kDropDownList},
           {.kind = ControlKind::CheckBox, .id = IDC_USER_PNP, .caption = "&Plug&&Play", .rect = {205, 44, 45, 10}},
           {.kind = ControlKind::CheckBox, .id = IDC_PCMCIA, .caption = "P&CMCIA", .rect = {252, 44, 40, 10}},
           {.kind = ControlKind::GroupBox, .id = IDC_GROUP2, .caption = "Hardware parameters", .rect = {95, 62, 200, 46}},
           {.kind = ControlKind::Label, .id = IDC_IRQ_LABEL, .caption = "&IRQ:", .rect = {100, 73, 20, 8}},
           {.kind = ControlKind::ComboBox, .id = IDC_IRQ, .rect = {122, 71, 40, 80}, .style = ui::style::kDropDownList},
           {.kind = ControlKind::Label, .id = IDC_PORT_LABEL, .caption = "I/O &address:", .rect = {175, 73, 45, 8}},
           {.kind = ControlKind::ComboBox, .id = IDC_PORT, .rect = {222, 71, 45, 80}, .style = ui::style::kDropDownList},
           {.kind = ControlKind::Label,
            .id = IDC_COMMAND_LINE_LABEL,
            .caption = "Driver command &line:",
            .rect = {100, 91, 70, 8}},
           {.kind = ControlKind::TextBox,
            .id = IDC_COMMAND_LINE,
            .rect = {172, 89, 118, 12},
            .style = ui::style::kBorder},
           {.kind = ControlKind::GroupBox,
            .id = IDC_GROUP3,
            .caption = "Identification parameters (optional)",
            .rect = {95, 110, 200, 46}},
           {.kind = ControlKind::Label, .id = IDC_NAME_LABEL, .caption = "D&river name:", .rect = {100, 122, 45, 8}},
           {.kind = ControlKind::TextBox,
            .id = IDC_DRIVER_NAME,
            .rect = {148, 120, 142, 12},
            .style = ui::style::kBorder},
           {.kind = ControlKind::Label,
            .id = IDC_MANUFACTURER_LABEL,
            .caption = "&Manufacturer:",
            .rect = {100, 139, 45, 8}},
           {.kind = ControlKind::TextBox,
            .id = IDC_MANUFACTURER,
            .rect = {148, 137, 142, 12},
            .style = ui::style::kBorder}})),
      CDriver(true) {
  // Plug and Play and the driver type together decide which fields apply, so a change of either
  // runs UpdateControls.
  OnClick(IDC_USER_PNP, [this] { UpdateControls(); });
  On(ui::Event::SelChange, IDC_DRIVER_TYPE, [this](ui::EventArgs&) { UpdateControls(); });
  OnClick(IDC_BROWSE, [this] { OnBrowse(); });
}

void CUser_selected_driver_setup_page::OnInitDialog() {
  CMyPropertyPage::OnInitDialog();
  auto& type = Get<ui::ComboBox>(IDC_DRIVER_TYPE);
  type.Clear();
  // The order matters: other methods take index 0 as a packet driver and index 1 as NDIS.
  type.AddItem("PACKET");
  type.AddItem("NDIS");
  FillHardwareLists(*this);
}

// Only the texts and the two check boxes pass through here. The driver type is read separately in
// UpdateControls and OnWizardNext, and the command line, IRQ and port in OnWizardNext alone.
void CUser_selected_driver_setup_page::DoDataExchange(bool save) {
  if (save) {
    m_Drivername = At(IDC_DRIVER_NAME).Text();
    m_Manufacturer = At(IDC_MANUFACTURER).Text();
    m_Image = At(IDC_DRIVER_PATH).Text();
  } else {
    At(IDC_DRIVER_NAME).SetText(m_Drivername);
    At(IDC_MANUFACTURER).SetText(m_Manufacturer);
    At(IDC_DRIVER_PATH).SetText(m_Image);
  }
  ExchangeCheck(save, *this, IDC_USER_PNP, m_bPlugPlay);
  ExchangeCheck(save, *this, IDC_PCMCIA, m_bPcmcia);
}

void CUser_selected_driver_setup_page::UpdateControls() {
  // Typed texts are taken into the members first, because the UpdateData(false) at the end writes
  // the members back and would otherwise undo what the user has typed.
  UpdateData(true);
  m_bNdis = Get<ui::ComboBox>(IDC_DRIVER_TYPE).ListIndex() == 1;
  // IRQ and port apply only to an NDIS driver without Plug and Play; the command line applies only
  // to a packet driver. Each call also resets IRQ and port to the first entry, or to none when
  // they do not apply, so an earlier choice there is lost when the type or the Plug and Play box
  // changes.
  bool fixed = !m_bPlugPlay && m_bNdis;
  Get<ui::ComboBox>(IDC_IRQ).SetListIndex(fixed ? 0 : -1);
  Get<ui::ComboBox>(IDC_PORT).SetListIndex(fixed ? 0 : -1);
  for (int id : {IDC_IRQ, IDC_PORT, IDC_IRQ_LABEL, IDC_PORT_LABEL}) At(id).SetEnabled(fixed);
  for (int id : {IDC_COMMAND_LINE, IDC_COMMAND_LINE_LABEL}) At(id).SetEnabled(!m_bNdis);
  UpdateData(false);
}

bool CUser_selected_driver_setup_page::OnSetActive() {
  if (!Sheet().m_bGoingBack) {
    // The type is selected before UpdateControls, which derives m_bNdis from the list and not the
    // other way round.
    Get<ui::ComboBox>(IDC_DRIVER_TYPE).SetListIndex(m_bNdis ? 1 : 0);
    UpdateControls();
  }
  SetWizardButtons(ui::PSWIZB_BACK | ui::PSWIZB_NEXT);
  return CMyPropertyPage::OnSetActive();
}

void CUser_selected_driver_setup_page::OnBrowse() {
  // Saves the other fields before the dialog opens, so the UpdateData(false) after a choice does
  // not put old values over them.
  UpdateData(true);
  bool packet = Get<ui::ComboBox>(IDC_DRIVER_TYPE).ListIndex() == 0;
  ui::OpenFileRequest request{.filter = packet ? "Com Files (*.com)|*.com|All Files (*.*)|*.*||"
                                               : "Dos Files (*.dos)|*.dos|All Files (*.*)|*.*||",
                              .flags = ui::OFN_FILEMUSTEXIST | ui::OFN_PATHMUSTEXIST | ui::OFN_HIDEREADONLY,
                              .owner = this};
  if (auto chosen = ui::GetOpenFileName(request)) {
    m_Image = *chosen;
    // Choosing a file also replaces the driver name, even a typed one, with the file's name part
    // in braces. If no file is chosen, path and name stay as they are.
    m_Drivername = "{" + GetFileNamePart(*chosen, true) + "}";
    UpdateData(false);
  }
}

int CUser_selected_driver_setup_page::OnWizardNext() {
  CIMNetworkBuilder* b = Network();
  if (!b) return -1;
  UpdateData(true);
  if (!platform::FileExists(m_Image)) {
    At(IDC_BROWSE).SetFocus();
    // Trimming decides between the two messages: a path of blanks only counts as no path given,
    // other text is reported as a file that was not found.
    m_Image = TrimBlanks(m_Image);
    if (!m_Image.empty())
      OvwMessageBox(platform::FormatStrings(LoadString(IDS_FILE_NOT_FOUND), {m_Image}), ui::MB_OK);
    else
      OvwMessageBox(LoadString(IDS_NO_DRIVER_PATH), ui::MB_OK);
    return -1;
  }
  m_Cmdline = TrimBlanks(At(IDC_COMMAND_LINE).Text());
  m_bNdis = Get<ui::ComboBox>(IDC_DRIVER_TYPE).ListIndex() == 1;
  if (m_bNdis) {
    // The fallback 0 means nothing is selected, as it is with Plug and Play, where UpdateControls
    // clears both lists. Port 0 is therefore refused only without Plug and Play. IRQ 0 is a
    // regular entry and is not checked.
    m_Port = ChosenValue(*this, IDC_PORT, 0);
    m_Irq = ChosenValue(*this, IDC_IRQ, 0);
    if (m_Port == 0 && !m_bPlugPlay) {
      OvwMessageBox(LoadString(IDS_BAD_PORT), ui::MB_OK);
      At(IDC_PORT).SetFocus();
      return -1;
    }
  } else if (m_Cmdline.empty() && !m_bPlugPlay) {
    // A packet driver has no IRQ or port fields open, so without Plug and Play its command line is
    // the only place for the settings and may not be blank.
    OvwMessageBox(LoadString(IDS_NO_COMMAND_LINE), ui::MB_OK | ui::MB_ICONSTOP);
    At(IDC_COMMAND_LINE).SetFocus();
    return -1;
  }
  // The user gives one command line, which serves the record in both modes.
  m_PnpCmdline = m_Cmdline;
  // Copies only the CDriver part of the page into a new record. The builder gets an object
  // separate from the page, so later edits here reach it only through another Next.
  b->SetDriver(new CDriver(static_cast<const CDriver&>(*this)));
  return Next(IDD_NETWORK_SETUP);
}

}  // namespace orvando
