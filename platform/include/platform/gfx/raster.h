#pragma once
// An RGB raster with the drawing primitives of the old GDI, as the programs'
// paint routines use them. Coordinates are passed unrounded; a coordinate
// lands on device pixel floor(v + 0.5). Everything outside the raster or the
// clip rectangle is dropped.

#include <cstdint>
#include <optional>
#include <vector>

namespace platform::gfx {

// A colour in the system's COLORREF layout 0x00BBGGRR.
using Rgb = std::uint32_t;

constexpr Rgb MakeRgb(int r, int g, int b) {
  return static_cast<Rgb>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int RedOf(Rgb c) { return static_cast<int>(c & 0xFF); }
constexpr int GreenOf(Rgb c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int BlueOf(Rgb c) { return static_cast<int>((c >> 16) & 0xFF); }

// The device pixel a coordinate falls on: floor(v + 0.5), held within +-2^28
// (far outside any raster, so clipping still sees the right side); NaN gives 0.
// Inline: a paint converts a thousand coordinates.
inline int DevicePixel(double v) {
  constexpr double kLimit = 1 << 28;
  v += 0.5;
  if (!(v > -kLimit)) return v != v ? 0 : -static_cast<int>(kLimit);
  if (v > kLimit) return static_cast<int>(kLimit);
  const int truncated = static_cast<int>(v);  // toward zero; floor differs below zero
  return truncated > v ? truncated - 1 : truncated;
}

// Twips: 1440 to the inch. At the usual 96 dots per inch one pixel is 15 twips.
inline constexpr int kTwipsPerPixel = 15;

struct PixelRect {
  int left = 0;    // inclusive
  int top = 0;     // inclusive
  int right = 0;   // exclusive
  int bottom = 0;  // exclusive
  bool Empty() const { return right <= left || bottom <= top; }
};

class Raster {
 public:
  Raster() = default;
  // A raster of the given size (negative sizes count as 0), filled with `fill`.
  Raster(int width, int height, Rgb fill = 0);

  int Width() const { return width_; }
  int Height() const { return height_; }
  // Resizes and fills; the clip is reset.
  void Resize(int width, int height, Rgb fill = 0);

  // nullopt outside the raster.
  std::optional<Rgb> Pixel(int x, int y) const;
  // Row-major, Width() x Height().
  const std::vector<Rgb>& Pixels() const { return pixels_; }
  // Row y for a painter that writes whole runs itself (no clip applies); null outside the raster.
  Rgb* RowData(int y) {
    return y >= 0 && y < height_ ? pixels_.data() + static_cast<std::size_t>(y) * width_ : nullptr;
  }

  // Drawing is limited to the intersection of the raster and this rectangle.
  void SetClip(PixelRect clip);
  void ResetClip();
  PixelRect Clip() const { return clip_; }

  void SetPixel(int x, int y, Rgb colour);
  // Fills the whole raster, ignoring the clip.
  void Clear(Rgb colour);
  // Fills the rectangle between two corners given in either order; both corners belong to it.
  void FillBox(double x1, double y1, double x2, double y2, Rgb colour);
  // The outline of the same rectangle, `penWidth` pixels wide, drawn inwards.
  void BoxOutline(double x1, double y1, double x2, double y2, Rgb colour, int penWidth = 1);
  // A line from the first point towards the second; the second point itself is not painted.
  void Line(double x1, double y1, double x2, double y2, Rgb colour);

  // Sets pixel left + i of row y for each bit i of `bits` that is set, counting
  // from bit count - 1 down to bit 0 (a glyph row, leftmost pixel first), within the clip.
  void SetRowBits(int left, int y, std::uint32_t bits, int count, Rgb colour);
  // Copies one row of Width() pixels into rows top..bottom (inclusive), within the clip.
  void CopyRows(const std::vector<Rgb>& row, int top, int bottom);
  // The pixels of a rectangle (clipped to the raster), row by row, and back.
  std::vector<Rgb> ReadRect(PixelRect rect) const;
  void WriteRect(PixelRect rect, const std::vector<Rgb>& pixels);

 private:
  void FillPixels(int left, int top, int right, int bottom, Rgb colour);  // inclusive, ordered

  int width_ = 0;
  int height_ = 0;
  PixelRect clip_;
  std::vector<Rgb> pixels_;
};

}  // namespace platform::gfx
