#include "platform/gfx/text.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "font_data.h"

namespace platform::gfx {

namespace {

using namespace font_data;
static_assert(kRegularWidth == kBoldWidth && kRegularHeight == kBoldHeight && kRegularAscent == kBoldAscent);

constexpr int kCellWidth = kRegularWidth;
constexpr int kCellHeight = kRegularHeight;
// The cells are drawn at their design size up to this size in points.
constexpr double kDesignPoints = 8.25;

int ScaleOf(const FontSpec& font) {
  if (!(font.points > 0)) return 1;
  return std::clamp(static_cast<int>(std::floor(font.points / kDesignPoints + 0.5)), 1, 16);
}

const std::uint8_t* GlyphOf(unsigned char ch, bool bold) {
  // Control characters show as the blank cell.
  const int index = ch < 32 ? 0 : ch - 32;
  return bold ? kBoldGlyphs[index] : kRegularGlyphs[index];
}

}  // namespace

TextExtent MeasureText(std::string_view text, const FontSpec& font) {
  const int scale = ScaleOf(font);
  return TextExtent{static_cast<int>(text.size()) * kCellWidth * scale, kCellHeight * scale};
}

void DrawText(Raster& raster, double x, double y, std::string_view text, const FontSpec& font, Rgb colour) {
  const int scale = ScaleOf(font);
  const int left = DevicePixel(x), top = DevicePixel(y);
  const PixelRect clip = raster.Clip();
  int cellLeft = left;
  for (char c : text) {
    const std::uint8_t* rows = GlyphOf(static_cast<unsigned char>(c), font.bold);
    // The common case, a glyph at its design size wholly inside the clip
    // across: its set bits go straight into the rows.
    const bool plain = scale == 1 && !font.italic;
    const bool inside = plain && cellLeft >= clip.left && cellLeft + kCellWidth <= clip.right;
    for (int row = 0; row < kCellHeight; ++row) {
      if (plain) {
        std::uint32_t bits = rows[row];
        const int y = top + row;
        if (!bits || y < clip.top || y >= clip.bottom) continue;
        if (!inside) {
          raster.SetRowBits(cellLeft, y, bits, kCellWidth, colour);
          continue;
        }
        Rgb* pixels = raster.RowData(y) + cellLeft;
        while (bits) {
          const int bit = 31 - std::countl_zero(bits);
          bits &= ~(1u << bit);
          pixels[kCellWidth - 1 - bit] = colour;
        }
        continue;
      }
      for (int col = 0; col < kCellWidth; ++col) {
        if (!(rows[row] & (1u << (kCellWidth - 1 - col)))) continue;
        // Italic leans the upper rows to the right, one pixel per four rows.
        const int lean = font.italic ? (kRegularAscent - row) / 4 : 0;
        const int px = cellLeft + (col + lean) * scale, py = top + row * scale;
        raster.FillBox(px, py, px + scale - 1, py + scale - 1, colour);
      }
    }
    cellLeft += kCellWidth * scale;
  }
  const int width = cellLeft - left;
  if (width == 0) return;
  if (font.underline) {
    const int py = top + (kRegularAscent + 1) * scale;
    raster.FillBox(left, py, left + width - 1, py + scale - 1, colour);
  }
  if (font.strikethrough) {
    const int py = top + (kRegularAscent * 2 / 3) * scale;
    raster.FillBox(left, py, left + width - 1, py + scale - 1, colour);
  }
}

}  // namespace platform::gfx
