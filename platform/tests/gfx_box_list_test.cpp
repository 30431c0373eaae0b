// A box list paints the pixels the raster's own calls paint, in their order.

#include "platform/gfx/box_list.h"

#include <gtest/gtest.h>

#include <random>

namespace platform::gfx {
namespace {

// The raster itself is the reference: the same calls made on it one by one.
struct Both {
  // Each call draws on direct at once but only records in list; batched gets its boxes when Paint
  // runs.
  Raster direct, batched;
  BoxList list;
  Both(int w, int h, Rgb fill) : direct(w, h, fill), batched(w, h, fill) {}
  // The list takes no clip. Direct applies the clip at every call and batched only during Paint,
  // so the clip has to be set before the first drawing call for the two to agree.
  void Clip(PixelRect r) {
    direct.SetClip(r);
    batched.SetClip(r);
  }
  void Box(double x1, double y1, double x2, double y2, Rgb c) {
    direct.FillBox(x1, y1, x2, y2, c);
    list.FillBox(x1, y1, x2, y2, c);
  }
  void Outline(double x1, double y1, double x2, double y2, Rgb c, int pen) {
    direct.BoxOutline(x1, y1, x2, y2, c, pen);
    list.BoxOutline(x1, y1, x2, y2, c, pen);
  }
  void Stroke(double x1, double y1, double x2, double y2, Rgb c) {
    direct.Line(x1, y1, x2, y2, c);
    list.Line(x1, y1, x2, y2, c);
  }
  void All(Rgb c) {
    direct.Clear(c);
    list.FillAll(c);
  }
  // A colour per column or row is a box per column or row, each spanning the raster.
  void Columns(const std::vector<Rgb>& colours) {
    for (std::size_t x = 0; x < colours.size(); ++x)
      direct.FillBox(static_cast<double>(x), -5, static_cast<double>(x), direct.Height() + 5, colours[x]);
    // The list may still need the colours when it paints, so the vector must live until Paint.
    list.FillColumns(colours);
  }
  void Rows(const std::vector<Rgb>& colours) {
    for (std::size_t y = 0; y < colours.size(); ++y)
      direct.FillBox(-5, static_cast<double>(y), direct.Width() + 5, static_cast<double>(y), colours[y]);
    list.FillRows(colours);
  }
  void Paint() {
    // Emptying the list afterwards keeps a second Paint from repeating the same boxes.
    list.PaintInto(batched);
    list.Clear();
  }
};

TEST(GfxBoxList, LaterBoxesWinAndUncoveredPixelsKeepWhatTheyHad) {
  Both b(8, 4, 0x111111);
  // This pixel lies outside everything drawn below, whose columns end at 6, so it has to survive
  // the paint.
  b.direct.SetPixel(7, 3, 0xABCDEF);
  b.batched.SetPixel(7, 3, 0xABCDEF);
  b.Box(0, 0, 5, 3, 0x0000FF);
  b.Box(2, 1, 3, 2, 0x00FF00);  // splits the first box's rows
  b.Outline(1, 0, 6, 3, 0xFF0000, 1);
  b.Paint();
  EXPECT_EQ(b.batched.Pixels(), b.direct.Pixels());
  EXPECT_EQ(b.batched.Pixel(7, 3), std::optional<Rgb>(0xABCDEF));
  // The outline runs along columns 1 and 6 and rows 0 and 3, so it misses this pixel and the green
  // box stays on top.
  EXPECT_EQ(b.batched.Pixel(2, 1), std::optional<Rgb>(0x00FF00));
}

TEST(GfxBoxList, RandomPaintsMatchTheRasterPixelForPixel) {
  // The fixed seed makes every run draw the same sequence with a given standard library, so a
  // failing round can be repeated.
  std::mt19937 random(20261219);
  auto coordinate = [&](int extent) {
    std::uniform_real_distribution<double> d(-3.0, extent + 3.0);
    // About one coordinate in four is rounded to a whole number, so exact positions are tried
    // beside fractional ones. The range goes 3 past the raster on both sides.
    return std::uniform_int_distribution<int>(0, 3)(random) == 0 ? std::round(d(random)) : d(random);
  };
  for (int round = 0; round < 2000; ++round) {
    // Width and height can be 0, so empty rasters are covered too.
    const int w = std::uniform_int_distribution<int>(0, 40)(random);
    const int h = std::uniform_int_distribution<int>(0, 30)(random);
    Both b(w, h, 0x777777);
    if (round % 3 == 0) {
      std::uniform_int_distribution<int> cx(-2, w + 2), cy(-2, h + 2);
      // The corners are drawn independently, so the clip may be inverted, empty or partly outside.
      b.Clip(PixelRect{cx(random), cy(random), cx(random), cy(random)});
    }
    const int boxes = std::uniform_int_distribution<int>(1, 60)(random);
    std::vector<std::vector<Rgb>> profiles;  // kept until the paint, as the list asks
    // Each box adds at most one profile, so the outer vector does not reallocate and the profiles
    // handed to the list stay where they are.
    profiles.reserve(boxes);
    for (int i = 0; i < boxes; ++i) {
      const Rgb c = random() & 0xFFFFFF;
      // Values 2 to 9 fall to the default, so 8 of 14 draws are plain boxes.
      switch (std::uniform_int_distribution<int>(0, 13)(random)) {
        case 0: b.All(c); break;
        case 12: b.Stroke(coordinate(w), coordinate(h), coordinate(w), coordinate(h), c); break;
        case 13: {  // the lines of a border: across or down
          const double x = coordinate(w), y = coordinate(h);
          if (i % 2)
            b.Stroke(x, y, coordinate(w), y, c);
          else
            b.Stroke(x, y, x, coordinate(h), c);
          break;
        }
        case 10:
        case 11: {
          // A profile can be empty, shorter than the raster or longer, since neither side exceeds
          // 40.
          std::vector<Rgb>& p = profiles.emplace_back(std::uniform_int_distribution<int>(0, 45)(random));
          for (Rgb& x : p) x = random() & 0xFFFFFF;
          if (i % 2)
            b.Columns(p);
          else
            b.Rows(p);
          break;
        }
        case 1:
          b.Outline(coordinate(w), coordinate(h), coordinate(w), coordinate(h), c,
                    std::uniform_int_distribution<int>(0, 5)(random));
          break;
        default: b.Box(coordinate(w), coordinate(h), coordinate(w), coordinate(h), c); break;
      }
    }
    b.Paint();
    // ASSERT stops at the first differing round, whose number and size the message gives.
    ASSERT_EQ(b.batched.Pixels(), b.direct.Pixels()) << "round " << round << ", " << w << " x " << h;
  }
}

}  // namespace
}  // namespace platform::gfx
