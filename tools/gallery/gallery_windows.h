#pragma once
// The gallery: one form with one control of each kind the ui model knows,
// and a three-page wizard, for people to look at how the real windows draw
// the model (and for the screenshot test that pictures them).

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ui.h"

namespace gallery {

// The gallery form. Its handlers keep it lively: the timer counts seconds,
// the buttons and the File menu close it, the View menu ticks its items.
std::unique_ptr<platform::ui::Window> MakeGalleryForm();

// A three-page wizard: welcome with choices, details to type, and the last
// page with a progress bar and Finish.
struct GalleryWizard {
  std::unique_ptr<platform::ui::PropertySheet> sheet;
  std::vector<std::unique_ptr<platform::ui::Page>> pages;
};
GalleryWizard MakeGalleryWizard();

// The page the form's browser shows; served from memory, so nothing leaves
// the machine.
std::string GalleryPageUrl();

}  // namespace gallery
