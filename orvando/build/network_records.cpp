#include "network_records.h"

#include <algorithm>

#include "app_profile.h"
#include "file_utils.h"
#include "messages.h"
#include "platform/code_page.h"
#include "platform/core/error.h"
#include "platform/files.h"
#include "platform/machine.h"
#include "platform/sockets.h"
#include "platform/text.h"
#include "platform/ui/constants.h"

namespace orvando {

using namespace platform;

namespace {

struct RecordLocation {
  const char* base;
  const char* index;
  const char* indexSection;
  const char* recordFile;
};

constexpr RecordLocation kDriverLocation{"drivers.net\\tcpip\\", "mans.ini", "Manufacturers", "drivers.ini"};
constexpr RecordLocation kConfigLocation{"configs.net\\", "configs.ini", "Configurations", "netset.ini"};

const RecordLocation& LocationOf(int kind) { return kind == kDatabaseDriver ? kDriverLocation : kConfigLocation; }

constexpr const char* kTcpIpSection = "CTCPIPProtocol";
constexpr const char* kNameValue = "m_szComputerName";
constexpr const char* kAddressValue = "m_Ipaddress";
constexpr const char* kMaskValue = "m_Netmask";

}  // namespace

bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

bool WriteGeneratedFile(const std::string& path, std::string_view contents) {
  SetFileAttributes(path, FILE_ATTRIBUTE_NORMAL);
  File out = File::Open(path, FileAccess::Write, FileDisposition::CreateAlways);
  if (out && out.WriteAll(ConstBytes(reinterpret_cast<const std::uint8_t*>(contents.data()), contents.size())) &&
      out.Flush())
    return true;
  OvwMessageBox(FormatStrings(LoadString(IDS_RAW_FILE_ERROR), {path, GetLastErrorText()}), ui::MB_OK);
  return false;
}

std::string DottedAddress(std::uint32_t hostOrder) { return inet_ntoa(HostToNetwork32(hostOrder)); }

std::uint32_t ParseAddress(std::string_view text) { return NetworkToHost32(inet_addr(text)); }

// --- CDBObject ----------------------------------------------------------------

std::optional<std::string> CDBObject::FindRecordKey() const {
  const RecordLocation& where = LocationOf(m_nKind);
  CIniFile index(std::string(where.base) + where.index, where.indexSection, false);
  std::string key = index.FindKeyByValue(m_Name);
  if (key.empty()) return std::nullopt;
  return key;
}

std::string CDBObject::GetIniPath(const char* name) {
  if (name) m_Name = name;
  const RecordLocation& where = LocationOf(m_nKind);
  // A name the index does not list gives a path without a key folder, where nothing is found.
  return std::string(where.base) + FindRecordKey().value_or("") + "\\" + where.recordFile;
}

CIniFile CDBObject::OpenIni(const char* name, const char* section) {
  std::string path = GetIniPath(name);
  return CIniFile(path, GetSectionName(section).c_str(), false);
}

bool CDBObject::Save(const char* name, const char* section) {
  m_nKind = kStoredConfiguration;
  if (name) m_Name = name;
  // Without its folder in the index the record would land beside the index, under no name.
  if (!FindRecordKey()) return false;
  CIniFile ini = OpenIni(name, section);
  return SaveToIni(ini);
}

// --- CProtocol -----------------------------------------------------------------

CProtocol::CProtocol(std::string_view name, int protocolType) : m_nProtocolType(protocolType) {
  m_nKind = kStoredConfiguration;
  m_Name = name;
}

CProtocol::CProtocol(int protocolType) : m_nProtocolType(protocolType) { m_nKind = kFromSettings; }

void CProtocol::IncrementComputerName() {
  std::string& name = m_szComputerName;
  std::size_t digits = name.size();
  while (digits > 0 && name[digits - 1] >= '0' && name[digits - 1] <= '9') --digits;
  // The number is counted up in its decimal text, so a long run of digits cannot overflow.
  std::string number = name.substr(digits);
  std::size_t first = number.find_first_not_of('0');
  number = first == std::string::npos ? "0" : number.substr(first);
  std::size_t i = number.size();
  for (;;) {
    if (i == 0) {
      number.insert(number.begin(), '1');
      break;
    }
    --i;
    if (number[i] == '9') {
      number[i] = '0';
      continue;
    }
    ++number[i];
    break;
  }
  name = name.substr(0, digits) + number;
}

// --- CTCPIPProtocol -------------------------------------------------------------

CTCPIPProtocol::CTCPIPProtocol(std::string_view configurationName) : CProtocol(configurationName, kProtocolTcpIp) {
  LoadFromIni(nullptr, nullptr);
}

CTCPIPProtocol::CTCPIPProtocol() : CProtocol(kProtocolTcpIp) {
  std::string section = ClassSection(kTcpIpSection);
  m_szComputerName = GetProfileString(section, kNameValue, "");
  m_Ipaddress = GetProfileInt(section, kAddressValue, 0);
  m_Netmask = GetProfileInt(section, kMaskValue, 0);
  if (m_Netmask == 0) m_Netmask = kDefaultNetmask;
  if (m_szComputerName.empty()) m_szComputerName = Machine::Current().ComputerName().substr(0, kMaxComputerName);
}

void CTCPIPProtocol::SaveSettings() {
  if (m_nKind == kStoredConfiguration) return;
  std::string section = ClassSection(kTcpIpSection);
  WriteProfileString(section, kNameValue, m_szComputerName);
  // A DHCP record keeps the last address typed in for the next run.
  if (m_Ipaddress != 0) {
    WriteProfileInt(section, kAddressValue, m_Ipaddress);
    WriteProfileInt(section, kMaskValue, m_Netmask);
  }
}

std::string CTCPIPProtocol::GetSectionName(const char* section) const { return section ? section : "Network"; }

bool CTCPIPProtocol::SaveToIni(CIniFile& ini) {
  bool ok = ini.WriteString("TCPIP", "Protocol");
  ok = ini.WriteString(DottedAddress(m_Ipaddress), "Ipaddress") && ok;
  ok = ini.WriteString(DottedAddress(m_Netmask), "Netmask") && ok;
  return ini.WriteString(m_szComputerName, "Hostname") && ok;
}

void CTCPIPProtocol::LoadFromIni(const char* name, const char* section) {
  m_bLoadFailed = true;
  CIniFile ini = OpenIni(name, section);
  if (!EqualsNoCase(ini.GetString("Protocol"), "TCPIP")) return;
  m_Ipaddress = ParseAddress(ini.GetString("Ipaddress"));
  m_Netmask = ParseAddress(ini.GetString("Netmask"));
  m_szComputerName = ini.GetString("Hostname");
  m_bLoadFailed = false;
}

void CTCPIPProtocol::IncrementAddress() {
  // The last address does not wrap round to 0, which would mean DHCP.
  if (m_Ipaddress != 0 && m_Ipaddress != 0xFFFFFFFFu) ++m_Ipaddress;
}

bool CTCPIPProtocol::WriteFiles(const std::string& productFolder, const std::string& workFolder) {
  CDirKeeper inProduct(productFolder);
  CIniFile network(".\\network.ini", "protocol", false);

  std::string imnet = workFolder + "\\Imnet.ini";
  // The host name goes into the product's own copy only: without the copy there is nothing to fill in.
  if (!CopyFileWithRetry(network.GetString("Imnet.ini"), imnet, false)) return false;
  CIniFile copy(imnet, "HOST_INFO", true);
  if (!copy.WriteString(m_szComputerName, "HOSTNAME")) return false;

  std::string address = m_Ipaddress == 0 ? "DHCP" : DottedAddress(m_Ipaddress);
  std::string mask = m_Ipaddress == 0 ? "DHCP" : DottedAddress(m_Netmask);
  CMappedFile templateFile;
  if (!templateFile.Open(network.GetString("wattcp.cfg"))) return false;
  // The template comes from a file: the checked formatter gives its directives only these three texts.
  // The file is read on the diskette in the single-byte code page, as the
  // host name in Imnet.ini is written (the setup page took only names it holds).
  std::string text = Format(templateFile.Text(), platform::ToAnsiLossy(m_szComputerName), address, mask);
  return WriteGeneratedFile(workFolder + "\\wattcp.cfg", text);
}

}  // namespace orvando
