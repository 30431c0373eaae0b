#pragma once
// The edit of an IPv4 address (window class "ipaddress"): an edit that takes
// only digits, '.' and control characters from the keyboard, can show the word
// "DHCP" instead of an address, and puts and takes the address as a 32-bit
// number in host byte order through three private messages. Pages exchange it
// with a member through DDX_IPAddress.

#include <cstdint>

#include "platform/ui/control.h"
#include "platform/ui/window.h"

namespace orvando {

inline constexpr unsigned IPA_SHOWDHCP = platform::ui::WM_USER + 100;    // 0x464
inline constexpr unsigned IPA_SETADDRESS = platform::ui::WM_USER + 101;  // 0x465, lParam: the address
inline constexpr unsigned IPA_GETADDRESS = platform::ui::WM_USER + 102;  // 0x466, lParam: std::uint32_t*

class CIpAddress {
 public:
  explicit CIpAddress(platform::ui::IpAddressEdit& edit) : m_Edit(edit) {}

  // Registers the class once per process; later calls succeed without doing anything.
  static bool Register();
  static bool Registered();

  // A control row of the class as its creation makes it: whatever the
  // template says, a visible child with a border, a sunken edge and a tab stop.
  static platform::ui::ControlSpec Row(int id, platform::ui::Rect rect);

  // The private messages; other messages are the edit's own (0).
  std::intptr_t WindowProc(unsigned message, std::uintptr_t wParam, std::intptr_t lParam);

  void ShowDHCP();
  void SetAddress(std::uint32_t address);
  // 0 for a text that is no address, and for 255.255.255.255.
  std::uint32_t GetAddress() const;

 private:
  platform::ui::IpAddressEdit& m_Edit;
};

// Sends a private message to the control `id` of the window; 0 when the window
// has no such control.
std::intptr_t SendIpAddressMessage(platform::ui::Window& window, int id, unsigned message, std::uintptr_t wParam,
                                   std::intptr_t lParam);

// Reading the page (saveAndValidate) takes the control's address into the
// member, else the control shows the member. A page without the control leaves both alone.
void DDX_IPAddress(bool saveAndValidate, platform::ui::Window& page, int id, std::uint32_t& value);

}  // namespace orvando
