// Every paint, pinned: for each size and direction, a digest of the pixels of
// all combinations of fill, colour style, border, colours, caption and value.
// A faster painter must leave every digest as it stands.

#include <gtest/gtest.h>

#include <cstdio>

#include "control_host.h"

namespace fillmeter::testing {
namespace {

struct Size {
  int w, h;
};

std::uint64_t Fold(std::uint64_t digest, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) {
    digest ^= (v >> (8 * i)) & 0xFF;
    digest *= 0x100000001B3ull;
  }
  return digest;
}

std::uint64_t DigestOf(Size size, std::int16_t direction) {
  struct Colours {
    OLE_COLOR start, end, back;
  };
  // The default pair, a pair that rises in one channel and falls in another,
  // and system colours (their negative channels take another path).
  const Colours colours[] = {{0xFF0000, 0x000000, 0x8000000F},
                             {0x00FF80, 0x8000FF, 0x404040},
                             {0x80000002, 0x0000FF, 0x80000005}};
  const char* values[] = {"0", "0.5", "37.25", "60", "99.99", "100"};
  std::uint64_t digest = 0xCBF29CE484222325ull;
  HostedControl h(size.w, size.h);
  h.Tick();
  h.control->SetDirection(direction);
  // Each property is set where its loop changes it: every set paints.
  for (std::int16_t fill : {Continuous, Blocks}) {
    h.control->SetFillStyle(fill);
    for (std::int16_t style : {Mono, Gradient}) {
      h.control->SetColorStyle(style);
      for (std::int16_t border : {None, Flat, Raised, Lowered}) {
        h.control->SetBorderStyle(border);
        for (const Colours& c : colours) {
          h.control->SetColorStart(c.start);
          h.control->SetColorEnd(c.end);
          h.control->SetBackColor(c.back);
          for (bool caption : {false, true}) {
            h.control->SetCaptionVisible(caption ? -1 : 0);
            for (const char* value : values) {
              h.control->SetValue(Cy(value));
              const platform::gfx::Raster& r = h.control->Surface();
              digest =
                  Fold(digest, static_cast<std::uint64_t>(r.Width()) << 32 | static_cast<std::uint32_t>(r.Height()));
              for (platform::gfx::Rgb p : r.Pixels()) digest = Fold(digest, p);
            }
          }
        }
      }
    }
  }
  return digest;
}

struct Golden {
  Size size;
  std::int16_t direction;
  std::uint64_t digest;
};

// Sizes: the benchmark's bar, its upright twin, the tests' bar, and small and
// odd sizes where block outlines meet and bands are thinner than a pixel.
// Direction 7 is no direction at all: the colour layer draws nothing.
const Golden kGolden[] = {
#include "fillmeter_paint_golden.inc"
};

TEST(FillmeterPaintGolden, EveryStyleOnEverySizePaintsThePinnedPixels) {
  for (const Golden& g : kGolden) {
    const std::uint64_t digest = DigestOf(g.size, g.direction);
    char line[96];
    std::snprintf(line, sizeof line, "{{%d, %d}, %d, 0x%016llXull},", g.size.w, g.size.h, g.direction,
                  static_cast<unsigned long long>(digest));
    EXPECT_EQ(digest, g.digest) << line;
  }
}

}  // namespace
}  // namespace fillmeter::testing
