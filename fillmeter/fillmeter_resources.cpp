/*
 * Builds the two resources the module serves: the serialised type library and a hand-drawn toolbox
 * picture packed as a DIB. A lookup by type and number returns a view into strings made once on
 * the first call, so callers hold no copy.
 */
#include "fillmeter_resources.h"

#include <string>

#include "fillmeter_ids.h"
#include "fillmeter_typelib.h"
#include "platform/gfx/dib.h"

namespace fillmeter {

using platform::gfx::Raster;
using platform::gfx::Rgb;

Raster ToolboxPicture() {
  constexpr Rgb kFace = 0xC0C0C0, kShadow = 0x808080, kLight = 0xFFFFFF, kDark = 0x000000;
  Raster r(16, 15, kFace);
  // A sunken bar across the middle, three fifths filled with the default
  // gradient (blue to black), so the picture reads as the control at a glance.
  constexpr int top = 3, bottom = 11, left = 0, right = 15;
  // FillBox includes both end coordinates, and later boxes win: the light right edge takes over
  // the corner (15, 3) from the shadow.
  r.FillBox(left, top, right, top, kShadow);
  r.FillBox(left, top, left, bottom, kShadow);
  r.FillBox(left, bottom, right, bottom, kLight);
  r.FillBox(right, top, right, bottom, kLight);
  r.FillBox(left + 1, top + 1, right - 1, top + 1, kDark);
  r.FillBox(left + 1, top + 1, left + 1, bottom - 1, kDark);
  constexpr int fillFrom = left + 2, fillTo = left + 9;
  for (int x = fillFrom; x <= fillTo; ++x) {
    // Blue falls from 255 at x = 2 to 115 at x = 9, so it stays within a byte.
    const int blue = 255 - (x - fillFrom) * 20;
    r.FillBox(x, top + 2, x, bottom - 1, platform::gfx::MakeRgb(0, 0, blue));
  }
  return r;
}

// The views point into function statics, so they outlive the call.
std::optional<std::string_view> FindModuleResource(std::string_view type, int id) {
  static const std::string typeLibrary = platform::com::WriteTypeLibrary(FillmeterTypeLibrary());
  static const std::string toolbox = platform::gfx::PackedDibOf(ToolboxPicture());
  if (type == platform::com::kTypeLibResourceType && id == platform::com::kTypeLibResourceId) return typeLibrary;
  if (type == "BITMAP" && id == kToolboxBitmap) return toolbox;
  return std::nullopt;
}

}  // namespace fillmeter
