/*
 * Exercises drawing on a small in-memory raster, then system color translation, text drawing and
 * PNG coding. The drawing tests paint red on a white surface a few pixels wide and compare whole
 * rows as strings, so a shift of one pixel shows up as a readable difference. Where one surface
 * serves several checks, Clear separates them, but a clip set earlier stays in force until
 * ResetClip.
 */
#include "platform/gfx/raster.h"

#include <gtest/gtest.h>

#include "platform/gfx/png.h"
#include "platform/gfx/system_colors.h"
#include "platform/gfx/text.h"

namespace platform::gfx {
namespace {

// Rgb keeps red in its low byte, so 0x0000FF is red; the color test below pairs 0x00FF0000 with
// MakeRgb(0, 0, 255).
constexpr Rgb kWhite = 0xFFFFFF, kRed = 0x0000FF;

// The painted pixels of one row as a string of '#' and '.'.
std::string Row(const Raster& r, int y) {
  std::string s;
  for (int x = 0; x < r.Width(); ++x) s += r.Pixel(x, y) == kRed ? '#' : '.';
  return s;
}

TEST(GfxRaster, DevicePixelRoundsHalvesUp) {
  struct Case {
    double v;
    int pixel;
  };
  // Halves go toward positive infinity: -0.5 gives 0 while -0.51 gives -1. A huge value such as
  // 1e300 is held at 1 << 28, since converting it straight to int would be undefined.
  for (auto c : {Case{0.0, 0}, Case{0.49, 0}, Case{0.5, 1}, Case{49.995, 50}, Case{-0.5, 0}, Case{-0.51, -1},
                 Case{1e300, 1 << 28}}) {
    EXPECT_EQ(DevicePixel(c.v), c.pixel) << c.v;
  }
}

TEST(GfxRaster, FilledBoxIncludesBothCornersInEitherOrder) {
  for (auto corners :
       {std::array{1.0, 1.0, 3.0, 2.0}, std::array{3.0, 2.0, 1.0, 1.0}, std::array{3.0, 1.0, 1.0, 2.0}}) {
    Raster r(6, 4, kWhite);
    r.FillBox(corners[0], corners[1], corners[2], corners[3], kRed);
    EXPECT_EQ(Row(r, 0), "......");
    EXPECT_EQ(Row(r, 1), ".###..");
    EXPECT_EQ(Row(r, 2), ".###..");
    EXPECT_EQ(Row(r, 3), "......");
  }
}

TEST(GfxRaster, DrawingOutsideTheSurfaceOrClipIsDropped) {
  Raster r(4, 2, kWhite);
  // Put in order, the corners span columns 3 to 222 and rows -100 to 4, of which the 4 by 2
  // surface keeps column 3 in both rows.
  r.FillBox(222, 4, 3, -100, kRed);  // reversed corners, far outside on two sides
  EXPECT_EQ(Row(r, 0), "...#");
  EXPECT_EQ(Row(r, 1), "...#");
  r.Clear(kWhite);
  // The right and bottom edges of a PixelRect are exclusive: this clip keeps columns 1 and 2 of
  // row 0.
  r.SetClip(PixelRect{1, 0, 3, 1});
  r.FillBox(-5, -5, 10, 10, kRed);
  EXPECT_EQ(Row(r, 0), ".##.");
  EXPECT_EQ(Row(r, 1), "....");
  r.Clear(0);  // clear ignores the clip
  EXPECT_EQ(r.Pixel(0, 1), 0u);
  EXPECT_FALSE(r.Pixel(4, 0).has_value());
}

TEST(GfxRaster, LineLeavesItsLastPointUnpainted) {
  Raster r(5, 3, kWhite);
  r.Line(4, 0, 0, 0, kRed);  // right to left: (0,0) is the last point
  r.Line(0, 2, 4, 2, kRed);
  EXPECT_EQ(Row(r, 0), ".####");
  EXPECT_EQ(Row(r, 2), "####.");
  Raster d(4, 4, kWhite);
  d.Line(0, 0, 3, 3, kRed);
  EXPECT_EQ(d.Pixel(2, 2), kRed);
  EXPECT_EQ(d.Pixel(3, 3), kWhite);
  d.Line(1, 0, 1, 0, kRed);  // a line of no length paints nothing
  EXPECT_EQ(d.Pixel(1, 0), kWhite);
}

TEST(GfxRaster, BoxOutlineIsOnePixelFrame) {
  Raster r(5, 4, kWhite);
  // Both corners belong to the frame, so (0,0) to (4,3) reaches the last column and row of a 5 by
  // 4 surface.
  r.BoxOutline(0, 0, 4, 3, kRed);
  EXPECT_EQ(Row(r, 0), "#####");
  EXPECT_EQ(Row(r, 1), "#...#");
  EXPECT_EQ(Row(r, 3), "#####");
}

TEST(GfxRaster, RowCopiesBitRowsAndRectanglesStayInsideTheClip) {
  Raster r(4, 3, kWhite);
  r.SetClip(PixelRect{1, 0, 4, 2});
  r.CopyRows(std::vector<Rgb>(4, kRed), -5, 10);
  EXPECT_EQ(Row(r, 0), ".###");
  EXPECT_EQ(Row(r, 2), "....");
  r.Clear(kWhite);
  r.SetRowBits(-1, 1, 0b101101, 6, kRed);  // pixels -1, 1, 2, 4 of which the clip keeps 1 and 2
  EXPECT_EQ(Row(r, 1), ".##.");
  r.ResetClip();
  const PixelRect rect{-1, 1, 2, 5};
  const std::vector<Rgb> saved = r.ReadRect(rect);  // clipped to columns 0-1, rows 1-2
  EXPECT_EQ(saved.size(), 4u);
  r.Clear(0);
  // The same unclipped rectangle is passed to both calls, so the four saved pixels go back to the
  // places they were read from.
  r.WriteRect(rect, saved);
  EXPECT_EQ(r.Pixel(1, 1), kRed);
  EXPECT_EQ(r.Pixel(0, 1), kWhite);
  EXPECT_EQ(r.Pixel(2, 1), 0u);
}

TEST(GfxSystemColors, HighBitSelectsTheStandardScheme) {
  struct Case {
    std::uint32_t ole;
    std::optional<Rgb> rgb;
  };
  // With high byte 0x80 the low bits are an index, and 0x19 and 0xFF have no entry. With high byte
  // 0 the value is the color itself. High byte 1 gives no color.
  for (auto c : {Case{0x8000000F, MakeRgb(192, 192, 192)}, Case{0x80000005, MakeRgb(255, 255, 255)},
                 Case{0x80000012, MakeRgb(0, 0, 0)}, Case{0x00FF0000, MakeRgb(0, 0, 255)},
                 Case{0x80000019, std::nullopt}, Case{0x800000FF, std::nullopt}, Case{0x01000000, std::nullopt}}) {
    EXPECT_EQ(TranslateColor(c.ole), c.rgb) << std::hex << c.ole;
  }
  // Where TranslateColor has no answer, ResolveColor falls back to black.
  EXPECT_EQ(ResolveColor(0x800000FF), 0u);
}

TEST(GfxText, MeasuresAndDrawsInsideItsCell) {
  FontSpec font;
  const TextExtent e = MeasureText("60", font);
  EXPECT_EQ(e.width, 12);
  EXPECT_EQ(e.height, 13);
  Raster r(20, 15, kWhite);
  DrawText(r, 1, 1, "60", font, kRed);
  bool inside = false, outside = false;
  for (int y = 0; y < 15; ++y)
    for (int x = 0; x < 20; ++x) {
      const bool lit = r.Pixel(x, y) == kRed;
      // The cell is the measured 12 by 13 pixels moved to (1,1), so its exclusive ends are 13 and
      // 14.
      const bool inCell = x >= 1 && x < 13 && y >= 1 && y < 14;
      (inCell ? inside : outside) |= lit;
    }
  EXPECT_TRUE(inside);
  EXPECT_FALSE(outside);
  FontSpec big = font;
  big.points = 13.5;
  EXPECT_EQ(MeasureText("A", big).height, 26);
}

TEST(GfxPng, RoundTripKeepsEveryPixel) {
  Raster r(7, 3, MakeRgb(1, 2, 3));
  // The odd pixel is the last one of the last row, where a lost column or row would show.
  r.SetPixel(6, 2, MakeRgb(250, 128, 7));
  const auto png = EncodePng(r);
  ASSERT_FALSE(png.empty());
  auto back = DecodePng(png);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->Width(), 7);
  EXPECT_EQ(back->Pixels(), r.Pixels());
  EXPECT_TRUE(EncodePng(Raster(0, 5)).empty());
  // The PNG signature and header chunk take 8 + 25 = 33 bytes, so a cut at 40 falls inside the
  // chunk that follows.
  EXPECT_FALSE(DecodePng(std::vector<std::uint8_t>(png.begin(), png.begin() + 40)).has_value());
}

}  // namespace
}  // namespace platform::gfx
