#pragma once
// Points, sizes and rectangles, and the three units a window's geometry can be
// given in. Forms are laid out in twips (1/1440 inch), dialogs and property
// pages in dialog units (a quarter of the dialog font's average character
// width across, an eighth of its height down), backends in pixels. The model
// keeps every control's geometry in its window's own unit, exactly as the
// control table gives it, so code that reads Left or Width back sees the
// design values; only backends convert.

#include <cstdint>

namespace platform::ui {

struct Point {
  int x = 0;
  int y = 0;
  bool operator==(const Point&) const = default;
};

struct Size {
  int width = 0;
  int height = 0;
  bool operator==(const Size&) const = default;
};

// Left, top, width, height (not right and bottom): the shape of both the
// forms designer's properties and a dialog template's control lines.
struct Rect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  int Right() const { return left + width; }
  int Bottom() const { return top + height; }
  // Strictly inside: a point on the edge is outside, as a drop target test wants.
  bool StrictlyContains(Point p) const { return p.x > left && p.x < Right() && p.y > top && p.y < Bottom(); }
  bool operator==(const Rect&) const = default;
};

enum class Units { Twips, DialogUnits, Pixels };

// The screen the programs were designed for: 96 pixels per inch, so 15 twips a
// pixel in both directions.
inline constexpr int kTwipsPerPixel = 15;

// Dialog base units of the dialogs' font (8 pt sans serif at 96 dpi): the
// average character is 6 pixels wide and 13 pixels high.
inline constexpr int kDialogBaseUnitX = 6;
inline constexpr int kDialogBaseUnitY = 13;

// Rounded to the nearest pixel, as the designers' runtime does.
inline int TwipsToPixels(int twips) {
  return twips >= 0 ? (twips + kTwipsPerPixel / 2) / kTwipsPerPixel : -((-twips + kTwipsPerPixel / 2) / kTwipsPerPixel);
}
inline int PixelsToTwips(int pixels) { return pixels * kTwipsPerPixel; }

// The dialog manager's MapDialogRect rule: multiply, then divide with truncation.
inline int DialogXToPixels(int dlu) { return dlu * kDialogBaseUnitX / 4; }
inline int DialogYToPixels(int dlu) { return dlu * kDialogBaseUnitY / 8; }

inline int ToPixelsX(int v, Units u) {
  return u == Units::Twips ? TwipsToPixels(v) : u == Units::DialogUnits ? DialogXToPixels(v) : v;
}
inline int ToPixelsY(int v, Units u) {
  return u == Units::Twips ? TwipsToPixels(v) : u == Units::DialogUnits ? DialogYToPixels(v) : v;
}
inline Rect ToPixels(const Rect& r, Units u) {
  // Edges are converted, not the extent, so neighbouring controls stay flush.
  int l = ToPixelsX(r.left, u), t = ToPixelsY(r.top, u);
  return {l, t, ToPixelsX(r.left + r.width, u) - l, ToPixelsY(r.top + r.height, u) - t};
}
inline Size ToPixels(Size s, Units u) { return {ToPixelsX(s.width, u), ToPixelsY(s.height, u)}; }

// Pixels back into a unit (used when a backend reports a new client size).
inline int FromPixelsX(int px, Units u) {
  return u == Units::Twips ? PixelsToTwips(px) : u == Units::DialogUnits ? px * 4 / kDialogBaseUnitX : px;
}
inline int FromPixelsY(int px, Units u) {
  return u == Units::Twips ? PixelsToTwips(px) : u == Units::DialogUnits ? px * 8 / kDialogBaseUnitY : px;
}

// Colours as the old runtime stores them: 0x00BBGGRR.
using Color = std::uint32_t;
inline constexpr Color RGB(int r, int g, int b) {
  return static_cast<Color>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
inline constexpr int RedOf(Color c) { return static_cast<int>(c & 0xFF); }
inline constexpr int GreenOf(Color c) { return static_cast<int>((c >> 8) & 0xFF); }
inline constexpr int BlueOf(Color c) { return static_cast<int>((c >> 16) & 0xFF); }
// "Use the system's colour for this control".
inline constexpr Color kDefaultColor = 0xFFFFFFFFu;

}  // namespace platform::ui
