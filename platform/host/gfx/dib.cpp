/*
 * Converts between a Raster and a packed DIB held in a string, which is a header followed directly
 * by the pixel rows. Writing gives 24-bit rows, bottom row first; reading takes uncompressed 24-
 * or 32-bit pictures in either row order and answers nullopt for anything else. Both directions
 * share the little-endian helpers and the stride rule, so a written picture reads back if its
 * sides lie between 1 and kMaxSide.
 */
#include "platform/gfx/dib.h"

#include <cstdint>
#include <cstdlib>

namespace platform::gfx {

namespace {

constexpr std::size_t kInfoHeaderBytes = 40;
constexpr std::uint32_t kMaxSide = 1 << 14;  // far beyond any resource picture

void Put32(std::string& out, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
void Put16(std::string& out, std::size_t at, std::uint16_t v) {
  out[at] = static_cast<char>(v & 0xFF);
  out[at + 1] = static_cast<char>(v >> 8);
}
std::uint32_t Get32(std::string_view in, std::size_t at) {
  std::uint32_t v = 0;
  // The unsigned cast keeps a byte above 0x7F from sign-extending over the bytes already gathered.
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<std::uint8_t>(in[at + i]);
  return v;
}
std::uint16_t Get16(std::string_view in, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(in[at]) | (static_cast<std::uint8_t>(in[at + 1]) << 8));
}

// Rows are padded to a multiple of four bytes: 5 pixels of 3 bytes make 15, plus 3 is 18, masked
// down to 16.
std::size_t Stride(std::uint32_t width, int bytesPerPixel) { return (width * bytesPerPixel + 3u) & ~std::size_t{3}; }

}  // namespace

std::string PackedDibOf(const Raster& raster) {
  const auto w = static_cast<std::uint32_t>(raster.Width()), h = static_cast<std::uint32_t>(raster.Height());
  const std::size_t stride = Stride(w, 3);
  // Zero filling also supplies the row padding and the header fields not set below, compression
  // among them.
  std::string out(kInfoHeaderBytes + stride * h, '\0');
  Put32(out, 0, kInfoHeaderBytes);
  Put32(out, 4, w);
  Put32(out, 8, h);
  Put16(out, 12, 1);   // planes
  Put16(out, 14, 24);  // bits per pixel
  Put32(out, 20, static_cast<std::uint32_t>(stride * h));
  for (std::uint32_t y = 0; y < h; ++y) {
    // A positive height means bottom-up rows: with h = 3, raster row 0 goes to stored row 2.
    std::size_t at = kInfoHeaderBytes + stride * (h - 1 - y);
    for (std::uint32_t x = 0; x < w; ++x) {
      const Rgb c = *raster.Pixel(static_cast<int>(x), static_cast<int>(y));
      out[at++] = static_cast<char>(BlueOf(c));
      out[at++] = static_cast<char>(GreenOf(c));
      out[at++] = static_cast<char>(RedOf(c));
    }
  }
  return out;
}

std::optional<Raster> RasterFromPackedDib(std::string_view dib) {
  // Longer headers are accepted, as the pixels are found by the stored header size. Holding that
  // size to dib.size() keeps the later subtraction from wrapping.
  if (dib.size() < kInfoHeaderBytes || Get32(dib, 0) < kInfoHeaderBytes || Get32(dib, 0) > dib.size())
    return std::nullopt;
  const auto width = static_cast<std::int32_t>(Get32(dib, 4));
  const auto height = static_cast<std::int32_t>(Get32(dib, 8));
  const std::uint16_t planes = Get16(dib, 12), bits = Get16(dib, 14);
  const std::uint32_t compression = Get32(dib, 16);
  if (planes != 1 || compression != 0 || (bits != 24 && bits != 32)) return std::nullopt;
  // INT32_MIN has no positive counterpart, so it must be refused before std::abs.
  if (width <= 0 || height == 0 || height == INT32_MIN) return std::nullopt;
  const std::uint32_t w = static_cast<std::uint32_t>(width), h = static_cast<std::uint32_t>(std::abs(height));
  // With this bound stride * h is at most 65536 * 16384, or 2^30, so the size check cannot
  // overflow.
  if (w > kMaxSide || h > kMaxSide) return std::nullopt;
  const int bytesPerPixel = bits / 8;
  const std::size_t stride = Stride(w, bytesPerPixel);
  const std::size_t first = Get32(dib, 0);
  if (dib.size() - first < stride * h) return std::nullopt;
  Raster raster(static_cast<int>(w), static_cast<int>(h));
  for (std::uint32_t row = 0; row < h; ++row) {
    const std::uint32_t y = height > 0 ? h - 1 - row : row;
    std::size_t at = first + stride * row;
    for (std::uint32_t x = 0; x < w; ++x, at += bytesPerPixel) {
      // Bytes are stored blue, green, red; the fourth byte of a 32-bit pixel is skipped.
      raster.SetPixel(static_cast<int>(x), static_cast<int>(y),
                      MakeRgb(static_cast<std::uint8_t>(dib[at + 2]), static_cast<std::uint8_t>(dib[at + 1]),
                              static_cast<std::uint8_t>(dib[at])));
    }
  }
  return raster;
}

}  // namespace platform::gfx
