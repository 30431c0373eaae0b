/*
 * Messages reach the edit through a short-lived CIpAddress that holds only a reference to it, so
 * the edit's text is the sole copy of the address. DDX_IPAddress calls SendIpAddressMessage, which
 * finds the control and hands the message to WindowProc. The registration flag plays no part in
 * that path.
 */
#include "ip_address.h"

#include <atomic>

#include "platform/sockets.h"
#include "platform/text.h"

namespace orvando {

namespace ui = platform::ui;

namespace {
std::atomic<bool> g_Registered{false};
}  // namespace

bool CIpAddress::Register() {
  g_Registered.store(true);
  return true;
}

bool CIpAddress::Registered() { return g_Registered.load(); }

ui::ControlSpec CIpAddress::Row(int id, ui::Rect rect) {
  return ui::ControlSpec{.kind = ui::ControlKind::IpAddress,
                         .id = id,
                         .rect = rect,
                         .style = ui::style::kBorder | ui::style::kClientEdge,
                         .visible = true};
}

std::intptr_t CIpAddress::WindowProc(unsigned message, std::uintptr_t, std::intptr_t lParam) {
  switch (message) {
    case IPA_SHOWDHCP: ShowDHCP(); return 0;
    case IPA_SETADDRESS: SetAddress(static_cast<std::uint32_t>(lParam)); return 0;
    case IPA_GETADDRESS:
      if (auto* out = reinterpret_cast<std::uint32_t*>(lParam)) *out = GetAddress();
      return 0;
    default: return 0;
  }
}

void CIpAddress::ShowDHCP() { m_Edit.SetText("DHCP"); }

void CIpAddress::SetAddress(std::uint32_t address) {
  // The highest byte comes first: 0x01020304 gives the parts 1, 2, 3 and 4.
  m_Edit.SetText(
      platform::Format("%u.%u.%u.%u", address >> 24, (address >> 16) & 0xFF, (address >> 8) & 0xFF, address & 0xFF));
}

std::uint32_t CIpAddress::GetAddress() const {
  // The parser returns network byte order, hence the conversion. The word "DHCP" does not parse
  // and reads as 0, so callers must not read the field into a member they want to keep while it is
  // shown.
  std::uint32_t address = platform::inet_addr(m_Edit.Text());
  return address == platform::INADDR_NONE ? 0 : platform::NetworkToHost32(address);
}

std::intptr_t SendIpAddressMessage(ui::Window& window, int id, unsigned message, std::uintptr_t wParam,
                                   std::intptr_t lParam) {
  auto* edit = dynamic_cast<ui::IpAddressEdit*>(window.Find(id));
  if (!edit) return 0;
  return CIpAddress(*edit).WindowProc(message, wParam, lParam);
}

void DDX_IPAddress(bool saveAndValidate, ui::Window& page, int id, std::uint32_t& value) {
  if (saveAndValidate)
    SendIpAddressMessage(page, id, IPA_GETADDRESS, 0, reinterpret_cast<std::intptr_t>(&value));
  else
    SendIpAddressMessage(page, id, IPA_SETADDRESS, 0, static_cast<std::intptr_t>(value));
}

}  // namespace orvando
