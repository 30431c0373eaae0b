// The rules the window code relies on: geometry units, events raised by code,
// focus order, disabled controls, nested modal runs, wizard navigation.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/headless.h"
#include "platform/ui/ui.h"

namespace {

using namespace platform::ui;
using platform::ui::headless::HeadlessHost;
using platform::ui::headless::User;

// The fixed client size of 7500 by 1365 twips is 500 by 91 pixels at 15 twips to the pixel. A test
// that needs another size, state or kind changes the returned spec before building its Window.
WindowSpec Form(std::string name, std::vector<ControlSpec> controls) {
  WindowSpec s;
  s.kind = WindowKind::Form;
  s.units = Units::Twips;
  s.name = std::move(name);
  s.clientSize = {7500, 1365};
  s.controls = std::move(controls);
  return s;
}

// The template id is a second way to find the window: a script can be registered under it instead
// of the name, the host's log prints it in brackets after the name, and a wizard looks its pages
// up by it. Control rectangles passed in are dialog units, not twips.
WindowSpec Dialog(std::string name, int templateId, std::vector<ControlSpec> controls) {
  WindowSpec s;
  s.kind = WindowKind::Dialog;
  s.units = Units::DialogUnits;
  s.name = std::move(name);
  s.templateId = templateId;
  s.clientSize = {200, 120};
  s.controls = std::move(controls);
  return s;
}

// Sets only what nearly every control needs. Style, array index, enabled state, length limit and
// the like are set by the caller on the returned row before it goes into a WindowSpec. Dialog
// tests tend to leave the name empty and look controls up by id, form tests the other way round.
ControlSpec Row(ControlKind kind, std::string name, int id = 0, Rect r = {}) {
  ControlSpec c;
  c.kind = kind;
  c.name = std::move(name);
  c.id = id;
  c.rect = r;
  return c;
}

class UiTest : public ::testing::Test {
 protected:
  // Being a member of the base fixture, the host is built before any window a derived fixture
  // holds and destroyed after it. Windows local to a test body are gone before TearDown runs.
  HeadlessHost host;
  std::vector<std::string> events;
  // An empty string from Verify means the host has nothing to report. Tests that override TearDown
  // in a derived fixture have to call this one, or the check is lost.
  void TearDown() override { EXPECT_EQ(host.Verify(), ""); }
};

// --- Geometry ----------------------------------------------------------------

TEST_F(UiTest, FormsKeepTwipsAndDialogsDialogUnits) {
  Window form(Form("FrmPW", {Row(ControlKind::TextBox, "TextPW", 0, {600, 720, 1815, 375})}));
  Control& text = form.At("TextPW");
  EXPECT_EQ(text.Geometry(), (Rect{600, 720, 1815, 375}));
  // The right edge is 600 + 1815 = 2415 twips, pixel 161, and the left edge 600 is pixel 40, so
  // the width is 121. Height works the same way: 1095 gives 73, less 48 leaves 25.
  EXPECT_EQ(text.PixelRect(), (Rect{40, 48, 121, 25}));
  text.Move(615, 735, 1500, 300);
  EXPECT_EQ(text.Left(), 615);  // read back exactly as set, not rounded through pixels
  EXPECT_EQ(text.Width(), 1500);
  EXPECT_EQ(form.ClientPixels(), (Size{500, 91}));

  Window dlg(Dialog("CPage", 131, {Row(ControlKind::StaticPicture, "", 1091, {0, 0, 87, 159})}));
  // Dialog units scale by 6/4 across and 13/8 down. A width of 87 is 130.5 pixels and comes out as
  // 130; a height of 159 is 258.375 and comes out as 258. Geometry still returns the units given,
  // so the lost fraction does not creep into later moves.
  EXPECT_EQ(dlg.At(1091).PixelRect(), (Rect{0, 0, 130, 258}));
  EXPECT_EQ(dlg.At(1091).Geometry(), (Rect{0, 0, 87, 159}));
}

// Needs no host, so it is a plain TEST. The cases pin rounding to the nearest pixel: 7 twips are
// 0.47 of a pixel and give 0, 8 are 0.53 and give 1.
TEST(UiGeometry, ConversionsRoundAsTheRuntime) {
  struct Case {
    int twips;
    int pixels;
  } cases[] = {{0, 0}, {15, 1}, {7, 0}, {8, 1}, {13110, 874}, {-15, -1}};
  for (const Case& c : cases) EXPECT_EQ(TwipsToPixels(c.twips), c.pixels) << c.twips;
  // Edges convert, so adjacent controls stay flush after conversion.
  Rect a = ToPixels({0, 0, 7, 10}, Units::Twips), b = ToPixels({7, 0, 8, 10}, Units::Twips);
  // The shared edge at 7 twips becomes pixel 0 for both rectangles. The first ends up with no
  // width and the second runs from 0 to 1, with neither a gap nor an overlap between them.
  EXPECT_EQ(a.Right(), b.left);
  EXPECT_EQ(DialogXToPixels(4), 6);
  EXPECT_EQ(DialogYToPixels(8), 13);
}

TEST_F(UiTest, ScreenSizeInPixelsAndTwips) {
  // The headless screen has a fixed size, and the maximised form test further down depends on it:
  // 1024 × 15 = 15360 and 768 × 15 = 11520.
  EXPECT_EQ(ScreenSize(), (Size{1024, 768}));
  EXPECT_EQ(ScreenTwips(), (Size{15360, 11520}));
}

// --- Combo boxes: selection set by code ----------------------------------------

TEST_F(UiTest, FormComboSetByCodeClicksOnceOnlyWhenTheIndexChanges) {
  // On a form, a selection made by code raises Click, but only if the index really moves. Handlers
  // that set each other's lists rely on this to come to rest instead of calling each other without
  // end.
  Window form(Form("FrmUpdate", {Row(ControlKind::ComboBox, "ComboUpdateURL")}));
  auto& combo = form.Get<ComboBox>("ComboUpdateURL");
  int clicks = 0;
  form.OnClick("ComboUpdateURL", [&] { ++clicks; });
  combo.AddItem("a.example");
  combo.AddItem("b.example");
  EXPECT_EQ(clicks, 0);  // filling raises nothing

  combo.SetListIndex(1);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(combo.Text(), "b.example");
  combo.SetListIndex(1);
  EXPECT_EQ(clicks, 1);
  combo.SetListIndex(-1);
  EXPECT_EQ(clicks, 2);
  combo.SetListIndex(5);  // out of range chooses nothing, which it already is
  EXPECT_EQ(clicks, 2);
  // This call accounts for the third click. The count is read only after Clear, so a click raised
  // by Clear would show up as a fourth.
  combo.SetListIndex(0);
  combo.Clear();  // emptying resets the position without an event
  EXPECT_EQ(clicks, 3);
  EXPECT_EQ(combo.ListIndex(), -1);
}

// The opposite of the form rule: in a dialog, code that sets the index is silent, and a user's
// pick arrives as SelChange, not Click. A handler registered for the wrong one of the two is
// simply not called.
TEST_F(UiTest, DialogComboSetByCodeRaisesNothingButTheUserChoiceDoes) {
  Window dlg(Dialog("CDlg", 100, {Row(ControlKind::ComboBox, "", 1001)}));
  auto& combo = dlg.Get<ComboBox>(1001);
  combo.AddItem("x");
  combo.AddItem("y");
  int clicks = 0, changes = 0;
  dlg.OnClick(1001, [&] { ++clicks; });
  dlg.On(Event::SelChange, 1001, [&](EventArgs&) { ++changes; });
  combo.SetListIndex(1);
  EXPECT_EQ(clicks + changes, 0);

  host.ExpectWindow("CDlg", [&](User& u) {
    // Code left the index at 1, so choosing 0 is a change. The second pick still returns true,
    // because the user could make it, although no event follows.
    EXPECT_TRUE(u.Select(1001, 0));
    EXPECT_TRUE(u.Select(1001, 0));  // the same entry again is no change
    u.End(IDOK);
  });
  dlg.RunModal();
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(clicks, 0);
}

TEST_F(UiTest, SortedListsInsertInCaseInsensitiveOrder) {
  ControlSpec c = Row(ControlKind::ComboBox, "ComboCategories");
  // With kSorted the position comes from the text, not from the order of the AddItem calls, so an
  // index noted before an insertion may name another entry afterwards. Here "News" starts at 0 and
  // ends at 2.
  c.style = style::kSorted | style::kDropDownList;
  Window form(Form("FrmZEFA", {c}));
  auto& combo = form.Get<ComboBox>("ComboCategories");
  for (const char* s : {"News", "arts", "Sports", "business"}) combo.AddItem(s);
  std::vector<std::string> got;
  for (const ListEntry& e : combo.Items()) got.push_back(e.text);
  EXPECT_EQ(got, (std::vector<std::string>{"arts", "business", "News", "Sports"}));
  EXPECT_EQ(combo.FindStringExact("NEWS"), 2);
}

// --- Focus order -------------------------------------------------------------------

TEST_F(UiTest, TextBoxLostFocusRunsBeforeTheButtonClick) {
  // The order matters to handlers that tidy up or check a text box in LostFocus: the button's
  // Click must find that work done. Both window kinds run the same spec, with only the kind
  // swapped.
  for (WindowKind kind : {WindowKind::Form, WindowKind::Dialog}) {
    // The vector belongs to the fixture and lives through both passes, so without clearing it the
    // second pass would compare against the events of the first as well.
    events.clear();
    WindowSpec spec =
        Form("FrmURL", {Row(ControlKind::TextBox, "TextURL", 1000), Row(ControlKind::CommandButton, "CmdURLOK", 1001)});
    spec.kind = kind;
    Window w(spec);
    w.On(Event::LostFocus, "TextURL", [&](EventArgs&) { events.push_back("LostFocus " + w.At("TextURL").Text()); });
    w.On(Event::GotFocus, "CmdURLOK", [&](EventArgs&) { events.push_back("GotFocus"); });
    w.OnClick("CmdURLOK", [&] {
      events.push_back("Click");
      w.EndModal(IDOK);
    });
    host.ExpectWindow("FrmURL", [&](User& u) {
      u.Type("TextURL", "example.com");
      u.Click("CmdURLOK");
    });
    w.RunModal();
    EXPECT_EQ(events, (std::vector<std::string>{"LostFocus example.com", "GotFocus", "Click"}));
  }
}

// A click moves the focus only if its target can take it. A LostFocus handler therefore does not
// run when the user clicks a label, and code that counts on it to commit the text must not expect
// it then.
TEST_F(UiTest, ClickOnAControlThatTakesNoFocusLeavesTheTextBoxFocused) {
  Window w(Form("FrmZEFA", {Row(ControlKind::TextBox, "Text1"), Row(ControlKind::PictureButton, "PictureZefa"),
                            Row(ControlKind::Label, "Label1")}));
  int lost = 0;
  w.On(Event::LostFocus, "Text1", [&](EventArgs&) { ++lost; });
  host.ExpectWindow("FrmZEFA", [&](User& u) {
    u.Focus("Text1");
    u.Click("Label1");
    EXPECT_EQ(lost, 0);
    u.Click("PictureZefa");  // a picture box takes the focus
    EXPECT_EQ(lost, 1);
    u.Close();
  });
  w.RunModal();
}

// --- Disabled controls ------------------------------------------------------------

TEST_F(UiTest, DisabledOrHiddenControlTakesNoClick) {
  // Both ways of blocking a click are covered: disabled from the start through the spec, and
  // hidden later through the control. User::Click returns false for a refused click and the
  // handler does not run. Enabling the control during the run takes effect at once.
  ControlSpec stop = Row(ControlKind::PictureButton, "PictureStop");
  stop.enabled = false;
  Window w(Form("FrmZEFA", {stop, Row(ControlKind::CommandButton, "CmdHidden")}));
  int clicks = 0;
  w.OnClick("PictureStop", [&] { ++clicks; });
  w.OnClick("CmdHidden", [&] { ++clicks; });
  w.At("CmdHidden").SetVisible(false);
  host.ExpectWindow("FrmZEFA", [&](User& u) {
    EXPECT_FALSE(u.Click("PictureStop"));
    EXPECT_FALSE(u.Click("CmdHidden"));
    EXPECT_EQ(clicks, 0);
    u.At("PictureStop").SetEnabled(true);
    EXPECT_TRUE(u.Click("PictureStop"));
    EXPECT_EQ(clicks, 1);
    u.Close();
  });
  w.RunModal();
}

TEST_F(UiTest, GrayedMenuItemAndItsAcceleratorSendNoCommand) {
  Window dlg(Dialog("CSetupDlg", 102, {}));
  dlg.SetMenuBar(Menu().Popup("Va&ntor", Menu().Item(32791, "&Save changes\tCtrl+S").Item(32775, "E&xit\tAlt+X")));
  // Each accelerator names a command id, and graying the menu item with the same id also mutes its
  // key. Id 32790 has neither a menu item nor a handler. It is here because Esc would otherwise
  // end the dialog with IDCANCEL, and the table must take the key first.
  dlg.SetAccelerators({{'S', kCtrlMask, 32791}, {'X', kAltMask, 32775}, {VK_ESCAPE, 0, 32790}});
  int saves = 0;
  dlg.OnCommand(32791, [&] { ++saves; });
  dlg.OnCommand(32775, [&] { dlg.EndModal(IDOK); });
  host.ExpectWindow("CSetupDlg", [&](User& u) {
    u.Win().EnableMenuItem(32791, false);
    EXPECT_FALSE(u.Menu(32791));
    u.Key('S', kCtrlMask);
    EXPECT_EQ(saves, 0);
    u.Win().EnableMenuItem(32791, true);
    u.Key('S', kCtrlMask);
    EXPECT_EQ(saves, 1);
    u.Key(VK_ESCAPE);  // an accelerator without a handler swallows Esc
    EXPECT_TRUE(u.IsOpen());
    u.Key('X', kAltMask);
  });
  EXPECT_EQ(dlg.RunModal(), IDOK);
}

// --- Modal windows nest --------------------------------------------------------------

TEST_F(UiTest, ModalWindowsNestAndTheOwnerTakesNoInputMeanwhile) {
  // The inner run happens wholly inside the outer button's handler. The script's click on 10 does
  // not return until the inner window has ended with 7 and RunModal has handed that back, which is
  // why innerResult can be read on the very next line.
  Window outer(Dialog("COuter", 1, {Row(ControlKind::CommandButton, "", 10)}));
  Window inner(Dialog("CInner", 2, {Row(ControlKind::CommandButton, "", 20)}));
  int outerClicks = 0, innerResult = 0;
  outer.OnClick(10, [&] {
    ++outerClicks;
    innerResult = inner.RunModal();
    events.push_back("inner returned");
  });
  // Scripts are registered before any window runs and are picked by window name when that window
  // starts, so the inner one is in place long before the click that needs it.
  host.ExpectWindow("COuter", [&](User& u) {
    u.Click(10);
    EXPECT_EQ(innerResult, 7);
    u.End(IDOK);
  });
  host.ExpectWindow("CInner", [&](User& u) {
    EXPECT_EQ(ActiveModalWindow(), &inner);
    // These two calls go to the window directly, not through a User. If the click got through, it
    // would run the handler again and start a second inner run; outerClicks staying at 1 shows
    // that it did not.
    EXPECT_FALSE(outer.UserClick(10));  // the owner is disabled while the inner run lasts
    EXPECT_FALSE(outer.UserKey(VK_RETURN));
    events.push_back("inner script");
    u.End(7);
  });
  EXPECT_EQ(outer.RunModal(), IDOK);
  EXPECT_EQ(outerClicks, 1);
  EXPECT_EQ(events, (std::vector<std::string>{"inner script", "inner returned"}));
  auto log = host.Log();
  // The number in brackets is the template id and the last one the result: 7 from the inner
  // script, 1 for IDOK from the outer. The order shows the inner run opening and closing within
  // the outer one.
  EXPECT_EQ(log,
            (std::vector<std::string>{"run COuter (1)", "run CInner (2)", "end CInner (2) 7", "end COuter (1) 1"}));
}

TEST_F(UiTest, DialogEnterAndEscapeAreOkAndCancel) {
  struct Case {
    int key;
    int result;
  } cases[] = {{VK_RETURN, IDOK}, {VK_ESCAPE, IDCANCEL}};
  for (const Case& c : cases) {
    // Neither key has a handler here. Enter gives IDOK through the dialog itself, and Esc gives
    // IDCANCEL even though the dialog holds no control with that id.
    Window dlg(Dialog("CAboutDlg", 100, {Row(ControlKind::CommandButton, "", IDOK)}));
    host.ExpectWindow("CAboutDlg", [&](User& u) { u.Key(c.key); });
    EXPECT_EQ(dlg.RunModal(), c.result);
  }
}

TEST_F(UiTest, CreationThatFailsShowsNothingAndReturnsMinusOne) {
  Window dlg(Dialog("CSetupPasswordDlg", 194, {}));
  // Cancelling Create stops the window before it exists, and RunModal reports -1. That is distinct
  // from ending the dialog in its Load handler, where RunModal returns the value passed to
  // EndModal. Callers need to tell -1 from a real button id.
  dlg.On(Event::Create, [](EventArgs& a) { a.cancel = true; });
  EXPECT_EQ(dlg.RunModal(), -1);  // no script is consumed: the window never ran
}

TEST_F(UiTest, FormsDefaultAndCancelButtonsTakeEnterAndEscBeforeTheTextBox) {
  ControlSpec cancel = Row(ControlKind::CommandButton, "CmdCancel");
  // The style turns Esc into a click on this button wherever the focus is, so the text box gets no
  // KeyDown for Esc. No row is marked as default, so Enter is left for the focused text box, which
  // sees key 13.
  cancel.style = style::kCancel;
  Window w(Form("FrmURL", {Row(ControlKind::TextBox, "TextURL"), Row(ControlKind::CommandButton, "CmdURLOK"), cancel}));
  w.On(Event::KeyDown, "TextURL", [&](EventArgs& a) { events.push_back("KeyDown " + std::to_string(a.key)); });
  w.OnClick("CmdCancel", [&] {
    events.push_back("Cancel");
    w.Unload();
  });
  host.ExpectWindow("FrmURL", [&](User& u) {
    u.Focus("TextURL");
    u.Key(VK_RETURN);  // no default button: the text box sees Enter
    u.Key(VK_ESCAPE);
  });
  w.RunModal();
  EXPECT_EQ(events, (std::vector<std::string>{"KeyDown 13", "Cancel"}));
}

// --- Text boxes --------------------------------------------------------------------

TEST_F(UiTest, TypingHonoursMaskLimitAndTheIpAddressFilter) {
  ControlSpec pw = Row(ControlKind::TextBox, "", 1077);
  pw.passwordChar = U'*';
  Window dlg(Dialog("CSetupPasswordDlg", 194, {pw, Row(ControlKind::IpAddress, "", 1018)}));
  // Ten characters typed against a limit of 8 keep the first eight and beep once for each of the
  // two dropped. Text returns the real characters; the mask changes only DisplayText.
  dlg.Get<TextBox>(1077).SetMaxLength(8);
  host.ExpectWindow(194, [&](User& u) {
    u.Type(1077, "0123456789");
    EXPECT_EQ(u.Text(1077), "01234567");
    EXPECT_EQ(u.Get<TextBox>(1077).DisplayText(), "********");
    EXPECT_EQ(host.BeepCount(), 2);
    u.Type(1018, "192.168.x0.1");
    EXPECT_EQ(u.Text(1018), "192.168.0.1");
    // BeepCount runs on for the whole life of the host: two from the password box plus one for the
    // refused "x". A test that wants the beeps of a single step must take the difference.
    EXPECT_EQ(host.BeepCount(), 3);
    // Each backspace is handled as a typed key and removes one character, here "1" and then the
    // dot before it.
    u.Append(1018, "\b\b");
    EXPECT_EQ(u.Text(1018), "192.168.0");
    u.SetText(1018, "DHCP");  // pasted text is not filtered
    EXPECT_EQ(u.Text(1018), "DHCP");
    u.End(IDOK);
  });
  dlg.RunModal();
}

// KeyPress runs before the character reaches the box, and a handler drops the character by setting
// it to zero. Change follows only for what was kept, so "axb" gives two Changes, not three.
TEST_F(UiTest, KeyPressHandlerCanDropACharacterAndChangeFollowsEachKept) {
  Window w(Form("FrmPW", {Row(ControlKind::TextBox, "TextPW")}));
  int changes = 0;
  w.On(Event::KeyPress, "TextPW", [](EventArgs& a) {
    if (a.ch == U'x') a.ch = 0;
  });
  w.On(Event::Change, "TextPW", [&](EventArgs&) { ++changes; });
  host.ExpectWindow("FrmPW", [&](User& u) {
    u.Append("TextPW", "axb");
    EXPECT_EQ(u.Text("TextPW"), "ab");
    u.Close();
  });
  w.RunModal();
  EXPECT_EQ(changes, 2);
  w.At("TextPW").SetText("code");  // code's change raises Change too
  EXPECT_EQ(changes, 3);
}

// --- Check boxes and option buttons ----------------------------------------------

TEST_F(UiTest, OptionArraysAreSeparateGroupsAndCodeRaisesClickOnForms) {
  // On a form, radio buttons sharing a name make up one group, told apart by index; neither group
  // flags nor their order in the spec divide them. Ref(name, index) is how one member is
  // addressed.
  std::vector<ControlSpec> rows;
  for (int i = 0; i < 3; ++i) {
    ControlSpec r = Row(ControlKind::RadioButton, "OptionUpdate");
    r.index = i;
    rows.push_back(r);
  }
  for (int i = 0; i < 2; ++i) {
    ControlSpec r = Row(ControlKind::RadioButton, "OptionChange");
    r.index = i;
    rows.push_back(r);
  }
  Window form(Form("FrmUpdate", rows));
  std::vector<int> clicked;
  form.OnIndexedClick("OptionUpdate", [&](int i) { clicked.push_back(i); });
  form.Get<RadioButton>(Ref("OptionChange", 1)).SetValue(true);
  form.Get<RadioButton>(Ref("OptionUpdate", 2)).SetValue(true);
  // Choosing 0 clears 2 without a Click for the button that lost the choice. The repeated call on
  // the next line changes nothing, so the list holds 2 and 0 only.
  form.Get<RadioButton>(Ref("OptionUpdate", 0)).SetValue(true);
  form.Get<RadioButton>(Ref("OptionUpdate", 0)).SetValue(true);
  EXPECT_EQ(clicked, (std::vector<int>{2, 0}));
  EXPECT_FALSE(form.Get<RadioButton>(Ref("OptionUpdate", 2)).Value());
  EXPECT_TRUE(form.Get<RadioButton>(Ref("OptionChange", 1)).Value());

  host.ExpectWindow("FrmUpdate", [&](User& u) {
    u.Click(Ref("OptionUpdate", 1));
    u.Click(Ref("OptionUpdate", 1));  // already chosen: no second Click
    u.Close();
  });
  form.RunModal();
  EXPECT_EQ(clicked, (std::vector<int>{2, 0, 1}));
}

// In a dialog a group starts at a control with kGroup and runs until the next control that has it.
// The check box 1200 carries the flag, which puts radio 1201 in a group of its own, and choosing
// 1092 leaves it set. Moving a row in the spec can therefore change which buttons exclude each
// other.
TEST_F(UiTest, DialogRadioGroupsFollowGroupFlags) {
  ControlSpec a = Row(ControlKind::RadioButton, "", 1091);
  a.style = style::kGroup;
  ControlSpec c = Row(ControlKind::RadioButton, "", 1093);
  ControlSpec other = Row(ControlKind::CheckBox, "", 1200);
  other.style = style::kGroup;
  ControlSpec d = Row(ControlKind::RadioButton, "", 1201);
  Window dlg(Dialog("CWizardFirstPage", 206, {a, Row(ControlKind::RadioButton, "", 1092), c, other, d}));
  int clicks = 0;
  dlg.On(Event::Click, 1092, [&](EventArgs&) { ++clicks; });
  dlg.Get<RadioButton>(1201).SetValue(true);
  dlg.Get<RadioButton>(1091).SetValue(true);
  dlg.Get<RadioButton>(1092).SetValue(true);
  EXPECT_EQ(clicks, 0);  // code raises nothing in a dialog
  EXPECT_FALSE(dlg.Get<RadioButton>(1091).Value());
  EXPECT_TRUE(dlg.Get<RadioButton>(1201).Value());
  host.ExpectWindow(206, [&](User& u) {
    // Code has already chosen 1092, yet this click is counted. On a form, clicking the chosen
    // option again raises nothing.
    u.Click(1092);  // a dialog's radio reports every click
    u.Click(1093);
    EXPECT_FALSE(u.Get<RadioButton>(1092).Value());
    u.End(IDOK);
  });
  dlg.RunModal();
  EXPECT_EQ(clicks, 1);
}

// --- List views -----------------------------------------------------------------------

class ListViewTest : public UiTest {
 protected:
  ListViewTest() {
    ControlSpec lv = Row(ControlKind::ListView, "", 1000);
    lv.style = style::kEditLabels | style::kSingleSel;
    // The dialog sits in an optional because its row needs a style before the window can be built.
    // The list pointer leads into that window and is good only while the optional holds it, so a
    // test must not emplace or reset it without looking the list up again.
    dlg.emplace(Dialog("CSetupDlg", 102, {lv}));
    list = &dlg->Get<ListView>(1000);
    list->InsertColumn(0, "Name", 120);
    // The last argument is the item's data, which the label handler uses to tell rows apart: 1
    // marks a row that cannot be renamed, while 1234 and 5678 are above the threshold of 2.
    list->InsertItem(0, "Boot from floppy", 1, 1);
    list->InsertItem(1, "Win 98", 2, 1234);
    list->InsertItem(2, "Linux", 3, 5678);
    dlg->SetAccelerators({{VK_F2, 0, 32784}, {VK_DELETE, 0, 32785}});
    dlg->OnCommand(32784, [this] { list->EditLabel(list->SelectedItem()); });
    dlg->OnCommand(32785, [this] { events.push_back("delete"); });
    // Runs before the edit opens, so cancelling here means no edit appears and EndLabelEdit does
    // not follow. The limit of 15 is set afresh for each edit that is let through.
    dlg->On(Event::BeginLabelEdit, 1000, [this](EventArgs& a) {
      if (list->ItemData(a.item) <= 2) {
        a.cancel = true;  // virtual rows cannot be renamed
        return;
      }
      list->SetLabelEditLimit(15);
    });
    // An absent text means that the user gave up the edit; it is not the same as an empty label.
    // The handler has to test for it before reading.
    dlg->On(Event::EndLabelEdit, 1000,
            [this](EventArgs& a) { events.push_back(a.text ? "end " + *a.text : std::string("end cancelled")); });
  }
  std::optional<Window> dlg;
  ListView* list = nullptr;
};

TEST_F(ListViewTest, LabelEditCanBeRefusedIsLimitedAndStopsAccelerators) {
  host.ExpectWindow("CSetupDlg", [&](User& u) {
    u.Select(1000, 0);
    u.Key(VK_F2);
    EXPECT_FALSE(list->IsEditingLabel());  // refused for a virtual row
    u.Select(1000, 1);
    u.Key(VK_F2);
    ASSERT_TRUE(list->IsEditingLabel());
    u.Key(VK_DELETE);  // typed into the edit, not taken as Delete
    EXPECT_TRUE(events.empty());
    // The 22 characters are cut to the limit set when the edit began, leaving the 15 of "A name of
    // twent". The handler receives the shortened text, not what was typed.
    u.EndLabelEdit(1000, std::string("A name of twenty chars"));
    EXPECT_EQ(list->ItemText(1), "A name of twent");
    // With the edit closed the same key is an accelerator again, and this press gives the single
    // "delete" in the event list.
    u.Key(VK_DELETE);
    u.BeginLabelEdit(1000, 2);
    // Esc goes to the open label edit and cancels that alone. The dialog keeps running, so the
    // script still has to end it.
    u.Key(VK_ESCAPE);
    EXPECT_EQ(list->ItemText(2), "Linux");
    u.End(IDOK);
  });
  dlg->RunModal();
  EXPECT_EQ(events, (std::vector<std::string>{"end A name of twent", "delete", "end cancelled"}));
}

TEST_F(ListViewTest, SelectionNotifiesAndDragAndRightClickReportTheirPoint) {
  std::vector<int> changed;
  Point hit{}, dragAt{};
  dlg->On(Event::SelChange, 1000, [&](EventArgs& a) { changed.push_back(a.item); });
  dlg->On(Event::HitTest, 1000, [&](EventArgs& a) { hit = a.screen; });
  dlg->On(Event::BeginDrag, 1000, [&](EventArgs& a) { dragAt = a.screen; });
  list->Select(1);  // by code: the list view notifies too
  EXPECT_EQ(changed, (std::vector<int>{1}));
  // Tells the host which entry to pick from the next popup menu. It has to be registered before
  // the right click, since TrackPopupMenu is called from within that click's handler.
  host.ExpectPopupMenu(32782);
  int chosen = 0;
  dlg->OnCommand(32782, [&] { chosen = 32782; });
  dlg->On(Event::RightClick, 1000,
          [&](EventArgs& a) { dlg->TrackPopupMenu(Menu().Item(32782, "&Password").Item(106, "Copy"), a.screen); });
  host.ExpectWindow("CSetupDlg", [&](User& u) {
    u.BeginDrag(1000, 2, {300, 200});
    EXPECT_EQ(dragAt, (Point{300, 200}));
    u.RightClick(1000, 0, {310, 220});
    EXPECT_EQ(hit, (Point{310, 220}));
    u.End(IDOK);
  });
  dlg->RunModal();
  // Moving the selection notifies twice, first for the item that loses it and then for the one
  // that gains it. Code selects 1; the drag of item 2 adds 1 and 2; the right click on item 0 adds
  // 2 and 0. A handler that wants the current choice should ask the list and not trust the
  // reported item.
  EXPECT_EQ(changed, (std::vector<int>{1, 1, 2, 2, 0}));
  EXPECT_EQ(chosen, 32782);
}

// --- Wizards --------------------------------------------------------------------------

class WizardTest : public UiTest {
 protected:
  WizardTest() : sheet(SheetSpec()) {
    for (int id : {206, 145, 207, 146, 147}) {
      WindowSpec s = Dialog("page", id, {Row(ControlKind::CommandButton, "", 1010)});
      s.caption = "Vantor Wizard";
      pages.push_back(std::make_unique<Page>(s));
      Page& p = *pages.back();
      // Returning false refuses to become the active page, and the sheet goes on to the next one
      // in the same direction. The set of refusing ids is read at each call, so a test can fill it
      // after the fixture is built. Capturing p by reference is sound because each Page has its
      // own allocation, which stays put as the vector grows.
      p.OnSetActive([this, id, &p] {
        events.push_back("set " + std::to_string(id));
        bool mine = refusing.count(id) == 0;
        // The buttons belong to the sheet, not the page, so each page sets them again on becoming
        // active. The last page, 147, offers Finish where the others offer Next.
        if (mine) p.Sheet()->SetWizardButtons(id == 147 ? (PSWIZB_BACK | PSWIZB_FINISH) : (PSWIZB_BACK | PSWIZB_NEXT));
        return mine;
      });
      p.On(Event::Load, [this, id](EventArgs&) { events.push_back("init " + std::to_string(id)); });
      sheet.AddPage(p);
    }
  }
  static WindowSpec SheetSpec() {
    WindowSpec s;
    s.kind = WindowKind::Wizard;
    s.name = "CWizard";
    return s;
  }
  // The id must be one of the five added in the constructor. A test that sets OnSetActive on the
  // returned page replaces the fixture's handler, and with it the "set" entry in the events and
  // the choice of buttons.
  Page& P(int id) { return sheet.PageAt(sheet.IndexOfId(id)); }
  // Declared before the pages and so destroyed after them: on teardown each page goes while the
  // sheet it was added to still exists, and it has to take itself out of that sheet.
  PropertySheet sheet;
  std::vector<std::unique_ptr<Page>> pages;
  std::set<int> refusing;
};

TEST_F(WizardTest, RefusingPagesAreSkippedInEitherDirection) {
  refusing = {145, 146};
  host.ExpectWindow("CWizard", [&](User& u) {
    EXPECT_EQ(sheet.ActivePage()->TemplateId(), 206);
    u.Next();
    EXPECT_EQ(sheet.ActivePage()->TemplateId(), 207);
    u.Next();
    EXPECT_EQ(sheet.ActivePage()->TemplateId(), 147);
    u.Back();
    EXPECT_EQ(sheet.ActivePage()->TemplateId(), 207);
    u.Back();
    EXPECT_EQ(sheet.ActivePage()->TemplateId(), 206);
    u.Cancel();
  });
  EXPECT_EQ(sheet.RunModal(), IDCANCEL);
  // Pages are initialised when first reached, also those that then refuse.
  EXPECT_EQ(events,
            (std::vector<std::string>{"init 206", "set 206", "init 145", "set 145", "init 207", "set 207", "init 146",
                                      "set 146", "init 147", "set 147", "set 146", "set 207", "set 145", "set 206"}));
}

// The handler's return value decides the move: -1 stays on the page and a template id jumps to
// that page, here from 206 straight to 147 past three others. The lambdas hold answer and
// allowLeave by reference, so the script steers them between presses.
TEST_F(WizardTest, NextHandlerChoosesThePageByIdOrStays) {
  int answer = 147;
  P(206).OnWizardNext([&] { return answer; });
  P(147).OnWizardBack([&] { return 206; });
  bool allowLeave = true;
  P(147).OnKillActive([&] { return allowLeave; });
  int finishes = 0;
  // The first call makes the count 1 and returns false, which keeps the sheet open. The second
  // makes it 2 and returns true, which ends the run with ID_WIZFINISH.
  P(147).OnWizardFinish([&] { return ++finishes > 1; });
  host.ExpectWindow("CWizard", [&](User& u) {
    answer = -1;
    u.Next();
    EXPECT_EQ(sheet.ActivePage()->TemplateId(), 206);
    answer = 147;
    u.Next();
    EXPECT_EQ(sheet.ActivePage()->TemplateId(), 147);
    EXPECT_FALSE(u.Next());  // Finish shows in Next's place
    allowLeave = false;
    // Back has a handler naming page 206, but the page's refusal to be left wins and 147 stays
    // active. The same press works once allowLeave is true again.
    u.Back();
    EXPECT_EQ(sheet.ActivePage()->TemplateId(), 147);
    allowLeave = true;
    u.Back();
    EXPECT_EQ(sheet.ActivePage()->TemplateId(), 206);
    u.Next();
    u.Finish();  // the first Finish is refused by the page
    EXPECT_TRUE(u.IsOpen());
    u.Finish();
  });
  EXPECT_EQ(sheet.RunModal(), ID_WIZFINISH);
}

TEST_F(WizardTest, StartPageAndButtonsPressedFromAHandlerActAfterIt) {
  sheet.SetActivePageById(145);
  P(145).OnSetActive([&] {
    sheet.SetWizardButtons(PSWIZB_NEXT);
    // The press is held until the handler has returned, so the lines after it still run and "after
    // press" is recorded. Only then does the run end, before any script gets a turn; the script
    // registered below exists to fail the test if it is reached.
    sheet.PressButton(PSBTN_FINISH);  // an empty list finishes at once
    events.push_back("after press");
    return true;
  });
  host.ExpectWindow("CWizard", [&](User&) { ADD_FAILURE() << "the press should have finished the run"; });
  EXPECT_EQ(sheet.RunModal(), ID_WIZFINISH);
  // Page 206 does not appear at all: starting at 145 means earlier pages are not initialised until
  // the user reaches them.
  EXPECT_EQ(events, (std::vector<std::string>{"init 145", "after press"}));
}

TEST_F(WizardTest, BackIsRefusedWhileDisabledAndTheSheetRunsAgain) {
  P(206).OnSetActive([&] {
    sheet.SetWizardButtons(PSWIZB_NEXT);
    return true;
  });
  // Each run needs a script of its own. The first run ends on 145, yet the second starts on 206
  // again and initialises it anew, hence the count of two below. Page Load handlers must therefore
  // cope with being called once per run.
  for (int run = 0; run < 2; ++run) {
    host.ExpectWindow("CWizard", [&](User& u) {
      EXPECT_FALSE(u.Back());
      EXPECT_TRUE(u.Next());
      EXPECT_TRUE(u.Close());  // the close box cancels a sheet
    });
    EXPECT_EQ(sheet.RunModal(), IDCANCEL);
  }
  EXPECT_EQ(std::count(events.begin(), events.end(), "init 206"), 2);
}

}  // namespace

namespace {

// ClientSize answers in the window's own units, twips here: 1024 by 768 pixels give 15360 by
// 11520, and 800 by 600 give 12000 by 9000. The size in the spec is not heard at all, and
// minimising reports zero by zero, so a resize handler that lays out controls must stand an empty
// size.
TEST_F(UiTest, AMaximisedFormHearsItsFirstResizeWithTheScreenSize) {
  WindowSpec spec = Form("FrmZEFA", {});
  spec.initialState = WindowState::Maximized;
  spec.clientSize = {13110, 8625};
  Window w(spec);
  std::vector<Size> sizes;
  w.On(Event::Resize, [&](EventArgs& a) { sizes.push_back(a.window.ClientSize()); });
  host.ExpectWindow("FrmZEFA", [&](User& u) {
    u.Resize({800, 600}, WindowState::Normal);
    u.Resize({0, 0}, WindowState::Minimized);
    EXPECT_EQ(u.Win().State(), WindowState::Minimized);
    u.Close();
  });
  w.RunModal();
  EXPECT_EQ(sizes, (std::vector<Size>{{15360, 11520}, {12000, 9000}, {0, 0}}));
}

// The sheet does not own its pages. A page that is destroyed takes itself off the sheet, so no
// stale entry is left behind and the count drops to 0. WizardTest depends on this for its member
// order.
TEST(UiSheet, APageThatDiesFirstLeavesItsSheet) {
  WindowSpec s;
  s.kind = WindowKind::Wizard;
  s.name = "COvwSheet";
  PropertySheet sheet(s);
  {
    WindowSpec p;
    p.templateId = 131;
    Page page(p);
    sheet.AddPage(page);
    EXPECT_EQ(sheet.IndexOfId(131), 0);
  }
  EXPECT_EQ(sheet.PageCount(), 0);
}

}  // namespace

namespace {

TEST_F(UiTest, ADialogEndedByItsInitialisationRunsNoScriptAndItsLoadRunsTheirsFirst) {
  Window gate(Dialog("CSetupPasswordDlg", 194, {}));
  Window main(Dialog("CSetupDlg", 102, {}));
  // Load is already within RunModal, so a second modal run can be nested here, as a password
  // prompt would be. Esc ends the gate with IDCANCEL, and EndModal then ends the main dialog
  // before it is shown: the result is the 0 given, and the log has no "run" line for it.
  main.On(Event::Load, [&](EventArgs&) {
    if (gate.RunModal() == IDCANCEL) main.EndModal(0);
  });
  host.ExpectWindow("CSetupPasswordDlg", [](User& u) { u.Key(VK_ESCAPE); });
  EXPECT_EQ(main.RunModal(), 0);
  EXPECT_FALSE(main.IsOpen());
  EXPECT_EQ(host.Log(), (std::vector<std::string>{"run CSetupPasswordDlg (194)", "end CSetupPasswordDlg (194) 2"}));
}

}  // namespace

namespace {

// What a backend hears: every change by code, named by its aspect.
struct RecordingObserver : WindowObserver {
  // The observer already attached, if any. Calls are passed on to it so that the backend keeps up
  // with the window while the test listens. Left null, the recorder only records; adding and
  // removing controls and posted messages are forwarded but not written down.
  WindowObserver* inner = nullptr;
  std::vector<std::pair<std::string, Property>> seen;
  void ControlChanged(Control& c, Property p) override {
    // Describe gives "#" and the id for a control without a name, which is the form the expected
    // lists use.
    seen.emplace_back(c.Describe(), p);
    if (inner) inner->ControlChanged(c, p);
  }
  void WindowChanged(Window& w, Property p) override {
    seen.emplace_back(w.Name(), p);
    if (inner) inner->WindowChanged(w, p);
  }
  void ControlAdded(Control& c) override {
    if (inner) inner->ControlAdded(c);
  }
  void ControlRemoved(Control& c) override {
    if (inner) inner->ControlRemoved(c);
  }
  void MessagePosted(Window& w) override {
    if (inner) inner->MessagePosted(w);
  }
};

TEST_F(UiTest, TheObserverHearsEachChangeByCodeOnce) {
  ControlSpec bar = Row(ControlKind::ProgressBar, "", 1070);
  ControlSpec anim = Row(ControlKind::Animation, "", 1119);
  anim.style = style::kAutoPlay;
  ControlSpec site = Row(ControlKind::ActiveXSite, "ProgBar", 0, {120, 8400, 1695, 225});
  site.progId = "PrjFillmeter.Fillmeter";
  WindowSpec spec = Dialog("CProgressDialog", 154, {bar, anim, Row(ControlKind::Label, "", 1071)});
  Window dlg(spec);
  Window form(Form("FrmZEFA", {site}));
  RecordingObserver rec;
  dlg.Create();
  // Taken after Create, so that whatever observer is in place by then is kept and called. It is
  // put back before Destroy, since the recorder is a local that goes away before the dialog does.
  rec.inner = dlg.Observer();
  dlg.SetObserver(&rec);

  auto& p = dlg.Get<ProgressBar>(1070);
  p.SetRange(0, 3);
  // The value is clamped to 3 before it is compared, so this is one Value notice, and setting 3
  // again is none. The repeated SetText further on is likewise heard only once.
  p.SetPos(7);  // clamped
  EXPECT_EQ(p.Pos(), 3);
  p.SetPos(3);  // no change, no notice
  dlg.At(1071).SetText("From:\tA:\\x");
  dlg.At(1071).SetText("From:\tA:\\x");
  // Opening raises Picture, and because of kAutoPlay a Playing notice follows straight away
  // without a call to play.
  EXPECT_TRUE(dlg.Get<Animation>(1119).Open(Image{.resource = 183}));
  EXPECT_TRUE(dlg.Get<Animation>(1119).Playing());
  dlg.SetCaption("Vantor - Copying Files");
  EXPECT_EQ(rec.seen, (std::vector<std::pair<std::string, Property>>{{"#1070", Property::Range},
                                                                     {"#1070", Property::Value},
                                                                     {"#1071", Property::Text},
                                                                     {"#1119", Property::Picture},
                                                                     {"#1119", Property::Playing},
                                                                     {"CProgressDialog", Property::Caption}}));
  dlg.SetObserver(rec.inner);
  dlg.Destroy();

  auto& s = form.Get<ActiveXSite>("ProgBar");
  EXPECT_EQ(s.ProgId(), "PrjFillmeter.Fillmeter");
  Pixels surface;
  // Painting works although the form was never created or run. The surface takes the site's pixel
  // size: 1695 / 15 = 113 by 225 / 15 = 15.
  s.Paint(surface);  // no painter yet: a white surface of the site's size
  EXPECT_EQ(surface.width, 113);
  EXPECT_EQ(surface.height, 15);
  s.SetPainter([](Pixels& px) { px.At(0, 0) = RGB(0, 0, 255); });
  s.Paint(surface);
  EXPECT_EQ(surface.At(0, 0), RGB(0, 0, 255));
  // A painter is handed a white surface and need only touch the pixels it wants; the one next to
  // the painted pixel stays white.
  EXPECT_EQ(surface.At(1, 0), RGB(255, 255, 255));
}

TEST_F(UiTest, ProgressBarStepWrapsAndLineConvertsItsEnds) {
  Window form(Form(
      "FrmZEFA", {Row(ControlKind::ProgressBar, "Bar"), Row(ControlKind::Line, "Separator", 0, {0, 840, 12960, 840})}));
  auto& bar = form.Get<ProgressBar>("Bar");
  bar.SetRange(0, 100);
  bar.SetStep(40);
  bar.StepIt();
  bar.StepIt();
  EXPECT_EQ(bar.Pos(), 80);
  // Steps of 40 reach 40 and then 80. The third would be 120, past the top of the range, and
  // carries its excess over the low end to give 20. SetPos, by contrast, clamps.
  bar.StepIt();
  EXPECT_EQ(bar.Pos(), 20);
  // A Line row holds two end points, not a position and a size. The last two numbers are x 12960,
  // pixel 864, and y 840, pixel 56, so equal second and fourth values mean a level line.
  EXPECT_EQ(form.Get<Line>("Separator").PixelBounds(), (Rect{0, 56, 864, 56}));
}

}  // namespace

namespace {

TEST_F(UiTest, DragFromOneListAndDropOnTheOtherFindsTheCursorInsideIt) {
  Window dlg(Dialog("CSetupDlg", 102,
                    {Row(ControlKind::ListView, "", 1000, {7, 7, 80, 100}),
                     Row(ControlKind::ListView, "", 1001, {110, 7, 80, 100})}));
  for (int id : {1000, 1001}) dlg.Get<ListView>(id).InsertItem(0, "Win 98", 2, 1234);
  Control* dragSource = nullptr;
  std::vector<std::string> drops;
  // The drag starts as a control event, but its end arrives as a mouse event of the window. The
  // source pointer ties the two together, and the capture keeps the mouse coming to this window
  // after it leaves the list.
  dlg.On(Event::BeginDrag, 1000, [&](EventArgs& a) {
    dragSource = a.control;
    a.window.SetCapture();
  });
  dlg.On(Event::MouseUp, [&](EventArgs& a) {
    // Button releases that end no drag are ignored. The pointer is cleared after each drop so that
    // the next release is not taken for another one.
    if (!dragSource) return;
    a.window.ReleaseCapture();
    bool onDisabled = a.window.ScreenRect(a.window.At(1001)).StrictlyContains(CursorPos());
    drops.push_back(onDisabled ? "disable" : "nothing");
    dragSource = nullptr;
  });
  host.ExpectWindow("CSetupDlg", [&](User& u) {
    Rect target = u.Win().ScreenRect(u.At(1001));
    u.BeginDrag(1000, 0, CursorPos());
    EXPECT_TRUE(u.Win().HasCapture());
    u.WindowMouse(Event::MouseMove, {200, 60});
    // The target rectangle is in screen coordinates and WindowMouse wants client ones, hence the
    // conversion. The handler compares in screen coordinates again through CursorPos, which the
    // simulated mouse has moved. Five pixels in is a hit; the corner itself lies on the edge, and
    // StrictlyContains leaves that out.
    u.WindowMouse(Event::MouseUp, u.Win().ScreenToClient({target.left + 5, target.top + 5}));
    u.BeginDrag(1000, 0, CursorPos());
    u.WindowMouse(Event::MouseUp, u.Win().ScreenToClient({target.left, target.top}));  // on the edge: outside
    u.End(IDOK);
  });
  dlg.RunModal();
  EXPECT_EQ(drops, (std::vector<std::string>{"disable", "nothing"}));
}

}  // namespace

namespace {

TEST_F(UiTest, TwoListsThatFollowEachOtherSettleAfterOneClickEach) {
  Window form(
      Form("FrmUpdate", {Row(ControlKind::ComboBox, "ComboUpdateURL"), Row(ControlKind::ComboBox, "ComboUpdateName")}));
  auto& urls = form.Get<ComboBox>("ComboUpdateURL");
  auto& names = form.Get<ComboBox>("ComboUpdateName");
  for (int i = 0; i < 3; ++i) {
    urls.AddItem("u" + std::to_string(i));
    names.AddItem("n" + std::to_string(i));
  }
  // Each handler sets the other list. The user's pick of name 2 raises "name", which moves the
  // URLs from -1 to 2 and raises "url", which sets the names to 2, where they already are, so it
  // ends there. This works only because the new index is stored before Click is raised.
  form.OnClick("ComboUpdateURL", [&] {
    events.push_back("url");
    names.SetListIndex(urls.ListIndex());
  });
  form.OnClick("ComboUpdateName", [&] {
    events.push_back("name");
    urls.SetListIndex(names.ListIndex());
  });
  host.ExpectWindow("FrmUpdate", [&](User& u) {
    u.Select("ComboUpdateName", 2);
    u.Close();
  });
  form.RunModal();
  EXPECT_EQ(events, (std::vector<std::string>{"name", "url"}));
  EXPECT_EQ(urls.ListIndex(), 2);
}

}  // namespace

// --- What the user types into edits --------------------------------------------------

namespace {

// In both event families: a pick raises the family's event; what the user
// types into the edit takes the list's choice away, raises Change and nothing
// else, even when it spells an entry; a pick afterwards chooses again.
TEST_F(UiTest, TextTypedIntoAComboEditNamesNoEntry) {
  for (WindowKind kind : {WindowKind::Form, WindowKind::Dialog}) {
    SCOPED_TRACE(kind == WindowKind::Form ? "form" : "dialog");
    events.clear();
    WindowSpec spec = Dialog("CNIC_driver_setup_page", 140, {Row(ControlKind::ComboBox, "ComboPort", 1029)});
    spec.kind = kind;
    Window w(spec);
    auto& port = w.Get<ComboBox>(1029);
    for (const char* p : {"220", "240", "260", "280", "300"}) port.AddItem(p);
    // Done before the handlers are registered: on a form this call raises Click and would
    // otherwise head the event list.
    port.SetListIndex(0);
    // Reads index and text at the moment of the event, so the expected strings also show that both
    // are up to date by the time a handler runs.
    auto state = [&](const char* what) {
      return std::string(what) + " " + std::to_string(port.ListIndex()) + " " + port.Text();
    };
    w.OnClick(1029, [&] { events.push_back(state("click")); });
    w.On(Event::SelChange, 1029, [&](EventArgs&) { events.push_back(state("sel")); });
    w.On(Event::Change, 1029, [&](EventArgs&) { events.push_back(state("change")); });
    host.ExpectWindow("CNIC_driver_setup_page", [&](User& u) {
      u.Select(1029, 4);
      u.SetText(1029, "310");
      u.SetText(1029, "300");  // spells entry 4, and still chooses nothing
      u.Select(1029, 4);
      // Typing one more character onto a chosen entry is enough to lose the choice: "300" becomes
      // "3000" and the index goes from 4 to -1. Code that reads only ListIndex after this sees no
      // selection and has to use the text.
      u.Append(1029, "0");
      u.End(IDOK);
    });
    w.RunModal();
    const char* pick = kind == WindowKind::Form ? "click" : "sel";
    EXPECT_EQ(events, (std::vector<std::string>{std::string(pick) + " 4 300", "change -1 310", "change -1 300",
                                                std::string(pick) + " 4 300", "change -1 3000"}));
  }
}

// Typing and pasting are filtered differently. Typed characters are judged one at a time and the
// call still returns true when some were dropped; a paste is taken or refused as a whole, with a
// single beep. "1x5" typed leaves "15", while "3a" pasted leaves the box empty.
TEST_F(UiTest, NumericEditsTakeOnlyDigitsFromTheUser) {
  ControlSpec timeout = Row(ControlKind::TextBox, "", 1032);
  timeout.style = style::kNumber;
  timeout.maxLength = 2;
  Window dlg(Dialog("COptionsPage", 161, {timeout}));
  struct Case {
    bool paste;
    const char* input;
    bool taken;
    const char* text;  // afterwards, starting from an empty box
    int beeps;
  };
  host.ExpectWindow(161, [&](User& u) {
    for (const Case& c : {
             Case{false, "a-", true, "", 2}, Case{false, "1x5", true, "15", 1},
             Case{false, "123", true, "12", 1},  // the third digit passes the limit
             Case{true, "3a", false, "", 1},     // a paste with a letter is refused whole
             Case{true, "-5", false, "", 1}, Case{true, "45", true, "45", 0},
             Case{true, "\xd9\xa3", false, "", 1},  // a digit of another script is no digit here
         }) {
      SCOPED_TRACE(c.input);
      dlg.Get<TextBox>(1032).SetText("");
      // The host's count carries over from one case to the next, so only the difference belongs to
      // this input.
      int before = host.BeepCount();
      EXPECT_EQ(c.paste ? u.SetText(1032, c.input) : u.Append(1032, c.input), c.taken);
      EXPECT_EQ(u.Text(1032), c.text);
      EXPECT_EQ(host.BeepCount() - before, c.beeps);
    }
    u.End(IDOK);
  });
  dlg.RunModal();
  dlg.Get<TextBox>(1032).SetText("zz");  // code is not filtered
  EXPECT_EQ(dlg.At(1032).Text(), "zz");
}

// --- Filling lists -------------------------------------------------------------------

TEST_F(UiTest, AddItemsFillsAsAddItemWouldWithOneNotice) {
  // The sorted case follows the choice through the batch: "News" is chosen at index 1, three
  // entries sort in ahead of it and it ends at 4, with the new "News" placed behind it at 5. Since
  // new entries land in scattered places the change is reported as Reset; unsorted ones form one
  // run at the end and are reported as Inserted.
  struct Case {
    std::uint32_t style;
    std::vector<std::string> before;
    int chosen;  // before the batch
    std::vector<std::string> batch;
    std::vector<std::string> after;
    int chosenAfter;
    ListControl::ItemsChange::Kind kind;
  };
  using Kind = ListControl::ItemsChange::Kind;
  for (const Case& c : {
           Case{0, {"b", "a"}, 1, {"d", "c"}, {"b", "a", "d", "c"}, 1, Kind::Inserted},
           // Sorted: each new entry goes after the equal ones already there.
           Case{style::kSorted,
                {"Arts", "News"},
                1,
                {"sports", "arts", "business", "News", "ARTS"},
                {"Arts", "arts", "ARTS", "business", "News", "News", "sports"},
                4,
                Kind::Reset},
           Case{style::kSorted, {}, -1, {"b", "A", "c"}, {"A", "b", "c"}, -1, Kind::Reset},
       }) {
    ControlSpec list = Row(ControlKind::ListBox, "", 1015);
    list.style = c.style;
    Window dlg(Dialog("CConfig_extraction_page", 137, {list}));
    auto& box = dlg.Get<ListBox>(1015);
    for (const std::string& t : c.before) box.AddItem(t);
    box.SetListIndex(c.chosen);
    std::vector<ListEntry> entries;
    // Data starts at 1 so that 0 can stand for the old entries, which have none. The loop at the
    // end turns it back into a batch position to show that text and data moved together through
    // the sort.
    for (std::size_t i = 0; i < c.batch.size(); ++i) entries.push_back({c.batch[i], static_cast<std::intptr_t>(i + 1)});

    RecordingObserver rec;
    dlg.SetObserver(&rec);
    box.AddItems(entries);
    // The recorder is destroyed before the dialog, so it is detached first and the dialog is not
    // left with a pointer to it.
    dlg.SetObserver(nullptr);

    std::vector<std::string> got;
    for (const ListEntry& e : box.Items()) got.push_back(e.text);
    EXPECT_EQ(got, c.after);
    EXPECT_EQ(box.ListIndex(), c.chosenAfter);
    EXPECT_EQ(std::count(rec.seen.begin(), rec.seen.end(), std::make_pair(std::string("#1015"), Property::Items)), 1);
    EXPECT_EQ(box.LastItemsChange().kind, c.kind);
    // Each new entry keeps its data (the old ones have none).
    for (int i = 0; i < box.ListCount(); ++i) {
      std::intptr_t data = box.ItemData(i);
      if (data != 0) {
        EXPECT_EQ(c.batch[static_cast<std::size_t>(data - 1)], box.List(i));
      }
    }
  }
}

TEST_F(UiTest, EachListEditIsToldWithWhereItHappened) {
  Window dlg(Dialog("CDlg", 100, {Row(ControlKind::ComboBox, "", 1028), Row(ControlKind::ListView, "", 1000)}));
  auto& combo = dlg.Get<ComboBox>(1028);
  using Kind = ListControl::ItemsChange::Kind;
  struct Step {
    std::function<void()> edit;
    Kind kind;
    int index, count;
  };
  // The steps build on one another. After the first two the list is "1", "0", so the batch of
  // three goes in at index 2; removing index 3 then takes out "3". Reordering the steps changes
  // the expected positions.
  for (const Step& s : std::vector<Step>{
           {[&] { combo.AddItem("0"); }, Kind::Inserted, 0, 1},
           {[&] { combo.InsertItem(0, "1"); }, Kind::Inserted, 0, 1},
           {[&] {
              combo.AddItems({{"2"}, {"3"}, {"4"}});
            },
            Kind::Inserted, 2, 3},
           {[&] { combo.RemoveItem(3); }, Kind::Removed, 3, 1},
           {[&] { combo.Clear(); }, Kind::Reset, 0, 0},
       }) {
    s.edit();
    EXPECT_EQ(combo.LastItemsChange().kind, s.kind);
    EXPECT_EQ(combo.LastItemsChange().index, s.index);
    EXPECT_EQ(combo.LastItemsChange().count, s.count);
  }

  auto& list = dlg.Get<ListView>(1000);
  list.InsertColumn(0, "Name", 100);
  list.InsertColumn(1, "Size", 60);
  list.InsertItem(0, "Win 98", 3, 7);
  list.Select(0);
  std::vector<ListViewItem> rows(2);
  rows[0].text = "Linux";
  rows[0].subItems = {"4,095 MB"};
  rows[0].image = 7;
  rows[0].selected = true;  // a batch adds rows, it does not choose them
  rows[1].text = "boot.ini";
  // The two rows are appended behind the existing one, which gives index 1 and count 2. The
  // selected flag in a row is ignored, so row 0 stays the only selected one.
  list.AddItems(rows);
  EXPECT_EQ(list.ItemCount(), 3);
  EXPECT_EQ(list.ItemText(1, 1), "4,095 MB");
  EXPECT_EQ(list.Item(1).image, 7);
  EXPECT_EQ(list.SelectedItems(), std::vector<int>{0});
  using Rows = ListView::RowsChange::Kind;
  EXPECT_EQ(list.LastRowsChange().kind, Rows::Inserted);
  EXPECT_EQ(list.LastRowsChange().index, 1);
  EXPECT_EQ(list.LastRowsChange().count, 2);
  // The row index is reported for a changed cell, not its column. The row views keep their own
  // record, LastRowsChange, apart from the one the combo and list boxes use.
  list.SetItemText(2, 1, "1 KB");
  EXPECT_EQ(list.LastRowsChange().kind, Rows::Updated);
  EXPECT_EQ(list.LastRowsChange().index, 2);
  list.DeleteItem(0);
  EXPECT_EQ(list.LastRowsChange().kind, Rows::Removed);
  EXPECT_EQ(list.LastRowsChange().index, 0);
}

TEST_F(UiTest, StyleAddedAtRunTimeIsHeardOnce) {
  Window dlg(Dialog("CAboutDlg", 100, {Row(ControlKind::Label, "", 1053)}));
  RecordingObserver rec;
  dlg.SetObserver(&rec);
  Control& link = dlg.At(1053);
  // The first argument adds bits and the second removes them. Adding a bit that is already set
  // changes nothing and tells the observer nothing, so the three calls give two notices. HasStyle
  // answers for the live control, while Spec keeps the style it was designed with.
  link.ModifyStyle(style::kNotify, 0);
  link.ModifyStyle(style::kNotify, 0);
  EXPECT_TRUE(link.HasStyle(style::kNotify));
  EXPECT_FALSE(link.Spec().style & style::kNotify) << "the design row stays as it was";
  link.ModifyStyle(0, style::kNotify);
  EXPECT_FALSE(link.HasStyle(style::kNotify));
  dlg.SetObserver(nullptr);
  EXPECT_EQ(rec.seen,
            (std::vector<std::pair<std::string, Property>>{{"#1053", Property::Style}, {"#1053", Property::Style}}));
}

}  // namespace
