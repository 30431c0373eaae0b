// The pictures for people: the render tool writes the gallery of every style
// into the screenshot folder, and its pictures are the control's own painting.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "control_host.h"
#include "platform/gfx/png.h"
#include "test_support/test_support.h"

namespace fillmeter::testing {
namespace {

namespace fs = std::filesystem;

// Reads the whole file as bytes. A file that cannot be opened yields an empty buffer, which is
// left to the decoder. The extra parentheses keep the declaration from being parsed as a function.
std::optional<platform::gfx::Raster> ReadPng(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return platform::gfx::DecodePng(bytes);
}

TEST(FillmeterGallery, EveryStyleIsPicturedAsTheControlPaintsIt) {
  const fs::path folder = test_support::ScreenshotFolder("fillmeter");
  // Pictures left by an earlier run would spoil the count below.
  fs::remove_all(folder);
  // The single quotes are for the shell: they let the inner double quotes reach the tool, which
  // needs them to read a text value.
  const std::string command = std::string("'") + RENDER_TOOL_PATH + "' --size 200x20 --gallery '" + folder.string() +
                              "' 'CaptionLeft=\"Loading\"' CaptionRight='\"\"' Value=42 >/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  int pictures = 0;
  for (const auto& entry : fs::directory_iterator(folder)) pictures += entry.path().extension() == ".png";
  // Two fill styles, two colour styles, four directions and four borders make 64 pictures.
  EXPECT_EQ(pictures, 2 * 2 * 4 * 4);

  auto picture = ReadPng(folder / "fillmeter-blocks-gradient-down_up-raised.png");
  ASSERT_TRUE(picture.has_value());
  // The tool was given 200x20, but an upright direction swaps the sides.
  EXPECT_EQ(picture->Width(), 20);
  EXPECT_EQ(picture->Height(), 200);
  // The same state painted here.
  HostedControl h(-1, 0, false);
  // The numbers spell the file name above: FillStyle 1 is blocks, ColorStyle 1 gradient, Direction
  // 2 down_up and BorderStyle 2 raised.
  auto bag = PropertyBag::FromText(
      "CaptionLeft = \"Loading\"\nCaptionRight = \"\"\nValue = 42\nFillStyle = 1\nColorStyle = 1\nDirection = 2\n"
      "BorderStyle = 2\n");
  ASSERT_EQ(h.control->Load(bag.get()), S_OK);
  h.control->SetExtent(20 * 15, 200 * 15);
  // The tick synchronises the control with the loaded settings, so it comes before the pixels are
  // compared.
  h.Tick();
  EXPECT_EQ(picture->Pixels(), h.control->Surface().Pixels());

  // Written into the same folder only after the gallery has been counted.
  const fs::path single = folder / "single.png";
  const std::string one = std::string("'") + RENDER_TOOL_PATH + "' --size 400x24 --out '" + single.string() +
                          "' Value=75 ForeColor=0 'Font=Font(\"MS Sans Serif\", 8.25, bold)'";
  ASSERT_EQ(std::system(one.c_str()), 0);
  auto wide = ReadPng(single);
  ASSERT_TRUE(wide.has_value());
  EXPECT_EQ(wide->Width(), 400);
  EXPECT_NE(std::system((std::string("'") + RENDER_TOOL_PATH + "' --out x.png Value=big 2>/dev/null").c_str()), 0)
      << "a setting that does not load is refused";
}

}  // namespace
}  // namespace fillmeter::testing
