/*
 * Follows a network driver from its database record to the start-up files on a diskette. Loading
 * compares the image's CRC with the one stored in drivers.ini and asks the user when they differ;
 * the port, the interrupt and the Plug and Play flag then decide which command line or
 * protocol.ini settings WriteFiles puts into the product's templates. Port and interrupt are also
 * kept in the registry, where later driver objects find them as starting values. Image paths in
 * the records are relative, so loading and writing depend on the program folder being the current
 * directory.
 */
#include "build/driver.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "build/app_profile.h"
#include "build/databases.h"
#include "network_fixture.h"
#include "platform/files.h"
#include "platform/registry.h"

namespace orvando {
namespace {

using namespace platform;
using platform::ui::headless::MessageBoxAnswer;
using testing::kNdisImage;
using testing::kPacketImage;
using testing::NetworkTest;

const std::string kAcme = "Acme Networks";
const std::string kAcmeNdis = "Acme 100 NDIS";
const std::string kAcmePacket = "Acme Packet";
// The host-side view of the folder that the records call drivers.net\tcpip\ACME, below the program
// folder C:\ORV\PROG.
const std::string kAcmeFolder = "c/ORV/PROG/drivers.net/tcpip/ACME/";

// The message is compared word for word, and the image appears in it with the relative path from
// the record, not as a full path.
std::string BadCrc(const std::string& image) {
  return "Image file \"" + image +
         "\" has bad CRC. It may be caused by a virus or you changed the file yourself.\n\nWould you like to continue?";
}
// The second question, which is asked only after the user chose to go on with a damaged image.
std::string StoreCrc(const std::string& image) {
  return "Would you like to store CRC of image file \"" + image + "\" in the driver database?";
}

class Drivers : public NetworkTest {
 protected:
  void SetUp() override {
    NetworkTest::SetUp();
    // WriteFiles gets this folder as its target, so it is made before any driver is written.
    std::filesystem::create_directories(Host("c/tmp/work"));
  }
  // Gives no value when the key or the entry is missing, so a test can tell a setting that was
  // never saved from a stored zero.
  std::optional<DWORD> StoredDword(const char* name) {
    HKEY key = 0;
    std::string path = ProfileKey() + "\\" + ClassSection("CDriver");
    if (RegOpenKeyEx(HKEY_CURRENT_USER, path, KEY_READ, &key) != ERROR_SUCCESS) return std::nullopt;
    DWORD value = 0;
    LSTATUS status = RegQueryDword(key, name, value);
    // Closed before the status is looked at, so the key is released on the failure path too.
    RegCloseKey(key);
    if (status != ERROR_SUCCESS) return std::nullopt;
    return value;
  }
  // A database driver, loaded while the program folder is current (as the database does it).
  CDriver Load(const std::string& name) { return CDriver(kAcme, name); }
  // The driver written for the MASTER product into C:\tmp\work.
  bool Write(CDriver& driver) { return driver.WriteFiles("C:\\ORV\\MASTER", "C:\\tmp\\work"); }
};

TEST_F(Drivers, CrcOfImages) {
  const std::uint8_t abc[] = {'a', 'b', 'c'};
  // These are raw register values without the final inversion of the usual CRC-32. The common
  // result for abc is 0x352441C2, and its complement is 0xCADBBE3D.
  EXPECT_EQ(Crc32Update(0xFFFFFFFFu, abc, 3), 0xCADBBE3Du);
  // With no bytes the register comes back unchanged, which is also why an empty file yields the
  // starting value.
  EXPECT_EQ(Crc32Update(0xFFFFFFFFu, abc, 0), 0xFFFFFFFFu);
  // In pieces as in one go.
  EXPECT_EQ(Crc32Update(Crc32Update(0xFFFFFFFFu, abc, 1), abc + 1, 2), 0xCADBBE3Du);

  WriteHost("c/ORV/PROG/abc.dos", "abc");
  std::uint32_t crc = 0;
  EXPECT_TRUE(FileCrc32("abc.dos", crc));
  EXPECT_EQ(crc, 0xCADBBE3Du);
  // A long input with one differing byte in it, checked against a CRC that the test helpers
  // compute separately.
  std::string big(100000, 'x');
  big[5000] = 'y';
  WriteHost("c/ORV/PROG/big.dos", big);
  EXPECT_TRUE(FileCrc32("big.dos", crc));
  EXPECT_EQ(crc, testing::BitwiseCrc(big));

  // Empty and missing files give the starting register; only the missing one is an error.
  WriteHost("c/ORV/PROG/empty.dos", "");
  EXPECT_TRUE(FileCrc32("empty.dos", crc));
  EXPECT_EQ(crc, 0xFFFFFFFFu);
  host_.ExpectMessageBox([](const ui::MessageBoxRequest& r) {
    EXPECT_EQ(r.text.rfind("An error occured while reading the file\n\nnone.dos\n", 0), 0u) << r.text;
    return ui::IDOK;
  });
  // Cleared first, because the empty file before it left the very value that the missing file is
  // expected to give.
  crc = 0;
  // The result is true even though the file is missing. The failure shows in the message box and
  // in the untouched starting register, so the return value does not tell the two cases apart.
  EXPECT_TRUE(FileCrc32("none.dos", crc));
  EXPECT_EQ(crc, 0xFFFFFFFFu);
  EXPECT_EQ(host_.Verify(), "");

  // The stored form is the signed decimal number.
  CIniFile ini(".\\crc.ini", "Driver", false);
  // 0xCADBBE3D is 3403398717 unsigned, and less 4294967296 that gives -891568579. Casting back on
  // reading restores the same 32 bits.
  ASSERT_TRUE(ini.WriteInt(static_cast<std::int32_t>(0xCADBBE3Du), "ImageCRC"));
  EXPECT_EQ(ini.GetString("ImageCRC"), "-891568579");
  EXPECT_EQ(static_cast<std::uint32_t>(ini.GetInt("ImageCRC")), 0xCADBBE3Du);
}

TEST_F(Drivers, DatabaseDriversLoadWhenTheirImageMatches) {
  CDriver ndis = Load(kAcmeNdis);
  EXPECT_FALSE(ndis.m_bLoadFailed);
  EXPECT_EQ(ndis.m_nKind, kDatabaseDriver);
  EXPECT_EQ(ndis.m_Name, kAcme);
  EXPECT_EQ(ndis.GetManufacturer(), kAcme);
  EXPECT_EQ(ndis.GetDrivername(), kAcmeNdis);
  EXPECT_EQ(ndis.GetSectionName(nullptr), kAcmeNdis);
  // The path leads from the program folder to the image and is not absolute, so it can be opened
  // only while that folder is current.
  EXPECT_EQ(ndis.m_Image, "drivers.net\\tcpip\\ACME\\E100B.DOS");
  EXPECT_TRUE(ndis.IsNdis());
  EXPECT_FALSE(ndis.m_bPcmcia);
  EXPECT_FALSE(ndis.IsExternal());
  EXPECT_TRUE(ndis.IsPlugPlay());

  CDriver packet = Load(kAcmePacket);
  EXPECT_FALSE(packet.m_bLoadFailed);
  EXPECT_FALSE(packet.IsNdis());
  EXPECT_TRUE(packet.m_bPcmcia);
  // The line is kept as a template. The interrupt and the port are put in when the files are
  // written.
  EXPECT_EQ(packet.m_Cmdline, "0x60 %d 0x%x");
  EXPECT_EQ(packet.m_PnpCmdline, "0x60 pnp");

  // Any case of NDIS is NDIS; an empty Plug and Play line is one blank.
  CDriver nova("Nova Cards", "Nova PnP");
  EXPECT_FALSE(nova.m_bLoadFailed);
  EXPECT_TRUE(nova.IsNdis());
  WriteHost(kAcmeFolder + "drivers.ini",
            "[Bare]\r\nImage=ACMEPKT.COM\r\nImageCRC=" + testing::StoredCrc(kPacketImage) + "\r\nDrivertype=\r\n");
  CDriver bare = Load("Bare");
  // An entry that is present but empty counts as a packet driver, although an object whose type
  // was never read reports NDIS.
  EXPECT_FALSE(bare.IsNdis());
  EXPECT_EQ(bare.m_PnpCmdline, " ");
  EXPECT_EQ(bare.m_Cmdline, "");
  EXPECT_EQ(host_.Verify(), "");
}

TEST_F(Drivers, ADamagedImageAsksTheUser) {
  const std::string image = "drivers.net\\tcpip\\ACME\\ACMEPKT.COM";
  // Kept to prove later that declining to store the CRC leaves the database file exactly as it
  // was.
  const std::string original = ReadHost(kAcmeFolder + "drivers.ini");
  WriteHost(kAcmeFolder + "ACMEPKT.COM", kPacketImage + "virus");

  // No: the load stops before the type and the command lines.
  host_.ExpectMessageBox(MessageBoxAnswer{.text = BadCrc(image),
                                          .answer = ui::IDNO,
                                          .caption = "Orvando",
                                          .buttons = ui::MB_YESNO,
                                          .icon = ui::MB_ICONEXCLAMATION});
  CDriver refused = Load(kAcmePacket);
  EXPECT_EQ(host_.Verify(), "");
  EXPECT_TRUE(refused.m_bLoadFailed);
  EXPECT_TRUE(refused.IsNdis());  // still the default
  EXPECT_EQ(refused.m_Cmdline, "");
  EXPECT_FALSE(refused.m_bPcmcia);

  // Yes, and No to storing: loaded, the database unchanged.
  host_.ExpectMessageBox(MessageBoxAnswer{.text = BadCrc(image), .answer = ui::IDYES});
  host_.ExpectMessageBox(MessageBoxAnswer{.text = StoreCrc(image),
                                          .answer = ui::IDNO,
                                          .buttons = ui::MB_YESNO,
                                          .icon = ui::MB_ICONQUESTION});
  CDriver used = Load(kAcmePacket);
  EXPECT_EQ(host_.Verify(), "");
  EXPECT_FALSE(used.m_bLoadFailed);
  EXPECT_EQ(used.m_Cmdline, "0x60 %d 0x%x");
  EXPECT_EQ(ReadHost(kAcmeFolder + "drivers.ini"), original);

  // Yes and Yes: the new CRC is stored in the record, and the next load asks nothing.
  host_.ExpectMessageBox(MessageBoxAnswer{.text = BadCrc(image), .answer = ui::IDYES});
  host_.ExpectMessageBox(MessageBoxAnswer{.text = StoreCrc(image), .answer = ui::IDYES});
  // The returned driver is dropped, since what counts here is the CRC this load writes to the
  // database.
  Load(kAcmePacket);
  EXPECT_EQ(host_.Verify(), "");
  CIniFile record("drivers.net\\tcpip\\ACME\\drivers.ini", kAcmePacket.c_str(), false);
  EXPECT_EQ(record.GetString("ImageCRC"), testing::StoredCrc(kPacketImage + "virus"));
  // The other driver in the same file keeps its CRC, so storing touches one section only.
  EXPECT_EQ(CIniFile(record.File(), kAcmeNdis.c_str(), false).GetString("ImageCRC"), testing::StoredCrc(kNdisImage));
  EXPECT_FALSE(Load(kAcmePacket).m_bLoadFailed);
  EXPECT_EQ(host_.Verify(), "");

  // A missing image cannot be read (113) and then does not match either.
  std::filesystem::remove(Host(kAcmeFolder + "E100B.DOS"));
  host_.ExpectMessageBox([](const ui::MessageBoxRequest& r) {
    EXPECT_NE(r.text.find("E100B.DOS"), std::string::npos);
    return ui::IDOK;
  });
  // A file that cannot be read leaves the CRC at its starting value 0xFFFFFFFF, which differs from
  // the stored one. The usual question therefore follows the read error.
  host_.ExpectMessageBox(MessageBoxAnswer{.text = BadCrc("drivers.net\\tcpip\\ACME\\E100B.DOS"), .answer = ui::IDNO});
  EXPECT_TRUE(Load(kAcmeNdis).m_bLoadFailed);
  EXPECT_EQ(host_.Verify(), "");
}

TEST_F(Drivers, PlugAndPlayAndCommandLines) {
  CDriver d(false);
  d.m_bNdis = false;
  d.m_Cmdline = "fixed";
  d.m_PnpCmdline = "";
  struct Case {
    bool plugPlay;
    int port, irq;
    bool isPnp;
    const char* line;
  };
  // A driver counts as Plug and Play when its flag is set or when the port or the interrupt is -1.
  // The fixed line is used only if both numbers are known and the flag is off.
  const Case cases[] = {{true, 0x300, 10, true, ""},
                        {false, 0x300, 10, false, "fixed"},
                        {false, -1, 10, true, ""},
                        {false, 0x300, -1, true, ""}};
  for (const auto& c : cases) {
    d.m_bPlugPlay = c.plugPlay;
    d.SetPort(c.port);
    d.SetIrq(c.irq);
    EXPECT_EQ(d.IsPlugPlay(), c.isPnp) << c.port << " " << c.irq;
    EXPECT_EQ(d.GetDriverCommandLine(), c.line);
  }
  // The argument chooses the line to test, 0 for Plug and Play and 1 for fixed resources, whatever
  // mode the driver is in at the moment.
  EXPECT_FALSE(d.HasCommandLine(0));
  EXPECT_TRUE(d.HasCommandLine(1));
  d.m_PnpCmdline = "pnp";
  d.m_Cmdline = "";
  EXPECT_TRUE(d.HasCommandLine(0));
  EXPECT_FALSE(d.HasCommandLine(1));
  // An NDIS driver takes its settings from protocol.ini, so it passes for both modes even with an
  // empty line.
  d.m_bNdis = true;
  EXPECT_TRUE(d.HasCommandLine(0));
  EXPECT_TRUE(d.HasCommandLine(1));
}

TEST_F(Drivers, RegistrySettingsRoundTrip) {
  {
    CDriver fresh(true);
    EXPECT_EQ(fresh.m_nKind, kFromSettings);
    // Nothing is in the registry yet, so port and interrupt fall back to 0 and not to the -1 that
    // would mean unknown.
    EXPECT_EQ(fresh.GetPort(), 0);
    EXPECT_EQ(fresh.GetIrq(), 0);
    EXPECT_TRUE(fresh.IsExternal());
    EXPECT_TRUE(fresh.IsNdis());
    EXPECT_TRUE(fresh.m_bPlugPlay);
    EXPECT_FALSE(fresh.m_bPcmcia);
    // Plug and Play keeps nothing.
    fresh.SaveSettings();
    EXPECT_FALSE(StoredDword("PortAddress"));
    // The flag must be off before saving, otherwise the numbers set below would not be stored.
    fresh.m_bPlugPlay = false;
    fresh.SetPort(0x340);
    fresh.SetIrq(11);
    fresh.SaveSettings();
  }
  EXPECT_EQ(StoredDword("PortAddress"), 0x340u);
  EXPECT_EQ(StoredDword("Irq"), 11u);
  CDriver next(false);
  EXPECT_EQ(next.GetPort(), 0x340);
  EXPECT_EQ(next.GetIrq(), 11);
  EXPECT_FALSE(next.IsExternal());

  // A stored configuration's values are not the user's last choice.
  CDriver stored(false);
  // The kind alone makes the difference: saving 0x220 from such an object leaves the 0x340 of the
  // earlier one in the registry.
  stored.m_nKind = kStoredConfiguration;
  stored.m_bPlugPlay = false;
  stored.SetPort(0x220);
  stored.SetIrq(5);
  stored.SaveSettings();
  EXPECT_EQ(StoredDword("PortAddress"), 0x340u);
  // Database drivers start from the last values too.
  EXPECT_EQ(Load(kAcmeNdis).GetPort(), 0x340);
  EXPECT_EQ(host_.Verify(), "");
}

TEST_F(Drivers, NdisFilesForFixedResources) {
  CDriver d = Load(kAcmeNdis);
  // Loaded drivers start as Plug and Play, so without this the port and interrupt would not reach
  // protocol.ini.
  d.m_bPlugPlay = false;
  d.SetPort(0x300);
  d.SetIrq(10);
  EXPECT_TRUE(Write(d));
  EXPECT_EQ(host_.Verify(), "");
  // Writing must leave the current directory alone, since the relative image path is needed again
  // afterwards.
  EXPECT_EQ(GetCurrentDirectory(), "C:\\ORV\\PROG");
  EXPECT_EQ(Work("E100B.DOS"), kNdisImage);
  EXPECT_EQ(d.m_Image, "drivers.net\\tcpip\\ACME\\E100B.DOS");  // the record keeps its own image
  // The driver is named without its folder, because the image is copied right beside config.sys.
  EXPECT_EQ(Work("config.sys"), "DEVICE=PROTMAN.DOS /I:A:\\\r\nDEVICE=E100B.DOS\r\nLASTDRIVE=Z\r\n");
  // The port is written in hexadecimal and the interrupt in decimal, the latter under both IRQ and
  // INTERRUPT.
  EXPECT_EQ(Work("protocol.ini"),
            "[PROTMAN]\r\nDRIVERNAME=PROTMAN$\r\n\r\n[THEDRIVER]\r\nDRIVERNAME=E100B$\r\nIOADDRESS=0x300\r\nIRQ=10\r\n"
            "INTERRUPT=10\r\n\r\n[TCPIP]\r\nBINDINGS=THEDRIVER\r\n");
  EXPECT_EQ(Work("NET.EXE"), ReadHost("c/ORV/MASTER/ndis/net.exe"));
  EXPECT_EQ(Work("PROTMAN.DOS"), ReadHost("c/ORV/MASTER/ndis/protman.dos"));
}

TEST_F(Drivers, NdisFilesForPlugAndPlay) {
  CDriver d = Load(kAcmeNdis);
  // Without fixed resources the driver's section holds just its name, with no address or interrupt
  // lines.
  EXPECT_TRUE(Write(d));
  EXPECT_EQ(host_.Verify(), "");
  EXPECT_EQ(
      Work("protocol.ini"),
      "[PROTMAN]\r\nDRIVERNAME=PROTMAN$\r\n\r\n[THEDRIVER]\r\ndrivername=E100B$\r\n\r\n[TCPIP]\r\nBINDINGS=THEDRIVER\r\n");

  // A template's stray directive is printed as it stands; a missing protocol.ini template makes none.
  WriteHost("c/ORV/MASTER/ndis/config.sys", "DEVICE=%s %s %n %d\r\n");
  std::filesystem::remove(Host("c/ORV/MASTER/ndis/protocol.ini"));
  // The first write left a protocol.ini here. It has to go, or the check at the end would find the
  // old file.
  std::filesystem::remove(Host("c/tmp/work/protocol.ini"));
  host_.ExpectMessageBox([](const ui::MessageBoxRequest& r) {
    EXPECT_NE(r.text.find("protocol.ini"), std::string::npos) << r.text;
    return ui::IDOK;
  });
  EXPECT_FALSE(Write(d));
  EXPECT_EQ(host_.Verify(), "");
  // The image name fills the first directive. The others have no value and stay as text, and
  // config.sys is written although the call as a whole fails.
  EXPECT_EQ(Work("config.sys"), "DEVICE=E100B.DOS %s %n %d\r\n");
  EXPECT_FALSE(FileExists("C:\\tmp\\work\\protocol.ini"));
}

TEST_F(Drivers, PacketDriverAutoexec) {
  const std::string tail = ReadHost("c/ORV/MASTER/packet/autoexec.bat");
  // The generated block goes in front of the product's own autoexec.bat, with two blanks between
  // image and command line.
  auto expected = [&](const std::string& image, const std::string& line) {
    return "@echo off\r\nREM ========== BEGIN OVW ========\r\nSET LoadPacketDriver=" + image + "  " + line +
           "\r\nREM ========== END OVW   ========\r\n@echo on\r\n" + tail;
  };
  CDriver d = Load(kAcmePacket);
  d.m_bPlugPlay = false;
  d.SetIrq(10);
  d.SetPort(0x300);
  EXPECT_TRUE(Write(d));
  // The interrupt comes before the port: with 10 and 0x300 the template 0x60 %d 0x%x becomes 0x60
  // 10 0x300.
  EXPECT_EQ(Work("autoexec.bat"), expected("ACMEPKT.COM", "0x60 10 0x300"));
  EXPECT_EQ(Work("ACMEPKT.COM"), kPacketImage);
  EXPECT_EQ(Work("WATTCP.EXE"), ReadHost("c/ORV/MASTER/packet/wattcp.exe"));
  EXPECT_FALSE(FileExists("C:\\tmp\\work\\protocol.ini"));

  d.m_bPlugPlay = true;
  EXPECT_TRUE(Write(d));
  // The second write starts from the product's template again, so the file holds one block and not
  // two.
  EXPECT_EQ(Work("autoexec.bat"), expected("ACMEPKT.COM", "0x60 pnp"));

  // A line from the database with more directives than numbers: the extra ones stay as they are.
  d.m_bPlugPlay = false;
  d.m_Cmdline = "%d %x %s %n";
  EXPECT_TRUE(Write(d));
  EXPECT_EQ(Work("autoexec.bat"), expected("ACMEPKT.COM", "10 300 %s %n"));

  // The user's line is used unchanged.
  WriteHost("c/user/MYPKT.COM", "user's packet driver");
  CDriver user(true);
  user.m_bNdis = false;
  user.m_bPlugPlay = false;
  user.m_Image = "C:\\user\\MYPKT.COM";
  // Both lines are set alike, so the result does not depend on the mode, and the %d shows that a
  // user's text is not treated as a template.
  user.m_Cmdline = user.m_PnpCmdline = "0x61 -i %d";
  EXPECT_TRUE(Write(user));
  EXPECT_EQ(Work("autoexec.bat"), expected("MYPKT.COM", "0x61 -i %d"));
  EXPECT_EQ(Work("MYPKT.COM"), "user's packet driver");
  EXPECT_EQ(host_.Verify(), "");
}

TEST_F(Drivers, ImagesCopiedUnderTheirOwnName) {
  WriteHost("c/user/MYNDIS.DOS", "user's driver");
  CDriver user(true);
  user.m_Image = "C:\\user\\MYNDIS.DOS";
  EXPECT_TRUE(user.CopyImageTo("C:\\tmp\\work\\"));
  // After a successful copy the driver points at the new file, so later steps work with the copy.
  EXPECT_EQ(user.m_Image, "C:\\tmp\\work\\MYNDIS.DOS");
  EXPECT_EQ(Work("MYNDIS.DOS"), "user's driver");
  // Copied onto itself, the image stays whole.
  EXPECT_TRUE(user.CopyImageTo("C:\\tmp\\work\\"));
  // Source and target were the same file in that second call, so emptying the target before
  // reading would have destroyed the image.
  EXPECT_EQ(Work("MYNDIS.DOS"), "user's driver");
  // A failed copy keeps the old path.
  user.m_Image = "C:\\user\\GONE.DOS";
  host_.ExpectMessageBox([](const ui::MessageBoxRequest& r) {
    EXPECT_NE(r.text.find("GONE.DOS"), std::string::npos);
    return ui::IDOK;
  });
  EXPECT_FALSE(user.CopyImageTo("C:\\tmp\\work\\"));
  EXPECT_EQ(user.m_Image, "C:\\user\\GONE.DOS");
  EXPECT_EQ(host_.Verify(), "");
}

}  // namespace
}  // namespace orvando
