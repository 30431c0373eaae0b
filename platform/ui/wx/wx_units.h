#pragma once
// From a window's design units to this screen's pixels. Twips go through the
// screen's logical resolution (1440 twips an inch; 15 a pixel at 96 dpi).
// Dialog units go through the base units of the dialog's font, measured the
// way the old dialog manager measured them: a quarter of the average width of
// the 52 letters across, an eighth of the character height down.

#include <string>

#include "platform/ui/control.h"
#include "platform/ui/geometry.h"

class wxFont;
class wxWindow;

namespace platform::ui::wx {

struct UnitScale {
  int dpi_x = 96;
  int dpi_y = 96;
  int base_x = kDialogBaseUnitX;
  int base_y = kDialogBaseUnitY;

  int X(int v, Units u) const;
  int Y(int v, Units u) const;
  // Edges are converted, not extents, so that neighbouring controls stay flush.
  Rect ToPixels(const Rect& r, Units u) const;
  Size ToPixels(Size s, Units u) const;
  int FromPixelsX(int px, Units u) const;
  int FromPixelsY(int px, Units u) const;
};

// The screen's resolution and the base units of `dialog_font`.
UnitScale MeasureScale(const wxFont& dialog_font);

// The font a control is drawn with: its own, else the window's, else the
// classic default of the window's kind (8 pt for dialogs, 8.25 pt for forms).
// Faces this machine lacks are replaced by ones with the same metrics.
wxFont MakeFont(const Font& own, const Font& window_font, bool form);

// The host face used for a face name of the programs.
std::string HostFace(const std::string& face);

}  // namespace platform::ui::wx
