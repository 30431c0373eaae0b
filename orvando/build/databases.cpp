#include "databases.h"

#include <memory>

#include "file_utils.h"
#include "messages.h"
#include "platform/files.h"
#include "platform/text.h"
#include "platform/ui/constants.h"

namespace orvando {

using namespace platform;

namespace {

constexpr const char* kDriverBase = "drivers.net\\tcpip\\";
constexpr const char* kConfigBase = "configs.net";

// The database files are relative to the program folder.
class InProgramFolder {
 public:
  InProgramFolder() : m_Keeper(g_ProgramFolder.empty() ? nullptr : g_ProgramFolder.c_str()) {}

 private:
  CDirKeeper m_Keeper;
};

// The values (or keys) of a section in file order.
std::vector<std::string> Column(CIniFile& ini, bool values) {
  std::vector<std::string> pairs, column;
  int n = ini.GetSectionPairs(pairs);
  for (int i = 0; i < n; ++i) column.push_back(pairs[2 * static_cast<std::size_t>(i) + (values ? 1 : 0)]);
  return column;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The database's refusals and failed loads are shown alike.
void Refuse(const std::string& text) { OvwMessageBox(text, ui::MB_OK | ui::MB_ICONEXCLAMATION); }

}  // namespace

bool CheckConfigurationName(std::string_view name) {
  if (name.empty()) {
    Refuse(std::string(LoadString(IDS_ENTER_CONFIGURATION_NAME)));
    return false;
  }
  if (name.size() > kMaxConfigurationName) {
    Refuse(FormatStrings(LoadString(IDS_CONFIGURATION_NAME_TOO_LONG), {std::to_string(kMaxConfigurationName)}));
    return false;
  }
  // The index reads values trimmed and without one pair of enclosing quotes, and a
  // line break would end the entry (and begin another one).
  bool blankAround = IsBlank(name.front()) || IsBlank(name.back());
  bool quoted = name.size() >= 2 && (name.front() == '"' || name.front() == '\'') && name.back() == name.front();
  bool lines = name.find_first_of("\r\n") != std::string_view::npos;
  if (blankAround || quoted || lines) {
    Refuse(FormatStrings(LoadString(IDS_CONFIGURATION_NAME_NOT_STORABLE), {name}));
    return false;
  }
  return true;
}

// --- CDriverDatabase ------------------------------------------------------------

CDriverDatabase::CDriverDatabase() : CIniFile(".\\drivers.net\\tcpip\\mans.ini", "Manufacturers", false) {}

int CDriverDatabase::GetManufacturers(std::vector<std::string>& names) {
  InProgramFolder here;
  names = Column(*this, true);
  return static_cast<int>(names.size());
}

int CDriverDatabase::GetDrivers(std::string_view manufacturer, std::vector<std::string>& names, bool ndisOnly) {
  InProgramFolder here;
  names.clear();
  std::string folder = FindKeyByValue(manufacturer);
  if (folder.empty()) return 0;
  CIniFile drivers(std::string(kDriverBase) + folder + "\\drivers.ini", nullptr, false);
  drivers.GetSectionNames(names);
  if (ndisOnly)
    std::erase_if(names, [&](const std::string& name) {
      return !EqualsNoCase(drivers.GetString("Drivertype", name.c_str()), "NDIS");
    });
  return static_cast<int>(names.size());
}

CDriver* CDriverDatabase::CreateDriver(std::string_view manufacturer, std::string_view driverName) {
  InProgramFolder here;
  auto* driver = new CDriver(manufacturer, driverName);
  // The user declined a damaged image: a driver without its type and command lines is no driver.
  if (driver->m_bLoadFailed) {
    delete driver;
    return nullptr;
  }
  return driver;
}

// --- CConfigDatabase -------------------------------------------------------------

CConfigDatabase::CConfigDatabase() : CIniFile(".\\configs.net\\configs.ini", "Configurations", false) {}

int CConfigDatabase::GetConfigurations(std::vector<std::string>& names) {
  InProgramFolder here;
  names.clear();
  for (auto& value : Column(*this, true))
    if (!value.empty()) names.push_back(std::move(value));
  return static_cast<int>(names.size());
}

bool CConfigDatabase::LoadConfiguration(std::string_view name, CTCPIPProtocol*& protocol, CDriver*& driver) {
  InProgramFolder here;
  protocol = nullptr;
  driver = nullptr;
  // A name the index does not list has no records: its driver would only ask about an image that is not there.
  std::string key = FindKeyByValue(name);
  if (key.empty()) {
    Refuse(name.size() > kMaxConfigurationName
               ? FormatStrings(LoadString(IDS_CONFIGURATION_NAME_UNREADABLE), {std::to_string(kMaxConfigurationName)})
               : FormatStrings(LoadString(IDS_CONFIGURATION_NOT_LISTED), {name}));
    return false;
  }
  std::string netset = std::string(kConfigBase) + "\\" + key + "\\netset.ini";
  if (!FileExists(netset)) {
    Refuse(FormatStrings(LoadString(IDS_CONFIGURATION_FILE_MISSING), {name, GetFullPath(netset)}));
    return false;
  }
  auto loadedDriver = std::make_unique<CDriver>(name);
  // The user who declined the driver's damaged image has been told enough.
  if (loadedDriver->m_bLoadFailed) return false;
  auto loadedProtocol = std::make_unique<CTCPIPProtocol>(name);
  // Settings that did not load would otherwise reach the diskette with made-up values.
  if (loadedProtocol->m_bLoadFailed) {
    Refuse(FormatStrings(LoadString(IDS_CONFIGURATION_NOT_TCPIP), {name}));
    return false;
  }
  driver = loadedDriver.release();
  protocol = loadedProtocol.release();
  return true;
}

bool CConfigDatabase::SaveConfiguration(std::string_view name, CTCPIPProtocol& protocol, CDriver& driver) {
  InProgramFolder here;
  if (!CheckConfigurationName(name)) return false;
  // The configuration that was loaded and is now saved again under its own name replaces itself.
  bool savedAgain = protocol.m_nKind == kStoredConfiguration && protocol.m_Name == name;
  std::string previousKey = FindKeyByValue(name);
  if (!savedAgain && !previousKey.empty()) {
    if (OvwMessageBox(FormatStrings(LoadString(IDS_CONFIGURATION_EXISTS), {name}),
                      ui::MB_YESNO | ui::MB_ICONQUESTION) != ui::IDYES)
      return false;
    if (!RemoveConfiguration(name)) return false;
    previousKey.clear();
  }

  if (CreateFolder(kConfigBase) == 0) return false;
  std::string key;
  for (int number = 1; number <= kMaxConfigurations && key.empty(); ++number) {
    std::string candidate = Format("config.%03d", number);
    if (CreateFolder(std::string(kConfigBase) + "\\" + candidate) == 1) key = candidate;
  }
  if (key.empty()) {
    OvwMessageBox(FormatStrings(LoadString(IDS_NO_CONFIGURATION_SLOT), {name}), ui::MB_OK);
    return false;
  }

  std::string folder = std::string(kConfigBase) + "\\" + key;
  std::string netset = folder + "\\netset.ini";
  CIniFile driverIni(netset, "Driver", false);
  CIniFile networkIni(netset, "Network", false);
  if (!driver.SaveToIni(driverIni) || !protocol.SaveToIni(networkIni)) {
    // Nothing half-stored: the slot's folder goes again.
    EmptyFolder(folder);
    DeleteFileOrFolder(folder);
    return false;
  }
  if (!WriteString(name, key)) return false;
  // The index holds each name once: the configuration saved again leaves its old slot.
  if (savedAgain && !previousKey.empty()) RemoveSlot(previousKey, name);
  return true;
}

bool CConfigDatabase::RemoveConfiguration(std::string_view name) {
  InProgramFolder here;
  std::string key = FindSlot(name);
  if (key.empty()) return true;
  return RemoveSlot(key, name);
}

std::string CConfigDatabase::FindSlot(std::string_view name) {
  if (name.size() <= kMaxConfigurationName) return FindKeyByValue(name);
  std::vector<std::string> pairs;
  int n = GetSectionPairs(pairs);
  for (int i = 0; i < n; ++i)
    if (pairs[2 * static_cast<std::size_t>(i) + 1] == name) return pairs[2 * static_cast<std::size_t>(i)];
  return {};
}

bool CConfigDatabase::RemoveSlot(const std::string& key, std::string_view name) {
  // The key names a folder to delete: it must stay inside the database.
  if (!IsTargetInsideFolder(key)) return false;
  WriteString(std::string(LoadString(IDS_NOT_PROPERLY_REMOVED)) + std::string(name), key);
  std::string folder = std::string(kConfigBase) + "\\" + key;
  if (!EmptyFolder(folder) || !DeleteFileOrFolder(folder)) return false;
  return WriteString("", key);
}

}  // namespace orvando
