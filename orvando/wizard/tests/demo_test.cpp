// The demonstration installation as it ships (orvando/data/demo beside the
// program folder, orvando/data/program in it): every road of the wizard built
// through its pages onto real diskette images, each checked with fsck.fat and
// read back with mtools byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "build/builder.h"
#include "build/databases.h"
#include "platform/files.h"
#include "wizard_fixture.h"

namespace orvando {
namespace {

using namespace platform;
namespace fs = std::filesystem;
using ui::headless::MessageBoxAnswer;
using ui::headless::User;
using testing::ActiveId;
using testing::WizardTest;

// Runs the wizard without a screen against a copy of the demonstration tree and compares the FAT
// images it writes with the source files. SetUp lays out the program folder and a blank a.img. A
// test queues the windows and message boxes it expects on host_, since the build runs inside the
// click on the Build button, then walks the pages by id and checks host_.Verify() for an empty
// text. After that the image is read back with outside tools, first its list of files and their
// bytes, then its boot sector where the product writes one. The sector from before the run must
// therefore be read before RunApp.
const fs::path kDemo = fs::path(PROJECT_SOURCE_ROOT) / "orvando" / "data" / "demo";
const fs::path kProgramData = fs::path(PROJECT_SOURCE_ROOT) / "orvando" / "data" / "program";

// Binary mode keeps CR LF pairs as they are for the byte comparison. A file that cannot be opened
// gives an empty string, which ExpectDiskette rejects as an expectation.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Compared as a whole, so the blank before the first line break and the line break at the end
// belong to it.
const std::string kPcmcia =
    "Your network card is PCMCIA card. \nTo use your network card from this diskette you should copy appropriate PCMCIA "
    "socket driver to the diskette and properly configure it in CONFIG.SYS and AUTOEXEC.BAT.\n\nFor details on how to "
    "configure PCMCIA socket driver consult your PCMCIA socket or notebook manufacturer manual.\n";

// A file of a diskette and where its bytes come from: a file of the demonstration
// (relative to data/demo or, with the prefix "program/", to data/program), or,
// for a file the build generates, its text.
struct Expected {
  // The path below the root of the image, as mtype gets it after "::/".
  const char* name;
  // When this is set the bytes come from the file and text is not looked at; null selects text.
  const char* source = nullptr;
  std::string text{};
};

// Holds the checks the product tests share. Several helpers use ASSERT, which leaves just the
// helper: the calling test goes on after such a failure, so later failures in the same test may be
// consequences of the first.
class Demonstration : public WizardTest {
 protected:
  // The base set-up comes first and the demonstration tree is laid over what is there. Without
  // overwrite_existing, fs::copy would fail on a file that already exists.
  void SetUp() override {
    WizardTest::SetUp();
    // As scripts/run.d/orvando and the build lay it out.
    fs::copy(kDemo, Host("c/ORV"), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    // This must follow the copy above: fs::copy makes the last folder of its target, PROG, but not
    // a missing parent.
    fs::copy(kProgramData, Host("c/ORV/PROG"), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    Mkfs("a.img");
  }

  // Reads the source tree and not the copy under c/ORV, so a file the program changed in its own
  // folder shows up as a difference. The rfind at position 0 is a test for the prefix:
  // "program/drivers.net/tcpip/NOWHERE/NW16.DOS" is read from data/program without its first part,
  // "dos/IO.SYS" from data/demo.
  static std::string Source(const std::string& relative) {
    const std::string program = "program/";
    if (relative.rfind(program, 0) == 0) return ReadFile(kProgramData / relative.substr(program.size()));
    return ReadFile(kDemo / relative);
  }
  // "::/" is the root of the image handed to mtype, which writes the file's bytes unconverted to
  // its output.
  std::string OnDiskette(const std::string& image, const std::string& name) const {
    return Mtools("mtype", image, "::/" + name).output;
  }
  // Cuts the image down to its first 512 bytes. An image shorter than that would be filled up with
  // zeros by resize.
  std::vector<std::uint8_t> Sector0(const std::string& image) const {
    auto bytes = ReadHostBytes(image);
    bytes.resize(512);
    return bytes;
  }
  // The diskette holds exactly these files, each with its bytes.
  void ExpectDiskette(const std::string& image, const std::vector<Expected>& files) {
    SCOPED_TRACE(image);
    EXPECT_TRUE(FsckClean(image));
    // The brief form prints one path to a line, and -a includes hidden files, so a system file
    // with that attribute is counted as well.
    testing::ToolResult listing = Mtools("mdir", image, "-b -a ::/");
    ASSERT_EQ(listing.status, 0) << listing.output;
    std::size_t lines = 0;
    for (char c : listing.output) lines += c == '\n';
    // The count finds files that are too many, the loop below finds those that are missing or
    // differ; both are needed for "exactly". For Sectora, with one expected file, the listing must
    // have one line.
    EXPECT_EQ(lines, files.size()) << listing.output;
    for (const Expected& file : files) {
      std::string wanted = file.source ? Source(file.source) : file.text;
      // Stops a mistyped source path from passing as an empty file. It also means that a file of
      // zero length cannot be expected here.
      ASSERT_FALSE(wanted.empty()) << file.name;
      EXPECT_EQ(OnDiskette(image, file.name), wanted) << file.name;
    }
  }
  // A boot sector written from the image: the image's jump, name and code, the
  // diskette's own parameters, the label of make.ini.
  void ExpectBootSector(const std::string& image, const std::vector<std::uint8_t>& before, const std::string& bootImage,
                        const std::string& label) {
    std::string boot = Source(bootImage);
    // The loop below indexes boot up to 511, so a shorter image has to stop here.
    ASSERT_EQ(boot.size(), 512u);
    std::vector<std::uint8_t> sector = Sector0(image);
    for (std::size_t i = 0; i < 512; ++i) {
      // Bytes 0 to 10 (jump and name) and 62 to 511 (code and signature) come from the image, 11
      // to 61 from the sector as it was before the build. 62 is where the jump EB 3C lands: 2
      // bytes of instruction plus 0x3C, which is 60.
      std::uint8_t wanted = (i <= 10 || i >= 62) ? static_cast<std::uint8_t>(boot[i]) : before[i];
      // The label field is 11 bytes, filled up with blanks. "VANTOR" takes bytes 43 to 48 and
      // leaves 49 to 53 blank.
      if (i >= 43 && i <= 53) wanted = static_cast<std::uint8_t>(i - 43 < label.size() ? label[i - 43] : ' ');
      // ASSERT ends the loop at the first wrong byte, so a wrong sector gives one failure with its
      // offset and not hundreds.
      ASSERT_EQ(sector[i], wanted) << "byte " << i;
    }
  }
  // The Build button of the diskette page: the prompt, the copy and the done message of each diskette.
  void BuildOn132(User& u, const std::string& title, int disks = 1) {
    ASSERT_EQ(ActiveId(u), 132);
    for (int disk = 1; disk <= disks; ++disk) {
      // The insert prompt is queued for the first diskette alone. The test with a ZIP diskette
      // queues its boxes by hand, because its second prompt has another text and must change the
      // image.
      if (disk == 1)
        host_.ExpectMessageBox(MessageBoxAnswer{.text = "Insert diskette for '" + title + "'.\nPress OK to continue...",
                                                .buttons = ui::MB_OKCANCEL});
      host_.ExpectWindow("CProgressDialog", [](User&) {});
      // For "Vantor" this gives "Vantor bootable disk" on the first diskette; a second one would
      // be "Vantor Disk 2".
      std::string label = disk == 1 ? title + " bootable disk" : title + " Disk " + std::to_string(disk);
      host_.ExpectMessageBox("Orvando has successfully built the diskette for " + title +
                             ".\n\nRemove the disk from the drive and label it '" + label + "'.");
    }
    // The whole build runs inside this click, so the windows and boxes above have to be queued by
    // now.
    ASSERT_TRUE(u.Click(1073));
  }
  static std::vector<Expected> SystemFiles() {
    return {{"IO.SYS", "dos/IO.SYS"}, {"MSDOS.SYS", "dos/MSDOS.SYS"}, {"COMMAND.COM", "dos/COMMAND.COM"}};
  }
  // Takes the first list by value and appends to that copy. The rescue disk's three files and the
  // three system files make six, the number ExpectDiskette then counts.
  static std::vector<Expected> With(std::vector<Expected> files, const std::vector<Expected>& more) {
    files.insert(files.end(), more.begin(), more.end());
    return files;
  }
};

// Without a /Build switch the wizard opens on the product page, 131; with one it starts at the
// Info page of that product.
TEST_F(Demonstration, EveryProductIsOffered) {
  RunApp({}, [&](User& u) {
    ASSERT_EQ(ActiveId(u), 131);
    for (int id : {1007, 1008, 1092, 1006, 1004, 1005}) {
      EXPECT_TRUE(u.IsVisible(id)) << id;
      EXPECT_TRUE(u.IsEnabled(id)) << id;
    }
    u.Cancel();
  });
  EXPECT_EQ(host_.Verify(), "");
}

// Looks at the source images alone, without a build. The message is read from byte 96 up to its
// zero byte: a boot sector is loaded at 0x7C00, and 0x7C60 less 0x7C00 is 0x60, which is 96.
TEST_F(Demonstration, BootSectorsSayWhatTheyAre) {
  for (const char* image : {"VT/boot.sec", "dos/boot.sec"}) {
    std::string boot = Source(image);
    ASSERT_EQ(boot.size(), 512u) << image;
    EXPECT_EQ(boot.substr(0, 3), "\xEB\x3C\x90") << "a jump over the parameter block: " << image;
    // The last two bytes are the signature a BIOS looks for before it starts a diskette.
    EXPECT_EQ(boot.substr(510), "\x55\xAA") << image;
    // The message its code prints, at the offset the code loads (0x7C60).
    std::string message = boot.substr(96, boot.find('\0', 96) - 96);
    EXPECT_NE(message.find("Orvando demonstration"), std::string::npos) << image;
    EXPECT_NE(message.find("Press any key"), std::string::npos) << image;
  }
}

TEST_F(Demonstration, EveryDatabaseDriverLoadsWithItsCrc) {
  // No wizard runs in this test, so the program folder is set by hand before the database is used.
  g_ProgramFolder = "C:\\ORV\\PROG";
  CDriverDatabase db;
  std::vector<std::string> makers, drivers;
  ASSERT_EQ(db.GetManufacturers(makers), 2);
  int pcmcia = 0, ndis = 0, packet = 0;
  for (const std::string& maker : makers) {
    ASSERT_GT(db.GetDrivers(maker, drivers, false), 0) << maker;
    for (const std::string& name : drivers) {
      // An image whose CRC is not the stored one would stop the user with a question here.
      std::unique_ptr<CDriver> driver(db.CreateDriver(maker, name));
      ASSERT_TRUE(driver) << name;
      // m_Image is a path below the program folder, the same folder as set above.
      std::optional<std::string> image = ReadWholeFile("C:\\ORV\\PROG\\" + driver->m_Image);
      ASSERT_TRUE(image) << driver->m_Image;
      EXPECT_NE(image->find("It is not a driver"), std::string::npos) << name;
      // One command line of the two is enough: the PC Card packet driver of the slave test has
      // just the Plug and Play one.
      EXPECT_TRUE(driver->HasCommandLine(0) || driver->HasCommandLine(1)) << name;
      pcmcia += driver->m_bPcmcia;
      (driver->IsNdis() ? ndis : packet) += 1;
    }
  }
  // The three counts make sure that the demonstration keeps at least one driver of each sort, as
  // the master and slave tests pick an NDIS and a PCMCIA packet driver by name.
  EXPECT_GT(pcmcia, 0);
  EXPECT_GT(ndis, 0);
  EXPECT_GT(packet, 0);
  EXPECT_EQ(host_.Verify(), "");
}

// Vantor with its own boot sector, Sectora plain, the rescue disk with the DOS files.
TEST_F(Demonstration, OneDisketteProducts) {
  REQUIRE_TOOLS("mkfs.fat", "fsck.fat", "mdir", "mtype");
  // One row for each product: the letter goes behind "/Build:", the title into captions and
  // messages, the files and the boot image into the checks. The label is read just when there is a
  // boot image, so Sectora leaves it empty.
  struct Road {
    const char* letter;
    const char* title;
    std::vector<Expected> files;
    const char* bootImage;  // null: the diskette keeps its boot sector
    const char* label;
  };
  const Road roads[] = {
      {"B", "Vantor", {{"README.TXT", "VT/README.TXT"}, {"SETUP.INI", "VT/SETUP.INI"}}, "VT/boot.sec", "VANTOR"},
      {"P", "Sectora", {{"README.TXT", "SC/README.TXT"}}, nullptr, ""},
      {"R", "Rescue disk",
       With(
           {{"README.TXT", "SCRD/README.TXT"}, {"AUTOEXEC.BAT", "SCRD/AUTOEXEC.BAT"}, {"RESCUE.EXE", "SCRD/RESCUE.EXE"}},
           SystemFiles()),
       "dos/boot.sec", "RESCUE"},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.title);
    // A new image for each product; files left by the one before would upset the count of the
    // listing.
    Mkfs("a.img");
    // Read before the run, since afterwards the diskette's own parameters could no longer be
    // compared with what they were.
    std::vector<std::uint8_t> before = Sector0("a.img");
    RunApp({std::string("/Build:") + road.letter}, [&](User& u) {
      ASSERT_EQ(ActiveId(u), 155);
      EXPECT_EQ(u.Win().Caption(), std::string(road.title) + " - Info page");
      ASSERT_TRUE(u.Next());
      BuildOn132(u, road.title);
      u.Finish();
    });
    // Ends the whole test and not just this product, because the image of a run that went wrong is
    // not worth reading.
    ASSERT_EQ(host_.Verify(), "");
    ExpectDiskette("a.img", road.files);
    if (road.bootImage)
      ExpectBootSector("a.img", before, road.bootImage, road.label);
    else
      EXPECT_EQ(Sector0("a.img"), before);
  }
}

TEST_F(Demonstration, StandaloneWithCdRomAndZip) {
  REQUIRE_TOOLS("mkfs.fat", "fsck.fat", "mdir", "mtype");
  // Taken from the image SetUp made. That image becomes disk1.img below, so this is the right
  // sector to hold against it.
  std::vector<std::uint8_t> before = Sector0("a.img");
  RunApp({"/Build:D"}, [&](User& u) {
    ASSERT_TRUE(u.Next());
    ASSERT_EQ(ActiveId(u), 133);
    u.Check(1011);
    // Seen from C:\ORV\PROG, "..\media" is C:\ORV\media, where SetUp put data/demo/media.
    u.Type(1015, "..\\media\\CDROM\\DEMOCD.SYS");
    u.Check(1012);
    u.Type(1014, "..\\media\\GUEST");
    ASSERT_TRUE(u.Next());
    // The second diskette is another one: the first is taken out as the prompt asks.
    host_.ExpectMessageBox(
        MessageBoxAnswer{.text = "Insert diskette for 'Standalone Imagora'.\nPress OK to continue..."});
    host_.ExpectWindow("CProgressDialog", [](User&) {});
    host_.ExpectMessageBox(
        "Orvando has successfully built the diskette for Standalone Imagora.\n\nRemove the disk from the drive and "
        "label it 'Standalone Imagora bootable disk'.");
    // This runs in the middle of the build, while the program waits at its prompt. The finished
    // diskette is renamed first: it is needed for the checks, and mkfs.fat -C does not create over
    // an existing file. The new a.img has 1440 blocks of 1 KB.
    host_.ExpectMessageBox([&](const ui::MessageBoxRequest& r) {
      EXPECT_EQ(r.text, "Please insert diskette 2 \nfor ZIP-JAZ drivers copying.");
      fs::rename(Host("a.img"), Host("disk1.img"));
      EXPECT_EQ(Run("mkfs.fat -C " + testing::Quote(Host("a.img").string()) + " 1440").status, 0);
      return ui::IDOK;
    });
    host_.ExpectWindow("CProgressDialog", [](User&) {});
    host_.ExpectMessageBox(
        "Orvando has successfully built the diskette for Standalone Imagora.\n\nRemove the disk from the drive and "
        "label it 'Standalone Imagora Disk 2'.");
    ASSERT_EQ(ActiveId(u), 132);
    ASSERT_TRUE(u.Click(1073));
    u.Finish();
  });
  ASSERT_EQ(host_.Verify(), "");
  ExpectDiskette("disk1.img",
                 With({{"README.TXT", "IM/README.TXT"},
                       {"IMAGORA.EXE", "IM/IMAGORA.EXE"},
                       {"CDEXT.EXE", "IM/cdr/CDEXT.EXE"},
                       {"DEMOCD.SYS", "media/CDROM/DEMOCD.SYS"},
                       {"config.sys", nullptr, "FILES=30\r\nBUFFERS=20\r\nDEVICE=DEMOCD.SYS /D:DEMOCD01\r\n"},
                       {"autoexec.bat", "IM/start/jazcdr.bat"}},
                      SystemFiles()));
  ExpectBootSector("disk1.img", before, "dos/boot.sec", "IMAGORA");
  // The second diskette carries the drivers and the batch file but no system files, so its boot
  // sector is not compared.
  ExpectDiskette("a.img", {{"GUEST.EXE", "media/GUEST/GUEST.EXE"},
                           {"GUEST.INI", "media/GUEST/GUEST.INI"},
                           {"autoexec.bat", "IM/start/jazcdr.bat"}});
}

// Follows the manual road 155, 135, 139, 140, 136, 138, 132, and then looks for the entered values
// in the generated files: PC01 in Imnet.ini and wattcp.cfg, the address and mask in wattcp.cfg,
// the card's resources in protocol.ini.
TEST_F(Demonstration, MasterWithAnNdisDriverOnFixedResources) {
  REQUIRE_TOOLS("mkfs.fat", "fsck.fat", "mdir", "mtype");
  RunApp({"/Build:M"}, [&](User& u) {
    ASSERT_TRUE(u.Next());
    ASSERT_EQ(ActiveId(u), 135);
    ASSERT_TRUE(u.Next());
    ASSERT_EQ(ActiveId(u), 139);
    ASSERT_TRUE(u.SelectText(1020, "Nowhere Networks"));
    ASSERT_TRUE(u.SelectText(1021, "NW-16 ISA (NDIS)"));
    ASSERT_TRUE(u.Next());
    ASSERT_EQ(ActiveId(u), 140);
    u.Click(1046);
    // Entry 5 comes out as INTERRUPT=5, and entry 3 of the list below as IOADDRESS=0x280.
    u.Select(1028, 5);
    u.Select(1029, 3);  // 280
    ASSERT_TRUE(u.Next());
    ASSERT_EQ(ActiveId(u), 136);
    u.SetText(1017, "PC01");
    u.SetText(1018, "10.0.0.5");
    u.SetText(1020, "255.255.255.0");
    ASSERT_TRUE(u.Next());
    ASSERT_EQ(ActiveId(u), 138);
    u.SetText(1067, "Lab");
    host_.ExpectMessageBox("Configuration Lab is successfully saved.");
    u.Click(1066);
    // The configuration was saved just before, so no question is queued for this step; the slave
    // test leaves without saving and gets one.
    ASSERT_TRUE(u.Next());
    BuildOn132(u, "Network Imagora Master");
    u.Finish();
  });
  ASSERT_EQ(host_.Verify(), "");
  ExpectDiskette(
      "a.img",
      With({{"README.TXT", "MASTER/README.TXT"},
            {"IMNET.EXE", "MASTER/IMNET.EXE"},
            {"Imnet.ini", nullptr, "[HOST_INFO]\r\nHOSTNAME=PC01\r\n\r\n[SESSION]\r\nROLE=MASTER\r\n"},
            {"wattcp.cfg", nullptr,
             "# TCP/IP settings of this diskette, filled in by Orvando\r\nhostname=PC01\r\nmy_ip=10.0.0.5\r\n"
             "netmask=255.255.255.0\r\n"},
            {"NW16.DOS", "program/drivers.net/tcpip/NOWHERE/NW16.DOS"},
            {"config.sys", nullptr,
             "FILES=30\r\nBUFFERS=20\r\nDEVICE=PROTMAN.DOS /I:A:\\\r\nDEVICE=NW16.DOS\r\nDEVICE=NDISPKT.DOS\r\n"
             "LASTDRIVE=Z\r\n"},
            {"protocol.ini", nullptr,
             "[PROTMAN]\r\nDRIVERNAME=PROTMAN$\r\n\r\n[NDISPKT]\r\nDRIVERNAME=NDISPKT$\r\nBINDINGS=THEDRIVER\r\n"
             "INTVEC=0x60\r\n\r\n[THEDRIVER]\r\nDRIVERNAME=NW16$\r\nIOADDRESS=0x280\r\nINTERRUPT=5\r\n"},
            {"PROTMAN.DOS", "MASTER/ndis/PROTMAN.DOS"},
            {"NDISPKT.DOS", "MASTER/ndis/NDISPKT.DOS"},
            {"NETBIND.COM", "MASTER/ndis/NETBIND.COM"},
            {"AUTOEXEC.BAT", "MASTER/ndis/autoexec.bat"}},
           SystemFiles()));

  // The configuration saved on the way is there for the next diskette.
  g_ProgramFolder = "C:\\ORV\\PROG";
  CTCPIPProtocol* protocol = nullptr;
  CDriver* driver = nullptr;
  // Fills both pointers with objects that the test then owns. The unique_ptrs take them over at
  // once, before a check can fail.
  ASSERT_TRUE(CConfigDatabase().LoadConfiguration("Lab", protocol, driver));
  std::unique_ptr<CTCPIPProtocol> ownProtocol(protocol);
  std::unique_ptr<CDriver> ownDriver(driver);
  EXPECT_EQ(driver->GetDrivername(), "NW-16 ISA (NDIS)");
  EXPECT_EQ(driver->GetPort(), 0x280);
  EXPECT_EQ(protocol->m_szComputerName, "PC01");
}

TEST_F(Demonstration, SlaveWithAPcmciaPacketDriverAndDhcp) {
  REQUIRE_TOOLS("mkfs.fat", "fsck.fat", "mdir", "mtype");
  RunApp({"/Build:S"}, [&](User& u) {
    ASSERT_TRUE(u.Next());
    ASSERT_TRUE(u.Next());
    ASSERT_EQ(ActiveId(u), 139);
    ASSERT_TRUE(u.SelectText(1020, "Makebelieve Cards"));
    ASSERT_TRUE(u.SelectText(1021, "PC Card 10 (packet)"));
    ASSERT_TRUE(u.Next());
    ASSERT_EQ(ActiveId(u), 140);
    // Its only command line is the Plug and Play one.
    EXPECT_TRUE(u.IsEnabled(1025));
    EXPECT_FALSE(u.IsEnabled(1046));
    ASSERT_TRUE(u.Next());
    ASSERT_EQ(ActiveId(u), 136);
    u.SetText(1017, "LAB07");
    // DHCP replaces both numbers: wattcp.cfg then has "DHCP" for my_ip and for netmask.
    u.Check(1102);
    ASSERT_TRUE(u.Next());
    ASSERT_EQ(ActiveId(u), 138);
    // The name box is empty, hence the two blanks after "Configuration".
    host_.ExpectMessageBox(
        MessageBoxAnswer{.text = "Configuration  is not saved. Do you want to save it?", .answer = ui::IDNO});
    ASSERT_TRUE(u.Next());
    ASSERT_EQ(ActiveId(u), 132);
    // Queued by hand and not through BuildOn132, because the PCMCIA advice comes between the
    // progress window and the done message.
    host_.ExpectMessageBox("Insert diskette for 'Network Imagora Slave'.\nPress OK to continue...");
    host_.ExpectWindow("CProgressDialog", [](User&) {});
    host_.ExpectMessageBox(kPcmcia);
    host_.ExpectMessageBox(
        "Orvando has successfully built the diskette for Network Imagora Slave.\n\nRemove the disk from the drive and "
        "label it 'Network Imagora Slave bootable disk'.");
    ASSERT_TRUE(u.Click(1073));
    u.Finish();
  });
  ASSERT_EQ(host_.Verify(), "");
  // The autoexec.bat expected here is a generated block, which sets LoadPacketDriver to the driver
  // and its command line, followed by the unchanged batch file of the demonstration.
  ExpectDiskette("a.img",
                 With({{"README.TXT", "SLAVE/README.TXT"},
                       {"IMNET.EXE", "SLAVE/IMNET.EXE"},
                       {"Imnet.ini", nullptr, "[HOST_INFO]\r\nHOSTNAME=LAB07\r\n\r\n[SESSION]\r\nROLE=SLAVE\r\n"},
                       {"wattcp.cfg", nullptr,
                        "# TCP/IP settings of this diskette, filled in by Orvando\r\nhostname=LAB07\r\nmy_ip=DHCP\r\n"
                        "netmask=DHCP\r\n"},
                       {"MBCARD.COM", "program/drivers.net/tcpip/MAKEBEL/MBCARD.COM"},
                       {"CONFIG.SYS", "SLAVE/packet/config.sys"},
                       {"autoexec.bat", nullptr,
                        "@echo off\r\nREM ========== BEGIN OVW ========\r\nSET LoadPacketDriver=MBCARD.COM  0x60\r\n"
                        "REM ========== END OVW   ========\r\n@echo on\r\n" +
                            Source("SLAVE/packet/autoexec.bat")}},
                      SystemFiles()));
}

}  // namespace
}  // namespace orvando
