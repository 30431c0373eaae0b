#include "wx_pictures.h"

#include <wx/dcbuffer.h>
#include <wx/image.h>
#include <wx/wx.h>

#include "platform/files.h"

namespace platform::ui::wx {

namespace {

const wxColour kFace(212, 208, 200);
const wxColour kHighlight(255, 255, 255);
const wxColour kShadow(128, 128, 128);
const wxColour kDarkShadow(64, 64, 64);

// The loop runs over the colours, not over width and height, so the data must hold width * height
// entries, row by row from the top. An empty size gives an invalid bitmap.
wxBitmap FromPixels(const Pixels& pixels) {
  if (pixels.width <= 0 || pixels.height <= 0) return wxBitmap();
  wxImage image(pixels.width, pixels.height);
  unsigned char* rgb = image.GetData();
  for (const Color c : pixels.data) {
    *rgb++ = static_cast<unsigned char>(RedOf(c));
    *rgb++ = static_cast<unsigned char>(GreenOf(c));
    *rgb++ = static_cast<unsigned char>(BlueOf(c));
  }
  return wxBitmap(image);
}

// The raised edge of a classic button or the sunken edge of a well.
void DrawEdge(wxDC& dc, wxSize size, bool raised) {
  const wxColour& top_left = raised ? kHighlight : kShadow;
  const wxColour& bottom_right = raised ? kDarkShadow : kHighlight;
  dc.SetPen(wxPen(top_left));
  // DrawLine leaves out its end point: at 20 pixels wide this line covers 0 to 18, while the
  // bottom line, drawn to size.x, covers 0 to 19. The darker or lighter second pair thus owns the
  // shared corners.
  dc.DrawLine(0, 0, size.x - 1, 0);
  dc.DrawLine(0, 0, 0, size.y - 1);
  dc.SetPen(wxPen(bottom_right));
  dc.DrawLine(0, size.y - 1, size.x, size.y - 1);
  dc.DrawLine(size.x - 1, 0, size.x - 1, size.y);
  if (raised) {
    dc.SetPen(wxPen(kShadow));
    dc.DrawLine(1, size.y - 2, size.x - 1, size.y - 2);
    dc.DrawLine(size.x - 2, 1, size.x - 2, size.y - 1);
  }
}

}  // namespace

wxColour ToWx(Color color, const wxColour& fallback) {
  if (color == kDefaultColor) return fallback;
  return wxColour(static_cast<unsigned char>(RedOf(color)), static_cast<unsigned char>(GreenOf(color)),
                  static_cast<unsigned char>(BlueOf(color)));
}

wxBitmap LoadImage(const Image& image) {
  // Pixels in memory win over a file name, even when they are empty; the file is then not tried.
  if (image.pixels) return FromPixels(*image.pixels);
  if (!image.file.empty()) {
    auto host = HostPathOf(image.file);
    if (host && wxFileExists(host->string())) {
      wxLogNull quiet;  // an unreadable picture shows as its placeholder
      wxImage loaded;
      if (loaded.LoadFile(wxString::FromUTF8(host->string()))) return wxBitmap(loaded);
    }
  }
  return wxBitmap();
}

PaintedWidget::PaintedWidget(wxWindow* parent, const wxPoint& pos, const wxSize& size, Painter paint)
    : wxPanel(parent, wxID_ANY, pos, size, wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE), paint_(std::move(paint)) {
  // wxAutoBufferedPaintDC requires this style, which also stops the system from erasing the
  // background before each paint.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, &PaintedWidget::OnPaint, this);
}

void PaintedWidget::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  // Whatever the painter leaves uncovered takes the parent's colour, so the widget looks
  // transparent there.
  dc.SetBackground(wxBrush(GetParent()->GetBackgroundColour()));
  dc.Clear();
  if (paint_) paint_(dc, GetClientSize());
}

void PaintPicture(wxDC& dc, wxSize size, const Control& control, const Image& image, bool as_button) {
  wxBitmap bitmap = LoadImage(image);
  if (bitmap.IsOk()) {
    // Pictures are drawn at their own size from the top left corner, as a
    // picture box without stretching does; centred pictures sit in the middle.
    int x = control.HasStyle(style::kCenter) ? (size.x - bitmap.GetWidth()) / 2 : 0;
    // A picture larger than the control gets a negative offset and loses equal parts on both
    // sides: 100 pixels high in 60 starts at -20.
    int y = control.HasStyle(style::kCenter) ? (size.y - bitmap.GetHeight()) / 2 : 0;
    // Only buttons grey their picture when disabled; a plain picture keeps its colours.
    if (!control.Enabled() && as_button) {
      dc.DrawBitmap(bitmap.ConvertToDisabled(), x, y, true);
    } else {
      dc.DrawBitmap(bitmap, x, y, true);
    }
    return;
  }
  // No picture to show: a plain face with the control's name, so that a
  // person looking at the window still sees what sits there.
  dc.SetBrush(wxBrush(as_button ? kFace : wxColour(236, 233, 216)));
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.DrawRectangle(0, 0, size.x, size.y);
  DrawEdge(dc, size, as_button);
  wxString label = wxString::FromUTF8(!control.Text().empty() ? control.Text() : control.Name());
  dc.SetFont(wxFontInfo(8).FaceName("Liberation Sans"));
  dc.SetTextForeground(control.Enabled() ? *wxBLACK : kShadow);
  wxSize extent = dc.GetTextExtent(label);
  // Keeps a long name off the edge, which is up to two pixels thick.
  dc.SetClippingRegion(2, 2, size.x - 4, size.y - 4);
  dc.DrawText(label, (size.x - extent.x) / 2, (size.y - extent.y) / 2);
  dc.DestroyClippingRegion();
}

void PaintLine(wxDC& dc, wxSize size, const Line& line, wxPoint from, wxPoint to) {
  wxColour colour = ToWx(line.ForeColor(), *wxBLACK);
  // Horizontal and vertical rules fill their thickness exactly; slanted
  // lines are drawn with a pen of that width.
  if (from.y == to.y || from.x == to.x) {
    dc.SetBrush(wxBrush(colour));
    dc.SetPen(*wxTRANSPARENT_PEN);
    if (from.y == to.y) {
      // Both end points belong to the rule, hence the +1: from 3 to 10 is 8 pixels. The thickness
      // is the widget's height, not BorderWidth.
      dc.DrawRectangle(std::min(from.x, to.x), 0, std::abs(to.x - from.x) + 1, size.y);
    } else {
      dc.DrawRectangle(0, std::min(from.y, to.y), size.x, std::abs(to.y - from.y) + 1);
    }
    return;
  }
  dc.SetPen(wxPen(colour, line.BorderWidth()));
  dc.DrawLine(from, to);
}

void PaintAnimation(wxDC& dc, wxSize size, const Animation& animation, int frame) {
  // A clip that loads is shown as a still picture; `frame` matters only for the drawn motion
  // below.
  wxBitmap bitmap = LoadImage(animation.Clip());
  if (bitmap.IsOk()) {
    dc.DrawBitmap(bitmap, 0, 0, true);
    return;
  }
  // The clips are resources of the old programs; a copying motion stands in
  // for them: a page moving from one folder to the other while playing.
  const int folder_w = std::max(8, size.x / 5), folder_h = std::max(6, size.y / 2);
  const int y = (size.y - folder_h) / 2;
  dc.SetPen(wxPen(wxColour(128, 96, 0)));
  dc.SetBrush(wxBrush(wxColour(255, 220, 96)));
  dc.DrawRectangle(2, y, folder_w, folder_h);
  dc.DrawRectangle(size.x - folder_w - 2, y, folder_w, folder_h);
  // A stopped animation without a clip shows just the folders; a stopped one whose clip can't be
  // loaded also shows the page, halfway across.
  if (!animation.Playing() && animation.Clip().Empty()) return;
  const int travel = std::max(1, size.x - 2 * folder_w - 12);
  const int step = animation.Playing() ? frame % 16 : 8;
  // The page crosses in 16 steps along an arc. In a 200 by 60 widget, folders are 40 by 30 and
  // travel is 108: step 0 puts the page at (44, 15), step 8 at its highest point, (98, 5).
  const int page_x = 4 + folder_w + travel * step / 16;
  const int page_y = y - folder_h / 3 + std::abs(8 - step) * folder_h / 24;
  dc.SetPen(wxPen(*wxBLACK));
  dc.SetBrush(*wxWHITE_BRUSH);
  dc.DrawRectangle(page_x, page_y, std::max(6, folder_w / 2), std::max(8, folder_h * 2 / 3));
}

void PaintSite(wxDC& dc, wxSize size, const ActiveXSite& site) {
  Pixels surface;
  site.Paint(surface);
  wxBitmap bitmap = FromPixels(surface);
  // A site that leaves the surface without a size gets a white box with a grey border.
  if (bitmap.IsOk()) {
    dc.DrawBitmap(bitmap, 0, 0);
    return;
  }
  dc.SetBrush(*wxWHITE_BRUSH);
  dc.SetPen(wxPen(kShadow));
  dc.DrawRectangle(0, 0, size.x, size.y);
}

void PaintLabel(wxDC& dc, wxSize size, const Label& label, const wxFont& font) {
  // With the default colour nothing is filled, so the background already on the context shows
  // through.
  if (label.BackColor() != kDefaultColor) {
    dc.SetBrush(wxBrush(ToWx(label.BackColor(), *wxWHITE)));
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(0, 0, size.x, size.y);
  }
  int x = 0;
  wxBitmap bitmap = LoadImage(label.Picture());
  if (bitmap.IsOk()) {
    dc.DrawBitmap(bitmap, 0, 0, true);
    x = bitmap.GetWidth();
  }
  dc.SetFont(font);
  dc.SetTextForeground(ToWx(label.ForeColor(), *wxBLACK));
  // The text starts right of the picture and can't run over it; the max keeps the width from going
  // negative when the picture is wider than the label.
  dc.SetClippingRegion(x, 0, std::max(0, size.x - x), size.y);
  dc.DrawText(wxString::FromUTF8(label.Text()), x, 0);
  dc.DestroyClippingRegion();
}

// The result has exactly the size asked for, whatever the source. Scaling ignores proportions: a
// 32 by 16 picture asked for at 16 by 16 is squeezed sideways.
wxBitmap ListIcon(const Image& image, int width, int height) {
  wxBitmap bitmap = LoadImage(image);
  if (bitmap.IsOk() && bitmap.GetWidth() == width && bitmap.GetHeight() == height) return bitmap;
  if (bitmap.IsOk()) return wxBitmap(bitmap.ConvertToImage().Rescale(width, height, wxIMAGE_QUALITY_HIGH));
  wxBitmap placeholder(width, height);
  wxMemoryDC dc(placeholder);
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  dc.SetPen(wxPen(wxColour(64, 64, 128)));
  dc.SetBrush(wxBrush(wxColour(160, 176, 224)));
  dc.DrawRectangle(2, 2, width - 4, height - 4);
  // The bitmap must leave the memory context before it is returned, since a bitmap still selected
  // into one can't be used reliably elsewhere.
  dc.SelectObject(wxNullBitmap);
  return placeholder;
}

}  // namespace platform::ui::wx
