/*
 * Turns a dialog's label into a link that opens an address through the desktop shell. Attach binds
 * the object to a control and registers click and mouse handlers; these change the visited and
 * hovering flags, and UpdateColour derives the colour from both. The address and flags may be set
 * before Attach, since the methods that touch the control return early without one.
 */
#include "url_static.h"

#include <array>
#include <cstdio>
#include <utility>

#include "platform/gfx/system_colors.h"
#include "platform/gfx/text.h"
#include "platform/shell.h"

namespace vtsetup {

namespace ui = platform::ui;

namespace {

// The limit itself is a failure: 32 has its own entry in the table below, and 33 is the first
// success.
constexpr int kShellSuccessAbove = 32;

constexpr std::array<std::pair<int, const char*>, 13> kOpenErrors{{
    {0, "The operating system is out\nof memory or resources."},
    {2, "The specified file was not found."},
    {3, "The specified path was not found."},
    {5, "The operating system denied\naccess to the specified file."},
    {8, "There was not enough memory to complete the operation."},
    {11, "The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image)."},
    {26, "A sharing violation occurred. "},
    {27, "The filename association is\nincomplete or invalid."},
    {28, "The DDE transaction could not\nbe completed because the request timed out."},
    {29, "The DDE transaction failed."},
    {30, "The DDE transaction could not\nbe completed because other DDE transactions\nwere being processed."},
    {31, "There is no application associated\nwith the given filename extension."},
    {32, "The specified dynamic-link library was not found."},
}};

// Falls back to dark blue when the system has no highlight colour to give.
ui::Color Highlight() {
  auto c = platform::gfx::GetSysColor(platform::gfx::COLOR_HIGHLIGHT);
  return c ? static_cast<ui::Color>(*c) : ui::RGB(0, 0, 0x80);
}

}  // namespace

// Searches the table by number, so the entries need no order and gaps are harmless: 7 has no entry
// and gives "Unknown Error (7) occurred."
std::string OpenErrorText(int code) {
  for (const auto& [number, text] : kOpenErrors)
    if (number == code) return text;
  char text[64];
  std::snprintf(text, sizeof text, "Unknown Error (%d) occurred.", code);
  return text;
}

CUrlStatic::CUrlStatic()
    : m_clrLink(ui::RGB(0, 0, 0xEE)), m_clrVisited(ui::RGB(0x55, 0x1A, 0x8B)), m_clrHover(Highlight()) {}

// The handlers capture this, so the object must stay at its address and outlive the dialog's
// events.
bool CUrlStatic::Attach(ui::Window& dialog, int id) {
  ui::Control* control = dialog.Find(id);
  if (control == nullptr) return false;
  dialog_ = &dialog;
  control_ = control;
  // The static reports clicks and mouse moves, under the hand pointer.
  control_->ModifyStyle(ui::style::kNotify, 0);
  control_->SetMouseIcon({}, 99);
  // Address and label stand in for each other: without an address the label's text is used, and
  // without a text the address is shown.
  if (m_strUrl.empty()) m_strUrl = control_->Text();
  if (control_->Text().empty()) control_->SetText(m_strUrl);
  ui::Font font = control_->GetFont();
  font.underline = m_bUnderlined != 0;
  control_->SetFont(font);
  FitToText();
  control_->SetTooltip(m_strUrl);
  UpdateColour();
  dialog.OnClick(id, [this] { OnClicked(); });
  dialog.On(ui::Event::MouseMove, id, [this](ui::EventArgs& a) { OnMouseMove(a.point); });
  return true;
}

// Changes the address and tooltip only; the label keeps its text.
void CUrlStatic::SetUrl(std::string url) {
  m_strUrl = std::move(url);
  if (control_ == nullptr) return;
  FitToText();
  control_->SetTooltip(m_strUrl);
}

void CUrlStatic::SetVisited(bool visited) {
  m_bVisited = visited ? 1 : 0;
  UpdateColour();
}

int CUrlStatic::OpenUrl(const std::string& address) { return platform::shell::OpenURL(address); }

void CUrlStatic::ReportOpenError(int code) {
  ui::MessageBox(dialog_, "Unable to open hyperlink:\n\n" + OpenErrorText(code), "",
                 ui::MB_OK | ui::MB_ICONEXCLAMATION);
}

void CUrlStatic::OnClicked() {
  int result = OpenUrl(m_strUrl);
  if (result > kShellSuccessAbove) {
    SetVisited(true);
    return;
  }
  ui::Beep(ui::MB_ICONEXCLAMATION);
  ReportOpenError(result);
}

void CUrlStatic::OnMouseMove(ui::Point point) {
  if (control_ == nullptr) return;
  ui::Rect r = control_->PixelRect();
  // The point is relative to the control, and the far edges are outside: with width 50, x = 49 is
  // inside and x = 50 is not.
  bool inside = point.x >= 0 && point.y >= 0 && point.x < r.width && point.y < r.height;
  // Recolours only when the state flips, not on each move within the label.
  if (m_bHovering == 0 && inside) {
    m_bHovering = 1;
    UpdateColour();
  } else if (m_bHovering != 0 && !inside) {
    m_bHovering = 0;
    UpdateColour();
  }
}

void CUrlStatic::UpdateColour() {
  if (control_ == nullptr) return;
  // Hovering wins over visited, and visited over the plain link colour.
  control_->SetForeColor(m_bHovering != 0 ? m_clrHover : m_bVisited != 0 ? m_clrVisited : m_clrLink);
}

void CUrlStatic::FitToText() {
  if (m_bFitToText == 0 || control_ == nullptr) return;
  ui::Rect r = control_->Geometry();
  platform::gfx::FontSpec font;
  font.underline = m_bUnderlined != 0;
  auto extent = platform::gfx::MeasureText(control_->Text(), font);
  // The text's extent is in pixels; the dialog is laid out in dialog units.
  r.width = (extent.width * 4 + ui::kDialogBaseUnitX - 1) / ui::kDialogBaseUnitX;
  // Rounds up so the text is not cut off. With a base unit of 13, 16 pixels give (128 + 12) / 13 =
  // 10 units, where plain division would give 9.
  r.height = (extent.height * 8 + ui::kDialogBaseUnitY - 1) / ui::kDialogBaseUnitY;
  control_->SetGeometry(r);
}

}  // namespace vtsetup
