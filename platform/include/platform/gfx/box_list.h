#pragma once
// Boxes to fill, later over earlier, painted in one pass: every pixel of the
// raster is written once, by the last box that covers it, instead of once per
// box. A paint routine that lays a layer of bands under a cover and an outline
// gets the pixels of drawing each box in turn at the cost of about one fill.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/gfx/raster.h"

namespace platform::gfx {

class BoxList {
 public:
  // The same boxes as Raster's calls of the same names draw.
  void FillBox(double x1, double y1, double x2, double y2, Rgb colour);
  void BoxOutline(double x1, double y1, double x2, double y2, Rgb colour, int penWidth = 1);
  void Line(double x1, double y1, double x2, double y2, Rgb colour);
  // As Raster::Clear: the whole raster, whatever its clip.
  void FillAll(Rgb colour);
  // The raster within its clip, one colour per column (x from 0) or per row
  // (y from 0): a gradient of bands that each span the raster. Columns or rows
  // past the end of `colours` are not covered. The colours are read when the
  // list is painted and must live until then.
  void FillColumns(std::span<const Rgb> colours);
  void FillRows(std::span<const Rgb> colours);

  bool Empty() const { return boxes_.empty(); }
  void Clear() { boxes_.clear(); }

  // Paints the boxes in the order they were added: the same pixels as making
  // the calls on the raster itself, within its clip. Pixels no box covers keep
  // what they had.
  void PaintInto(Raster& raster);

 private:
  enum class Kind : std::uint8_t { Solid, Columns, Rows };
  struct Box {
    int left, top, right, bottom;  // inclusive
    Rgb colour;
    bool unclipped;
    Kind kind = Kind::Solid;
    const Rgb* colours = nullptr;  // Columns and Rows: indexed by x or y
  };
  void Add(int left, int top, int right, int bottom, Rgb colour, bool unclipped = false);
  // Paints rows y0..y1-1, which the active boxes each cover whole.
  void PaintBand(Raster& raster, int y0, int y1);

  std::vector<Box> boxes_;
  // Working space kept between paints.
  std::vector<Box> clipped_;
  std::vector<int> breaks_, starts_, byTop_, active_, scratch_;
  std::vector<std::pair<int, int>> open_, copies_;
  struct Span {
    int from, to;  // columns, to exclusive
    int box;
  };
  std::vector<Span> spans_, rowSpans_;
  // Rows painted during this paint, by their runs, to be copied where a row
  // of the same runs comes again.
  struct Run {
    int from, to;
    Kind kind;
    Rgb colour;
    const Rgb* colours;
    bool operator==(const Run&) const = default;
  };
  struct Remembered {
    int y;
    std::vector<Run> runs;
  };
  static constexpr int kRemembered = 8;
  std::vector<Run> signature_;
  std::array<Remembered, kRemembered> remembered_{};
  int rememberedCount_ = 0;
  unsigned nextSlot_ = 0;
};

}  // namespace platform::gfx
