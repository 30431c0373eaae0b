#pragma once
// OLE_COLOR values: 0x00BBGGRR for a plain colour, 0x80000000 | index for one
// of the system's colours, resolved from the standard colour scheme.

#include <cstdint>
#include <optional>

#include "platform/gfx/raster.h"

namespace platform::gfx {

enum SystemColorIndex : std::uint32_t {
  COLOR_SCROLLBAR = 0,
  COLOR_BACKGROUND = 1,
  COLOR_ACTIVECAPTION = 2,
  COLOR_INACTIVECAPTION = 3,
  COLOR_MENU = 4,
  COLOR_WINDOW = 5,
  COLOR_WINDOWFRAME = 6,
  COLOR_MENUTEXT = 7,
  COLOR_WINDOWTEXT = 8,
  COLOR_CAPTIONTEXT = 9,
  COLOR_ACTIVEBORDER = 10,
  COLOR_INACTIVEBORDER = 11,
  COLOR_APPWORKSPACE = 12,
  COLOR_HIGHLIGHT = 13,
  COLOR_HIGHLIGHTTEXT = 14,
  COLOR_BTNFACE = 15,
  COLOR_BTNSHADOW = 16,
  COLOR_GRAYTEXT = 17,
  COLOR_BTNTEXT = 18,
  COLOR_INACTIVECAPTIONTEXT = 19,
  COLOR_BTNHIGHLIGHT = 20,
  COLOR_3DDKSHADOW = 21,
  COLOR_3DLIGHT = 22,
  COLOR_INFOTEXT = 23,
  COLOR_INFOBK = 24,
  COLOR_HOTLIGHT = 26,
  COLOR_GRADIENTACTIVECAPTION = 27,
  COLOR_GRADIENTINACTIVECAPTION = 28,
};

inline constexpr std::uint32_t kSystemColorFlag = 0x80000000u;

// The scheme's colour for an index; nullopt for an index the scheme lacks.
std::optional<Rgb> GetSysColor(std::uint32_t index);

// OleTranslateColor: a plain colour keeps its low 24 bits, a system colour is
// looked up; nullopt for an unknown system index or a value with other high bits.
std::optional<Rgb> TranslateColor(std::uint32_t oleColor);

// For drawing: like TranslateColor, but a colour that cannot be translated draws black.
Rgb ResolveColor(std::uint32_t oleColor);

}  // namespace platform::gfx
