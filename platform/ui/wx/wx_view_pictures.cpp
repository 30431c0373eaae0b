// Labels, pictures, lines, animations and progress bars: what a window shows
// more than what the user types into.

#include <algorithm>

#include <wx/gauge.h>
#include <wx/stattext.h>

#include "wx_control_adapter.h"
#include "wx_pictures.h"
#include "wx_units.h"
#include "wx_window_view.h"

namespace platform::ui::wx {

namespace {

// A label without a picture is a native wxStaticText; one with a picture is a PaintedWidget that
// draws from the model. The other methods look at the widget's type to know which they have, and
// NeedsNewWidget asks for a replacement when picture and widget no longer match.
class LabelView final : public ControlAdapter {
 public:
  wxWindow* Create(WindowView& host, ControlView& view, wxPoint pos, wxSize size) const override {
    Control& control = *view.model;
    Window& window = host.Model();
    auto* label = static_cast<Label*>(&control);
    if (!label->Picture().Empty()) {
      // A label with a picture (a dragged row) is drawn here: the picture,
      // then the text.
      bool form = window.Kind() == WindowKind::Form;
      // The window's font is copied once, while the label's own font and contents are read from
      // the model at every paint. The model must therefore outlive the widget's painting.
      const Font window_font = window.Spec().font;
      return new PaintedWidget(host.Client(), pos, size, [label, window_font, form](wxDC& dc, wxSize s) {
        PaintLabel(dc, s, *label, MakeFont(label->GetFont(), window_font, form));
      });
    }
    // Centring wins when both styles are set. Without wxST_NO_AUTORESIZE, a later SetLabel would
    // shrink or stretch the widget to its text and lose the size given here.
    long st = control.HasStyle(style::kCenter)  ? wxALIGN_CENTRE_HORIZONTAL
              : control.HasStyle(style::kRight) ? wxALIGN_RIGHT
                                                : wxALIGN_LEFT;
    return new wxStaticText(host.Client(), wxID_ANY, Wx(control.Text()), pos, size, st | wxST_NO_AUTORESIZE);
  }

  void Show(WindowView&, ControlView& view, Property what) const override {
    if (what != Property::Text) return;
    wxWindow* w = view.widget;
    // The painted label reads its text while drawing, so a repaint is enough. The native one holds
    // a copy, which is replaced only when it differs.
    if (dynamic_cast<PaintedWidget*>(w)) {
      w->Refresh();
    } else if (Utf8(w->GetLabel()) != view.model->Text()) {
      w->SetLabel(Wx(view.model->Text()));
    }
  }

  bool FitsCaption(const ControlView& view) const override {
    // Holds only for a native label whose text is a single line.
    return dynamic_cast<wxStaticText*>(view.widget) && view.model->Text().find('\n') == std::string::npos;
  }

  bool TakesWindowBackground() const override { return true; }

  bool NeedsNewWidget(const ControlView& view, Property what) const override {
    // A label that gains or loses its picture is drawn by another widget.
    return what == Property::Picture && static_cast<const Label&>(*view.model).Picture().Empty() ==
                                            (dynamic_cast<PaintedWidget*>(view.widget) != nullptr);
  }

  void Bind(WindowView& host, ControlView& view, const ControlInput& in) const override {
    wxWindow* w = view.widget;
    Control* c = view.model;
    auto alive = in.alive;
    // The client area tracks the mouse over its labels (hover looks, drags).
    if (dynamic_cast<wxStaticText*>(w)) {
      for (const auto& type : {wxEVT_MOTION, wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK})
        w->Bind(type, [&host, alive, c](wxMouseEvent& e) {
          // The host is captured by reference and may be used only while the flag is up. After
          // that the event is skipped, so that wx handles it in the usual way.
          if (*alive) {
            host.OnLabelMouse(c, e);
          } else {
            e.Skip();
          }
        });
    }
  }
};

class PictureView final : public ControlAdapter {
 public:
  wxWindow* Create(WindowView& host, ControlView& view, wxPoint pos, wxSize size) const override {
    Control* c = view.model;
    bool button = c->Kind() == ControlKind::PictureButton;
    return new PaintedWidget(host.Client(), pos, size, [c, button](wxDC& dc, wxSize s) {
      // The kind is settled when the widget is made, but the picture is fetched at each paint, so
      // a repaint shows the one the model holds by then.
      const Image& image =
          button ? static_cast<PictureButton*>(c)->Picture() : static_cast<StaticPicture*>(c)->Picture();
      PaintPicture(dc, s, *c, image, button);
    });
  }

  void Show(WindowView&, ControlView& view, Property what) const override {
    // A picture button draws itself greyed when disabled.
    if (what == Property::Text || (what == Property::Enabled && view.model->Kind() == ControlKind::PictureButton))
      view.widget->Refresh();
  }

  void Bind(WindowView&, ControlView& view, const ControlInput& in) const override {
    Control* c = view.model;
    // Everything but a picture button takes the shared mouse handlers. The button reports just a
    // click, when the left button comes up.
    if (c->Kind() != ControlKind::PictureButton) return BindPictureMouse(view, in);
    auto input = in.input;
    Window* win = in.win;
    view.widget->Bind(wxEVT_LEFT_UP, [input, win, c](wxMouseEvent& e) {
      e.Skip();
      input([&] { win->UserClick(RefOf(*c)); });
    });
  }
};

class LineView final : public ControlAdapter {
 public:
  wxWindow* Create(WindowView& host, ControlView& view, wxPoint pos, wxSize size) const override {
    ControlView* v = &view;
    auto* line = static_cast<Line*>(view.model);
    // The end points are read through the ControlView at paint time, because Place works them out
    // anew whenever the line is placed.
    return new PaintedWidget(host.Client(), pos, size,
                             [v, line](wxDC& dc, wxSize s) { PaintLine(dc, s, *line, v->line_from, v->line_to); });
  }

  void Place(WindowView& host, ControlView& view, Rect& r) const override {
    const auto& line = static_cast<const Line&>(*view.model);
    const UnitScale& scale = host.Scale();
    Units u = host.Model().GetUnits();
    // The ends are kept relative to the widget, which paints from its own corner: an X1 that
    // scales to 110 in a rectangle starting at 100 is stored as 10. The rectangle itself is not
    // changed.
    view.line_from = wxPoint(scale.X(line.X1(), u) - r.left, scale.Y(line.Y1(), u) - r.top);
    view.line_to = wxPoint(scale.X(line.X2(), u) - r.left, scale.Y(line.Y2(), u) - r.top);
  }
};

class AnimationView final : public ControlAdapter {
 public:
  wxWindow* Create(WindowView& host, ControlView& view, wxPoint pos, wxSize size) const override {
    ControlView* v = &view;
    auto* animation = static_cast<Animation*>(view.model);
    wxWindow* w = new PaintedWidget(
        host.Client(), pos, size, [v, animation](wxDC& dc, wxSize s) { PaintAnimation(dc, s, *animation, v->frame); });
    // The timer is made here but stands still until Show is told that the animation plays. It
    // belongs to the ControlView, which its handler also points to.
    view.timer = std::make_unique<wxTimer>();
    auto alive = host.AliveFlag();
    view.timer->Bind(wxEVT_TIMER, [alive, v](wxTimerEvent&) {
      if (!*alive) return;
      // The count just goes up and is passed to PaintAnimation as it is; nothing here wraps it at
      // the last frame.
      ++v->frame;
      if (v->widget) v->widget->Refresh();
    });
    return w;
  }

  void Show(WindowView& host, ControlView& view, Property what) const override {
    if (what != Property::Playing) return ControlAdapter::Show(host, view, what);
    if (view.timer) {
      if (static_cast<Animation&>(*view.model).Playing()) {
        // Starting a running timer again would begin its interval anew and delay the next frame.
        // At 120 milliseconds there are about eight frames a second. Stopping keeps the frame
        // count, so playing goes on where it left off.
        if (!view.timer->IsRunning()) view.timer->Start(120);
      } else {
        view.timer->Stop();
      }
      view.widget->Refresh();
    }
  }
};

class ProgressBarView final : public ControlAdapter {
 public:
  wxWindow* Create(WindowView& host, ControlView& view, wxPoint pos, wxSize size) const override {
    const Control& control = *view.model;
    long st = control.HasStyle(style::kVertical) ? wxGA_VERTICAL : wxGA_HORIZONTAL;
    if (control.HasStyle(style::kSmooth)) st |= wxGA_SMOOTH;
    // The range of 100 holds only until Show sets the model's own.
    return new wxGauge(host.Client(), wxID_ANY, 100, pos, size, st);
  }

  void Show(WindowView& host, ControlView& view, Property what) const override {
    if (what != Property::Range && what != Property::Value) return ControlAdapter::Show(host, view, what);
    if (auto* g = dynamic_cast<wxGauge*>(view.widget)) {
      auto& bar = static_cast<ProgressBar&>(*view.model);
      // The gauge counts from 0, so the model's range is shifted: Min 20, Max 70 and Pos 45 give a
      // span of 50 and a value of 25. An empty or reversed range becomes a span of 1, which keeps
      // the clamp's bounds in order.
      int span = std::max(1, bar.Max() - bar.Min());
      // The range goes first, as a value must lie within the range the gauge has at that moment.
      if (g->GetRange() != span) g->SetRange(span);
      int value = std::clamp(bar.Pos() - bar.Min(), 0, span);
      if (g->GetValue() != value) g->SetValue(value);
    }
  }
};

}  // namespace

void BindPictureMouse(ControlView& view, const ControlInput& in) {
  Control* c = view.model;
  auto input = in.input;
  Window* win = in.win;
  // A hosted control sees the whole mouse; a picture only when it asks.
  bool site = c->Kind() == ControlKind::ActiveXSite;
  // Builds one handler per kind of event. Whether a picture wants the mouse is asked at each
  // event, not when binding, so a change in the model counts at once.
  auto mouse = [input, win, c, site](Event ev) {
    return [input, win, c, site, ev](wxMouseEvent& e) {
      e.Skip();
      if (!site && !Notifies(*c)) return;
      input([&] {
        Ref ref = RefOf(*c);
        // A movement with no button down counts as left. A left release while the right button is
        // held counts as right, and so makes no click.
        int button = e.RightIsDown() || e.GetButton() == wxMOUSE_BTN_RIGHT ? kRightButton : kLeftButton;
        win->UserMouse(ev, &ref, {e.GetX(), e.GetY()}, button, ShiftState(e));
        // A dialog's static reports its click as the button goes down.
        bool click = c->Parent().FormsEvents() || site ? ev == Event::MouseUp : ev == Event::MouseDown;
        // The click follows the mouse event it belongs to. Movement never gets here, as only a
        // press or a release can count as a click.
        if (click && button == kLeftButton) win->UserClick(ref);
      });
    };
  };
  wxWindow* w = view.widget;
  w->Bind(wxEVT_LEFT_DOWN, mouse(Event::MouseDown));
  w->Bind(wxEVT_LEFT_UP, mouse(Event::MouseUp));
  w->Bind(wxEVT_MOTION, mouse(Event::MouseMove));
}

// Timer, frame count and line ends are kept in each ControlView, which leaves these adapters free
// of state.
const ControlAdapter& LabelAdapter() { return TheAdapter<LabelView>(); }
const ControlAdapter& PictureAdapter() { return TheAdapter<PictureView>(); }
const ControlAdapter& LineAdapter() { return TheAdapter<LineView>(); }
const ControlAdapter& AnimationAdapter() { return TheAdapter<AnimationView>(); }
const ControlAdapter& ProgressBarAdapter() { return TheAdapter<ProgressBarView>(); }

}  // namespace platform::ui::wx
