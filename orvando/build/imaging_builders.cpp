/*
 * Assembles the files of the imaging diskettes on top of CFloppyBuilder. The standalone builder
 * picks make.ini sections from its two option flags and fills one or two disk folders. The network
 * builder holds one protocol record and one driver record, lists them as rows and has them write
 * their files to disk folder 1. Options and records must be set before PrepareFiles, which reads
 * them.
 */
#include "imaging_builders.h"

#include "file_utils.h"
#include "messages.h"
#include "platform/text.h"
#include "platform/ui/constants.h"

namespace orvando {

using namespace platform;

// --- CIMSloneBuilder ------------------------------------------------------------

CIMSloneBuilder::CIMSloneBuilder() : CFloppyBuilder(kProductImagingStandalone) {
  m_GuestWorkDir = g_WorkDir + "\\Guest";
  CreateFolder(m_GuestWorkDir);
}

CIMSloneBuilder::~CIMSloneBuilder() {
  EmptyFolder(m_GuestWorkDir);
  DeleteFileOrFolder(m_GuestWorkDir);
}

bool CIMSloneBuilder::PromptDisk(int disk, const std::string& title) {
  if (disk == 1) return CFloppyBuilder::PromptDisk(disk, title);
  return OvwMessageBox(LoadString(IDS_INSERT_ZIP_DISKETTE), ui::MB_OKCANCEL) == ui::IDOK;
}

bool CIMSloneBuilder::CopyGuestFiles() {
  CDirKeeper inProduct(ProductPath());
  return m_MakeIni.CopySectionFiles(m_GuestPath.c_str(), m_GuestWorkDir, "jaz");
}

bool CIMSloneBuilder::PrepareFiles() {
  // Each copy that fails has shown its message; the build goes on with what was copied.
  CFloppyBuilder::PrepareFiles();
  // The section name grows with the options, ZIP before CD-ROM, because make.ini spells it in that
  // order: both flags give "dos.jaz.cdr", neither gives "dos".
  std::string section = "dos";
  CDirKeeper inProduct(ProductPath());
  m_nDisks = b_zip ? 2 : 1;
  if (b_zip) {
    section += ".jaz";
    m_MakeIni.CopySectionFiles(m_GuestPath.c_str(), m_DiskDir[2], "jaz");
  }
  if (b_cdrom) {
    section += ".cdr";
    m_MakeIni.CopySectionFiles(nullptr, m_DiskDir[1], "cdr");
    // Only the file name of m_CDpath is kept, so config.sys and the copied driver agree on it. A
    // refused name is reported and the build goes on.
    std::string driverName = GetFileNamePart(m_CDpath, true);
    CMappedFile config;
    // No config.sys without the product's lines; the template comes from a file, so the
    // checked formatter gives it only the driver's name.
    if (config.Open(m_MakeIni.GetString("config.sys", section.c_str())))
      WriteGeneratedFile(m_DiskDir[1] + "\\config.sys", Format(config.Text(), driverName));
    std::string target = m_DiskDir[1] + "\\" + driverName;
    if (IsTargetInsideFolder(driverName))
      CopyFileWithRetry(m_CDpath, target, false);
    else
      RefuseUnsafeTarget(m_CDpath, target);
  } else {
    m_MakeIni.CopyFileByKey("config.sys", m_DiskDir[1], section.c_str());
  }
  m_MakeIni.CopyFileByKey("autoexec.bat", m_DiskDir[1], section.c_str());
  if (b_zip) m_MakeIni.CopyFileByKey("autoexec.bat", m_DiskDir[2], section.c_str());
  return true;
}

// --- CIMNetworkBuilder ------------------------------------------------------------

CIMNetworkBuilder::CIMNetworkBuilder(int type) : CFloppyBuilder(type) {}

void CIMNetworkBuilder::SetProtocol(CTCPIPProtocol* protocol) { m_pProtocol.reset(protocol); }

// Ownership passes before the copy is tried, so a null return never means that the caller may
// delete the driver. Passing null drops the held driver and also returns null.
CDriver* CIMNetworkBuilder::SetDriver(CDriver* driver) {
  m_pDriver.reset(driver);
  if (driver && driver->m_bExternal && !driver->CopyImageTo(g_WorkDir + "\\")) return nullptr;
  return driver;
}

void CIMNetworkBuilder::ResetNetwork() {
  m_pProtocol.reset();
  m_pDriver.reset();
}

int CIMNetworkBuilder::GetSettingsList(std::vector<std::string>& names, std::vector<std::string>& values,
                                       std::vector<std::uint32_t>& ids) {
  names.clear();
  values.clear();
  ids.clear();
  // The page lists the settings only once both records are chosen.
  if (!m_pProtocol || !m_pDriver) return 0;
  m_pDriver->SaveSettings();
  m_pProtocol->SaveSettings();
  auto row = [&](std::uint32_t id, std::string value) {
    names.emplace_back(LoadString(id));
    values.push_back(std::move(value));
    ids.push_back(id);
  };
  const CTCPIPProtocol& protocol = *m_pProtocol;
  const CDriver& driver = *m_pDriver;
  // Address 0 stands for DHCP, and then the netmask row says so too, whatever mask is stored.
  bool dhcp = protocol.m_Ipaddress == 0;
  row(IDS_SETTING_MODE, std::string(LoadString(m_nType == kProductImagingMaster ? IDS_MODE_MASTER : IDS_MODE_SLAVE)));
  row(IDS_SETTING_COMPUTER_NAME, protocol.m_szComputerName);
  row(IDS_SETTING_PROTOCOL, std::string(LoadString(IDS_PROTOCOL_TCPIP)));
  row(IDS_SETTING_IP_ADDRESS, dhcp ? "DHCP" : "[" + DottedAddress(protocol.m_Ipaddress) + "]");
  row(IDS_SETTING_NETMASK, dhcp ? "DHCP" : "[" + DottedAddress(protocol.m_Netmask) + "]");
  row(IDS_SETTING_MANUFACTURER, driver.m_Manufacturer);
  row(IDS_SETTING_DRIVER, driver.m_Drivername);
  row(IDS_SETTING_HARDWARE, std::string(LoadString(driver.IsPlugPlay() ? IDS_HARDWARE_PNP : IDS_HARDWARE_NOT_PNP)));
  row(IDS_SETTING_DRIVER_TYPE, std::string(LoadString(driver.m_bNdis ? IDS_NDIS_DRIVER : IDS_PACKET_DRIVER)));
  // Nine rows are common. An external packet driver adds its command line (10 rows); any other
  // driver that is not Plug-n-Play adds IRQ and port (11 rows). A port of 768 shows as "300", in
  // hexadecimal without a prefix.
  if (!driver.m_bNdis && driver.m_bExternal) {
    row(IDS_SETTING_COMMAND_LINE, driver.GetDriverCommandLine());
  } else if (!driver.IsPlugPlay()) {
    row(IDS_SETTING_IRQ, Format("%d", driver.m_Irq));
    row(IDS_SETTING_IO_ADDRESS, Format("%X", driver.m_Port));
  }
  return static_cast<int>(names.size());
}

void CIMNetworkBuilder::ShowDone(int disk, const std::string& title) {
  if (disk == 1 && m_pDriver && m_pDriver->m_bPcmcia) OvwMessageBox(LoadString(IDS_PCMCIA_CARD), ui::MB_OK);
  CFloppyBuilder::ShowDone(disk, title);
}

void CIMNetworkBuilder::Finalize() {
  if (!m_pProtocol) return;
  // Both steps change the held record in place, so a later build with it starts from the new
  // values. m_AutoDecrement leads to IncrementAddress in spite of its name.
  if (m_AutoAssign) m_pProtocol->IncrementComputerName();
  if (m_AutoDecrement) m_pProtocol->IncrementAddress();
}

// Both records are checked before the base class runs, so a refused build has prepared nothing.
bool CIMNetworkBuilder::PrepareFiles() {
  // A network diskette is nothing without its settings and its driver.
  if (!m_pProtocol || !m_pDriver) return false;
  CFloppyBuilder::PrepareFiles();
  std::string product = ProductPath();
  m_pProtocol->WriteFiles(product, m_DiskDir[1]);
  m_pDriver->WriteFiles(product, m_DiskDir[1]);
  return true;
}

}  // namespace orvando
