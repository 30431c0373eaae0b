/*
 * Turns lengths in design units into pixels and back with rounded integer ratios, and builds the
 * host fonts that controls are drawn with. MeasureScale fills a UnitScale once from the display
 * and a dialog font, and the conversions only read it. MakeFont settles face, size and style from
 * the control and its window, then sends the face through HostFace.
 */
#include "wx_units.h"

#include <array>
#include <cmath>
#include <string_view>

#include <wx/dcmemory.h>
#include <wx/wx.h>

namespace platform::ui::wx {

namespace {

constexpr int kTwipsPerInch = 1440;

// What Windows' MulDiv does: the product divided, rounded half away from zero.
int MulDiv(int value, int numerator, int denominator) {
  // Widened before multiplying so that a large value times 1440 cannot overflow an int. Half the
  // divisor is added to the magnitude, so signs mirror: at 96 dpi 8 twips give (768 + 720) / 1440
  // = 1 and -8 give -1. The divisor must be positive.
  long long product = static_cast<long long>(value) * numerator;
  long long half = denominator / 2;
  return static_cast<int>(product >= 0 ? (product + half) / denominator : -((-product + half) / denominator));
}

struct FaceRow {
  std::string_view face;
  std::string_view host;
};
// The programs name the faces of their time; these have the same widths.
constexpr std::array<FaceRow, 8> kFaces{{
    {"MS Sans Serif", "Liberation Sans"},
    {"MS Shell Dlg", "Liberation Sans"},
    {"MS Shell Dlg 2", "Liberation Sans"},
    {"Arial", "Liberation Sans"},
    {"Arial Black", "Liberation Sans"},
    {"Helv", "Liberation Sans"},
    {"Times New Roman", "Liberation Serif"},
    {"Courier New", "Liberation Mono"},
}};

bool SameFace(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // tolower is undefined for negative char values, hence the casts.
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

}  // namespace

int UnitScale::X(int v, Units u) const {
  switch (u) {
    case Units::Twips: return MulDiv(v, dpi_x, kTwipsPerInch);
    case Units::DialogUnits: return MulDiv(v, base_x, 4);
    case Units::Pixels: break;
  }
  return v;
}

int UnitScale::Y(int v, Units u) const {
  switch (u) {
    case Units::Twips: return MulDiv(v, dpi_y, kTwipsPerInch);
    case Units::DialogUnits: return MulDiv(v, base_y, 8);
    case Units::Pixels: break;
  }
  return v;
}

// At 96 dpi a left of 10 and a width of 25 twips give edges 1 and 2, so the width is 1, though 25
// twips alone round to 2. A neighbour starting at 35 begins exactly at pixel 2.
Rect UnitScale::ToPixels(const Rect& r, Units u) const {
  int l = X(r.left, u), t = Y(r.top, u);
  return {l, t, X(r.left + r.width, u) - l, Y(r.top + r.height, u) - t};
}

Size UnitScale::ToPixels(Size s, Units u) const { return {X(s.width, u), Y(s.height, u)}; }

// Rounding makes the way back inexact: at 96 dpi 10 twips become 1 pixel, which returns as 15
// twips.
int UnitScale::FromPixelsX(int px, Units u) const {
  switch (u) {
    case Units::Twips: return MulDiv(px, kTwipsPerInch, dpi_x);
    case Units::DialogUnits: return MulDiv(px, 4, base_x);
    case Units::Pixels: break;
  }
  return px;
}

int UnitScale::FromPixelsY(int px, Units u) const {
  switch (u) {
    case Units::Twips: return MulDiv(px, kTwipsPerInch, dpi_y);
    case Units::DialogUnits: return MulDiv(px, 8, base_y);
    case Units::Pixels: break;
  }
  return px;
}

UnitScale MeasureScale(const wxFont& dialog_font) {
  UnitScale scale;
  wxSize ppi = wxGetDisplayPPI();
  // Only positive measurements replace the defaults, which keeps the divisors of the FromPixels
  // methods above zero.
  if (ppi.x > 0) scale.dpi_x = ppi.x;
  if (ppi.y > 0) scale.dpi_y = ppi.y;
  wxBitmap bitmap(1, 1);
  wxMemoryDC dc(bitmap);
  dc.SetFont(dialog_font);
  wxCoord width = 0, height = 0;
  // A width of 338 gives 338 / 26 = 13, then (13 + 1) / 2 = 7: the average of 6.5 rounded up.
  dc.GetTextExtent("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", &width, &height);
  // The average of the 52 letters, rounded as the dialog manager rounds it.
  int base_x = static_cast<int>((width / 26 + 1) / 2);
  int base_y = dc.GetCharHeight();
  if (base_x > 0) scale.base_x = base_x;
  if (base_y > 0) scale.base_y = base_y;
  return scale;
}

std::string HostFace(const std::string& face) {
  for (const auto& row : kFaces)
    if (SameFace(row.face, face)) return std::string(row.host);
  return face;
}

wxFont MakeFont(const Font& own, const Font& window_font, bool form) {
  std::string face = !own.name.empty() ? own.name : !window_font.name.empty() ? window_font.name : "MS Sans Serif";
  double points = own.points > 0 ? own.points : window_font.points > 0 ? window_font.points : form ? 8.25 : 8.0;
  // The window's bold carries over only when the control sets neither face nor size; italic and
  // underline depend on the face alone.
  bool bold = own.name.empty() && own.points <= 0 ? (own.bold || window_font.bold) : own.bold;
  bool italic = own.italic || (own.name.empty() && window_font.italic);
  bool underline = own.underline || (own.name.empty() && window_font.underline);
  wxFontInfo info(points);
  info.FaceName(wxString::FromUTF8(HostFace(face))).Family(wxFONTFAMILY_SWISS);
  if (bold || SameFace(face, "Arial Black")) info.Bold();
  if (italic) info.Italic();
  if (underline) info.Underlined();
  return wxFont(info);
}

}  // namespace platform::ui::wx
