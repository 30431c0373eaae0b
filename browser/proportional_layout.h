#pragma once
// The browser window keeps its controls in proportion to its size: their
// design geometry is taken as fractions of the window's size once, at load,
// and every resize places them again by those fractions. The selectors and
// their labels are hidden while the window is smaller than three quarters of
// the screen in either direction.
//
// The window's size is its client area: the forms model knows no outer frame,
// and measuring against the area the controls live in keeps them inside it.

#include <string_view>
#include <vector>

#include "platform/ui/geometry.h"
#include "platform/ui/window.h"

namespace zefa {

// The eleven toolbar buttons, left to right; all share PictureBack's row and size.
inline constexpr std::string_view kToolbarButtons[] = {
    "PictureBack", "PictureFwd", "PictureRefresh", "PictureStop", "PictureHome", "PicturePrn",
    "PictureData", "PictureFav", "PictureSave",    "PictureHelp", "PictureQuit",
};

// The selectors and their labels, in the order the three-quarter rule sets them.
inline constexpr std::string_view kSelectorControls[] = {"LabelSelectSubject", "LabelSelectURL", "ComboCategories",
                                                         "ComboNotes"};

class ProportionalLayout {
 public:
  // Records the fractions from the controls' geometry and the window's size now.
  void Capture(const platform::ui::Window& form);
  // Places every laid-out control for the window's current size (not when it
  // is minimised), then applies the three-quarter rule against `screen` (twips).
  void Place(platform::ui::Window& form, platform::ui::Size screen) const;
  bool Captured() const { return captured_; }

 private:
  struct Fractions {
    float left = 0, top = 0, width = 0, height = 0;
  };
  struct Entry {
    std::string_view name;
    Fractions f;
  };
  Fractions Of(const platform::ui::Window& form, std::string_view name) const;
  std::vector<Entry> controls_;  // by name, with their own fractions
  Fractions toolbar_;            // PictureBack's top, width and height
  float separator_ = 0;
  bool captured_ = false;
};

// The three-quarter rule: true when the window is narrower or lower than three
// quarters of the screen (strictly less).
bool NarrowWindow(platform::ui::Size window, platform::ui::Size screen);

}  // namespace zefa
