#include "platform/gfx/box_list.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace platform::gfx {

void BoxList::Add(int left, int top, int right, int bottom, Rgb colour, bool unclipped) {
  if (left > right || top > bottom) return;
  boxes_.push_back({left, top, right, bottom, colour, unclipped});
}

void BoxList::FillBox(double x1, double y1, double x2, double y2, Rgb colour) {
  const int a = DevicePixel(x1), b = DevicePixel(x2), c = DevicePixel(y1), d = DevicePixel(y2);
  Add(std::min(a, b), std::min(c, d), std::max(a, b), std::max(c, d), colour);
}

void BoxList::BoxOutline(double x1, double y1, double x2, double y2, Rgb colour, int penWidth) {
  const int a = DevicePixel(x1), b = DevicePixel(x2), c = DevicePixel(y1), d = DevicePixel(y2);
  const int left = std::min(a, b), right = std::max(a, b), top = std::min(c, d), bottom = std::max(c, d);
  penWidth = std::max(penWidth, 1);
  for (int i = 0; i < penWidth && left + i <= right - i && top + i <= bottom - i; ++i) {
    Add(left + i, top + i, right - i, top + i, colour);
    Add(left + i, bottom - i, right - i, bottom - i, colour);
    Add(left + i, top + i, left + i, bottom - i, colour);
    Add(right - i, top + i, right - i, bottom - i, colour);
  }
}

void BoxList::Line(double x1, double y1, double x2, double y2, Rgb colour) {
  int x = DevicePixel(x1), y = DevicePixel(y1);
  const int xEnd = DevicePixel(x2), yEnd = DevicePixel(y2);
  // A border's line is one run; the second point is not painted.
  if (x == xEnd) {
    if (y < yEnd) Add(x, y, x, yEnd - 1, colour);
    if (y > yEnd) Add(x, yEnd + 1, x, y, colour);
    return;
  }
  if (y == yEnd) {
    if (x < xEnd) Add(x, y, xEnd - 1, y, colour);
    if (x > xEnd) Add(xEnd + 1, y, x, y, colour);
    return;
  }
  // Any other line is its pixels, stepped as the raster steps them.
  const long long dx = std::llabs(static_cast<long long>(xEnd) - x);
  const long long dy = -std::llabs(static_cast<long long>(yEnd) - y);
  const int sx = x < xEnd ? 1 : -1, sy = y < yEnd ? 1 : -1;
  long long err = dx + dy;
  while (x != xEnd || y != yEnd) {
    Add(x, y, x, y, colour);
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

void BoxList::FillAll(Rgb colour) {
  constexpr int kFar = std::numeric_limits<int>::max() / 2;
  Add(-kFar, -kFar, kFar, kFar, colour, true);
}

void BoxList::FillColumns(std::span<const Rgb> colours) {
  if (colours.empty()) return;
  constexpr int kFar = std::numeric_limits<int>::max() / 2;
  boxes_.push_back({0, -kFar, static_cast<int>(colours.size()) - 1, kFar, 0, false, Kind::Columns, colours.data()});
}

void BoxList::FillRows(std::span<const Rgb> colours) {
  if (colours.empty()) return;
  constexpr int kFar = std::numeric_limits<int>::max() / 2;
  boxes_.push_back({-kFar, 0, kFar, static_cast<int>(colours.size()) - 1, 0, false, Kind::Rows, colours.data()});
}

void BoxList::PaintInto(Raster& raster) {
  const int width = raster.Width(), height = raster.Height();
  const PixelRect clip = raster.Clip();
  clipped_.clear();
  for (const Box& b : boxes_) {
    Box c = b;
    c.left = std::max(b.left, b.unclipped ? 0 : clip.left);
    c.top = std::max(b.top, b.unclipped ? 0 : clip.top);
    c.right = std::min(b.right, (b.unclipped ? width : clip.right) - 1);
    c.bottom = std::min(b.bottom, (b.unclipped ? height : clip.bottom) - 1);
    if (c.left <= c.right && c.top <= c.bottom) clipped_.push_back(c);
  }
  if (clipped_.empty()) return;

  // Between two neighbouring breaks every box covers all rows or none, so the
  // first row of such a band is painted box by box and the others copy it.
  // Breaks and starts are bucketed by row: a paint has hundreds of boxes over
  // a few dozen rows, where sorting would cost more than the painting.
  breaks_.assign(static_cast<std::size_t>(height) + 1, 0);
  starts_.assign(static_cast<std::size_t>(height) + 1, 0);
  for (const Box& b : clipped_) {
    breaks_[b.top] = 1;
    breaks_[b.bottom + 1] = 1;
    ++starts_[b.top + 1];
  }
  for (int y = 0; y < height; ++y) starts_[y + 1] += starts_[y];
  byTop_.resize(clipped_.size());
  {
    std::vector<int>& fillAt = scratch_;
    fillAt.assign(starts_.begin(), starts_.end() - 1);
    for (std::size_t i = 0; i < clipped_.size(); ++i) byTop_[fillAt[clipped_[i].top]++] = static_cast<int>(i);
  }

  active_.clear();
  rememberedCount_ = 0;
  int y0 = -1;
  for (int y = 0; y <= height; ++y) {
    if (!breaks_[y]) continue;
    if (y0 >= 0) PaintBand(raster, y0, y);
    y0 = y;
    // Boxes that end above this break leave; those that start on it join, in
    // the order they were added.
    std::erase_if(active_, [&](int i) { return clipped_[i].bottom < y; });
    if (y < height && starts_[y + 1] > starts_[y]) {
      // Both runs are in order; merged through working space kept between paints.
      scratch_.resize(active_.size() + static_cast<std::size_t>(starts_[y + 1] - starts_[y]));
      std::merge(active_.begin(), active_.end(), byTop_.begin() + starts_[y], byTop_.begin() + starts_[y + 1],
                 scratch_.begin());
      active_.swap(scratch_);
    }
  }
}

void BoxList::PaintBand(Raster& raster, int y0, int y1) {
  if (active_.empty()) return;
  const int width = raster.Width();
  // Later boxes first, each taking only what no later box took: the runs
  // still open are kept in order, so a box finds its first one by search.
  open_.assign(1, {0, width});
  spans_.clear();
  for (auto it = active_.rbegin(); it != active_.rend() && !open_.empty(); ++it) {
    const Box& b = clipped_[*it];
    const int l = b.left, r = b.right + 1;
    if (r <= open_.front().first || l >= open_.back().second) continue;
    auto run = std::upper_bound(open_.begin(), open_.end(), l,
                                [](int x, const std::pair<int, int>& o) { return x < o.second; });
    while (run != open_.end() && run->first < r) {
      spans_.push_back({std::max(run->first, l), std::min(run->second, r), *it});
      if (run->first < l && run->second > r) {  // the box splits the run
        const int tail = run->second;
        run->second = l;
        open_.insert(run + 1, {r, tail});
        break;
      }
      if (run->first < l) {
        run->second = l;
        ++run;
      } else if (run->second > r) {
        run->first = r;
        break;
      } else {
        run = open_.erase(run);
      }
    }
  }

  // The same row (an outline's edge, a cover, a border's side) is often
  // painted again a few bands further on: it is then copied from there instead
  // of filled anew. A row is known by its runs in order, with neighbours of one
  // colour merged, whichever boxes painted them.
  Rgb* row = raster.RowData(y0);
  std::sort(spans_.begin(), spans_.end(), [](const Span& a, const Span& b) { return a.from < b.from; });
  signature_.clear();
  bool comparable = open_.empty();
  for (const Span& sp : spans_) {
    const Box& b = clipped_[sp.box];
    if (b.kind == Kind::Rows) comparable = false;
    const Run run{sp.from, sp.to, b.kind, b.kind == Kind::Solid ? b.colour : 0, b.colours};
    if (!signature_.empty() && signature_.back().to == run.from && signature_.back().kind == run.kind &&
        signature_.back().colour == run.colour && signature_.back().colours == run.colours)
      signature_.back().to = run.to;
    else
      signature_.push_back(run);
  }
  const Remembered* same = nullptr;
  if (comparable)
    for (int i = 0; i < rememberedCount_; ++i)
      if (remembered_[i].runs == signature_) same = &remembered_[i];
  if (same) {
    std::memcpy(row, raster.RowData(same->y), sizeof(Rgb) * width);
  } else {
    for (const Span& sp : spans_) {
      const Box& b = clipped_[sp.box];
      switch (b.kind) {
        case Kind::Solid: std::fill(row + sp.from, row + sp.to, b.colour); break;
        case Kind::Columns: std::copy(b.colours + sp.from, b.colours + sp.to, row + sp.from); break;
        case Kind::Rows: std::fill(row + sp.from, row + sp.to, b.colours[y0]); break;
      }
    }
    if (comparable) {
      // The slots keep their room from paint to paint: no allocation here.
      Remembered& slot = remembered_[rememberedCount_ < kRemembered ? rememberedCount_++ : nextSlot_++ % kRemembered];
      slot.y = y0;
      slot.runs.assign(signature_.begin(), signature_.end());
    }
  }
  if (y1 - y0 < 2) return;

  // The other rows of the band copy the first; a colour per row is filled in
  // row by row over the copy.
  bool perRow = false;
  for (const Span& sp : spans_) perRow = perRow || clipped_[sp.box].kind == Kind::Rows;
  if (!perRow && open_.empty()) {
    // Rows lie one after the other: each copy doubles what is already copied.
    const std::size_t rowPixels = static_cast<std::size_t>(width);
    for (int done = 1, rows = y1 - y0; done < rows;) {
      const int chunk = std::min(done, rows - done);
      std::memcpy(row + done * rowPixels, row, sizeof(Rgb) * rowPixels * chunk);
      done += chunk;
    }
    return;
  }
  // Each further row copies the runs that are the same in every row (merged
  // where they touch) and fills in its own colour where a box has one per
  // row. With several runs to copy in a row that is painted whole, one copy
  // of the row is cheaper than many small ones.
  rowSpans_.clear();
  copies_.clear();
  for (const Span& sp : spans_) {
    if (clipped_[sp.box].kind == Kind::Rows)
      rowSpans_.push_back(sp);
    else
      copies_.push_back({sp.from, sp.to});
  }
  std::sort(copies_.begin(), copies_.end());
  std::size_t merged = 0;
  for (const auto& c : copies_) {
    if (merged > 0 && copies_[merged - 1].second >= c.first)
      copies_[merged - 1].second = std::max(copies_[merged - 1].second, c.second);
    else
      copies_[merged++] = c;
  }
  copies_.resize(merged);
  if (open_.empty() && copies_.size() > 1) copies_.assign(1, {0, width});
  for (int y = y0 + 1; y < y1; ++y) {
    Rgb* to = raster.RowData(y);
    for (const auto& [from, end] : copies_) std::memcpy(to + from, row + from, sizeof(Rgb) * (end - from));
    for (const Span& sp : rowSpans_) std::fill(to + sp.from, to + sp.to, clipped_[sp.box].colours[y]);
  }
}

}  // namespace platform::gfx
