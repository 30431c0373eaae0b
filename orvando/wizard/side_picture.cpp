/*
 * Builds a 256-colour bitmap in memory, checks and parses it, and shows it in a static control.
 * CBmp256::LoadResource hands the generated bytes to CDib::Load, which keeps them and points into
 * them. Draw turns them into RGB pixels, and OnPaint gives those to the control. LoadResource has
 * to come before SubclassDlgItem, which paints at once and shows nothing when no bitmap is loaded.
 */
#include "side_picture.h"

#include <cmath>
#include <memory>

#include "platform/core/bytes.h"

namespace orvando {

using platform::ConstBytes;
using platform::LoadLe16;
using platform::LoadLe32;
namespace ui = platform::ui;

namespace {

std::int32_t Signed32(ConstBytes s, std::size_t off) { return static_cast<std::int32_t>(LoadLe32(s, off)); }

// A count of zero in the header means the full table for the depth, so 8 bits give 256 entries.
std::uint32_t ColorsFor(std::uint32_t used, unsigned bits) {
  if (used != 0) return used;
  switch (bits) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;  // 16, 24 and 32 bits per pixel carry their colours in the bits
  }
}

// Rows are padded to a multiple of 4 bytes: 130 pixels at 8 bits are 1040 bits, which take 33
// double words or 132 bytes.
std::uint64_t RowBytes(std::int64_t width, unsigned bits) {
  return (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4;
}

}  // namespace

bool CDib::Load(std::vector<std::uint8_t> bitmap) {
  *this = CDib();
  ConstBytes s(bitmap);
  if (s.size() < dib::kInfoHeaderBytes) return false;
  std::uint32_t headerSize = LoadLe32(s, dib::kHeaderSize);
  std::int32_t width = Signed32(s, dib::kWidth);
  std::int32_t height = Signed32(s, dib::kHeight);
  unsigned bits = LoadLe16(s, dib::kBitCount);
  // INT32_MIN is refused because it has no positive counterpart in 32 bits, and Height() negates
  // negative heights.
  if (headerSize < dib::kInfoHeaderBytes || LoadLe16(s, dib::kPlanes) != 1 || LoadLe32(s, dib::kCompression) != 0 ||
      width <= 0 || height == 0 || height == INT32_MIN)
    return false;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
  std::uint32_t colors = ColorsFor(LoadLe32(s, dib::kClrUsed), bits);
  if (bits <= 8 && colors > (1u << bits)) return false;
  std::uint64_t rows = static_cast<std::uint64_t>(height < 0 ? -static_cast<std::int64_t>(height) : height);
  std::uint64_t computed = RowBytes(width, bits) * rows;
  std::uint32_t stated = LoadLe32(s, dib::kSizeImage);
  // A stated size of zero is accepted and replaced by the computed one. For 130 x 258 at 8 bits
  // that is 132 * 258 = 34056 bytes, starting at offset 40 + 1024 = 1064.
  std::uint64_t imageSize = stated != 0 ? stated : computed;
  // The colour table follows the 40-byte header, as the bitmaps of this program are made.
  std::uint64_t bitsOffset = dib::kInfoHeaderBytes + 4ull * colors;
  // Drawing reads every row, so the bits must hold them whatever the header states.
  if (imageSize < computed || bitsOffset + computed > s.size()) return false;

  m_Bytes = std::move(bitmap);
  // Set only after every check has passed, since Loaded() tests this pointer. All three pointers
  // lead into m_Bytes, so its buffer must not be resized or replaced without setting them again.
  m_lpBMIH = m_Bytes.data();
  m_lpvColorTable = m_lpBMIH + dib::kInfoHeaderBytes;
  m_lpImage = m_lpvColorTable + 4 * colors;
  m_dwImageSize = static_cast<std::uint32_t>(std::min<std::uint64_t>(imageSize, UINT32_MAX));
  m_nColors = colors;
  if (colors > 0) {
    LogPalette pal;
    for (std::uint32_t i = 0; i < colors; ++i) {
      const std::uint8_t* quad = m_lpvColorTable + 4 * i;  // blue, green, red, reserved
      pal.entries.push_back({.red = quad[2], .green = quad[1], .blue = quad[0], .flags = 0});
    }
    m_Palette = std::move(pal);
  }
  return true;
}

int CDib::Width() const { return m_lpBMIH ? Signed32(ConstBytes(m_Bytes), dib::kWidth) : 0; }

int CDib::Height() const {
  if (!m_lpBMIH) return 0;
  std::int32_t h = Signed32(ConstBytes(m_Bytes), dib::kHeight);
  return h < 0 ? -h : h;
}

int CDib::BitCount() const { return m_lpBMIH ? LoadLe16(ConstBytes(m_Bytes), dib::kBitCount) : 0; }

ui::Pixels CDib::Draw() const {
  ui::Pixels out;
  if (!m_lpBMIH) return out;
  const int w = Width(), h = Height(), bits = BitCount();
  // Height() drops the sign, so the raw field is read here for the row order. With 258 bottom-up
  // rows, y 0 is taken from stored row 257.
  const bool bottomUp = Signed32(ConstBytes(m_Bytes), dib::kHeight) > 0;
  const std::uint64_t stride = RowBytes(w, static_cast<unsigned>(bits));
  out.Resize(w, h);
  // The table may be shorter than the depth allows. With 10 entries at 4 bits, index 12 is drawn
  // black instead of reading past the table.
  auto fromTable = [&](std::uint32_t index) {
    if (index >= m_nColors) return ui::RGB(0, 0, 0);
    const std::uint8_t* quad = m_lpvColorTable + 4 * index;
    return ui::RGB(quad[2], quad[1], quad[0]);
  };
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* row = m_lpImage + stride * static_cast<std::uint64_t>(bottomUp ? h - 1 - y : y);
    for (int x = 0; x < w; ++x) {
      ui::Color c = 0;
      switch (bits) {
        // The leftmost pixel is the highest bit: x 10 is bit 5 of byte 1.
        case 1: c = fromTable((row[x / 8] >> (7 - x % 8)) & 1); break;
        case 4: c = fromTable(x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 0xF); break;
        case 8: c = fromTable(row[x]); break;
        case 16: {
          unsigned v = row[2 * x] | (row[2 * x + 1] << 8);  // 5-5-5
          // Scales 0-31 to 0-255, so 31 becomes 255 and 16 becomes 131.
          c = ui::RGB(((v >> 10) & 31) * 255 / 31, ((v >> 5) & 31) * 255 / 31, (v & 31) * 255 / 31);
          break;
        }
        case 24: c = ui::RGB(row[3 * x + 2], row[3 * x + 1], row[3 * x]); break;
        case 32: c = ui::RGB(row[4 * x + 2], row[4 * x + 1], row[4 * x]); break;
        default: break;
      }
      out.At(x, y) = c;
    }
  }
  return out;
}

bool CBmp256::LoadResource(int id) { return m_Dib.Load(LoadBitmapResource(id)); }

// Fails when the id is absent or belongs to another kind of control. The pointer is borrowed, so
// the control must outlive later calls of OnPaint.
bool CBmp256::SubclassDlgItem(int id, ui::Window& parent) {
  m_pControl = dynamic_cast<ui::StaticPicture*>(parent.Find(id));
  if (!m_pControl) return false;
  OnPaint();
  return true;
}

// The palette is selected (foreground, then background) before the copy on
// a palette screen; on an RGB surface the colour table alone gives the colours.
void CBmp256::OnPaint() {
  if (!m_pControl || !m_Dib.Loaded()) return;
  m_pControl->SetPicture(ui::Image{.pixels = std::make_shared<const ui::Pixels>(m_Dib.Draw())});
}

namespace {

// The side picture: a night-blue band that lightens downwards, a diskette
// standing in it and a few lines of light, in 256 colours: 0-127 the band's
// blues, 128-191 greys, 192-255 warm light.
std::vector<std::uint8_t> MakeSidePicture() {
  const int w = 130, h = 258;  // 87 x 159 dialog units
  // Must agree with RowBytes, or Load and Draw would look for the rows elsewhere: 130 pixels take
  // 132 bytes, the last two staying zero.
  const int stride = (w + 3) / 4 * 4;
  std::vector<std::uint8_t> b(dib::kInfoHeaderBytes + 256 * 4 + static_cast<std::size_t>(stride) * h, 0);
  platform::Bytes s(b);
  platform::StoreLe32(s, dib::kHeaderSize, 40);
  platform::StoreLe32(s, dib::kWidth, static_cast<std::uint32_t>(w));
  platform::StoreLe32(s, dib::kHeight, static_cast<std::uint32_t>(h));
  platform::StoreLe16(s, dib::kPlanes, 1);
  platform::StoreLe16(s, dib::kBitCount, 8);
  platform::StoreLe32(s, dib::kSizeImage, static_cast<std::uint32_t>(stride * h));
  platform::StoreLe32(s, dib::kClrUsed, 256);
  // Table entries are stored blue, green, red, the order Load and Draw read them in; the fourth
  // byte stays zero.
  auto setColor = [&](int i, int r, int g, int bl) {
    std::size_t o = dib::kInfoHeaderBytes + 4 * static_cast<std::size_t>(i);
    b[o] = static_cast<std::uint8_t>(bl);
    b[o + 1] = static_cast<std::uint8_t>(g);
    b[o + 2] = static_cast<std::uint8_t>(r);
  };
  for (int i = 0; i < 128; ++i) setColor(i, 8 + i / 4, 24 + i * 3 / 4, 72 + i);
  for (int i = 0; i < 64; ++i) setColor(128 + i, 60 + i * 3, 60 + i * 3, 64 + i * 3);
  for (int i = 0; i < 64; ++i) setColor(192 + i, 200 + i / 2, 150 + i, 60 + i);
  std::uint8_t* bits = b.data() + dib::kInfoHeaderBytes + 256 * 4;
  auto put = [&](int x, int y, int index) {  // y from the top
    // The rays run off the picture: ray 4 at t 179 gives x = 129 - 214 = -85, which would
    // otherwise be written outside its row.
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    bits[static_cast<std::size_t>(h - 1 - y) * stride + x] = static_cast<std::uint8_t>(index);
  };
  // The slant adds up to 11 to the row's shade. The cap keeps the bottom right corner, 126 + 11 =
  // 137, at 127 and out of the greys.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) put(x, y, std::min(127, y * 127 / h + (x * 12) / w));
  // Rays of light from the top right corner.
  for (int ray = 0; ray < 5; ++ray)
    for (int t = 0; t < 180; ++t) {
      // Each ray is flatter or steeper by its own divisions: ray 0 moves 2/5 left and 3/6 down per
      // step, ray 4 moves 6/5 and 7/6.
      int x = w - 1 - t * (2 + ray) / 5, y = t * (3 + ray) / 6;
      put(x, y, 200 + ray * 10);
    }
  // The diskette: a dark body, a metal shutter, a paper label.
  const int dx = 25, dy = 120, ds = 80;
  for (int y = 0; y < ds; ++y)
    for (int x = 0; x < ds; ++x) {
      // Cuts the top right corner diagonally: row 0 loses x 72 to 79, row 7 only x 79. Skipped
      // pixels keep the band behind them.
      bool corner = x > ds - 9 && y < 9 && (x - (ds - 9)) > y;
      if (corner) continue;
      // Later tests override earlier ones, so the window must follow the shutter, the writing the
      // label, and the outline comes last.
      int index = 140;
      if (y < 28 && x > 20 && x < 60) index = 185 - y / 2;                   // shutter
      if (y < 24 && x > 44 && x < 54) index = 135;                           // its window
      if (y > 40 && y < ds - 4 && x > 8 && x < ds - 8) index = 248 - y / 8;  // label
      // Two lines of writing result, at y 58 and 66, as 74 is already past the limit of 72.
      if (y > 50 && y < ds - 8 && (y - 50) % 8 == 0 && x > 14 && x < ds - 14) index = 150;
      if (x == 0 || y == 0 || x == ds - 1 || y == ds - 1) index = 130;
      put(dx + x, dy + y, index);
    }
  return b;
}

}  // namespace

// An unknown id gives no bytes, which Load refuses as shorter than a header, so LoadResource
// returns false.
std::vector<std::uint8_t> LoadBitmapResource(int id) {
  if (id == IDB_SIDE_PICTURE) return MakeSidePicture();
  return {};
}

}  // namespace orvando
