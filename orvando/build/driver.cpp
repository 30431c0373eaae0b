/*
 * Builds a network card driver record from the profile, the driver database or a stored
 * configuration, saves it back, and turns it into start-up files for the diskette. The record's
 * kind steers the loading: it picks the ini section and the keys that are read, so the
 * constructors set it first, then the defaults, and load the record last where there is one.
 * Writing copies the image first and then works inside the product folder, where the templates
 * named in network.ini are combined with the image's name and the card's resources.
 */
#include "driver.h"

#include <array>
#include <cctype>

#include "app_profile.h"
#include "ini_file.h"
#include "file_utils.h"
#include "messages.h"
#include "platform/files.h"
#include "platform/text.h"
#include "platform/ui/constants.h"

namespace orvando {

using namespace platform;

namespace {

constexpr const char* kDriverClass = "CDriver";
constexpr const char* kPortValue = "PortAddress";
constexpr const char* kIrqValue = "Irq";

constexpr const char* kPacketBegin = "@echo off\r\nREM ========== BEGIN OVW ========\r\nSET LoadPacketDriver=";
constexpr const char* kPacketEnd = "\r\nREM ========== END OVW   ========\r\n@echo on\r\n";

// protocol.ini keys that take the card's resources, where the template has them.
constexpr const char* kPortKeys[] = {"IOADDRESS", "IOBASE"};
constexpr const char* kIrqKeys[] = {"IRQ", "INTERRUPT"};

// Entry n is n after eight shift steps, with the polynomial mixed in whenever a 1 bit leaves at
// the bottom. For n = 128 seven steps only shift it down to 1, and the eighth gives 0xEDB88320.
constexpr std::array<std::uint32_t, 256> MakeCrcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}
constexpr std::array<std::uint32_t, 256> kCrcTable = MakeCrcTable();

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The whole template a key of network.ini names; false when it cannot be read (113 was shown).
bool ReadTemplate(CIniFile& network, std::string_view key, std::string& text) {
  CMappedFile file;
  if (!file.Open(network.GetString(key))) return false;
  text = file.Text();
  return true;
}

}  // namespace

// The low byte of the register, mixed with the input byte, picks the table entry. Nothing is
// preset or inverted here, so a caller can feed data in pieces by passing each result into the
// next call.
std::uint32_t Crc32Update(std::uint32_t crc, const std::uint8_t* bytes, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) crc = (crc >> 8) ^ kCrcTable[(crc ^ bytes[i]) & 0xFF];
  return crc;
}

bool FileCrc32(std::string_view path, std::uint32_t& crc) {
  CMappedFile file;
  crc = 0xFFFFFFFFu;
  if (file.Open(path) && file.Base()) crc = Crc32Update(crc, file.Base(), file.Size());
  return true;
}

CDriver::CDriver(bool external) {
  m_nKind = kFromSettings;
  ResetFromSettings(external);
}

CDriver::CDriver(std::string_view manufacturer, std::string_view driverName)
    : m_Manufacturer(manufacturer), m_Drivername(driverName) {
  // The kind must be set before LoadFromIni, which finds the section through GetSectionName. Port
  // and IRQ are not read from a database record, so they keep the values ResetFromSettings took
  // from the profile.
  m_nKind = kDatabaseDriver;
  m_Name = manufacturer;
  ResetFromSettings(false);
  std::string name(manufacturer);
  LoadFromIni(name.c_str(), nullptr);
}

CDriver::CDriver(std::string_view configurationName) {
  m_nKind = kStoredConfiguration;
  m_Name = configurationName;
  ResetFromSettings(false);
  std::string name(configurationName);
  LoadFromIni(name.c_str(), nullptr);
}

void CDriver::ResetFromSettings(bool external) {
  m_bPcmcia = false;
  m_bPlugPlay = true;
  m_bNdis = true;
  std::string section = ClassSection(kDriverClass);
  m_Port = static_cast<int>(GetProfileInt(section, kPortValue, 0));
  m_Irq = static_cast<int>(GetProfileInt(section, kIrqValue, 0));
  m_bExternal = external;
}

// One -1 is enough: port 0x300 with IRQ -1 counts as Plug and Play even when m_bPlugPlay is false.
bool CDriver::IsPlugPlay() const { return m_Port == -1 || m_Irq == -1 || m_bPlugPlay; }

std::string CDriver::GetDriverCommandLine() const { return IsPlugPlay() ? m_PnpCmdline : m_Cmdline; }

bool CDriver::HasCommandLine(int fixedResources) const {
  if (m_bNdis) return true;
  return !(fixedResources == 0 ? m_PnpCmdline : m_Cmdline).empty();
}

bool CDriver::CopyImageTo(const std::string& folder) {
  std::string name = GetFileNamePart(m_Image, true);
  std::string target = folder + name;
  if (!IsTargetInsideFolder(name)) return RefuseUnsafeTarget(m_Image, target);
  // The image may already be the one in that folder (a configuration saved again):
  // copying a file onto itself would lose it.
  if (GetFullPath(m_Image) == GetFullPath(target) && FileExists(target)) return true;
  if (!CopyFileWithRetry(m_Image, target, false)) return false;
  m_Image = target;
  return true;
}

void CDriver::SaveSettings() {
  // Values of a stored configuration stay in its own ini file, and a Plug and Play card has no
  // fixed numbers to remember; a -1 would be handed on as 0xFFFFFFFF.
  if (m_nKind == kStoredConfiguration || IsPlugPlay()) return;
  std::string section = ClassSection(kDriverClass);
  WriteProfileInt(section, kPortValue, static_cast<std::uint32_t>(m_Port));
  WriteProfileInt(section, kIrqValue, static_cast<std::uint32_t>(m_Irq));
}

std::string CDriver::GetSectionName(const char* section) const {
  if (section) return section;
  return m_nKind == kDatabaseDriver ? m_Drivername : "Driver";
}

void CDriver::LoadFromIni(const char* name, const char* section) {
  // Set first and cleared only on the last line, so the early return below leaves the record
  // marked as failed.
  m_bLoadFailed = true;
  CIniFile ini = OpenIni(name, section);
  m_Image = ini.GetString("Image");
  if (m_nKind == kStoredConfiguration) {
    m_bExternal = ini.GetBool("External");
    m_bPlugPlay = ini.GetBool("PlugPlay");
    if (!m_bPlugPlay) {
      m_Irq = static_cast<int>(ini.GetInt("Irq"));
      m_Port = static_cast<int>(ini.GetHex("Port"));
    }
    m_Manufacturer = ini.GetString("Manufacturer");
    m_Drivername = ini.GetString("Drivername");
  } else if (m_nKind == kDatabaseDriver) {
    m_Image = GetDirectoryPart(ini.File()) + m_Image;
  }

  std::uint32_t crc = 0;
  FileCrc32(m_Image, crc);
  // The CRC is written as a signed number: 0xCADBBE3D goes out as -891568579, and the cast turns
  // it back into the same 32 bits before comparing.
  if (crc != static_cast<std::uint32_t>(ini.GetInt("ImageCRC"))) {
    if (OvwMessageBox(FormatStrings(LoadString(IDS_BAD_IMAGE_CRC), {m_Image}), ui::MB_YESNO | ui::MB_ICONEXCLAMATION) !=
        ui::IDYES)
      return;
    // Declining this second question still loads the driver, but the old CRC stays in the ini file
    // and the next load of the same image asks again.
    if (OvwMessageBox(FormatStrings(LoadString(IDS_STORE_IMAGE_CRC), {m_Image}), ui::MB_YESNO | ui::MB_ICONQUESTION) ==
        ui::IDYES)
      ini.WriteInt(static_cast<std::int32_t>(crc), "ImageCRC");
  }

  m_bNdis = EqualsNoCase(ini.GetString("Drivertype"), "NDIS");
  if (!m_bNdis) {
    m_Cmdline = ini.GetString("Cmdline");
    m_PnpCmdline = ini.GetString("PnpCmdline");
    // The single blank keeps the line from being empty, so HasCommandLine(0) accepts a packet
    // driver whose record has no Plug and Play line.
    if (m_PnpCmdline.empty()) m_PnpCmdline = " ";
  }
  m_bPcmcia = ini.GetBool("Pcmcia");
  m_bLoadFailed = false;
}

bool CDriver::SaveToIni(CIniFile& ini) {
  // A stored configuration keeps its own copy of a user's image.
  if (m_bExternal && !CopyImageTo(GetDirectoryPart(ini.File()))) return false;
  // Computed after the copy above, which moves m_Image, so that the path and the CRC stored belong
  // to the same file.
  std::uint32_t crc = 0;
  FileCrc32(m_Image, crc);
  bool pnp = IsPlugPlay();
  bool ok = ini.WriteString(m_Image, "Image");
  // Each write stands before "&& ok", so a failed one does not stop the rest from being written.
  ok = ini.WriteInt(static_cast<std::int32_t>(crc), "ImageCRC") && ok;
  ok = ini.WriteString(m_bNdis ? "NDIS" : "POCKET", "Drivertype") && ok;
  ok = ini.WriteBool(m_bExternal, "External") && ok;
  ok = ini.WriteBool(pnp, "PlugPlay") && ok;
  ok = ini.WriteBool(m_bPcmcia, "Pcmcia") && ok;
  if (!pnp) {
    ok = ini.WriteInt(m_Irq, "Irq") && ok;
    ok = ini.WriteHex(static_cast<std::uint32_t>(m_Port), "Port") && ok;
  }
  ok = ini.WriteString(m_Manufacturer, "Manufacturer") && ok;
  ok = ini.WriteString(m_Drivername, "Drivername") && ok;
  // Only the line in use is stored, under the key of its mode, so a configuration saved with fixed
  // resources comes back without its former Plug and Play line.
  if (!m_bNdis) ok = ini.WriteString(GetDriverCommandLine(), pnp ? "PnpCmdline" : "Cmdline") && ok;
  return ok;
}

// workFolder is used both before and after the current directory changes, so it has to be a full
// path. A failed image copy does not stop the other files, but the result is then false.
bool CDriver::WriteFiles(const std::string& productFolder, const std::string& workFolder) {
  // A relative image path is taken against the current directory: the program folder during a build.
  // The record keeps its own image: the work folder is emptied before every build.
  std::string imageName = GetFileNamePart(m_Image, true);
  std::string target = workFolder + "\\" + imageName;
  bool ok =
      IsTargetInsideFolder(imageName) ? CopyFileWithRetry(m_Image, target, false) : RefuseUnsafeTarget(m_Image, target);
  CDirKeeper inProduct(productFolder);
  CIniFile network(".\\network.ini", m_bNdis ? "NDIS" : "packet", false);
  bool written =
      m_bNdis ? WriteNdisFiles(network, workFolder, imageName) : WritePacketFiles(network, workFolder, imageName);
  return written && ok;
}

bool CDriver::WriteNdisFiles(CIniFile& network, const std::string& workFolder, const std::string& imageName) {
  bool ok = true;
  std::string config;
  if (ReadTemplate(network, "config.sys", config))
    // The template comes from a file: the checked formatter gives it only the image's name.
    ok = WriteGeneratedFile(workFolder + "\\config.sys", Format(config, imageName));
  else
    ok = false;

  std::string protocolIni = workFolder + "\\protocol.ini";
  // Without the product's copy there is no protocol.ini to fill in.
  if (CopyFileWithRetry(network.GetString("protocol.ini"), protocolIni, false)) {
    CIniFile copy(protocolIni, "THEDRIVER", false);
    if (IsPlugPlay()) {
      ok = copy.WriteSection(nullptr) && ok;
    } else {
      // Only keys already in the copied template are changed: with IOBASE but no IOADDRESS, the
      // port goes into IOBASE alone.
      for (const char* key : kPortKeys)
        if (copy.HasKey(key)) ok = copy.WriteHex(static_cast<std::uint32_t>(m_Port), key) && ok;
      for (const char* key : kIrqKeys)
        if (copy.HasKey(key)) ok = copy.WriteInt(m_Irq, key) && ok;
    }
    // An image "ne2000.dos" gives the driver name "NE2000$".
    ok = copy.WriteString(Upper(GetFileNamePart(imageName, false)) + "$", "drivername") && ok;
  } else {
    ok = false;
  }

  std::string files = network.GetString("files");
  if (!files.empty()) ok = network.CopySectionFiles(nullptr, workFolder, files.c_str()) && ok;
  return ok;
}

bool CDriver::WritePacketFiles(CIniFile& network, const std::string& workFolder, const std::string& imageName) {
  bool ok = true;
  std::string files = network.GetString("files");
  if (!files.empty()) ok = network.CopySectionFiles(nullptr, workFolder, files.c_str());

  std::string line = GetDriverCommandLine();
  // A database line takes the card's resources; it comes from a file, so the
  // checked formatter gives its directives only these two numbers.
  if (!m_bExternal && !m_bPlugPlay) line = Format(line, m_Irq, m_Port);
  std::string autoexec;
  // No autoexec.bat without the rest of the product's start-up lines.
  if (!ReadTemplate(network, "autoexec.bat", autoexec)) return false;
  // The block stands before the template so that LoadPacketDriver is already set when the
  // product's lines run. Image "ne2000.com" with the line "0x60" gives "SET
  // LoadPacketDriver=ne2000.com  0x60".
  std::string text = std::string(kPacketBegin) + imageName + "  " + line + kPacketEnd + autoexec;
  return WriteGeneratedFile(workFolder + "\\autoexec.bat", text) && ok;
}

}  // namespace orvando
