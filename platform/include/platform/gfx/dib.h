#pragma once
// Packed device-independent bitmaps, the form bitmap resources take in a
// module: a 40-byte information header followed by the rows, bottom row
// first, each padded to four bytes.

#include <optional>
#include <string>
#include <string_view>

#include "platform/gfx/raster.h"

namespace platform::gfx {

// 24 bits per pixel, uncompressed.
std::string PackedDibOf(const Raster& raster);
// Uncompressed 24- and 32-bit bitmaps, rows bottom-up or (negative height)
// top-down; nullopt for anything else or for bytes shorter than the header says.
std::optional<Raster> RasterFromPackedDib(std::string_view dib);

}  // namespace platform::gfx
