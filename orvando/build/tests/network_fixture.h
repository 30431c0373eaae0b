#pragma once
// A driver database and the network product folders made for a test, beside
// the program folder C:\ORV\PROG:
//   PROG\drivers.net\tcpip\mans.ini     ACME = "Acme Networks", NOVA = "Nova Cards"
//   PROG\drivers.net\tcpip\ACME\        an NDIS and a packet driver, both with their CRC
//   PROG\drivers.net\tcpip\NOVA\        an NDIS driver
//   ..\MASTER, ..\SLAVE                 make.ini, boot.sec, network.ini and its templates
// The driver images are a few bytes of our own.

#include <cstdint>
#include <string>

#include "build/file_utils.h"
#include "orvando_fixture.h"
#include "platform/files.h"

namespace orvando::testing {

// The databases' CRC, bit by bit (the code under test uses a table).
inline std::uint32_t BitwiseCrc(const std::string& bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char b : bytes) {
    crc ^= b;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return crc;
}
inline std::string StoredCrc(const std::string& bytes) {
  return std::to_string(static_cast<std::int32_t>(BitwiseCrc(bytes)));
}

inline const std::string kNdisImage = "MZ fake NDIS driver E100B\r\n";
inline const std::string kPacketImage = "MZ fake packet driver\r\n";
inline const std::string kNovaImage = "MZ fake Nova driver\r\n";

inline const std::string kProtocolTemplate =
    "[PROTMAN]\r\nDRIVERNAME=PROTMAN$\r\n\r\n[THEDRIVER]\r\nDRIVERNAME=XXXX$\r\nIOADDRESS=0x0\r\nIRQ=0\r\n"
    "INTERRUPT=0\r\n\r\n[TCPIP]\r\nBINDINGS=THEDRIVER\r\n";

// Base: the fixture the network files are added to (the wizard's for page tests).
template <class Base = OrvandoTest>
class NetworkTestOn : public Base {
 protected:
  using Base::ReadHost;
  using Base::WriteHost;
  void SetUp() override {
    Base::SetUp();
    g_ProgramFolder = "C:\\ORV\\PROG";
    InitWorkDir();
    WriteDriverDatabase();
    for (const char* product : {"MASTER", "SLAVE"}) WriteNetworkProduct(product);
  }
  void TearDown() override {
    g_ProgramFolder.clear();
    Base::TearDown();
  }
  void WriteDriverDatabase() {
    const std::string base = "c/ORV/PROG/drivers.net/tcpip/";
    WriteHost(base + "mans.ini", "[Manufacturers]\r\nACME=Acme Networks\r\nNOVA=Nova Cards\r\n");
    WriteHost(base + "ACME/E100B.DOS", kNdisImage);
    WriteHost(base + "ACME/ACMEPKT.COM", kPacketImage);
    WriteHost(base + "ACME/drivers.ini",
              "[Acme 100 NDIS]\r\nImage=E100B.DOS\r\nImageCRC=" + StoredCrc(kNdisImage) +
                  "\r\nDrivertype=NDIS\r\nPcmcia=N\r\n"
                  "[Acme Packet]\r\nImage=ACMEPKT.COM\r\nImageCRC=" +
                  StoredCrc(kPacketImage) +
                  "\r\nDrivertype=packet\r\nCmdline=0x60 %d 0x%x\r\nPnpCmdline=0x60 pnp\r\nPcmcia=Y\r\n");
    WriteHost(base + "NOVA/NOVA.DOS", kNovaImage);
    WriteHost(base + "NOVA/drivers.ini",
              "[Nova PnP]\r\nImage=NOVA.DOS\r\nImageCRC=" + StoredCrc(kNovaImage) + "\r\nDrivertype=ndis\r\n");
  }
  void WriteNetworkProduct(const std::string& product) {
    const std::string base = "c/ORV/" + product + "/";
    WriteHost(base + "make.ini",
              "[file]\r\nbase\r\n[base]\r\nIMAGORA.EXE=imagora.exe\r\n"
              "[format.1]\r\nsystem=N\r\nboot=Y\r\nfull=N\r\nlabel=" +
                  product + "\r\n[verify.1]\r\nIMAGORA.EXE\r\n");
    WriteHost(base + "imagora.exe", Pattern(30000, 11));
    std::vector<std::uint8_t> boot = Pattern(512, 12);
    boot[510] = 0x55;
    boot[511] = 0xAA;
    WriteHost(base + "boot.sec", boot);
    WriteHost(base + "network.ini",
              "[protocol]\r\nImnet.ini=tpl\\imnet.ini\r\nwattcp.cfg=tpl\\wattcp.cfg\r\n"
              "[NDIS]\r\nconfig.sys=ndis\\config.sys\r\nprotocol.ini=ndis\\protocol.ini\r\nfiles=ndisfiles\r\n"
              "[ndisfiles]\r\nNET.EXE=ndis\\net.exe\r\nPROTMAN.DOS=ndis\\protman.dos\r\n"
              "[packet]\r\nfiles=packetfiles\r\nautoexec.bat=packet\\autoexec.bat\r\n"
              "[packetfiles]\r\nWATTCP.EXE=packet\\wattcp.exe\r\n");
    WriteHost(base + "tpl/imnet.ini", "[HOST_INFO]\r\nHOSTNAME=none\r\n");
    WriteHost(base + "tpl/wattcp.cfg", "hostname=%s\nmy_ip=%s\nnetmask=%s\n");
    WriteHost(base + "ndis/config.sys", "DEVICE=PROTMAN.DOS /I:A:\\\r\nDEVICE=%s\r\nLASTDRIVE=Z\r\n");
    WriteHost(base + "ndis/protocol.ini", kProtocolTemplate);
    WriteHost(base + "ndis/net.exe", Pattern(2000, 13));
    WriteHost(base + "ndis/protman.dos", Pattern(700, 14));
    WriteHost(base + "packet/autoexec.bat",
              "IF \"%LoadPacketDriver%\"==\"\" GOTO END\r\n%LoadPacketDriver%\r\n:END\r\n");
    WriteHost(base + "packet/wattcp.exe", Pattern(900, 15));
  }
  std::string Work(const std::string& name) const { return ReadHost("c/tmp/work/" + name); }
};
using NetworkTest = NetworkTestOn<>;

}  // namespace orvando::testing
