#include "wx_desktop.h"

#include <wx/toplevel.h>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

namespace platform::ui::wx {

bool WindowManagerMaximizes() {
  GdkScreen* screen = gdk_screen_get_default();
  if (!screen || !GDK_IS_X11_SCREEN(screen)) return true;  // other desktops always have one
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
  if (gdk && GDK_IS_X11_WINDOW(gdk) && time == GDK_CURRENT_TIME) time = gdk_x11_get_server_time(gdk);
  gtk_window_present_with_time(window, time);
}

void SetFrameFunctions(wxTopLevelWindow* top, FrameFunctions f) {
  if (!top || !top->m_widget) return;
  gtk_widget_realize(top->m_widget);
  GdkWindow* gdk = gtk_widget_get_window(top->m_widget);
  if (!gdk) return;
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

}  // namespace platform::ui::wx
