/*
 * Exercises the driver and configuration databases on a prepared program folder, checking both the
 * returned objects and the raw text of the index and netset.ini files. A typical test leaves the
 * program folder, builds a protocol and a driver, saves them under a name and reads them back
 * through LoadConfiguration or straight from disk. In the index a key such as config.001 maps to a
 * configuration name, and the same key names the folder with the stored files. Message boxes are
 * announced to the host before the call that raises them, and Verify must return an empty string
 * afterwards.
 */
#include "build/databases.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "network_fixture.h"
#include "platform/files.h"

namespace orvando {
namespace {

using namespace platform;
using platform::ui::headless::MessageBoxAnswer;
using testing::NetworkTest;

const std::string kIndex = "c/ORV/PROG/configs.net/configs.ini";

std::string Exists(const std::string& name) {
  return "Error: Configuration with the name \"" + name +
         "\" already exists in the database.\n\nDo you want to remove it?";
}

class Databases : public NetworkTest {
 protected:
  // Tests end with C:\tmp or the program folder as current directory, so it goes back to the root
  // before the base fixture's own TearDown.
  void TearDown() override {
    platform::SetCurrentDirectory("C:\\");
    NetworkTest::TearDown();
  }
  // The databases make the program folder current themselves.
  void AwayFromProgramFolder() { platform::SetCurrentDirectory("C:\\tmp"); }
  std::unique_ptr<CTCPIPProtocol> Protocol(const std::string& host, const char* address) {
    auto p = std::make_unique<CTCPIPProtocol>();
    p->m_szComputerName = host;
    p->m_Ipaddress = ParseAddress(address);
    p->m_Netmask = ParseAddress("255.255.255.0");
    return p;
  }
  // The driver is built with the program folder current, because image paths such as
  // drivers.net\tcpip\ACME\E100B.DOS are relative to it. On return the current directory is
  // C:\tmp, even if the test had not moved there before.
  std::unique_ptr<CDriver> Driver(const char* name = "Acme 100 NDIS") {
    platform::SetCurrentDirectory("C:\\ORV\\PROG");
    auto d = std::make_unique<CDriver>("Acme Networks", name);
    AwayFromProgramFolder();
    return d;
  }
  // Asks a new database object on each call, so the names do not depend on anything the object
  // under test may hold in memory.
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    CConfigDatabase().GetConfigurations(names);
    return names;
  }
  // Announces a plain OK box with the exclamation icon, as opposed to the Yes/No question for a
  // name that exists. It has to come before the call that is refused.
  void ExpectRefusal(const std::string& text) {
    host_.ExpectMessageBox(MessageBoxAnswer{.text = text, .buttons = ui::MB_OK, .icon = ui::MB_ICONEXCLAMATION});
  }
  bool Folder(const std::string& key) { return std::filesystem::is_directory(Host("c/ORV/PROG/configs.net/" + key)); }
};

// With true as last argument, GetDrivers leaves out drivers that are not NDIS: Acme Networks gives
// two names without it and one with it. A call replaces the contents of the list, so an unknown
// manufacturer returns 0 and leaves it empty.
TEST_F(Databases, DriverDatabaseLists) {
  AwayFromProgramFolder();
  CDriverDatabase db;
  std::vector<std::string> names;
  EXPECT_EQ(db.GetManufacturers(names), 2);
  EXPECT_EQ(names, (std::vector<std::string>{"Acme Networks", "Nova Cards"}));
  EXPECT_EQ(db.GetDrivers("Acme Networks", names, false), 2);
  EXPECT_EQ(names, (std::vector<std::string>{"Acme 100 NDIS", "Acme Packet"}));
  EXPECT_EQ(db.GetDrivers("Acme Networks", names, true), 1);
  EXPECT_EQ(names, (std::vector<std::string>{"Acme 100 NDIS"}));
  EXPECT_EQ(db.GetDrivers("Nova Cards", names, true), 1);
  EXPECT_EQ(db.GetDrivers("Nobody", names, false), 0);
  EXPECT_TRUE(names.empty());
  // The database works in the program folder but has to restore the caller's current directory.
  EXPECT_EQ(GetCurrentDirectory(), "C:\\tmp");

  // The caller owns the driver that CreateDriver returns, hence the unique_ptr around the raw
  // pointer.
  std::unique_ptr<CDriver> driver(db.CreateDriver("Acme Networks", "Acme Packet"));
  ASSERT_TRUE(driver);
  EXPECT_EQ(driver->m_nKind, kDatabaseDriver);
  EXPECT_FALSE(driver->IsNdis());
  EXPECT_EQ(driver->m_Image, "drivers.net\\tcpip\\ACME\\ACMEPKT.COM");

  // A damaged image the user declines gives no driver.
  WriteHost("c/ORV/PROG/drivers.net/tcpip/ACME/ACMEPKT.COM", "changed");
  host_.ExpectMessageBox([](const ui::MessageBoxRequest& r) {
    EXPECT_NE(r.text.find("has bad CRC"), std::string::npos);
    return ui::IDNO;
  });
  EXPECT_EQ(db.CreateDriver("Acme Networks", "Acme Packet"), nullptr);
  EXPECT_EQ(host_.Verify(), "");
}

TEST_F(Databases, SlotsComeFromTheFolders) {
  AwayFromProgramFolder();
  auto protocol = Protocol("PC01", "10.0.0.5");
  auto driver = Driver();
  CConfigDatabase db;
  // An empty database (not even its folder) takes config.001.
  ASSERT_TRUE(db.SaveConfiguration("Office", *protocol, *driver));
  EXPECT_EQ(ReadHost(kIndex), "[Configurations]\r\nconfig.001=Office\r\n");
  // The whole text is compared, so an added key or a changed order shows up here. The image path
  // stays relative to the program folder, and this Plug and Play driver gets no Irq or Port line.
  EXPECT_EQ(
      ReadHost("c/ORV/PROG/configs.net/config.001/netset.ini"),
      "[Driver]\r\nImage=drivers.net\\tcpip\\ACME\\E100B.DOS\r\nImageCRC=" + testing::StoredCrc(testing::kNdisImage) +
          "\r\nDrivertype=NDIS\r\nExternal=N\r\nPlugPlay=Y\r\nPcmcia=N\r\nManufacturer=Acme Networks\r\n"
          "Drivername=Acme 100 NDIS\r\n[Network]\r\nProtocol=TCPIP\r\nIpaddress=10.0.0.5\r\nNetmask=255.255.255.0\r\n"
          "Hostname=PC01\r\n");
  // A folder left over keeps its number; free slots stay listed in the index.
  std::filesystem::create_directories(Host("c/ORV/PROG/configs.net/config.003"));
  // Deleting and recreating the folder leaves it without a netset.ini, yet it still occupies
  // number 001. With 001 and 003 taken, Lab gets 002 and Hall skips to 004.
  std::filesystem::remove_all(Host("c/ORV/PROG/configs.net/config.001"));
  std::filesystem::create_directories(Host("c/ORV/PROG/configs.net/config.001"));
  ASSERT_TRUE(db.SaveConfiguration("Lab", *protocol, *driver));
  ASSERT_TRUE(db.SaveConfiguration("Hall", *protocol, *driver));
  EXPECT_EQ(ReadHost(kIndex), "[Configurations]\r\nconfig.001=Office\r\nconfig.002=Lab\r\nconfig.004=Hall\r\n");
  EXPECT_EQ(Names(), (std::vector<std::string>{"Office", "Lab", "Hall"}));
  EXPECT_EQ(GetCurrentDirectory(), "C:\\tmp");

  // Removal deletes the folder but keeps the key with an empty value. GetConfigurations passes
  // over such entries, so the list shows two names while the index still has three lines.
  EXPECT_TRUE(db.RemoveConfiguration("Lab"));
  EXPECT_FALSE(Folder("config.002"));
  EXPECT_EQ(ReadHost(kIndex), "[Configurations]\r\nconfig.001=Office\r\nconfig.002=\r\nconfig.004=Hall\r\n");
  EXPECT_EQ(Names(), (std::vector<std::string>{"Office", "Hall"}));
  // A name that is not in the database counts as removed, without a message.
  EXPECT_TRUE(db.RemoveConfiguration("Nothing"));
  EXPECT_EQ(host_.Verify(), "");
}

TEST_F(Databases, ANameThatExistsIsReplacedOnlyOnYes) {
  AwayFromProgramFolder();
  auto driver = Driver();
  CConfigDatabase db;
  ASSERT_TRUE(db.SaveConfiguration("Office", *Protocol("OLD", "10.0.0.1"), *driver));
  auto fresh = Protocol("NEW", "10.0.0.2");
  host_.ExpectMessageBox(MessageBoxAnswer{.text = Exists("Office"),
                                          .answer = ui::IDNO,
                                          .buttons = ui::MB_YESNO,
                                          .icon = ui::MB_ICONQUESTION});
  // Answering No makes the save return false, and no second slot may have been opened on the way.
  EXPECT_FALSE(db.SaveConfiguration("Office", *fresh, *driver));
  EXPECT_EQ(host_.Verify(), "");
  EXPECT_FALSE(Folder("config.002"));

  host_.ExpectMessageBox(MessageBoxAnswer{.text = Exists("Office"), .answer = ui::IDYES});
  EXPECT_TRUE(db.SaveConfiguration("Office", *fresh, *driver));
  EXPECT_EQ(host_.Verify(), "");
  // The old slot's folder went first, so its number is free for the new one.
  EXPECT_EQ(ReadHost(kIndex), "[Configurations]\r\nconfig.001=Office\r\n");
  EXPECT_FALSE(Folder("config.002"));

  CTCPIPProtocol* protocol = nullptr;
  CDriver* loaded = nullptr;
  // LoadConfiguration hands back two raw pointers that the caller must delete; the unique_ptrs
  // take them over once the load has succeeded.
  ASSERT_TRUE(db.LoadConfiguration("Office", protocol, loaded));
  std::unique_ptr<CTCPIPProtocol> ownProtocol(protocol);
  std::unique_ptr<CDriver> ownDriver(loaded);
  EXPECT_EQ(protocol->m_szComputerName, "NEW");
  EXPECT_EQ(protocol->m_nKind, kStoredConfiguration);

  // The loaded configuration saved again under its own name replaces itself: one entry of the name.
  protocol->m_szComputerName = "NEWER";
  EXPECT_TRUE(db.SaveConfiguration("Office", *protocol, *loaded));
  EXPECT_EQ(host_.Verify(), "");
  // Landing in config.002 means config.001 was still occupied when the slot was chosen, so the old
  // copy goes last here. After the Yes above it went first and its number was used again. Saving a
  // loaded configuration under its own name also asks no question.
  EXPECT_EQ(ReadHost(kIndex), "[Configurations]\r\nconfig.001=\r\nconfig.002=Office\r\n");
  EXPECT_FALSE(Folder("config.001"));
  // This constructor is called without a database object that would change the directory, so the
  // test makes the program folder current itself.
  platform::SetCurrentDirectory("C:\\ORV\\PROG");
  EXPECT_EQ(CTCPIPProtocol("Office").m_szComputerName, "NEWER");
}

// The cases combine NDIS and packet drivers with and without Plug and Play. The database starts
// empty, so they land in config.001 to config.004 in the order of the table, and the file checks
// after the loop rely on those numbers.
TEST_F(Databases, StoredDriversRoundTrip) {
  AwayFromProgramFolder();
  CConfigDatabase db;
  auto protocol = Protocol("PC01", "0.0.0.0");
  struct Case {
    const char* name;
    bool ndis, plugPlay, pcmcia;
    int irq, port;
  };
  const Case cases[] = {{"ndis-pnp", true, true, false, 3, 0x220},
                        {"ndis-fixed", true, false, true, 10, 0x300},
                        {"packet-fixed", false, false, false, 15, 0x360},
                        {"packet-pnp", false, true, true, 0, 0}};
  for (const auto& c : cases) {
    auto driver = Driver(c.ndis ? "Acme 100 NDIS" : "Acme Packet");
    driver->m_bPlugPlay = c.plugPlay;
    driver->m_bPcmcia = c.pcmcia;
    driver->SetIrq(c.irq);
    driver->SetPort(c.port);
    ASSERT_TRUE(db.SaveConfiguration(c.name, *protocol, *driver)) << c.name;
    CTCPIPProtocol* p = nullptr;
    CDriver* d = nullptr;
    ASSERT_TRUE(db.LoadConfiguration(c.name, p, d)) << c.name;
    std::unique_ptr<CTCPIPProtocol> ownP(p);
    std::unique_ptr<CDriver> ownD(d);
    EXPECT_EQ(d->m_nKind, kStoredConfiguration);
    EXPECT_EQ(d->m_Name, c.name);
    EXPECT_EQ(d->IsNdis(), c.ndis) << c.name;
    EXPECT_EQ(d->IsPlugPlay(), c.plugPlay) << c.name;
    EXPECT_EQ(d->m_bPcmcia, c.pcmcia) << c.name;
    EXPECT_EQ(d->m_Image, driver->m_Image);
    EXPECT_EQ(d->GetManufacturer(), "Acme Networks");
    EXPECT_EQ(d->GetDrivername(), driver->GetDrivername());
    // A loaded NDIS driver has an empty command line, while a packet driver must give the same one
    // as before saving.
    EXPECT_EQ(d->GetDriverCommandLine(), c.ndis ? "" : driver->GetDriverCommandLine()) << c.name;
    // A Plug and Play driver is stored without IRQ and port, so the 3 and 0x220 set in the first
    // case are not expected back.
    if (!c.plugPlay) {
      EXPECT_EQ(d->GetIrq(), c.irq);
      EXPECT_EQ(d->GetPort(), c.port);
    }
    EXPECT_EQ(p->m_Ipaddress, 0u);
  }
  CIniFile fixed("C:\\ORV\\PROG\\configs.net\\config.002\\netset.ini", "Driver", false);
  // The IRQ is written in decimal and the port in hexadecimal with its 0x prefix, so the two need
  // different parsing when read.
  EXPECT_EQ(fixed.GetString("Irq"), "10");
  EXPECT_EQ(fixed.GetString("Port"), "0x300");
  CIniFile pnp("C:\\ORV\\PROG\\configs.net\\config.004\\netset.ini", "Driver", false);
  EXPECT_EQ(pnp.GetString("PlugPlay"), "Y");
  EXPECT_EQ(pnp.GetString("Drivertype"), "POCKET");
  EXPECT_FALSE(pnp.HasKey("Irq"));
  EXPECT_FALSE(pnp.HasKey("Port"));
  // The PlugPlay flag decides which command line key a packet driver gets: PnpCmdline here,
  // Cmdline in config.003, and not both.
  EXPECT_FALSE(pnp.HasKey("Cmdline"));
  EXPECT_EQ(pnp.GetString("PnpCmdline"), "0x60 pnp");
  CIniFile packet("C:\\ORV\\PROG\\configs.net\\config.003\\netset.ini", "Driver", false);
  // What is stored is the template with its placeholders, not a line with 15 and 0x360 filled in.
  EXPECT_EQ(packet.GetString("Cmdline"), "0x60 %d 0x%x");
  EXPECT_FALSE(packet.HasKey("PnpCmdline"));
  EXPECT_EQ(host_.Verify(), "");

  // A configuration the index does not list, or whose protocol is not TCP/IP, does not load, and says why.
  CTCPIPProtocol* p = nullptr;
  CDriver* d = nullptr;
  ExpectRefusal("Error: Configuration \"Nothing\" can't be loaded: it is not in the database.");
  EXPECT_FALSE(db.LoadConfiguration("Nothing", p, d));
  // A refused load must leave both pointers null, so the caller has nothing to free.
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(d, nullptr);
  // The relative path depends on C:\tmp being current, where .\.. leads to the root. WriteString
  // takes the value before the key, so this sets Protocol=IPX.
  CIniFile(".\\..\\ORV\\PROG\\configs.net\\config.001\\netset.ini", "Network", false).WriteString("IPX", "Protocol");
  ExpectRefusal("Error: Configuration \"ndis-pnp\" can't be loaded: its network settings are not TCP/IP settings.");
  EXPECT_FALSE(db.LoadConfiguration("ndis-pnp", p, d));
  EXPECT_EQ(host_.Verify(), "");
}

// A name is stored as the value of one line in the index, which explains the refusals. A line
// break would turn the rest into a line of its own, as with config.009=Hall, and blanks at the
// ends or enclosing quotes would not survive reading. The length limit counts bytes: 254 letters
// plus a two-byte one make 256 and are refused.
TEST_F(Databases, NamesThatCannotBeReadBackAreRefusedAtSave) {
  AwayFromProgramFolder();
  auto protocol = Protocol("PC01", "10.0.0.5");
  auto driver = Driver();
  CConfigDatabase db;
  const std::string tooLong =
      "Error: The configuration name is too long: it can have at most 255 characters (letters outside the English "
      "alphabet count as two or three).";
  auto notStorable = [](const std::string& name) {
    return "Error: The configuration name \"" + name +
           "\" can't be stored.\n\nA name must be one line, and it must not begin or end with a blank or be enclosed "
           "in quotes.";
  };
  struct Case {
    std::string name;
    std::string refusal;  // empty: stored, and loaded again by the same name
  };
  const Case cases[] = {
      {std::string(255, 'n'), ""},
      {std::string(256, 'n'), tooLong},
      {std::string(300, 'n'), tooLong},
      {"B\xC3\xBCro K\xC3\xB6ln", ""},                // letters outside ASCII
      {std::string(254, 'o') + "\xC3\xA4", tooLong},  // 255 letters, 256 bytes
      {"Lab \"west\" wing", ""},                      // quotes inside are kept
      {"\"Lab\"", notStorable("\"Lab\"")},
      {"'Lab'", notStorable("'Lab'")},
      {"Lab\r\nconfig.009=Hall", notStorable("Lab\r\nconfig.009=Hall")},
      {"Lab\n", notStorable("Lab\n")},
      {" Lab", notStorable(" Lab")},
      {"Lab\t", notStorable("Lab\t")},
  };
  for (const Case& c : cases) {
    // Taken before the save, so that a refusal can be shown to leave the index unchanged.
    std::string before = ReadHost(kIndex);
    if (!c.refusal.empty()) {
      ExpectRefusal(c.refusal);
      EXPECT_FALSE(db.SaveConfiguration(c.name, *protocol, *driver)) << c.name;
      EXPECT_EQ(host_.Verify(), "") << c.name;
      EXPECT_EQ(ReadHost(kIndex), before) << "nothing stored for " << c.name;
      continue;
    }
    ASSERT_TRUE(db.SaveConfiguration(c.name, *protocol, *driver)) << c.name;
    // No slot is freed in this test, so the newest name has the highest number and comes last.
    EXPECT_EQ(Names().back(), c.name);
    CTCPIPProtocol* p = nullptr;
    CDriver* d = nullptr;
    ASSERT_TRUE(db.LoadConfiguration(c.name, p, d)) << c.name;
    std::unique_ptr<CTCPIPProtocol> ownP(p);
    std::unique_ptr<CDriver> ownD(d);
    EXPECT_EQ(p->m_szComputerName, "PC01");
    EXPECT_EQ(d->GetDrivername(), "Acme 100 NDIS");
    EXPECT_EQ(host_.Verify(), "") << c.name;
  }
  // Three of the names are accepted and fill config.001 to config.003; a fourth folder could only
  // come from a refused one.
  EXPECT_FALSE(Folder("config.004")) << "a refused name takes no slot";
}

TEST_F(Databases, LoadsThatFailSayWhy) {
  AwayFromProgramFolder();
  auto protocol = Protocol("PC01", "10.0.0.5");
  auto driver = Driver();
  CConfigDatabase db;
  ASSERT_TRUE(db.SaveConfiguration("Office", *protocol, *driver));
  // An index written before names were limited, and a slot whose files went.
  const std::string longName(300, 'x');
  // SaveConfiguration would refuse a name of 300 characters, so the index is extended by hand.
  WriteHost(kIndex, ReadHost(kIndex) + "config.002=" + longName + "\r\nconfig.003=Gone\r\n");
  std::filesystem::create_directories(Host("c/ORV/PROG/configs.net/config.002"));
  // The long name gets a valid netset.ini, which leaves its length as the only reason for the
  // refusal. config.003 gets no folder at all.
  std::filesystem::copy_file(Host("c/ORV/PROG/configs.net/config.001/netset.ini"),
                             Host("c/ORV/PROG/configs.net/config.002/netset.ini"));
  // Listing relies on the index alone: neither an overlong name nor a missing folder hides an
  // entry, so the user can still pick it for removal.
  EXPECT_EQ(Names(), (std::vector<std::string>{"Office", longName, "Gone"}));

  CTCPIPProtocol* p = nullptr;
  CDriver* d = nullptr;
  ExpectRefusal(
      "Error: This configuration can't be loaded: its name is longer than 255 characters.\n\nRemove it and "
      "save it again under a shorter name.");
  EXPECT_FALSE(db.LoadConfiguration(longName, p, d));
  ExpectRefusal(
      "Error: Configuration \"Gone\" can't be loaded: the file\n\nC:\\ORV\\PROG\\configs.net\\config.003\\netset.ini"
      "\n\nis missing.");
  EXPECT_FALSE(db.LoadConfiguration("Gone", p, d));
  EXPECT_EQ(host_.Verify(), "");
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(d, nullptr);

  // The user who declines a damaged image knows why: no further message.
  WriteHost("c/ORV/PROG/drivers.net/tcpip/ACME/E100B.DOS", "changed");
  host_.ExpectMessageBox([](const ui::MessageBoxRequest& r) {
    EXPECT_NE(r.text.find("has bad CRC"), std::string::npos) << r.text;
    return ui::IDNO;
  });
  EXPECT_FALSE(db.LoadConfiguration("Office", p, d));
  EXPECT_EQ(host_.Verify(), "");

  // What cannot be loaded can still be removed, its folder with it.
  EXPECT_TRUE(db.RemoveConfiguration(longName));
  EXPECT_FALSE(Folder("config.002"));
  EXPECT_EQ(Names(), (std::vector<std::string>{"Office", "Gone"}));
  EXPECT_EQ(host_.Verify(), "");
}

// An image outside the program folder is copied into the slot, so the configuration no longer
// depends on the user's own file. A driver constructed with true is stored with External=Y.
TEST_F(Databases, AUserDriverKeepsItsImageInTheConfiguration) {
  AwayFromProgramFolder();
  WriteHost("c/user/MYNDIS.DOS", "user's driver");
  CDriver user(true);
  user.m_Image = "C:\\user\\MYNDIS.DOS";
  user.m_Drivername = "{MYNDIS.DOS}";
  CConfigDatabase db;
  auto protocol = Protocol("PC01", "10.1.1.1");
  ASSERT_TRUE(db.SaveConfiguration("Mine", *protocol, user));
  EXPECT_EQ(ReadHost("c/ORV/PROG/configs.net/config.001/MYNDIS.DOS"), "user's driver");
  EXPECT_EQ(user.m_Image, "configs.net\\config.001\\MYNDIS.DOS");
  CIniFile stored("C:\\ORV\\PROG\\configs.net\\config.001\\netset.ini", "Driver", false);
  EXPECT_EQ(stored.GetString("External"), "Y");
  EXPECT_EQ(stored.GetString("ImageCRC"), testing::StoredCrc("user's driver"));

  // The image gone: nothing is stored, the slot is free again.
  CDriver gone(true);
  gone.m_Image = "C:\\user\\GONE.DOS";
  host_.ExpectMessageBox([](const ui::MessageBoxRequest& r) {
    EXPECT_NE(r.text.find("GONE.DOS"), std::string::npos);
    return ui::IDOK;
  });
  EXPECT_FALSE(db.SaveConfiguration("Gone", *protocol, gone));
  EXPECT_EQ(host_.Verify(), "");
  EXPECT_FALSE(Folder("config.002"));
  EXPECT_EQ(Names(), (std::vector<std::string>{"Mine"}));
}

// Taken as a path below configs.net, the key ..\..\VT leads to C:\ORV\VT. The removal has to
// refuse such a key, or keep.txt would be deleted along with that folder.
TEST_F(Databases, RemovalsStayInsideTheDatabase) {
  WriteHost(kIndex, "[Configurations]\r\n..\\..\\VT=Escape\r\nconfig.001=Half\r\n");
  WriteHost("c/ORV/VT/keep.txt", "keep");
  WriteHost("c/ORV/PROG/configs.net/config.001/netset.ini", "[Network]\r\n");
  // The subfolder makes this slot one that the removal cannot clear completely, which brings up
  // the "Can't delete" box.
  WriteHost("c/ORV/PROG/configs.net/config.001/sub/inner.txt", "x");
  CConfigDatabase db;
  EXPECT_FALSE(db.RemoveConfiguration("Escape"));
  EXPECT_EQ(ReadHost("c/ORV/VT/keep.txt"), "keep");

  // An interrupted removal leaves the marked name listed.
  host_.ExpectMessageBox([](const ui::MessageBoxRequest& r) {
    EXPECT_NE(r.text.find("Can't delete"), std::string::npos) << r.text;
    return ui::IDCANCEL;
  });
  EXPECT_FALSE(db.RemoveConfiguration("Half"));
  EXPECT_EQ(host_.Verify(), "");
  std::vector<std::string> names;
  db.GetConfigurations(names);
  // The marker is put in front of the stored name, so a half-removed configuration can be
  // recognized in the list. Escape carries no marker, so its refused removal left the entry as it
  // was.
  EXPECT_EQ(names, (std::vector<std::string>{"Escape", "{CONFIGURATION NOT PROPERLY REMOVED}Half"}));
}

// Empty folders are enough to fill the database, because a folder occupies its number even when no
// index exists. Numbering starts at 1, so the loop includes kMaxConfigurations itself.
TEST_F(Databases, AFullDatabase) {
  for (int n = 1; n <= kMaxConfigurations; ++n) {
    char key[16];
    // Pads to three digits, so 7 becomes config.007. The 16 bytes hold the prefix of seven
    // characters, up to eight digits and the terminating null.
    std::snprintf(key, sizeof key, "config.%03d", n);
    std::filesystem::create_directories(Host(std::string("c/ORV/PROG/configs.net/") + key));
  }
  auto protocol = Protocol("PC01", "10.0.0.5");
  auto driver = Driver();
  host_.ExpectMessageBox(
      MessageBoxAnswer{.text = "Error: No slot available for configuration \"Last\"", .buttons = ui::MB_OK});
  EXPECT_FALSE(CConfigDatabase().SaveConfiguration("Last", *protocol, *driver));
  EXPECT_EQ(host_.Verify(), "");
}

}  // namespace
}  // namespace orvando
