/*
 * Goes past wx to the GTK widget and GDK window behind a top-level window, to ask for and set what
 * the window manager controls. Most of it needs a realised window: SetFrameFunctions realises it
 * itself, while the two position queries answer empty until that has happened. Positions are in
 * screen coordinates.
 */
#include "wx_desktop.h"

#include <wx/toplevel.h>
#include <wx/window.h>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

namespace platform::ui::wx {

bool WindowManagerMaximizes() {
  GdkScreen* screen = gdk_screen_get_default();
  if (!screen || !GDK_IS_X11_SCREEN(screen)) return true;  // other desktops always have one
  // The vertical hint alone is asked for and stands for maximising in both directions.
  return gdk_x11_screen_supports_net_wm_hint(screen, gdk_atom_intern_static_string("_NET_WM_STATE_MAXIMIZED_VERT"));
}

void PresentWindow(wxTopLevelWindow* top) {
  if (!top || !top->IsShown() || !top->m_widget) return;
  top->Raise();
  // With a window manager this asks it to activate the window; without one
  // GDK sets the X input focus itself.
  GtkWindow* window = GTK_WINDOW(top->m_widget);
  guint32 time = gtk_get_current_event_time();
  GdkWindow* gdk = gtk_widget_get_window(top->m_widget);
  // Outside an event there is no event time, and a window manager may refuse to activate a window
  // without a real one. The server's clock supplies it, at the cost of a round trip.
  if (gdk && GDK_IS_X11_WINDOW(gdk) && time == GDK_CURRENT_TIME) time = gdk_x11_get_server_time(gdk);
  gtk_window_present_with_time(window, time);
}

void SetFrameFunctions(wxTopLevelWindow* top, FrameFunctions f) {
  if (!top || !top->m_widget) return;
  // Functions and decorations are set on the GDK window, which exists only once the widget is
  // realised; this lets a caller set them before the window is shown.
  gtk_widget_realize(top->m_widget);
  GdkWindow* gdk = gtk_widget_get_window(top->m_widget);
  if (!gdk) return;
  // The flags are built up from single bits because GDK's "all" flag turns the other bits into
  // exclusions.
  int functions = GDK_FUNC_MOVE;
  int decorations = GDK_DECOR_BORDER | GDK_DECOR_TITLE | GDK_DECOR_MENU;
  if (f.minimize) {
    functions |= GDK_FUNC_MINIMIZE;
    decorations |= GDK_DECOR_MINIMIZE;
  }
  if (f.maximize) {
    functions |= GDK_FUNC_MAXIMIZE;
    decorations |= GDK_DECOR_MAXIMIZE;
  }
  if (f.resize) {
    functions |= GDK_FUNC_RESIZE;
    decorations |= GDK_DECOR_RESIZEH;
  }
  if (f.close) functions |= GDK_FUNC_CLOSE;
  gdk_window_set_functions(gdk, static_cast<GdkWMFunction>(functions));
  gdk_window_set_decorations(gdk, static_cast<GdkWMDecoration>(decorations));
}

std::optional<wxPoint> ScreenOriginOf(wxWindow* widget) {
  wxWindow* top = widget ? wxGetTopLevelParent(widget) : nullptr;
  if (!top || !top->m_widget || !gtk_widget_get_realized(top->m_widget)) return std::nullopt;
  // A widget with a separate client area is measured there, not at its outer widget with borders
  // and scrollbars.
  GtkWidget* inner = widget->m_wxwindow ? widget->m_wxwindow : widget->m_widget;
  int dx = 0, dy = 0;
  if (inner != top->m_widget && !gtk_widget_translate_coordinates(inner, top->m_widget, 0, 0, &dx, &dy))
    return std::nullopt;
  int x = 0, y = 0;
  gdk_window_get_origin(gtk_widget_get_window(top->m_widget), &x, &y);
  // A window at (100, 80) with the widget 10 right and 30 down in it gives (110, 110).
  return wxPoint(x + dx, y + dy);
}

std::optional<wxRect> FrameRectOf(wxTopLevelWindow* top) {
  if (!top || !top->m_widget || !gtk_widget_get_realized(top->m_widget)) return std::nullopt;
  GdkWindow* gdk = gtk_widget_get_window(top->m_widget);
  GdkRectangle frame{};
  gdk_window_get_frame_extents(gdk, &frame);
  // Without a frame the extents are the window's own.
  if (frame.width <= gdk_window_get_width(gdk) && frame.height <= gdk_window_get_height(gdk)) return std::nullopt;
  // A 400x300 window with extents of 402x330 gets here; extents of 400x300 gave the empty answer
  // above.
  return wxRect(frame.x, frame.y, frame.width, frame.height);
}

void MoveFrameTo(wxTopLevelWindow* top, wxPoint corner) {
  // Under GTK's default gravity the position means the frame's corner, so it matches the corner
  // FrameRectOf reports.
  if (top && top->m_widget) gtk_window_move(GTK_WINDOW(top->m_widget), corner.x, corner.y);
}

}  // namespace platform::ui::wx
