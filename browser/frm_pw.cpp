/*
 * Asks for a password in a modal window and leaves the answer in PasswordOK for the caller. Show
 * builds the window and wires its events, loading resets the result and the count, and each press
 * of OK or Return runs CheckPW, which unloads the window on a match or after the third failure.
 */
#include "frm_pw.h"

#include "password_check.h"
#include "platform/ui/backend.h"

namespace zefa {

using namespace platform::ui;

WindowSpec FrmPWSpec() {
  return WindowSpec{
      .kind = WindowKind::Form,
      .name = "FrmPW",
      .caption = "Password",
      .clientSize = {2925, 1920},
      .units = Units::Twips,
      .controls =
          {
              {.kind = ControlKind::TextBox,
               .name = "TextPW",
               .rect = {600, 720, 1815, 375},
               .passwordChar = U'*',
               .tabIndex = 0},
              {.kind = ControlKind::Label,
               .name = "LabelPW",
               .caption = "Enter your password",
               .rect = {570, 240, 1935, 240},
               .font = {.name = "Arial", .points = 9.75, .bold = true},
               .foreColor = RGB(0, 0, 192)},
              {.kind = ControlKind::CommandButton,
               .name = "CmdPWOK",
               .caption = "OK",
               .rect = {1080, 1320, 855, 375},
               .font = {.name = "Arial Black", .points = 12},
               .tabIndex = 1},
          },
      .backColor = RGB(255, 255, 255),
      .closeBox = true,
      .centered = true,
  };
}

void FrmPW::Form_Load() {
  // Runs for each new window, so a match from an earlier showing is not carried over.
  PasswordOK = false;
  AttemptCount = 0;
}

void FrmPW::CheckPW() {
  Window& form = *form_;
  TextBox& text = form.Get<TextBox>("TextPW");
  PasswordCheckResult result = CheckAdministratorPassword(databasePath_, text.Text());
  if (result.verdict == PasswordVerdict::Match) {
    PasswordOK = true;
    form.Unload();
  } else {
    // A password that cannot be checked is refused, and the user is told why.
    const std::string message = result.verdict == PasswordVerdict::Unavailable
                                    ? "The password cannot be checked. " + result.reason
                                    : "The password you entered is not correct.";
    MessageBox(&form, message, "Zefa", MB_OK);
    text.SetText("");
    // A check that could not be made costs a try just like a wrong password.
    ++AttemptCount;
  }
  // After a match the count is at most 2, so the window is not unloaded a second time here.
  if (AttemptCount == 3) form.Unload();
}

void FrmPW::Show(Window* owner) {
  form_ = std::make_unique<Window>(FrmPWSpec());
  Window& form = *form_;
  form.SetOwner(owner);
  form.On(Event::Load, [this](EventArgs&) { Form_Load(); });
  form.OnClick("CmdPWOK", [this] { CheckPW(); });
  auto enter = [this](EventArgs& e) {
    if (e.key == VK_RETURN) {
      // The key is zeroed before the check runs, since the check may unload the form.
      e.key = 0;
      CheckPW();
    }
  };
  form.On(Event::KeyDown, "TextPW", enter);
  form.On(Event::KeyDown, "CmdPWOK", enter);
  form.RunModal();
  form_.reset();
}

}  // namespace zefa
