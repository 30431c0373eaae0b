/*
 * Draws into a bitmap of Rgb pixels held row after row in one vector, so pixel (x, y) sits at y *
 * width + x. The clip is a half-open rectangle kept within the bitmap, and the drawing methods
 * rely on it as their bounds check. Boxes, outlines and straight lines end in FillPixels, which
 * takes inclusive edges, while sloping lines go pixel by pixel through SetPixel. Clear, Pixel,
 * ReadRect and WriteRect disregard the clip and work on the whole bitmap.
 */
#include "platform/gfx/raster.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace platform::gfx {

Raster::Raster(int width, int height, Rgb fill) { Resize(width, height, fill); }

// Drops the old picture. The clip has to be reset as well, since one from a larger bitmap would
// let drawing run outside the new vector.
void Raster::Resize(int width, int height, Rgb fill) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), fill);
  ResetClip();
}

std::optional<Rgb> Raster::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return std::nullopt;
  return pixels_[static_cast<std::size_t>(y) * width_ + x];
}

void Raster::SetClip(PixelRect clip) {
  // The far edges are clamped from the near ones already set, so a reversed rectangle becomes
  // empty: on a width of 100, left 60 and right 20 give 60 to 60.
  clip_.left = std::clamp(clip.left, 0, width_);
  clip_.top = std::clamp(clip.top, 0, height_);
  clip_.right = std::clamp(clip.right, clip_.left, width_);
  clip_.bottom = std::clamp(clip.bottom, clip_.top, height_);
}

void Raster::ResetClip() { clip_ = PixelRect{0, 0, width_, height_}; }

void Raster::SetPixel(int x, int y, Rgb colour) {
  if (x < clip_.left || x >= clip_.right || y < clip_.top || y >= clip_.bottom) return;
  pixels_[static_cast<std::size_t>(y) * width_ + x] = colour;
}

void Raster::Clear(Rgb colour) { std::fill(pixels_.begin(), pixels_.end(), colour); }

void Raster::FillPixels(int left, int top, int right, int bottom, Rgb colour) {
  left = std::max(left, clip_.left);
  top = std::max(top, clip_.top);
  // The clip's far edges are exclusive but this method's are inclusive, hence the -1; an empty
  // clip then fails the next test.
  right = std::min(right, clip_.right - 1);
  bottom = std::min(bottom, clip_.bottom - 1);
  if (left > right || top > bottom) return;
  for (int y = top; y <= bottom; ++y) {
    auto row = pixels_.begin() + static_cast<std::ptrdiff_t>(y) * width_;
    std::fill(row + left, row + right + 1, colour);
  }
}

void Raster::FillBox(double x1, double y1, double x2, double y2, Rgb colour) {
  int a = DevicePixel(x1), b = DevicePixel(x2), c = DevicePixel(y1), d = DevicePixel(y2);
  FillPixels(std::min(a, b), std::min(c, d), std::max(a, b), std::max(c, d), colour);
}

void Raster::BoxOutline(double x1, double y1, double x2, double y2, Rgb colour, int penWidth) {
  int a = DevicePixel(x1), b = DevicePixel(x2), c = DevicePixel(y1), d = DevicePixel(y2);
  int left = std::min(a, b), right = std::max(a, b), top = std::min(c, d), bottom = std::max(c, d);
  penWidth = std::max(penWidth, 1);
  // One ring a turn, moving inwards until opposite sides cross. A box from 0 to 4 both ways with
  // pen width 9 gets three rings: 0 to 4, 1 to 3 and 2 to 2.
  for (int i = 0; i < penWidth && left + i <= right - i && top + i <= bottom - i; ++i) {
    FillPixels(left + i, top + i, right - i, top + i, colour);
    FillPixels(left + i, bottom - i, right - i, bottom - i, colour);
    FillPixels(left + i, top + i, left + i, bottom - i, colour);
    FillPixels(right - i, top + i, right - i, bottom - i, colour);
  }
}

// The end point is left out, so joined segments don't paint their shared pixel twice and a line of
// no length draws nothing.
void Raster::Line(double x1, double y1, double x2, double y2, Rgb colour) {
  int x = DevicePixel(x1), y = DevicePixel(y1);
  const int xEnd = DevicePixel(x2), yEnd = DevicePixel(y2);
  if (x == xEnd) {  // the common case of borders: one clipped run
    // With y going from 2 to 5 this fills 2 to 4; from 5 to 2 the next line fills 3 to 5.
    if (y < yEnd) FillPixels(x, y, x, yEnd - 1, colour);
    if (y > yEnd) FillPixels(x, yEnd + 1, x, y, colour);
    return;
  }
  if (y == yEnd) {
    if (x < xEnd) FillPixels(x, y, xEnd - 1, y, colour);
    if (x > xEnd) FillPixels(xEnd + 1, y, x, y, colour);
    return;
  }
  const long long dx = std::llabs(static_cast<long long>(xEnd) - x);
  // Bresenham's method with dy held negative, so one error term serves every slope. Both tests
  // below use the same e2, which allows a diagonal step. From (0,0) to (3,1) it paints (0,0),
  // (1,0) and (2,1).
  const long long dy = -std::llabs(static_cast<long long>(yEnd) - y);
  const int sx = x < xEnd ? 1 : -1, sy = y < yEnd ? 1 : -1;
  long long err = dx + dy;
  while (x != xEnd || y != yEnd) {
    SetPixel(x, y, colour);
    const long long e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

void Raster::SetRowBits(int left, int y, std::uint32_t bits, int count, Rgb colour) {
  if (y < clip_.top || y >= clip_.bottom || bits == 0 || count <= 0) return;
  // Shifting a 32-bit value by 32 is undefined, so a count of 32 skips the mask.
  if (count < 32) bits &= (1u << count) - 1;
  Rgb* row = pixels_.data() + static_cast<std::size_t>(y) * width_;
  // Text is drawn a glyph row at a time: visit the set bits only, and test
  // the clip once for a row that lies wholly inside it.
  const bool inside = left >= clip_.left && static_cast<long long>(left) + count <= clip_.right;
  while (bits) {
    const int bit = 31 - std::countl_zero(bits);
    bits &= ~(1u << bit);
    // The highest of the count bits is the leftmost pixel: with count 8, bit 7 lands on left and
    // bit 0 on left + 7.
    const int x = left + (count - 1 - bit);
    if (inside || (x >= clip_.left && x < clip_.right)) row[x] = colour;
  }
}

void Raster::CopyRows(const std::vector<Rgb>& row, int top, int bottom) {
  // The row is indexed by bitmap column, not from the clip's left edge, so it must span the full
  // width.
  if (row.size() != static_cast<std::size_t>(width_)) return;
  top = std::max(top, clip_.top);
  bottom = std::min(bottom, clip_.bottom - 1);
  if (clip_.left >= clip_.right) return;
  for (int y = top; y <= bottom; ++y)
    std::copy(row.begin() + clip_.left, row.begin() + clip_.right,
              pixels_.begin() + static_cast<std::ptrdiff_t>(y) * width_ + clip_.left);
}

namespace {

PixelRect Inside(PixelRect r, int width, int height) {
  r.left = std::clamp(r.left, 0, width);
  r.top = std::clamp(r.top, 0, height);
  r.right = std::clamp(r.right, r.left, width);
  r.bottom = std::clamp(r.bottom, r.top, height);
  return r;
}

}  // namespace

std::vector<Rgb> Raster::ReadRect(PixelRect rect) const {
  rect = Inside(rect, width_, height_);
  std::vector<Rgb> out;
  out.reserve(static_cast<std::size_t>(rect.right - rect.left) * (rect.bottom - rect.top));
  for (int y = rect.top; y < rect.bottom; ++y) {
    auto row = pixels_.begin() + static_cast<std::ptrdiff_t>(y) * width_;
    out.insert(out.end(), row + rect.left, row + rect.right);
  }
  return out;
}

void Raster::WriteRect(PixelRect rect, const std::vector<Rgb>& pixels) {
  rect = Inside(rect, width_, height_);
  const std::size_t w = rect.right - rect.left;
  // The size is compared after clamping: on a bitmap 10 wide, a one-row rect from 8 to 12 needs 2
  // pixels, just what ReadRect returns for it.
  if (pixels.size() != w * (rect.bottom - rect.top)) return;
  auto in = pixels.begin();
  for (int y = rect.top; y < rect.bottom; ++y, in += static_cast<std::ptrdiff_t>(w))
    std::copy(in, in + static_cast<std::ptrdiff_t>(w),
              pixels_.begin() + static_cast<std::ptrdiff_t>(y) * width_ + rect.left);
}

}  // namespace platform::gfx
