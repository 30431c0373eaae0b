#pragma once
// The OK and Cancel buttons that every dialog template of the program spells the same way: OK is the
// default button (Enter), Cancel the cancel button (Escape).

#include "platform/ui/ui.h"

namespace vtsetup {

inline platform::ui::ControlSpec OkButton(platform::ui::Rect rect) {
  return {.kind = platform::ui::ControlKind::CommandButton,
          .id = platform::ui::IDOK,
          .caption = "OK",
          .rect = rect,
          .style = platform::ui::style::kDefault};
}

inline platform::ui::ControlSpec CancelButton(platform::ui::Rect rect) {
  return {.kind = platform::ui::ControlKind::CommandButton,
          .id = platform::ui::IDCANCEL,
          .caption = "Cancel",
          .rect = rect,
          .style = platform::ui::style::kCancel};
}

}  // namespace vtsetup
