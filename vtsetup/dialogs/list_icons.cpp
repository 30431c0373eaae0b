/*
 * Draws the icons from letter pictures and arithmetic held in the code, so no image data is
 * loaded. ListIcon finds an index in kLooks, paints that picture letter by letter through Paint
 * and lays the badges over its lower corners; PasswordIcon chooses between two pictures that have
 * no badge, and InformationIcon computes a disc and a letter. Each drawing call fills a new Pixels
 * buffer and moves it into the returned Image beside a resource number. The tables are constant,
 * so the calls share no changing state and may come in any order.
 */
#include "list_icons.h"

#include <array>
#include <memory>
#include <string_view>

namespace vtsetup {

namespace {

using platform::ui::Color;
using platform::ui::Image;
using platform::ui::Pixels;
using platform::ui::RGB;

constexpr int kSize = 16;
using Picture = std::array<std::string_view, kSize>;

// Draw reads kSize letters from each row without checking, so a short row would be read past its
// end. Being constexpr, this test runs in the static_assert below and a mistyped row stops the
// build. A missing row is caught too, since the array fills it with an empty view of size 0.
constexpr bool WellFormed(const Picture& p) {
  for (std::string_view row : p)
    if (row.size() != static_cast<std::size_t>(kSize)) return false;
  return true;
}

// One letter a pixel; '.' is the list's white, 't' the colour of the system.
// The pictures keep one row of pixels a line.
// clang-format off
constexpr Picture kWindow = {
    "................",
    ".kkkkkkkkkkkkkk.",
    ".kttttttttttwtk.",
    ".kttttttttttttk.",
    ".kkkkkkkkkkkkkk.",
    ".kwwwwwwwwwwwwk.",
    ".kwwwrrrwgggwwk.",
    ".kwwwrrrwgggwwk.",
    ".kwwwrrrwgggwwk.",
    ".kwwwwwwwwwwwwk.",
    ".kwwwbbbwyyywwk.",
    ".kwwwbbbwyyywwk.",
    ".kwwwbbbwyyywwk.",
    ".kwwwwwwwwwwwwk.",
    ".kkkkkkkkkkkkkk.",
    "................",
};

// Only kWindow contains the letter 't'. This picture and the ones after it look the same whatever
// system colour they are painted with, which is why their entries in kLooks carry kNone.
constexpr Picture kPrompt = {
    "................",
    ".kkkkkkkkkkkkkk.",
    ".klllllllllllwk.",
    ".kkkkkkkkkkkkkk.",
    ".kkkkkkkkkkkkkk.",
    ".kkwkkkkkkkkkkk.",
    ".kkkwkkkkkkkkkk.",
    ".kkkkwkkkkkkkkk.",
    ".kkkwkkkkkkkkkk.",
    ".kkwkkwwwwkkkkk.",
    ".kkkkkkkkkkkkkk.",
    ".kkkkkkkkkkkkkk.",
    ".kkkkkkkkkkkkkk.",
    ".kkkkkkkkkkkkkk.",
    ".kkkkkkkkkkkkkk.",
    "................",
};

constexpr Picture kPenguin = {
    "................",
    "......kkkk......",
    ".....kkkkkk.....",
    ".....kwkkwk.....",
    ".....kkookk.....",
    "....kkwwwwkk....",
    "...kkwwwwwwkk...",
    "...kwwwwwwwwk...",
    "..kkwwwwwwwwkk..",
    "..kkwwwwwwwwkk..",
    "..kkwwwwwwwwkk..",
    "...kwwwwwwwwk...",
    "...kkwwwwwwkk...",
    "....ookkkkoo....",
    "...oooo..oooo...",
    "................",
};

constexpr Picture kHardDisk = {
    "................",
    "................",
    "................",
    "................",
    ".kkkkkkkkkkkkkk.",
    ".kwwwwwwwwwwwwk.",
    ".kllllllllllllk.",
    ".kllllllllllllk.",
    ".kddddddddddddk.",
    ".kdddddddddGGdk.",
    ".kddddddddddddk.",
    ".kkkkkkkkkkkkkk.",
    "..kk........kk..",
    "................",
    "................",
    "................",
};

constexpr Picture kFloppy = {
    "................",
    ".kkkkkkkkkkkkkk.",
    ".knnllllllllnnk.",
    ".knnllddllllnnk.",
    ".knnllddllllnnk.",
    ".knnllllllllnnk.",
    ".knnnnnnnnnnnnk.",
    ".knwwwwwwwwwwnk.",
    ".knwwwwwwwwwwnk.",
    ".knwddddddddwnk.",
    ".knwwwwwwwwwwnk.",
    ".knwddddddwwwnk.",
    ".knwwwwwwwwwwnk.",
    ".knwwwwwwwwwwnk.",
    ".kkkkkkkkkkkkkk.",
    "................",
};

constexpr Picture kPage = {
    "................",
    "...kkkkkkkk.....",
    "...kwwwwwwkk....",
    "...kwwwwwwklk...",
    "...kwddddwkkkk..",
    "...kwwwwwwwwwk..",
    "...kwdddddddwk..",
    "...kwwwwwwwwwk..",
    "...kwdddddddwk..",
    "...kwwwwwwwwwk..",
    "...kwddddddwwk..",
    "...kwwwwwwwwwk..",
    "...kwwwwwwwwwk..",
    "...kkkkkkkkkkk..",
    "................",
    "................",
};

constexpr Picture kInvalid = {
    "................",
    ".....mmmmmm.....",
    "...mrrrrrrrrm...",
    "..mrrrrrrrrrrm..",
    "..mrwwrrrrwwrm..",
    ".mrrwwwrrwwwrrm.",
    ".mrrrwwwwwwrrrm.",
    ".mrrrrwwwwrrrrm.",
    ".mrrrrwwwwrrrrm.",
    ".mrrrwwwwwwrrrm.",
    ".mrrwwwrrwwwrrm.",
    "..mrwwrrrrwwrm..",
    "..mrrrrrrrrrrm..",
    "...mrrrrrrrrm...",
    ".....mmmmmm.....",
    "................",
};

// The two locks have no entry in kLooks and so no list index; they are reached through
// PasswordIcon alone.
constexpr Picture kLockOpen = {
    "......kkkkkk....",
    ".....kllllllk...",
    "....klk....klk..",
    "....klk....klk..",
    "....klk.........",
    "....klk.........",
    "..kkkkkkkkkkkk..",
    "..kllllllllllk..",
    "..kllllllllllk..",
    "..kllllddllllk..",
    "..kllllddllllk..",
    "..klllllldlllk..",
    "..kllllllllllk..",
    "..kkkkkkkkkkkk..",
    "................",
    "................",
};

constexpr Picture kLockClosed = {
    "................",
    ".....kkkkkk.....",
    "....kllllllk....",
    "...klk....klk...",
    "...klk....klk...",
    "...klk....klk...",
    "..kkkkkkkkkkkk..",
    "..kyyyyyyyyyyk..",
    "..kyyyyyyyyyyk..",
    "..kyyyykkyyyyk..",
    "..kyyyykkyyyyk..",
    "..kyyyyykyyyyk..",
    "..kyyyyyyyyyyk..",
    "..kkkkkkkkkkkk..",
    "................",
    "................",
};
// clang-format on

static_assert(WellFormed(kWindow) && WellFormed(kPrompt) && WellFormed(kPenguin) && WellFormed(kHardDisk) &&
              WellFormed(kFloppy) && WellFormed(kPage) && WellFormed(kInvalid) && WellFormed(kLockOpen) &&
              WellFormed(kLockClosed));

// The badges, 7 x 7, in the lower corners.
using Badge = std::array<std::string_view, 7>;
// DrawBadge reads seven letters from each row, so each row must keep that length. This badge has
// no '.', and so covers its whole square.
constexpr Badge kHiddenBadge = {"kkkkkkk", "kddddwk", "kdddwdk", "kddwddk", "kdwdddk", "kwddddk", "kkkkkkk"};
// The '.' in the top right corner is left unpainted, so the picture beneath shows through there.
constexpr Badge kSplitBadge = {"kkkkkk.", "kwwwwkk", "kwddwwk", "kwwwwwk", "kwdddwk", "kwwwwwk", "kkkkkkk"};

// Case matters: 'g' and 'G' are two different greens. 'w', '.' and any letter without a case of
// its own come out white, so a mistyped letter shows as a white pixel and not as an error.
Color Paint(char letter, Color system) {
  switch (letter) {
    case 'k': return RGB(0, 0, 0);
    case 'l': return RGB(192, 192, 192);
    case 'd': return RGB(96, 96, 96);
    case 't': return system;
    case 'r': return RGB(220, 40, 40);
    case 'm': return RGB(140, 0, 0);
    case 'g': return RGB(40, 170, 60);
    case 'b': return RGB(30, 90, 220);
    case 'y': return RGB(240, 200, 40);
    case 'o': return RGB(240, 150, 20);
    case 'n': return RGB(20, 40, 120);
    case 'G': return RGB(0, 220, 0);
    default: return RGB(255, 255, 255);
  }
}

// The title colours of the Windows families.
constexpr Color kWin9x = RGB(0, 64, 192);
constexpr Color kMe = RGB(110, 40, 160);
constexpr Color kNt = RGB(0, 140, 60);
constexpr Color k2000 = RGB(0, 110, 120);
constexpr Color kXp = RGB(30, 160, 220);
// For pictures and badges without a 't'; the black would show only if one of them contained that
// letter.
constexpr Color kNone = RGB(0, 0, 0);

// What ListIcon needs to draw one index. The two flags are independent, and indexes 20 to 22 set
// both: the badges then sit side by side, as 7 + 7 pixels fit in a width of 16. An entry's
// position in kLooks is its image index, so inserting one in the middle would shift the icons of
// all later indexes.
struct Look {
  const Picture* picture;
  Color system;
  bool hidden;  // the item hides partitions
  bool split;   // the base item of a split boot.ini
};

// By image index, in the lists' order.
constexpr std::array<Look, 25> kLooks{{
    {&kHardDisk, kNone, false, false},  // 0 old master boot record
    {&kFloppy, kNone, false, false},    // 1 floppy
    {&kPrompt, kNone, false, false},    // 2 DOS, OS/2 and the unknown
    {&kWindow, kWin9x, false, false},   // 3
    {&kWindow, kMe, false, false},      // 4
    {&kWindow, kNt, false, false},      // 5
    {&kWindow, k2000, false, false},    // 6
    {&kPenguin, kNone, false, false},   // 7
    {&kPrompt, kNone, true, false},     // 8
    {&kWindow, kWin9x, true, false},    // 9
    {&kWindow, kMe, true, false},       // 10
    {&kWindow, kNt, true, false},       // 11
    {&kWindow, k2000, true, false},     // 12
    {&kPenguin, kNone, true, false},    // 13
    {&kPage, kNone, false, false},      // 14 other split item
    {&kInvalid, kNone, false, false},   // 15 invalid
    {&kPage, kNone, true, false},       // 16
    {&kWindow, kNt, false, true},       // 17 base split items
    {&kWindow, k2000, false, true},     // 18
    {&kWindow, kXp, false, true},       // 19
    {&kWindow, kNt, true, true},        // 20
    {&kWindow, k2000, true, true},      // 21
    {&kWindow, kXp, true, true},        // 22
    {&kWindow, kXp, false, false},      // 23
    {&kWindow, kXp, true, false},       // 24
}};

// Writes all 256 pixels, '.' included as white, so the buffer needs no clearing, but it must
// already be 16 x 16.
void Draw(Pixels& pixels, const Picture& picture, Color system) {
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x)
      pixels.At(x, y) = Paint(picture[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)], system);
}

void DrawBadge(Pixels& pixels, const Badge& badge, int left, int top) {
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 7; ++x) {
      char letter = badge[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
      // Unlike Draw, this skips '.' instead of painting it white, since a badge goes on top of a
      // finished picture.
      if (letter != '.') pixels.At(left + x, top + y) = Paint(letter, kNone);
    }
}

Image FromPicture(const Picture& picture, int resource) {
  auto pixels = std::make_shared<Pixels>();
  pixels->Resize(kSize, kSize);
  // kNone will do here because neither lock contains a 't'.
  Draw(*pixels, picture, kNone);
  return Image{.resource = resource, .pixels = std::move(pixels)};
}

}  // namespace

Image ListIcon(int index, int resource) {
  Image image{.resource = resource};
  // An index outside the table gives an image that has the resource number but no pixels.
  if (index < 0 || index >= static_cast<int>(kLooks.size())) return image;
  const Look& look = kLooks[static_cast<std::size_t>(index)];
  auto pixels = std::make_shared<Pixels>();
  pixels->Resize(kSize, kSize);
  // The picture comes first because it overwrites the whole square and would wipe out a badge
  // drawn earlier. Index 20, for example, paints the window with the kNt title, then the hidden
  // badge from (0, 9) and the split badge from (9, 9), as 16 - 7 = 9.
  Draw(*pixels, *look.picture, look.system);
  if (look.hidden) DrawBadge(*pixels, kHiddenBadge, 0, kSize - 7);
  if (look.split) DrawBadge(*pixels, kSplitBadge, kSize - 7, kSize - 7);
  image.pixels = std::move(pixels);
  return image;
}

Image PasswordIcon(int resource) {
  constexpr int kNoPassword = 149;
  // Any resource number other than 149 gets the closed lock.
  return FromPicture(resource == kNoPassword ? kLockOpen : kLockClosed, resource);
}

Image InformationIcon() {
  constexpr int kIconSize = 32;
  constexpr int kInformationResource = 32516;
  auto pixels = std::make_shared<Pixels>();
  pixels->Resize(kIconSize, kIconSize);
  const Color blue = RGB(20, 90, 200), rim = RGB(10, 50, 130), white = RGB(255, 255, 255);
  for (int y = 0; y < kIconSize; ++y) {
    for (int x = 0; x < kIconSize; ++x) {
      // Twice the distance from the centre at (15.5, 15.5), squared.
      int dx = 2 * x - 31, dy = 2 * y - 31;
      // Doubling keeps the centre, which lies between two pixels, in whole numbers; the limits are
      // doubled as well, so 28 means a radius of 14 and 25 one of 12.5. Pixel (2, 15) has dx = -27
      // and dy = -1, so d = 730, which lies between 625 and 784 and gives the rim. Pixel (1, 15)
      // has d = 842 and is not written at all.
      int d = dx * dx + dy * dy;
      if (d <= 28 * 28) pixels->At(x, y) = d > 25 * 25 ? rim : blue;
    }
  }
  // The letter: a dot, then a stem with a foot.
  for (int y = 7; y <= 10; ++y)
    for (int x = 14; x <= 17; ++x) pixels->At(x, y) = white;
  // The letter has to follow the disc, which would otherwise cover it. Columns 14 to 17 of the
  // stem and 12 to 19 of the foot both centre on 15.5, as the disc does.
  for (int y = 13; y <= 23; ++y)
    for (int x = 14; x <= 17; ++x) pixels->At(x, y) = white;
  for (int x = 12; x <= 19; ++x) pixels->At(x, 24) = white;
  // The short stroke to the left at the top of the stem.
  for (int x = 12; x <= 14; ++x) pixels->At(x, 13) = white;
  return Image{.resource = kInformationResource, .pixels = std::move(pixels)};
}

}  // namespace vtsetup
