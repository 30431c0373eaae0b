// Draws the program folder's pictures, cursor and sounds:
//   make_program_files OUTPUT_FOLDER
// Button pictures come in pairs (on and off look), 57 x 49 pixels as the
// toolbar buttons are laid out; the logo fits its 65 x 33 pixel box.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// ------------------------------------------------------------ palette canvas

// clang-format off
enum Colour : std::uint8_t {
  // The values index kPalette, so both lists must keep the same order. They also go into the GIF
  // data as they are, which needs them to stay below 16, the clear code.
  kBack, kBlack, kDark, kGrey, kWhite, kBlue, kRed, kGreen, kYellow, kOrange, kSky, kBrown, kLight, kNavy, kPink, kPale
};
// clang-format on
constexpr std::array<std::array<std::uint8_t, 3>, 16> kPalette = {{
    {224, 224, 224},
    {0, 0, 0},
    {96, 96, 96},
    {160, 160, 160},
    {255, 255, 255},
    {0, 0, 192},
    {200, 30, 30},
    {20, 150, 60},
    {250, 210, 40},
    {240, 140, 20},
    {120, 180, 240},
    {140, 90, 40},
    {200, 200, 200},
    {0, 0, 96},
    {250, 180, 190},
    {236, 236, 236},
}};

// A picture with one palette index per byte, stored row by row from the top left. The drawing
// methods all end in Set, so later shapes simply overwrite earlier ones.
struct Canvas {
  int w, h;
  std::vector<std::uint8_t> px;
  Canvas(int width, int height, Colour fill = kBack) : w(width), h(height), px(width * height, fill) {}
  void Set(int x, int y, Colour c) {
    // Pixels outside the canvas are dropped, which lets shapes reach over the edge.
    if (x >= 0 && y >= 0 && x < w && y < h) px[y * w + x] = c;
  }
  // The test is made at pixel centres, so a shape from x = 10 to x = 46 covers columns 10 to 45.
  void Fill(const std::function<bool(double, double)>& inside, Colour c) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (inside(x + 0.5, y + 0.5)) Set(x, y, c);
  }
  // Both corners are included, unlike in Fill: 0 to 64 is 65 columns.
  void Rect(int x0, int y0, int x1, int y1, Colour c) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) Set(x, y, c);
  }
  void Frame(int x0, int y0, int x1, int y1, Colour c) {
    for (int x = x0; x <= x1; ++x) Set(x, y0, c), Set(x, y1, c);
    for (int y = y0; y <= y1; ++y) Set(x0, y, c), Set(x1, y, c);
  }
  void Disc(double cx, double cy, double r, Colour c) {
    Fill([=](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; }, c);
  }
  void Ring(double cx, double cy, double r0, double r1, Colour c) {
    Fill(
        [=](double x, double y) {
          // Compares squared distances with squared radii, which saves the root.
          double d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
          return d >= r0 * r0 && d <= r1 * r1;
        },
        c);
  }
  void Polygon(const std::vector<std::pair<double, double>>& p, Colour c) {
    Fill(
        [&](double x, double y) {
          // Even-odd rule: each edge that crosses this row to the right of the point flips the
          // answer. The list closes itself, as j starts at the last corner.
          bool in = false;
          for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
            // An edge must have its ends on different sides of the row. This also keeps horizontal
            // edges away from the division below, where they would divide by zero.
            if ((p[i].second > y) != (p[j].second > y) &&
                x < (p[j].first - p[i].first) * (y - p[i].second) / (p[j].second - p[i].second) + p[i].first)
              in = !in;
          }
          return in;
        },
        c);
  }
};

// A 5 x 7 letter face for the few words the pictures carry.
const char* Glyph(char ch) {
  // Each string is seven rows of five cells, top row first. A character without a shape gives a
  // blank cell, so the text keeps its spacing.
  switch (ch) {
    case 'Z': return "11111000010001000100010001000011111";
    case 'E': return "11111100001000011110100001000011111";
    case 'F': return "11111100001000011110100001000010000";
    case 'A': return "01110100011000111111100011000110001";
    case 'I': return "11111001000010000100001000010011111";
    case 'N': return "10001110011010110011100011000110001";
    case 'O': return "01110100011000110001100011000101110";
    case 'S': return "01111100001000001110000010000111110";
    case 'H': return "10001100011000111111100011000110001";
    case 'P': return "11110100011000111110100001000010000";
    case 'T': return "11111001000010000100001000010000100";
    case '?': return "01110100010000100110001000000000100";
    default: return "00000000000000000000000000000000000";
  }
}

// The point x, y is the top left corner of the first letter. Each letter advances by five columns
// and one of space, so four letters at scale 2 take 4 * 12 - 2 = 46 pixels.
void Text(Canvas& c, int x, int y, int scale, const std::string& s, Colour colour) {
  for (char ch : s) {
    const char* g = Glyph(ch);
    for (int row = 0; row < 7; ++row)
      for (int col = 0; col < 5; ++col)
        if (g[row * 5 + col] == '1')
          c.Rect(x + col * scale, y + row * scale, x + col * scale + scale - 1, y + row * scale + scale - 1, colour);
    x += 6 * scale;
  }
}

// ------------------------------------------------------------ GIF writer

void Put16(std::vector<std::uint8_t>& out, unsigned v) {
  // Low byte first, as GIF, cursor and WAV files all require. Bits above the lowest 16 are
  // dropped.
  out.push_back(v & 0xFF);
  out.push_back((v >> 8) & 0xFF);
}

// Codes stay 5 bits wide: a clear code comes before the code table would
// grow, so every pixel is sent as its own literal.
std::vector<std::uint8_t> EncodeGif(const Canvas& c, bool transparentBack) {
  std::vector<std::uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};
  Put16(out, c.w);
  Put16(out, c.h);
  // The low three bits hold 3, which stands for 2 to the power 3 + 1 entries; kPalette must match
  // that size.
  out.push_back(0xF3);  // global colour table of 16 entries
  out.push_back(0);
  out.push_back(0);
  for (const auto& rgb : kPalette) out.insert(out.end(), rgb.begin(), rgb.end());
  if (transparentBack) {
    // The graphic control block makes kBack the transparent index, so every kBack pixel shows what
    // lies behind it, inside the drawing too.
    out.insert(out.end(), {0x21, 0xF9, 0x04, 0x01, 0x00, 0x00, kBack, 0x00});
  }
  // The image block covers the whole canvas from 0, 0 and uses the global colours.
  out.push_back(0x2C);
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, c.w);
  Put16(out, c.h);
  out.push_back(0);
  // Codes 0 to 15 are colours, so clear and end take the next two, and the first code width is
  // minCode + 1.
  const int minCode = 4, clear = 16, end = 17, width = 5;
  out.push_back(minCode);
  std::vector<std::uint8_t> data;
  std::uint32_t bits = 0;
  int count = 0;
  auto emit = [&](int code) {
    // Codes are packed from the lowest bit up. Fewer than 8 bits remain after each call, so at
    // most 12 are held at once.
    bits |= static_cast<std::uint32_t>(code) << count;
    count += width;
    while (count >= 8) {
      data.push_back(bits & 0xFF);
      bits >>= 8;
      count -= 8;
    }
  };
  int sinceClear = 0;
  emit(clear);
  for (std::uint8_t p : c.px) {
    // A decoder adds a table entry for each literal after the first. Fourteen literals add 13
    // entries, 18 to 30, which still fit in 5 bits; a longer run would make the decoder switch to
    // 6 bits and misread the rest.
    if (sinceClear == 14) {
      emit(clear);
      sinceClear = 0;
    }
    emit(p);
    ++sinceClear;
  }
  emit(end);
  // The last bits go out in a byte filled up with zeros.
  if (count > 0) data.push_back(bits & 0xFF);
  // Data is stored in blocks of at most 255 bytes, each after its length. The zero length that
  // follows ends the list, and 0x3B ends the file.
  for (std::size_t i = 0; i < data.size(); i += 255) {
    std::size_t n = std::min<std::size_t>(255, data.size() - i);
    out.push_back(static_cast<std::uint8_t>(n));
    out.insert(out.end(), data.begin() + i, data.begin() + i + n);
  }
  out.push_back(0);
  out.push_back(0x3B);
  return out;
}

// ------------------------------------------------------------ buttons

constexpr int kButtonW = 57, kButtonH = 49;

// The outermost ring of pixels stays kBack and so becomes transparent in the file. A white line
// along the top and left makes the face look raised, and the pressed look leaves it out.
Canvas ButtonFace(bool on, bool pressed = false) {
  Canvas c(kButtonW, kButtonH, kBack);
  c.Rect(2, 2, kButtonW - 3, kButtonH - 3, pressed ? kLight : kPale);
  c.Frame(1, 1, kButtonW - 2, kButtonH - 2, on ? kDark : kGrey);
  if (!pressed) {
    for (int x = 2; x < kButtonW - 2; ++x) c.Set(x, 2, kWhite);
    for (int y = 2; y < kButtonH - 2; ++y) c.Set(2, y, kWhite);
  }
  return c;
}

// The disabled look: every colour becomes a grey of similar weight.
void Greyed(Canvas& c) {
  // Works on the finished picture, face included. The light colours stay as they are, which also
  // keeps the transparent index intact. kGrey falls under the default, so the frame of an off
  // button ends as kLight.
  for (auto& p : c.px) {
    switch (p) {
      case kBack:
      case kPale:
      case kLight:
      case kWhite: break;
      case kBlack:
      case kNavy:
      case kDark: p = kGrey; break;
      default: p = kLight; break;
    }
  }
}

using Draw = void (*)(Canvas&, Colour);

void DrawBack(Canvas& c, Colour k) {
  c.Polygon({{10, 24}, {26, 10}, {26, 18}, {46, 18}, {46, 30}, {26, 30}, {26, 38}}, k);
}
void DrawForward(Canvas& c, Colour k) {
  // The arrow of DrawBack mirrored about x = 28.
  c.Polygon({{46, 24}, {30, 10}, {30, 18}, {10, 18}, {10, 30}, {30, 30}, {30, 38}}, k);
}
void DrawStop(Canvas& c, Colour k) {
  std::vector<std::pair<double, double>> octagon;
  for (int i = 0; i < 8; ++i) {
    // Starting at 22.5 degrees puts flat sides, not corners, at the top, bottom, left and right.
    double a = (22.5 + 45.0 * i) * 3.14159265358979 / 180.0;
    octagon.push_back({28.5 + 17 * std::cos(a), 24.5 + 17 * std::sin(a)});
  }
  c.Polygon(octagon, k);
  c.Rect(18, 22, 39, 27, kWhite);
}
void DrawRecycle(Canvas& c, Colour k) {
  c.Ring(28.5, 24.5, 10, 15, k);
  // The order matters: the ring is drawn whole, its upper right part is wiped with the face colour
  // to open a gap, and the arrow head then goes into that gap.
  c.Rect(28, 6, 46, 22, kPale);
  c.Polygon({{34, 8}, {46, 16}, {34, 24}}, k);
}
void DrawHome(Canvas& c, Colour k) {
  c.Polygon({{8, 26}, {28.5, 7}, {49, 26}}, k);
  c.Rect(14, 25, 43, 42, k);
  // The door is cut out by painting the colour of an unpressed face.
  c.Rect(24, 30, 32, 42, kPale);
}
void DrawFavs(Canvas& c, Colour k) {
  std::vector<std::pair<double, double>> star;
  for (int i = 0; i < 10; ++i) {
    // Long and short radii alternate to give five points. The first lies at -90 degrees, which is
    // the top because y grows downward.
    double r = i % 2 == 0 ? 19 : 8;
    double a = (-90 + 36.0 * i) * 3.14159265358979 / 180.0;
    star.push_back({28.5 + r * std::cos(a), 26 + r * std::sin(a)});
  }
  c.Polygon(star, k);
}
void DrawSave(Canvas& c, Colour k) {
  c.Rect(12, 7, 44, 41, k);
  c.Rect(18, 8, 38, 20, kWhite);
  c.Rect(20, 28, 36, 40, kGrey);
}
void DrawHelp(Canvas& c, Colour k) {
  c.Disc(28.5, 24.5, 18, k);
  // At scale 3 the mark covers x 19 to 33 and y 11 to 31, which lies inside the disc.
  Text(c, 19, 11, 3, "?", kWhite);
}
void DrawQuit(Canvas& c, Colour k) {
  c.Rect(16, 6, 40, 43, kBrown);
  // Drawn over the brown block so that three pixels of it remain at the left, top and right as the
  // door frame.
  c.Rect(19, 9, 37, 43, k);
  c.Disc(33, 27, 2, kYellow);
}
void DrawPrint(Canvas& c, Colour k) {
  c.Rect(18, 7, 38, 20, kWhite);
  c.Frame(18, 7, 38, 20, kDark);
  // The body hides the foot of the upper sheet, and the lower sheet is then laid over the body, so
  // the paper seems to pass through.
  c.Rect(9, 19, 47, 35, k);
  c.Rect(17, 31, 39, 43, kWhite);
  c.Frame(17, 31, 39, 43, kDark);
}
void DrawData(Canvas& c, Colour k) {
  // Drawn from the top down, so the rounded top of each drum covers the foot of the one above it.
  for (int i = 0; i < 3; ++i) {
    c.Fill(
        [=](double x, double y) {
          double dx = (x - 28.5) / 16, dy = (y - (12.0 + 11 * i)) / 5;
          return dx * dx + dy * dy <= 1 || (std::abs(x - 28.5) <= 16 && y >= 12.0 + 11 * i && y <= 21.0 + 11 * i);
        },
        k);
    c.Fill(
        [=](double x, double y) {
          double dx = (x - 28.5) / 16, dy = (y - (12.0 + 11 * i)) / 5;
          // The limit 0.55 shrinks the ellipse to about 0.74 of its size, leaving a rim of the
          // drum colour around the lid.
          return dx * dx + dy * dy <= 0.55;
        },
        kSky);
  }
}

struct Button {
  const char* on;
  const char* off;
  // A plain function pointer keeps this a literal type, which the constexpr table below needs.
  Draw draw;
  Colour colour;
};
constexpr Button kButtons[] = {
    {"back.gif", "back1.gif", DrawBack, kBlue},   {"forward.gif", "forward1.gif", DrawForward, kBlue},
    {"stop.gif", "stop1.gif", DrawStop, kRed},    {"recycle.gif", "recycle1.gif", DrawRecycle, kGreen},
    {"home.gif", "home1.gif", DrawHome, kOrange}, {"favs.gif", "favs1.gif", DrawFavs, kYellow},
    {"save.gif", "save1.gif", DrawSave, kNavy},
};

void WriteFile(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A failed open also leaves the stream in a failed state, so this one test covers opening and
  // writing. The program ends here, and files written earlier stay in the folder.
  if (!out) {
    std::fprintf(stderr, "make_program_files: cannot write %s\n", file.string().c_str());
    std::exit(1);
  }
}

void WriteButton(const std::filesystem::path& dir, const char* name, Draw draw, Colour colour, bool on,
                 bool pressed = false) {
  Canvas c = ButtonFace(on, pressed);
  draw(c, colour);
  // Must follow the drawing, or the picture would keep its full colours on a grey face.
  if (!on) Greyed(c);
  WriteFile(dir / name, EncodeGif(c, true));
}

// ------------------------------------------------------------ cursor

// A 32 x 32 monochrome pointing hand, hot spot at the finger tip.
std::vector<std::uint8_t> HandCursor() {
  // A "#" is black, a "." is white and a blank is transparent. Every row must have 32 characters,
  // since the loops below read them all.
  static const char* shape[32] = {
      "      ##                        ", "     #..#                       ", "     #..#                       ",
      "     #..#                       ", "     #..#                       ", "     #..###                     ",
      "     #..#..###                  ", "     #..#..#..##                ", "  ## #..#..#..#.#               ",
      " #..##..#..#..#..#              ", " #...#........#..#              ", "  #..#...........#              ",
      "  #..............#              ", "   #.............#              ", "   #.............#              ",
      "    #...........#               ", "    #...........#               ", "     #.........#                ",
      "     #.........#                ", "     ###########                ", "                                ",
      "                                ", "                                ", "                                ",
      "                                ", "                                ", "                                ",
      "                                ", "                                ", "                                ",
      "                                ", "                                ",
  };
  std::vector<std::uint8_t> out;
  auto put16 = [&](unsigned v) { Put16(out, v); };
  auto put32 = [&](std::uint32_t v) {
    put16(v & 0xFFFF);
    put16(v >> 16);
  };
  // A row of 32 one-bit pixels is 4 bytes, already the multiple of four that the format asks for,
  // so no padding is needed.
  const std::uint32_t maskBytes = 32 * 4;
  // The 40-byte header, two 4-byte colours and two images of 128 bytes make 304.
  const std::uint32_t imageBytes = 40 + 8 + 2 * maskBytes;
  put16(0);
  put16(2);  // cursor
  put16(1);
  out.insert(out.end(), {32, 32, 2, 0});
  put16(6);  // hot spot x
  put16(0);  // hot spot y
  put32(imageBytes);
  // The image starts after the 6-byte file header and one 16-byte directory entry.
  put32(22);
  put32(40);
  put32(32);
  put32(64);  // colour and mask images
  put16(1);
  put16(1);
  put32(0);
  put32(2 * maskBytes);
  put32(0);
  put32(0);
  put32(2);
  put32(0);
  // The two colours, black then white, each with a spare fourth byte.
  out.insert(out.end(), {0, 0, 0, 0, 255, 255, 255, 0});
  // Rows run from the bottom up; colour bit 1 is white, mask bit 1 transparent.
  for (int pass = 0; pass < 2; ++pass) {
    for (int row = 31; row >= 0; --row) {
      for (int byte = 0; byte < 4; ++byte) {
        std::uint8_t b = 0;
        for (int bit = 0; bit < 8; ++bit) {
          char ch = shape[row][byte * 8 + bit];
          // A "#" sets neither bit, which means colour 0 and opaque. A blank has colour bit 0 and
          // mask bit 1, which leaves the screen unchanged.
          bool set = pass == 0 ? ch == '.' : ch == ' ';
          // The leftmost pixel is the highest bit of its byte.
          if (set) b |= 0x80 >> bit;
        }
        out.push_back(b);
      }
    }
  }
  return out;
}

// ------------------------------------------------------------ sounds

std::vector<std::uint8_t> Wave(const std::vector<double>& samples, unsigned rate) {
  // Builds a whole WAV file in memory: a 44-byte header, then the samples as 16-bit numbers.
  std::vector<std::uint8_t> out;
  auto put32 = [&](std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
  };
  const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
  out.insert(out.end(), {'R', 'I', 'F', 'F'});
  // This size leaves out the first 8 bytes of the file, so the header counts for 44 - 8 = 36.
  put32(36 + dataBytes);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put32(16);
  Put16(out, 1);  // PCM
  Put16(out, 1);  // mono
  put32(rate);
  // Bytes per second, at two bytes for each mono sample.
  put32(rate * 2);
  Put16(out, 2);
  Put16(out, 16);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  put32(dataBytes);
  for (double s : samples) {
    double clipped = std::max(-1.0, std::min(1.0, s));
    // Clipping first keeps the value within 32000 and so within 16 bits. The step through int16_t
    // keeps the sign pattern: -1 becomes -32000, stored as 0x8300.
    Put16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(clipped * 32000))));
  }
  return out;
}

constexpr unsigned kRate = 22050;
constexpr double kPi = 3.14159265358979;

// A 2200 Hz tone of 551 samples, about 25 ms. It has decayed to about exp(-10) by the end, so the
// cut there is not heard as a second click.
std::vector<double> Click() {
  std::vector<double> s(kRate / 40);
  for (std::size_t i = 0; i < s.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    s[i] = 0.8 * std::exp(-t * 400) * std::sin(2 * kPi * 2200 * t);
  }
  return s;
}

std::vector<double> DoorSlam() {
  // Multiplying before dividing keeps the whole-number result exact: 15435 samples, or 0.7
  // seconds.
  std::vector<double> s(kRate * 7 / 10);
  // A fixed start value makes the noise the same on every run.
  std::uint32_t noise = 12345;
  double low = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    // Relies on unsigned arithmetic wrapping at 32 bits.
    noise = noise * 1664525u + 1013904223u;
    // The upper 24 bits are scaled to the range from -1 up to, but not including, 1.
    double white = (static_cast<double>(noise >> 8) / (1u << 24)) * 2 - 1;
    // A simple low-pass filter: low moves 8 percent of the way to each new value, which dulls the
    // noise.
    low += 0.08 * (white - low);
    // The factor on t falls from 85 towards 55, so the thump drops in pitch as it fades.
    double thump = std::exp(-t * 9) * std::sin(2 * kPi * (55 + 30 * std::exp(-t * 20)) * t);
    double crack = std::exp(-t * 60) * low * 3;
    double latch = t > 0.18 && t < 0.2 ? 0.3 * std::sin(2 * kPi * 1800 * t) * std::exp(-(t - 0.18) * 200) : 0;
    // The sum is not limited here; Wave clips it.
    s[i] = 0.7 * thump + 0.5 * crack + latch;
  }
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_program_files OUTPUT_FOLDER\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  // A folder that already exists is no error, so the program can be run again over its own output.
  std::filesystem::create_directories(dir);
  for (const Button& b : kButtons) {
    WriteButton(dir, b.on, b.draw, b.colour, true);
    WriteButton(dir, b.off, b.draw, b.colour, false);
  }
  WriteButton(dir, "help.gif", DrawHelp, kBlue, true);
  // The pressed look is used only with pictures that have no kPale cut-outs, as those would stand
  // out on the darker kLight face.
  WriteButton(dir, "helpg.gif", DrawHelp, kGreen, true, true);
  WriteButton(dir, "quit.gif", DrawQuit, kSky, true);
  WriteButton(dir, "quit1.gif", DrawQuit, kNavy, true, true);
  // The pictures the window carries from its design.
  WriteButton(dir, "print.gif", DrawPrint, kGrey, true);
  WriteButton(dir, "data.gif", DrawData, kBlue, true);
  {
    Canvas logo(65, 33, kBack);
    logo.Rect(0, 0, 64, 32, kNavy);
    // Leaves two pixels of the navy block on each side as a border.
    logo.Rect(2, 2, 62, 30, kYellow);
    Text(logo, 9, 4, 2, "ZEFA", kNavy);
    // The word is 4 * 6 - 1 = 23 pixels wide, so starting at 21 centres it in 65.
    Text(logo, 21, 21, 1, "SHOP", kRed);
    WriteFile(dir / "Logo.gif", EncodeGif(logo, false));
  }
  {
    Canvas info(216, 51, kBack);
    info.Rect(0, 0, 215, 50, kBlue);
    Text(info, 8, 8, 5, "ZEFA", kWhite);
    // The large word ends at x = 122, which leaves a gap before the two small ones.
    Text(info, 138, 10, 2, "INFO", kYellow);
    Text(info, 138, 28, 2, "SITE", kYellow);
    WriteFile(dir / "zefa.gif", EncodeGif(info, false));
  }
  WriteFile(dir / "H_point.cur", HandCursor());
  WriteFile(dir / "click.wav", Wave(Click(), kRate));
  WriteFile(dir / "doorslam.wav", Wave(DoorSlam(), kRate));
  return 0;
}
