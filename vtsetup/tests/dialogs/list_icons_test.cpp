// The icons are pictures a user can tell apart: each has pixels of its size
// and several colours, no two list icons are the same, and the kinds of system
// differ in shape, not only in colour.
#include "list_icons.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "config_lists.h"
#include "password_dlgs.h"

namespace vtsetup {
namespace {

using platform::ui::Color;
using platform::ui::Image;
using platform::ui::RGB;

std::size_t Colours(const Image& image) {
  return std::set<Color>(image.pixels->data.begin(), image.pixels->data.end()).size();
}

// Where the picture is not the list's white.
std::vector<bool> Shape(const Image& image) {
  std::vector<bool> shape;
  for (Color c : image.pixels->data) shape.push_back(c != RGB(255, 255, 255));
  return shape;
}

void ExpectPicture(const Image& image, int size) {
  ASSERT_TRUE(image.pixels) << "resource " << image.resource << " has no pixels";
  EXPECT_EQ(image.pixels->width, size);
  EXPECT_EQ(image.pixels->height, size);
  EXPECT_GE(Colours(image), 3u) << "resource " << image.resource << " is flat";
}

TEST(ListIconsTest, EveryListIconIsAPictureOfItsOwn) {
  std::set<std::vector<Color>> seen;
  for (int i = 0; i < LIST_ICON_COUNT; ++i) {
    SCOPED_TRACE(i);
    Image icon = ListIcon(i, kListIcons[i]);
    EXPECT_EQ(icon.resource, kListIcons[i]);
    ExpectPicture(icon, 16);
    if (icon.pixels) {
      EXPECT_TRUE(seen.insert(icon.pixels->data).second) << "the same picture as another index";
    }
  }
  EXPECT_FALSE(ListIcon(LIST_ICON_COUNT, 0).pixels);
}

TEST(ListIconsTest, KindsOfSystemDifferInShape) {
  // The old record, the floppy, DOS, a Windows system, Linux, a split item, an invalid item.
  std::set<std::vector<bool>> shapes;
  for (int index : {0, 1, 2, 3, 7, 14, 15}) shapes.insert(Shape(ListIcon(index, 0)));
  EXPECT_EQ(shapes.size(), 7u);
  // An item that hides partitions keeps its picture and gains a mark.
  EXPECT_NE(Shape(ListIcon(2, 0)), Shape(ListIcon(8, 0)));
  EXPECT_NE(ListIcon(3, 0).pixels->data, ListIcon(9, 0).pixels->data);
}

TEST(ListIconsTest, TheLocksAndTheInformationSignArePictures) {
  Image open = PasswordIcon(ICON_NO_PASSWORD);
  Image closed = PasswordIcon(ICON_PASSWORD);
  ExpectPicture(open, 16);
  ExpectPicture(closed, 16);
  EXPECT_EQ(open.resource, ICON_NO_PASSWORD);
  EXPECT_EQ(closed.resource, ICON_PASSWORD);
  EXPECT_NE(Shape(open), Shape(closed)) << "a user must see which items have a password";
  ExpectPicture(InformationIcon(), 32);
}

}  // namespace
}  // namespace vtsetup
