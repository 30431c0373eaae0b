#pragma once
// The network card driver of a network imaging diskette: a DOS driver image,
// either an NDIS driver (loaded from config.sys, configured in protocol.ini)
// or a packet driver (started from autoexec.bat with a command line), taken
// from the driver database, from a stored configuration, or supplied by the
// user. The image is checked against the CRC-32 stored with its record.
//
// Record keys ("drivers.ini" section named after the driver, or [Driver] of a
// configuration's "netset.ini"): Image, ImageCRC, Drivertype (NDIS / POCKET),
// Cmdline, PnpCmdline, Pcmcia, External, PlugPlay, Irq, Port (0x hex),
// Manufacturer, Drivername.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "network_records.h"

namespace orvando {

// The register after one step of the reflected IEEE 802.3 table per byte.
std::uint32_t Crc32Update(std::uint32_t crc, const std::uint8_t* bytes, std::size_t length);
// The image's CRC as the databases store it: the register starts at
// 0xFFFFFFFF and is not inverted at the end ("abc" gives 0xCADBBE3D). A file
// that cannot be read (message 113) or is empty gives 0xFFFFFFFF.
bool FileCrc32(std::string_view path, std::uint32_t& crc);

class CDriver : public CDBObject {
 public:
  // From the values saved in the profile.
  explicit CDriver(bool external);
  // The record of the driver database: manufacturer's name, driver's name.
  CDriver(std::string_view manufacturer, std::string_view driverName);
  // The driver of the stored configuration of that name.
  explicit CDriver(std::string_view configurationName);
  // A text names a configuration; without this it would pass for the external flag.
  explicit CDriver(const char* configurationName) : CDriver(std::string_view(configurationName)) {}
  CDriver(const CDriver&) = default;
  CDriver& operator=(const CDriver&) = default;

  // Not PCMCIA, Plug and Play, NDIS; port and IRQ as last saved.
  void ResetFromSettings(bool external);
  bool IsPlugPlay() const;
  std::string GetDriverCommandLine() const;
  // 0: the Plug and Play line, 1: the line for fixed resources. NDIS drivers need none.
  bool HasCommandLine(int fixedResources) const;
  // Copies the image into the folder (ending with "\") under its own name; on success the copy is the image.
  bool CopyImageTo(const std::string& folder);

  void SaveSettings() override;
  // The image and the driver's files of the product's network.ini into the work folder.
  bool WriteFiles(const std::string& productFolder, const std::string& workFolder) override;
  std::string GetSectionName(const char* section) const override;
  bool SaveToIni(CIniFile& ini) override;
  void LoadFromIni(const char* name, const char* section) override;

  int GetIrq() const { return m_Irq; }
  void SetIrq(int irq) { m_Irq = irq; }
  int GetPort() const { return m_Port; }
  void SetPort(int port) { m_Port = port; }
  bool IsExternal() const { return m_bExternal; }
  bool IsNdis() const { return m_bNdis; }
  const std::string& GetManufacturer() const { return m_Manufacturer; }
  const std::string& GetDrivername() const { return m_Drivername; }

  bool m_bPcmcia = false;
  bool m_bExternal = false;
  bool m_bNdis = true;
  bool m_bPlugPlay = true;
  std::string m_Image;
  std::string m_Cmdline;  // may hold two integer directives: IRQ, then I/O address
  std::string m_PnpCmdline;
  std::string m_Manufacturer;
  std::string m_Drivername;
  int m_Irq = 0;   // -1: Plug and Play
  int m_Port = 0;  // -1: Plug and Play

 private:
  bool WriteNdisFiles(CIniFile& network, const std::string& workFolder, const std::string& imageName);
  bool WritePacketFiles(CIniFile& network, const std::string& workFolder, const std::string& imageName);
};

}  // namespace orvando
