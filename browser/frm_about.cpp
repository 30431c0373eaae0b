/*
 * Builds the small product box from a fixed window description and shows it modally until OK or
 * the close box ends it.
 */
#include "frm_about.h"

namespace zefa {

using namespace platform::ui;

// Lengths are in twips, 1440 to an inch. The label leaves equal margins: 240 on the left, and 5850
// - (240 + 5370) = 240 on the right.
WindowSpec FrmAboutSpec() {
  return WindowSpec{
      .kind = WindowKind::Form,
      .name = "FrmAbout",
      .caption = "About ZEFA",
      .clientSize = {5850, 1755},
      .units = Units::Twips,
      .controls =
          {
              // The form prints its one line; here a label carries it.
              {.kind = ControlKind::Label,
               .name = "LabelAbout",
               .caption = kAboutLine,
               .rect = {240, 300, 5370, 330},
               .style = style::kCenter,
               .font = {.name = "Arial", .points = 9.75, .bold = true},
               .foreColor = RGB(0, 0, 192)},
              {.kind = ControlKind::CommandButton,
               .name = "CmdAboutOK",
               .caption = "OK",
               .rect = {2333, 960, 975, 495},
               .font = {.name = "Arial", .points = 12, .bold = true}},
          },
      .backColor = RGB(255, 255, 255),
      .closeBox = true,
      .centered = true,
  };
}

void FrmAbout::Show(Window* owner) {
  Window form(FrmAboutSpec());
  form.SetOwner(owner);
  // Capturing form by reference works because RunModal returns before form goes out of scope.
  form.OnClick("CmdAboutOK", [&form] { form.Unload(); });
  form.RunModal();
}

}  // namespace zefa
