#pragma once
// Message boxes as the old system laid them out: the icon the call asks for
// (from the desktop's icon theme), the text wrapped at a readable width, the
// buttons in the order the flags give (Yes No Cancel, OK Cancel, Abort Retry
// Ignore) with the default they name, no minimise or maximise box, centred
// on the owner or the screen, and wide enough for the caption.
//
// Esc and the close box give the box's cancel answer: Cancel where there is
// one, OK for a box with OK alone; a Yes/No or Abort/Retry/Ignore box has
// none, so Esc does nothing there and its close box is off. A button's
// underlined letter answers without Alt, as in the old boxes.

#include <string>
#include <vector>

#include <wx/dialog.h>

#include "platform/ui/backend.h"

class wxButton;

namespace platform::ui::wx {

class MessageBoxDialog : public wxDialog {
 public:
  MessageBoxDialog(wxWindow* parent, const MessageBoxRequest& request);

  // The results of the buttons, left to right, and their captions.
  const std::vector<int>& Results() const { return results_; }
  std::vector<std::string> ButtonCaptions() const;
  // The result of the button that has the focus when the box opens.
  int DefaultResult() const { return results_[static_cast<std::size_t>(default_)]; }
  // The answer of Esc and the close box; 0 when the box has none.
  int CancelResult() const { return cancel_; }
  // The theme icon shown ("dialog-question"), or empty.
  const std::string& IconName() const { return icon_name_; }
  // Answers as the button with this result would (false when there is none).
  bool Press(int result);

 private:
  void OnKey(wxKeyEvent& event);

  std::vector<int> results_;
  std::vector<wxButton*> buttons_;
  int default_ = 0;
  int cancel_ = 0;
  std::string icon_name_;
};

// Shows the box modally over its owner and returns the answer (IDYES ...).
int RunMessageBox(const MessageBoxRequest& request);

}  // namespace platform::ui::wx
