/*
 * Runs a modal prompt for a typed address and hands the result back through two channels:
 * EnteredURL holds the text, and the caller's flag tells whether OK ended the prompt.
 */
#include "frm_url.h"

#include "platform/core/path.h"

namespace zefa {

using namespace platform::ui;

WindowSpec FrmURLSpec() {
  return WindowSpec{
      .kind = WindowKind::Form,
      .name = "FrmURL",
      .caption = "Enter URL",
      .clientSize = {7500, 1365},
      .units = Units::Twips,
      .controls =
          {
              {.kind = ControlKind::TextBox, .name = "TextURL", .rect = {443, 240, 6615, 285}, .tabIndex = 0},
              {.kind = ControlKind::CommandButton,
               .name = "CmdURLOK",
               .caption = "OK",
               .rect = {2640, 720, 735, 375},
               .tabIndex = 1},
              {.kind = ControlKind::CommandButton,
               .name = "CmdCancel",
               .caption = "Cancel",
               .rect = {4080, 720, 735, 375},
               .style = style::kCancel,
               .tabIndex = 2},
          },
      .backColor = RGB(255, 255, 255),
      .closeBox = true,
      .centered = true,
  };
}

std::string NormalizedAddress(const std::string& typed) {
  // A secure address stays secure: putting "http://" before it would also
  // hide it from the navigation filter.
  if (typed.rfind("http://", 0) == 0 || platform::StartsWithNoCase(typed, "https://")) return typed;
  return "http://" + typed;
}

// Needs a live form_, so it works only while Show runs. Repeating it on text already prefixed
// changes nothing.
void FrmURL::NormalizeURL() { EnteredURL = NormalizedAddress(form_->Get<TextBox>("TextURL").Text()); }

void FrmURL::CmdURLOK_Click() {
  // Enter can arrive with the focus still in the box, so the text is read here too, before the
  // window unloads.
  NormalizeURL();
  urlEntered_ = true;
  form_->Unload();
}

// EnteredURL may already hold text from a lost focus, so callers must go by the flag, which stays
// untouched here.
void FrmURL::CmdCancel_Click() { form_->Unload(); }

void FrmURL::Show(Window* owner) {
  form_ = std::make_unique<Window>(FrmURLSpec());
  Window& form = *form_;
  form.SetOwner(owner);
  form.On(Event::LostFocus, "TextURL", [this](EventArgs&) { NormalizeURL(); });
  form.On(Event::KeyDown, "TextURL", [this](EventArgs& e) {
    if (e.key == VK_RETURN) {
      e.key = 0;
      CmdURLOK_Click();
    }
  });
  form.OnClick("CmdURLOK", [this] { CmdURLOK_Click(); });
  form.OnClick("CmdCancel", [this] { CmdCancel_Click(); });
  form.RunModal();
  // Released only after the modal loop returns, because the handlers that unload the window run
  // inside it.
  form_.reset();
}

}  // namespace zefa
