// The IP address edit: its three messages, the keyboard filter and the exchange with a member.
#include "wizard/ip_address.h"

#include <gtest/gtest.h>

#include "platform/ui/headless.h"

namespace orvando {
namespace {

namespace ui = platform::ui;
using ui::headless::HeadlessHost;
using ui::headless::User;

class IpAddressTest : public ::testing::Test {
 protected:
  IpAddressTest()
      : dialog_(ui::WindowSpec{
            .kind = ui::WindowKind::Dialog,
            .name = "CNetworkSetupPage",
            .templateId = 136,
            .clientSize = {200, 60},
            .controls = {CIpAddress::Row(1018, {10, 10, 80, 12}), CIpAddress::Row(1020, {10, 30, 80, 12})}}) {}

  std::uint32_t Get(int id) {
    std::uint32_t value = 0xDEADBEEF;
    EXPECT_EQ(SendIpAddressMessage(dialog_, id, IPA_GETADDRESS, 0, reinterpret_cast<std::intptr_t>(&value)), 0);
    return value;
  }
  void Set(int id, std::uint32_t address) {
    EXPECT_EQ(SendIpAddressMessage(dialog_, id, IPA_SETADDRESS, 0, static_cast<std::intptr_t>(address)), 0);
  }

  HeadlessHost host_;
  ui::Window dialog_;
};

TEST_F(IpAddressTest, MessageNumbersAndTheRowOfTheClass) {
  EXPECT_EQ(IPA_SHOWDHCP, 0x464u);
  EXPECT_EQ(IPA_SETADDRESS, 0x465u);
  EXPECT_EQ(IPA_GETADDRESS, 0x466u);
  // Whatever the template said, the control is a visible bordered child that Tab reaches.
  ui::ControlSpec row = CIpAddress::Row(1018, {1, 2, 3, 4});
  EXPECT_EQ(row.kind, ui::ControlKind::IpAddress);
  EXPECT_TRUE(row.visible);
  EXPECT_EQ(row.style & (ui::style::kBorder | ui::style::kClientEdge), ui::style::kBorder | ui::style::kClientEdge);
  EXPECT_EQ(row.style & ui::style::kNoTabStop, 0u);
  // Registration happens once; later calls succeed without doing anything.
  EXPECT_TRUE(CIpAddress::Register());
  EXPECT_TRUE(CIpAddress::Register());
  EXPECT_TRUE(CIpAddress::Registered());
}

TEST_F(IpAddressTest, AddressesInAndOut) {
  struct Case {
    std::uint32_t address;
    const char* text;
  };
  const Case cases[] = {
      {0xC0A80001u, "192.168.0.1"},   {0, "0.0.0.0"},           {0x0A000001u, "10.0.0.1"},
      {0xFFFFFF00u, "255.255.255.0"}, {0x01020304u, "1.2.3.4"},
  };
  for (const Case& c : cases) {
    Set(1018, c.address);
    EXPECT_EQ(dialog_.At(1018).Text(), c.text);
    EXPECT_EQ(Get(1018), c.address) << c.text;
  }
  // 255.255.255.255 cannot be told from "no address": both give 0.
  Set(1018, 0xFFFFFFFFu);
  EXPECT_EQ(dialog_.At(1018).Text(), "255.255.255.255");
  EXPECT_EQ(Get(1018), 0u);
}

TEST_F(IpAddressTest, TextsThatAreNoAddressGiveZero) {
  for (const char* text : {"", "DHCP", "1.2.3.4.5", "300.1.1.1", "1..2.3", "abc"}) {
    dialog_.At(1018).SetText(text);
    EXPECT_EQ(Get(1018), 0u) << text;
  }
  // The sockets library's short forms are addresses too.
  dialog_.At(1018).SetText("10.1");
  EXPECT_EQ(Get(1018), 0x0A000001u);
  Set(1018, 0xC0A80001u);
  EXPECT_EQ(SendIpAddressMessage(dialog_, 1018, IPA_SHOWDHCP, 0, 0), 0);
  EXPECT_EQ(dialog_.At(1018).Text(), "DHCP");
  EXPECT_EQ(Get(1018), 0u);
  // A null pointer is not written through; a window without the control answers 0.
  EXPECT_EQ(SendIpAddressMessage(dialog_, 1018, IPA_GETADDRESS, 0, 0), 0);
  EXPECT_EQ(SendIpAddressMessage(dialog_, 4711, IPA_SHOWDHCP, 0, 0), 0);
}

TEST_F(IpAddressTest, TypingTakesDigitsDotsAndBackspaceOnly) {
  host_.ExpectWindow(136, [&](User& u) {
    u.Type(1018, "192.168.1.1");
    EXPECT_EQ(host_.BeepCount(), 0);
    u.Append(1018, "x");  // a letter beeps and changes nothing
    EXPECT_EQ(u.Text(1018), "192.168.1.1");
    EXPECT_EQ(host_.BeepCount(), 1);
    u.Append(1018, "\b\b");
    EXPECT_EQ(u.Text(1018), "192.168.1");
    u.Append(1018, " -7");
    EXPECT_EQ(u.Text(1018), "192.168.17");
    EXPECT_EQ(host_.BeepCount(), 3);
    u.SetText(1018, "DHCP or so");  // pasted text is not filtered
    EXPECT_EQ(u.Text(1018), "DHCP or so");
    u.End(ui::IDOK);
  });
  dialog_.RunModal();
  EXPECT_EQ(host_.Verify(), "");
}

TEST_F(IpAddressTest, ExchangeWithAMember) {
  std::uint32_t address = 0xC0A80A02u, mask = 0xFFFFFF00u;
  DDX_IPAddress(false, dialog_, 1018, address);
  DDX_IPAddress(false, dialog_, 1020, mask);
  EXPECT_EQ(dialog_.At(1018).Text(), "192.168.10.2");
  EXPECT_EQ(dialog_.At(1020).Text(), "255.255.255.0");
  dialog_.At(1018).SetText("10.0.0.7");
  DDX_IPAddress(true, dialog_, 1018, address);
  EXPECT_EQ(address, 0x0A000007u);
  // An empty control gives 0, which the page refuses with a message of its own.
  dialog_.At(1020).SetText("");
  DDX_IPAddress(true, dialog_, 1020, mask);
  EXPECT_EQ(mask, 0u);
  // A page without the control leaves the member alone.
  std::uint32_t other = 5;
  DDX_IPAddress(true, dialog_, 1999, other);
  EXPECT_EQ(other, 5u);
}

}  // namespace
}  // namespace orvando
