// The network files of an imaging diskette made from the product's
// "network.ini" and the templates it names: Imnet.ini and wattcp.cfg filled
// with the TCP/IP settings, config.sys, protocol.ini and autoexec.bat for the
// driver, all written into the work folder.
//
// Input: network.ini, the templates tpl\imnet.ini, tpl\wattcp.cfg,
// ndis\protocol.ini, ndis\config.sys and packet\autoexec.bat, then the
// computer name and the driver's command line (separated by the part
// separator). The low bits of the last byte choose NDIS or packet driver and
// DHCP or a fixed address.

#include "build/driver.h"
#include "build/file_utils.h"
#include "build/network_records.h"
#include "fuzz_support.h"
#include "platform/core/path.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto parts = fuzz::SplitParts(fuzz::AsText(data, size), 8);
  std::uint8_t choice = size ? data[size - 1] : 0;
  auto& machine = fuzz::FuzzMachine::Instance();
  fuzz::InstallQuietBackend();
  machine.Reset();
  machine.Write("ORV/MASTER/network.ini", parts[0]);
  machine.Write("ORV/MASTER/tpl/imnet.ini", parts[1]);
  machine.Write("ORV/MASTER/tpl/wattcp.cfg", parts[2]);
  machine.Write("ORV/MASTER/ndis/protocol.ini", parts[3]);
  machine.Write("ORV/MASTER/ndis/config.sys", parts[4]);
  machine.Write("ORV/MASTER/packet/autoexec.bat", parts[5]);
  machine.Write("ORV/PROG/E100B.DOS", "MZ driver");
  machine.Write("tmp/OVW/1/.keep", "");
  orvando::g_ProgramFolder = "C:\\ORV\\PROG";
  orvando::InitWorkDir();
  platform::SetCurrentDirectory("C:\\ORV\\PROG");

  orvando::CTCPIPProtocol record;
  record.m_szComputerName = std::string(parts[6].substr(0, 64));
  if (choice & 2) {
    record.m_Ipaddress = orvando::ParseAddress("192.168.0.10");
    record.m_Netmask = orvando::ParseAddress("255.255.255.0");
  }
  record.WriteFiles("C:\\ORV\\MASTER", "C:\\tmp\\OVW\\1");
  record.IncrementComputerName();
  record.IncrementAddress();

  orvando::CDriver driver(false);
  driver.m_Image = "C:\\ORV\\PROG\\E100B.DOS";
  driver.m_bNdis = (choice & 1) != 0;
  driver.m_Cmdline = std::string(parts[7].substr(0, 128));
  driver.m_PnpCmdline = driver.m_Cmdline;
  driver.m_Irq = choice >> 4;
  driver.m_Port = 0x300;
  driver.WriteFiles("C:\\ORV\\MASTER", "C:\\tmp\\OVW\\1");
  driver.GetDriverCommandLine();
  return 0;
}
