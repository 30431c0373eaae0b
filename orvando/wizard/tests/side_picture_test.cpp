// The side picture: loading a packed bitmap (colours, image size, palette) and
// painting it over the picture control of a page.
#include "wizard/side_picture.h"

#include <gtest/gtest.h>

#include "platform/core/bytes.h"
#include "platform/ui/headless.h"

namespace orvando {
namespace {

namespace ui = platform::ui;

// Builds a header, a colour table of 4 bytes per entry and the pixel bytes, all zero unless set.
// The values used and sizeImage only go into the header, while colorTableEntries and bitsBytes set
// the real length, so a test can make the two disagree.
std::vector<std::uint8_t> Bitmap(int width, int height, unsigned bits, std::uint32_t used, std::uint32_t sizeImage,
                                 std::size_t colorTableEntries, std::size_t bitsBytes) {
  std::vector<std::uint8_t> b(dib::kInfoHeaderBytes + 4 * colorTableEntries + bitsBytes, 0);
  platform::Bytes s(b);
  platform::StoreLe32(s, dib::kHeaderSize, 40);
  platform::StoreLe32(s, dib::kWidth, static_cast<std::uint32_t>(width));
  platform::StoreLe32(s, dib::kHeight, static_cast<std::uint32_t>(height));
  platform::StoreLe16(s, dib::kPlanes, 1);
  platform::StoreLe16(s, dib::kBitCount, static_cast<std::uint16_t>(bits));
  platform::StoreLe32(s, dib::kSizeImage, sizeImage);
  platform::StoreLe32(s, dib::kClrUsed, used);
  return b;
}

TEST(SidePicture, ColoursAndImageSizeFromTheHeader) {
  struct Case {
    unsigned bits;
    std::uint32_t used;
    std::uint32_t colors;
  };
  // With no colour count in the header, depths up to 8 bits get the full table, such as 2 to the
  // power 4 = 16. A stated count of 20 replaces the 256. From 16 bits up there is no table and no
  // palette.
  const Case cases[] = {{1, 0, 2}, {4, 0, 16}, {8, 0, 256}, {8, 20, 20}, {16, 0, 0}, {24, 0, 0}, {32, 0, 0}};
  // The header states an image size of 0 each time, so the class must work it out. At 24 bits a
  // row has 120 bits, padded to 16 bytes, which makes 48 for three rows; at 1 bit it is 4 and 12.
  for (const Case& c : cases) {
    // 5 x 3 pixels: rows padded to 32 bits.
    std::uint32_t size = (5 * c.bits + 31) / 32 * 4 * 3;
    CDib dib;
    ASSERT_TRUE(dib.Load(Bitmap(5, 3, c.bits, c.used, 0, c.colors, size))) << c.bits;
    EXPECT_EQ(dib.Colors(), c.colors) << c.bits;
    EXPECT_EQ(dib.ImageSize(), size) << c.bits;
    EXPECT_EQ(dib.Palette().has_value(), c.colors != 0) << c.bits;
    if (dib.Palette()) {
      // 0x300 is the version number that Windows expects in a logical palette.
      EXPECT_EQ(dib.Palette()->version, 0x300);
      EXPECT_EQ(dib.Palette()->entries.size(), c.colors);
    }
  }
  // A stated image size is kept.
  CDib dib;
  // The rows need only 2 times 12 = 24 bytes, and only 24 are supplied. The stated 100 is still
  // accepted and returned, so ImageSize can exceed the pixel bytes present.
  ASSERT_TRUE(dib.Load(Bitmap(4, 2, 24, 0, 100, 0, 24)));
  EXPECT_EQ(dib.ImageSize(), 100u);
}

TEST(SidePicture, PaletteAndPixelsFromTheColourTable) {
  // 2 x 2 at 8 bits, bottom-up: the last row in the file is the top row.
  auto b = Bitmap(2, 2, 8, 3, 0, 3, 8);
  const std::uint8_t table[] = {0x10, 0x20, 0x30, 0, 0xFF, 0, 0, 0, 0, 0, 0xFF, 0};  // blue, green, red, 0
  std::copy(std::begin(table), std::end(table), b.begin() + dib::kInfoHeaderBytes);
  // The pixels start after three table entries of 4 bytes. Each row has 2 pixels padded to 4
  // bytes, so the second row starts at bits[4].
  std::uint8_t* bits = b.data() + dib::kInfoHeaderBytes + 12;
  bits[0] = 0, bits[1] = 1;  // bottom row
  bits[4] = 2, bits[5] = 7;  // top row; 7 is outside the table
  CDib dib;
  ASSERT_TRUE(dib.Load(b));
  ASSERT_TRUE(dib.Palette());
  EXPECT_EQ(dib.Palette()->entries[0], (PaletteEntry{.red = 0x30, .green = 0x20, .blue = 0x10, .flags = 0}));
  EXPECT_EQ(dib.Palette()->entries[1], (PaletteEntry{.red = 0, .green = 0, .blue = 0xFF, .flags = 0}));
  ui::Pixels p = dib.Draw();
  ASSERT_EQ(p.width, 2);
  ASSERT_EQ(p.height, 2);
  EXPECT_EQ(p.At(0, 0), ui::RGB(0xFF, 0, 0));
  // Index 7 has no entry in the table of three and is drawn black.
  EXPECT_EQ(p.At(1, 0), ui::RGB(0, 0, 0));
  EXPECT_EQ(p.At(0, 1), ui::RGB(0x30, 0x20, 0x10));
  EXPECT_EQ(p.At(1, 1), ui::RGB(0, 0, 0xFF));
}

TEST(SidePicture, TwentyFourBitsDrawWithoutAPalette) {
  auto b = Bitmap(1, 1, 24, 0, 0, 0, 4);
  // Pixel bytes are also stored blue, green, red, so 1, 2, 3 must come out as RGB(3, 2, 1). The
  // fourth byte is row padding.
  b[dib::kInfoHeaderBytes] = 0x01, b[dib::kInfoHeaderBytes + 1] = 0x02, b[dib::kInfoHeaderBytes + 2] = 0x03;
  CDib dib;
  ASSERT_TRUE(dib.Load(b));
  EXPECT_FALSE(dib.Palette());
  EXPECT_EQ(dib.Draw().At(0, 0), ui::RGB(3, 2, 1));
}

TEST(SidePicture, BitmapsShorterThanTheirHeaderAreRefused) {
  CDib dib;
  EXPECT_FALSE(dib.Load({}));
  // One byte less than the 40-byte header.
  EXPECT_FALSE(dib.Load(std::vector<std::uint8_t>(39, 0)));
  EXPECT_FALSE(dib.Load(Bitmap(10, 10, 8, 0, 0, 256, 99)));    // 100 bytes of bits needed
  // A count of 0 at 8 bits calls for 256 entries, or 1024 bytes, but only 140 bytes follow the
  // header.
  EXPECT_FALSE(dib.Load(Bitmap(10, 10, 8, 0, 0, 10, 100)));    // the colour table cut short
  EXPECT_FALSE(dib.Load(Bitmap(10, 10, 8, 0, 50, 256, 100)));  // a stated size too small for the rows
  EXPECT_FALSE(dib.Load(Bitmap(10, 10, 7, 0, 0, 0, 1000)));    // no such depth
  // The same object went through every refused load and must still be empty; drawing it gives a
  // picture of width 0.
  EXPECT_FALSE(dib.Loaded());
  EXPECT_EQ(dib.Draw().width, 0);
}

TEST(SidePicture, ResourceIsA256ColourPictureShownOnThePage) {
  CDib dib;
  ASSERT_TRUE(dib.Load(LoadBitmapResource(IDB_SIDE_PICTURE)));
  EXPECT_EQ(dib.Colors(), 256u);
  EXPECT_EQ(dib.Width(), 130);   // 87 dialog units
  EXPECT_EQ(dib.Height(), 258);  // 159 dialog units
  // An unknown resource number gives an empty buffer, which Load refuses.
  EXPECT_TRUE(LoadBitmapResource(149).empty());

  // Declared before the page so that the host outlives the window.
  ui::headless::HeadlessHost host;
  ui::Window page(ui::WindowSpec{
      .kind = ui::WindowKind::Dialog,
      .name = "page",
      .clientSize = {301, 159},
      .controls = {{.kind = ui::ControlKind::StaticPicture, .id = IDC_SIDE_PICTURE, .rect = {0, 0, 87, 159}}}});
  CBmp256 picture;
  // The picture is loaded before it is attached, because the control is expected to show the
  // pixels right after SubclassDlgItem.
  ASSERT_TRUE(picture.LoadResource(IDB_SIDE_PICTURE));
  ASSERT_TRUE(picture.SubclassDlgItem(IDC_SIDE_PICTURE, page));
  const ui::Image& shown = page.Get<ui::StaticPicture>(IDC_SIDE_PICTURE).Picture();
  ASSERT_TRUE(shown.pixels);
  EXPECT_EQ(shown.pixels->width, 130);
  EXPECT_EQ(shown.pixels->height, 258);
  // Comparing with a separate drawing of the same resource shows that the pixels reach the control
  // unscaled and unchanged.
  EXPECT_EQ(shown.pixels->data, dib.Draw().data);
  // The page has no control with this number, so attaching must report failure.
  EXPECT_FALSE(picture.SubclassDlgItem(4711, page));
}

}  // namespace
}  // namespace orvando
