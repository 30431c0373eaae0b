// Pixel probes of the paint routine: the default bar, the gradient bands, the
// continuous and block covers in every direction, the borders and the caption.

#include <gtest/gtest.h>

#include "control_host.h"

namespace fillmeter::testing {
namespace {

constexpr platform::gfx::Rgb kFace = 0xC0C0C0, kWhite = 0xFFFFFF, kBlack = 0, kGrey = 0x808080;
// Band i of the default gradient (&HFF0000 to black): blue 255 - i.
constexpr platform::gfx::Rgb Band(int i) { return static_cast<platform::gfx::Rgb>(255 - i) << 16; }

// A synchronised bar without border or caption, so probes see the layers alone.
struct PlainBar : HostedControl {
  PlainBar(int w, int h, std::int16_t direction, std::int16_t fill, const char* value) : HostedControl(w, h) {
    Tick();
    control->SetCaptionVisible(0);
    control->SetBorderStyle(None);
    control->SetDirection(direction);
    control->SetFillStyle(fill);
    control->SetValue(Cy(value));
  }
};

// Which columns (or rows) of one line are covered by the background.
std::string CoverPattern(const HostedControl& h, bool across, int line, int from, int to) {
  std::string s;
  for (int i = from; i <= to; ++i) s += (across ? h.At(i, line) : h.At(line, i)) == kFace ? '-' : '#';
  return s;
}

TEST(FillmeterPaint, TheDefaultBarOnItsFirstPaint) {
  HostedControl h;  // 200 x 20, new instance
  // Lowered border; each line leaves its last point to the next one.
  struct Probe {
    int x, y;
    platform::gfx::Rgb colour;
  };
  const Probe border[] = {{100, 0, kGrey},   {199, 0, kGrey},   {0, 10, kGrey},    {0, 19, kWhite},
                          {100, 19, kWhite}, {199, 10, kWhite}, {199, 19, kWhite}, {100, 1, kBlack},
                          {198, 1, kBlack},  {1, 10, kBlack},   {100, 18, kWhite}, {198, 10, kWhite}};
  for (const Probe& p : border) EXPECT_EQ(h.At(p.x, p.y), p.colour) << p.x << "," << p.y;
  // Row 2 lies inside the border and above the caption: gradient up to 60 %, then the cover.
  const Probe bands[] = {{2, 2, Band(3)},     {50, 2, Band(63)}, {100, 2, Band(125)},
                         {119, 2, Band(149)}, {120, 2, kFace},   {197, 2, kFace}};
  for (const Probe& p : bands) EXPECT_EQ(h.At(p.x, p.y), p.colour) << p.x;
  // The caption "Processing", "60", "%", "done", centred with gaps of 2, 1 and 4 pixels.
  EXPECT_EQ(h.control->Label(2).Caption, "60");
  EXPECT_DOUBLE_EQ(h.control->Label(1).Left, (200 - 60 - 12 - 6 - 24 - 7) / 2.0);
  EXPECT_DOUBLE_EQ(h.control->Label(2).Left, h.control->Label(1).Left + 60 + 2);
  EXPECT_DOUBLE_EQ(h.control->Label(3).Left, h.control->Label(2).Left + 12 + 1);
  EXPECT_DOUBLE_EQ(h.control->Label(4).Left, h.control->Label(3).Left + 6 + 4);
  EXPECT_DOUBLE_EQ(h.control->Label(1).Top, 3.5);
  int textPixels = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 2; x < 198; ++x) textPixels += y >= 2 && y <= 17 && h.At(x, y) == kWhite;
  EXPECT_GT(textPixels, 100) << "the caption is drawn in the foreground colour";
}

TEST(FillmeterPaint, PropertiesSetBeforeTheFirstPaintWaitForTheTimer) {
  HostedControl h(-1);
  h.control->SetMaxValue(Cy("200"));
  h.control->SetValue(Cy("100"));
  h.control->SetExtent(200 * 15, 20 * 15);
  EXPECT_EQ(h.control->Label(2).Caption, "60");
  EXPECT_EQ(h.At(120, 2), kFace);
  h.Tick();
  EXPECT_EQ(h.control->Label(2).Caption, "50");
  EXPECT_EQ(h.At(99, 2), Band(124));
  EXPECT_EQ(h.At(100, 2), kFace);
}

TEST(FillmeterPaint, ValueAtTheMinimumShowsOnlyBackgroundBorderAndZero) {
  HostedControl h;
  h.Tick();
  h.control->SetValue(Cy("0"));
  EXPECT_EQ(h.control->Label(2).Caption, "0");
  for (int x : {2, 50, 150}) EXPECT_EQ(h.At(x, 2), kFace) << x;
  EXPECT_EQ(h.At(100, 0), kGrey);
}

TEST(FillmeterPaint, PercentRoundsHalvesToEven) {
  HostedControl h;
  h.Tick();
  struct Case {
    const char* value;
    const char* shown;
  };
  for (auto c : {Case{"12.5", "12"}, Case{"13.5", "14"}, Case{"99.5", "100"}, Case{"0.4", "0"}}) {
    h.control->SetValue(Cy(c.value));
    EXPECT_EQ(h.control->Label(2).Caption, c.shown) << c.value;
  }
}

TEST(FillmeterPaint, AnEmptyDrawingRangeShowsZeroWithTheWholeFillCovered) {
  // Before the synchronisation the drawing maximum is still 100 while the
  // minimum follows the property: the range can close up.
  HostedControl h(-1);
  h.control->SetMaxValue(Cy("200"));
  h.control->SetExtent(200 * 15, 20 * 15);
  h.control->SetMinValue(Cy("100"));
  EXPECT_EQ(h.control->Drawing().DrawMin, h.control->Drawing().DrawMax);
  EXPECT_EQ(h.control->Label(2).Caption, "0");
  for (int x : {2, 50, 150}) EXPECT_EQ(h.At(x, 2), kFace) << x;
  h.control->SetFillStyle(Blocks);
  EXPECT_EQ(CoverPattern(h, true, 2, 2, 197).find('#'), std::string::npos);
}

TEST(FillmeterPaint, ContinuousCoverStartsAtTheUnroundedPosition) {
  PlainBar h(150, 20, Left_Right, Continuous, "0");
  h.control->SetMaxValue(Cy("3"));
  h.control->SetValue(Cy("1"));  // 0.3333 x 150 = 49.995
  EXPECT_EQ(CoverPattern(h, true, 10, 48, 51), "##--");
  h.control->SetDirection(Right_Left);  // cover (0,0)-(100.005,20): up to pixel 100
  EXPECT_EQ(CoverPattern(h, true, 10, 99, 102), "--##");
  // Vertical bars: 20 x 150 at a half.
  PlainBar v(20, 150, Up_Down, Continuous, "50");
  EXPECT_EQ(CoverPattern(v, false, 10, 73, 76), "##--");  // cover (0,75)-(20,150)
  v.control->SetDirection(Down_Up);
  EXPECT_EQ(CoverPattern(v, false, 10, 73, 76), "---#");  // cover (0,0)-(20,75)
}

TEST(FillmeterPaint, BlocksAcrossTheBar) {
  PlainBar h(200, 20, Left_Right, Blocks, "55");
  // A frame four pixels wide, separators of three pixels at 24, 46, 68, 90, 112, the rest covered.
  std::string expected(196, '#');
  for (int i = 0; i < 4; ++i) expected[i] = '-';
  for (int x : {24, 46, 68, 90}) expected.replace(x, 3, "---");
  for (int x = 112; x < 196; ++x) expected[x] = '-';
  EXPECT_EQ(CoverPattern(h, true, 10, 0, 195), expected);
  EXPECT_EQ(CoverPattern(h, true, 3, 0, 199), std::string(200, '-'));
  EXPECT_EQ(CoverPattern(h, true, 16, 0, 199), std::string(200, '-'));

  h.control->SetDirection(Right_Left);  // separators at 174, 152, 130, 108, 86; rest from 4 to 86
  std::string mirrored(200, '#');
  for (int x = 0; x <= 86; ++x) mirrored[x] = '-';
  for (int x : {86, 108, 130, 152, 174}) mirrored.replace(x, 3, "---");
  for (int x = 196; x < 200; ++x) mirrored[x] = '-';
  EXPECT_EQ(CoverPattern(h, true, 10, 0, 199), mirrored);
}

TEST(FillmeterPaint, BlocksAtTheEndsOfTheRange) {
  PlainBar h(200, 20, Left_Right, Blocks, "9.99");
  EXPECT_EQ(CoverPattern(h, true, 10, 0, 199), std::string(200, '-')) << "no whole block: all covered";
  h.control->SetValue(Cy("100"));
  // Ten blocks: the separators run past the edge and the rest box, its corners
  // reversed, covers from x = 195 to the edge.
  EXPECT_EQ(CoverPattern(h, true, 10, 176, 199), "##---##############-----");
  EXPECT_EQ(h.control->Drawing().DrawValue, Cy("100"));
}

TEST(FillmeterPaint, BlocksAlongAVerticalBar) {
  PlainBar h(20, 200, Up_Down, Blocks, "55");
  std::string expected(200, '#');
  for (int y = 0; y < 4; ++y) expected[y] = '-';
  for (int y : {24, 46, 68, 90}) expected.replace(y, 3, "---");
  for (int y = 112; y < 200; ++y) expected[y] = '-';
  EXPECT_EQ(CoverPattern(h, false, 10, 0, 199), expected);
  h.control->SetDirection(Down_Up);  // separators at 173, 151, 129, 107, 85; rest from 4 to 85
  std::string up(200, '#');
  for (int y = 0; y <= 85; ++y) up[y] = '-';
  for (int y : {85, 107, 129, 151, 173}) up.replace(y, 3, "---");
  for (int y = 196; y < 200; ++y) up[y] = '-';
  EXPECT_EQ(CoverPattern(h, false, 10, 0, 199), up);
}

TEST(FillmeterPaint, GradientBandsInEveryDirection) {
  // 255 pixels long: 3825 twips, BandStep 15 twips, one pixel a band.
  PlainBar lr(255, 10, Left_Right, Continuous, "100");
  for (int x : {0, 10, 128, 254}) EXPECT_EQ(lr.At(x, 5), Band(x)) << x;
  // From the far edge; band 255 would start past the bar, so the loop ends
  // before it. At 100 % the cover (0,0)-(w - pos,h) still takes column 0.
  lr.control->SetDirection(Right_Left);
  for (int x : {10, 128, 254}) EXPECT_EQ(lr.At(x, 5), Band(255 - x)) << x;
  EXPECT_EQ(lr.At(1, 5), Band(254));
  EXPECT_EQ(lr.At(0, 5), kFace);
  PlainBar ud(10, 255, Up_Down, Continuous, "100");
  for (int y : {0, 10, 254}) EXPECT_EQ(ud.At(5, y), Band(y)) << y;
  ud.control->SetDirection(Down_Up);
  for (int y : {10, 254}) EXPECT_EQ(ud.At(5, y), Band(255 - y)) << y;
  EXPECT_EQ(ud.At(5, 1), Band(254));
  EXPECT_EQ(ud.At(5, 0), kFace);
  ud.control->SetDirection(7);  // no such direction: no bands, no cover
  EXPECT_EQ(ud.At(5, 10), kFace);
}

TEST(FillmeterPaint, GradientLoopEndsWhereTheBarDoes) {
  // 1500 twips: BandStep 6, the loop ends after band 250 without the final box.
  HostedControl a(100, 20);
  a.Tick();
  a.control->SetCaptionVisible(0);
  a.control->SetBorderStyle(None);
  a.control->SetValue(Cy("100"));
  EXPECT_EQ(a.At(99, 10), Band(248));
  // 1400 twips: BandStep 5, all 256 bands, then the last colour from 1280 twips on.
  a.control->SetExtent(1400, 300);
  EXPECT_EQ(a.control->GetPixelWidth(), 93);
  EXPECT_EQ(a.At(84, 10), Band(253));
  EXPECT_EQ(a.At(86, 10), Band(255));
  EXPECT_EQ(a.At(92, 10), Band(255));
  // Under 128 twips BandStep is 0: the final box fills the bar in the end colour.
  a.control->SetExtent(120, 300);
  for (int x = 0; x < 8; ++x) EXPECT_EQ(a.At(x, 10), kBlack) << x;
}

TEST(FillmeterPaint, SystemColourChannelsAreClampedBandByBand) {
  PlainBar h(255, 10, Left_Right, Continuous, "100");
  h.control->SetColorStart(0x80000005);  // channels -251, -255, -255
  h.control->SetColorEnd(0x0000FF);
  EXPECT_EQ(h.At(0, 5), 0u);
  EXPECT_EQ(h.At(127, 5), 0x000001u);  // -251 + 127 x 1.9843
  EXPECT_EQ(h.At(254, 5), 0x0000FDu);  // -251 + 254 x 1.9843
  h.control->SetColorStyle(Mono);      // a solid bar resolves the system colour
  EXPECT_EQ(h.At(100, 5), 0xFFFFFFu);
}

TEST(FillmeterPaint, RaisedAndFlatBorders) {
  HostedControl h;
  h.control->SetBorderStyle(Raised);
  struct Probe {
    int x, y;
    platform::gfx::Rgb colour;
  };
  for (const Probe& p : {Probe{100, 0, kWhite}, Probe{0, 10, kWhite}, Probe{0, 19, kBlack}, Probe{199, 0, kWhite},
                         Probe{199, 10, kBlack}, Probe{100, 1, kWhite}, Probe{100, 18, kGrey}, Probe{198, 10, kGrey},
                         Probe{198, 1, kWhite}})
    EXPECT_EQ(h.At(p.x, p.y), p.colour) << p.x << "," << p.y;
  h.control->SetBorderStyle(Flat);
  for (const Probe& p : {Probe{0, 0, kBlack}, Probe{199, 19, kBlack}, Probe{100, 19, kBlack}, Probe{100, 1, Band(125)}})
    EXPECT_EQ(h.At(p.x, p.y), p.colour) << p.x << "," << p.y;
  h.control->SetBorderStyle(9);  // outside 1..3: no border
  EXPECT_EQ(h.At(100, 0), Band(125));
}

TEST(FillmeterPaint, AZeroSizeOnlyClears) {
  HostedControl h(0, 20);
  EXPECT_EQ(h.control->Surface().Width(), 0);
  h.control->SetFillStyle(Blocks);
  h.control->SetExtent(200 * 15, 0);
  EXPECT_EQ(h.control->Surface().Height(), 0);
  h.control->SetExtent(14, 300);  // under one pixel wide
  EXPECT_EQ(h.control->GetPixelWidth(), 0);
  h.control->SetExtent(15, 15);  // one pixel: block count 1, block value 100
  EXPECT_EQ(h.control->Surface().Width(), 1);
}

}  // namespace
}  // namespace fillmeter::testing
