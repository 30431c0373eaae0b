#include "frm_about.h"

#include <memory>
#include <string>

#include "fillmeter.h"
#include "platform/registry.h"
#include "platform/ui/backend.h"

namespace fillmeter {

using namespace platform::ui;

namespace {

constexpr Color kBlue = 0xFF0000;
// The outer size the load step gives the form, in twips.
constexpr int kOuterWidth = 4125;
constexpr int kOuterHeight = 2895;

// The logo: the control itself, 72 x 38 pixels, painted and synchronised.
std::shared_ptr<const Pixels> Logo() {
  auto control = Fillmeter::Create();
  control->InitNew();
  control->SetCaptionLeft("");
  control->SetCaptionRight("");
  control->SetExtent(72 * kTwipsPerPixel, 38 * kTwipsPerPixel);
  control->OnTimer(kTimer1Id);
  const platform::gfx::Raster& surface = control->Surface();
  auto logo = std::make_shared<Pixels>();
  logo->width = surface.Width();
  logo->height = surface.Height();
  logo->data = surface.Pixels();
  control->Close();
  return logo;
}

}  // namespace

WindowSpec FrmAboutSpec() {
  WindowSpec spec;
  spec.kind = WindowKind::Form;
  spec.name = "frmAbout";
  // The blanks push the caption towards the middle of the title bar.
  spec.caption = std::string(28, ' ') + "About";
  spec.clientSize = {4035, 2520};
  spec.units = Units::Twips;
  spec.centered = false;  // the load step places it
  spec.controls = {
      {.kind = ControlKind::StaticPicture, .name = "Picture2", .rect = {120, 120, 1080, 570}},
      {.kind = ControlKind::Label,
       .name = "Label1",
       .caption = "FM Progress Bar",
       .rect = {1440, 180, 2475, 375},
       .font = {.name = "MS Sans Serif", .points = 13.5, .bold = true},
       .foreColor = kBlue},
      {.kind = ControlKind::Label,
       .name = "Label2",
       .caption = "Version 1.0",
       .rect = {2940, 600, 975, 195},
       .font = {.name = "MS Sans Serif", .points = 8.25, .bold = true}},
      {.kind = ControlKind::Line, .name = "Line2", .rect = {120, 960, 3900, 960}, .foreColor = kBlue},
      {.kind = ControlKind::GroupBox,
       .name = "Frame1",
       .caption = "Support / Orders",
       .rect = {120, 1800, 2175, 615},
       .foreColor = kBlue},
      // Inside Frame1 at (120, 300).
      {.kind = ControlKind::Label, .name = "LabelContact", .rect = {240, 2100, 1995, 195}},
      {.kind = ControlKind::CommandButton, .name = "Command1", .caption = "Ok", .rect = {2880, 1980, 1035, 435}},
  };
  return spec;
}

std::string SupportContact() {
  platform::HKEY key = 0;
  std::string text;
  if (platform::RegOpenKeyEx(platform::HKEY_LOCAL_MACHINE, "SOFTWARE\\PrjFillmeter", platform::KEY_READ, &key) ==
      platform::ERROR_SUCCESS) {
    if (platform::RegQueryString(key, "SupportContact", text) != platform::ERROR_SUCCESS) text.clear();
    platform::RegCloseKey(key);
  }
  return text.empty() ? "Ask your supplier for support and orders." : text;
}

FrmAbout::FrmAbout() : form_(FrmAboutSpec()) {
  form_.Get<StaticPicture>("Picture2").SetPicture(Image{.pixels = Logo()});
  form_.Get<Label>("LabelContact").SetCaption(SupportContact());
  form_.On(Event::Load, [this](EventArgs&) { Form_Load(); });
  form_.OnClick("Command1", [this] { Command1_Click(); });
}

void FrmAbout::Form_Load() {
  // Centred on the screen by the outer size, in twips.
  const Size screen = ScreenTwips();
  left_ = (screen.width - kOuterWidth) / 2;
  top_ = (screen.height - kOuterHeight) / 2;
  form_.SetScreenOrigin({TwipsToPixels(left_), TwipsToPixels(top_)});
}

void FrmAbout::Command1_Click() { form_.Unload(); }

platform::com::HRESULT ShowFrmAbout() {
  // A host without a forms runtime cannot show the box; that must not end its process.
  try {
    if (!CurrentBackend()) return platform::com::E_FAIL;
    auto about = std::make_unique<FrmAbout>();
    about->Form().RunModal();
    return platform::com::S_OK;
  } catch (const std::exception&) {
    return platform::com::E_FAIL;
  }
}

}  // namespace fillmeter
