/*
 * Checks CTCPIPProtocol on a temporary machine: names and addresses that count up, settings kept
 * in the registry, configurations and drivers kept in ini files, and network files made from a
 * product's templates. The base fixture sets the program folder, and a derived one adds templates
 * and an output folder. Tests change a record, call one of its methods, then compare the registry
 * values or file bytes read directly, so a mistake shared by saving and loading would still show.
 * Relative database paths work because the program folder is the current directory.
 */
#include "build/network_records.h"

#include <gtest/gtest.h>

#include <fstream>

#include "build/app_profile.h"
#include "build/file_utils.h"
#include "orvando_fixture.h"
#include "platform/files.h"
#include "platform/machine.h"
#include "platform/registry.h"

namespace orvando {
namespace {

using namespace platform;
using testing::OrvandoTest;

// The key below HKEY_CURRENT_USER that StoredString and StoredDword open to see what SaveSettings
// wrote.
constexpr const char* kSection = "Software\\Orvando v1.0\\Orvando\\class CTCPIPProtocol";

class NetworkRecords : public OrvandoTest {
 protected:
  void SetUp() override {
    // The base must run first: it creates the folders and loads the machine that every later path
    // depends on.
    OrvandoTest::SetUp();
    g_ProgramFolder = "C:\\ORV\\PROG";
  }
  void TearDown() override {
    // The program folder is a global, so it is emptied here to keep it from reaching the next test
    // in the same process.
    g_ProgramFolder.clear();
    OrvandoTest::TearDown();
  }
  // The values of the record's section, read straight from the registry.
  std::optional<std::string> StoredString(const char* name) {
    HKEY key = 0;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, kSection, KEY_READ, &key) != ERROR_SUCCESS) return std::nullopt;
    std::string text;
    LSTATUS status = RegQueryString(key, name, text);
    // Closed before the status is looked at, so a missing value releases the key as well.
    RegCloseKey(key);
    if (status != ERROR_SUCCESS) return std::nullopt;
    return text;
  }
  // A missing key and a failed query both give nullopt, which differs from a stored 0 and makes a
  // comparison with a number fail.
  std::optional<std::uint32_t> StoredDword(const char* name) {
    HKEY key = 0;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, kSection, KEY_READ, &key) != ERROR_SUCCESS) return std::nullopt;
    DWORD value = 0;
    LSTATUS status = RegQueryDword(key, name, value);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS) return std::nullopt;
    return value;
  }
  void WriteConfigurations() {
    // Each key is a folder beside the index and its value is the name a record asks for: "Office"
    // leads to config.002. The first entry has an empty name and no folder.
    WriteHost("c/ORV/PROG/configs.net/configs.ini",
              "[Configurations]\r\nconfig.001=\r\nconfig.002=Office\r\nconfig.003=Lab\r\n");
    WriteHost("c/ORV/PROG/configs.net/config.002/netset.ini",
              "[Driver]\r\nImage=ne2000.com\r\n[Network]\r\nProtocol=tcpip\r\nIpaddress=192.168.0.10\r\n"
              "Netmask=255.255.252.0\r\nHostname=OFFICE01\r\n");
    // Lab is listed but holds another protocol, so it can be found and still not be loaded.
    WriteHost("c/ORV/PROG/configs.net/config.003/netset.ini", "[Network]\r\nProtocol=IPX\r\nHostname=LAB\r\n");
  }
};

TEST_F(NetworkRecords, ComputerNamesCountUp) {
  struct Case {
    const char* before;
    const char* after;
  };
  // Only the digits at the end count, and leading zeros are lost: "PC009" is "PC" and 9, giving
  // "PC10". No digits count as 0, so "PC" gives "PC1". The dash of "N-19" belongs to the text,
  // otherwise -19 would become -18. The long row of nines exceeds a signed 64-bit integer, so a
  // plain conversion to one would not pass.
  const Case cases[] = {
      {"PC009", "PC10"}, {"PC", "PC1"},    {"99", "100"},    {"", "1"},
      {"PC000", "PC1"},  {"A1B2", "A1B3"}, {"N-19", "N-20"}, {"PC99999999999999999999", "PC100000000000000000000"}};
  for (const auto& c : cases) {
    CTCPIPProtocol record;
    record.m_szComputerName = c.before;
    record.IncrementComputerName();
    EXPECT_EQ(record.m_szComputerName, c.after) << c.before;
  }
}

TEST_F(NetworkRecords, AddressesCountUp) {
  struct Case {
    std::uint32_t before, after;
  };
  const Case cases[] = {{0, 0},
                        {ParseAddress("10.0.0.255"), ParseAddress("10.0.1.0")},
                        {ParseAddress("192.168.0.255"), ParseAddress("192.168.1.0")},
                        {ParseAddress("10.0.0.1"), ParseAddress("10.0.0.2")},
                        // The last address stays: one more would be 0, which means DHCP.
                        {0xFFFFFFFFu, 0xFFFFFFFFu}};
  for (const auto& c : cases) {
    CTCPIPProtocol record;
    record.m_Ipaddress = c.before;
    record.IncrementAddress();
    EXPECT_EQ(record.m_Ipaddress, c.after) << DottedAddress(c.before);
  }
  EXPECT_EQ(DottedAddress(ParseAddress("10.0.1.0")), "10.0.1.0");
  EXPECT_EQ(ParseAddress("192.168.1.2"), 0xC0A80102u);
}

TEST_F(NetworkRecords, SettingsRoundTripThroughTheRegistry) {
  // Nothing saved yet: the computer's own name (cut to 15 characters) and the usual mask.
  WriteHost("machine.ini", "[os]\nfamily=NT\n[computer]\nname=WORKSTATION-0123456789\n[drives]\nC=c\n");
  Machine::Load(Host("machine.ini"));
  // Loading a machine resets the current directory, so the program folder has to be made current
  // again.
  SetCurrentDirectory("C:\\ORV\\PROG");
  {
    CTCPIPProtocol fresh;
    EXPECT_EQ(fresh.m_nKind, kFromSettings);
    EXPECT_EQ(fresh.m_Name, "");
    // "WORKSTATION-" takes 12 of the 15 characters, which leaves room for "012".
    EXPECT_EQ(fresh.m_szComputerName, "WORKSTATION-012");
    EXPECT_EQ(fresh.m_Ipaddress, 0u);
    EXPECT_EQ(fresh.m_Netmask, 0xFFFFFF00u);
    // The flag reports that nothing was stored, although the record holds usable defaults.
    EXPECT_TRUE(fresh.m_bLoadFailed);
  }

  CTCPIPProtocol record;
  record.m_szComputerName = "PC009";
  record.m_Ipaddress = ParseAddress("10.1.2.3");
  record.m_Netmask = ParseAddress("255.255.0.0");
  record.SaveSettings();
  EXPECT_EQ(StoredString("m_szComputerName"), "PC009");
  EXPECT_EQ(StoredDword("m_Ipaddress"), 0x0A010203u);
  EXPECT_EQ(StoredDword("m_Netmask"), 0xFFFF0000u);
  {
    // A new record without a name reads the settings in its constructor, so this checks the
    // loading half.
    CTCPIPProtocol next;
    EXPECT_EQ(next.m_szComputerName, "PC009");
    EXPECT_EQ(next.m_Ipaddress, 0x0A010203u);
    EXPECT_EQ(next.m_Netmask, 0xFFFF0000u);
  }

  // A DHCP record stores its name only; the last address and mask stay for the next run.
  CTCPIPProtocol dhcp;
  dhcp.m_szComputerName = "LAPTOP";
  dhcp.m_Ipaddress = 0;
  dhcp.m_Netmask = 0;
  dhcp.SaveSettings();
  EXPECT_EQ(StoredString("m_szComputerName"), "LAPTOP");
  EXPECT_EQ(StoredDword("m_Ipaddress"), 0x0A010203u);
  EXPECT_EQ(StoredDword("m_Netmask"), 0xFFFF0000u);

  // A stored configuration is no default for the next run.
  CTCPIPProtocol stored = record;
  stored.m_nKind = kStoredConfiguration;
  // Differs from the stored "LAPTOP", so a write to the registry would be noticed below.
  stored.m_szComputerName = "STORED";
  stored.SaveSettings();
  EXPECT_EQ(StoredString("m_szComputerName"), "LAPTOP");
  EXPECT_EQ(host_.Verify(), "");
}

TEST_F(NetworkRecords, StoredConfigurationsLoadAndSave) {
  WriteConfigurations();
  // "tcpip" in any case loads.
  CTCPIPProtocol office("Office");
  // The constructor with a name looks it up in the index, takes config.002 and reads the
  // netset.ini there.
  EXPECT_EQ(office.m_nKind, kStoredConfiguration);
  EXPECT_FALSE(office.m_bLoadFailed);
  EXPECT_EQ(office.m_szComputerName, "OFFICE01");
  EXPECT_EQ(DottedAddress(office.m_Ipaddress), "192.168.0.10");
  EXPECT_EQ(DottedAddress(office.m_Netmask), "255.255.252.0");
  // A null name means the record's own. The path is relative to the program folder.
  EXPECT_EQ(office.GetIniPath(nullptr), "configs.net\\config.002\\netset.ini");

  // Another protocol loads nothing, and a name the index does not know finds nothing;
  // either record keeps its previous values.
  for (const char* name : {"Lab", "Nowhere"}) {
    // Starting from the loaded values lets the checks tell "kept" from "reset to defaults".
    CTCPIPProtocol other = office;
    other.LoadFromIni(name, nullptr);
    // The requested name is taken over even when loading fails; only the values stay.
    EXPECT_EQ(other.m_Name, name);
    EXPECT_TRUE(other.m_bLoadFailed) << name;
    EXPECT_EQ(other.m_szComputerName, "OFFICE01") << name;
    EXPECT_EQ(DottedAddress(other.m_Ipaddress), "192.168.0.10") << name;
  }

  // Saving writes the record's section of its configuration: the other section and its bytes stay.
  office.m_szComputerName = "OFFICE02";
  office.m_Ipaddress = ParseAddress("192.168.0.11");
  // Two nulls select the record's own name and the default section "Network".
  EXPECT_TRUE(office.Save(nullptr, nullptr));
  // Existing keys are replaced where they stand, so their order stays, while the protocol is
  // rewritten in capitals.
  EXPECT_EQ(ReadHost("c/ORV/PROG/configs.net/config.002/netset.ini"),
            "[Driver]\r\nImage=ne2000.com\r\n[Network]\r\nProtocol=TCPIP\r\nIpaddress=192.168.0.11\r\n"
            "Netmask=255.255.252.0\r\nHostname=OFFICE02\r\n");
  CTCPIPProtocol again("Office");
  EXPECT_EQ(again.m_szComputerName, "OFFICE02");
  EXPECT_EQ(again.m_Ipaddress, office.m_Ipaddress);

  // A record from the settings becomes a stored configuration; DHCP is stored as 0.0.0.0.
  CTCPIPProtocol lab;
  lab.m_szComputerName = "LAB7";
  lab.m_Ipaddress = 0;
  EXPECT_TRUE(lab.Save("Lab", "Network"));
  EXPECT_EQ(lab.m_nKind, kStoredConfiguration);
  // Protocol and Hostname were there and keep their places; the address and mask are new and
  // follow them. The mask is the default, as this test saved nothing to the registry.
  EXPECT_EQ(ReadHost("c/ORV/PROG/configs.net/config.003/netset.ini"),
            "[Network]\r\nProtocol=TCPIP\r\nHostname=LAB7\r\nIpaddress=0.0.0.0\r\nNetmask=255.255.255.0\r\n");
  CTCPIPProtocol labAgain("Lab");
  // The same name failed to load above: saving replaced IPX with TCPIP.
  EXPECT_FALSE(labAgain.m_bLoadFailed);
  EXPECT_EQ(labAgain.m_Ipaddress, 0u);

  // A name the index does not list is not written anywhere.
  CTCPIPProtocol stray;
  EXPECT_FALSE(stray.Save("Nowhere", nullptr));
  // This is where the file would land if an unknown name were taken as an empty folder name.
  EXPECT_FALSE(FileExists("C:\\ORV\\PROG\\configs.net\\netset.ini"));
  EXPECT_EQ(host_.Verify(), "");
}

TEST_F(NetworkRecords, DriverRecordsLiveInTheDriverDatabase) {
  // The key is the manufacturer's folder and the value the name shown, as in the index of
  // configurations.
  WriteHost("c/ORV/PROG/drivers.net/tcpip/mans.ini", "[Manufacturers]\r\nacme=Acme Networks\r\nzed=Zed\r\n");
  CTCPIPProtocol record;  // any record: the kind decides the database
  record.m_nKind = kDatabaseDriver;
  EXPECT_EQ(record.GetIniPath("Zed"), "drivers.net\\tcpip\\zed\\drivers.ini");
  // GetIniPath also stores the name it was given in the record.
  EXPECT_EQ(record.m_Name, "Zed");
  EXPECT_EQ(record.GetIniPath("zed"), "drivers.net\\tcpip\\\\drivers.ini");  // values compare with case
  // The first argument picks the file through the index, the second becomes the section.
  CIniFile ini = record.OpenIni("Acme Networks", "NE2000");
  EXPECT_EQ(ini.File(), "drivers.net\\tcpip\\acme\\drivers.ini");
  EXPECT_EQ(ini.Section(), "NE2000");
  EXPECT_FALSE(ini.ShowErrors());
  // Without a given section, a record from the settings uses "Network".
  EXPECT_EQ(CTCPIPProtocol().GetSectionName(nullptr), "Network");
}

class NetworkFiles : public NetworkRecords {
 protected:
  void SetUp() override {
    NetworkRecords::SetUp();
    // The left side is the file to create, the right side its template relative to the product
    // folder.
    WriteHost("c/ORV/MASTER/network.ini", "[protocol]\r\nImnet.ini=net\\imnet.tpl\r\nwattcp.cfg=net\\wattcp.tpl\r\n");
    WriteHost("c/ORV/MASTER/net/imnet.tpl",
              "; imaging network\r\n[HOST_INFO]\r\nHOSTNAME=NONAME\r\n[SERVER]\r\nPort=2121\r\n");
    // The template's own line ends (LF here) reach the diskette unchanged.
    WriteHost("c/ORV/MASTER/net/wattcp.tpl", "# wattcp\nhostname = %s\nmy_ip = %s\nnetmask = %s\n");
    // Writing any file creates its parent folders, so the output folder exists before WriteFiles
    // runs.
    WriteHost("c/tmp/OVW/1/.keep", "");
  }
};

TEST_F(NetworkFiles, GeneratedFilesByteForByte) {
  struct Case {
    const char* name;
    const char* address;
    const char* mask;
    const char* wattcp;
    const char* onDisk;  // the name as both files hold it, one byte a character
  };
  const Case cases[] = {
      {"PC009", "192.168.0.10", "255.255.255.0",
       "# wattcp\nhostname = PC009\nmy_ip = 192.168.0.10\nnetmask = 255.255.255.0\n", "PC009"},
      {"LAPTOP", "0.0.0.0", "255.255.255.0", "# wattcp\nhostname = LAPTOP\nmy_ip = DHCP\nnetmask = DHCP\n", "LAPTOP"},
      {"CAFÉ-2", "0.0.0.0", "255.255.255.0", "# wattcp\nhostname = CAF\xC9-2\nmy_ip = DHCP\nnetmask = DHCP\n",
       "CAF\xC9-2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CTCPIPProtocol record;
    record.m_szComputerName = c.name;
    record.m_Ipaddress = ParseAddress(c.address);
    record.m_Netmask = ParseAddress(c.mask);
    EXPECT_TRUE(record.WriteFiles("C:\\ORV\\MASTER", "C:\\tmp\\OVW\\1"));
    // The current directory must be back afterwards, since the relative database paths depend on
    // it.
    EXPECT_EQ(GetCurrentDirectory(), "C:\\ORV\\PROG");
    EXPECT_EQ(ReadHost("c/tmp/OVW/1/wattcp.cfg"), c.wattcp);
    EXPECT_EQ(ReadHost("c/tmp/OVW/1/Imnet.ini"), std::string("; imaging network\r\n[HOST_INFO]\r\nHOSTNAME=") +
                                                     c.onDisk + "\r\n[SERVER]\r\nPort=2121\r\n");
  }
  // The product's templates are untouched.
  EXPECT_EQ(ReadHost("c/ORV/MASTER/net/imnet.tpl"),
            "; imaging network\r\n[HOST_INFO]\r\nHOSTNAME=NONAME\r\n[SERVER]\r\nPort=2121\r\n");
  EXPECT_EQ(host_.Verify(), "");
}

TEST_F(NetworkFiles, TemplatesGetOnlyTheirThreeTexts) {
  // Directives beyond the three texts, or of another kind, stay as they stand.
  WriteHost("c/ORV/MASTER/net/wattcp.tpl", "%s %s %s %s %d %n %x %%\r\n");
  WriteHost("c/ORV/MASTER/net/imnet.tpl", "[OTHER]\r\nx=1\r\n");
  CTCPIPProtocol record;
  record.m_szComputerName = "HOST";
  record.m_Ipaddress = ParseAddress("10.0.0.1");
  record.m_Netmask = ParseAddress("255.0.0.0");
  EXPECT_TRUE(record.WriteFiles("C:\\ORV\\MASTER", "C:\\tmp\\OVW\\1"));
  // The first three %s take name, address and mask; the fourth stays, and %% becomes one percent
  // sign. Passing the template to printf would instead read arguments that do not exist, and %n
  // would write through one.
  EXPECT_EQ(ReadHost("c/tmp/OVW/1/wattcp.cfg"), "HOST 10.0.0.1 255.0.0.0 %s %d %n %x %\r\n");
  // A template without the section gets it added.
  EXPECT_EQ(ReadHost("c/tmp/OVW/1/Imnet.ini"), "[OTHER]\r\nx=1\r\n[HOST_INFO]\r\nHOSTNAME=HOST\r\n");
  EXPECT_EQ(host_.Verify(), "");
}

TEST_F(NetworkFiles, MissingTemplatesWriteNothing) {
  CTCPIPProtocol record;
  record.m_szComputerName = "HOST";
  std::filesystem::remove(Host("c/ORV/MASTER/net/wattcp.tpl"));
  host_.ExpectMessageBox(
      "An error occured while reading the file\n\nnet\\wattcp.tpl\nThe system cannot find the file specified.");
  EXPECT_FALSE(record.WriteFiles("C:\\ORV\\MASTER", "C:\\tmp\\OVW\\1"));
  EXPECT_FALSE(FileExists("C:\\tmp\\OVW\\1\\wattcp.cfg"));
  EXPECT_EQ(host_.Verify(), "");

  std::filesystem::remove(Host("c/ORV/MASTER/net/imnet.tpl"));
  // Clears what an earlier call may have left, so the check below speaks for the second call
  // alone.
  std::filesystem::remove(Host("c/tmp/OVW/1/Imnet.ini"));
  // Both templates are gone now, yet one box is expected: the first failure ends the work.
  host_.ExpectMessageBox([](const ui::MessageBoxRequest& r) {
    EXPECT_NE(r.text.find("imnet.tpl"), std::string::npos) << r.text;
    return ui::IDOK;
  });
  EXPECT_FALSE(record.WriteFiles("C:\\ORV\\MASTER", "C:\\tmp\\OVW\\1"));
  EXPECT_FALSE(FileExists("C:\\tmp\\OVW\\1\\Imnet.ini"));
  // The directory is restored on the failing path too.
  EXPECT_EQ(GetCurrentDirectory(), "C:\\ORV\\PROG");
  EXPECT_EQ(host_.Verify(), "");
}

TEST_F(NetworkRecords, CopiesKeepEveryField) {
  CTCPIPProtocol a;
  a.m_Name = "Office";
  a.m_nKind = kStoredConfiguration;
  a.m_bLoadFailed = false;
  a.m_szComputerName = "PC1";
  // 5 and 7 differ from the defaults, so a field left out of the copy would show.
  a.m_Ipaddress = 5;
  a.m_Netmask = 7;
  CTCPIPProtocol b(a);
  EXPECT_EQ(b.m_Name, "Office");
  EXPECT_EQ(b.m_nKind, kStoredConfiguration);
  EXPECT_FALSE(b.m_bLoadFailed);
  EXPECT_EQ(b.m_Ipaddress, 5u);
  EXPECT_EQ(b.m_Netmask, 7u);
  // The protocol part alone, as the network page takes a loaded record.
  CTCPIPProtocol page;
  // Assigning through the base reference copies the CProtocol part, which includes the computer
  // name. Address and mask belong to the derived class and keep the defaults of the new record.
  static_cast<CProtocol&>(page) = a;
  EXPECT_EQ(page.m_szComputerName, "PC1");
  EXPECT_EQ(page.m_Name, "Office");
  EXPECT_EQ(page.m_Ipaddress, 0u);
  EXPECT_EQ(page.m_Netmask, 0xFFFFFF00u);
}

}  // namespace
}  // namespace orvando
