#include "platform/gfx/system_colors.h"

#include <array>

namespace platform::gfx {

namespace {

// The standard colour scheme of the 32-bit desktops the programs were made for.
// Index 25 has no colour of its own there.
constexpr std::array<std::optional<Rgb>, 29> kStandardScheme = {
    MakeRgb(192, 192, 192),  // 0 scroll bar
    MakeRgb(0, 128, 128),    // 1 desktop
    MakeRgb(0, 0, 128),      // 2 active caption
    MakeRgb(128, 128, 128),  // 3 inactive caption
    MakeRgb(192, 192, 192),  // 4 menu
    MakeRgb(255, 255, 255),  // 5 window
    MakeRgb(0, 0, 0),        // 6 window frame
    MakeRgb(0, 0, 0),        // 7 menu text
    MakeRgb(0, 0, 0),        // 8 window text
    MakeRgb(255, 255, 255),  // 9 caption text
    MakeRgb(192, 192, 192),  // 10 active border
    MakeRgb(192, 192, 192),  // 11 inactive border
    MakeRgb(128, 128, 128),  // 12 application workspace
    MakeRgb(0, 0, 128),      // 13 highlight
    MakeRgb(255, 255, 255),  // 14 highlight text
    MakeRgb(192, 192, 192),  // 15 button face
    MakeRgb(128, 128, 128),  // 16 button shadow
    MakeRgb(128, 128, 128),  // 17 grey text
    MakeRgb(0, 0, 0),        // 18 button text
    MakeRgb(192, 192, 192),  // 19 inactive caption text
    MakeRgb(255, 255, 255),  // 20 button highlight
    MakeRgb(0, 0, 0),        // 21 3-D dark shadow
    MakeRgb(223, 223, 223),  // 22 3-D light
    MakeRgb(0, 0, 0),        // 23 tooltip text
    MakeRgb(255, 255, 225),  // 24 tooltip background
    std::nullopt,            // 25
    MakeRgb(0, 0, 255),      // 26 hot-tracked item
    MakeRgb(16, 132, 208),   // 27 gradient of the active caption
    MakeRgb(181, 181, 181),  // 28 gradient of the inactive caption
};

}  // namespace

std::optional<Rgb> GetSysColor(std::uint32_t index) {
  if (index >= kStandardScheme.size()) return std::nullopt;
  return kStandardScheme[index];
}

std::optional<Rgb> TranslateColor(std::uint32_t oleColor) {
  switch (oleColor & 0xFF000000u) {
    case 0: return oleColor & 0x00FFFFFFu;
    case kSystemColorFlag: return GetSysColor(oleColor & 0x00FFFFFFu);
    default: return std::nullopt;
  }
}

Rgb ResolveColor(std::uint32_t oleColor) { return TranslateColor(oleColor).value_or(0); }

}  // namespace platform::gfx
