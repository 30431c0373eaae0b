// render-fillmeter: pictures of the Fillmeter control, so that a person can
// look at its painting.
//
//   render-fillmeter [--size WxH] --out FILE.png [Name=Value ...]
//   render-fillmeter [--size WxH] --gallery FOLDER [Name=Value ...]
//
// The settings form the property bag the control is loaded from, written as a
// host stores them: Value=42.5 CaptionLeft="Copying" ForeColor=&H0000FF
// Font='Font("Arial", 10, bold)'. The control is sized, painted for the first
// time and synchronised by its timer, then pictured. --gallery writes one
// picture for every fill style x colour style x direction x border style
// (vertical bars turned to HxW) and prints their names.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "fillmeter.h"
#include "platform/com/property_bag.h"
#include "platform/gfx/png.h"

namespace {

using namespace platform::com;

struct Options {
  int width = 200;
  int height = 20;
  std::string out;
  std::string gallery;
  std::vector<std::pair<std::string, Variant>> settings;
};

int Usage() {
  std::fprintf(stderr, "Usage: render-fillmeter [--size WxH] (--out FILE.png | --gallery FOLDER) [Name=Value ...]\n");
  return 1;
}

bool ParseSize(std::string_view text, int* w, int* h) {
  const auto x = text.find('x');
  if (x == std::string_view::npos) return false;
  try {
    std::size_t used = 0;
    const std::string ws(text.substr(0, x)), hs(text.substr(x + 1));
    *w = std::stoi(ws, &used);
    if (used != ws.size()) return false;
    *h = std::stoi(hs, &used);
    if (used != hs.size()) return false;
  } catch (...) {
    return false;
  }
  return *w > 0 && *h > 0 && *w <= 4000 && *h <= 4000;
}

// Loads, sizes, paints and synchronises one control; the picture is its surface.
bool Render(const std::vector<std::pair<std::string, Variant>>& settings, int w, int h, platform::gfx::Raster* out,
            std::string* error) {
  auto bag = PropertyBag::Create();
  for (const auto& [name, value] : settings) bag->Write(name, value);
  auto control = fillmeter::Fillmeter::Create();
  if (HRESULT hr = control->Load(bag.get()); Failed(hr)) {
    *error = "the settings do not load: " + DescribeHresult(hr);
    return false;
  }
  control->SetExtent(w * platform::gfx::kTwipsPerPixel, h * platform::gfx::kTwipsPerPixel);
  control->OnTimer(fillmeter::kTimer1Id);
  *out = control->Surface();
  control->Close();
  return true;
}

bool Write(const platform::gfx::Raster& picture, const std::string& path) {
  std::string error;
  if (!platform::gfx::WritePng(picture, path, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    if ((a == "--size" || a == "--out" || a == "--gallery") && i + 1 >= argc) return Usage();
    if (a == "--size") {
      if (!ParseSize(argv[++i], &o.width, &o.height)) return Usage();
    } else if (a == "--out") {
      o.out = argv[++i];
    } else if (a == "--gallery") {
      o.gallery = argv[++i];
    } else if (a == "-h" || a == "--help") {
      Usage();
      return 0;
    } else if (auto entry = ParseBagLine(a)) {
      o.settings.push_back(std::move(*entry));
    } else {
      std::fprintf(stderr, "Not a setting: %s\n", argv[i]);
      return Usage();
    }
  }
  if (o.out.empty() == o.gallery.empty()) return Usage();

  std::string error;
  platform::gfx::Raster picture;
  if (!o.out.empty()) {
    if (!Render(o.settings, o.width, o.height, &picture, &error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 2;
    }
    return Write(picture, o.out) ? 0 : 3;
  }

  std::error_code ec;
  std::filesystem::create_directories(o.gallery, ec);
  struct Named {
    const char* name;
    std::int16_t value;
  };
  const Named fills[] = {{"continuous", fillmeter::Continuous}, {"blocks", fillmeter::Blocks}};
  const Named colours[] = {{"mono", fillmeter::Mono}, {"gradient", fillmeter::Gradient}};
  const Named directions[] = {{"left_right", fillmeter::Left_Right},
                              {"right_left", fillmeter::Right_Left},
                              {"down_up", fillmeter::Down_Up},
                              {"up_down", fillmeter::Up_Down}};
  const Named borders[] = {{"none", fillmeter::None},
                           {"flat", fillmeter::Flat},
                           {"raised", fillmeter::Raised},
                           {"lowered", fillmeter::Lowered}};
  for (const Named& f : fills)
    for (const Named& c : colours)
      for (const Named& d : directions)
        for (const Named& b : borders) {
          auto settings = o.settings;
          settings.emplace_back("FillStyle", Variant::I2(f.value));
          settings.emplace_back("ColorStyle", Variant::I2(c.value));
          settings.emplace_back("Direction", Variant::I2(d.value));
          settings.emplace_back("BorderStyle", Variant::I2(b.value));
          const bool vertical = d.value == fillmeter::Down_Up || d.value == fillmeter::Up_Down;
          if (!Render(settings, vertical ? o.height : o.width, vertical ? o.width : o.height, &picture, &error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 2;
          }
          const std::string name =
              std::string("fillmeter-") + f.name + "-" + c.name + "-" + d.name + "-" + b.name + ".png";
          if (!Write(picture, (std::filesystem::path(o.gallery) / name).string())) return 3;
          std::printf("%s\n", name.c_str());
        }
  return 0;
}
