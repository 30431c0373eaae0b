/*
 * Sends keys and pointer actions to the X server through XTest, and reads back focus, window
 * placement and screen colour. All of it goes over GTK's own X connection, fetched afresh on each
 * call, so nothing here opens or closes a display. PressKey and TypeText turn text into key
 * symbols and share Press for the actual events. Input is flushed but not waited for, so a caller
 * that needs its effects calls Sync and then lets the toolkit dispatch events.
 */
#include "x_input.h"

#include <string>
#include <vector>

#include <wx/toplevel.h>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace platform::ui::wx::testing {

namespace {

// Null when GTK has no display open or runs on another backend such as Wayland, where the X macros
// would not apply.
Display* XDisplay() {
  GdkDisplay* display = gdk_display_get_default();
  return display && GDK_IS_X11_DISPLAY(display) ? GDK_DISPLAY_XDISPLAY(display) : nullptr;
}

bool HasXTest(Display* d) {
  int event = 0, error = 0, major = 0, minor = 0;
  return d && XTestQueryExtension(d, &event, &error, &major, &minor);
}

// One key with the modifiers; a symbol that needs Shift on this keyboard gets it.
bool Press(Display* d, const std::vector<KeySym>& modifiers, KeySym key) {
  // A symbol on no key gives code 0; returning before any modifier goes down leaves nothing held.
  KeyCode code = XKeysymToKeycode(d, key);
  if (code == 0) return false;
  std::vector<KeyCode> held;
  for (KeySym m : modifiers) held.push_back(XKeysymToKeycode(d, m));
  // Level 0 is the plain key and level 1 the shifted one. On a US layout 'A' shares a key with
  // 'a', so it matches only level 1 and Shift is added.
  if (XkbKeycodeToKeysym(d, code, 0, 0) != key && XkbKeycodeToKeysym(d, code, 0, 1) == key)
    held.push_back(XKeysymToKeycode(d, XK_Shift_L));
  for (KeyCode m : held) XTestFakeKeyEvent(d, m, True, CurrentTime);
  XTestFakeKeyEvent(d, code, True, CurrentTime);
  XTestFakeKeyEvent(d, code, False, CurrentTime);
  // Released last to first; a modifier left down would change all later input.
  for (auto it = held.rbegin(); it != held.rend(); ++it) XTestFakeKeyEvent(d, *it, False, CurrentTime);
  XFlush(d);
  return true;
}

}  // namespace

bool PressKey(std::string_view modifiers, std::string_view key) {
  Display* d = XDisplay();
  if (!HasXTest(d)) return false;
  std::vector<KeySym> held;
  std::string mods(modifiers);
  std::size_t start = 0;
  // "ctrl+shift" yields "ctrl" from 0 to 4, then "shift" from 5 to the end. Unknown names are
  // ignored.
  while (start < mods.size()) {
    std::size_t end = mods.find('+', start);
    std::string m = mods.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (m == "ctrl") held.push_back(XK_Control_L);
    if (m == "alt") held.push_back(XK_Alt_L);
    if (m == "shift") held.push_back(XK_Shift_L);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  KeySym sym = XStringToKeysym(std::string(key).c_str());
  if (sym == NoSymbol) return false;
  return Press(d, held, sym);
}

bool TypeText(std::string_view text) {
  Display* d = XDisplay();
  if (!HasXTest(d)) return false;
  for (char ch : text) {
    // The unsigned cast keeps bytes above 127 from turning into huge symbols through sign
    // extension.
    KeySym sym = static_cast<unsigned char>(ch);  // Latin-1 key symbols are their codes
    if (ch == ' ') sym = XK_space;
    if (!Press(d, {}, sym)) return false;
  }
  return true;
}

bool MovePointer(int x, int y) {
  Display* d = XDisplay();
  if (!HasXTest(d)) return false;
  XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
  XFlush(d);
  return true;
}

bool ClickPointer(int clicks) {
  Display* d = XDisplay();
  if (!HasXTest(d)) return false;
  for (int i = 0; i < clicks; ++i) {
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
  }
  XFlush(d);
  return true;
}

unsigned long FocusedXWindow() {
  Display* d = XDisplay();
  if (!d) return 0;
  ::Window focus = 0;
  int revert = 0;
  XGetInputFocus(d, &focus, &revert);
  return focus;
}

bool HasKeyboard(wxTopLevelWindow* top) {
  if (!top || !top->m_widget) return false;
  GdkWindow* window = gtk_widget_get_window(top->m_widget);
  // The server can move the focus before GTK has handled the event, so both must agree.
  return window && GDK_IS_X11_WINDOW(window) && FocusedXWindow() == GDK_WINDOW_XID(window) &&
         gtk_window_has_toplevel_focus(GTK_WINDOW(top->m_widget));
}

void Sync() {
  // False keeps queued events; True would discard them.
  if (Display* d = XDisplay()) XSync(d, False);
}

ScreenPlacement PlacementOf(wxTopLevelWindow* top) {
  ScreenPlacement p;
  Display* d = XDisplay();
  if (!d || !top || !top->m_widget) return p;
  GdkWindow* window = gtk_widget_get_window(top->m_widget);
  if (!window || !GDK_IS_X11_WINDOW(window)) return p;
  const ::Window xid = GDK_WINDOW_XID(window);
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(d, xid, &attributes)) return p;
  ::Window child = 0;
  // Translated from the window's own origin, because the attributes' position is relative to a
  // parent that may be the frame.
  XTranslateCoordinates(d, xid, DefaultRootWindow(d), 0, 0, &p.x, &p.y, &child);
  p.width = attributes.width;
  p.height = attributes.height;
  p.frame_x = p.x;
  p.frame_y = p.y;
  p.frame_width = p.width;
  p.frame_height = p.height;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(d, xid, XInternAtom(d, "_NET_FRAME_EXTENTS", False), 0, 4, False, XA_CARDINAL, &type, &format,
                         &count, &after, &data) == Success &&
      type == XA_CARDINAL && format == 32 && count == 4) {
    // Xlib returns format 32 items as C longs, even where long is 64 bits. A 400x300 client at
    // (100, 200) with extents 1, 1, 30, 1 gives a 402x331 frame at (99, 170).
    const long* extents = reinterpret_cast<const long*>(data);  // left, right, top, bottom
    p.framed = true;
    p.frame_x = p.x - static_cast<int>(extents[0]);
    p.frame_y = p.y - static_cast<int>(extents[2]);
    p.frame_width = p.width + static_cast<int>(extents[0] + extents[1]);
    p.frame_height = p.height + static_cast<int>(extents[2] + extents[3]);
  }
  if (data) XFree(data);
  return p;
}

long ScreenColour(int x, int y) {
  Display* d = XDisplay();
  if (!d) return -1;
  XImage* image = XGetImage(d, DefaultRootWindow(d), x, y, 1, 1, AllPlanes, ZPixmap);
  if (!image) return -1;
  const unsigned long pixel = XGetPixel(image, 0, 0);
  XDestroyImage(image);
  // A true-colour screen (Xvfb's 24 bits) holds the colour in the pixel itself.
  return static_cast<long>(pixel & 0xFFFFFF);
}

}  // namespace platform::ui::wx::testing
