#pragma once
// The builders of the disk-imaging tool's three diskettes: the standalone
// diskette (type 3), which can carry a CD-ROM driver and, on a second
// diskette, the ZIP/JAZ drive utilities; and the network master and slave
// diskettes (types 4 and 5), which carry a network card driver and the TCP/IP
// settings.
//
// The standalone product's make.ini adds:
//   [jaz]     file lines relative to the ZIP/JAZ folder, for diskette 2
//   [cdr]     file lines relative to the product folder, for diskette 1
//   [dos], [dos.jaz], [dos.cdr], [dos.jaz.cdr]
//             config.sys= and autoexec.bat= templates, chosen by the options

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "builder.h"
#include "driver.h"
#include "network_records.h"

namespace orvando {

class CIMSloneBuilder : public CFloppyBuilder {
 public:
  CIMSloneBuilder();
  ~CIMSloneBuilder() override;

  // Diskette 2 is the ZIP/JAZ diskette (message 318).
  bool PromptDisk(int disk, const std::string& title) override;
  bool PrepareFiles() override;
  // The ZIP/JAZ files copied off their diskette before the build needs the drive.
  bool CopyGuestFiles();

  bool b_zip = false;
  bool b_cdrom = false;
  std::string m_GuestPath;     // the folder of the ZIP/JAZ utilities
  std::string m_CDpath;        // the CD-ROM driver file
  std::string m_GuestWorkDir;  // g_WorkDir + "\Guest"
};

class CIMNetworkBuilder : public CFloppyBuilder {
 public:
  explicit CIMNetworkBuilder(int type);

  // The builder owns what it is given; the previous record goes.
  void SetProtocol(CTCPIPProtocol* protocol);
  // A user's driver image is copied into the work folder; null when that copy
  // failed (the builder holds the driver all the same).
  CDriver* SetDriver(CDriver* driver);
  void ResetNetwork();
  // The rows of the settings page: names, values, and the string id of each
  // name. The current values are first stored as the next run's defaults.
  int GetSettingsList(std::vector<std::string>& names, std::vector<std::string>& values,
                      std::vector<std::uint32_t>& ids);

  void ShowDone(int disk, const std::string& title) override;
  void Finalize() override;
  bool PrepareFiles() override;

  std::unique_ptr<CTCPIPProtocol> m_pProtocol;
  std::unique_ptr<CDriver> m_pDriver;
  bool m_AutoAssign = false;     // the computer name counts up after each build
  bool m_AutoDecrement = false;  // the IP address counts up after each build
  bool m_DHCP = false;
  bool m_bPreconfigured = false;
  std::string m_ConfigName;
};

class CIMMasterBuilder : public CIMNetworkBuilder {
 public:
  explicit CIMMasterBuilder(int type = kProductImagingMaster) : CIMNetworkBuilder(type) {}
};
class CIMSlaveBuilder : public CIMNetworkBuilder {
 public:
  explicit CIMSlaveBuilder(int type = kProductImagingSlave) : CIMNetworkBuilder(type) {}
};

}  // namespace orvando
