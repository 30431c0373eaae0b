#include "wx_window_view.h"

#include <algorithm>
#include <utility>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/gauge.h>
#include <wx/imaglist.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/radiobut.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/wx.h>

#include <gtk/gtk.h>

#include "platform/ui/browser.h"
#include "platform/ui/listview.h"
#include "wx_backend.h"
#include "wx_desktop.h"
#include "wx_lists.h"
#include "wx_pictures.h"
#include "wx_web_browser.h"

namespace platform::ui::wx {

namespace {

// The hidden first member of a native option-button group, which is on while
// none of the group's own buttons is.
const char* const kNoneChosen = "none chosen";

wxRadioButton* NoneChosenOf(wxRadioButton* button) {
  const wxWindowList& siblings = button->GetParent()->GetChildren();
  for (auto node = siblings.Find(button); node; node = node->GetPrevious()) {
    auto* r = dynamic_cast<wxRadioButton*>(node->GetData());
    if (r && r->GetName() == kNoneChosen) return r;
  }
  return nullptr;
}

std::string Utf8(const wxString& s) { return std::string(s.utf8_str()); }
wxString Wx(const std::string& s) { return wxString::FromUTF8(s); }

Ref RefOf(const Control& c) {
  if (!c.Name().empty()) return c.Index() >= 0 ? Ref(c.Name(), c.Index()) : Ref(c.Name());
  return Ref(c.Id());
}

// Buttons a handler pressed on a sheet act once the input that ran the
// handler is done, whichever control took it.
void RunPresses(Window* win) {
  if (auto* page = dynamic_cast<Page*>(win); page && page->Sheet()) {
    page->Sheet()->RunPendingPresses();
  } else if (auto* sheet = dynamic_cast<PropertySheet*>(win)) {
    sheet->RunPendingPresses();
  }
}

// Statics of dialogs report the mouse only when they ask to; a form's
// labels and pictures always do.
bool Notifies(const Control& c) { return c.Parent().FormsEvents() || c.HasStyle(style::kNotify); }

// The classic sheet buttons, in dialog units.
constexpr int kButtonWidth = 50;
constexpr int kButtonHeight = 14;
constexpr int kMargin = 7;
constexpr int kButtonGap = 4;

// Key codes of the old system from wx's.
int VirtualKey(int wx_key) {
  if (wx_key >= 'A' && wx_key <= 'Z') return wx_key;
  if (wx_key >= 'a' && wx_key <= 'z') return wx_key - 'a' + 'A';
  if (wx_key >= '0' && wx_key <= '9') return wx_key;
  if (wx_key >= WXK_F1 && wx_key <= WXK_F12) return VK_F1 + (wx_key - WXK_F1);
  switch (wx_key) {
    case WXK_BACK: return VK_BACK;
    case WXK_TAB: return VK_TAB;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER: return VK_RETURN;
    case WXK_ESCAPE: return VK_ESCAPE;
    case WXK_SPACE: return VK_SPACE;
    case WXK_PAGEUP: return VK_PRIOR;
    case WXK_PAGEDOWN: return VK_NEXT;
    case WXK_END: return VK_END;
    case WXK_HOME: return VK_HOME;
    case WXK_LEFT: return VK_LEFT;
    case WXK_UP: return VK_UP;
    case WXK_RIGHT: return VK_RIGHT;
    case WXK_DOWN: return VK_DOWN;
    case WXK_INSERT: return VK_INSERT;
    case WXK_DELETE: return VK_DELETE;
    default: return 0;
  }
}

int ShiftState(const wxKeyboardState& k) {
  return (k.ShiftDown() ? kShiftMask : 0) | (k.RawControlDown() ? kCtrlMask : 0) | (k.AltDown() ? kAltMask : 0);
}

// GDK's key for an accelerator of the old table, for the hint a menu shows.
guint GdkKeyOf(int vk) {
  if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return static_cast<guint>(vk);
  if (vk >= VK_F1 && vk <= VK_F1 + 11) return GDK_KEY_F1 + static_cast<guint>(vk - VK_F1);
  switch (vk) {
    case VK_DELETE: return GDK_KEY_Delete;
    case VK_INSERT: return GDK_KEY_Insert;
    case VK_RETURN: return GDK_KEY_Return;
    case VK_ESCAPE: return GDK_KEY_Escape;
    case VK_BACK: return GDK_KEY_BackSpace;
    case VK_SPACE: return GDK_KEY_space;
    default: return 0;
  }
}

std::string MenuSignature(const Menu& menu) {
  std::string s;
  for (const auto& item : menu.items) {
    s += std::to_string(item.id) + (item.separator ? "-" : "") +
         (item.radio     ? "r"
          : item.checked ? "c"
                         : "") +
         (item.isDefault ? "d" : "") + item.text + "\x1f";
    if (item.popup) s += "[" + MenuSignature(*item.popup) + "]";
  }
  return s;
}

// The menu label without the key hint; the hint is shown by GTK but not
// registered, so that keys reach the window's own accelerator table.
wxString MenuLabel(const std::string& text) {
  auto tab = text.find('\t');
  return Wx(tab == std::string::npos ? text : text.substr(0, tab));
}

void DecorateMenuItem(wxMenuItem* wx_item, const MenuItem& item) {
  GtkWidget* widget = wx_item->GetMenuItem();
  if (!widget) return;
  GtkWidget* child = gtk_bin_get_child(GTK_BIN(widget));
  if (!child || !GTK_IS_LABEL(child)) return;
  if (GTK_IS_ACCEL_LABEL(child)) {
    if (auto accel = AcceleratorFromMenuText(item.text, item.id)) {
      guint key = GdkKeyOf(accel->key);
      int mods = (accel->shift & kShiftMask ? GDK_SHIFT_MASK : 0) | (accel->shift & kCtrlMask ? GDK_CONTROL_MASK : 0) |
                 (accel->shift & kAltMask ? GDK_MOD1_MASK : 0);
      if (key) gtk_accel_label_set_accel(GTK_ACCEL_LABEL(child), key, static_cast<GdkModifierType>(mods));
    }
  }
  if (item.isDefault) {
    // The default item of a popup is drawn bold.
    const gchar* label = gtk_label_get_label(GTK_LABEL(child));
    gchar* escaped = g_markup_escape_text(label ? label : "", -1);
    std::string markup = std::string("<b>") + escaped + "</b>";
    g_free(escaped);
    gtk_label_set_markup_with_mnemonic(GTK_LABEL(child), markup.c_str());
  }
}

}  // namespace

struct WindowView::ControlView {
  Control* model = nullptr;
  wxWindow* widget = nullptr;
  std::unique_ptr<WebBrowserView> browser;
  std::unique_ptr<BrowserEngine> engine;
  std::unique_ptr<wxTimer> timer;
  std::unique_ptr<wxImageList> images;
  std::uint64_t timer_generation = 0;
  int frame = 0;
  // Set while the backend writes the widget, so that its own change events
  // are not taken for the user's input.
  bool syncing = false;
  // Set while a new widget takes the model's whole state.
  bool full_sync = false;
  // A closed drop-down's height; measured once, since measuring looks at
  // every entry of the list.
  int closed_height = 0;
  // False once the control is gone (its widget goes a little later).
  std::shared_ptr<bool> live = std::make_shared<bool>(true);
  // An edit's caret is at the end of the model's text, nothing selected, as
  // the latest key went down.
  bool typing_at_end = false;
  // Line ends relative to the widget.
  wxPoint line_from, line_to;
};

namespace {

// Passes the control's operations on to the WebKit view.
class WebKitEngine final : public BrowserEngine {
 public:
  explicit WebKitEngine(WebBrowserView& view) : view_(view) {}
  void Navigate(const std::string& url) override { view_.Navigate(url); }
  void GoBack() override { view_.GoBack(); }
  void GoForward() override { view_.GoForward(); }
  void Stop() override { view_.Stop(); }
  void Refresh() override { view_.Refresh(); }
  std::string Print(bool prompt) override { return view_.Print(prompt); }

 private:
  WebBrowserView& view_;
};

}  // namespace

namespace {
std::vector<WindowView*>& Views() {
  static std::vector<WindowView*> views;
  return views;
}
}  // namespace

WindowView::WindowView(WxBackend& backend, Window& window)
    : backend_(backend), window_(window), alive_(std::make_shared<bool>(true)) {
  bool form = window.Kind() == WindowKind::Form;
  scale_ = MeasureScale(MakeFont({}, window.Spec().font, form));
  Views().push_back(this);
}

WindowView::~WindowView() {
  *alive_ = false;
  auto& views = Views();
  views.erase(std::remove(views.begin(), views.end(), this), views.end());
}

std::vector<WindowView*> WindowView::Shown() {
  std::vector<WindowView*> out;
  for (WindowView* v : Views())
    if (v->Alive() && v->frame_ && v->window_.Kind() != WindowKind::Page) out.push_back(v);
  return out;
}

wxTopLevelWindow* WindowView::Top() const {
  if (frame_) return frame_;
  return page_parent_ ? dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(page_parent_)) : nullptr;
}

Rect WindowView::PixelsOf(const Control& control) const {
  if (control.Kind() == ControlKind::Line) {
    const auto& line = static_cast<const Line&>(control);
    Units u = window_.GetUnits();
    int x1 = scale_.X(line.X1(), u), y1 = scale_.Y(line.Y1(), u);
    int x2 = scale_.X(line.X2(), u), y2 = scale_.Y(line.Y2(), u);
    int w = std::max(1, line.BorderWidth());
    int left = std::min(x1, x2), top = std::min(y1, y2);
    return {left, top, std::abs(x2 - x1) + w, std::abs(y2 - y1) + w};
  }
  return scale_.ToPixels(control.Geometry(), window_.GetUnits());
}

void WindowView::Build() {
  building_ = true;
  if (window_.Kind() == WindowKind::Page) {
    if (!page_parent_) {
      // A page whose sheet is not shown: it still gets widgets, in a hidden frame.
      frame_ = new ModelFrame(nullptr, wxID_ANY, Wx(window_.Caption()));
      page_parent_ = new wxPanel(frame_);
    }
    client_ = page_parent_;
  } else {
    BuildTop();
  }
  client_->SetFont(MakeFont({}, window_.Spec().font, window_.Kind() == WindowKind::Form));
  for (const auto& type : {wxEVT_MOTION, wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_LEAVE_WINDOW})
    client_->Bind(type, [this, alive = alive_](wxMouseEvent& e) {
      // The panel of a page, or a frame that goes later, may outlive this view.
      if (*alive) {
        OnClientMouse(e);
      } else {
        e.Skip();
      }
    });
  if (window_.BackColor() != kDefaultColor) client_->SetBackgroundColour(ToWx(window_.BackColor(), wxNullColour));
  for (Control* c : window_.Controls()) CreateControl(*c);
  if (auto* sheet = dynamic_cast<PropertySheet*>(&window_)) {
    (void)sheet;
    BuildSheet();
  }
  RebuildMenu();
  building_ = false;
}

void WindowView::BuildTop() {
  const WindowSpec& spec = window_.Spec();
  long style = wxCAPTION | wxCLIP_CHILDREN;
  if (spec.closeBox) style |= wxSYSTEM_MENU | wxCLOSE_BOX;
  if (spec.sizable) style |= wxRESIZE_BORDER;
  if (spec.minimizeBox) style |= wxMINIMIZE_BOX | wxSYSTEM_MENU;
  if (spec.maximizeBox) style |= wxMAXIMIZE_BOX | wxSYSTEM_MENU;
  Window* owner = window_.Owner() ? window_.Owner() : ActiveModalWindow();
  wxWindow* parent = owner && owner != &window_ ? TopLevelOf(*owner) : nullptr;
  if (parent) style |= wxFRAME_FLOAT_ON_PARENT;
  frame_ = new ModelFrame(parent, wxID_ANY, Wx(window_.Caption()), wxDefaultPosition, wxDefaultSize, style);
  client_ = new wxPanel(frame_, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxCLIP_CHILDREN);
  wxSize clientSize(std::max(1, scale_.X(spec.clientSize.width, spec.units)),
                    std::max(1, scale_.Y(spec.clientSize.height, spec.units)));
  frame_->SetClientSize(clientSize);
  // GTK gives a window the user cannot resize the size its widgets ask for,
  // which with a menu bar is the bar's width; ask for the designed size.
  if (!spec.sizable) frame_->SetMinClientSize(clientSize);

  auto alive = alive_;
  frame_->Bind(wxEVT_CLOSE_WINDOW, [this, alive](wxCloseEvent& e) {
    if (!*alive) return e.Skip();
    // The model decides: it closes the window through Detach, or keeps it.
    if (e.CanVeto()) e.Veto();
    window_.UserClose();
    if (auto* sheet = dynamic_cast<PropertySheet*>(&window_)) sheet->RunPendingPresses();
  });
  frame_->Bind(wxEVT_CHAR_HOOK, [this, alive](wxKeyEvent& e) {
    if (*alive) {
      OnCharHook(e);
    } else {
      e.Skip();
    }
  });
  frame_->Bind(wxEVT_MENU, [this, alive](wxCommandEvent& e) {
    if (!*alive) return;
    auto it = menu_ids_.to_model.find(e.GetId());
    if (it != menu_ids_.to_model.end()) window_.UserMenu(it->second);
  });
  frame_->Bind(wxEVT_SIZE, [this, alive](wxSizeEvent& e) {
    e.Skip();
    if (!*alive || building_ || !frame_->IsShown()) return;
    // A window manager's frame arriving moves the client area without moving the frame.
    ReportPosition();
    wxSize size = frame_->GetClientSize();
    WindowState state = frame_->IsMaximized() || self_maximized_ ? WindowState::Maximized
                        : frame_->IsIconized()                   ? WindowState::Minimized
                                                                 : WindowState::Normal;
    if (dynamic_cast<PropertySheet*>(&window_)) return;
    window_.UserResize({size.x, size.y}, state);
  });
  frame_->Bind(wxEVT_MOVE, [this, alive](wxMoveEvent& e) {
    e.Skip();
    if (*alive && client_ && frame_->IsShown()) ReportPosition();
  });
  // Another window took the mouse (a menu, a box): the drag is over.
  client_->Bind(wxEVT_MOUSE_CAPTURE_LOST, [this, alive](wxMouseCaptureLostEvent&) {
    capturing_ = false;
    if (*alive && window_.HasCapture()) window_.ReleaseCapture();
  });
}

void WindowView::BuildSheet() {
  auto& sheet = static_cast<PropertySheet&>(window_);
  const Units u = Units::DialogUnits;
  // The page area is as large as the largest page.
  int page_w = 0, page_h = 0;
  for (int i = 0; i < sheet.PageCount(); ++i) {
    Size s = sheet.PageAt(i).Spec().clientSize;
    page_w = std::max(page_w, scale_.X(s.width, sheet.PageAt(i).Spec().units));
    page_h = std::max(page_h, scale_.Y(s.height, sheet.PageAt(i).Spec().units));
  }
  page_w = std::max(page_w, scale_.X(212, u));
  page_h = std::max(page_h, scale_.Y(114, u));
  const int margin = scale_.X(kMargin, u);
  const int bw = scale_.X(kButtonWidth, u), bh = scale_.Y(kButtonHeight, u);
  const int gap = scale_.X(kButtonGap, u);
  int area_top = 0, area_left = 0, area_w = page_w, area_h = page_h;
  if (sheet.IsWizard()) {
    page_area_ = new wxPanel(client_, wxID_ANY, wxPoint(0, 0), wxSize(page_w, page_h));
  } else {
    area_left = margin;
    area_top = margin;
    tabs_ = new wxNotebook(client_, wxID_ANY, wxPoint(margin, margin), wxSize(page_w + 8, page_h + 32));
    page_area_ = tabs_;
    // A tab the user picks is the model's to activate: the first activation
    // of a page creates its controls. A page that refuses to be left keeps
    // its tab.
    auto alive = alive_;
    tabs_->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, [this, alive](wxBookCtrlEvent& e) {
      e.Skip();
      if (!*alive || building_) return;
      auto& shown = static_cast<PropertySheet&>(window_);
      if (e.GetSelection() != shown.ActiveIndex()) shown.UserSelectTab(e.GetSelection());
      shown.RunPendingPresses();
      ShowActivePage();
    });
    area_w = tabs_->GetSize().x;
    area_h = tabs_->GetSize().y;
  }
  int rule_y = area_top + area_h + margin;
  int buttons_y = rule_y + (sheet.IsWizard() ? margin : 0);
  int width = area_left * 2 + area_w;
  if (sheet.IsWizard()) {
    sheet_rule_ = new wxStaticLine(client_, wxID_ANY, wxPoint(margin, rule_y), wxSize(width - 2 * margin, 2));
  }
  // Buttons from the right edge: [Help] [Cancel] [Next/Finish][Back], or
  // [Help] [Apply] [Cancel] [OK].
  int x = width - margin;
  auto place = [&](const wxString& label, int id) {
    x -= bw;
    auto* b = new wxButton(client_, id, label, wxPoint(x, buttons_y), wxSize(bw, bh));
    x -= gap;
    return b;
  };
  if (sheet.HasHelpButton()) help_ = place("Help", wxID_HELP);
  if (sheet.IsWizard()) {
    cancel_ = place("Cancel", wxID_CANCEL);
    x -= gap;
    next_ = place("&Next >", wxID_FORWARD);
    x += gap;  // Back and Next touch, as in the classic wizard
    back_ = place("< &Back", wxID_BACKWARD);
    next_->SetDefault();
  } else {
    if (sheet.HasApplyButton()) apply_ = place("&Apply", wxID_APPLY);
    cancel_ = place("Cancel", wxID_CANCEL);
    ok_ = place("OK", wxID_OK);
    ok_->SetDefault();
  }
  frame_->SetClientSize(wxSize(width, buttons_y + bh + margin));
  for (wxButton* b : {back_, next_, cancel_, help_, ok_, apply_}) {
    if (!b) continue;
    int id = b->GetId();
    auto alive = alive_;
    b->Bind(wxEVT_BUTTON, [this, alive, id](wxCommandEvent&) {
      if (*alive) OnSheetButton(id);
    });
  }
  for (int i = 0; i < sheet.PageCount(); ++i) PagePanel(i);
  UpdateSheetButtons();
  ShowActivePage();
}

wxWindow* WindowView::PagePanel(int index) {
  if (!page_area_ || index < 0) return nullptr;
  if (static_cast<int>(page_panels_.size()) <= index) page_panels_.resize(static_cast<std::size_t>(index) + 1, nullptr);
  wxWindow*& panel = page_panels_[static_cast<std::size_t>(index)];
  if (!panel) {
    auto& sheet = static_cast<PropertySheet&>(window_);
    if (tabs_) {
      panel = new wxPanel(tabs_);
      tabs_->AddPage(panel, Wx(sheet.PageAt(index).Title()));
    } else {
      panel = new wxPanel(page_area_, wxID_ANY, wxPoint(0, 0), page_area_->GetSize());
      panel->Hide();
    }
  }
  return panel;
}

void WindowView::OnSheetButton(int which) {
  auto& sheet = static_cast<PropertySheet&>(window_);
  switch (which) {
    case wxID_BACKWARD: sheet.UserBack(); break;
    case wxID_FORWARD:
      if (sheet.WizardButtons() & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH)) {
        sheet.UserFinish();
      } else {
        sheet.UserNext();
      }
      break;
    case wxID_CANCEL: sheet.UserCancel(); break;
    case wxID_HELP: sheet.UserHelp(); break;
    case wxID_OK: sheet.UserOk(); break;
    case wxID_APPLY: sheet.UserApply(); break;
    default: break;
  }
  sheet.RunPendingPresses();
}

void WindowView::UpdateSheetButtons() {
  auto* sheet = dynamic_cast<PropertySheet*>(&window_);
  if (!sheet || !sheet->IsWizard() || !next_) return;
  unsigned flags = sheet->WizardButtons();
  back_->Enable(sheet->BackEnabled());
  if (cancel_) cancel_->Enable(sheet->CancelEnabled());
  bool finish = (flags & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH)) != 0;
  wxString label = finish ? Wx(sheet->FinishText()) : wxString("&Next >");
  if (next_->GetLabel() != label) next_->SetLabel(label);
  next_->Enable(finish ? sheet->FinishEnabled() : sheet->NextEnabled());
}

void WindowView::ShowActivePage() {
  auto* sheet = dynamic_cast<PropertySheet*>(&window_);
  if (!sheet) return;
  int active = sheet->ActiveIndex();
  if (tabs_) {
    if (active >= 0 && active < static_cast<int>(tabs_->GetPageCount()) && tabs_->GetSelection() != active)
      tabs_->ChangeSelection(static_cast<std::size_t>(active));
    return;
  }
  for (int i = 0; i < static_cast<int>(page_panels_.size()); ++i)
    if (page_panels_[static_cast<std::size_t>(i)]) page_panels_[static_cast<std::size_t>(i)]->Show(i == active);
  if (frame_) {
    std::string caption = window_.Caption();
    if (caption.empty() && sheet->ActivePage()) caption = sheet->ActivePage()->Title();
    frame_->SetTitle(Wx(caption));
  }
}

void WindowView::CreateControl(Control& control) {
  auto view = std::make_unique<ControlView>();
  view->model = &control;
  Rect r = PixelsOf(control);
  wxPoint pos(r.left, r.top);
  wxSize size(std::max(1, r.width), std::max(1, r.height));
  const std::string& text = control.Text();
  wxWindow* w = nullptr;
  switch (control.Kind()) {
    case ControlKind::Label: {
      auto* label = static_cast<Label*>(&control);
      if (!label->Picture().Empty()) {
        // A label with a picture (a dragged row) is drawn here: the picture,
        // then the text.
        bool form = window_.Kind() == WindowKind::Form;
        const Font window_font = window_.Spec().font;
        w = new PaintedWidget(client_, pos, size, [label, window_font, form](wxDC& dc, wxSize s) {
          PaintLabel(dc, s, *label, MakeFont(label->GetFont(), window_font, form));
        });
        break;
      }
      long st = control.HasStyle(style::kCenter)  ? wxALIGN_CENTRE_HORIZONTAL
                : control.HasStyle(style::kRight) ? wxALIGN_RIGHT
                                                  : wxALIGN_LEFT;
      w = new wxStaticText(client_, wxID_ANY, Wx(text), pos, size, st | wxST_NO_AUTORESIZE);
      break;
    }
    case ControlKind::GroupBox: w = new wxStaticBox(client_, wxID_ANY, Wx(text), pos, size); break;
    case ControlKind::TextBox:
    case ControlKind::IpAddress: {
      const auto& box = static_cast<const TextBox&>(control);
      long st = 0;
      if (control.HasStyle(style::kMultiLine)) st |= wxTE_MULTILINE;
      if (box.PasswordChar() != 0 && !control.HasStyle(style::kMultiLine)) st |= wxTE_PASSWORD;
      auto* t = new wxTextCtrl(client_, wxID_ANY, Wx(text), pos, size, st);
      if (!control.HasStyle(style::kMultiLine) && box.MaxLength() > 0)
        t->SetMaxLength(static_cast<unsigned long>(box.MaxLength()));
      if (box.Numeric() && GTK_IS_ENTRY(t->GetHandle()))
        gtk_entry_set_input_purpose(GTK_ENTRY(t->GetHandle()), GTK_INPUT_PURPOSE_DIGITS);
      // The mask shows the program's own character ("*"), not GTK's dot.
      if ((st & wxTE_PASSWORD) && GTK_IS_ENTRY(t->GetHandle()))
        gtk_entry_set_invisible_char(GTK_ENTRY(t->GetHandle()), static_cast<gunichar>(box.PasswordChar()));
      w = t;
      break;
    }
    case ControlKind::ComboBox: {
      const auto& combo = static_cast<const ComboBox&>(control);
      if (combo.IsDropDownList()) {
        w = new wxChoice(client_, wxID_ANY, pos, size);
        // The box is as wide as the form says, whatever its entries: it need
        // not measure every entry (seconds for a long list) whenever it lays out.
        if (GtkWidget* shown = gtk_bin_get_child(GTK_BIN(w->GetHandle())); shown && GTK_IS_CELL_VIEW(shown))
          gtk_cell_view_set_fit_model(GTK_CELL_VIEW(shown), FALSE);
      } else {
        auto* edit = new wxComboBox(client_, wxID_ANY, Wx(text), pos, size, 0, nullptr, wxCB_DROPDOWN);
        edit->SetMaxLength(static_cast<unsigned long>(combo.MaxLength()));
        w = edit;
      }
      break;
    }
    case ControlKind::ListBox: {
      auto* box = new wxListBox(client_, wxID_ANY, pos, size);
      UseRowsOfOneHeight(box);
      w = box;
      break;
    }
    case ControlKind::ListView: {
      long st = wxBORDER_SUNKEN;
      if (control.HasStyle(style::kEditLabels)) st |= wxLC_EDIT_LABELS;
      if (control.HasStyle(style::kSingleSel)) st |= wxLC_SINGLE_SEL;
      if (control.HasStyle(style::kNoColumnHeader)) st |= wxLC_NO_HEADER;
      w = new ModelListCtrl(client_, static_cast<const ListView&>(control), pos, size, st);
      break;
    }
    case ControlKind::CheckBox:
      w = new wxCheckBox(client_, wxID_ANY, Wx(text), pos, size,
                         control.HasStyle(style::kThreeState) ? wxCHK_3STATE | wxCHK_ALLOW_3RD_STATE_FOR_USER : 0);
      break;
    case ControlKind::RadioButton: {
      // The model decides the groups; the native group starts at the
      // model group's first member, so that the buttons agree on screen.
      auto members = static_cast<RadioButton&>(control).GroupMembers();
      bool leader = members.empty() || members.front() == &control;
      if (leader) {
        // A native group always has one button on; a hidden first member is
        // on while the model has none of the group's buttons chosen.
        auto* none = new wxRadioButton(client_, wxID_ANY, wxString(), pos, wxSize(1, 1), wxRB_GROUP, wxDefaultValidator,
                                       kNoneChosen);
        none->Hide();
      }
      w = new wxRadioButton(client_, wxID_ANY, Wx(text), pos, size);
      break;
    }
    case ControlKind::CommandButton:
      w = new wxButton(client_, wxID_ANY, Wx(text), pos, size);
      if (static_cast<const CommandButton&>(control).IsDefault()) static_cast<wxButton*>(w)->SetDefault();
      break;
    case ControlKind::PictureButton:
    case ControlKind::StaticPicture: {
      bool button = control.Kind() == ControlKind::PictureButton;
      Control* c = &control;
      w = new PaintedWidget(client_, pos, size, [c, button](wxDC& dc, wxSize s) {
        const Image& image =
            button ? static_cast<PictureButton*>(c)->Picture() : static_cast<StaticPicture*>(c)->Picture();
        PaintPicture(dc, s, *c, image, button);
      });
      break;
    }
    case ControlKind::Line: {
      ControlView* v = view.get();
      auto* line = static_cast<Line*>(&control);
      w = new PaintedWidget(client_, pos, size,
                            [v, line](wxDC& dc, wxSize s) { PaintLine(dc, s, *line, v->line_from, v->line_to); });
      break;
    }
    case ControlKind::ProgressBar: {
      long st = control.HasStyle(style::kVertical) ? wxGA_VERTICAL : wxGA_HORIZONTAL;
      if (control.HasStyle(style::kSmooth)) st |= wxGA_SMOOTH;
      w = new wxGauge(client_, wxID_ANY, 100, pos, size, st);
      break;
    }
    case ControlKind::Animation: {
      ControlView* v = view.get();
      auto* animation = static_cast<Animation*>(&control);
      w = new PaintedWidget(client_, pos, size,
                            [v, animation](wxDC& dc, wxSize s) { PaintAnimation(dc, s, *animation, v->frame); });
      break;
    }
    case ControlKind::Timer: break;
    case ControlKind::WebBrowser: {
      auto* browser = static_cast<WebBrowser*>(&control);
      WebBrowserEvents events;
      auto alive = alive_;
      events.before_navigate = [alive, browser](const std::string& url, bool& cancel) {
        if (*alive) cancel = browser->RaiseBeforeNavigate(url);
      };
      events.navigate_complete = [alive, browser](const std::string& url) {
        if (*alive) browser->RaiseNavigateComplete(url);
      };
      events.new_window = [alive, browser](const std::string& url, bool& cancel) {
        if (*alive) cancel = browser->RaiseNewWindow(url);
      };
      events.command_state_change = [alive, browser](int command, bool enable) {
        if (*alive) browser->RaiseCommandStateChange(command, enable);
      };
      events.title_change = [alive, browser](const std::string& title) {
        if (*alive) browser->RaiseTitleChange(title);
      };
      events.progress_change = [alive, browser](int progress, int maximum) {
        if (*alive) browser->RaiseProgressChange(progress, maximum);
      };
      events.document_complete = [alive, browser](const std::string& url) {
        if (*alive) browser->RaiseDocumentComplete(url);
      };
      view->browser = std::make_unique<WebBrowserView>(client_, pos.x, pos.y, size.x, size.y, std::move(events));
      view->engine = std::make_unique<WebKitEngine>(*view->browser);
      browser->SetEngine(view->engine.get());
      w = view->browser->Window();
      break;
    }
    case ControlKind::ActiveXSite: {
      auto* site = static_cast<ActiveXSite*>(&control);
      w = new PaintedWidget(client_, pos, size, [site](wxDC& dc, wxSize s) { PaintSite(dc, s, *site); });
      break;
    }
  }
  view->widget = w;
  ControlView& ref = *view;
  controls_[&control] = std::move(view);
  if (control.Kind() == ControlKind::Timer) {
    ref.timer = std::make_unique<wxTimer>();
    auto alive = alive_;
    Control* c = &control;
    ref.timer->Bind(wxEVT_TIMER, [this, alive, c](wxTimerEvent&) {
      // The handler may remove this timer (KillTimer) or close the window,
      // which ends this functor: everything needed after it is on the stack.
      std::shared_ptr<bool> still = alive;
      Control* control = c;
      WindowView* self = this;
      if (!*still) return;
      ControlView* v = self->Find(*control);
      if (!v) return;
      auto* t = static_cast<Timer*>(control);
      std::uint64_t generation = v->timer_generation;
      t->Fire(generation);
      // A tick starts the next countdown unless the handler restarted or
      // stopped the timer itself.
      if (!*still || !(v = self->Find(*control))) return;
      if (t->Running() && t->Generation() == generation) v->timer->StartOnce(static_cast<int>(t->Interval()));
    });
    RestartTimer(ref);
    return;
  }
  if (!w) return;
  if (control.Kind() == ControlKind::Animation) {
    ref.timer = std::make_unique<wxTimer>();
    auto alive = alive_;
    ControlView* v = &ref;
    ref.timer->Bind(wxEVT_TIMER, [alive, v](wxTimerEvent&) {
      if (!*alive) return;
      ++v->frame;
      if (v->widget) v->widget->Refresh();
    });
  }
  SyncAll(ref);
  BindControl(ref);
}

void WindowView::RetireTimer(ControlView& view) {
  if (!view.timer) return;
  // A timer may be retired from inside its own tick: it is stopped now and
  // deleted once that tick has returned.
  view.timer->Stop();
  wxTimer* timer = view.timer.release();
  wxTheApp->CallAfter([timer] { delete timer; });
}

void WindowView::RestartTimer(ControlView& view) {
  auto* t = static_cast<Timer*>(view.model);
  view.timer->Stop();
  view.timer_generation = t->Generation();
  if (t->Running()) view.timer->StartOnce(static_cast<int>(t->Interval()));
}

void WindowView::SyncGeometry(ControlView& view) {
  if (!view.widget) return;
  Rect r = PixelsOf(*view.model);
  if (view.model->Kind() == ControlKind::Line) {
    const auto& line = static_cast<const Line&>(*view.model);
    Units u = window_.GetUnits();
    view.line_from = wxPoint(scale_.X(line.X1(), u) - r.left, scale_.Y(line.Y1(), u) - r.top);
    view.line_to = wxPoint(scale_.X(line.X2(), u) - r.left, scale_.Y(line.Y2(), u) - r.top);
  }
  if (view.model->Kind() == ControlKind::ComboBox) {
    // A drop-down's height in the template includes its dropped list; closed,
    // it is as high as its text needs, at the template's top. A hidden widget
    // needs no room at all, so it is measured as it will show.
    if (view.closed_height == 0) {
      GtkWidget* combo = view.widget->GetHandle();
      const bool hidden = !gtk_widget_get_visible(combo);
      if (hidden) gtk_widget_set_visible(combo, TRUE);
      gint minimum = 0, natural = 0;
      gtk_widget_get_preferred_height(combo, &minimum, &natural);
      if (hidden) gtk_widget_set_visible(combo, FALSE);
      view.closed_height = std::max(minimum, natural);
    }
    r.height = view.closed_height;
  }
  view.widget->SetSize(r.left, r.top, std::max(1, r.width), std::max(1, r.height));
}

void WindowView::FitCaption(ControlView& view) {
  const Control& c = *view.model;
  wxWindow* w = view.widget;
  bool caption =
      c.Kind() == ControlKind::CheckBox || c.Kind() == ControlKind::RadioButton ||
      c.Kind() == ControlKind::CommandButton ||
      (c.Kind() == ControlKind::Label && dynamic_cast<wxStaticText*>(w) && c.Text().find('\n') == std::string::npos);
  if (!caption || !w || c.Text().empty()) return;
  // This machine's faces are a little wider than the old ones for some
  // texts; a caption that would be cut at its box's edge is set a little
  // smaller instead (never below seven eighths of its size).
  wxFont font = MakeFont(c.GetFont(), window_.Spec().font, window_.Kind() == WindowKind::Form);
  const double size = font.GetFractionalPointSize();
  const int room = w->GetSize().x;
  auto needed = [w] {
    gint minimum = 0, natural = 0;
    gtk_widget_get_preferred_width(w->GetHandle(), &minimum, &natural);
    return natural;
  };
  if (w->GetFont() != font) w->SetFont(font);
  for (double points = size; needed() > room && points - 0.25 >= size * 7 / 8;) {
    points -= 0.25;
    font.SetFractionalPointSize(points);
    w->SetFont(font);
  }
}

void WindowView::SyncAll(ControlView& view) {
  // A new widget shows nothing yet: its entries and rows are filled whole.
  view.full_sync = true;
  for (Property p :
       {Property::Font, Property::Colors, Property::Style, Property::Text, Property::ImageList, Property::Columns,
        Property::Items, Property::Selection, Property::Checked, Property::Range, Property::Value, Property::Tooltip,
        Property::MousePointer, Property::Playing, Property::Enabled, Property::Visible, Property::Geometry})
    SyncControl(view, p);
  view.full_sync = false;
}

void WindowView::SyncListView(ControlView& view, Property what) {
  auto* list = static_cast<ModelListCtrl*>(view.widget);
  const auto& model = static_cast<const ListView&>(*view.model);
  view.syncing = true;
  switch (what) {
    case Property::ImageList: {
      const ImageList& small = model.SmallImages();
      if (small.images.empty()) break;
      view.images = std::make_unique<wxImageList>(small.width, small.height, true);
      for (const Image& image : small.images) view.images->Add(ListIcon(image, small.width, small.height));
      list->SetImageList(view.images.get(), wxIMAGE_LIST_SMALL);
      list->Refresh();
      break;
    }
    case Property::Columns: list->SyncColumns(); break;
    case Property::Items: list->SyncRows(view.full_sync); break;
    case Property::Selection: list->SyncStates(); break;
    default: break;
  }
  view.syncing = false;
}

void WindowView::SyncControl(ControlView& view, Property what) {
  Control& c = *view.model;
  wxWindow* w = view.widget;
  if (c.Kind() == ControlKind::Timer) {
    if (what == Property::Timer || what == Property::Enabled) RestartTimer(view);
    return;
  }
  if (!w) return;
  view.syncing = true;
  switch (what) {
    case Property::Text:
      switch (c.Kind()) {
        case ControlKind::TextBox:
        case ControlKind::IpAddress: {
          auto* t = static_cast<wxTextCtrl*>(w);
          if (Utf8(t->GetValue()) != c.Text()) {
            t->ChangeValue(Wx(c.Text()));
            t->SetInsertionPointEnd();
          }
          break;
        }
        case ControlKind::ComboBox:
          if (auto* cb = dynamic_cast<wxComboBox*>(w); cb && Utf8(cb->GetValue()) != c.Text()) {
            cb->ChangeValue(Wx(c.Text()));
            cb->SetInsertionPointEnd();
          }
          break;
        case ControlKind::Label:
          if (dynamic_cast<PaintedWidget*>(w)) {
            w->Refresh();
          } else if (Utf8(w->GetLabel()) != c.Text()) {
            w->SetLabel(Wx(c.Text()));
          }
          break;
        case ControlKind::PictureButton:
        case ControlKind::StaticPicture: w->Refresh(); break;
        default:
          if (Utf8(w->GetLabel()) != c.Text()) {
            w->SetLabel(Wx(c.Text()));
            FitCaption(view);
          }
          break;
      }
      break;
    case Property::Enabled:
      if (w->IsEnabled() != c.Enabled()) w->Enable(c.Enabled());
      if (c.Kind() == ControlKind::PictureButton) w->Refresh();
      break;
    case Property::Visible:
      if (w->IsShown() != c.Visible()) w->Show(c.Visible());
      break;
    case Property::Geometry:
      SyncGeometry(view);
      FitCaption(view);
      break;
    case Property::Font:
      w->SetFont(MakeFont(c.GetFont(), window_.Spec().font, window_.Kind() == WindowKind::Form));
      view.closed_height = 0;  // measured again with the new font
      FitCaption(view);
      break;
    case Property::Colors:
      if (c.ForeColor() != kDefaultColor) w->SetForegroundColour(ToWx(c.ForeColor(), wxNullColour));
      if (c.BackColor() != kDefaultColor) {
        w->SetBackgroundColour(ToWx(c.BackColor(), wxNullColour));
      } else if (window_.BackColor() != kDefaultColor &&
                 (c.Kind() == ControlKind::Label || c.Kind() == ControlKind::CheckBox ||
                  c.Kind() == ControlKind::RadioButton)) {
        w->SetBackgroundColour(ToWx(window_.BackColor(), wxNullColour));
      }
      w->Refresh();
      break;
    case Property::Tooltip:
      if (c.Tooltip().empty()) {
        w->UnsetToolTip();
      } else {
        w->SetToolTip(Wx(c.Tooltip()));
      }
      break;
    case Property::MousePointer:
      // A custom pointer of the forms runtime is a hand over a link picture.
      w->SetCursor(c.MousePointer() == 0 ? wxNullCursor : wxCursor(wxCURSOR_HAND));
      break;
    case Property::Items:
    case Property::Selection:
    case Property::Columns:
    case Property::ImageList:
      if (c.Kind() == ControlKind::ListView) {
        SyncListView(view, what);
        break;
      }
      if (auto* lc = dynamic_cast<ListControl*>(&c)) {
        if (what == Property::Items) SyncEntries(w, *lc, view.full_sync);
        SyncChoice(w, *lc);
      }
      break;
    case Property::LabelEdit:
      if (c.Kind() == ControlKind::ListView) {
        auto& list = static_cast<ListView&>(c);
        if (list.IsEditingLabel()) {
          wxTextCtrl* edit = static_cast<wxListCtrl*>(w)->EditLabel(list.EditingItem());
          if (edit) edit->SetMaxLength(static_cast<unsigned long>(list.LabelEditLimit()));
        }
      }
      break;
    case Property::Checked:
      if (auto* cb = dynamic_cast<wxCheckBox*>(w)) {
        int v = static_cast<CheckBox&>(c).Value();
        wxCheckBoxState state = v == 1                     ? wxCHK_CHECKED
                                : v == 2 && cb->Is3State() ? wxCHK_UNDETERMINED
                                                           : wxCHK_UNCHECKED;
        if (cb->Get3StateValue() != state) cb->Set3StateValue(state);
      } else if (auto* rb = dynamic_cast<wxRadioButton*>(w)) {
        bool v = static_cast<RadioButton&>(c).Value();
        if (rb->GetValue() != v) {
          if (wxRadioButton* none = v ? rb : NoneChosenOf(rb)) none->SetValue(true);
        }
      }
      break;
    case Property::Range:
    case Property::Value:
      if (auto* g = dynamic_cast<wxGauge*>(w)) {
        auto& bar = static_cast<ProgressBar&>(c);
        int span = std::max(1, bar.Max() - bar.Min());
        if (g->GetRange() != span) g->SetRange(span);
        int value = std::clamp(bar.Pos() - bar.Min(), 0, span);
        if (g->GetValue() != value) g->SetValue(value);
      }
      break;
    case Property::Playing:
      if (c.Kind() == ControlKind::Animation && view.timer) {
        if (static_cast<Animation&>(c).Playing()) {
          if (!view.timer->IsRunning()) view.timer->Start(120);
        } else {
          view.timer->Stop();
        }
        w->Refresh();
      }
      break;
    case Property::Focus:
      if (c.HasFocus() && wxWindow::FindFocus() != w) w->SetFocus();
      break;
    case Property::Style:
      if (c.Kind() == ControlKind::ComboBox) {
        if (auto* edit = dynamic_cast<wxComboBox*>(w))
          edit->SetMaxLength(static_cast<unsigned long>(static_cast<const ComboBox&>(c).MaxLength()));
      }
      if (c.Kind() == ControlKind::TextBox || c.Kind() == ControlKind::IpAddress) {
        const auto& box = static_cast<const TextBox&>(c);
        auto* t = static_cast<wxTextCtrl*>(w);
        if (!c.HasStyle(style::kMultiLine) && box.MaxLength() > 0)
          t->SetMaxLength(static_cast<unsigned long>(box.MaxLength()));
        if (t->IsEditable() == box.ReadOnly()) t->SetEditable(!box.ReadOnly());
        if (GTK_IS_ENTRY(t->GetHandle())) {
          GtkEntry* entry = GTK_ENTRY(t->GetHandle());
          gtk_entry_set_visibility(entry, box.PasswordChar() == 0);
          if (box.PasswordChar() != 0) gtk_entry_set_invisible_char(entry, static_cast<gunichar>(box.PasswordChar()));
        }
      }
      w->Refresh();
      break;
    case Property::Picture:
    case Property::Repaint: w->Refresh(); break;
    default: break;
  }
  view.syncing = false;
}

void WindowView::BindControl(ControlView& view) {
  wxWindow* w = view.widget;
  Control* c = view.model;
  ControlView* v = &view;
  auto alive = alive_;
  Window* win = &window_;
  // Every piece of input first checks that the model window still lives and
  // that the widget's event is not the backend's own write; after it, a
  // sheet runs the button presses its handlers queued.
  // A control removed by code may still see an event of its widget, which
  // goes only later: `live` says whether `v` still stands for it.
  auto live = view.live;
  auto guard = [alive, live, v] { return *alive && *live && !v->syncing; };
  auto input = [guard, win](auto&& take) {
    if (!guard()) return;
    take();
    RunPresses(win);
  };
  // After the model took (or refused) the input, the widget shows the model.
  auto show = [this, v, live](Property p) {
    if (*alive_ && *live) SyncControl(*v, p);
  };

  if (c->TakesFocus()) {
    w->Bind(wxEVT_SET_FOCUS, [guard, win, c](wxFocusEvent& e) {
      e.Skip();
      if (guard() && win->Focus() != c) win->UserFocus(RefOf(*c));
    });
  }
  // Characters typed at the end of an edit go through the model one by one,
  // so that its key filters and length limit apply as they did; a numeric
  // edit refuses anything but digits wherever it is typed. Where the caret
  // is is read as the key goes down: by the time the character arrives the
  // toolkit may already have removed a selection it replaces.
  auto key_down = [v](wxKeyEvent& e) {
    e.Skip();
    auto* entry = dynamic_cast<wxTextEntry*>(v->widget);
    if (!entry) return;
    long from = 0, to = 0;
    entry->GetSelection(&from, &to);
    v->typing_at_end = from == to && to == entry->GetLastPosition() && Utf8(entry->GetValue()) == v->model->Text();
  };
  auto typing = [guard, input, win, c, v, show](wxKeyEvent& e) {
    auto* entry = dynamic_cast<wxTextEntry*>(v->widget);
    if (!entry || !guard()) return e.Skip();
    wxChar ch = e.GetUnicodeKey();
    if (e.RawControlDown() || e.AltDown() || ch == WXK_NONE || (ch < 32 && ch != WXK_BACK)) return e.Skip();
    bool numeric = c->Kind() == ControlKind::TextBox && static_cast<TextBox*>(c)->Numeric();
    if (!v->typing_at_end) {
      if (numeric && ch >= 32 && (ch < '0' || ch > '9')) {
        RequireBackend().Beep(BEEP_DEFAULT);
        return;
      }
      return e.Skip();
    }
    std::string typed = ch == WXK_BACK ? std::string("\b") : Utf8(wxString(ch));
    input([&] { win->UserType(RefOf(*c), typed); });
    show(Property::Text);
  };
  switch (c->Kind()) {
    case ControlKind::CommandButton:
      w->Bind(wxEVT_BUTTON, [input, win, c](wxCommandEvent&) { input([&] { win->UserClick(RefOf(*c)); }); });
      break;
    case ControlKind::CheckBox:
    case ControlKind::RadioButton: {
      auto handler = [this, input, win, c](wxCommandEvent&) {
        input([&] {
          win->UserClick(RefOf(*c));
          if (!*alive_) return;
          // The model decides the value (and clears the group's other buttons).
          for (auto& [model, other] : controls_)
            if (other->model->Kind() == c->Kind()) SyncControl(*other, Property::Checked);
        });
      };
      if (c->Kind() == ControlKind::CheckBox) {
        w->Bind(wxEVT_CHECKBOX, handler);
      } else {
        w->Bind(wxEVT_RADIOBUTTON, handler);
        w->Bind(wxEVT_LEFT_DCLICK, [input, win, c](wxMouseEvent& e) {
          e.Skip();
          input([&] { win->UserDoubleClick(RefOf(*c)); });
        });
      }
      break;
    }
    case ControlKind::TextBox:
    case ControlKind::IpAddress:
      w->Bind(wxEVT_TEXT, [input, win, c, v, show](wxCommandEvent&) {
        input([&] { win->UserSetText(RefOf(*c), Utf8(static_cast<wxTextCtrl*>(v->widget)->GetValue())); });
        show(Property::Text);
      });
      w->Bind(wxEVT_KEY_DOWN, key_down);
      w->Bind(wxEVT_CHAR, typing);
      break;
    case ControlKind::ComboBox: {
      auto picked_again = [input, win, c, show](int index) {
        input([&] { win->UserSelect(RefOf(*c), index); });
        show(Property::Selection);
      };
      if (auto* edit = dynamic_cast<wxComboBox*>(w)) {
        edit->Bind(wxEVT_COMBOBOX, [input, win, c, show](wxCommandEvent& e) {
          // Typing takes the list's choice away and reports -1 here: the
          // text event says what was typed.
          if (e.GetSelection() < 0) return;
          input([&] { win->UserSelect(RefOf(*c), e.GetSelection()); });
          show(Property::Selection);
        });
        edit->Bind(wxEVT_TEXT, [input, win, c, v, show](wxCommandEvent&) {
          auto* combo = static_cast<wxComboBox*>(v->widget);
          std::string text = Utf8(combo->GetValue());
          // A pick writes the entry's text into the edit first; the pick
          // itself follows as the selection event.
          int active = ActiveEntry(combo);
          if (active >= 0 && EntryText(combo, active) == text) return;
          input([&] { win->UserSetText(RefOf(*c), text); });
          show(Property::Text);
        });
        edit->Bind(wxEVT_KEY_DOWN, key_down);
        edit->Bind(wxEVT_CHAR, typing);
      } else {
        // wxComboBox derives from wxChoice here: the drop-down list is tested second.
        w->Bind(wxEVT_CHOICE, [input, win, c, show](wxCommandEvent& e) {
          input([&] { win->UserSelect(RefOf(*c), e.GetSelection()); });
          show(Property::Selection);
        });
      }
      UseOwnDropList(w);
      WatchSameEntryPicks(w, picked_again);
      break;
    }
    case ControlKind::ListBox:
      w->Bind(wxEVT_LISTBOX, [input, win, c, show](wxCommandEvent& e) {
        input([&] { win->UserSelect(RefOf(*c), e.GetSelection()); });
        show(Property::Selection);
      });
      w->Bind(wxEVT_LISTBOX_DCLICK, [input, win, c](wxCommandEvent& e) {
        input([&] { win->UserDoubleClick(RefOf(*c), e.GetSelection()); });
      });
      break;
    case ControlKind::ListView: {
      auto* list = static_cast<wxListCtrl*>(w);
      list->Bind(wxEVT_LIST_ITEM_SELECTED, [input, win, c](wxListEvent& e) {
        input([&] { win->UserSelect(RefOf(*c), static_cast<int>(e.GetIndex())); });
      });
      list->Bind(wxEVT_LIST_ITEM_ACTIVATED, [input, win, c](wxListEvent& e) {
        input([&] { win->UserDoubleClick(RefOf(*c), static_cast<int>(e.GetIndex())); });
      });
      list->Bind(wxEVT_LIST_ITEM_RIGHT_CLICK, [input, win, c](wxListEvent& e) {
        input([&] {
          wxPoint p = wxGetMousePosition();
          win->UserRightClick(RefOf(*c), {p.x, p.y}, static_cast<int>(e.GetIndex()));
        });
      });
      list->Bind(wxEVT_LIST_BEGIN_LABEL_EDIT, [guard, win, c, v, alive, live](wxListEvent& e) {
        auto* lv = static_cast<ListView*>(c);
        // An edit the program started (EditLabel) has already been allowed.
        if (!*alive || !*live || v->syncing || lv->IsEditingLabel()) return;
        if (!guard() || !win->UserBeginLabelEdit(RefOf(*c), static_cast<int>(e.GetIndex()))) {
          e.Veto();
          return;
        }
        // The edit field exists once this event is over; the handler set its limit.
        wxTheApp->CallAfter([alive, live, v, lv] {
          if (!*alive || !*live || !v->widget || !lv->IsEditingLabel()) return;
          if (wxTextCtrl* edit = static_cast<wxListCtrl*>(v->widget)->GetEditControl())
            edit->SetMaxLength(static_cast<unsigned long>(lv->LabelEditLimit()));
        });
      });
      list->Bind(wxEVT_LIST_END_LABEL_EDIT, [alive, live, win, c, v](wxListEvent& e) {
        if (!*alive || !*live) return;
        std::optional<std::string> text;
        if (!e.IsEditCancelled()) text = Utf8(e.GetLabel());
        win->UserEndLabelEdit(RefOf(*c), text);
        RunPresses(win);
        // The model's rows are what the list shows, whatever the edit left.
        e.Veto();
        wxTheApp->CallAfter([alive, live, v] {
          if (*alive && *live && v->widget) v->widget->Refresh();
        });
      });
      list->Bind(wxEVT_LIST_BEGIN_DRAG, [input, win, c](wxListEvent& e) {
        input([&] {
          wxPoint p = wxGetMousePosition();
          win->UserBeginDrag(RefOf(*c), static_cast<int>(e.GetIndex()), {p.x, p.y});
        });
      });
      break;
    }
    case ControlKind::Label:
      if (dynamic_cast<wxStaticText*>(w)) {
        for (const auto& type : {wxEVT_MOTION, wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK})
          w->Bind(type, [this, alive, c](wxMouseEvent& e) {
            if (*alive) {
              OnLabelMouse(c, e);
            } else {
              e.Skip();
            }
          });
      }
      break;
    case ControlKind::PictureButton:
      w->Bind(wxEVT_LEFT_UP, [input, win, c](wxMouseEvent& e) {
        e.Skip();
        input([&] { win->UserClick(RefOf(*c)); });
      });
      break;
    case ControlKind::StaticPicture:
    case ControlKind::ActiveXSite: {
      // A hosted control sees the whole mouse; a picture only when it asks.
      bool site = c->Kind() == ControlKind::ActiveXSite;
      auto mouse = [input, win, c, site](Event ev) {
        return [input, win, c, site, ev](wxMouseEvent& e) {
          e.Skip();
          if (!site && !Notifies(*c)) return;
          input([&] {
            Ref ref = RefOf(*c);
            int button = e.RightIsDown() || e.GetButton() == wxMOUSE_BTN_RIGHT ? kRightButton : kLeftButton;
            win->UserMouse(ev, &ref, {e.GetX(), e.GetY()}, button, ShiftState(e));
            // A dialog's static reports its click as the button goes down.
            bool click = c->Parent().FormsEvents() || site ? ev == Event::MouseUp : ev == Event::MouseDown;
            if (click && button == kLeftButton) win->UserClick(ref);
          });
        };
      };
      w->Bind(wxEVT_LEFT_DOWN, mouse(Event::MouseDown));
      w->Bind(wxEVT_LEFT_UP, mouse(Event::MouseUp));
      w->Bind(wxEVT_MOTION, mouse(Event::MouseMove));
      break;
    }
    default: break;
  }
}

void WindowView::OnClientMouse(wxMouseEvent& e) {
  e.Skip();
  if (!*alive_ || building_) return;
  ClientMouse(e.GetEventType(), {e.GetX(), e.GetY()}, nullptr);
}

void WindowView::OnLabelMouse(Control* label, wxMouseEvent& e) {
  e.Skip();
  if (!*alive_ || building_) return;
  ControlView* view = Find(*label);
  if (!view || !view->widget) return;
  // The toolkit hands a label the mouse over it, in its own coordinates.
  wxPoint at = view->widget->GetPosition() + e.GetPosition();
  ClientMouse(e.GetEventType(), {at.x, at.y}, label);
}

void WindowView::ClientMouse(int type, Point at, Control* label) {
  // While the model holds the mouse (a drag), every move and release goes to
  // the window's client area.
  if (window_.HasCapture()) {
    if (type == wxEVT_MOTION) window_.UserMouse(Event::MouseMove, nullptr, at);
    if (type == wxEVT_LEFT_UP) window_.UserMouse(Event::MouseUp, nullptr, at);
    RunPresses(&window_);
    return;
  }
  Control* under = label && label->Visible() && label->Enabled() && Notifies(*label) ? label : nullptr;
  if (type == wxEVT_LEAVE_WINDOW) under = nullptr;
  std::weak_ptr<bool> weak = alive_;
  auto still = [&weak] {
    auto alive = weak.lock();
    return alive && *alive;
  };
  if (hover_label_ && hover_label_ != under) {
    // The label the pointer left hears where it went, as a label holding
    // the mouse would, so that it can drop its hover look.
    Control* left = hover_label_;
    hover_label_ = nullptr;
    if (client_) client_->SetCursor(wxNullCursor);
    if (ControlView* view = Find(*left); view && view->widget) {
      wxPoint origin = view->widget->GetPosition();
      Ref ref = RefOf(*left);
      Point outside = type == wxEVT_LEAVE_WINDOW ? Point{-1, -1} : Point{at.x - origin.x, at.y - origin.y};
      window_.UserMouse(Event::MouseMove, &ref, outside);
      if (!still()) return;
    }
  }
  if (!under) return;
  ControlView* view = Find(*under);
  if (!view || !view->widget) return;
  if (hover_label_ != under) {
    hover_label_ = under;
    if (client_) client_->SetCursor(under->MousePointer() == 0 ? wxNullCursor : wxCursor(wxCURSOR_HAND));
  }
  wxPoint origin = view->widget->GetPosition();
  Ref ref = RefOf(*under);
  Point inside{at.x - origin.x, at.y - origin.y};
  const bool form = window_.FormsEvents();
  if (type == wxEVT_MOTION) {
    window_.UserMouse(Event::MouseMove, &ref, inside);
  } else if (type == wxEVT_LEFT_DOWN) {
    window_.UserMouse(Event::MouseDown, &ref, inside);
    // A dialog's static reports its click as the button goes down, a form's
    // label when it comes up.
    if (!form && still()) window_.UserClick(ref);
  } else if (type == wxEVT_LEFT_UP) {
    window_.UserMouse(Event::MouseUp, &ref, inside);
    if (form && still()) window_.UserClick(ref);
  } else if (type == wxEVT_LEFT_DCLICK) {
    window_.UserDoubleClick(ref);
  }
  if (still()) RunPresses(&window_);
}

WindowView::ControlView* WindowView::Find(const Control& control) {
  auto it = controls_.find(&control);
  return it == controls_.end() ? nullptr : it->second.get();
}

wxWindow* WindowView::WidgetOf(const Control& control) {
  ControlView* view = Find(control);
  return view ? view->widget : nullptr;
}

wxWindow* WindowView::SheetButton(int id) const {
  for (wxButton* b : {back_, next_, cancel_, help_, ok_, apply_})
    if (b && b->GetId() == id) return b;
  return nullptr;
}

void WindowView::ControlChanged(Control& control, Property what) {
  if (!*alive_) return;
  ControlView* view = Find(control);
  if (!view) return;
  if (what == Property::Picture && control.Kind() == ControlKind::Label &&
      static_cast<Label&>(control).Picture().Empty() == (dynamic_cast<PaintedWidget*>(view->widget) != nullptr)) {
    // A label that gains or loses its picture is drawn by another widget.
    ControlRemoved(control);
    CreateControl(control);
    return;
  }
  SyncControl(*view, what);
}

void WindowView::WindowChanged(Window&, Property what) {
  if (!*alive_) return;
  switch (what) {
    case Property::Caption:
      if (frame_ && window_.Kind() != WindowKind::Page) frame_->SetTitle(Wx(window_.Caption()));
      if (auto* page = dynamic_cast<Page*>(&window_); page && page->Sheet() && tabs_ == nullptr) {
        if (WindowView* sheet = ViewOf(*page->Sheet())) sheet->ShowActivePage();
      }
      break;
    case Property::ClientSize:
      if (frame_ && window_.Kind() != WindowKind::Page) {
        Size px = scale_.ToPixels(window_.ClientSize(), window_.GetUnits());
        if (frame_->GetClientSize() != wxSize(px.width, px.height)) frame_->SetClientSize(px.width, px.height);
      }
      break;
    case Property::WindowState:
      if (frame_) {
        switch (window_.State()) {
          case WindowState::Maximized:
            if (frame_->IsShown() && !frame_->IsMaximized() && !self_maximized_) Maximize();
            break;
          case WindowState::Minimized:
            if (!frame_->IsIconized()) frame_->Iconize();
            break;
          case WindowState::Normal:
            if (frame_->IsMaximized()) frame_->Maximize(false);
            if (self_maximized_) {
              self_maximized_ = false;
              frame_->SetSize(restored_);
            }
            if (frame_->IsIconized()) frame_->Iconize(false);
            break;
        }
      }
      break;
    case Property::Menu: RebuildMenu(); break;
    case Property::Buttons: UpdateSheetButtons(); break;
    case Property::ActivePage:
      ShowActivePage();
      UpdateSheetButtons();
      break;
    case Property::Capture:
      if (client_ && window_.HasCapture() && !capturing_) {
        client_->CaptureMouse();
        capturing_ = true;
      } else if (client_ && !window_.HasCapture() && capturing_) {
        if (client_->HasCapture()) client_->ReleaseMouse();
        capturing_ = false;
      }
      break;
    case Property::Position:
      // The backend's own report of where the window is moves nothing; only
      // a place set by code does. (Echoing a report back while the window
      // manager is still placing the frame walks the window off the screen.)
      if (frame_ && !reporting_position_) {
        Point p = window_.ScreenOrigin();
        wxPoint now = ScreenOriginOf(client_).value_or(client_->GetScreenPosition());
        if (now != wxPoint(p.x, p.y)) frame_->Move(frame_->GetPosition() + wxPoint(p.x, p.y) - now);
      }
      break;
    case Property::Enabled:
      if (Top() && window_.Kind() != WindowKind::Page) Top()->Enable(window_.Enabled());
      break;
    default: break;
  }
}

void WindowView::ControlAdded(Control& control) {
  if (*alive_ && client_) CreateControl(control);
}

void WindowView::ControlRemoved(Control& control) {
  if (hover_label_ == &control) hover_label_ = nullptr;
  auto it = controls_.find(&control);
  if (it == controls_.end()) return;
  ControlView& view = *it->second;
  *view.live = false;
  if (auto* list = dynamic_cast<ModelListCtrl*>(view.widget)) list->Detach();
  RetireTimer(view);
  if (view.model->Kind() == ControlKind::WebBrowser) static_cast<WebBrowser*>(view.model)->SetEngine(nullptr);
  view.browser.reset();
  if (view.widget) {
    view.widget->Hide();
    wxTheApp->ScheduleForDestruction(view.widget);
  }
  controls_.erase(it);
}

void WindowView::MessagePosted(Window& window) {
  // Any thread: the handlers run on the window's thread, in the order posted.
  std::weak_ptr<bool> weak = alive_;
  Window* target = &window;
  WxBackend* backend = &backend_;
  wxTheApp->CallAfter([weak, target, backend] {
    auto alive = weak.lock();
    if (alive && *alive) backend->CountPosted(target->DispatchPosted());
  });
}

int WindowView::MenuIds::Add(int model_id) {
  if (auto it = to_wx.find(model_id); it != to_wx.end()) return it->second;
  int id = next++;
  to_wx[model_id] = id;
  to_model[id] = model_id;
  return id;
}

void WindowView::FillMenu(wxMenu& target, const Menu& source, MenuIds& ids) {
  for (const MenuItem& item : source.items) {
    if (item.separator) {
      target.AppendSeparator();
      continue;
    }
    if (item.popup) {
      auto* sub = new wxMenu;
      FillMenu(*sub, *item.popup, ids);
      wxMenuItem* wx_item = target.AppendSubMenu(sub, MenuLabel(item.text));
      wx_item->Enable(item.enabled);
      continue;
    }
    wxItemKind kind = item.radio ? wxITEM_RADIO : item.checked ? wxITEM_CHECK : wxITEM_NORMAL;
    wxMenuItem* wx_item = target.Append(ids.Add(item.id), MenuLabel(item.text), wxString(), kind);
    if (kind != wxITEM_NORMAL) wx_item->Check(item.checked);
    wx_item->Enable(item.enabled);
    DecorateMenuItem(wx_item, item);
  }
}

void WindowView::RebuildMenu() {
  if (!frame_ || window_.Kind() == WindowKind::Page) return;
  const Menu& menu = window_.MenuBar();
  std::string signature = MenuSignature(menu);
  if (signature == menu_signature_ && frame_->GetMenuBar()) {
    // Same items: only states changed.
    std::function<void(const Menu&)> update = [&](const Menu& m) {
      for (const MenuItem& item : m.items) {
        if (item.popup) {
          update(*item.popup);
          continue;
        }
        if (item.separator) continue;
        auto id = menu_ids_.to_wx.find(item.id);
        if (id == menu_ids_.to_wx.end()) continue;
        wxMenuItem* wx_item = frame_->GetMenuBar()->FindItem(id->second);
        if (!wx_item) continue;
        if (wx_item->IsEnabled() != item.enabled) wx_item->Enable(item.enabled);
        if (wx_item->IsCheckable() && wx_item->IsChecked() != item.checked) wx_item->Check(item.checked);
      }
    };
    update(menu);
    return;
  }
  menu_signature_ = signature;
  menu_ids_ = MenuIds{};
  if (menu.items.empty()) {
    if (frame_->GetMenuBar()) {
      wxMenuBar* old = frame_->GetMenuBar();
      frame_->SetMenuBar(nullptr);
      delete old;
    }
    return;
  }
  wxSize client = frame_->GetClientSize();
  auto* bar = new wxMenuBar;
  for (const MenuItem& item : menu.items) {
    auto* popup = new wxMenu;
    if (item.popup) FillMenu(*popup, *item.popup, menu_ids_);
    bar->Append(popup, MenuLabel(item.text));
  }
  wxMenuBar* old = frame_->GetMenuBar();
  frame_->SetMenuBar(bar);
  delete old;
  // The menu bar takes its room above the client area, as it did.
  frame_->SetClientSize(client);
  for (std::size_t i = 0; i < menu.items.size(); ++i)
    if (!menu.items[i].enabled) bar->EnableTop(i, false);
}

Window& WindowView::KeyTarget() {
  // Keys go to the window that holds the focused control: a sheet's page.
  if (auto* sheet = dynamic_cast<PropertySheet*>(&window_))
    if (Page* page = sheet->ActivePage()) return *page;
  return window_;
}

void WindowView::OnCharHook(wxKeyEvent& event) {
  int vk = VirtualKey(event.GetKeyCode());
  int shift = ShiftState(event);
  // A label being edited in place takes its own keys (Enter, Esc, F2 ...).
  for (auto& [model, view] : controls_)
    if (model->Kind() == ControlKind::ListView && static_cast<const ListView*>(model)->IsEditingLabel()) {
      event.Skip();
      return;
    }
  if (vk == 0) {
    event.Skip();
    return;
  }
  Window& target = KeyTarget();
  auto* sheet = dynamic_cast<PropertySheet*>(&window_);
  if (sheet && shift == 0 && (vk == VK_RETURN || vk == VK_ESCAPE)) {
    // The sheet's own buttons answer Enter and Esc, as their defaults did.
    OnSheetButton(vk == VK_ESCAPE ? wxID_CANCEL : sheet->IsWizard() ? wxID_FORWARD : wxID_OK);
    return;
  }
  bool accelerator = false;
  for (const Accelerator& a : target.Accelerators()) accelerator |= a.key == vk && a.shift == shift;
  bool window_key = vk == VK_RETURN || vk == VK_ESCAPE || vk == VK_TAB;
  if (!accelerator && !window_key) {
    // Ordinary keys belong to the native control under the focus.
    event.Skip();
    return;
  }
  std::weak_ptr<bool> weak = alive_;
  bool taken = target.UserKey(vk, shift);
  if (sheet) sheet->RunPendingPresses();
  auto alive = weak.lock();
  if (!taken && alive && *alive) event.Skip();
}

void WindowView::ShowWindow() {
  if (!frame_ || window_.Kind() == WindowKind::Page) return;
  bool first = !frame_->IsShown();
  if (first && window_.Spec().centered) {
    // An owner not shown yet has no place on the screen to centre on.
    if (frame_->GetParent() && frame_->GetParent()->IsShown()) {
      frame_->CentreOnParent();
    } else {
      frame_->CentreOnScreen();
    }
    // The toolkit centres the window with the frame it expects; the window
    // manager's frame may differ (before its first window, the toolkit does
    // not know it at all).
    centre_when_framed_ = WindowManagerMaximizes();
  }
  if (first) {
    // The window manager shows the caption buttons the window has, no others.
    const WindowSpec& spec = window_.Spec();
    SetFrameFunctions(
        frame_,
        {.minimize = spec.minimizeBox, .maximize = spec.maximizeBox, .close = spec.closeBox, .resize = spec.sizable});
  }
  bool maximized = window_.State() == WindowState::Maximized || window_.Spec().initialState == WindowState::Maximized;
  if (maximized && first && WindowManagerMaximizes()) frame_->Maximize();
  frame_->Show();
  if (maximized && first && !WindowManagerMaximizes()) Maximize();
  ReportPosition();
  TakeKeyboard();
}

void WindowView::ReportPosition() {
  if (centre_when_framed_) CentreFramed();
  wxPoint p = ScreenOriginOf(client_).value_or(client_->GetScreenPosition());
  reporting_position_ = true;
  window_.SetScreenOrigin({p.x, p.y});
  reporting_position_ = false;
}

void WindowView::CentreFramed() {
  std::optional<wxRect> frame = FrameRectOf(frame_);
  if (!frame) return;
  centre_when_framed_ = false;
  wxRect screen = wxGetClientDisplayRect();
  wxRect around = screen;
  if (auto* owner = dynamic_cast<wxTopLevelWindow*>(frame_->GetParent()); owner && owner->IsShown())
    around = FrameRectOf(owner).value_or(owner->GetScreenRect());
  wxPoint corner(around.x + (around.width - frame->width) / 2, around.y + (around.height - frame->height) / 2);
  // Never with the title bar above or left of the screen, out of reach.
  corner.x = std::max(corner.x, screen.x);
  corner.y = std::max(corner.y, screen.y);
  if (corner != frame->GetTopLeft()) MoveFrameTo(frame_, corner);
}

void WindowView::Maximize() {
  if (WindowManagerMaximizes()) {
    frame_->Maximize();
    return;
  }
  // Without a window manager nobody else makes the window fill the screen:
  // it takes the work area itself, and says it is maximised.
  if (!self_maximized_) restored_ = frame_->GetRect();
  self_maximized_ = true;
  frame_->SetMinClientSize(wxDefaultSize);
  frame_->SetSize(wxGetClientDisplayRect());
}

void WindowView::TakeKeyboard() {
  wxTopLevelWindow* top = Top();
  if (!top || !top->IsShown()) return;
  PresentWindow(top);
  // The control that had the focus has it again (a sheet's: on its page),
  // so that keys and the window's accelerators reach the window at once.
  Window& keys = KeyTarget();
  wxWindow* target = client_;
  if (Control* focus = keys.Focus()) {
    WindowView* view = &keys == &window_ ? this : ViewOf(keys);
    if (wxWindow* w = view ? view->WidgetOf(*focus) : nullptr; w && w->IsShownOnScreen() && w->IsEnabled()) target = w;
  }
  if (target && wxWindow::FindFocus() != target) target->SetFocus();
}

void WindowView::HideWindow() {
  if (frame_ && window_.Kind() != WindowKind::Page) frame_->Hide();
}

void WindowView::Close() {
  *alive_ = false;
  for (auto& [model, view] : controls_) {
    *view->live = false;
    if (auto* list = dynamic_cast<ModelListCtrl*>(view->widget)) list->Detach();
    RetireTimer(*view);
    if (model->Kind() == ControlKind::WebBrowser) static_cast<WebBrowser*>(view->model)->SetEngine(nullptr);
    view->browser.reset();
  }
  if (capturing_ && client_ && client_->HasCapture()) client_->ReleaseMouse();
  if (frame_) {
    frame_->Hide();
    frame_->Destroy();
    frame_ = nullptr;
  } else if (page_parent_) {
    // The sheet's panel stays for the sheet; the page's widgets go.
    page_parent_->DestroyChildren();
  }
  controls_.clear();
  client_ = nullptr;
}

}  // namespace platform::ui::wx
