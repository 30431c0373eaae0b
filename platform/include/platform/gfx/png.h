#pragma once
// PNG pictures of a raster (8-bit RGB).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/raster.h"

namespace platform::gfx {

// The PNG bytes; empty when the raster has no pixels or the encoder fails.
std::vector<std::uint8_t> EncodePng(const Raster& raster);
// Reads back a PNG (any bit depth or colour type libpng can expand to 8-bit RGB).
std::optional<Raster> DecodePng(const std::vector<std::uint8_t>& png);
// Writes the picture to a host file; false with `error` filled on failure.
bool WritePng(const Raster& raster, const std::string& hostPath, std::string* error = nullptr);

}  // namespace platform::gfx
