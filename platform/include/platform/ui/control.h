#pragma once
// Controls as the model holds them. A window is built from a table of
// ControlSpec rows (kind, name and/or id, caption, geometry in the window's
// units, style flags, the design settings the program relies on); each row
// becomes one Control object that holds the control's whole state: text,
// items, selection, check, enabled, visible, pictures. Code changes the model
// through the setters; each setter tells the window's observer (the backend)
// what changed, and raises the events that the old runtime raised for a change
// made by code (see "Events raised by code" on each class).
//
// Two event families exist, chosen by the window kind (WindowSpec::kind):
//   - forms (the forms designer's runtime): setting a combo or list box's
//     ListIndex, a check box's Value or an option button's Value by code raises
//     Click, but only when the value changes;
//   - dialogs and property pages (the class library's dialogs): those setters
//     raise nothing; only the user's action notifies.
// Text changes raise Change in both families, list-view selection changes
// raise SelChange in both (as the list view itself notifies).
//
// Controls are owned by their window and live as long as it does; references
// stay valid until the window removes the control (RemoveControl) or dies.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/geometry.h"

namespace platform::ui {

class Window;

enum class ControlKind {
  Label,     // static text
  TextBox,   // single- or multi-line edit; password character, length limit
  ComboBox,  // drop-down (editable) or drop-down list
  ListBox,
  ListView,  // report view with columns, image lists, label editing, drag
  CheckBox,
  RadioButton,  // also the forms' option-button arrays (same name, index 0..n)
  GroupBox,     // frame with a caption
  CommandButton,
  PictureButton,  // a picture box that acts on a click (toolbar buttons)
  StaticPicture,  // a picture or icon that does not act
  Line,
  ProgressBar,
  Animation,    // plays a clip
  Timer,        // invisible; ticks every Interval ms while enabled
  WebBrowser,   // see browser.h
  ActiveXSite,  // hosts a control created through com; painted by a callback
  IpAddress,    // edit that accepts only digits, '.' and control characters
};

const char* KindName(ControlKind kind);

// Style flags of a control row. Kind-specific; unknown flags are ignored.
namespace style {
inline constexpr std::uint32_t kDefault = 1u << 0;          // command button: Enter clicks it
inline constexpr std::uint32_t kCancel = 1u << 1;           // command button: Esc clicks it
inline constexpr std::uint32_t kMultiLine = 1u << 2;        // text box
inline constexpr std::uint32_t kReadOnly = 1u << 3;         // text box (locked)
inline constexpr std::uint32_t kDropDownList = 1u << 4;     // combo box: pick only (else editable drop-down)
inline constexpr std::uint32_t kSorted = 1u << 5;           // combo, list box: items kept sorted (case-insensitive)
inline constexpr std::uint32_t kGroup = 1u << 6;            // dialogs: starts a radio group / tab group
inline constexpr std::uint32_t kNoTabStop = 1u << 7;        // not reached by Tab, not focused on click
inline constexpr std::uint32_t kEditLabels = 1u << 8;       // list view: in-place label editing
inline constexpr std::uint32_t kSingleSel = 1u << 9;        // list view
inline constexpr std::uint32_t kShowSelAlways = 1u << 10;   // list view
inline constexpr std::uint32_t kFullRowSelect = 1u << 11;   // list view
inline constexpr std::uint32_t kNoColumnHeader = 1u << 12;  // list view
inline constexpr std::uint32_t kBorder = 1u << 13;          // a visible border
inline constexpr std::uint32_t kClientEdge = 1u << 14;      // sunken 3-D edge
inline constexpr std::uint32_t kAutoPlay = 1u << 15;        // animation: plays once opened
inline constexpr std::uint32_t kTransparent = 1u << 16;     // animation, label: no background
inline constexpr std::uint32_t kCenter = 1u << 17;          // label, picture: centred
inline constexpr std::uint32_t kRight = 1u << 18;           // label: right-aligned
inline constexpr std::uint32_t kThreeState = 1u << 19;      // check box
inline constexpr std::uint32_t kSmooth = 1u << 20;          // progress bar: no blocks
inline constexpr std::uint32_t kNoDragDrop = 1u << 21;      // list view: no begin-drag
inline constexpr std::uint32_t kIcon = 1u << 22;            // static picture shows an icon
inline constexpr std::uint32_t kVertical = 1u << 23;        // progress bar
inline constexpr std::uint32_t kNumber = 1u << 24;          // text box: the user types digits only
inline constexpr std::uint32_t kNotify = 1u << 25;          // dialog label, picture: clicks and mouse moves reach it
}  // namespace style

struct Font {
  std::string name{};  // empty: the window's font
  double points = 0;   // 0: the window's size
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool operator==(const Font&) const = default;
};

// An RGB surface, row-major, one 0x00BBGGRR value per pixel.
struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<Color> data{};
  void Resize(int w, int h, Color fill = RGB(255, 255, 255)) {
    width = w < 0 ? 0 : w;
    height = h < 0 ? 0 : h;
    data.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill);
  }
  Color& At(int x, int y) {
    return data[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
  }
  Color At(int x, int y) const {
    return data[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
  }
};

// A picture: a file (a Windows path, as the program loaded it), a resource of
// the program (bitmap or icon number, or a name), or pixels drawn by code.
// Empty when all three are empty.
struct Image {
  std::string file{};
  int resource = 0;
  std::string resourceName{};
  std::shared_ptr<const Pixels> pixels{};
  bool Empty() const { return file.empty() && resource == 0 && resourceName.empty() && !pixels; }
  bool operator==(const Image& o) const {
    return file == o.file && resource == o.resource && resourceName == o.resourceName && pixels == o.pixels;
  }
};

// A row of a window's control table. Fields not meant for a kind are ignored.
// Written with designated initializers, in this order:
//   {.kind = ControlKind::TextBox, .name = "TextPW", .rect = {600, 720, 1815, 375},
//    .passwordChar = U'*'}
struct ControlSpec {
  ControlKind kind = ControlKind::Label;
  std::string name{};       // forms: the control's name ("TextPW"); dialogs may leave it empty
  int id = 0;               // dialogs: the control id (1000); 0 when the row has none
  int index = -1;           // forms: index in a control array (OptionUpdate(3)); -1 when none
  std::string caption{};    // caption, or the initial text of a text box / combo box
  Rect rect{};              // in the window's units; a Line gives x1, y1 as left, top and x2, y2 as width, height
  std::uint32_t style = 0;  // style:: flags
  bool visible = true;
  bool enabled = true;
  std::string tooltip{};
  Font font{};
  Color foreColor = kDefaultColor;
  Color backColor = kDefaultColor;
  char32_t passwordChar = 0;  // text box: shown in place of every character; 0 none
  int maxLength = 0;          // text box, combo edit: 0 no limit
  int interval = 0;           // timer: ms; 0 never ticks
  Image picture{};            // picture button, static picture; animation: the clip
  int borderWidth = 1;        // line: thickness in pixels
  std::string group{};        // radio buttons: an explicit group name (else see RadioButton)
  std::string progId{};       // ActiveX site: the class it hosts
  int tabIndex = -1;          // -1: table order
};

// How a caller names a control: by name ("TextPW"), by name and array index
// (OptionUpdate(3) is Ref("OptionUpdate", 3)), or by id (1000).
struct Ref {
  std::string name{};
  int id = 0;
  int index = -1;
  Ref(const char* n) : name(n) {}
  Ref(std::string n) : name(std::move(n)) {}
  Ref(std::string_view n) : name(n) {}
  Ref(std::string n, int i) : name(std::move(n)), index(i) {}
  Ref(int controlId) : id(controlId) {}
  std::string ToString() const;
};

// What changed, as the observer hears it. The backend re-reads that aspect.
enum class Property {
  Text,
  Enabled,
  Visible,
  Geometry,
  Font,
  Colors,
  Tooltip,
  MousePointer,
  Items,
  Selection,
  Checked,
  Picture,
  Range,
  Value,
  Columns,
  ImageList,
  LabelEdit,
  Timer,
  Playing,
  Focus,
  Style,
  Repaint,
  Navigation,
  // Window-level aspects (observer's WindowChanged):
  Caption,
  ClientSize,
  WindowState,
  Menu,
  Buttons,
  ActivePage,
  Capture,
  Position,
};

class Control {
 public:
  Control(Window& parent, ControlSpec spec);
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  ControlKind Kind() const { return spec_.kind; }
  const std::string& Name() const { return spec_.name; }
  int Id() const { return spec_.id; }
  int Index() const { return spec_.index; }
  // The style flags now: the row's, with what code added or removed since.
  std::uint32_t Style() const { return style_; }
  bool HasStyle(std::uint32_t flags) const { return (style_ & flags) == flags; }
  // Adds and removes style flags at run time (a subclassed static asks for
  // notifications); the backend hears Property::Style.
  void ModifyStyle(std::uint32_t add, std::uint32_t remove);
  // The row the control was made from (design values, never changed).
  const ControlSpec& Spec() const { return spec_; }
  Window& Parent() const { return parent_; }
  // "TextPW", "OptionUpdate(3)" or "#1000": for messages and logs.
  std::string Describe() const;
  bool Matches(const Ref& ref) const;

  // Caption of a label, button, check, radio, group; text of an edit or combo.
  const std::string& Text() const { return text_; }
  virtual void SetText(std::string text);

  bool Enabled() const { return enabled_; }
  virtual void SetEnabled(bool enabled);
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);

  // Geometry in the window's units (twips on forms, dialog units on dialogs,
  // unless the window says pixels).
  Rect Geometry() const { return rect_; }
  void SetGeometry(Rect r);
  void Move(int left, int top, int width, int height) { SetGeometry({left, top, width, height}); }
  int Left() const { return rect_.left; }
  int Top() const { return rect_.top; }
  int Width() const { return rect_.width; }
  int Height() const { return rect_.height; }
  Rect PixelRect() const;  // relative to the window's client area

  const std::string& Tooltip() const { return tooltip_; }
  void SetTooltip(std::string text);
  const Font& GetFont() const { return font_; }
  void SetFont(Font f);
  Color ForeColor() const { return fore_; }
  Color BackColor() const { return back_; }
  void SetForeColor(Color c);
  void SetBackColor(Color c);
  // The forms' MousePointer (0 default, 99 custom) and MouseIcon.
  int MousePointer() const { return mousePointer_; }
  const Image& MouseIcon() const { return mouseIcon_; }
  void SetMouseIcon(Image icon, int pointer = 99);

  // Whether a click or Tab gives this control the keyboard focus.
  virtual bool TakesFocus() const;
  bool HasFocus() const;
  // Moves the focus here by code: the old control's LostFocus runs first.
  void SetFocus();

 protected:
  void Changed(Property what);
  // Raises an event at this control on the parent window (handlers by name/id).
  void Raise(int event);

  ControlSpec spec_;
  Window& parent_;
  std::uint32_t style_;
  std::string text_{};
  bool enabled_;
  bool visible_;
  Rect rect_{};
  std::string tooltip_{};
  Font font_{};
  Color fore_;
  Color back_;
  int mousePointer_ = 0;
  Image mouseIcon_{};

  friend class Window;
};

class Label : public Control {
 public:
  using Control::Control;
  // Caption() is Text(); the alias reads better for labels and buttons.
  const std::string& Caption() const { return Text(); }
  void SetCaption(std::string c) { SetText(std::move(c)); }
  // A small picture at the label's left edge, its text after it: how a
  // dragged row is shown (its icon, then its name). Empty: text only.
  const Image& Picture() const { return picture_; }
  void SetPicture(Image img);

 private:
  Image picture_{};
};

class GroupBox : public Label {
 public:
  using Label::Label;
};

class CommandButton : public Label {
 public:
  using Label::Label;
  bool IsDefault() const { return HasStyle(style::kDefault); }
};

// A text box. SetText by code raises Change (when the text differs). The
// length limit applies to typing only, as in the old edit control; code can
// set any text. A kNumber box takes only digits from the user, typed or
// pasted; code can still set any text.
class TextBox : public Control {
 public:
  TextBox(Window& parent, ControlSpec spec);
  char32_t PasswordChar() const { return passwordChar_; }
  void SetPasswordChar(char32_t c);  // 0 removes the mask
  int MaxLength() const { return maxLength_; }
  void SetMaxLength(int n);  // LimitText; 0 no limit
  bool ReadOnly() const { return readOnly_; }
  bool Numeric() const { return HasStyle(style::kNumber); }
  void SetReadOnly(bool r);
  // What the user sees: the text, or one password character per character.
  std::string DisplayText() const;
  void SetText(std::string text) override;

 private:
  char32_t passwordChar_;
  int maxLength_;
  bool readOnly_;
};

// The edit of an IP address: typing accepts digits, '.' and control
// characters; any other character is dropped with a beep. Pasted text (code's
// SetText) is not filtered.
class IpAddressEdit : public TextBox {
 public:
  using TextBox::TextBox;
  static bool AcceptsChar(char32_t c);
};

struct ListEntry {
  std::string text{};
  std::intptr_t data = 0;
  bool operator==(const ListEntry&) const = default;
};

// Combo box and list box share their item list and chosen position.
class ListControl : public Control {
 public:
  using Control::Control;

  // How the entries changed at the latest Items notice, so that a backend
  // follows an insertion or a removal without comparing the whole list.
  // Anything else (Clear, a batch into a sorted list) is a Reset.
  struct ItemsChange {
    enum class Kind { Reset, Inserted, Removed };
    Kind kind = Kind::Reset;
    int index = 0;  // the first entry inserted or removed
    int count = 0;
  };
  const ItemsChange& LastItemsChange() const { return lastChange_; }

  int ListCount() const { return static_cast<int>(items_.size()); }
  const std::string& List(int index) const;  // empty for an index out of range
  std::intptr_t ItemData(int index) const;   // 0 out of range
  void SetItemData(int index, std::intptr_t data);
  const std::vector<ListEntry>& Items() const { return items_; }
  // Appends, or inserts in order when the control is sorted; returns the position.
  int AddItem(std::string text, std::intptr_t data = 0);
  // Many entries at once, as AddItem would add them one after the other
  // (appended, or each in order when sorted), with one change notice: the
  // way to fill a long list.
  void AddItems(std::vector<ListEntry> entries);
  // Inserts at a position (-1 or past the end: appends); returns the position.
  int InsertItem(int index, std::string text, std::intptr_t data = 0);
  void RemoveItem(int index);
  // Empties the list; the chosen position becomes -1 without an event.
  void Clear();
  // -1 when nothing is chosen.
  int ListIndex() const { return listIndex_; }
  // Forms: raises Click when the position changes. Dialogs: no event.
  // An index outside the list chooses nothing (-1).
  void SetListIndex(int index);
  // First entry equal to `text` (case-insensitive, as the controls search), or -1.
  int FindStringExact(std::string_view text) const;

 protected:
  void SetListIndexSilently(int index);
  void ItemsChanged(ItemsChange::Kind kind, int index, int count);
  std::vector<ListEntry> items_{};
  int listIndex_ = -1;
  ItemsChange lastChange_{};
  friend class Window;
};

// A combo box. Text() is the edit text of a drop-down, or the chosen entry's
// text of a drop-down list (empty when none is chosen).
class ComboBox : public ListControl {
 public:
  ComboBox(Window& parent, ControlSpec spec);
  bool IsDropDownList() const { return HasStyle(style::kDropDownList); }
  int MaxLength() const { return maxLength_; }
  void SetMaxLength(int n) { maxLength_ = n; }

 private:
  int maxLength_;
};

class ListBox : public ListControl {
 public:
  using ListControl::ListControl;
};

// Check box: 0 clear, 1 checked, 2 grayed (three-state). Forms: SetValue by
// code raises Click when the value changes; dialogs: no event.
class CheckBox : public Control {
 public:
  using Control::Control;
  int Value() const { return value_; }
  bool Checked() const { return value_ == 1; }
  void SetValue(int v);
  void SetChecked(bool c) { SetValue(c ? 1 : 0); }

 private:
  int value_ = 0;
  friend class Window;
};

// Radio button / option button. Choosing one clears the others of its group:
// the controls of the same explicit group (ControlSpec::group); else on forms
// the members of the same control array (same name) or, for buttons outside
// any array, the other such buttons of the window; on dialogs the run of
// radio buttons in table order that starts at a kGroup row (or the first).
// Forms: SetValue(true) by code raises Click when the value changes.
class RadioButton : public Control {
 public:
  using Control::Control;
  bool Value() const { return value_; }
  void SetValue(bool v);
  // The members of this button's group, in table order (itself included).
  std::vector<RadioButton*> GroupMembers() const;

 private:
  void SetValueSilently(bool v);
  bool value_ = false;
  friend class Window;
};

// A picture box that acts as a button: its picture changes with its state
// (the program loads the on or off picture). Disabled, it takes no clicks.
class PictureButton : public Control {
 public:
  PictureButton(Window& parent, ControlSpec spec);
  const Image& Picture() const { return picture_; }
  void SetPicture(Image img);
  void LoadPicture(std::string file) { SetPicture(Image{.file = std::move(file)}); }

 private:
  Image picture_{};
};

class StaticPicture : public Control {
 public:
  StaticPicture(Window& parent, ControlSpec spec);
  const Image& Picture() const { return picture_; }
  void SetPicture(Image img);

 private:
  Image picture_{};
};

// A line from (X1, Y1) to (X2, Y2) in the window's units.
class Line : public Control {
 public:
  using Control::Control;
  int X1() const { return rect_.left; }
  int Y1() const { return rect_.top; }
  int X2() const { return rect_.width; }
  int Y2() const { return rect_.height; }
  void SetPoints(int x1, int y1, int x2, int y2) { SetGeometry({x1, y1, x2, y2}); }
  int BorderWidth() const { return spec_.borderWidth; }
  Rect PixelBounds() const;
};

class ProgressBar : public Control {
 public:
  using Control::Control;
  int Min() const { return min_; }
  int Max() const { return max_; }
  int Pos() const { return pos_; }
  // The range message takes 16-bit bounds; values are kept as given.
  void SetRange(int min, int max);
  // Clamped into the range, as the control does.
  void SetPos(int pos);
  void SetStep(int step) { step_ = step; }
  void StepIt();

 private:
  int min_ = 0;
  int max_ = 100;
  int pos_ = 0;
  int step_ = 10;
};

class Animation : public Control {
 public:
  Animation(Window& parent, ControlSpec spec);
  const Image& Clip() const { return clip_; }
  bool Playing() const { return playing_; }
  // Opens a clip; plays it at once when the control is kAutoPlay.
  bool Open(Image clip);
  void Play();
  void Stop();
  void Close();

 private:
  Image clip_{};
  bool playing_ = false;
};

// A timer ticks every Interval ms while it is enabled and Interval is not 0.
// Setting Interval or Enabled (to any value, also the same one) restarts the
// countdown from that moment. The backend runs the clock; a tick raises Timer
// on the window's thread.
class Timer : public Control {
 public:
  Timer(Window& parent, ControlSpec spec);
  unsigned Interval() const { return interval_; }
  void SetInterval(unsigned ms);
  void SetEnabled(bool enabled) override;
  bool Running() const { return Enabled() && interval_ > 0; }
  // Bumped at every restart, so a backend can drop a tick of an old countdown.
  std::uint64_t Generation() const { return generation_; }
  // Called by the backend when the countdown of `generation` ran out; raises
  // Timer when the timer is still running that countdown. Returns whether it did.
  bool Fire(std::uint64_t generation);
  bool TakesFocus() const override { return false; }

 private:
  void Restart();
  unsigned interval_;
  std::uint64_t generation_ = 0;
};

// Hosts one control created through com. The program gives the site a painter
// that draws the hosted control into a surface of the site's pixel size; the
// backend calls Paint whenever the site must be shown and after Invalidate.
// Mouse input arrives as the site's MouseDown, MouseMove, MouseUp and Click
// events (points in pixels relative to the site).
class ActiveXSite : public Control {
 public:
  using Control::Control;
  using Painter = std::function<void(Pixels& surface)>;
  const std::string& ProgId() const { return spec_.progId; }
  void SetPainter(Painter p);
  bool HasPainter() const { return static_cast<bool>(painter_); }
  // Asks the backend to repaint (the hosted control changed its look).
  void Invalidate();
  // Sizes the surface to the site and lets the painter draw (white when none).
  void Paint(Pixels& surface) const;
  // The hosted object, kept alive by the site until it is replaced or the window dies.
  void SetObject(std::shared_ptr<void> object) { object_ = std::move(object); }
  const std::shared_ptr<void>& Object() const { return object_; }
  bool TakesFocus() const override { return false; }

 private:
  Painter painter_;
  std::shared_ptr<void> object_{};
};

}  // namespace platform::ui
