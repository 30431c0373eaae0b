/*
 * Paints a small picture pixel by pixel from a table row chosen by image index. The row gives a
 * fill colour and flags; ListIcon lays down the bordered tile or disc first, then draws the
 * floppy, split and cross marks over it in that order, so a later mark wins where two overlap.
 * Each call allocates its own pixels.
 */
#include "list_icons.h"

#include <array>
#include <memory>

namespace vtsetup {

namespace {

using platform::ui::Color;
using platform::ui::Pixels;
using platform::ui::RGB;

constexpr int kSize = 16;
constexpr Color kWhite = RGB(255, 255, 255);

// The flags are independent and can be combined: row 16 is both hatched and split. The rows fill
// them by position, so reordering these fields changes the pictures.
struct Look {
  Color fill;
  bool hatched;
  bool split;
  bool cross;
  bool floppy;
  bool platter;
};

constexpr Color kDos = RGB(64, 64, 64);      // DOS, OS/2 and the unknown
constexpr Color kWin9x = RGB(0, 64, 192);
constexpr Color kMe = RGB(110, 40, 160);
constexpr Color kNt = RGB(0, 140, 60);
constexpr Color k2000 = RGB(0, 110, 120);
constexpr Color kLinux = RGB(200, 120, 0);
constexpr Color kXp = RGB(30, 160, 220);
constexpr Color kSplitGray = RGB(128, 128, 128);
constexpr Color kInvalid = RGB(200, 0, 0);

// By image index, in the lists' order.
constexpr std::array<Look, 25> kLooks{{
    {RGB(160, 160, 160), false, false, false, false, true},  // 0 old master boot record
    {RGB(20, 20, 120), false, false, false, true, false},    // 1 floppy
    {kDos, false, false, false, false, false},         // 2
    {kWin9x, false, false, false, false, false},       // 3
    {kMe, false, false, false, false, false},          // 4
    {kNt, false, false, false, false, false},          // 5
    {k2000, false, false, false, false, false},        // 6
    {kLinux, false, false, false, false, false},       // 7
    {kDos, true, false, false, false, false},          // 8
    {kWin9x, true, false, false, false, false},        // 9
    {kMe, true, false, false, false, false},           // 10
    {kNt, true, false, false, false, false},           // 11
    {k2000, true, false, false, false, false},         // 12
    {kLinux, true, false, false, false, false},        // 13
    {kSplitGray, false, true, false, false, false},    // 14 other split item
    {kInvalid, false, false, true, false, false},      // 15 invalid
    {kSplitGray, true, true, false, false, false},     // 16
    {kNt, false, true, false, false, false},           // 17 base split items
    {k2000, false, true, false, false, false},         // 18
    {kXp, false, true, false, false, false},           // 19
    {kNt, true, true, false, false, false},            // 20
    {k2000, true, true, false, false, false},          // 21
    {kXp, true, true, false, false, false},            // 22
    {kXp, false, false, false, false, false},          // 23
    {kXp, true, false, false, false, false},           // 24
}};

// Scales each 8-bit channel to three fifths, rounding down: kNt (0, 140, 60) becomes (0, 84, 36).
Color Darker(Color c) {
  auto part = [&](int shift) { return ((c >> shift) & 0xFF) * 3 / 5; };
  return RGB(part(0), part(8), part(16));
}

}  // namespace

platform::ui::Image ListIcon(int index, int resource) {
  platform::ui::Image image{.resource = resource};
  // Outside the table the image keeps its resource number but gets no pixels. The negative test
  // must come before the cast to size_t.
  if (index < 0 || index >= static_cast<int>(kLooks.size())) return image;
  const Look& look = kLooks[static_cast<std::size_t>(index)];
  auto pixels = std::make_shared<Pixels>();
  pixels->Resize(kSize, kSize, kWhite);
  Color edge = Darker(look.fill);
  // Starting at 1 and stopping at 14 leaves a one-pixel white margin around the tile.
  for (int y = 1; y < kSize - 1; ++y) {
    for (int x = 1; x < kSize - 1; ++x) {
      bool border = x == 1 || y == 1 || x == kSize - 2 || y == kSize - 2;
      Color c = border ? edge : look.fill;
      // Whitens every fourth diagonal inside the border, for example (2, 2) and (3, 5), whose sums
      // are 4 and 8.
      if (look.hatched && !border && (x + y) % 4 == 0) c = kWhite;
      if (look.platter) {
        int dx = x - 8, dy = y - 8;
        int d = dx * dx + dy * dy;
        // Compares squared distances from (8, 8), replacing the square border and any hatching:
        // above 49 is background, 37 to 49 the rim, below 3 the hub. At (1, 8) d is 49, so that
        // pixel is rim.
        c = d > 49 ? kWhite : d < 3 ? RGB(40, 40, 40) : (d > 36 ? edge : look.fill);
      }
      pixels->At(x, y) = c;
    }
  }
  if (look.floppy) {
    for (int y = 3; y < 8; ++y)
      for (int x = 4; x < 12; ++x) pixels->At(x, y) = kWhite;
    for (int y = 10; y < 14; ++y)
      for (int x = 6; x < 10; ++x) pixels->At(x, y) = RGB(192, 192, 192);
  }
  if (look.split) {
    for (int x = 3; x < kSize - 3; ++x) {
      pixels->At(x, 7) = kWhite;
      pixels->At(x, 8) = kWhite;
    }
  }
  if (look.cross) {
    // Each row sets two neighbouring pixels per stroke, making the strokes two wide. Row 4 sets
    // columns 4, 5, 10 and 11; over all rows the columns run from 3 to 12, inside the border.
    for (int i = 4; i < kSize - 4; ++i) {
      pixels->At(i, i) = kWhite;
      pixels->At(kSize - 1 - i, i) = kWhite;
      pixels->At(i + 1, i) = kWhite;
      pixels->At(kSize - 2 - i, i) = kWhite;
    }
  }
  image.pixels = std::move(pixels);
  return image;
}

}  // namespace vtsetup
