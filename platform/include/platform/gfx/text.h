#pragma once
// Text on a raster with the built-in bitmap faces. Every face name draws with
// the same 6 x 13 cell design (bold has a face of its own); sizes above the
// design size scale it by whole pixels. A real window backend measures and
// draws with the real font instead.

#include <string>
#include <string_view>

#include "platform/gfx/raster.h"

namespace platform::gfx {

struct FontSpec {
  std::string name = "MS Sans Serif";
  double points = 8.25;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikethrough = false;
};

struct TextExtent {
  int width = 0;
  int height = 0;
};

// Text is ISO 8859-1 bytes; a line end is drawn like any other character.
TextExtent MeasureText(std::string_view text, const FontSpec& font);
// Draws with a transparent background; (x, y) is the top-left of the text cell.
void DrawText(Raster& raster, double x, double y, std::string_view text, const FontSpec& font, Rgb colour);

}  // namespace platform::gfx
