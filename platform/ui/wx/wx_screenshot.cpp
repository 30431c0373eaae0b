// Pictures of shown windows for people to look at. The window is drawn by
// GTK into an image of its own (so other windows on the display, such as
// those of tests running beside it, never show through), and framed with a
// classic caption bar: the test display runs no window manager, so there is
// no real frame to take.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include <wx/wx.h>

#include <cairo.h>
#include <gtk/gtk.h>

#include "platform/ui/real_windows.h"
#include "platform/ui/sheet.h"
#include "wx_backend.h"
#include "wx_message_box.h"

namespace platform::ui {

namespace {

constexpr int kBorder = 3;
constexpr int kCaption = 20;

struct Rgb {
  double r, g, b;
};
constexpr Rgb kCaptionStart{10 / 255.0, 36 / 255.0, 106 / 255.0};
constexpr Rgb kCaptionEnd{166 / 255.0, 202 / 255.0, 240 / 255.0};
constexpr Rgb kFace{212 / 255.0, 208 / 255.0, 200 / 255.0};

void Fill(cairo_t* cr, Rgb c, double x, double y, double w, double h) {
  cairo_set_source_rgb(cr, c.r, c.g, c.b);
  cairo_rectangle(cr, x, y, w, h);
  cairo_fill(cr);
}

// One caption button: a raised face with its glyph.
void CaptionButton(cairo_t* cr, double x, double y, char glyph) {
  const double w = 16, h = 14;
  Fill(cr, {1, 1, 1}, x, y, w, h);
  Fill(cr, {64 / 255.0, 64 / 255.0, 64 / 255.0}, x + 1, y + 1, w - 1, h - 1);
  Fill(cr, {128 / 255.0, 128 / 255.0, 128 / 255.0}, x + 1, y + 1, w - 2, h - 2);
  Fill(cr, kFace, x + 1, y + 1, w - 3, h - 3);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_line_width(cr, 1.6);
  switch (glyph) {
    case 'x':
      cairo_move_to(cr, x + 4.5, y + 3.5);
      cairo_line_to(cr, x + 10.5, y + 9.5);
      cairo_move_to(cr, x + 10.5, y + 3.5);
      cairo_line_to(cr, x + 4.5, y + 9.5);
      cairo_stroke(cr);
      break;
    case 'o':
      cairo_set_line_width(cr, 1);
      cairo_rectangle(cr, x + 3.5, y + 2.5, 8, 7);
      cairo_stroke(cr);
      Fill(cr, {0, 0, 0}, x + 3, y + 2, 9, 2);
      break;
    case '_': Fill(cr, {0, 0, 0}, x + 4, y + 9, 6, 2); break;
    default: break;
  }
}

// A window drawn for real shows text, edges and pictures: many colours. A
// picture with a few colours only is a window that was not drawn (blank,
// black, one flat face) and is no picture of it.
constexpr std::size_t kMinColours = 8;

bool DrawnWithManyColours(cairo_surface_t* surface, int x0, int y0, int w, int h) {
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  std::set<std::uint32_t> colours;
  for (int y = y0; y < y0 + h; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = x0; x < x0 + w; ++x) {
      colours.insert(row[x] & 0xFFFFFFu);
      if (colours.size() >= kMinColours) return true;
    }
  }
  return false;
}

bool Frame(GtkWidget* widget, const std::string& caption, bool minimize, bool maximize, bool close,
           const std::string& path) {
  if (!widget || !gtk_widget_get_visible(widget)) return false;
  // Let pending layout and drawing happen first.
  for (int i = 0; i < 50 && gtk_events_pending(); ++i) gtk_main_iteration_do(FALSE);
  // On a busy machine the window can still be waiting for its layout pass,
  // and GTK refuses to draw it until then: lay it out now (for a window
  // already laid out this keeps every size as it is).
  if (GTK_IS_CONTAINER(widget)) gtk_container_check_resize(GTK_CONTAINER(widget));
  const int w = gtk_widget_get_allocated_width(widget);
  const int h = gtk_widget_get_allocated_height(widget);
  if (w <= 1 || h <= 1) return false;
  const int total_w = w + 2 * kBorder, total_h = h + 2 * kBorder + kCaption;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, total_w, total_h);
  cairo_t* cr = cairo_create(surface);
  // The raised window edge.
  Fill(cr, kFace, 0, 0, total_w, total_h);
  Fill(cr, {1, 1, 1}, 1, 1, total_w - 2, 1);
  Fill(cr, {1, 1, 1}, 1, 1, 1, total_h - 2);
  Fill(cr, {64 / 255.0, 64 / 255.0, 64 / 255.0}, 0, total_h - 1, total_w, 1);
  Fill(cr, {64 / 255.0, 64 / 255.0, 64 / 255.0}, total_w - 1, 0, 1, total_h);
  Fill(cr, {128 / 255.0, 128 / 255.0, 128 / 255.0}, 1, total_h - 2, total_w - 2, 1);
  Fill(cr, {128 / 255.0, 128 / 255.0, 128 / 255.0}, total_w - 2, 1, 1, total_h - 2);
  // The active caption: a gradient with the title in white bold.
  cairo_pattern_t* gradient = cairo_pattern_create_linear(kBorder, 0, total_w - kBorder, 0);
  cairo_pattern_add_color_stop_rgb(gradient, 0, kCaptionStart.r, kCaptionStart.g, kCaptionStart.b);
  cairo_pattern_add_color_stop_rgb(gradient, 1, kCaptionEnd.r, kCaptionEnd.g, kCaptionEnd.b);
  cairo_set_source(cr, gradient);
  cairo_rectangle(cr, kBorder, kBorder, w, kCaption - 1);
  cairo_fill(cr);
  cairo_pattern_destroy(gradient);
  int buttons_left = kBorder + w - 2;
  if (close) CaptionButton(cr, buttons_left -= 16, kBorder + 2, 'x');
  if (maximize || minimize) {
    buttons_left -= 2;
    CaptionButton(cr, buttons_left -= 16, kBorder + 2, maximize ? 'o' : ' ');
    CaptionButton(cr, buttons_left -= 16, kBorder + 2, minimize ? '_' : ' ');
  }
  cairo_save(cr);
  cairo_rectangle(cr, kBorder + 4, kBorder, buttons_left - kBorder - 8, kCaption);
  cairo_clip(cr);
  cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, 11.5);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_move_to(cr, kBorder + 5, kBorder + 14);
  cairo_show_text(cr, caption.c_str());
  cairo_restore(cr);
  // The window itself, drawn by GTK.
  cairo_save(cr);
  cairo_translate(cr, kBorder, kBorder + kCaption);
  gtk_widget_draw(widget, cr);
  cairo_restore(cr);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  bool ok = false;
  std::error_code ignored;
  if (!DrawnWithManyColours(surface, kBorder, kBorder + kCaption, w, h)) {
    // No stale picture of an earlier run stays to be taken for this one.
    std::filesystem::remove(path, ignored);
    std::fprintf(stderr, "picture of \"%s\" not written: the window shows fewer than %zu colours\n", caption.c_str(),
                 kMinColours);
  } else {
    ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
  }
  cairo_surface_destroy(surface);
  return ok;
}

}  // namespace

bool SaveWindowPicture(const Window& window, const std::string& host_path) {
  wxTopLevelWindow* top = wx::TopLevelOf(window);
  if (!top || !top->IsShown()) return false;
  const Window* framed = &window;
  if (auto* page = dynamic_cast<const Page*>(&window); page && page->Sheet()) framed = page->Sheet();
  const WindowSpec& spec = framed->Spec();
  std::string caption(top->GetTitle().utf8_str());
  return Frame(top->m_widget, caption, spec.minimizeBox, spec.maximizeBox, spec.closeBox, host_path);
}

bool SaveDialogPicture(const std::string& host_path) {
  // A message box of ours, the newest one shown.
  wx::MessageBoxDialog* box = nullptr;
  for (wxWindow* w : wxTopLevelWindows)
    if (auto* b = dynamic_cast<wx::MessageBoxDialog*>(w); b && b->IsShown()) box = b;
  if (box) {
    return Frame(box->m_widget, std::string(box->GetTitle().utf8_str()), false, false,
                 (box->GetWindowStyleFlag() & wxCLOSE_BOX) != 0, host_path);
  }
  GList* windows = gtk_window_list_toplevels();
  GtkWidget* found = nullptr;
  for (GList* it = windows; it; it = it->next) {
    GtkWidget* candidate = GTK_WIDGET(it->data);
    if (GTK_IS_DIALOG(candidate) && gtk_widget_get_visible(candidate)) found = candidate;
  }
  g_list_free(windows);
  if (!found) return false;
  const gchar* title = gtk_window_get_title(GTK_WINDOW(found));
  return Frame(found, title ? title : "", false, false, true, host_path);
}

}  // namespace platform::ui
