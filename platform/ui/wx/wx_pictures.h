#pragma once
// Widgets of our own for what wx has no control for: picture boxes that act
// as buttons, static pictures, lines, animations and ActiveX sites. Each draws
// itself from the model on every paint.

#include <functional>

#include <wx/bitmap.h>
#include <wx/panel.h>
#include <wx/timer.h>

#include "platform/ui/control.h"

namespace platform::ui::wx {

// The picture behind an Image: a file (Windows path) or pixels drawn by code.
// Invalid when neither can be shown (resources are not on this machine).
wxBitmap LoadImage(const Image& image);

wxColour ToWx(Color color, const wxColour& fallback);

// Draws a control's look into the widget's area; `paint` gets the device
// context and the widget's size.
class PaintedWidget : public wxPanel {
 public:
  using Painter = std::function<void(wxDC&, wxSize)>;
  PaintedWidget(wxWindow* parent, const wxPoint& pos, const wxSize& size, Painter paint);
  void SetPainter(Painter paint) { paint_ = std::move(paint); }

 private:
  void OnPaint(wxPaintEvent&);
  Painter paint_;
};

// The look of each kind, drawn from the model's state.
void PaintPicture(wxDC& dc, wxSize size, const Control& control, const Image& image, bool as_button);
// `from` and `to` are the line's ends relative to the widget, which covers
// the line's bounding box widened by its thickness.
void PaintLine(wxDC& dc, wxSize size, const Line& line, wxPoint from, wxPoint to);
void PaintAnimation(wxDC& dc, wxSize size, const Animation& animation, int frame);
void PaintSite(wxDC& dc, wxSize size, const ActiveXSite& site);
// A label with a picture: the picture at the top left, the text after it.
void PaintLabel(wxDC& dc, wxSize size, const Label& label, const wxFont& font);
// An icon of a list's image list at the list's size; a neutral stand-in
// for a resource this machine does not have.
wxBitmap ListIcon(const Image& image, int width, int height);

}  // namespace platform::ui::wx
