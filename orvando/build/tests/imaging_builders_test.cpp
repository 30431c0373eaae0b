/*
 * Builds diskettes with the three imaging builders, standalone, master and slave, on a simulated
 * machine and reads the resulting images back with external FAT tools. A typical test makes an
 * empty a.img, fills in the builder's options or its protocol and driver records, queues the
 * expected dialogue and calls Build(). The dialogue has to be queued before Build(), because the
 * boxes are answered while it runs. The image is then checked for its files, label and generated
 * text, and the builder for what it keeps for the next diskette. The remaining tests look at
 * single steps: creation by type, copying of guest files and user drivers, and the list of
 * settings.
 */
#include "build/imaging_builders.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <memory>

#include "build/app_profile.h"
#include "build/builder_factory.h"
#include "build/databases.h"
#include "network_fixture.h"
#include "platform/files.h"

namespace orvando {
namespace {

using namespace platform;
using platform::ui::headless::MessageBoxAnswer;
using platform::ui::headless::User;
using testing::NetworkTest;
using testing::Pattern;

constexpr const char* kTitle = "Imagora";
const std::string kPcmcia =
    "Your network card is PCMCIA card. \nTo use your network card from this diskette you should copy appropriate PCMCIA "
    "socket driver to the diskette and properly configure it in CONFIG.SYS and AUTOEXEC.BAT.\n\nFor details on how to "
    "configure PCMCIA socket driver consult your PCMCIA socket or notebook manufacturer manual.\n";

// Beside the network products of the fixture:
//   ..\IM        the standalone product with its [jaz], [cdr] and [dos...] sections
//   C:\guest     the ZIP/JAZ utilities
//   C:\cdrom     a CD-ROM driver
class ImagingBuilders : public NetworkTest {
 protected:
  void SetUp() override {
    // The base class goes first because it prepares the simulated machine that the product files
    // are then written to.
    NetworkTest::SetUp();
    WriteStandaloneProduct();
  }
  void TearDown() override {
    // The current builder is a static pointer that outlives a test. It is deleted while the
    // machine still exists and then cleared, so that the next test does not start with a dangling
    // pointer.
    delete CFloppyBuilder::Object;
    CFloppyBuilder::Object = nullptr;
    NetworkTest::TearDown();
  }
  void WriteStandaloneProduct() {
    // A line is either target=source or a bare name that serves as both. The [dos...] sections
    // hold one pair of start files for each combination of the two options, while [format.N] and
    // [verify.N] belong to diskette N.
    WriteHost("c/ORV/IM/make.ini",
              "[file]\r\nbase\r\n[base]\r\nIMAGORA.EXE=imagora.exe\r\n[jaz]\r\nGUEST.EXE\r\nGUEST.INI\r\n"
              "[cdr]\r\nMSCDEX.EXE=cd\\mscdex.exe\r\n"
              "[dos]\r\nconfig.sys=dos\\config.sys\r\nautoexec.bat=dos\\autoexec.bat\r\n"
              "[dos.jaz]\r\nconfig.sys=jaz\\config.sys\r\nautoexec.bat=jaz\\autoexec.bat\r\n"
              "[dos.cdr]\r\nconfig.sys=cdr\\config.sys\r\nautoexec.bat=cdr\\autoexec.bat\r\n"
              "[dos.jaz.cdr]\r\nconfig.sys=jazcdr\\config.sys\r\nautoexec.bat=jazcdr\\autoexec.bat\r\n"
              "[format.1]\r\nsystem=N\r\nboot=Y\r\nlabel=IMAGORA\r\n[format.2]\r\nlabel=ZIPJAZ\r\n"
              "[verify.1]\r\nIMAGORA.EXE\r\n[verify.2]\r\nGUEST.EXE\r\n");
    WriteHost("c/ORV/IM/imagora.exe", Pattern(50000, 21));
    std::vector<std::uint8_t> boot = Pattern(512, 22);
    // The last two bytes of a boot sector must be 55 AA to mark it as bootable; the pattern alone
    // would not provide them.
    boot[510] = 0x55;
    boot[511] = 0xAA;
    WriteHost("c/ORV/IM/boot.sec", boot);
    WriteHost("c/ORV/IM/cd/mscdex.exe", Pattern(3000, 23));
    // The start files name the folder they came from, so a test can tell from the diskette which
    // section was chosen. The %s in config.sys is the place for the CD-ROM driver's file name.
    for (const char* set : {"dos", "jaz", "cdr", "jazcdr"}) {
      std::string s(set);
      WriteHost("c/ORV/IM/" + s + "/autoexec.bat", "REM autoexec of " + s + "\r\nimagora\r\n");
      WriteHost("c/ORV/IM/" + s + "/config.sys", "REM config of " + s + " DEVICE=%s\r\nFILES=30\r\n");
    }
    WriteHost("c/guest/GUEST.EXE", Pattern(4000, 24));
    WriteHost("c/guest/GUEST.INI", "[guest]\r\n");
    WriteHost("c/cdrom/OAKCDROM.SYS", Pattern(1200, 25));
  }
  // Queues the box that asks for a diskette. Boxes are matched in the order they are queued, so
  // the calls to these helpers must follow the order of the build.
  void ExpectPrompt(const std::string& title = kTitle) {
    host_.ExpectMessageBox(MessageBoxAnswer{.text = "Insert diskette for '" + title + "'.\nPress OK to continue...",
                                            .buttons = ui::MB_OKCANCEL});
  }
  void ExpectCopy() { dialogs_.ExpectCopy(); }
  std::string Done(const std::string& label, const std::string& title = kTitle) {
    return "Orvando has successfully built the diskette for " + title +
           ".\n\nRemove the disk from the drive and label it '" + label + "'.";
  }
  void ExpectDone(const std::string& label, const std::string& title = kTitle) {
    host_.ExpectMessageBox(MessageBoxAnswer{.text = Done(label, title), .buttons = ui::MB_OK});
  }
  // The whole dialogue of a one-diskette build: prompt, copy, done.
  void ExpectOneDiskette() {
    ExpectPrompt();
    ExpectCopy();
    ExpectDone("Imagora bootable disk");
  }
  std::string Listing(const std::string& image) { return Mtools("mdir", image, "-a ::/").output; }
  // Returns the file's text as mtype prints it from the root of the image, so line ends can be
  // compared exactly.
  std::string OnDiskette(const std::string& image, const std::string& name) {
    return Mtools("mtype", image, "::/" + name).output;
  }
  // The names as mdir shows them, in any case (the generated files have lower-case names).
  ::testing::AssertionResult Lists(const std::string& image, std::initializer_list<const char*> names) {
    // mdir pads a name to eight characters and puts a space before the extension, so callers write
    // "IMAGORA  EXE" for IMAGORA.EXE. Both sides are converted to upper case, which also lets the
    // volume label line be searched for.
    std::string listing = Listing(image), upper = listing;
    // toupper is undefined for negative values, and a plain char above 127 may be negative, hence
    // the cast through unsigned char.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const char* name : names) {
      std::string wanted(name);
      for (char& c : wanted) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (upper.find(wanted) == std::string::npos)
        return ::testing::AssertionFailure() << name << " missing:\n" << listing;
    }
    return ::testing::AssertionSuccess();
  }
  // The settings of a builder whose records come from the database.
  CTCPIPProtocol* Protocol(const std::string& name, const char* address) {
    auto* p = new CTCPIPProtocol();
    p->m_szComputerName = name;
    p->m_Ipaddress = ParseAddress(address);
    p->m_Netmask = ParseAddress("255.255.255.0");
    return p;
  }
  CDriver* DatabaseDriver(const char* manufacturer, const char* name) {
    // The database object is a temporary that is gone when this returns, so the driver has to be
    // usable without it.
    return CDriverDatabase().CreateDriver(manufacturer, name);
  }
};

TEST_F(ImagingBuilders, CreatedByType) {
  const struct {
    int type;
    const char* folder;
  } rows[] = {{kProductImagingStandalone, "..\\IM"},
              {kProductImagingMaster, "..\\MASTER"},
              {kProductImagingSlave, "..\\SLAVE"}};
  for (const auto& row : rows) {
    std::unique_ptr<CFloppyBuilder> builder(CreateBuilder(row.type));
    ASSERT_TRUE(builder) << row.type;
    EXPECT_EQ(builder->m_nType, row.type);
    EXPECT_EQ(CFloppyBuilder::GetProductFolder(row.type), row.folder);
  }
  // One base-class pointer holds the three builders in turn. A dynamic_cast to the concrete class
  // gives null for any unrelated class, so it proves which one the factory made.
  std::unique_ptr<CFloppyBuilder> standalone(CreateBuilder(kProductImagingStandalone));
  EXPECT_NE(dynamic_cast<CIMSloneBuilder*>(standalone.get()), nullptr);
  standalone.reset(CreateBuilder(kProductImagingMaster));
  EXPECT_NE(dynamic_cast<CIMMasterBuilder*>(standalone.get()), nullptr);
  standalone.reset(CreateBuilder(kProductImagingSlave));
  auto* slave = dynamic_cast<CIMSlaveBuilder*>(standalone.get());
  ASSERT_NE(slave, nullptr);
  // A new slave builder has no records yet; both must be set before it can build.
  EXPECT_EQ(slave->m_pProtocol, nullptr);
  EXPECT_EQ(slave->m_pDriver, nullptr);
  EXPECT_FALSE(slave->m_bPreconfigured);
  EXPECT_EQ(host_.Verify(), "");
}

TEST_F(ImagingBuilders, StandaloneWithNeitherOption) {
  REQUIRE_TOOLS("mkfs.fat", "fsck.fat", "mdir", "mtype");
  Mkfs("a.img");
  CIMSloneBuilder builder;
  // The constructor already creates this work folder, before any guest file is asked for.
  EXPECT_EQ(builder.m_GuestWorkDir, "C:\\tmp\\OVW\\Guest");
  EXPECT_TRUE(FolderExists(builder.m_GuestWorkDir));
  ExpectOneDiskette();
  EXPECT_TRUE(builder.Build(kTitle));
  EXPECT_EQ(host_.Verify(), "");
  EXPECT_EQ(builder.m_nDisks, 1);
  EXPECT_TRUE(FsckClean("a.img"));
  EXPECT_TRUE(Lists("a.img", {"IMAGORA  EXE", "CONFIG   SYS", "AUTOEXEC BAT", "Volume in drive : is IMAGORA"}));
  // With no option set the plain [dos] section is used. No CD-ROM driver was named, so the %s is
  // copied to the diskette unchanged.
  EXPECT_EQ(OnDiskette("a.img", "CONFIG.SYS"), "REM config of dos DEVICE=%s\r\nFILES=30\r\n");
  EXPECT_EQ(OnDiskette("a.img", "AUTOEXEC.BAT"), "REM autoexec of dos\r\nimagora\r\n");
  EXPECT_EQ(Listing("a.img").find("MSCDEX"), std::string::npos);
}

TEST_F(ImagingBuilders, StandaloneWithBothOptions) {
  REQUIRE_TOOLS("mkfs.fat", "fsck.fat", "mdir", "mtype");
  Mkfs("a.img");
  CIMSloneBuilder builder;
  // ZIP/JAZ support adds a second diskette, CD-ROM support adds files to the first. The guest path
  // names a folder, the CD-ROM path a single driver file.
  builder.b_zip = true;
  builder.b_cdrom = true;
  builder.m_GuestPath = "C:\\guest";
  builder.m_CDpath = "C:\\cdrom\\OAKCDROM.SYS";
  ExpectPrompt();
  ExpectCopy();
  // A function answers this box because the swap must happen while it is open: the finished image
  // is put aside as first.img, and an empty a.img takes its place before the builder asks for
  // diskette 2.
  host_.ExpectMessageBox([&](const ui::MessageBoxRequest& r) {
    EXPECT_EQ(r.text, Done("Imagora bootable disk"));
    // The user takes the first diskette out and puts in a second one.
    std::filesystem::rename(Host("a.img"), Host("first.img"));
    Mkfs("a.img");
    return ui::IDOK;
  });
  host_.ExpectMessageBox(
      MessageBoxAnswer{.text = "Please insert diskette 2 \nfor ZIP-JAZ drivers copying.", .buttons = ui::MB_OKCANCEL});
  ExpectCopy();
  ExpectDone("Imagora Disk 2");
  EXPECT_TRUE(builder.Build(kTitle));
  EXPECT_EQ(host_.Verify(), "");
  EXPECT_EQ(builder.m_nDisks, 2);

  EXPECT_TRUE(FsckClean("first.img"));
  EXPECT_TRUE(Lists("first.img", {"IMAGORA  EXE", "CONFIG   SYS", "AUTOEXEC BAT", "MSCDEX   EXE", "OAKCDROM SYS"}));
  // Both options select [dos.jaz.cdr]. The %s receives just OAKCDROM.SYS, without the folder it
  // came from, because the driver lies in the root of the diskette.
  EXPECT_EQ(OnDiskette("first.img", "CONFIG.SYS"), "REM config of jazcdr DEVICE=OAKCDROM.SYS\r\nFILES=30\r\n");
  EXPECT_EQ(OnDiskette("first.img", "AUTOEXEC.BAT"), "REM autoexec of jazcdr\r\nimagora\r\n");
  EXPECT_EQ(OnDiskette("first.img", "OAKCDROM.SYS"), ReadHost("c/cdrom/OAKCDROM.SYS"));
  EXPECT_TRUE(FsckClean("a.img"));
  // The second diskette carries the [jaz] files and the same AUTOEXEC.BAT as the first, but not
  // the product itself.
  EXPECT_TRUE(Lists("a.img", {"GUEST    EXE", "GUEST    INI", "AUTOEXEC BAT"}));
  EXPECT_EQ(OnDiskette("a.img", "AUTOEXEC.BAT"), "REM autoexec of jazcdr\r\nimagora\r\n");
  EXPECT_EQ(Listing("a.img").find("IMAGORA"), std::string::npos);

  // Built again without ZIP/JAZ: one diskette, the CD-ROM section.
  builder.b_zip = false;
  // The same builder object is used again, so the number of diskettes has to be worked out anew
  // for each build: it goes from 2 back to 1.
  Mkfs("a.img");
  ExpectOneDiskette();
  EXPECT_TRUE(builder.Build(kTitle));
  EXPECT_EQ(host_.Verify(), "");
  EXPECT_EQ(builder.m_nDisks, 1);
  EXPECT_EQ(OnDiskette("a.img", "CONFIG.SYS"), "REM config of cdr DEVICE=OAKCDROM.SYS\r\nFILES=30\r\n");
  EXPECT_TRUE(FsckClean("a.img"));
}

TEST_F(ImagingBuilders, GuestFilesCopiedOffTheirDiskette) {
  {
    // The inner block ends the builder's life before the folders are checked: its destructor
    // removes the Guest folder and the work folder above it.
    CIMSloneBuilder builder;
    builder.m_GuestPath = "C:\\guest";
    EXPECT_TRUE(builder.CopyGuestFiles());
    EXPECT_EQ(ReadHost("c/tmp/OVW/Guest/GUEST.EXE"), ReadHost("c/guest/GUEST.EXE"));
    // Copying the guest files must leave the current directory where it was.
    EXPECT_EQ(GetCurrentDirectory(), "C:\\ORV\\PROG");
    // Diskette 1 is prompted as any product's; Cancel on diskette 2 ends the build.
    host_.ExpectMessageBox(
        MessageBoxAnswer{.text = "Please insert diskette 2 \nfor ZIP-JAZ drivers copying.", .answer = ui::IDCANCEL});
    EXPECT_FALSE(builder.PromptDisk(2, kTitle));
  }
  EXPECT_FALSE(FolderExists("C:\\tmp\\OVW\\Guest"));
  EXPECT_FALSE(FolderExists("C:\\tmp\\OVW"));
  EXPECT_EQ(host_.Verify(), "");
}

TEST_F(ImagingBuilders, MasterDisketteWithAnNdisDriver) {
  REQUIRE_TOOLS("mkfs.fat", "fsck.fat", "mdir", "mtype");
  Mkfs("a.img");
  CIMMasterBuilder builder;
  builder.SetProtocol(Protocol("PC009", "0.0.0.0"));
  CDriver* driver = DatabaseDriver("Acme Networks", "Acme 100 NDIS");
  ASSERT_TRUE(driver);
  // With Plug and Play off, the IRQ and port set here are written to PROTOCOL.INI, as IRQ=10 and
  // IOADDRESS=0x300.
  driver->m_bPlugPlay = false;
  driver->SetIrq(10);
  driver->SetPort(0x300);
  EXPECT_EQ(builder.SetDriver(driver), driver);
  // These switches prepare the records for the next diskette once a build succeeds. The number at
  // the end of the name is counted up without its leading zeros: PC009 is read as 9 and becomes
  // PC10.
  builder.m_AutoAssign = true;
  builder.m_AutoDecrement = true;
  ExpectOneDiskette();
  EXPECT_TRUE(builder.Build(kTitle));
  EXPECT_EQ(host_.Verify(), "");
  EXPECT_TRUE(FsckClean("a.img"));
  EXPECT_TRUE(Lists("a.img", {"IMAGORA  EXE", "IMNET    INI", "WATTCP   CFG", "E100B    DOS", "CONFIG   SYS",
                              "PROTOCOL INI", "NET      EXE", "PROTMAN  DOS", "Volume in drive : is MASTER"}));
  // An NDIS driver is loaded from CONFIG.SYS, so this diskette needs no AUTOEXEC.BAT.
  EXPECT_EQ(Listing("a.img").find("AUTOEXEC"), std::string::npos);
  EXPECT_EQ(OnDiskette("a.img", "WATTCP.CFG"), "hostname=PC009\nmy_ip=DHCP\nnetmask=DHCP\n");
  // The protocol manager stands before the card's driver because an NDIS driver for DOS registers
  // with it while loading.
  EXPECT_EQ(OnDiskette("a.img", "CONFIG.SYS"), "DEVICE=PROTMAN.DOS /I:A:\\\r\nDEVICE=E100B.DOS\r\nLASTDRIVE=Z\r\n");
  EXPECT_NE(OnDiskette("a.img", "PROTOCOL.INI").find("DRIVERNAME=E100B$\r\nIOADDRESS=0x300\r\nIRQ=10\r\n"),
            std::string::npos);
  EXPECT_EQ(OnDiskette("a.img", "E100B.DOS"), testing::kNdisImage);
  // After the build: the next name; a DHCP address stays 0.
  EXPECT_EQ(builder.m_pProtocol->m_szComputerName, "PC10");
  EXPECT_EQ(builder.m_pProtocol->m_Ipaddress, 0u);
}

TEST_F(ImagingBuilders, SlaveDisketteWithAPcmciaPacketDriver) {
  REQUIRE_TOOLS("mkfs.fat", "fsck.fat", "mdir", "mtype");
  Mkfs("a.img");
  CIMSlaveBuilder builder;
  builder.SetProtocol(Protocol("SLAVE", "192.168.0.255"));
  builder.SetDriver(DatabaseDriver("Acme Networks", "Acme Packet"));
  ASSERT_TRUE(builder.m_pDriver);
  ASSERT_TRUE(builder.m_pDriver->m_bPcmcia);
  // Despite its name, the switch makes the build count the address up, as the check after the
  // build shows.
  builder.m_AutoDecrement = true;
  ExpectPrompt();
  ExpectCopy();
  // A PCMCIA card adds this notice between the copy and the final message. It has just an OK
  // button, so it informs the user and cannot stop the build.
  host_.ExpectMessageBox(MessageBoxAnswer{.text = kPcmcia, .buttons = ui::MB_OK});
  ExpectDone("Imagora bootable disk");
  EXPECT_TRUE(builder.Build(kTitle));
  EXPECT_EQ(host_.Verify(), "");
  EXPECT_TRUE(FsckClean("a.img"));
  EXPECT_TRUE(
      Lists("a.img", {"ACMEPKT  COM", "AUTOEXEC BAT", "WATTCP   EXE", "WATTCP   CFG", "Volume in drive : is SLAVE"}));
  // A packet driver is started from AUTOEXEC.BAT instead. The block between the OVW marks puts the
  // driver and its arguments into a variable, and the lines after it run that command unless the
  // variable is empty.
  EXPECT_EQ(OnDiskette("a.img", "AUTOEXEC.BAT"),
            "@echo off\r\nREM ========== BEGIN OVW ========\r\nSET LoadPacketDriver=ACMEPKT.COM  0x60 pnp\r\n"
            "REM ========== END OVW   ========\r\n@echo on\r\n"
            "IF \"%LoadPacketDriver%\"==\"\" GOTO END\r\n%LoadPacketDriver%\r\n:END\r\n");
  EXPECT_EQ(OnDiskette("a.img", "WATTCP.CFG"), "hostname=SLAVE\nmy_ip=192.168.0.255\nnetmask=255.255.255.0\n");
  EXPECT_EQ(DottedAddress(builder.m_pProtocol->m_Ipaddress), "192.168.1.0");
  EXPECT_EQ(builder.m_pProtocol->m_szComputerName, "SLAVE");
}

TEST_F(ImagingBuilders, ANetworkDisketteNeedsBothRecords) {
  CIMMasterBuilder builder;
  // A missing record makes the build fail before any box is shown, and a protocol without a driver
  // is not enough either.
  EXPECT_FALSE(builder.Build(kTitle));
  builder.SetProtocol(Protocol("PC", "10.0.0.1"));
  EXPECT_FALSE(builder.PrepareFiles());
  builder.ResetNetwork();
  EXPECT_EQ(builder.m_pProtocol, nullptr);
  // Finalize() must also cope with a builder whose records have been dropped.
  builder.Finalize();
  EXPECT_EQ(host_.Verify(), "");
}

TEST_F(ImagingBuilders, UserDriversAreCopiedIntoTheWorkFolder) {
  CIMSlaveBuilder builder;
  WriteHost("c/user/MYPKT.COM", "user's packet driver");
  // The constructor argument marks a driver supplied by the user. SetDriver() copies its file to
  // the work folder and points m_Image at the copy, so the build no longer depends on the original
  // path.
  auto* user = new CDriver(true);
  user->m_Image = "C:\\user\\MYPKT.COM";
  EXPECT_EQ(builder.SetDriver(user), user);
  EXPECT_EQ(user->m_Image, "C:\\tmp\\OVW\\MYPKT.COM");
  EXPECT_EQ(ReadHost("c/tmp/OVW/MYPKT.COM"), "user's packet driver");

  auto* gone = new CDriver(true);
  gone->m_Image = "C:\\user\\GONE.COM";
  host_.ExpectMessageBox([](const ui::MessageBoxRequest& r) {
    EXPECT_NE(r.text.find("GONE.COM"), std::string::npos);
    return ui::IDOK;
  });
  // Null reports that the file could not be copied, yet the builder still holds the new driver. A
  // caller must not take null to mean that the previous driver is still in place.
  EXPECT_EQ(builder.SetDriver(gone), nullptr);
  EXPECT_EQ(builder.m_pDriver.get(), gone);
  EXPECT_EQ(host_.Verify(), "");
}

TEST_F(ImagingBuilders, SettingsList) {
  struct Row {
    std::uint32_t id;
    std::string name, value;
  };
  auto rows = [](CIMNetworkBuilder& b) {
    // The vector starts with a stale entry to prove that the call clears its output. Left in, it
    // would shift the names against the values and ids, which are read by the same index.
    std::vector<std::string> names{"stale"}, values;
    std::vector<std::uint32_t> ids;
    int n = b.GetSettingsList(names, values, ids);
    std::vector<Row> out;
    EXPECT_EQ(n, static_cast<int>(names.size()));
    for (std::size_t i = 0; i < names.size(); ++i) out.push_back({ids[i], names[i], values[i]});
    return out;
  };
  // Joins the rows into one text, so a single comparison covers ids, names, values and their
  // order.
  auto text = [](const std::vector<Row>& rows) {
    std::string s;
    for (const auto& r : rows) s += std::to_string(r.id) + " " + r.name + ": " + r.value + "\n";
    return s;
  };

  CIMMasterBuilder master;
  master.SetProtocol(Protocol("PC01", "0.0.0.0"));
  master.SetDriver(DatabaseDriver("Nova Cards", "Nova PnP"));
  // The rows come in display order, not by id: the address rows 211 and 212 precede 206. A Plug
  // and Play card gets no IRQ or I/O rows.
  EXPECT_EQ(text(rows(master)),
            "203 Mode: Imagora Master\n204 Computer name: PC01\n205 Protocol: TCP/IP\n211 IP address: DHCP\n"
            "212 Netmask: DHCP\n206 NIC Manufacturer: Nova Cards\n207 NIC Driver: Nova PnP\n"
            "213 Hardware type: Plug-n-Play\n219 Driver type: \"NDIS\" driver\n");

  CIMSlaveBuilder slave;
  slave.SetProtocol(Protocol("PC02", "10.1.2.3"));
  CDriver* fixed = DatabaseDriver("Acme Networks", "Acme Packet");
  // Without Plug and Play the list ends with the two hardware rows. The IRQ is shown in decimal,
  // but the port in hexadecimal without a prefix, so 0x300 appears as 300.
  fixed->m_bPlugPlay = false;
  fixed->SetIrq(10);
  fixed->SetPort(0x300);
  slave.SetDriver(fixed);
  EXPECT_EQ(
      text(rows(slave)),
      "203 Mode: Imagora Slave\n204 Computer name: PC02\n205 Protocol: TCP/IP\n211 IP address: [10.1.2.3]\n"
      "212 Netmask: [255.255.255.0]\n206 NIC Manufacturer: Acme Networks\n207 NIC Driver: Acme Packet\n"
      "213 Hardware type: Not Plug-n-Play\n219 Driver type: \"PACKET\" driver\n216 IRQ: 10\n217 I/O address: 300\n");
  // Listing the settings stored them as the next defaults.
  EXPECT_EQ(GetProfileInt(ClassSection("CDriver"), "Irq", 0), 10u);
  EXPECT_EQ(GetProfileInt(ClassSection("CDriver"), "PortAddress", 0), 0x300u);
  // The slave was listed after the master, so its name PC02 has replaced PC01 as the stored
  // default.
  EXPECT_EQ(GetProfileString(ClassSection("CTCPIPProtocol"), "m_szComputerName"), "PC02");

  // A user's packet driver shows its command line, also when it is not Plug and Play.
  WriteHost("c/user/MYPKT.COM", "x");
  auto* user = new CDriver(true);
  user->m_Image = "C:\\user\\MYPKT.COM";
  user->m_bNdis = false;
  user->m_bPlugPlay = false;
  user->m_Manufacturer = "Me";
  user->m_Drivername = "{MYPKT.COM}";
  user->m_Cmdline = user->m_PnpCmdline = "0x61 -i 5";
  slave.SetDriver(user);
  auto list = rows(slave);
  // Seven general rows, the hardware type, the driver type and the command line make ten. The
  // command line takes the place of the IRQ and I/O rows that a database driver would show here.
  ASSERT_EQ(list.size(), 10u);
  EXPECT_EQ(list.back().id, 218u);
  EXPECT_EQ(list.back().name, "Driver command line");
  EXPECT_EQ(list.back().value, "0x61 -i 5");

  slave.ResetNetwork();
  // Without records the list is empty; even the Mode row is left out.
  EXPECT_TRUE(rows(slave).empty());
  EXPECT_EQ(host_.Verify(), "");
}

}  // namespace
}  // namespace orvando
