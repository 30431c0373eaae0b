#pragma once
// Records of the two ini databases of the network diskettes: a record loads
// from and saves to its database file, keeps its last values in the
// application's profile as the next run's defaults, and writes its files into
// a diskette's work folder. CTCPIPProtocol carries the TCP/IP settings; the
// network card driver record derives from CDBObject as well.
//
// Where the files are, relative to the program folder:
//   kind 1 (driver database)    drivers.net\tcpip\mans.ini [Manufacturers] -> <key>\drivers.ini
//   kind 0, 2 (configurations)  configs.net\configs.ini [Configurations]    -> <key>\netset.ini
// where <key> is the index's first key whose value is the record's name.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ini_file.h"

namespace orvando {

enum : int {
  kStoredConfiguration = 0,  // a configuration of the configuration database
  kDatabaseDriver = 1,       // an entry of the driver database
  kFromSettings = 2,         // made from the values saved in the profile
};

enum : int { kProtocolTcpIp = 0 };

class CDBObject {
 public:
  virtual ~CDBObject() = default;

  virtual void SaveSettings() {}
  virtual bool WriteFiles(const std::string& productFolder, const std::string& workFolder) = 0;
  virtual std::string GetSectionName(const char* section) const = 0;
  // Stores the record in the configuration database under its name; false,
  // with nothing written, when the index does not list that name, or when the
  // record could not be written.
  virtual bool Save(const char* name, const char* section);
  // False when the record could not be written (nothing of it is then stored).
  virtual bool SaveToIni(CIniFile& ini) = 0;
  virtual void LoadFromIni(const char* name, const char* section) = 0;

  // A given name becomes m_Name. The record file of the record's kind.
  std::string GetIniPath(const char* name);
  // The record's file and section; errors are not shown.
  CIniFile OpenIni(const char* name, const char* section);
  // The index key (the record's folder) of m_Name; nullopt when the index does not list it.
  std::optional<std::string> FindRecordKey() const;

  int m_nKind = kFromSettings;
  bool m_bLoadFailed = true;
  std::string m_Name;

 protected:
  CDBObject() = default;
  CDBObject(const CDBObject&) = default;
  CDBObject& operator=(const CDBObject&) = default;
};

class CProtocol : public CDBObject {
 public:
  CProtocol(std::string_view name, int protocolType);
  explicit CProtocol(int protocolType);
  CProtocol(const CProtocol&) = default;
  CProtocol& operator=(const CProtocol&) = default;
  ~CProtocol() override = default;

  virtual void IncrementAddress() {}
  // The decimal digits at the end of the name count up by one ("PC009" gives
  // "PC10"); a name without them gets "1".
  void IncrementComputerName();

  std::string m_szComputerName;
  int m_nProtocolType = kProtocolTcpIp;
};

class CTCPIPProtocol : public CProtocol {
 public:
  // A stored configuration of that name, loaded from the configuration database.
  explicit CTCPIPProtocol(std::string_view configurationName);
  // The values saved in the profile; no mask gives 255.255.255.0, no name the computer's own.
  CTCPIPProtocol();
  CTCPIPProtocol(const CTCPIPProtocol&) = default;
  CTCPIPProtocol& operator=(const CTCPIPProtocol&) = default;
  ~CTCPIPProtocol() override = default;

  void SaveSettings() override;
  // Imnet.ini and wattcp.cfg of the product's network.ini, filled in, into the work folder.
  bool WriteFiles(const std::string& productFolder, const std::string& workFolder) override;
  std::string GetSectionName(const char* section) const override;
  bool SaveToIni(CIniFile& ini) override;
  void LoadFromIni(const char* name, const char* section) override;
  void IncrementAddress() override;

  std::uint32_t m_Ipaddress = 0;  // host byte order; 0: address and mask come from DHCP
  std::uint32_t m_Netmask = 0;    // host byte order
};

// "1.2.3.4" for a host-order address.
std::string DottedAddress(std::uint32_t hostOrder);
// The host-order value of a dotted address.
std::uint32_t ParseAddress(std::string_view text);

// Comparison without regard to case (ASCII letters).
bool EqualsNoCase(std::string_view a, std::string_view b);
// Writes a generated file whole, byte for byte, created or replaced; a failure
// is shown as the file error it is (message 118).
bool WriteGeneratedFile(const std::string& path, std::string_view contents);

// The computer's name as a TCP/IP record takes it: at most 15 characters.
inline constexpr std::size_t kMaxComputerName = 15;
inline constexpr std::uint32_t kDefaultNetmask = 0xFFFFFF00u;

}  // namespace orvando
