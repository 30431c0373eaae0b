#include "proportional_layout.h"

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace zefa {

using namespace platform::ui;

namespace {

// A single-precision product assigned to a whole-twip property rounds to the
// nearest value, a half going to the even neighbour.
int Scaled(int size, float fraction) { return static_cast<int>(std::lrint(static_cast<float>(size) * fraction)); }

float Part(int value, int size) { return size > 0 ? static_cast<float>(value) / static_cast<float>(size) : 0.0f; }

// Controls placed with all four fractions of their own.
constexpr std::string_view kOwnGeometry[] = {"PictureLogo",     "PictureZefa", "LabelSelectSubject", "LabelSelectURL",
                                             "ComboCategories", "ComboNotes",  "ZefaBrowser",        "ProgBar"};

}  // namespace

ProportionalLayout::Fractions ProportionalLayout::Of(const Window& form, std::string_view name) const {
  const Size size = form.ClientSize();
  const Rect r = form.At(std::string(name)).Geometry();
  return {Part(r.left, size.width), Part(r.top, size.height), Part(r.width, size.width), Part(r.height, size.height)};
}

void ProportionalLayout::Capture(const Window& form) {
  controls_.clear();
  for (std::string_view name : kOwnGeometry) controls_.push_back({name, Of(form, name)});
  for (std::string_view name : kToolbarButtons) controls_.push_back({name, Of(form, name)});
  toolbar_ = Of(form, "PictureBack");
  // The line's Y1 as a 16-bit whole number.
  const auto y1 = static_cast<std::int16_t>(std::lrint(static_cast<float>(form.At("Separator").Geometry().top)));
  separator_ = Part(y1, form.ClientSize().height);
  captured_ = true;
}

void ProportionalLayout::Place(Window& form, Size screen) const {
  const Size size = form.ClientSize();
  const int w = size.width;
  const int h = size.height;
  if (captured_ && form.State() != WindowState::Minimized) {
    const auto own = [&](std::string_view name) -> const Fractions& {
      for (const Entry& e : controls_) {
        if (e.name == name) return e.f;
      }
      throw std::logic_error("no layout for " + std::string(name));
    };
    const auto place = [&](std::string_view name, int left, int top, int width, int height) {
      form.At(std::string(name)).Move(left, top, width, height);
    };
    const auto whole = [&](std::string_view name) {
      const Fractions& f = own(name);
      place(name, Scaled(w, f.left), Scaled(h, f.top), Scaled(w, f.width), Scaled(h, f.height));
    };
    whole("PictureLogo");
    whole("PictureZefa");
    // Every button takes PictureBack's row and size; only its left edge is its own.
    for (std::string_view button : kToolbarButtons) {
      place(button, Scaled(w, own(button).left), Scaled(h, toolbar_.top), Scaled(w, toolbar_.width),
            Scaled(h, toolbar_.height));
    }
    {
      // The progress bar keeps its left edge.
      const Fractions& f = own("ProgBar");
      Control& bar = form.At("ProgBar");
      bar.Move(bar.Left(), Scaled(h, f.top), Scaled(w, f.width), Scaled(h, f.height));
    }
    whole("LabelSelectSubject");
    whole("LabelSelectURL");
    // The selectors keep their height.
    for (std::string_view combo : {std::string_view("ComboCategories"), std::string_view("ComboNotes")}) {
      const Fractions& f = own(combo);
      Control& c = form.At(std::string(combo));
      c.Move(Scaled(w, f.left), Scaled(h, f.top), Scaled(w, f.width), c.Height());
    }
    whole("ZefaBrowser");
    // The rule stays horizontal across the whole window.
    const int y = Scaled(h, separator_);
    static_cast<Line&>(form.At("Separator")).SetPoints(0, y, w, y);
  }
  const bool narrow = NarrowWindow(size, screen);
  for (std::string_view name : kSelectorControls) form.At(std::string(name)).SetVisible(!narrow);
}

bool NarrowWindow(Size window, Size screen) {
  const float sw = 0.75f * static_cast<float>(screen.width);
  const float sh = 0.75f * static_cast<float>(screen.height);
  return static_cast<float>(window.width) < sw || static_cast<float>(window.height) < sh;
}

}  // namespace zefa
