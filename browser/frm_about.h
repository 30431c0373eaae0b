#pragma once
// FrmAbout: one line about the product and its version.

#include "platform/ui/window.h"

namespace zefa {

inline constexpr const char* kAboutLine = "ZEFA restricted web browser, version 1.0";

platform::ui::WindowSpec FrmAboutSpec();

class FrmAbout {
 public:
  void Show(platform::ui::Window* owner);
};

}  // namespace zefa
