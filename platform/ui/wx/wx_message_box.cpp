#include "wx_message_box.h"

#include <algorithm>

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/settings.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "platform/ui/window.h"
#include "wx_backend.h"
#include "wx_desktop.h"
#include "wx_units.h"
#include "wx_window_view.h"

namespace platform::ui::wx {

namespace {

wxString Wx(const std::string& s) { return wxString::FromUTF8(s); }

// The classic box's measures: icon, margins and buttons in dialog units of
// the box's font.
constexpr int kMargin = 7;   // around everything
constexpr int kIconGap = 8;  // between the icon and the text
constexpr int kTextToButtons = 9;
constexpr int kButtonWidth = 50;
constexpr int kButtonHeight = 14;
constexpr int kButtonGap = 4;
constexpr int kIconSize = 32;  // pixels
constexpr int kButtonIdBase = wxID_HIGHEST + 100;

const char* CaptionOf(int result) {
  switch (result) {
    case IDOK: return "OK";
    case IDCANCEL: return "Cancel";
    case IDABORT: return "&Abort";
    case IDRETRY: return "&Retry";
    case IDIGNORE: return "&Ignore";
    case IDYES: return "&Yes";
    case IDNO: return "&No";
    default: return "OK";
  }
}

struct IconOf {
  const char* theme;
  wxArtID art;
};

IconOf IconFor(unsigned icon) {
  switch (icon) {
    case MB_ICONSTOP: return {"dialog-error", wxART_ERROR};
    case MB_ICONQUESTION: return {"dialog-question", wxART_QUESTION};
    case MB_ICONEXCLAMATION: return {"dialog-warning", wxART_WARNING};
    case MB_ICONASTERISK: return {"dialog-information", wxART_INFORMATION};
    default: return {"", wxART_MISSING_IMAGE};
  }
}

// Breaks the text into lines no wider than `width`: at blanks where it can,
// inside a word where a word alone is wider (a long name or path).
wxString Wrap(const wxString& text, const wxDC& dc, int width) {
  wxString out;
  wxString paragraph;
  auto flush = [&](const wxString& para) {
    wxString line;
    wxString word;
    auto fits = [&](const wxString& s) { return dc.GetTextExtent(s).x <= width; };
    auto put_word = [&] {
      if (word.empty()) return;
      wxString joined = line.empty() ? word : line + " " + word;
      if (fits(joined)) {
        line = joined;
      } else {
        if (!line.empty()) {
          out += line + "\n";
          line.clear();
        }
        // A word wider than a line is cut where the line is full.
        while (!fits(word)) {
          std::size_t n = word.length();
          while (n > 1 && !fits(word.Left(n))) --n;
          out += word.Left(n) + "\n";
          word = word.Mid(n);
        }
        line = word;
      }
      word.clear();
    };
    for (wxUniChar ch : para) {
      if (ch == ' ') {
        put_word();
      } else {
        word += ch;
      }
    }
    put_word();
    out += line;
  };
  for (wxUniChar ch : text) {
    if (ch == '\n') {
      flush(paragraph);
      out += "\n";
      paragraph.clear();
    } else if (ch != '\r') {
      paragraph += ch;
    }
  }
  flush(paragraph);
  return out;
}

// The widest the text may run: about half a screen, as the old boxes kept
// it, however long a name in it is.
int TextWidthLimit() {
  wxRect screen = wxDisplay(0u).GetClientArea();
  return std::clamp(screen.width * 3 / 8, 240, 560);
}

}  // namespace

MessageBoxDialog::MessageBoxDialog(wxWindow* parent, const MessageBoxRequest& request)
    : results_(MessageBoxResults(request.style)) {
  for (int r : results_) {
    if (r == IDCANCEL) cancel_ = IDCANCEL;
  }
  if (results_.size() == 1 && results_[0] == IDOK) cancel_ = IDOK;
  int index = request.DefaultButton();
  default_ = index >= 0 && index < static_cast<int>(results_.size()) ? index : 0;

  long style = wxCAPTION | wxSYSTEM_MENU;
  if (cancel_ != 0) style |= wxCLOSE_BOX;
  if (request.Topmost() || (request.style & MB_SYSTEMMODAL)) style |= wxSTAY_ON_TOP;
  // The old boxes said "Error" for a box without a caption.
  wxString caption = request.caption.empty() ? wxString("Error") : Wx(request.caption);
  Create(parent, wxID_ANY, caption, wxDefaultPosition, wxDefaultSize, style, "messageBox");

  const wxFont font = MakeFont({}, {}, false);
  SetFont(font);
  const UnitScale scale = MeasureScale(font);
  const Units du = Units::DialogUnits;
  const int margin = scale.X(kMargin, du);
  const int button_w = scale.X(kButtonWidth, du), button_h = scale.Y(kButtonHeight, du);
  const int button_gap = scale.X(kButtonGap, du);

  int x = margin, y = margin;
  int icon_h = 0;
  IconOf icon = IconFor(request.Icon());
  if (*icon.theme) {
    wxBitmap bitmap = wxArtProvider::GetBitmap(icon.art, wxART_MESSAGE_BOX, wxSize(kIconSize, kIconSize));
    if (bitmap.IsOk()) {
      icon_name_ = icon.theme;
      new wxStaticBitmap(this, wxID_ANY, bitmap, wxPoint(x, y), wxSize(kIconSize, kIconSize));
      x += kIconSize + scale.X(kIconGap, du);
      icon_h = kIconSize;
    }
  }
  wxClientDC dc(this);
  dc.SetFont(font);
  wxString text = Wrap(Wx(request.text), dc, TextWidthLimit());
  wxSize extent = dc.GetMultiLineTextExtent(text.empty() ? wxString(" ") : text);
  // A short text sits beside the middle of the icon.
  int text_y = y + std::max(0, (icon_h - extent.y) / 2);
  auto* label = new wxStaticText(this, wxID_ANY, wxString(), wxPoint(x, text_y), extent, wxST_NO_AUTORESIZE);
  label->SetLabelText(text);  // shown as it is: an '&' in a message is no mnemonic

  int content_w = x + extent.x + margin;
  int buttons_w = static_cast<int>(results_.size()) * button_w + static_cast<int>(results_.size() - 1) * button_gap;
  // The caption must fit the title bar: its text in a bold title font
  // (window managers draw theirs a little larger) beside the window icon and
  // the caption buttons a window manager draws.
  wxFont title = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).Bold();
  dc.SetFont(title);
  int caption_w = dc.GetTextExtent(caption).x * 5 / 4 + 120;
  int width = std::max({content_w, buttons_w + 2 * margin, caption_w});
  int buttons_y = std::max(text_y + extent.y, y + icon_h) + scale.Y(kTextToButtons, du);
  int bx = (width - buttons_w) / 2;
  for (std::size_t i = 0; i < results_.size(); ++i) {
    int result = results_[i];
    auto* b = new wxButton(this, kButtonIdBase + result, CaptionOf(result), wxPoint(bx, buttons_y),
                           wxSize(button_w, button_h));
    b->Bind(wxEVT_BUTTON, [this, result](wxCommandEvent&) { EndModal(result); });
    buttons_.push_back(b);
    bx += button_w + button_gap;
  }
  SetClientSize(width, buttons_y + button_h + margin);
  SetEscapeId(cancel_ != 0 ? kButtonIdBase + cancel_ : wxID_NONE);
  buttons_[static_cast<std::size_t>(default_)]->SetDefault();
  buttons_[static_cast<std::size_t>(default_)]->SetFocus();
  Bind(wxEVT_CHAR_HOOK, &MessageBoxDialog::OnKey, this);
  Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& e) {
    if (cancel_ != 0) {
      EndModal(cancel_);
    } else if (e.CanVeto()) {
      e.Veto();
    }
  });
  if (parent && parent->IsShownOnScreen()) {
    CentreOnParent();
  } else {
    CentreOnScreen();
  }
}

std::vector<std::string> MessageBoxDialog::ButtonCaptions() const {
  std::vector<std::string> out;
  for (wxButton* b : buttons_) out.emplace_back(b->GetLabel().utf8_str());
  return out;
}

bool MessageBoxDialog::Press(int result) {
  if (std::find(results_.begin(), results_.end(), result) == results_.end()) return false;
  EndModal(result);
  return true;
}

void MessageBoxDialog::OnKey(wxKeyEvent& event) {
  int key = event.GetKeyCode();
  if (key == WXK_ESCAPE) {
    if (cancel_ != 0) EndModal(cancel_);
    return;
  }
  if (event.HasAnyModifiers() && !event.AltDown()) return event.Skip();
  // A button's underlined letter answers at once.
  if (key < 128 && std::isalpha(key)) {
    for (std::size_t i = 0; i < results_.size(); ++i) {
      std::string caption = CaptionOf(results_[i]);
      auto amp = caption.find('&');
      if (amp != std::string::npos && amp + 1 < caption.size() &&
          std::toupper(static_cast<unsigned char>(caption[amp + 1])) == std::toupper(key)) {
        EndModal(results_[i]);
        return;
      }
    }
  }
  event.Skip();
}

int RunMessageBox(const MessageBoxRequest& request) {
  wxWindow* parent = nullptr;
  if (request.owner) parent = TopLevelOf(*request.owner);
  if (!parent) {
    if (Window* modal = ActiveModalWindow()) parent = TopLevelOf(*modal);
  }
  int answer = 0;
  {
    MessageBoxDialog box(parent, request);
    SetFrameFunctions(&box, {.close = box.CancelResult() != 0});
    // The box takes the keyboard once it is up, with a window manager or without.
    box.CallAfter([&box] { PresentWindow(&box); });
    answer = box.ShowModal();
  }
  // The window under the box has the keyboard again.
  for (WindowView* view : WindowView::Shown())
    if (parent && view->Top() == parent) view->TakeKeyboard();
  return answer;
}

}  // namespace platform::ui::wx
