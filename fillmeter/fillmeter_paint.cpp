// UserControl_Paint: the colour layer, the fill layer over it, the border and
// the caption, drawn again completely on every run.

#include <algorithm>
#include <array>
#include <limits>

#include "fillmeter.h"
#include "platform/gfx/system_colors.h"

namespace fillmeter {

using namespace platform::com;
using platform::gfx::kTwipsPerPixel;
using platform::gfx::Rgb;

namespace {

constexpr Rgb kWhite = 0xFFFFFF, kBlack = 0, kGrey = 0x808080;

// Cy(x) of a quotient. Only a state far outside any real range (a quotient
// beyond the currency's range) can overflow; the paint then takes the nearest
// currency value instead of failing, which draws the same.
Currency SaturatedCy(const Ratio& r) {
  if (auto cy = r.ToCurrency()) return *cy;
  const bool negative = (r.numerator < 0) != (r.denominator < 0);
  return Currency::FromCount(negative ? std::numeric_limits<std::int64_t>::min()
                                      : std::numeric_limits<std::int64_t>::max());
}

// (a - b) / (c - d), exact; nullopt when c equals d.
std::optional<Ratio> Fraction(Currency a, Currency b, Currency c, Currency d) {
  const __int128 num = static_cast<__int128>(a.count) - b.count;
  const __int128 den = static_cast<__int128>(c.count) - d.count;
  if (den == 0) return std::nullopt;
  return den < 0 ? Ratio{-num, -den} : Ratio{num, den};
}

// The share of the range that is done, as Cy(); an empty range counts as 0 %.
Currency DoneShare(Currency value, Currency minimum, Currency maximum) {
  auto share = Fraction(value, minimum, maximum, minimum);
  return share ? SaturatedCy(*share) : Currency{};
}

// Round(s -/+ i x step) for one channel of the gradient, clamped below at 0.
// Channels lie within -255..255 and steps below 2.01, so the count fits 64 bits.
std::int64_t Channel(std::int64_t s, std::int64_t e, int i, Currency step) {
  if (s == e) return s;
  const std::int64_t offset = static_cast<std::int64_t>(i) * step.count;
  const std::int64_t count = s * kCurrencyScale + (s > e ? -offset : offset);
  const std::int64_t rounded = CyRound(Currency::FromCount(count));
  return rounded < 0 ? 0 : rounded;
}

struct Channels {
  std::int64_t red, green, blue;
};

// The colour's channels as the runtime computes them from the signed 32-bit
// value: Mod keeps the dividend's sign, so a system colour gives negative ones.
Channels ChannelsOf(OLE_COLOR c) {
  const std::int64_t v = static_cast<std::int32_t>(c);
  return {v % 256, (v / 256) % 256, (v / 65536) % 256};
}

Currency ChannelStep(std::int64_t s, std::int64_t e) {
  const std::int64_t difference = e > s ? e - s : s - e;
  return Ratio::Of(difference, std::int64_t{255})->ToCurrency().value_or(Currency{});
}

}  // namespace

HRESULT Fillmeter::UserControl_Paint() {
  PixelWidth = surface_.WidthTwips / kTwipsPerPixel;
  PixelHeight = surface_.HeightTwips / kTwipsPerPixel;
  platform::gfx::Raster& raster = surface_.Raster;
  const Rgb background = platform::gfx::ResolveColor(surface_.BackColor);
  if (raster.Width() != PixelWidth || raster.Height() != PixelHeight)
    raster.Resize(PixelWidth, PixelHeight, background);
  underLabels_.clear();
  // A surface without area (a control not sized yet) only clears: the layers
  // below would divide by its size, and it is not yet the first paint.
  if (PixelWidth <= 0 || PixelHeight <= 0) {
    ShowSurface();
    return S_OK;
  }
  // The first paint starts from the default range and value.
  if (PaintedOnce == 0) {
    for (ConstituentLabel& label : labels_) label.ForeColor = surface_.ForeColor;
    DrawMin = Currency::FromCount(0);
    DrawMax = Currency::FromCount(100 * kCurrencyScale);
    DrawValue = Currency::FromCount(60 * kCurrencyScale);
    PaintedOnce = 1;
  }
  // The cleared surface, the colour layer, the fill layer and the border over
  // them are collected as boxes and painted in one pass, so each pixel is
  // written once.
  layers_.Clear();
  PaintColorLayer(background);
  // The working sizes again, in pixels, as the fill layer takes them.
  PixelWidth = surface_.WidthTwips / kTwipsPerPixel;
  PixelHeight = surface_.HeightTwips / kTwipsPerPixel;
  PaintFillLayer();
  PaintBorder();
  layers_.PaintInto(raster);
  layers_.Clear();
  PaintCaption();
  DrawLabels();
  ShowSurface();
  return S_OK;
}

void Fillmeter::PaintColorLayer(Rgb background) {
  platform::gfx::BoxList& boxes = layers_;
  const bool drawn = DrawValue > Currency{};
  if (ColorStyle == fillmeter::Mono) {
    if (drawn)
      boxes.FillBox(0, 0, PixelWidth, PixelHeight, platform::gfx::ResolveColor(ColorStart));
    else
      boxes.FillAll(background);
    return;
  }
  boxes.FillAll(background);
  if (!drawn) return;
  // The gradient is drawn in twips; every coordinate goes to the device unrounded.
  const std::int64_t w = surface_.WidthTwips, h = surface_.HeightTwips;
  const std::int64_t extent = Direction != fillmeter::Left_Right && Direction != fillmeter::Right_Left ? h : w;
  const std::int64_t bandStep = Ratio::Of(extent, std::int64_t{255})->Round().value_or(0);
  BandStep = Currency::FromCount(bandStep * kCurrencyScale);
  const bool across = Direction == fillmeter::Left_Right || Direction == fillmeter::Right_Left;
  if (!across && Direction != fillmeter::Down_Up && Direction != fillmeter::Up_Down) return;  // no bands
  // Each band spans the bar across its direction, so the layer is one colour
  // per column (or row). It changes only with the size, the direction and the
  // colours: a paint for a new value takes it as the last paint left it.
  const GradientKey key{w, h, Direction, ColorStart, ColorEnd, background};
  if (!gradient_ || gradient_->key != key) gradient_ = Gradient{key, GradientProfile(background, bandStep)};
  if (across)
    boxes.FillColumns(gradient_->colours);
  else
    boxes.FillRows(gradient_->colours);
}

std::vector<Rgb> Fillmeter::GradientProfile(Rgb background, std::int64_t bandStep) const {
  const std::int64_t w = surface_.WidthTwips, h = surface_.HeightTwips;
  const bool across = Direction == fillmeter::Left_Right || Direction == fillmeter::Right_Left;
  const std::int64_t extent = across ? w : h;
  std::vector<Rgb> colours(static_cast<std::size_t>(across ? PixelWidth : PixelHeight), background);
  // One band: the pixels from twip a to twip b, as a box with those edges
  // would cover them along the direction.
  const double tpp = kTwipsPerPixel;
  auto band = [&](std::int64_t a, std::int64_t b, Rgb colour) {
    int from = platform::gfx::DevicePixel(static_cast<double>(a) / tpp);
    int to = platform::gfx::DevicePixel(static_cast<double>(b) / tpp);
    if (from > to) std::swap(from, to);
    from = std::max(from, 0);
    to = std::min(to, static_cast<int>(colours.size()) - 1);
    if (from <= to) std::fill(colours.begin() + from, colours.begin() + to + 1, colour);
  };
  const Channels s = ChannelsOf(ColorStart), e = ChannelsOf(ColorEnd);
  const Currency stepRed = ChannelStep(s.red, e.red), stepGreen = ChannelStep(s.green, e.green),
                 stepBlue = ChannelStep(s.blue, e.blue);
  std::int64_t p = 0, q = bandStep;
  for (int i = 0; i <= 255; ++i) {
    const std::int64_t red = Channel(s.red, e.red, i, stepRed);
    const std::int64_t green = Channel(s.green, e.green, i, stepGreen);
    const std::int64_t blue = Channel(s.blue, e.blue, i, stepBlue);
    const Rgb colour = static_cast<Rgb>(red + 256 * green + 65536 * blue);
    bool ended = false;
    switch (Direction) {
      case fillmeter::Left_Right:
      case fillmeter::Up_Down:
        band(p, p + bandStep, colour);
        p += bandStep;
        if (p > extent)
          ended = true;
        else if (i == 255)
          band(p, extent, colour);
        break;
      case fillmeter::Right_Left:
      case fillmeter::Down_Up:
        band(extent - q, extent - q + bandStep, colour);
        q += bandStep;
        if (q > extent)
          ended = true;
        else if (i == 255)
          band(0, extent - q + bandStep, colour);
        break;
      default: break;
    }
    if (ended) break;
  }
  return colours;
}

void Fillmeter::PaintFillLayer() {
  platform::gfx::BoxList& boxes = layers_;
  const Rgb cover = platform::gfx::ResolveColor(surface_.BackColor);
  const std::int64_t w = PixelWidth, h = PixelHeight;
  const bool across = Direction == fillmeter::Left_Right || Direction == fillmeter::Right_Left;

  if (FillStyle != fillmeter::Continuous) {
    BlockCount = across ? *Ratio::Of(w, h)->ToCurrency() : *Ratio::Of(h, w)->ToCurrency();
    // A block count or block value of 0 counts as no filled blocks.
    BlockValue = BlockCount.count == 0 ? Currency{} : SaturatedCy(*Fraction(DrawMax, DrawMin, BlockCount, Currency{}));
    FilledBlocks = Currency{};
    if (BlockValue.count != 0) {
      const Ratio blocks = *Fraction(DrawValue, DrawMin, BlockValue, Currency{});
      const std::int64_t whole = blocks.Floor().value_or(
          blocks.numerator < 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max());
      FilledBlocks = Currency::FromInteger(whole).value_or(Currency::FromCount(
          whole < 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max()));
    }
    if (FilledBlocks < Currency::FromCount(kCurrencyScale)) {
      boxes.FillBox(0, 0, w - 1, h - 1, cover);
      return;
    }
    for (int i = 0; i < 4; ++i) boxes.BoxOutline(i, i, w - 1 - i, h - 1 - i, cover);
    // CLng(FilledBlocks); separators that would lie beyond the surface are not
    // drawn, but the position after the loop is where the whole loop leaves it.
    const std::int64_t n = std::min<std::int64_t>(CyRound(FilledBlocks), std::numeric_limits<std::int32_t>::max());
    auto d = [](std::int64_t v) { return static_cast<double>(v); };
    switch (Direction) {
      case fillmeter::Left_Right: {
        const std::int64_t first = h + 4, advance = 2 + h;
        std::int64_t x = first;
        for (std::int64_t k = 1; k <= n && x < w; ++k, x += advance) boxes.FillBox(d(x), 4, d(x + 2), d(h - 5), cover);
        x = first + n * advance - h - 2;
        boxes.FillBox(d(x), 4, d(w - 5), d(h - 5), cover);
        break;
      }
      case fillmeter::Right_Left: {
        const std::int64_t first = w - h - 6, advance = h + 2;
        std::int64_t x = first;
        for (std::int64_t k = 1; k <= n && x + 2 >= 0; ++k, x -= advance)
          boxes.FillBox(d(x), 4, d(x + 2), d(h - 5), cover);
        x = first - n * advance + h + 2;
        boxes.FillBox(4, 4, d(x), d(h - 5), cover);
        break;
      }
      case fillmeter::Down_Up: {
        const std::int64_t first = h - w - 7, advance = w + 2;
        std::int64_t y = first;
        for (std::int64_t k = 1; k <= n && y + 2 >= 0; ++k, y -= advance)
          boxes.FillBox(4, d(y), d(w - 5), d(y + 2), cover);
        y = first - n * advance + w + 2;
        boxes.FillBox(4, 4, d(w - 5), d(y), cover);
        break;
      }
      case fillmeter::Up_Down: {
        const std::int64_t first = w + 4, advance = 2 + w;
        std::int64_t y = first;
        for (std::int64_t k = 1; k <= n && y < h; ++k, y += advance) boxes.FillBox(4, d(y), d(w - 5), d(y + 2), cover);
        y = first + n * advance - w - 2;
        boxes.FillBox(4, d(y), d(w - 5), d(h - 5), cover);
        break;
      }
      default: break;
    }
    return;
  }

  const Currency share = DoneShare(DrawValue, DrawMin, DrawMax);
  const std::int64_t length = across ? w : h;
  const Currency pos = CyMulInt(share, length)
                           .value_or(Currency::FromCount(share.count < 0 ? std::numeric_limits<std::int64_t>::min()
                                                                         : std::numeric_limits<std::int64_t>::max()));
  if (!(DrawValue > Currency{})) return;
  const double at = pos.ToDouble(), dw = static_cast<double>(w), dh = static_cast<double>(h);
  switch (Direction) {
    case fillmeter::Left_Right: boxes.FillBox(at, 0, dw, dh, cover); break;
    case fillmeter::Right_Left: boxes.FillBox(0, 0, dw - at, dh, cover); break;
    case fillmeter::Down_Up: boxes.FillBox(0, 0, dw, dh - at, cover); break;
    case fillmeter::Up_Down: boxes.FillBox(0, at, dw, dh, cover); break;
    default: break;
  }
}

void Fillmeter::PaintBorder() {
  platform::gfx::BoxList& boxes = layers_;
  const double w = PixelWidth, h = PixelHeight;
  struct Stroke {
    double x1, y1, x2, y2;
    Rgb colour;
  };
  auto draw = [&](std::initializer_list<Stroke> strokes) {
    for (const Stroke& s : strokes) boxes.Line(s.x1, s.y1, s.x2, s.y2, s.colour);
  };
  switch (BorderStyle) {
    case fillmeter::Flat: boxes.BoxOutline(0, 0, w - 1, h - 1, kBlack); break;
    case fillmeter::Raised:
      draw({{w - 1, 0, 0, 0, kWhite},
            {0, 0, 0, h - 1, kWhite},
            {0, h - 1, w - 1, h - 1, kBlack},
            {w - 1, h - 1, w - 1, 0, kBlack},
            {w - 2, 1, 1, 1, kWhite},
            {1, 1, 1, h - 2, kWhite},
            {1, h - 2, w - 2, h - 2, kGrey},
            {w - 2, h - 2, w - 2, 1, kGrey}});
      break;
    case fillmeter::Lowered:
      draw({{w - 1, 0, 0, 0, kGrey},
            {0, 0, 0, h - 1, kGrey},
            {0, h - 1, w - 1, h - 1, kWhite},
            {w - 1, h - 1, w - 1, 0, kWhite},
            {w - 2, 1, 1, 1, kBlack},
            {1, 1, 1, h - 2, kBlack},
            {1, h - 2, w - 2, h - 2, kWhite},
            {w - 2, h - 2, w - 2, 1, kWhite}});
      break;
    default: break;
  }
}

void Fillmeter::PaintCaption() {
  for (ConstituentLabel& label : labels_) label.ForeColor = surface_.ForeColor;
  const Currency share = DoneShare(DrawValue, DrawMin, DrawMax);
  const Currency hundredfold = CyMulInt(share, 100).value_or(share);
  Percent = CyRound(hundredfold);
  SetLabelCaption(labels_[1], std::to_string(Percent));
  const double w = PixelWidth, h = PixelHeight;
  ConstituentLabel &l1 = labels_[0], &l2 = labels_[1], &l3 = labels_[2], &l4 = labels_[3];
  l1.Left = (w - l1.Width - l2.Width - l3.Width - l4.Width - 7) / 2;
  l1.Top = (h - l1.Height) / 2;
  l2.Left = l1.Left + l1.Width + 2;
  l2.Top = (h - l2.Height) / 2;
  l3.Left = l2.Left + l2.Width + 1;
  l3.Top = (h - l3.Height) / 2;
  l4.Left = l3.Left + l3.Width + 4;
  l4.Top = (h - l4.Height) / 2;
}

}  // namespace fillmeter
