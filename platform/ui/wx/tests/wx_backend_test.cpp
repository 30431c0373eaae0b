// The model shown as real windows: geometry in twips and dialog units, model
// changes reaching the widgets at once, the user's input reaching the model
// before the handlers, menus and accelerators, native message boxes, wizard
// buttons, posted messages and timers.

#include "wx_backend.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/dcclient.h>
#include <wx/settings.h>
#include <wx/timer.h>

#include "platform/files.h"
#include "platform/ui/ui.h"
#include "wx_app.h"
#include "wx_test_display.h"
#include "wx_units.h"
#include "wx_message_box.h"
#include "wx_window_view.h"
#include "x_input.h"

namespace platform::ui::wx {
namespace {

using namespace std::chrono_literals;

// Runs the conversion without a window. A twip is 1/1440 inch, so a pixel is 15 twips at 96 dpi
// and 12 at 120 dpi.
TEST(UnitScaleTest, ConvertsTwipsAtTheLogicalResolutionAndDialogUnitsByBaseUnits) {
  struct Case {
    UnitScale scale;
    Units units;
    Rect design;
    Rect pixels;
  };
  const UnitScale classic{96, 96, 6, 13};
  const UnitScale large_font{96, 96, 7, 15};
  const UnitScale high_dpi{120, 120, 6, 13};
  // The expected sizes come from converted edges. At 120 dpi the box runs from 600 / 12 = 50 to
  // 2415 / 12 = 201.25, rounded to 201, so it is 151 wide. In dialog units with a base of 6, the
  // left edge 7 * 6 / 4 = 10.5 becomes 11 and the right edge 57 * 6 / 4 = 85.5 becomes 86, which
  // leaves 75.
  for (const Case& c : {
           // 15 twips a pixel at 96 dpi: the password box of a small dialog.
           Case{classic, Units::Twips, {600, 720, 1815, 375}, {40, 48, 121, 25}},
           Case{high_dpi, Units::Twips, {600, 720, 1815, 375}, {50, 60, 151, 31}},
           // Dialog units: x times base/4, y times base/8, rounded as MulDiv rounds.
           Case{classic, Units::DialogUnits, {7, 7, 50, 14}, {11, 11, 75, 23}},
           Case{large_font, Units::DialogUnits, {7, 7, 50, 14}, {12, 13, 88, 26}},
           Case{classic, Units::Pixels, {3, 4, 5, 6}, {3, 4, 5, 6}},
       }) {
    EXPECT_EQ(c.scale.ToPixels(c.design, c.units), c.pixels);
  }
  // Edges convert, so controls that touch in design units touch on screen.
  Rect left = classic.ToPixels({10, 10, 33, 10}, Units::DialogUnits);
  // The shared edge lies at 10 + 33 = 43 units, and 43 * 6 / 4 = 64.5 has to round the same way
  // for both controls.
  Rect right = classic.ToPixels({43, 10, 33, 10}, Units::DialogUnits);
  EXPECT_EQ(left.Right(), right.left);
  // The way back: 96 pixels at 96 dpi are one inch, which is 1440 twips.
  EXPECT_EQ(classic.FromPixelsX(96, Units::Twips), 1440);
}

// Owns the windows a test opens through Open and takes them down after it, so that none stays on
// the screen to take focus or keys from the next test.
class WxBackendTest : public ::testing::Test {
 protected:
  void SetUp() override { REQUIRE_WX_DISPLAY(); }
  void TearDown() override {
    // A test may have closed its window itself, so those no longer open are passed over. The pump
    // at the end lets the events of the closing run before the next test starts.
    for (auto& w : windows_)
      if (w->IsOpen()) w->Destroy();
    windows_.clear();
    PumpFor(30ms);
  }

  // Makes the model and leaves the window unshown, so a test can add handlers and menus before it
  // calls Show or Create. The reference stays valid when later windows are opened, because the
  // vector holds pointers and a reallocation does not move the windows.
  Window& Open(WindowSpec spec) {
    windows_.push_back(std::make_unique<Window>(std::move(spec)));
    Window& w = *windows_.back();
    return w;
  }

  // Finds the native widget behind a control, given by name, by numeric id or by name and index.
  // The tests call it after Show and cast the result to the wx class they expect for that kind of
  // control.
  static wxWindow* WidgetOf(Window& w, const Ref& ref) { return ViewOf(w)->WidgetOf(w.At(ref)); }

  std::vector<std::unique_ptr<Window>> windows_;
};

// An empty form of the data manager's kind, in twips.
WindowSpec DataManagerForm(Size clientSize) {
  WindowSpec s;
  s.kind = WindowKind::Form;
  s.name = "FrmUpdate";
  s.caption = "Data Manager";
  s.units = Units::Twips;
  // In twips: the {10170, 8520} of the centring test is 678 by 568 pixels at 96 dpi.
  s.clientSize = clientSize;
  return s;
}

// The form shared by the tests of geometry, model changes and user input, with one control of each
// kind they touch. They look the controls up by name, so a renamed control has to be renamed there
// too. At 96 dpi the client area of 2925 by 1920 twips is 195 by 128 pixels.
WindowSpec PasswordForm() {
  WindowSpec s;
  s.kind = WindowKind::Form;
  s.name = "FrmPW";
  s.caption = "Password";
  s.units = Units::Twips;
  s.clientSize = {2925, 1920};
  s.backColor = RGB(255, 255, 255);
  s.controls = {
      {.kind = ControlKind::Label,
       .name = "LabelPW",
       .caption = "Enter your password",
       .rect = {570, 240, 1935, 240},
       .font = {.name = "Arial", .points = 9.75, .bold = true},
       .foreColor = RGB(0, 0, 192)},
      {.kind = ControlKind::TextBox, .name = "TextPW", .rect = {600, 720, 1815, 375}, .passwordChar = U'*'},
      {.kind = ControlKind::CommandButton,
       .name = "CmdPWOK",
       .caption = "OK",
       .rect = {1080, 1320, 855, 375},
       .font = {.name = "Arial Black", .points = 12}},
      {.kind = ControlKind::ComboBox,
       .name = "ComboCategories",
       .rect = {120, 1500, 1500, 360},
       .style = style::kDropDownList},
      {.kind = ControlKind::CheckBox, .name = "CheckSave", .caption = "Save", .rect = {1800, 1500, 900, 300}},
      {.kind = ControlKind::ProgressBar, .name = "Progress", .rect = {120, 1860, 2600, 60}},
  };
  return s;
}

// Checks the two ways of laying out: a form in twips, whose widgets must match the converted
// rectangles exactly, and a dialog, whose captions must fit the boxes they were designed for.
TEST_F(WxBackendTest, FormControlsSitAtTheirTwipsAndDialogCaptionsFitTheirBoxes) {
  Window& form = Open(PasswordForm());
  form.Show();
  const UnitScale& scale = ViewOf(form)->Scale();
  for (const char* name : {"LabelPW", "TextPW", "CmdPWOK"}) {
    SCOPED_TRACE(name);
    wxRect r = WidgetOf(form, name)->GetRect();
    // The expectation is computed with the form's own scale, so the test holds at whatever
    // resolution the display reports.
    Rect expected = scale.ToPixels(form.At(name).Geometry(), Units::Twips);
    EXPECT_EQ(Rect(r.x, r.y, r.width, r.height), expected);
  }
  wxSize client = TopLevelOf(form)->GetClientSize();
  // The size in the spec is that of the client area, without the frame or the title bar.
  EXPECT_EQ(client, wxSize(scale.X(2925, Units::Twips), scale.Y(1920, Units::Twips)));

  // A dialog's controls scale with the dialog font's base units, so a caption
  // that fitted its box on the old system fits it here too.
  WindowSpec dialog;
  dialog.kind = WindowKind::Dialog;
  dialog.name = "CWizardEndPage1";
  dialog.caption = "Vantor Wizard";
  dialog.clientSize = {317, 143};
  dialog.font = {.name = "MS Sans Serif", .points = 8};
  dialog.controls = {
      {.kind = ControlKind::Label, .id = 1003, .caption = "Configuration name:", .rect = {92, 40, 80, 8}},
      {.kind = ControlKind::CommandButton, .id = 1016, .caption = "C&hange password", .rect = {176, 74, 70, 14}},
      // The network setup page's box at the page's right edge: its text is wider in this
      // machine's face than in the old one.
      {.kind = ControlKind::CheckBox, .id = 1021, .caption = "Auto &increment", .rect = {245, 99, 55, 10}}};
  Window& d = Open(dialog);
  d.Show();
  for (int id : {1003, 1016, 1021}) {
    SCOPED_TRACE(id);
    wxWindow* w = WidgetOf(d, id);
    // The ampersand marks the access key and is not drawn, so it must not count in the measured
    // width.
    wxString label = wxControl::RemoveMnemonics(w->GetLabel());
    EXPECT_LE(w->GetTextExtent(label).x, w->GetSize().x) << "the caption is cut off";
    gint minimum = 0, natural = 0;
    // The width of the text leaves out what GTK draws around it, such as a button's padding or the
    // box of a check box. The natural width includes that, so a control can pass the check above
    // and still fail this one.
    gtk_widget_get_preferred_width(w->GetHandle(), &minimum, &natural);
    EXPECT_LE(natural, w->GetSize().x) << "the control needs more room than its box";
  }
}

// Each widget is read straight after the model was changed, with no events pumped in between. A
// backend that put its updates off to the event loop would fail here.
TEST_F(WxBackendTest, ModelChangesShowAtOnce) {
  Window& form = Open(PasswordForm());
  form.Show();
  auto* text = static_cast<wxTextCtrl*>(WidgetOf(form, "TextPW"));
  auto* button = WidgetOf(form, "CmdPWOK");
  auto* combo = static_cast<wxChoice*>(WidgetOf(form, "ComboCategories"));
  auto* check = static_cast<wxCheckBox*>(WidgetOf(form, "CheckSave"));
  auto* gauge = static_cast<wxGauge*>(WidgetOf(form, "Progress"));

  form.Get<TextBox>("TextPW").SetText("secret");
  EXPECT_EQ(text->GetValue(), "secret");
  form.Get<Label>("LabelPW").SetCaption("Try again");
  EXPECT_EQ(WidgetOf(form, "LabelPW")->GetLabel(), "Try again");
  form.At("CmdPWOK").SetEnabled(false);
  EXPECT_FALSE(button->IsEnabled());
  form.At("CmdPWOK").SetVisible(false);
  EXPECT_FALSE(button->IsShown());
  auto& categories = form.Get<ComboBox>("ComboCategories");
  categories.AddItem("News");
  categories.AddItem("Sports");
  // Indexes count from 0, so 1 is the second entry, \"Sports\".
  categories.SetListIndex(1);
  EXPECT_EQ(combo->GetCount(), 2u);
  EXPECT_EQ(combo->GetSelection(), 1);
  form.Get<CheckBox>("CheckSave").SetValue(1);
  EXPECT_TRUE(check->GetValue());
  auto& bar = form.Get<ProgressBar>("Progress");
  // The range is set before the position, so that 50 lies inside it and the gauge can show both
  // numbers unchanged.
  bar.SetRange(0, 200);
  bar.SetPos(50);
  EXPECT_EQ(gauge->GetRange(), 200);
  EXPECT_EQ(gauge->GetValue(), 50);
  form.SetCaption("ZEFA - Home");
  EXPECT_EQ(TopLevelOf(form)->GetTitle(), "ZEFA - Home");
  // Move takes the units of the form: 1500 by 300 twips come out as 100 by 20 pixels at 96 dpi.
  form.At("TextPW").Move(0, 0, 1500, 300);
  EXPECT_EQ(text->GetRect(),
            wxRect(0, 0, ViewOf(form)->Scale().X(1500, Units::Twips), ViewOf(form)->Scale().Y(300, Units::Twips)));
}

// Sends the widget the event of a button press directly, without a pointer. The handlers have run
// when it returns, so a test can look at the results on the next line.
void Click(wxWindow* w) {
  wxCommandEvent e(wxEVT_BUTTON, w->GetId());
  e.SetEventObject(w);
  w->ProcessWindowEvent(e);
}

// The handlers write down what the model holds at the moment they run. An entry such as
// \"change:pw\" therefore proves that the text was in the model before the handler was called, not
// merely afterwards.
TEST_F(WxBackendTest, UserInputUpdatesTheModelBeforeTheHandlersRun) {
  Window& form = Open(PasswordForm());
  std::vector<std::string> seen;
  form.On(Event::Change, "TextPW", [&](EventArgs&) { seen.push_back("change:" + form.At("TextPW").Text()); });
  form.On(Event::LostFocus, "TextPW", [&](EventArgs&) { seen.push_back("lostfocus"); });
  form.OnClick("CmdPWOK", [&] { seen.push_back("click:" + form.At("TextPW").Text()); });
  form.OnClick("ComboCategories",
               [&] { seen.push_back("combo:" + std::to_string(form.Get<ComboBox>("ComboCategories").ListIndex())); });
  form.Show();
  form.Get<ComboBox>("ComboCategories").AddItem("News");
  form.Get<ComboBox>("ComboCategories").AddItem("Sports");

  // Typing: the widget's text reaches the model, then the handler sees it.
  static_cast<wxTextCtrl*>(WidgetOf(form, "TextPW"))->SetValue("pw");
  // SetValue sends the text event as typing does, while ChangeValue would send none. It is handled
  // inside the call, so the entry must be there already.
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), "change:pw");
  EXPECT_EQ(form.At("TextPW").Text(), "pw");

  // Focus moving to the button: the text box's LostFocus runs before Click.
  seen.clear();
  // A LostFocus can be expected only from the control that the model takes to have the focus, so
  // this is checked before the focus is moved.
  ASSERT_EQ(form.Focus(), &form.At("TextPW"));
  wxWindow* button = WidgetOf(form, "CmdPWOK");
  // The focus event is made by hand, so the result does not depend on whether the display really
  // gives the button the keyboard.
  wxFocusEvent focus(wxEVT_SET_FOCUS, button->GetId());
  focus.SetEventObject(button);
  button->ProcessWindowEvent(focus);
  Click(button);
  EXPECT_EQ(seen, (std::vector<std::string>{"lostfocus", "click:pw"}));

  // A disabled control takes no click.
  seen.clear();
  form.At("CmdPWOK").SetEnabled(false);
  // An event sent this way reaches the widget's handlers even when the widget is disabled, so it
  // is the backend that has to drop the click.
  Click(button);
  EXPECT_TRUE(seen.empty());

  // Choosing in a combo box: the model's index first, then its Click, once.
  auto* choice = static_cast<wxChoice*>(WidgetOf(form, "ComboCategories"));
  // SetSelection sends no event, so the choice event a user would cause follows by hand. The
  // comparison with the whole list also catches a Click that comes twice.
  choice->SetSelection(1);
  wxCommandEvent chosen(wxEVT_CHOICE, choice->GetId());
  chosen.SetEventObject(choice);
  chosen.SetInt(1);
  choice->ProcessWindowEvent(chosen);
  EXPECT_EQ(seen, (std::vector<std::string>{"combo:1"}));
}

// Follows command ids in both directions: from the model to the wx menu when an item is disabled,
// and from a wx menu event or a key back to the model's handlers.
TEST_F(WxBackendTest, MenusFollowTheModelAndKeysGoThroughItsAccelerators) {
  WindowSpec spec;
  spec.kind = WindowKind::Dialog;
  spec.name = "CSetupDlg";
  spec.templateId = 102;
  spec.caption = "Velmora Vantor Setup";
  spec.clientSize = {200, 100};
  spec.controls = {{.kind = ControlKind::CommandButton, .id = 1005, .caption = "&View", .rect = {10, 10, 50, 14}}};
  Window& dlg = Open(spec);
  Menu vantor;
  // The part after the tab is the shortcut shown beside the item. What the key press below goes by
  // is the accelerator table, which holds Ctrl+S and not Alt+X.
  vantor.Item(32791, "&Save changes\tCtrl+S").Separator().Item(32775, "E&xit\tAlt+X");
  Menu menu;
  menu.Popup("Va&ntor", vantor);
  dlg.SetMenuBar(menu);
  dlg.SetAccelerators({{'S', kCtrlMask, 32791}});
  std::vector<int> commands;
  dlg.OnCommand(32791, [&] { commands.push_back(32791); });
  dlg.OnCommand(32775, [&] { commands.push_back(32775); });
  dlg.Show();

  wxMenuBar* bar = static_cast<wxFrame*>(TopLevelOf(dlg))->GetMenuBar();
  ASSERT_NE(bar, nullptr);
  // Command ids above wx's own limit are shown under ids of wx's range.
  int save = bar->FindMenuItem("Vantor", "Save changes");
  // The items are looked up by their text without ampersands or shortcut. The ids that come back
  // are those wx uses, and the calls on the menu bar below need these instead of 32791 and 32775.
  int exit = bar->FindMenuItem("Vantor", "Exit");
  ASSERT_NE(save, wxNOT_FOUND);
  ASSERT_NE(exit, wxNOT_FOUND);
  // The model is given its own id and the widget is asked under the wx id, so a wrong mapping
  // between the two shows up as an item that does not change.
  dlg.EnableMenuItem(32791, false);
  EXPECT_FALSE(bar->FindItem(save)->IsEnabled());
  dlg.EnableMenuItem(32791, true);
  EXPECT_TRUE(bar->FindItem(save)->IsEnabled());

  // Carries the wx id; the handler registered for 32775 runs only if the backend translates it
  // back.
  wxCommandEvent chosen(wxEVT_MENU, exit);
  TopLevelOf(dlg)->ProcessWindowEvent(chosen);
  EXPECT_EQ(commands, std::vector<int>{32775});

  // Ctrl+S is the table's accelerator; Ctrl+Q is in no table and does nothing.
  commands.clear();
  // wxEVT_CHAR_HOOK goes to the top-level window before the focused control gets the key, and that
  // is where accelerators are looked up. S must add one command and Q none, so the list ends with
  // a single entry.
  for (int key : {'S', 'Q'}) {
    wxKeyEvent press(wxEVT_CHAR_HOOK);
    press.m_keyCode = key;
    press.SetControlDown(true);
    press.SetRawControlDown(true);
    TopLevelOf(dlg)->ProcessWindowEvent(press);
  }
  EXPECT_EQ(commands, std::vector<int>{32791});
}

// The message box that is up now, once it has the keyboard, or null.
MessageBoxDialog* OpenBox() {
  // A box that is shown but does not have the keyboard yet is passed over, because keys typed at
  // that moment would go to another window. The caller's timer simply asks again on its next tick.
  for (wxWindow* w : wxTopLevelWindows) {
    auto* box = dynamic_cast<MessageBoxDialog*>(w);
    if (box && box->IsShown() && testing::HasKeyboard(box)) return box;
  }
  return nullptr;
}

// Answers the message box that opens next with keys typed at it, as a user
// would, and keeps what the box showed.
struct BoxAnswerer {
  // X key names such as \"Return\", \"Escape\" or \"space\", pressed one after the other.
  std::vector<std::string> keys;
  std::vector<std::string> captions;  // left to right
  int default_result = 0;
  std::string icon;
  wxRect rect;
  long style = 0;
  bool seen = false;
  int ticks_since = 0;
  wxTimer timer;
  // Has to exist before the message box opens, since the call that opens it returns only after the
  // answer. The timer ticks inside the box's own event loop, and it ends with this object.
  explicit BoxAnswerer(std::vector<std::string> k) : keys(std::move(k)) {
    timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
      MessageBoxDialog* box = OpenBox();
      if (!box) return;
      // The keys are typed once. If the box is still up 200 ticks of 50 ms later, about 10
      // seconds, it is closed with -1, which matches no expected result, so the test fails instead
      // of hanging.
      if (seen) {
        // The keys did not answer it: the box goes, and the result says so.
        if (++ticks_since == 200) box->EndModal(-1);
        return;
      }
      // Everything is read before the keys are pressed, because the first of them may already
      // close the box.
      seen = true;
      captions = box->ButtonCaptions();
      default_result = box->DefaultResult();
      icon = box->IconName();
      rect = box->GetScreenRect();
      style = box->GetWindowStyleFlag();
      testing::Sync();
      for (const std::string& key : keys) testing::PressKey("", key);
    });
    timer.Start(50);
  }
};

// Opens a real box for each style, answers it with keys and compares the result as well as what
// the box showed: the captions from left to right, the default button, the icon and the window
// style.
TEST_F(WxBackendTest, MessageBoxesHaveTheOldButtonsInTheirOrderWithTheirDefaultAndIcon) {
  struct Case {
    unsigned style;
    std::vector<std::string> keys;  // what the user presses
    int result;
    std::vector<std::string> captions;
    // Kept apart from the result because the pressed key need not be the default: Escape on OK and
    // Cancel gives IDCANCEL while the default stays IDOK.
    int default_result;
    // The icon's theme name, or empty for a style that asks for no icon.
    const char* icon;
  };
  // The rows pair styles with keys so that each rule shows. MB_DEFBUTTON2 moves the default to the
  // second button, so Return on Yes and No gives IDNO. For Abort, Retry and Ignore it makes Retry
  // the default, yet the letter i answers with Ignore through its access key.
  for (const Case& c : {
           Case{MB_OK, {"Return"}, IDOK, {"OK"}, IDOK, ""},
           Case{MB_OKCANCEL | MB_ICONQUESTION, {"Escape"}, IDCANCEL, {"OK", "Cancel"}, IDOK, "dialog-question"},
           Case{MB_YESNO | MB_ICONQUESTION, {"Return"}, IDYES, {"&Yes", "&No"}, IDYES, "dialog-question"},
           Case{MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, {"Return"}, IDNO, {"&Yes", "&No"}, IDNO, "dialog-question"},
           Case{MB_YESNOCANCEL | MB_ICONQUESTION,
                {"Escape"},
                IDCANCEL,
                {"&Yes", "&No", "Cancel"},
                IDYES,
                "dialog-question"},
           Case{MB_YESNOCANCEL | MB_DEFBUTTON3, {"Return"}, IDCANCEL, {"&Yes", "&No", "Cancel"}, IDCANCEL, ""},
           Case{MB_RETRYCANCEL | MB_ICONSTOP, {"Return"}, IDRETRY, {"&Retry", "Cancel"}, IDRETRY, "dialog-error"},
           Case{MB_RETRYCANCEL | MB_ICONSTOP, {"Escape"}, IDCANCEL, {"&Retry", "Cancel"}, IDRETRY, "dialog-error"},
           Case{MB_ABORTRETRYIGNORE | MB_ICONEXCLAMATION | MB_DEFBUTTON2,
                {"i"},
                IDIGNORE,
                {"&Abort", "&Retry", "&Ignore"},
                IDRETRY,
                "dialog-warning"},
           // No Cancel: Esc does nothing (the box stays for the N that follows).
           Case{MB_YESNO, {"Escape", "n"}, IDNO, {"&Yes", "&No"}, IDYES, ""},
           Case{MB_OK | MB_ICONEXCLAMATION, {"Escape"}, IDOK, {"OK"}, IDOK, "dialog-warning"},
           Case{MB_OK | MB_ICONINFORMATION, {"space"}, IDOK, {"OK"}, IDOK, "dialog-information"},
       }) {
    SCOPED_TRACE(c.style);
    // A new answerer for each box, as one types its keys a single time.
    BoxAnswerer answerer(c.keys);
    int result =
        ui::MessageBox(nullptr, "Do you want to apply changes to Vantor configuration NOW?", "Vantor Setup", c.style);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(answerer.captions, c.captions);
    EXPECT_EQ(answerer.default_result, c.default_result);
    EXPECT_EQ(answerer.icon, c.icon);
    EXPECT_FALSE(answerer.style & (wxMINIMIZE_BOX | wxMAXIMIZE_BOX | wxRESIZE_BORDER));
    // A close box is expected with a Cancel button or with a single button, where closing has one
    // clear meaning. Yes and No or Abort, Retry and Ignore have neither, so their boxes must come
    // without it.
    EXPECT_EQ((answerer.style & wxCLOSE_BOX) != 0,
              std::find(c.captions.begin(), c.captions.end(), "Cancel") != c.captions.end() || c.captions.size() == 1)
        << "a box without a cancel answer has no close box";
    // Without an owner the box sits in the middle of the screen.
    wxRect screen = wxGetClientDisplayRect();
    // Halving whole pixel sizes rounds down, so the centres may differ by a pixel or so; 2 is
    // allowed.
    EXPECT_NEAR(answerer.rect.x + answerer.rect.width / 2, screen.x + screen.width / 2, 2);
    EXPECT_NEAR(answerer.rect.y + answerer.rect.height / 2, screen.y + screen.height / 2, 2);
  }
}

// Two boxes, one with text far too long for a line and one whose caption is much wider than its
// text. Both are measured while they are up and then answered with No.
TEST_F(WxBackendTest, AMessageBoxWrapsLongTextFitsItsCaptionAndSitsOnItsOwner) {
  WindowSpec spec;
  spec.kind = WindowKind::Dialog;
  spec.name = "CSetupDlg";
  spec.caption = "Velmora Vantor Setup";
  spec.clientSize = {380, 220};
  Window& owner = Open(spec);
  owner.Show();
  wxRect owner_rect = TopLevelOf(owner)->GetScreenRect();
  struct Case {
    std::string text;
    std::string caption;
  };
  // 300 letters without a blank give the wrapping no place to break between words, so it has to
  // break inside the word to keep the box narrow.
  const std::string name(300, 'W');
  for (const Case& c :
       {Case{"The configuration \"" + name + "\" is invalid. Do you want to correct it?", "Vantor Setup"},
        Case{"Short.", "Velmora Vantor Setup - Options and passwords of every drive"}}) {
    SCOPED_TRACE(c.caption);
    std::string shown;
    wxRect rect;
    int caption_width = 0;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
      MessageBoxDialog* box = OpenBox();
      if (!box) return;
      // Stopped before the box is pressed, so that no further tick measures or answers it a second
      // time.
      timer.Stop();
      rect = box->GetScreenRect();
      for (wxWindow* child : box->GetChildren())
        if (auto* label = dynamic_cast<wxStaticText*>(child)) shown = std::string(label->GetLabelText().utf8_str());
      wxClientDC dc(box);
      dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).Bold());
      caption_width = dc.GetTextExtent(box->GetTitle()).x;
      box->Press(IDNO);
    });
    timer.Start(50);
    EXPECT_EQ(ui::MessageBox(&owner, c.text, c.caption, MB_YESNO | MB_ICONQUESTION), IDNO);
    // Every character is there, broken into lines of a readable width.
    std::string joined;
    // Wrapping may put a line break in place of a blank or inside a long word, so breaks and
    // blanks are taken out of both texts before they are compared. \"ab cd\" shown on two lines
    // becomes \"abcd\" on either side, while a lost or doubled letter still shows.
    for (char ch : shown)
      if (ch != '\n') joined += ch;
    std::string expected;
    for (char ch : c.text)
      if (ch != ' ') expected += ch;
    std::string joined_no_blanks;
    for (char ch : joined)
      if (ch != ' ') joined_no_blanks += ch;
    EXPECT_EQ(joined_no_blanks, expected);
    EXPECT_LE(rect.width, 720) << "the box is as wide as its longest word";
    // The 40 pixels beyond the text leave room for the close button and the edges of the title
    // bar.
    EXPECT_GE(rect.width, caption_width + 40) << "the caption is cut";
    // Centred on the owner, never at the screen's corner.
    EXPECT_NEAR(rect.x + rect.width / 2, owner_rect.x + owner_rect.width / 2, 2);
    EXPECT_NEAR(rect.y + rect.height / 2, owner_rect.y + owner_rect.height / 2, 2);
  }
}

// The worker's call waits for the answer while the box is shown by this thread. The events
// therefore have to be pumped before the join: joining first would leave both threads waiting for
// each other.
TEST_F(WxBackendTest, MessageBoxesFromAWorkerThreadShowOnTheWindowThread) {
  BoxAnswerer answerer({"Return"});
  // No button has the id 0, so 0 means that the box has not been answered yet.
  int result = 0;
  std::thread worker([&] { result = ui::MessageBox(nullptr, "Copy failed.", "Orvando", MB_RETRYCANCEL); });
  ASSERT_TRUE(PumpUntil([&] { return result != 0; }, 10s));
  worker.join();
  EXPECT_EQ(result, IDRETRY);
}

// Answers the file chooser that opens next with a file, or cancels it.
struct ChooserAnswerer {
  // The path to choose; when it is empty the chooser is cancelled.
  std::string file;
  std::filesystem::path expectFolder;  // when set, answer only once the chooser shows it
  std::string title;
  std::string folder;  // where the chooser opened
  // Counted from when the object is made, so the object belongs directly before the call that
  // opens the chooser.
  std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  wxTimer timer;
  // Works like BoxAnswerer: the timer is started before the blocking call and ticks in the
  // chooser's own loop. It looks for the chooser among GTK's top-level windows, notes its title
  // and folder and then sends the response.
  explicit ChooserAnswerer(std::string f, std::filesystem::path expect = {})
      : file(std::move(f)), expectFolder(std::move(expect)) {
    timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
      GList* windows = gtk_window_list_toplevels();
      for (GList* it = windows; it; it = it->next) {
        GtkWidget* w = GTK_WIDGET(it->data);
        if (!GTK_IS_FILE_CHOOSER_DIALOG(w) || !gtk_widget_get_visible(w)) continue;
        title = gtk_window_get_title(GTK_WINDOW(w)) ? gtk_window_get_title(GTK_WINDOW(w)) : "";
        if (gchar* current = gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(w))) {
          folder = current;
          g_free(current);
        }
        // The chooser takes its folder in the background: wait for it, the
        // deadline only guarding against one that never comes.
        std::error_code ec;
        // Until the expected folder shows, the chooser is left for the next tick 300 ms later.
        // After the deadline it is answered all the same, so the test fails on the folder it found
        // instead of waiting forever. The error code makes equivalent return false, not throw, for
        // a path that does not exist.
        if (!expectFolder.empty() && !(!folder.empty() && std::filesystem::equivalent(folder, expectFolder, ec)) &&
            std::chrono::steady_clock::now() < deadline)
          continue;
        if (file.empty()) {
          gtk_dialog_response(GTK_DIALOG(w), GTK_RESPONSE_CANCEL);
        } else {
          gtk_file_chooser_set_filename(GTK_FILE_CHOOSER(w), file.c_str());
          gtk_dialog_response(GTK_DIALOG(w), GTK_RESPONSE_ACCEPT);
        }
      }
      // GTK hands over the list but not the windows in it, so just the list is freed.
      g_list_free(windows);
    });
    timer.Start(300);
  }
};

TEST_F(WxBackendTest, TheOpenFileDialogAnswersWithAWindowsPath) {
  // The process id in the name keeps test runs going on side by side out of each other's folder.
  auto folder = std::filesystem::temp_directory_path() / ("ui-wx-open-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  // The file has to be there, since the request asks for an existing one.
  auto file = folder / "boot.bin";
  { std::ofstream(file) << "sector"; }
  OpenFileRequest request;
  request.title = "Import External Bootsector";
  // Pairs of a label and a pattern, divided by single bars and ended by two.
  request.filter = "Bootsector files (*.bin)|*.bin|All files (*.*)|*.*||";
  request.flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
  {
    ChooserAnswerer answerer(file.string());
    std::optional<std::string> chosen = GetOpenFileName(request);
    EXPECT_EQ(answerer.title, "Import External Bootsector");
    ASSERT_TRUE(chosen.has_value());
    EXPECT_NE(chosen->find('\\'), std::string::npos) << *chosen << " is no Windows path";
    // The answer is turned back into a path of this system and compared as a file, not as text,
    // because the temporary folder may be reached through a link.
    auto host = HostPathOf(*chosen);
    ASSERT_TRUE(host.has_value());
    EXPECT_TRUE(std::filesystem::equivalent(*host, file));
  }
  {
    ChooserAnswerer answerer("");
    EXPECT_EQ(GetOpenFileName(request), std::nullopt) << "a cancelled dialog chooses nothing";
  }
  {
    // The name given with its folder opens the chooser there.
    auto windows = WindowsPathOf(file);
    ASSERT_TRUE(windows.has_value());
    request.fileName = *windows;
    // Cancels the chooser, but not before it shows the folder; the answer of the call does not
    // matter here, just where the chooser opened.
    ChooserAnswerer answerer("", folder);
    GetOpenFileName(request);
    EXPECT_TRUE(!answerer.folder.empty() && std::filesystem::equivalent(answerer.folder, folder)) << answerer.folder;
  }
  std::filesystem::remove_all(folder);
}

// Each message carries its number in lParam, so the received values show both that none is missing
// and that they kept their order.
TEST_F(WxBackendTest, PostedMessagesAreHandledOnTheWindowThreadInOrder) {
  WindowSpec spec;
  spec.kind = WindowKind::Dialog;
  spec.name = "CProgressDialog";
  spec.clientSize = {100, 50};
  Window& dlg = Open(spec);
  const auto ui_thread = std::this_thread::get_id();
  std::vector<std::intptr_t> got;
  bool other_thread = false;
  dlg.OnMessage(WM_USER + 5, [&](const Message& m) -> std::intptr_t {
    got.push_back(m.lParam);
    // Gathered with |= so that a single message handled on the wrong thread is remembered to the
    // end.
    other_thread |= std::this_thread::get_id() != ui_thread;
    return 0;
  });
  dlg.Show();
  std::thread worker([&] {
    for (int i = 0; i < 200; ++i) dlg.Post(WM_USER + 5, 0, i);
  });
  // Joined before any event is pumped: Post has to queue the message and return, because waiting
  // for the handler would block the worker and this join with it. All 200 messages are therefore
  // waiting when the pump starts.
  worker.join();
  ASSERT_TRUE(PumpUntil([&] { return got.size() == 200; }, 10s));
  EXPECT_FALSE(other_thread);
  for (int i = 0; i < 200; ++i) ASSERT_EQ(got[static_cast<std::size_t>(i)], i);
}

// The outer window's timer opens the inner one from inside the outer modal loop, which puts one
// loop within the other. Both notes on the outer window are taken while its own loop is still
// running.
TEST_F(WxBackendTest, ModalWindowsNestAndDisableTheWindowsUnderThem) {
  WindowSpec outer_spec;
  outer_spec.kind = WindowKind::Dialog;
  outer_spec.name = "CSetupDlg";
  outer_spec.clientSize = {200, 100};
  WindowSpec inner_spec = outer_spec;
  inner_spec.name = "COptionsDlg";
  inner_spec.clientSize = {120, 60};
  Window& outer = Open(outer_spec);
  std::vector<std::string> steps;
  int inner_result = 0;
  outer.On(Event::Timer, Ref(1), [&](EventArgs&) {
    // The inner loop goes on delivering timer events, so without this the next tick would open a
    // second inner window.
    outer.KillTimer(1);
    auto inner = std::make_unique<Window>(inner_spec);
    inner->SetOwner(&outer);
    inner->On(Event::Timer, Ref(2), [&](EventArgs&) {
      steps.push_back(std::string("inner running, outer ") + (TopLevelOf(outer)->IsEnabled() ? "enabled" : "disabled"));
      inner->EndModal(IDRETRY);
    });
    inner->Create();
    inner->SetTimer(2, 50);
    inner_result = inner->RunModal();
    // Written right after the inner RunModal returns: the owner must be enabled again by then, not
    // at some later event.
    steps.push_back(std::string("inner done, outer ") + (TopLevelOf(outer)->IsEnabled() ? "enabled" : "disabled"));
    outer.EndModal(IDOK);
  });
  outer.Create();
  // Set before RunModal, which returns only after a handler has called EndModal.
  outer.SetTimer(1, 50);
  int outer_result = outer.RunModal();
  EXPECT_EQ(inner_result, IDRETRY);
  EXPECT_EQ(outer_result, IDOK);
  EXPECT_EQ(steps, (std::vector<std::string>{"inner running, outer disabled", "inner done, outer enabled"}));
}

// Centring on an owner that is not on the screen has no useful place to go by, so the window must
// fall back to the middle of the screen.
TEST_F(WxBackendTest, AWindowWhoseOwnerIsNotShownYetOpensInTheMiddleOfTheScreen) {
  WindowSpec outer_spec;
  outer_spec.kind = WindowKind::Dialog;
  outer_spec.name = "CSetupDlg";
  outer_spec.clientSize = {300, 150};
  WindowSpec inner_spec = outer_spec;
  inner_spec.name = "CInaccessibleDlg";
  inner_spec.clientSize = {200, 100};
  // The owner exists but is not shown, as the main window while it asks its start-up questions.
  Window& outer = Open(outer_spec);
  // Creates the native window without showing it, which is the state under test.
  ASSERT_TRUE(outer.Create());
  auto inner = std::make_unique<Window>(inner_spec);
  inner->SetOwner(&outer);
  wxRect placed;
  inner->On(Event::Timer, Ref(1), [&](EventArgs&) {
    inner->KillTimer(1);
    // Read from a timer, 100 ms after it was set, so the window is up and placed when it is
    // measured.
    placed = TopLevelOf(*inner)->GetScreenRect();
    inner->EndModal(IDOK);
  });
  inner->Create();
  inner->SetTimer(1, 100);
  inner->RunModal();
  wxSize screen = wxGetDisplaySize();
  EXPECT_GE(placed.GetLeft(), 0);
  EXPECT_GE(placed.GetTop(), 0);
  // On a screen 1280 pixels wide the middle is 640, so a centre from 600 to 680 passes, while a
  // small window left in the corner is far outside.
  EXPECT_NEAR(placed.GetLeft() + placed.GetWidth() / 2, screen.GetWidth() / 2, 40) << placed.GetLeft();
  EXPECT_NEAR(placed.GetTop() + placed.GetHeight() / 2, screen.GetHeight() / 2, 60) << placed.GetTop();
}

// Goes through a timer's life: ticking on its own once the form shows, silent while disabled, and
// counting its full interval again when it is enabled.
TEST_F(WxBackendTest, TimersTickAndRestartWhenSet) {
  WindowSpec spec;
  spec.kind = WindowKind::Form;
  spec.name = "FrmZEFA";
  spec.units = Units::Twips;
  spec.clientSize = {3000, 2000};
  spec.controls = {{.kind = ControlKind::Timer, .name = "SoundTimer", .interval = 60}};
  Window& form = Open(spec);
  int ticks = 0;
  form.On(Event::Timer, "SoundTimer", [&](EventArgs&) { ++ticks; });
  form.Show();
  ASSERT_TRUE(PumpUntil([&] { return ticks >= 3; }, 10s));
  auto& timer = form.Get<Timer>("SoundTimer");
  timer.SetEnabled(false);
  int stopped_at = ticks;
  // 200 ms would have room for three ticks of 60 ms, so a timer still running would be noticed.
  PumpFor(200ms);
  EXPECT_EQ(ticks, stopped_at) << "a disabled timer does not tick";
  // A one-shot use: the handler disables the timer on its first tick.
  form.On(Event::Timer, "SoundTimer", [&](EventArgs&) { timer.SetEnabled(false); });
  timer.SetInterval(1000);
  timer.SetEnabled(true);
  // 300 ms is well under the new interval of 1000 ms but longer than several of the old 60 ms
  // ones, so a tick here would mean that the old interval was still in force.
  PumpFor(300ms);
  EXPECT_EQ(ticks, stopped_at) << "enabling restarts the countdown from the full interval";
  // The counter is raised by the handler set at the start, so this also shows that a second On
  // adds a handler and keeps the first.
  ASSERT_TRUE(PumpUntil([&] { return ticks == stopped_at + 1; }, 10s));
  // Longer than the interval, so a second tick would have come by now if the handler had not
  // stopped the timer.
  PumpFor(1200ms);
  EXPECT_EQ(ticks, stopped_at + 1);
}

// Drives a wizard of three pages with its own buttons and writes down its state before each press.
// The button states come from the pages, which set them whenever they are made active.
TEST_F(WxBackendTest, WizardButtonsFollowThePagesAndDriveTheSheet) {
  WindowSpec sheet_spec;
  sheet_spec.kind = WindowKind::Wizard;
  sheet_spec.name = "CWizard";
  sheet_spec.caption = "Vantor Wizard";
  PropertySheet sheet(sheet_spec);
  std::vector<std::unique_ptr<Page>> pages;
  for (int id : {206, 207, 146}) {
    WindowSpec p;
    p.kind = WindowKind::Page;
    p.templateId = id;
    p.caption = "Vantor Wizard";
    p.clientSize = {317, 143};
    p.controls = {
        {.kind = ControlKind::Label, .id = id * 10, .caption = "Page " + std::to_string(id), .rect = {10, 10, 100, 8}}};
    pages.push_back(std::make_unique<Page>(p));
    sheet.AddPage(*pages.back());
  }
  // The middle page refuses activation and is passed over both ways.
  pages[1]->OnSetActive([] { return false; });
  // The first page offers no way back, so the Back button must be disabled while it is shown.
  pages[0]->OnSetActive([&] {
    sheet.SetWizardButtons(PSWIZB_NEXT);
    return true;
  });
  pages[2]->OnSetActive([&] {
    sheet.SetWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
    return true;
  });
  std::vector<std::string> steps;
  wxTimer driver;
  // Presses one button on each tick. Next on 206 passes over 207 to 146, Back passes over it again
  // to 206, Next leads to 146 once more, and the fourth tick presses Finish there.
  driver.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    WindowView* view = ViewOf(sheet);
    auto* back = static_cast<wxButton*>(view->SheetButton(wxID_BACKWARD));
    auto* next = static_cast<wxButton*>(view->SheetButton(wxID_FORWARD));
    // Gives entries such as \"206 Next > shown\" or \"146 back Finish shown\". The word back
    // stands for an enabled Back button, and the last word tells whether the page's own area is
    // visible.
    steps.push_back(std::to_string(sheet.ActivePage()->TemplateId()) + (back->IsEnabled() ? " back" : "") + " " +
                    std::string(wxControl::RemoveMnemonics(next->GetLabel()).utf8_str()) +
                    (next->IsEnabled() ? "" : "(off)") +
                    (ViewOf(*sheet.ActivePage())->Client()->IsShown() ? " shown" : " hidden"));
    // Four entries complete the round; more than 20 mean that Finish did not end the sheet, and
    // then it is cancelled so that the test ends.
    if (steps.size() == 4 || steps.size() > 20) {
      driver.Stop();
      if (steps.size() > 20) sheet.UserCancel();
      Click(next);  // Finish
    } else if (sheet.ActiveIndex() == 0) {
      Click(next);
    } else {
      Click(back);
    }
  });
  driver.Start(150);
  int result = sheet.RunModal();
  driver.Stop();
  EXPECT_EQ(steps, (std::vector<std::string>{"206 Next > shown", "146 back Finish shown", "206 Next > shown",
                                             "146 back Finish shown"}));
  EXPECT_EQ(result, ID_WIZFINISH);
}

// Picks the second tab of a sheet as a user would, then checks that its page was loaded and is
// really visible before the sheet is closed with OK.
TEST_F(WxBackendTest, TabsTheUserPicksActivateTheirPagesAndApplyCanBeLeftOut) {
  WindowSpec sheet_spec;
  sheet_spec.kind = WindowKind::PropertySheet;
  sheet_spec.name = "COptionsSheet";
  sheet_spec.caption = "Vantor options";
  PropertySheet sheet(sheet_spec);
  sheet.SetApplyButton(false);
  std::vector<std::unique_ptr<Page>> pages;
  // Both pages use the same template id and the same control id, as one page per drive does, so
  // they have to be told apart by the page object and not by number.
  for (int d : {0, 1}) {
    WindowSpec p;
    p.kind = WindowKind::Page;
    p.templateId = 142;
    p.caption = "Drive " + std::to_string(d);
    p.clientSize = {214, 158};
    p.controls = {{.kind = ControlKind::CheckBox, .id = 1060, .caption = "Boot from &floppy", .rect = {7, 7, 120, 10}}};
    pages.push_back(std::make_unique<Page>(p));
    sheet.AddPage(*pages.back());
  }
  bool secondShown = false;
  bool secondLoaded = false;
  pages[1]->On(Event::Load, [&](EventArgs&) { secondLoaded = true; });
  wxWindow* apply = nullptr;
  wxWindow* ok = nullptr;
  int step = 0;
  wxTimer driver;
  driver.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    WindowView* view = ViewOf(sheet);
    // The first tick notes the buttons and picks the tab; the second, 150 ms later, looks at the
    // result, which gives the page time to be created and drawn.
    if (step++ == 0) {
      apply = view->SheetButton(wxID_APPLY);
      ok = view->SheetButton(wxID_OK);
      auto* tabs = dynamic_cast<wxNotebook*>(view->PagePanel(0)->GetParent());
      ASSERT_NE(tabs, nullptr);
      // SetSelection sends the page-change events that ChangeSelection would leave out, and the
      // model learns of the new tab through them.
      tabs->SetSelection(1);  // as the user's click on the tab
      return;
    }
    driver.Stop();
    if (sheet.ActiveIndex() == 1) {
      wxWindow* box = ViewOf(*pages[1])->WidgetOf(pages[1]->At(1060));
      // IsShownOnScreen also asks the parents, so a check box on a hidden page does not count as
      // shown.
      secondShown = box != nullptr && box->IsShownOnScreen();
    }
    sheet.UserOk();
  });
  driver.Start(150);
  int result = sheet.RunModal();
  driver.Stop();
  EXPECT_EQ(result, IDOK);
  EXPECT_TRUE(secondLoaded) << "the picked page was never initialised";
  EXPECT_TRUE(secondShown) << "the picked page shows no controls";
  // SetApplyButton(false) has to leave the button out altogether, not just disable it.
  EXPECT_EQ(apply, nullptr);
  EXPECT_NE(ok, nullptr);
  EXPECT_FALSE(sheet.UserApply());
}

// A double click in a page's list presses Next from within its own handler, so the sheet changes
// its page while the event of the old page's list is still being handled.
TEST_F(WxBackendTest, APagesListDoubleClickPressesTheSheetsButtonAtOnce) {
  WindowSpec sheet_spec;
  sheet_spec.kind = WindowKind::Wizard;
  sheet_spec.name = "CWizard";
  PropertySheet sheet(sheet_spec);
  std::vector<std::unique_ptr<Page>> pages;
  for (int id : {207, 146}) {
    WindowSpec p;
    p.kind = WindowKind::Page;
    p.templateId = id;
    p.caption = "Vantor Wizard";
    p.clientSize = {317, 143};
    p.controls = {{.kind = ControlKind::ListView, .id = 1007, .rect = {10, 10, 200, 100}}};
    pages.push_back(std::make_unique<Page>(p));
    sheet.AddPage(*pages.back());
  }
  pages[0]->On(Event::Load, [&](EventArgs&) {
    auto& list = pages[0]->Get<ListView>(1007);
    list.InsertColumn(0, "Name", 100);
    list.InsertItem(0, "Win 98");
  });
  pages[0]->On(Event::DblClick, 1007, [&](EventArgs&) { sheet.PressButton(PSBTN_NEXT); });
  int pageAfter = 0;
  wxTimer driver;
  driver.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    driver.Stop();
    auto* list = static_cast<wxListCtrl*>(WidgetOf(*pages[0], 1007));
    // The event wx sends for a double click on a row or Enter; it has to reach the model as
    // DblClick.
    wxListEvent activated(wxEVT_LIST_ITEM_ACTIVATED, list->GetId());
    activated.SetEventObject(list);
    activated.m_itemIndex = 0;
    list->ProcessWindowEvent(activated);
    // Read with no events pumped since the double click, so a press that was put off to the event
    // loop would still show page 207 here.
    pageAfter = sheet.ActivePage()->TemplateId();
    // Ends the modal loop, whichever page is active.
    sheet.UserCancel();
  });
  driver.Start(150);
  sheet.RunModal();
  EXPECT_EQ(pageAfter, 146) << "the press acts when the double click has been handled";
}

}  // namespace
}  // namespace platform::ui::wx

namespace platform::ui::wx {
namespace {

// A picture must show the window as drawn: a window that shows one flat face
// gives no picture (and no stale one of an earlier run stays in its place).
TEST_F(WxBackendTest, APictureOfAWindowThatShowsNothingIsNotWritten) {
  // The process id keeps runs side by side from sharing the picture file.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("ui-wx-pictures-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::string file = (folder / "window.png").string();
  WindowSpec spec;
  spec.kind = WindowKind::Dialog;
  spec.name = "CEmptyDlg";
  spec.caption = "Nothing drawn";
  spec.clientSize = {120, 60};
  Window& empty = Open(spec);
  empty.Show();
  { std::ofstream(file) << "an older picture"; }
  EXPECT_FALSE(SaveWindowPicture(empty, file));
  EXPECT_FALSE(std::filesystem::exists(file));

  // Open takes the spec by value, so changing it for the second window leaves the first one as it
  // was.
  spec.name = "CDrawnDlg";
  spec.controls = {{.kind = ControlKind::Label, .id = 1000, .caption = "Vantor is installed.", .rect = {7, 7, 100, 8}},
                   {.kind = ControlKind::CommandButton, .id = IDOK, .caption = "OK", .rect = {35, 30, 50, 14}}};
  Window& drawn = Open(spec);
  drawn.Show();
  // A window just shown may not be painted yet, in which case no picture is written, so the saving
  // is repeated until one is.
  ASSERT_TRUE(PumpUntil([&] { return SaveWindowPicture(drawn, file); }, 10s));
  // The old text put into the file was 16 bytes long, so this size also shows that something new
  // was written.
  EXPECT_GT(std::filesystem::file_size(file), 500u);
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace platform::ui::wx

namespace platform::ui::wx {
namespace {

// Windows as a desktop's window manager (openbox) frames and places them.
class WxManagedBackendTest : public WxBackendTest {
 protected:
  // Replaces the plain check for a display with one that asks for a window manager as well; Open
  // and the clean-up are those of the base class.
  void SetUp() override { REQUIRE_WX_DISPLAY_WITH_WINDOW_MANAGER(); }
};

// A window that opens centred has its frame, title bar included, in the
// middle of the screen once the window manager has framed it, and the model
// knows where its client area really is. The first window is framed before
// the toolkit knows how large the window manager's frames are; the later
// one after.
TEST_F(WxManagedBackendTest, ACentredWindowIsCentredWithItsFrameOnceTheWindowManagerFramedIt) {
  WindowSpec spec = DataManagerForm({10170, 8520});
  spec.sizable = true;
  spec.minimizeBox = true;
  const wxRect screen = wxGetClientDisplayRect();
  for (const char* which : {"first window", "later window"}) {
    SCOPED_TRACE(which);
    Window& window = Open(spec);
    window.Show();
    wxTopLevelWindow* top = TopLevelOf(window);
    // True once the window is framed, the frame's centre is within one pixel of the screen's,
    // which allows for halving odd sizes, and the model's origin equals the real corner of the
    // client area.
    auto placed = [&] {
      testing::ScreenPlacement p = testing::PlacementOf(top);
      return p.framed && std::abs(p.frame_x + p.frame_width / 2 - (screen.x + screen.width / 2)) <= 1 &&
             std::abs(p.frame_y + p.frame_height / 2 - (screen.y + screen.height / 2)) <= 1 &&
             window.ScreenOrigin() == Point{p.x, p.y};
    };
    // The wait ends as soon as the window is in place; the deadline only
    // guards against one that never gets there.
    const bool in_place = PumpUntil(placed, 10s);
    // Measured again after the wait so that a failure reports where the window ended up.
    testing::ScreenPlacement p = testing::PlacementOf(top);
    ASSERT_TRUE(in_place) << "frame at " << p.frame_x << "," << p.frame_y << " size " << p.frame_width << "x"
                          << p.frame_height << " (framed " << p.framed << "), client at " << p.x << "," << p.y
                          << ", model at " << window.ScreenOrigin().x << "," << window.ScreenOrigin().y;
    // And it stays there: nothing answers the window manager's placing by
    // moving the window again.
    for (int round = 0; round < 3; ++round) {
      // Three rounds give a late answer from the window manager, and any move made in reply to it,
      // the chance to arrive before the place is checked again.
      testing::Sync();
      PumpPending();
    }
    EXPECT_TRUE(placed());
    // Closed here so that the next pass opens on an empty screen; the clean-up passes over windows
    // that are no longer open.
    window.Destroy();
  }
}

}  // namespace
}  // namespace platform::ui::wx

namespace platform::ui::wx {
namespace {

// A group of option buttons shows on screen what the model holds, none
// chosen included: a form opens with no task chosen until the user picks one.
TEST_F(WxBackendTest, OptionButtonsShowTheModelsChoiceAndCanShowNoneChosen) {
  WindowSpec spec = DataManagerForm({6000, 3000});
  // Buttons with one name and different indexes form a group. The form has two groups, of three
  // and of two, so the test can tell a choice within a group from one in the other.
  for (int i = 0; i < 3; ++i)
    spec.controls.push_back({.kind = ControlKind::RadioButton,
                             .name = "OptionUpdate",
                             .index = i,
                             .caption = "Task " + std::to_string(i),
                             .rect = {360, 360 + 360 * i, 2000, 255}});
  for (int i = 0; i < 2; ++i)
    spec.controls.push_back({.kind = ControlKind::RadioButton,
                             .name = "OptionChange",
                             .index = i,
                             .caption = "Change " + std::to_string(i),
                             .rect = {3000, 360 + 360 * i, 2000, 255}});
  Window& form = Open(spec);
  form.Show();
  // Reads the widgets, not the model, and gives one digit for each button: \"01010\" is the second
  // task with the first change.
  auto shown = [&] {
    std::string out;
    for (const char* name : {"OptionUpdate", "OptionChange"})
      for (int i = 0; i < (std::string(name) == "OptionUpdate" ? 3 : 2); ++i)
        out += static_cast<wxRadioButton*>(WidgetOf(form, Ref(name, i)))->GetValue() ? '1' : '0';
    return out;
  };
  struct Step {
    const char* name;
    int index;
    bool value;
    const char* expected;  // OptionUpdate 0-2, then OptionChange 0-1
  };
  EXPECT_EQ(shown(), "00000") << "nothing is chosen when the form opens";
  // The steps build on one another. Choosing task 2 after task 1 moves the mark from \"01010\" to
  // \"00110\" and leaves the other group alone. Clearing task 2 then gives \"00010\", with no
  // other task taking its place, and the last step shows that a group with none chosen can be
  // chosen from again.
  for (const Step& s : {Step{"OptionUpdate", 1, true, "01000"}, Step{"OptionChange", 0, true, "01010"},
                        Step{"OptionUpdate", 2, true, "00110"}, Step{"OptionUpdate", 2, false, "00010"},
                        Step{"OptionChange", 0, false, "00000"}, Step{"OptionUpdate", 0, true, "10000"}}) {
    SCOPED_TRACE(std::string(s.name) + " " + std::to_string(s.index) + (s.value ? " chosen" : " cleared"));
    form.Get<RadioButton>(Ref(s.name, s.index)).SetValue(s.value);
    EXPECT_EQ(shown(), s.expected);
  }
}

}  // namespace
}  // namespace platform::ui::wx

namespace platform::ui::wx {
namespace {

// A drop-down is as high as its text needs whenever it shows, also when the
// form shows it only later (the data manager's lists appear with a task).
TEST_F(WxBackendTest, ADropDownShownLaterIsAsHighAsOneShownAtOnce) {
  // Two lists that differ in their place and in whether they are visible when the form opens, so a
  // difference in height can come only from the later showing.
  WindowSpec spec = DataManagerForm({9000, 3000});
  for (const char* name : {"ComboAtOnce", "ComboLater"})
    spec.controls.push_back({.kind = ControlKind::ComboBox,
                             .name = name,
                             .rect = {120, std::string(name) == "ComboAtOnce" ? 360 : 1440, 8415, 315},
                             .style = style::kDropDownList,
                             .visible = std::string(name) == "ComboAtOnce"});
  Window& form = Open(spec);
  form.Show();
  // Shown after the form and its widgets are already up, which is the case that could keep a
  // height worked out while the list was hidden.
  form.At("ComboLater").SetVisible(true);
  const int at_once = WidgetOf(form, "ComboAtOnce")->GetSize().y;
  // The height depends on the font, so the two lists are compared with each other. This line rules
  // out that they agree because both have collapsed.
  EXPECT_GT(at_once, 10);
  EXPECT_EQ(WidgetOf(form, "ComboLater")->GetSize().y, at_once);
}

}  // namespace
}  // namespace platform::ui::wx
