// The user's input through real widgets: keys and the pointer come through
// the X server (as a user's do) or, for a drop-down's pick, through the
// toolkit's own call for it. What the user types or picks must reach the
// model and raise the events a handler expects; keys must reach a window
// again once a modal window above it closed; a sheet's queued button
// presses must act at once.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>
#include <wx/app.h>
#include <wx/toplevel.h>

#include "platform/ui/ui.h"
#include "wx_app.h"
#include "wx_backend.h"
#include "wx_lists.h"
#include "wx_test_display.h"
#include "wx_window_view.h"
#include "x_input.h"

namespace platform::ui::wx {
namespace {

using namespace std::chrono_literals;
namespace x = testing;

constexpr auto kGuard = 10s;  // a deadline against a hang, never a measure

// Every window a test makes through Make stays owned here until TearDown, so a Window& remains
// valid even after the test has called Destroy on it.
class WxInputTest : public ::testing::Test {
 public:
  // Public because the case tables call it through a WxInputTest&, and a test body, as a member of
  // a derived class, may not reach a protected member that way. Success is read from the model:
  // the wait ends when the window names this very control as its focus. A failed ASSERT leaves
  // only this helper, not the calling test.
  void FocusWidget(Window& w, const Ref& ref) {
    wxWindow* widget = WidgetOf(w, ref);
    widget->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return w.Focus() == &w.At(ref); }, kGuard));
  }

 protected:
  void SetUp() override { REQUIRE_WX_DISPLAY(); }
  // Windows that a test left open, for example after a failed ASSERT, are destroyed while their
  // Window objects still exist. The objects go next, and the last pump handles whatever events the
  // closing left in the queue.
  void TearDown() override {
    for (auto& w : windows_)
      if (w->IsOpen()) w->Destroy();
    windows_.clear();
    PumpPending();
  }

  // Each Window is allocated on its own, so the returned reference survives the growth of the
  // vector when a test makes one window per case.
  Window& Make(WindowSpec spec) {
    windows_.push_back(std::make_unique<Window>(std::move(spec)));
    return *windows_.back();
  }
  // Shows the window and waits until keys typed now go to it.
  void ShowWithKeyboard(Window& w) {
    w.Show();
    ASSERT_TRUE(PumpUntil([&] { return x::HasKeyboard(TopLevelOf(w)); }, kGuard)) << "the window has no keyboard";
    // The focus changes that showing caused are handled before the test acts.
    x::Sync();
    PumpPending();
  }
  // The view is used unchecked, so the tests call this only once the window has been shown.
  static wxWindow* WidgetOf(Window& w, const Ref& ref) { return ViewOf(w)->WidgetOf(w.At(ref)); }

  std::vector<std::unique_ptr<Window>> windows_;
};

// The kind also sets the units, so a control's rect must be written to match: {900, 300, 1500,
// 1200} fits a form of 4500 by 3000 twips, {60, 20, 50, 80} a dialog of 220 by 150 dialog units.
WindowSpec DialogWith(std::string name, std::vector<ControlSpec> controls, WindowKind kind = WindowKind::Dialog) {
  WindowSpec s;
  s.kind = kind;
  s.name = std::move(name);
  s.units = kind == WindowKind::Form ? Units::Twips : Units::DialogUnits;
  s.clientSize = kind == WindowKind::Form ? Size{4500, 3000} : Size{220, 150};
  s.controls = std::move(controls);
  return s;
}

// The I/O address field of the hardware page and its kin: every kind of
// control that takes text or a pick, driven as a user drives it.
TEST_F(WxInputTest, WhatTheUserTypesOrPicksReachesTheModelAndRaisesItsEvents) {
  // One row is one run in a window of its own. setUp runs before the window is shown, act once it
  // has the keyboard. The events are compared whole and in order, so a surplus or a missing one
  // fails the case.
  struct Case {
    const char* name;
    WindowKind kind;
    ControlSpec control;
    std::function<void(Window&, std::vector<std::string>& events)> setUp;
    std::function<void(WxInputTest&, Window&, wxWindow*)> act;
    std::function<bool(Window&)> done;  // the last input has arrived
    std::vector<std::string> events;
    std::string text;  // the control's model text afterwards
  };
  // The list is filled and its first entry chosen before the handlers are attached, so none of
  // this gets into the log. Each entry then records the index and text that the model holds while
  // the handler runs: "sel 4 300" means that the fifth entry is already chosen when SelChange is
  // raised.
  auto ports = [](Window& w, std::vector<std::string>& events) {
    auto& port = w.Get<ComboBox>(1029);
    for (const char* p : {"220", "240", "260", "280", "300"}) port.AddItem(p);
    port.SetListIndex(0);
    // The handlers take a copy of this lambda, because the local one is gone when ports returns.
    // It looks the control up by id on each call and holds only the window by reference.
    auto state = [&w] {
      auto& c = w.Get<ComboBox>(1029);
      return std::to_string(c.ListIndex()) + " " + c.Text();
    };
    w.On(Event::SelChange, 1029, [&events, state](EventArgs&) { events.push_back("sel " + state()); });
    w.On(Event::Click, 1029, [&events, state](EventArgs&) { events.push_back("click " + state()); });
    w.On(Event::Change, 1029, [&events, state](EventArgs&) { events.push_back("change " + state()); });
  };
  std::vector<Case> cases = {
      {"combo with edit: a pick",
       WindowKind::Dialog,
       {.kind = ControlKind::ComboBox, .id = 1029, .rect = {60, 20, 50, 80}},
       ports,
       [](WxInputTest&, Window&, wxWindow* widget) { gtk_combo_box_set_active(GTK_COMBO_BOX(widget->GetHandle()), 4); },
       [](Window& w) { return w.Get<ComboBox>(1029).ListIndex() == 4; },
       {"sel 4 300"},
       "300"},
      {"combo with edit: typed",
       WindowKind::Dialog,
       {.kind = ControlKind::ComboBox, .id = 1029, .rect = {60, 20, 50, 80}},
       ports,
       [](WxInputTest& t, Window& w, wxWindow*) {
         t.FocusWidget(w, 1029);
         // End puts the cursor behind "220", so the three BackSpaces leave "22", "2" and "". Each
         // key must raise one Change, and the index is -1 from the first of them on, as the text
         // is no longer a pick from the list.
         x::PressKey("", "End");
         for (int i = 0; i < 3; ++i) x::PressKey("", "BackSpace");
         x::TypeText("310");
       },
       [](Window& w) { return w.At(1029).Text() == "310"; },
       {"change -1 22", "change -1 2", "change -1 ", "change -1 3", "change -1 31", "change -1 310"},
       "310"},
      {"combo with edit on a form: a pick",
       WindowKind::Form,
       {.kind = ControlKind::ComboBox, .name = "ComboPort", .id = 1029, .rect = {900, 300, 1500, 1200}},
       ports,
       [](WxInputTest&, Window&, wxWindow* widget) { gtk_combo_box_set_active(GTK_COMBO_BOX(widget->GetHandle()), 2); },
       [](Window& w) { return w.Get<ComboBox>(1029).ListIndex() == 2; },
       {"click 2 260"},
       "260"},
      {"drop-down list: a pick, then the same entry again",
       WindowKind::Form,
       {.kind = ControlKind::ComboBox,
        .name = "ComboPort",
        .id = 1029,
        .rect = {900, 300, 1500, 1200},
        .style = style::kDropDownList},
       ports,
       [](WxInputTest&, Window& w, wxWindow* widget) {
         auto* combo = GTK_COMBO_BOX(widget->GetHandle());
         gtk_combo_box_set_active(combo, 3);
         // The first pick must have reached the model before the list is opened again; only then
         // is the second one a pick of the entry already chosen, which has to raise Click once
         // more.
         PumpUntil([&] { return w.Get<ComboBox>(1029).ListIndex() == 3; }, kGuard);
         // The user opens the list and takes the entry that is chosen already.
         gtk_combo_box_popup(combo);
         // Return is meant for the open list, so it is pressed only when the list is up.
         PumpUntil([&] { return DropListShown(widget); }, kGuard);
         x::PressKey("", "Return");
       },
       [](Window&) { return false; },  // waits for the second click below
       {"click 3 280", "click 3 280"},
       "280"},
      {"text box: typed over a selection",
       WindowKind::Form,
       {.kind = ControlKind::TextBox,
        .name = "TextName",
        .id = 1001,
        .caption = "Velmora",
        .rect = {900, 300, 1500, 300}},
       [](Window& w, std::vector<std::string>& events) {
         w.On(Event::Change, 1001, [&](EventArgs&) { events.push_back("change " + w.At(1001).Text()); });
       },
       [](WxInputTest& t, Window& w, wxWindow*) {
         t.FocusWidget(w, 1001);
         // With "Velmora" selected, the first letter replaces all of it. The expected log
         // therefore starts with "change Z": the replacement is one Change, with no extra one for
         // an emptied text.
         x::PressKey("ctrl", "a");
         x::TypeText("Zefa");
       },
       [](Window& w) { return w.At(1001).Text() == "Zefa"; },
       {"change Z", "change Ze", "change Zef", "change Zefa"},
       "Zefa"},
      {"numeric edit",
       WindowKind::Dialog,
       {.kind = ControlKind::TextBox, .id = 1032, .rect = {60, 20, 20, 12}, .style = style::kNumber, .maxLength = 2},
       [](Window& w, std::vector<std::string>& events) {
         w.On(Event::Change, 1032, [&](EventArgs&) { events.push_back("change " + w.At(1032).Text()); });
       },
       [](WxInputTest& t, Window& w, wxWindow*) {
         t.FocusWidget(w, 1032);
         // Only the 5 gets through: the letters and the minus sign are refused and raise no
         // Change. After Home, q is refused as well and 1 goes in front, which gives "15", just
         // the two characters that maxLength allows.
         x::TypeText("a-5x");
         x::PressKey("", "Home");
         x::TypeText("q1");  // also before the text: the letter is refused there too
       },
       [](Window& w) { return w.At(1032).Text() == "15"; },
       {"change 5", "change 15"},
       "15"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> events;
    Window& w = Make(DialogWith("CNIC_driver_setup_page", {c.control}, c.kind));
    // The model is filled before the widget is shown, so showing also has to carry the entries and
    // the choice over to the widget.
    c.setUp(w, events);
    ShowWithKeyboard(w);
    wxWindow* widget = WidgetOf(w, c.control.id);
    c.act(*this, w, widget);
    // The wait ends on the final state or on the expected number of events, whichever comes first.
    // Its result is not asserted, since the comparisons below tell more about a case that ran into
    // the deadline.
    PumpUntil([&] { return c.done(w) || events.size() >= c.events.size(); }, kGuard);
    // Events beyond the expected ones may still be queued when the wait ends; handling them now
    // puts them into the log, where the comparison catches them.
    PumpPending();
    EXPECT_EQ(events, c.events);
    EXPECT_EQ(w.At(c.control.id).Text(), c.text);
    // Where the widget has a text entry, the text on the screen must equal the model's. Other
    // widgets are checked through the model alone.
    if (auto* entry = dynamic_cast<wxTextEntry*>(widget)) {
      EXPECT_EQ(entry->GetValue(), wxString::FromUTF8(c.text));
    }
    // This closes the window before the next case shows its own and waits for the keyboard. The
    // Window object itself stays in windows_.
    w.Destroy();
  }
}

// A rename stops at the limit the list's handler set, as the old edit field did.
TEST_F(WxInputTest, ALabelEditTakesNoMoreCharactersThanItsLimit) {
  Window& w = Make(DialogWith("CSetupDlg", {{.kind = ControlKind::ListView,
                                             .id = 1000,
                                             .rect = {7, 7, 150, 100},
                                             .style = style::kEditLabels | style::kSingleSel}}));
  auto& list = w.Get<ListView>(1000);
  list.InsertColumn(0, "Name", 120);
  list.InsertItem(0, "Win 98");
  // The limit is set from inside the handler, while the edit is beginning, so it has to take
  // effect on the edit field of this same rename.
  w.On(Event::BeginLabelEdit, 1000, [&](EventArgs&) { list.SetLabelEditLimit(15); });
  // Stays without a value until EndLabelEdit is raised, so the wait below can tell an edit that
  // has not ended from one that ended with an empty text.
  std::optional<std::string> ended;
  w.On(Event::EndLabelEdit, 1000, [&](EventArgs& a) { ended = a.text; });
  ShowWithKeyboard(w);
  list.Select(0);
  ASSERT_TRUE(list.EditLabel(0));
  auto* view = static_cast<wxListCtrl*>(WidgetOf(w, 1000));
  ASSERT_TRUE(PumpUntil([&] { return view->GetEditControl() != nullptr; }, kGuard));
  wxTextCtrl* edit = view->GetEditControl();
  // The edit field exists before it has the focus. Keys pressed in between would go elsewhere, so
  // both states are waited for.
  ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == edit; }, kGuard));
  // Selecting "Win 98" first makes the typing replace it. Of the 22 characters typed, the first 15
  // stay, "A name of twent", and both the event and the model must show them.
  x::PressKey("ctrl", "a");
  x::TypeText("A name of twenty chars");
  x::PressKey("", "Return");
  ASSERT_TRUE(PumpUntil([&] { return ended.has_value(); }, kGuard));
  EXPECT_EQ(*ended, "A name of twent");
  EXPECT_EQ(list.ItemText(0), "A name of twent");
}

// The driver selection page: a double click on a list presses Next, which
// shows the next page at once, and the user's next Next goes one page on.
TEST_F(WxInputTest, ADoubleClickInAListPressesNextOnceAndAtOnce) {
  WindowSpec sheet_spec;
  sheet_spec.kind = WindowKind::Wizard;
  sheet_spec.name = "COvwSheet";
  sheet_spec.caption = "Orvando";
  PropertySheet sheet(sheet_spec);
  // Each Page keeps its address while the vector grows, which matters because the sheet, drivers
  // and the page handlers all refer to the pages.
  std::vector<std::unique_ptr<Page>> pages;
  for (int id : {139, 140, 136}) {
    WindowSpec p;
    p.kind = WindowKind::Page;
    p.templateId = id;
    p.name = "Page" + std::to_string(id);
    p.clientSize = {300, 160};
    p.controls = {{.kind = ControlKind::ListBox, .id = 1020, .rect = {95, 56, 95, 80}}};
    pages.push_back(std::make_unique<Page>(p));
    sheet.AddPage(*pages.back());
  }
  Page& drivers = *pages[0];
  drivers.On(Event::DblClick, 1020, [&](EventArgs&) { sheet.PressButton(PSBTN_NEXT); });
  // A page's handler runs whenever the page becomes active, so the list is filled only while it is
  // empty; otherwise a return to the page would double its entries. The page pointer is captured
  // by value, because the loop variable changes with each round.
  for (auto& page : pages) {
    Page* p = page.get();
    p->OnSetActive([&sheet, p] {
      sheet.SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
      auto& list = p->Get<ListBox>(1020);
      if (list.ListCount() == 0) list.AddItems({{"Generic NE2000"}, {"Generic 3C509"}, {"Generic RTL8139"}});
      return true;
    });
  }
  std::vector<int> shown;
  bool clicked = false;
  // RunModal blocks the test body, so this timer drives the run one step a tick. The first tick
  // notes page 139 and double-clicks its list; a later one finds 140 and presses Next; the one
  // that finds 136 ends the sheet. Ticks on an unchanged page add nothing to shown.
  sheet.On(Event::Timer, Ref(9), [&](EventArgs&) {
    int id = sheet.ActivePage() ? sheet.ActivePage()->TemplateId() : 0;
    if (shown.empty() || shown.back() != id) shown.push_back(id);
    // The timer keeps ticking, and the flag makes sure that the double click is sent only once.
    if (!clicked) {
      clicked = true;
      wxWindow* list = ViewOf(drivers)->WidgetOf(drivers.At(1020));
      wxRect r = list->GetScreenRect();
      x::MovePointer(r.x + 20, r.y + 6);  // on the first row
      x::ClickPointer(2);
    } else if (shown.size() == 2 && shown.back() == 140) {
      // The press is sent as a button event to the sheet's own Next widget, not through
      // PressButton, so it takes the path of a button the user presses.
      auto* next = ViewOf(sheet)->SheetButton(wxID_FORWARD);
      wxCommandEvent press(wxEVT_BUTTON, next->GetId());
      press.SetEventObject(next);
      next->ProcessWindowEvent(press);
    } else if (shown.size() >= 3 || sheet.ActiveIndex() > 1) {
      sheet.EndModal(IDCANCEL);
    }
  });
  sheet.On(Event::Timer, Ref(10), [&](EventArgs&) { sheet.EndModal(IDCANCEL); });  // against a hang
  // The timers are set after Create and before RunModal, because RunModal returns only once a
  // handler has ended the sheet.
  sheet.Create();
  sheet.SetTimer(9, 150);
  sheet.SetTimer(10, 20000);
  sheet.RunModal();
  EXPECT_EQ(shown, (std::vector<int>{139, 140, 136}));
}

// After About or Options closes, Ctrl+S saves at once: the owner has the
// keyboard again, without a click into it.
TEST_F(WxInputTest, KeysReachTheOwnerWhenAModalWindowAboveItCloses) {
  Window& owner =
      Make(DialogWith("CSetupDlg", {{.kind = ControlKind::ListView, .id = 1000, .rect = {7, 7, 150, 100}}}));
  // The key combinations lead to the same command ids that the handlers below are attached to, so
  // a step in the log proves that the key reached the owner and was translated there.
  owner.SetAccelerators({{'S', kCtrlMask, 32791}, {'O', kCtrlMask, 32797}});
  std::vector<std::string> steps;
  owner.OnCommand(32791, [&] { steps.push_back("save"); });
  // The dialog's modal loop runs inside this handler. "options" is logged before it and "options
  // closed" after RunModal has returned, so two entries in steps mean that the dialog is closed.
  owner.OnCommand(32797, [&] {
    steps.push_back("options");
    Window options(DialogWith("COptionsDlg", {{.kind = ControlKind::CommandButton,
                                               .id = IDOK,
                                               .caption = "OK",
                                               .rect = {10, 10, 50, 14},
                                               .style = style::kDefault}}));
    options.SetOwner(&owner);
    // The timer ends the dialog with 0 while Esc is expected to give 2, so a lost Esc shows up in
    // the log as "options closed 0".
    options.On(Event::Timer, Ref(4), [&](EventArgs&) { options.EndModal(0); });  // against a lost Esc
    options.On(Event::Load, [&](EventArgs&) {
      options.SetTimer(4, 10000);
      // The user closes the dialog with Esc once it has the keyboard.
      wxTheApp->CallAfter([&] {
        PumpUntil([&] { return x::HasKeyboard(TopLevelOf(options)); }, kGuard);
        x::PressKey("", "Escape");
      });
    });
    steps.push_back("options closed " + std::to_string(options.RunModal()));
  });
  owner.On(Event::Timer, Ref(3), [&](EventArgs&) {
    // The timer is stopped first because this handler pumps events itself; another tick would
    // start the same key presses again in the middle of the run.
    owner.KillTimer(3);
    x::PressKey("ctrl", "o");
    PumpUntil([&] { return steps.size() >= 2; }, kGuard);
    // Pressed right after the dialog's closing was logged, with no click and no SetFocus in
    // between: the keyboard must have come back to the owner by itself.
    x::PressKey("ctrl", "s");
    PumpUntil([&] { return steps.size() >= 3; }, kGuard);
    owner.EndModal(IDOK);
  });
  owner.Create();
  owner.SetTimer(3, 100);
  owner.RunModal();
  EXPECT_EQ(steps, (std::vector<std::string>{"options", "options closed 2", "save"}));
}

// A static that asks for notifications hears the pointer: its hover look
// comes and goes, and a click reaches it.
TEST_F(WxInputTest, StaticsThatAskForNotificationsGetTheMouse) {
  Window& about = Make(DialogWith(
      "CAboutDlg",
      {{.kind = ControlKind::Label, .id = 1053, .caption = "http://www.example.invalid/", .rect = {65, 93, 120, 8}},
       {.kind = ControlKind::Label, .id = 1052, .caption = "Home page:", .rect = {7, 93, 55, 8}}}));
  std::vector<std::string> heard;
  auto& link = about.At(1053);
  // Only control 1053 gets the notify style. Control 1052 keeps its own and serves as the
  // counterpart whose click must not be heard.
  link.ModifyStyle(style::kNotify, 0);
  about.On(Event::MouseMove, 1053, [&](EventArgs& a) {
    // The point is relative to the control and may lie outside it, which is how the handler learns
    // that the pointer has left. The right and bottom edges are exclusive: in a control 100 pixels
    // wide, x = 99 is in and x = 100 is out.
    Rect r = link.PixelRect();
    bool inside = a.point.x >= 0 && a.point.y >= 0 && a.point.x < r.width && a.point.y < r.height;
    std::string what = inside ? "in" : "out";
    // Only a change is logged, so a run of moves inside the control gives a single "in". Once
    // "click" is the last entry, a further move inside would be logged as "in" again.
    if (heard.empty() || heard.back() != what) heard.push_back(what);
  });
  about.OnClick(1053, [&] { heard.push_back("click"); });
  about.OnClick(1052, [&] { heard.push_back("click on a plain static"); });
  ShowWithKeyboard(about);
  wxRect r = WidgetOf(about, 1053)->GetScreenRect();
  wxRect plain = WidgetOf(about, 1052)->GetScreenRect();
  x::MovePointer(r.x + 5, r.y + r.height / 2);
  ASSERT_TRUE(PumpUntil([&] { return !heard.empty(); }, kGuard));
  x::ClickPointer();
  ASSERT_TRUE(PumpUntil([&] { return heard.size() >= 2; }, kGuard));
  x::MovePointer(plain.x + 5, plain.y + plain.height / 2);
  x::ClickPointer();
  ASSERT_TRUE(PumpUntil([&] { return heard.size() >= 3; }, kGuard));
  // The wait above ends with "out", perhaps before the click on the plain static has been handled.
  // Pumping once more gives a wrongly raised click the chance to appear in the log.
  PumpPending();
  EXPECT_EQ(heard, (std::vector<std::string>{"in", "click", "out"}));
}

// Filling a list costs one toolkit call per edit (a batch: one for all);
// the widget shows what the model holds after every kind of edit.
TEST_F(WxInputTest, ListWidgetsFollowEveryEditOfTheirModel) {
  Window& w = Make(DialogWith(
      "FrmUpdate", {
                       {.kind = ControlKind::ListBox, .id = 1, .rect = {5, 5, 60, 60}},
                       {.kind = ControlKind::ComboBox, .id = 2, .rect = {70, 5, 60, 80}, .style = style::kDropDownList},
                       {.kind = ControlKind::ComboBox, .id = 3, .rect = {140, 5, 60, 80}},
                       {.kind = ControlKind::ComboBox,
                        .id = 4,
                        .rect = {70, 30, 60, 80},
                        .style = style::kDropDownList | style::kSorted},
                   }));
  w.Show();
  for (int id : {1, 2, 3, 4}) {
    SCOPED_TRACE(id);
    auto& list = w.Get<ListControl>(id);
    wxWindow* widget = WidgetOf(w, id);
    // Reads the texts back from the toolkit's widget, directly for a list box and through the
    // helpers for the drop-downs. The tests compare them with model() and not with a fixed list,
    // as the sorted control keeps its entries in another order.
    auto shown = [&] {
      std::vector<std::string> out;
      if (auto* box = dynamic_cast<wxListBox*>(widget)) {
        for (unsigned i = 0; i < box->GetCount(); ++i) out.emplace_back(box->GetString(i).utf8_str());
      } else {
        for (int i = 0; i < ShownCount(widget); ++i) out.push_back(EntryText(widget, i));
      }
      return out;
    };
    auto model = [&] {
      std::vector<std::string> out;
      for (const ListEntry& e : list.Items()) out.push_back(e.text);
      return out;
    };
    std::vector<ListEntry> batch;
    // The texts run from "Fragment 499" down to "Fragment 0", so the sorted drop-down cannot pass
    // by simply keeping the order in which they were added.
    for (int i = 0; i < 500; ++i) batch.push_back({"Fragment " + std::to_string(499 - i)});
    list.AddItems(batch);
    EXPECT_EQ(shown(), model());
    list.AddItem("zz last");
    list.InsertItem(3, "inserted");
    list.RemoveItem(0);
    // The choice is made before the second batch is added, and the check below then shows whether
    // widget and model still agree on it after the list has grown.
    list.SetListIndex(10);
    EXPECT_EQ(shown(), model());
    list.AddItems({{"more a"}, {"more b"}});
    EXPECT_EQ(shown(), model());
    if (auto* box = dynamic_cast<wxListBox*>(widget)) {
      EXPECT_EQ(box->GetSelection(), list.ListIndex());
    } else {
      EXPECT_EQ(ActiveEntry(widget), list.ListIndex());
    }
    list.Clear();
    EXPECT_TRUE(shown().empty());
  }
}

// The list view reads its rows from the model: every edit shows, and the
// last column reaches the list's right edge.
TEST_F(WxInputTest, ListViewsShowTheModelsRowsAndFillTheirWidth) {
  Window& w = Make(DialogWith("CSetupDlg", {{.kind = ControlKind::ListView, .id = 1000, .rect = {7, 7, 200, 100}}}));
  auto& list = w.Get<ListView>(1000);
  list.InsertColumn(0, "Name", 90);
  list.InsertColumn(1, "Label", 40);
  w.Show();
  std::vector<ListViewItem> rows(300);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    rows[i].text = "Item " + std::to_string(i);
    rows[i].subItems = {std::to_string(i)};
  }
  list.AddItems(rows);
  // The new row goes in at index 1, gets "W" in its second column and moves up to index 0 when the
  // first row is deleted. Row 1 is then "Item 1", and the count is back at 300. An edit that
  // missed the widget would shift the rows compared below.
  list.InsertItem(1, "Win 98");
  list.SetItemText(1, 1, "W");
  list.DeleteItem(0);
  list.Select(2);
  auto* view = static_cast<wxListCtrl*>(WidgetOf(w, 1000));
  ASSERT_EQ(view->GetItemCount(), list.ItemCount());
  // The first two rows lie where the edits were made; the middle and the last one show whether the
  // rows further down moved along with them.
  for (int i : {0, 1, 150, list.ItemCount() - 1}) {
    SCOPED_TRACE(i);
    EXPECT_EQ(view->GetItemText(i, 0), wxString::FromUTF8(list.ItemText(i, 0)));
    EXPECT_EQ(view->GetItemText(i, 1), wxString::FromUTF8(list.ItemText(i, 1)));
    EXPECT_EQ(view->GetItemState(i, wxLIST_STATE_SELECTED) != 0, list.Item(i).selected);
  }
  // The widget's last column is stretched to the edge, possibly only after some events have been
  // handled, hence the wait. The first column keeps its 90, and the stretched width must not flow
  // back into the model, which still says 40.
  ASSERT_TRUE(
      PumpUntil([&] { return view->GetColumnWidth(0) + view->GetColumnWidth(1) == view->GetClientSize().x; }, kGuard))
      << view->GetColumnWidth(0) << " + " << view->GetColumnWidth(1) << " != " << view->GetClientSize().x;
  EXPECT_EQ(view->GetColumnWidth(0), 90);
  EXPECT_EQ(list.Column(1).width, 40) << "the model keeps the program's width";
}

// A drop-down's template height includes its dropped list; closed, it covers
// only its own line (not the label and button under it) and shows its value.
TEST_F(WxInputTest, ADropDownIsDrawnAtItsClosedHeightShowingItsValue) {
  // Runs once for the plain list and once, with style 0, for the box with an edit field.
  for (std::uint32_t st : {style::kDropDownList, 0u}) {
    SCOPED_TRACE(st);
    Window& w = Make(DialogWith(
        "COptionsPage", {{.kind = ControlKind::ComboBox, .id = 1035, .rect = {7, 104, 200, 80}, .style = st},
                         {.kind = ControlKind::Label, .id = 1036, .caption = "Next line", .rect = {7, 120, 100, 8}}}));
    auto& combo = w.Get<ComboBox>(1035);
    for (const char* item : {"Windows 98", "MS DOS", "Linux"}) combo.AddItem(item);
    combo.SetListIndex(1);
    w.Show();
    wxWindow* widget = WidgetOf(w, 1035);
    wxRect below = WidgetOf(w, 1036)->GetRect();
    EXPECT_EQ(widget->GetPosition().y, ViewOf(w)->Scale().Y(104, Units::DialogUnits));
    // By its template the box would reach from 104 to 184 dialog units and cover the label at 120.
    // Closed, it must end no lower than the label's top.
    EXPECT_LE(widget->GetRect().GetBottom(), below.y) << "the closed drop-down covers the line below it";
    EXPECT_EQ(ActiveEntry(widget), 1);
    EXPECT_EQ(EntryText(widget, ActiveEntry(widget)), "MS DOS");
    // The height of 80 passed here again includes the dropped list: taken literally, the box would
    // reach from 90 to 170, past the label at 120.
    combo.Move(7, 90, 200, 80);  // moved by code: still its closed height
    EXPECT_LE(widget->GetRect().GetBottom(), below.y);
    w.Destroy();
  }
}

// The toggle button a drop-down opens its list with.
GtkWidget* DropButtonOf(GtkWidget* widget) {
  // Searches depth first and returns the first toggle button, or null if there is none. It walks
  // with gtk_container_forall because that also visits internal children, which
  // gtk_container_foreach leaves out.
  if (GTK_IS_TOGGLE_BUTTON(widget)) return widget;
  GtkWidget* found = nullptr;
  if (GTK_IS_CONTAINER(widget)) {
    gtk_container_forall(
        GTK_CONTAINER(widget),
        [](GtkWidget* child, gpointer data) {
          auto* out = static_cast<GtkWidget**>(data);
          // The walk cannot be stopped early, so once a button is found the remaining children are
          // passed over.
          if (!*out) *out = DropButtonOf(child);
        },
        &found);
  }
  return found;
}

// The open list of a drop-down: the tree view in the popup window the
// platform shows for it.
GtkTreeView* OpenListView() {
  GtkTreeView* found = nullptr;
  // The list returned is the caller's to free, but the windows in it are not, so only the list
  // itself is released at the end.
  GList* tops = gtk_window_list_toplevels();
  for (GList* t = tops; t && !found; t = t->next) {
    auto* window = GTK_WINDOW(t->data);
    // A drop-down's list is told apart from other top-level windows by three things together:
    // popup type, visible, and the combo type hint. If no window has all three, the result is
    // null.
    if (gtk_window_get_window_type(window) != GTK_WINDOW_POPUP || !gtk_widget_get_visible(GTK_WIDGET(window)) ||
        gtk_window_get_type_hint(window) != GDK_WINDOW_TYPE_HINT_COMBO)
      continue;
    // A std::function so that it can call itself. The C callback cannot capture anything, so it
    // receives the address of look as its user data.
    std::function<void(GtkWidget*)> look = [&](GtkWidget* w) {
      if (GTK_IS_TREE_VIEW(w)) found = GTK_TREE_VIEW(w);
      if (!found && GTK_IS_CONTAINER(w))
        gtk_container_foreach(
            GTK_CONTAINER(w), [](GtkWidget* child, gpointer f) { (*static_cast<decltype(look)*>(f))(child); }, &look);
    };
    look(GTK_WIDGET(window));
  }
  g_list_free(tops);
  return found;
}

// Clicks on a row of the open list.
void ClickRow(int row) {
  GtkTreeView* view = OpenListView();
  ASSERT_NE(view, nullptr);
  // The -1 ends the list of indices and is not part of the path.
  GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
  GdkRectangle cell;
  gtk_tree_view_get_background_area(view, path, nullptr, &cell);
  gtk_tree_path_free(path);
  // A local x does not hide the namespace alias x, because a name before :: is looked up among
  // namespaces and types only. The row's rectangle is relative to the tree view's bin window,
  // whose origin turns it into screen coordinates.
  int x = 0, y = 0;
  gdk_window_get_origin(gtk_tree_view_get_bin_window(view), &x, &y);
  x::MovePointer(x + cell.x + 20, y + cell.y + cell.height / 2);
  // The list handles the pointer's arrival on the row before the button goes down.
  x::Sync();
  PumpPending();
  x::ClickPointer();
}

// The blocked fragments of the data manager: a drop-down of 100,000 entries
// opens its list at once (the toolkit's own list of that length ends the
// program), whichever way the user opens it, and picks from it as a short
// one does; Escape or a click elsewhere closes it with nothing changed.
TEST_F(WxInputTest, ALongDropDownOpensItsListAndPicksFromIt) {
  enum class Open { ByCall, ByClick, ByKey };
  struct Case {
    const char* name;
    std::uint32_t style;
    Open open;
    std::function<void(wxWindow* widget)> act;
    int index;  // the chosen entry afterwards
    std::vector<std::string> events;
    bool low = false;  // the window sits at the screen's bottom: no room under the box
  };
  // Makes an act that presses the given keys one after the other. The names are captured by value,
  // as the parameter is gone by the time the act runs.
  auto keys = [](std::vector<const char*> names) {
    return [names](wxWindow*) {
      for (const char* key : names) x::PressKey("", key);
    };
  };
  auto click_far_away = [](wxWindow* widget) {
    // The point lies inside the window, 5 pixels from its lower left corner, away from the box
    // near the top, so the click falls on the window itself.
    wxRect top = wxGetTopLevelParent(widget)->GetScreenRect();
    x::MovePointer(top.x + 5, top.GetBottom() - 5);
    x::ClickPointer();
  };
  // Every case starts with entry 5 chosen. Down, Down, Return therefore ends on 7, while Down,
  // Escape stays on 5. An empty list of events means that moving through the open list and closing
  // it must raise nothing.
  std::vector<Case> cases = {
      {"list, opened by the toolkit's call, Enter on the second entry down",
       style::kDropDownList,
       Open::ByCall,
       keys({"Down", "Down", "Return"}),
       7,
       {"click 7 Fragment 7"}},
      {"list, opened by a click on it, Enter on the entry chosen already",
       style::kDropDownList,
       Open::ByClick,
       keys({"Return"}),
       5,
       {"click 5 Fragment 5"}},
      {"list, opened by Alt+Down, Escape", style::kDropDownList, Open::ByKey, keys({"Down", "Escape"}), 5, {}},
      {"list, a click elsewhere", style::kDropDownList, Open::ByClick, click_far_away, 5, {}},
      {"with edit, opened by a click on its button, Enter on the next entry",
       0,
       Open::ByClick,
       keys({"Down", "Return"}),
       6,
       {"click 6 Fragment 6"}},
      {"with edit, opened by the toolkit's call, Escape", 0, Open::ByCall, keys({"Up", "Escape"}), 5, {}},
      {"with edit, a click elsewhere", 0, Open::ByKey, click_far_away, 5, {}},
      {"list, a click on the third entry shown",
       style::kDropDownList,
       Open::ByClick,
       [](wxWindow*) { ClickRow(7); },
       7,
       {"click 7 Fragment 7"}},
      {"with edit, a click on the second entry shown",
       0,
       Open::ByCall,
       [](wxWindow*) { ClickRow(6); },
       6,
       {"click 6 Fragment 6"}},
      {"list at the screen's bottom, a click on an entry above the box",
       style::kDropDownList,
       Open::ByClick,
       [](wxWindow*) { ClickRow(8); },
       8,
       {"click 8 Fragment 8"},
       true},
      {"with edit at the screen's bottom, Enter",
       0,
       Open::ByKey,
       keys({"Down", "Return"}),
       6,
       {"click 6 Fragment 6"},
       true},
  };
  std::vector<ListEntry> fragments;
  // Built once, outside the loop, because all cases use the same 100,000 entries.
  for (int i = 0; i < 100000; ++i) fragments.push_back({"Fragment " + std::to_string(i)});
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    Window& w = Make(DialogWith("FrmDataManager",
                                {{.kind = ControlKind::ComboBox,
                                  .name = "CboFragments",
                                  .id = 1,
                                  .rect = {900, 300, 2400, 1200},
                                  .style = c.style}},
                                WindowKind::Form));
    auto& combo = w.Get<ComboBox>(1);
    combo.AddItems(fragments);
    // Chosen before the handlers are attached, so the log holds only what the user's input causes.
    combo.SetListIndex(5);
    std::vector<std::string> events;
    auto state = [&] { return std::to_string(combo.ListIndex()) + " " + combo.Text(); };
    w.On(Event::SelChange, 1, [&](EventArgs&) { events.push_back("sel " + state()); });
    w.On(Event::Click, 1, [&](EventArgs&) { events.push_back("click " + state()); });
    w.On(Event::Change, 1, [&](EventArgs&) { events.push_back("change " + state()); });
    ShowWithKeyboard(w);
    if (c.low) {
      wxTopLevelWindow* top = TopLevelOf(w);
      // Places the window so that its lower edge meets the screen's. The wait below accepts a
      // position up to 40 pixels higher than the one asked for.
      wxPoint low(top->GetPosition().x, wxGetDisplaySize().y - top->GetSize().y);
      top->Move(low);
      ASSERT_TRUE(PumpUntil([&] { return top->GetScreenPosition().y >= low.y - 40; }, kGuard));
      x::Sync();
      PumpPending();
    }
    wxWindow* widget = WidgetOf(w, 1);
    GtkWidget* button = DropButtonOf(GTK_WIDGET(widget->GetHandle()));
    ASSERT_NE(button, nullptr);
    switch (c.open) {
      case Open::ByCall: gtk_combo_box_popup(GTK_COMBO_BOX(widget->GetHandle())); break;
      case Open::ByClick: {
        GtkAllocation box;
        // The button's allocation is relative to the GdkWindow it is drawn in, so the origin of
        // that window has to be added to get a point on the screen.
        gtk_widget_get_allocation(button, &box);
        int x = 0, y = 0;
        gdk_window_get_origin(gtk_widget_get_window(button), &x, &y);
        x::MovePointer(x + box.x + box.width / 2, y + box.y + box.height / 2);
        x::ClickPointer();
        break;
      }
      case Open::ByKey:
        // Alt+Down goes to the focused widget, so the box must have the focus before the key is
        // pressed.
        FocusWidget(w, 1);
        x::PressKey("alt", "Down");
        break;
    }
    ASSERT_TRUE(PumpUntil([&] { return DropListShown(widget); }, kGuard)) << "the list did not open";
    x::Sync();
    PumpPending();
    {
      // Under the box (above it where there is no room), on the screen, the
      // chosen entry selected.
      GtkTreeView* view = OpenListView();
      ASSERT_NE(view, nullptr);
      GtkWidget* popup = gtk_widget_get_toplevel(GTK_WIDGET(view));
      int px = 0, py = 0;
      gdk_window_get_origin(gtk_widget_get_window(popup), &px, &py);
      wxRect box = widget->GetScreenRect();
      // The list must clear the box on whichever side it opens: its lower edge at or above the
      // box's top when the window sits low, else its upper edge at or below the box's bottom.
      if (c.low) {
        EXPECT_LE(py + gtk_widget_get_allocated_height(popup), box.y);
      } else {
        EXPECT_GE(py, box.GetBottom());
      }
      EXPECT_GE(py, 0);
      EXPECT_LE(py + gtk_widget_get_allocated_height(popup), wxGetDisplaySize().y);
      EXPECT_GE(gtk_widget_get_allocated_width(popup), box.width);
      GtkTreeModel* model = nullptr;
      GtkTreeIter iter;
      // The call fails if no row is selected, so this also proves that the list opened with a
      // selection. The list is flat, which makes the path's first index the row number.
      ASSERT_TRUE(gtk_tree_selection_get_selected(gtk_tree_view_get_selection(view), &model, &iter));
      GtkTreePath* path = gtk_tree_model_get_path(model, &iter);
      EXPECT_EQ(gtk_tree_path_get_indices(path)[0], 5);
      gtk_tree_path_free(path);
    }
    c.act(widget);
    ASSERT_TRUE(PumpUntil([&] { return !DropListShown(widget); }, kGuard)) << "the list stays open";
    // Where no events are expected this returns at once, and it is the pump after it that lets an
    // unwanted event reach the log.
    PumpUntil([&] { return events.size() >= c.events.size(); }, kGuard);
    PumpPending();
    EXPECT_EQ(events, c.events);
    EXPECT_EQ(combo.ListIndex(), c.index);
    EXPECT_EQ(combo.Text(), "Fragment " + std::to_string(c.index));
    // The widget is checked apart from the model, since it could show another entry than the one
    // the model holds; for a box with an edit field the visible text must match as well.
    EXPECT_EQ(ActiveEntry(widget), c.index);
    if (auto* edit = dynamic_cast<wxComboBox*>(widget)) {
      EXPECT_EQ(edit->GetValue(), wxString::FromUTF8("Fragment " + std::to_string(c.index)));
    }
    EXPECT_FALSE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(button))) << "the button stays pressed";
    w.Destroy();
  }
}

// Zefa starts maximised: with no window manager to do it, the window takes
// the work area itself and the model knows it is maximised.
TEST_F(WxInputTest, AMaximisedWindowFillsTheWorkAreaAlsoWithoutAWindowManager) {
  WindowSpec spec = DialogWith(
      "FrmZEFA", {{.kind = ControlKind::Label, .name = "Label1", .caption = "Kiosk", .rect = {120, 120, 1200, 300}}},
      WindowKind::Form);
  spec.sizable = true;
  spec.maximizeBox = true;
  spec.initialState = WindowState::Maximized;
  Window& form = Make(spec);
  Size resized{};
  // Keeps the size the model reports at the latest Resize, so the comparison below shows whether
  // the handler has heard of the final size.
  form.On(Event::Resize, [&](EventArgs&) { resized = form.ClientPixels(); });
  form.Show();
  wxTopLevelWindow* top = TopLevelOf(form);
  wxRect area = wxGetClientDisplayRect();
  // Either outcome will do: the window covers the work area by itself, or a window manager has
  // maximised it.
  ASSERT_TRUE(PumpUntil([&] { return top->GetRect() == area || top->IsMaximized(); }, kGuard))
      << "the window stays at " << top->GetSize().x << "x" << top->GetSize().y;
  PumpPending();
  EXPECT_EQ(form.State(), WindowState::Maximized);
  wxSize client = top->GetClientSize();
  EXPECT_EQ(resized, (Size{client.x, client.y}));
  // Three quarters leaves room for a frame and title bar: with a work area 1024 pixels wide, the
  // client area must be at least 768.
  EXPECT_GE(client.x, area.width * 3 / 4);
  EXPECT_GE(client.y, area.height * 3 / 4);
  // Going back to Normal must shrink the real window below the work area's width as well as change
  // the state in the model.
  form.SetState(WindowState::Normal);
  ASSERT_TRUE(PumpUntil([&] { return top->GetSize().x < area.width; }, kGuard));
  EXPECT_EQ(form.State(), WindowState::Normal);
}

}  // namespace
}  // namespace platform::ui::wx
