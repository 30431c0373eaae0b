// Controls: state, the events a change by code raises, and the per-kind rules.
#include "platform/ui/control.h"

#include <algorithm>

#include "platform/ui/backend.h"
#include "platform/ui/window.h"
#include "text_util.h"

namespace platform::ui {

const char* KindName(ControlKind kind) {
  switch (kind) {
    case ControlKind::Label: return "label";
    case ControlKind::TextBox: return "text box";
    case ControlKind::ComboBox: return "combo box";
    case ControlKind::ListBox: return "list box";
    case ControlKind::ListView: return "list view";
    case ControlKind::CheckBox: return "check box";
    case ControlKind::RadioButton: return "radio button";
    case ControlKind::GroupBox: return "group box";
    case ControlKind::CommandButton: return "command button";
    case ControlKind::PictureButton: return "picture button";
    case ControlKind::StaticPicture: return "picture";
    case ControlKind::Line: return "line";
    case ControlKind::ProgressBar: return "progress bar";
    case ControlKind::Animation: return "animation";
    case ControlKind::Timer: return "timer";
    case ControlKind::WebBrowser: return "web browser";
    case ControlKind::ActiveXSite: return "ActiveX site";
    case ControlKind::IpAddress: return "IP address edit";
  }
  // Reached only by a value outside the enumeration. Without a default label a compiler can warn
  // when a new kind has no name here.
  return "control";
}

std::string Ref::ToString() const {
  // The id wins over the name, as in Control::Matches. The forms are "#12", "option(2)" and
  // "option".
  if (id != 0) return "#" + std::to_string(id);
  if (index >= 0) return name + "(" + std::to_string(index) + ")";
  return name;
}

// The spec is moved into spec_ first and the other members read from there, as the parameter is
// empty by then. spec_ must therefore stay declared before them.
Control::Control(Window& parent, ControlSpec spec)
    : spec_(std::move(spec)),
      parent_(parent),
      style_(spec_.style),
      text_(spec_.caption),
      enabled_(spec_.enabled),
      visible_(spec_.visible),
      rect_(spec_.rect),
      tooltip_(spec_.tooltip),
      font_(spec_.font),
      fore_(spec_.foreColor),
      back_(spec_.backColor) {}

Control::~Control() = default;

std::string Control::Describe() const {
  if (!spec_.name.empty()) {
    if (spec_.index >= 0) return spec_.name + "(" + std::to_string(spec_.index) + ")";
    return spec_.name;
  }
  return "#" + std::to_string(spec_.id);
}

bool Control::Matches(const Ref& ref) const {
  // A reference with an id is compared by id alone. Otherwise the name must match exactly, and a
  // negative index accepts any element of that name.
  if (ref.id != 0) return spec_.id == ref.id;
  if (ref.name.empty() || ref.name != spec_.name) return false;
  return ref.index < 0 || ref.index == spec_.index;
}

// The setters report here after storing the new value, so whoever listens reads the new state.
void Control::Changed(Property what) { parent_.NotifyControl(*this, what); }

void Control::ModifyStyle(std::uint32_t add, std::uint32_t remove) {
  // Bits are removed before others are added, so a bit in both masks ends up set.
  std::uint32_t next = (style_ & ~remove) | add;
  if (next == style_) return;
  style_ = next;
  Changed(Property::Style);
}

void Label::SetPicture(Image img) {
  if (img == picture_) return;
  picture_ = std::move(img);
  Changed(Property::Picture);
}

void Control::Raise(int event) { parent_.Raise(static_cast<Event>(event), this); }

void Control::SetText(std::string text) {
  // Setting the same text reports nothing. Unlike the version in TextBox, this one raises no event
  // to the program.
  if (text == text_) return;
  text_ = std::move(text);
  Changed(Property::Text);
}

void Control::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Changed(Property::Enabled);
}

void Control::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  Changed(Property::Visible);
}

void Control::SetGeometry(Rect r) {
  if (r == rect_) return;
  rect_ = r;
  Changed(Property::Geometry);
}

// rect_ stays in the window's own units; pixels are worked out on each call.
Rect Control::PixelRect() const { return ToPixels(rect_, parent_.GetUnits()); }

void Control::SetTooltip(std::string text) {
  if (text == tooltip_) return;
  tooltip_ = std::move(text);
  Changed(Property::Tooltip);
}

void Control::SetFont(Font f) {
  if (f == font_) return;
  font_ = std::move(f);
  Changed(Property::Font);
}

void Control::SetForeColor(Color c) {
  if (c == fore_) return;
  fore_ = c;
  Changed(Property::Colors);
}

void Control::SetBackColor(Color c) {
  if (c == back_) return;
  back_ = c;
  Changed(Property::Colors);
}

void Control::SetMouseIcon(Image icon, int pointer) {
  mouseIcon_ = std::move(icon);
  mousePointer_ = pointer;
  // Reported on every call, as the icon is not compared with the old one.
  Changed(Property::MousePointer);
}

bool Control::TakesFocus() const {
  // This style rules out even the kinds listed below. Whether the control is enabled or visible is
  // not looked at here.
  if (HasStyle(style::kNoTabStop)) return false;
  switch (spec_.kind) {
    case ControlKind::TextBox:
    case ControlKind::ComboBox:
    case ControlKind::ListBox:
    case ControlKind::ListView:
    case ControlKind::CheckBox:
    case ControlKind::RadioButton:
    case ControlKind::CommandButton:
    case ControlKind::PictureButton:
    case ControlKind::WebBrowser:
    case ControlKind::IpAddress: return true;
    default: return false;
  }
}

bool Control::HasFocus() const { return parent_.Focus() == this; }

void Control::SetFocus() { parent_.SetFocusTo(this); }

// --- Text boxes --------------------------------------------------------------

TextBox::TextBox(Window& parent, ControlSpec spec)
    : Control(parent, std::move(spec)),
      passwordChar_(spec_.passwordChar),
      maxLength_(spec_.maxLength),
      readOnly_(HasStyle(style::kReadOnly)) {}

void TextBox::SetPasswordChar(char32_t c) {
  if (c == passwordChar_) return;
  passwordChar_ = c;
  Changed(Property::Style);
}

// A negative limit becomes 0. Text already in the box is not shortened.
void TextBox::SetMaxLength(int n) { maxLength_ = n < 0 ? 0 : n; }

void TextBox::SetReadOnly(bool r) {
  if (r == readOnly_) return;
  readOnly_ = r;
  Changed(Property::Style);
}

std::string TextBox::DisplayText() const {
  if (passwordChar_ == 0) return text_;
  std::string mask;
  // One mask character for each character counted, not for each byte of the UTF-8 text. The mask
  // character may itself take several bytes.
  for (std::size_t n = detail::CharCount(text_); n > 0; --n) detail::AppendUtf8(mask, passwordChar_);
  return mask;
}

void TextBox::SetText(std::string text) {
  // Equal text raises no Change, so a handler that sets the text it finds does not call itself
  // again.
  if (text == text_) return;
  text_ = std::move(text);
  Changed(Property::Text);
  Raise(static_cast<int>(Event::Change));
}

// Codes below 0x20 pass because editing keys such as backspace (0x08) arrive as characters too.
bool IpAddressEdit::AcceptsChar(char32_t c) { return c < 0x20 || c == U'.' || (c >= U'0' && c <= U'9'); }

// --- Combo and list boxes ----------------------------------------------------

const std::string& ListControl::List(int index) const {
  // Static, because a reference is returned and must outlive the call.
  static const std::string empty;
  if (index < 0 || index >= ListCount()) return empty;
  return items_[static_cast<std::size_t>(index)].text;
}

std::intptr_t ListControl::ItemData(int index) const {
  if (index < 0 || index >= ListCount()) return 0;
  return items_[static_cast<std::size_t>(index)].data;
}

void ListControl::SetItemData(int index, std::intptr_t data) {
  // A bad index is ignored. A change of data is not reported, as it does not alter what the list
  // shows.
  if (index < 0 || index >= ListCount()) return;
  items_[static_cast<std::size_t>(index)].data = data;
}

void ListControl::ItemsChanged(ItemsChange::Kind kind, int index, int count) {
  // Stored before the notification, so the observer can ask what changed and update just those
  // rows.
  lastChange_ = {kind, index, count};
  Changed(Property::Items);
}

void ListControl::AddItems(std::vector<ListEntry> entries) {
  if (entries.empty()) return;
  const int added = static_cast<int>(entries.size());
  if (!HasStyle(style::kSorted)) {
    // Taken before the insertion, so it is the index of the first new row: two entries added to
    // three are reported as 2 inserted at 3. The chosen index stays right, as nothing moves.
    int at = ListCount();
    items_.insert(items_.end(), std::make_move_iterator(entries.begin()), std::make_move_iterator(entries.end()));
    ItemsChanged(ItemsChange::Kind::Inserted, at, added);
    return;
  }
  // Each new entry goes after the equal ones already there, and new equal
  // entries keep their order: what AddItem one by one gives.
  auto less = [](const ListEntry& a, const ListEntry& b) { return detail::CompareNoCase(a.text, b.text) < 0; };
  std::stable_sort(entries.begin(), entries.end(), less);
  std::vector<ListEntry> merged;
  merged.reserve(items_.size() + entries.size());
  int chosen = -1;
  auto old = items_.begin();
  auto fresh = entries.begin();
  while (old != items_.end() || fresh != entries.end()) {
    // An old entry is taken unless the new one is strictly smaller, so ties go to the old one. Old
    // b, d merged with new a, d gives a, b, old d, new d.
    bool takeOld = fresh == entries.end() || (old != items_.end() && !less(*fresh, *old));
    if (takeOld) {
      // Compares the position before old moves on. In the example above, a chosen d moves from
      // index 1 to 2. With nothing chosen, listIndex_ is -1 and never matches.
      if (old - items_.begin() == listIndex_) chosen = static_cast<int>(merged.size());
      merged.push_back(std::move(*old++));
    } else {
      merged.push_back(std::move(*fresh++));
    }
  }
  items_ = std::move(merged);
  // Set before the notification, so the observer never sees the old index with the new list. The
  // merge is reported as one Reset, as the new rows may be scattered.
  listIndex_ = chosen;
  ItemsChanged(ItemsChange::Kind::Reset, 0, ListCount());
  // The chosen entry moved down the list; it is still the one chosen.
  if (listIndex_ >= 0) Changed(Property::Selection);
}

int ListControl::AddItem(std::string text, std::intptr_t data) {
  if (!HasStyle(style::kSorted)) return InsertItem(-1, std::move(text), data);
  // The search needs a list that is already in order. It gives the place after all equal texts, so
  // equal entries stay in the order they were added. InsertItem with an index of one's own can
  // break that order.
  auto pos = std::upper_bound(items_.begin(), items_.end(), text, [](const std::string& t, const ListEntry& e) {
    return detail::CompareNoCase(t, e.text) < 0;
  });
  return InsertItem(static_cast<int>(pos - items_.begin()), std::move(text), data);
}

int ListControl::InsertItem(int index, std::string text, std::intptr_t data) {
  // Any index out of range, -1 included, means the end of the list.
  if (index < 0 || index > ListCount()) index = ListCount();
  items_.insert(items_.begin() + index, ListEntry{std::move(text), data});
  // Keeps the same entry chosen: with index 2 chosen, an insertion at 1 makes it 3.
  if (listIndex_ >= index && listIndex_ >= 0) ++listIndex_;
  ItemsChanged(ItemsChange::Kind::Inserted, index, 1);
  return index;
}

void ListControl::RemoveItem(int index) {
  if (index < 0 || index >= ListCount()) return;
  items_.erase(items_.begin() + index);
  if (listIndex_ == index) {
    // Cleared before the change is reported, so no observer sees an index that now belongs to
    // another entry. The silent setter then empties a combo's text and reports the selection.
    listIndex_ = -1;
    ItemsChanged(ItemsChange::Kind::Removed, index, 1);
    SetListIndexSilently(-1);
    return;
  }
  // The chosen entry moved up one row; with nothing chosen, -1 is never greater than index.
  if (listIndex_ > index) --listIndex_;
  ItemsChanged(ItemsChange::Kind::Removed, index, 1);
}

void ListControl::Clear() {
  items_.clear();
  listIndex_ = -1;
  ItemsChanged(ItemsChange::Kind::Reset, 0, 0);
  SetListIndexSilently(-1);
}

void ListControl::SetListIndexSilently(int index) {
  // Any index out of range means no choice. "Silently" refers to the Click event alone; the
  // observer still hears of the change.
  if (index < 0 || index >= ListCount()) index = -1;
  listIndex_ = index;
  if (Kind() == ControlKind::ComboBox) {
    // The edit part of a combo shows the chosen entry; choosing none empties it.
    text_ = index >= 0 ? items_[static_cast<std::size_t>(index)].text : std::string();
    Changed(Property::Text);
  }
  Changed(Property::Selection);
}

void ListControl::SetListIndex(int index) {
  if (index < 0 || index >= ListCount()) index = -1;
  if (index == listIndex_) return;
  SetListIndexSilently(index);
  // A choice made by code raises Click only in windows that follow the forms rules.
  if (Parent().FormsEvents()) Raise(static_cast<int>(Event::Click));
}

int ListControl::FindStringExact(std::string_view text) const {
  // Compares whole texts without regard to case, and the first match wins. No match gives -1.
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (detail::EqualNoCase(items_[i].text, text)) return static_cast<int>(i);
  return -1;
}

ComboBox::ComboBox(Window& parent, ControlSpec spec)
    : ListControl(parent, std::move(spec)), maxLength_(spec_.maxLength) {
  if (IsDropDownList()) text_.clear();  // a drop-down list shows only chosen entries
}

// --- Check and radio buttons -------------------------------------------------

void CheckBox::SetValue(int v) {
  // Three states, 0 to 2; a value of 5 becomes 2.
  v = std::clamp(v, 0, 2);
  if (v == value_) return;
  value_ = v;
  Changed(Property::Checked);
  if (Parent().FormsEvents()) Raise(static_cast<int>(Event::Click));
}

std::vector<RadioButton*> RadioButton::GroupMembers() const {
  std::vector<RadioButton*> out;
  const bool forms = Parent().FormsEvents();
  int groupNo = 0, mine = -1;
  std::vector<std::pair<int, RadioButton*>> numbered;
  for (Control* c : Parent().Controls()) {
    // Counted before the control is numbered, so a control with this style belongs to the group it
    // starts. Every kind of control can start one, not just radio buttons.
    if (c->HasStyle(style::kGroup)) ++groupNo;
    if (auto* r = dynamic_cast<RadioButton*>(c)) numbered.emplace_back(groupNo, r);
    if (c == this) mine = groupNo;
  }
  for (auto& [no, r] : numbered) {
    const ControlSpec& s = r->Spec();
    bool same;
    // A group name on either button settles it: the names must be equal, so a named and an unnamed
    // button are never together.
    if (!spec_.group.empty() || !s.group.empty()) {
      same = s.group == spec_.group;
    } else if (forms) {
      // By the forms rules, buttons of one name with an index make a group, and all buttons
      // without an index make another. So opt(0) and opt(1) exclude each other but leave a single
      // button alone.
      same = spec_.index >= 0 ? (s.index >= 0 && s.name == spec_.name) : s.index < 0;
    } else {
      // By the dialog rules the order of the controls decides. With the group style on the first
      // and third of four buttons, the numbers are 1, 1, 2, 2.
      same = no == mine;
    }
    if (same) out.push_back(r);
  }
  return out;
}

void RadioButton::SetValueSilently(bool v) {
  if (v) {
    // The others are switched off before this one goes on, so observers never see two chosen.
    // Switching a button off leaves the group with none.
    for (RadioButton* r : GroupMembers()) {
      if (r != this && r->value_) {
        r->value_ = false;
        r->Changed(Property::Checked);
      }
    }
  }
  if (v != value_) {
    value_ = v;
    Changed(Property::Checked);
  }
}

void RadioButton::SetValue(bool v) {
  if (v == value_) return;
  SetValueSilently(v);
  // Click is raised only for the button switched on, not for those it switches off.
  if (v && Parent().FormsEvents()) Raise(static_cast<int>(Event::Click));
}

// --- Pictures, lines, bars, animations ---------------------------------------

PictureButton::PictureButton(Window& parent, ControlSpec spec)
    : Control(parent, std::move(spec)), picture_(spec_.picture) {}

void PictureButton::SetPicture(Image img) {
  // Told every time: the program's rule is "load the picture", changed or not.
  picture_ = std::move(img);
  Changed(Property::Picture);
}

StaticPicture::StaticPicture(Window& parent, ControlSpec spec)
    : Control(parent, std::move(spec)), picture_(spec_.picture) {}

void StaticPicture::SetPicture(Image img) {
  picture_ = std::move(img);
  Changed(Property::Picture);
}

Rect Line::PixelBounds() const {
  Units u = Parent().GetUnits();
  return {ToPixelsX(X1(), u), ToPixelsY(Y1(), u), ToPixelsX(X2(), u), ToPixelsY(Y2(), u)};
}

void ProgressBar::SetRange(int min, int max) {
  min_ = min;
  max_ = max;
  // Pulls the position into the new range: at 80, a range of 0 to 50 makes it 50, reported only as
  // a change of range. min and max here allow for a reversed range, which std::clamp alone does
  // not.
  pos_ = std::clamp(pos_, std::min(min_, max_), std::max(min_, max_));
  Changed(Property::Range);
}

void ProgressBar::SetPos(int pos) {
  pos = std::clamp(pos, std::min(min_, max_), std::max(min_, max_));
  if (pos == pos_) return;
  pos_ = pos;
  Changed(Property::Value);
}

void ProgressBar::StepIt() {
  // The control wraps to the start once a step passes the end.
  int next = pos_ + step_;
  // In a range of 0 to 100 with a step of 10, position 95 goes to 105 and wraps to 5. SetPos then
  // clamps a step that is longer than the range.
  if (next > max_) next = min_ + (next - max_);
  SetPos(next);
}

Animation::Animation(Window& parent, ControlSpec spec) : Control(parent, std::move(spec)) {}

bool Animation::Open(Image clip) {
  clip_ = std::move(clip);
  // A new clip starts from rest, so Play() below does not take it for one already running.
  playing_ = false;
  Changed(Property::Picture);
  if (clip_.Empty()) return false;
  if (HasStyle(style::kAutoPlay)) Play();
  return true;
}

void Animation::Play() {
  // Needs an open clip, and a second call while playing reports nothing.
  if (clip_.Empty() || playing_) return;
  playing_ = true;
  Changed(Property::Playing);
}

void Animation::Stop() {
  if (!playing_) return;
  playing_ = false;
  Changed(Property::Playing);
}

void Animation::Close() {
  // Stopped first, so the observer hears that playing ended before the clip disappears.
  Stop();
  clip_ = {};
  Changed(Property::Picture);
}

// --- Timers --------------------------------------------------------------------

Timer::Timer(Window& parent, ControlSpec spec)
    : Control(parent, std::move(spec)), interval_(static_cast<unsigned>(spec_.interval < 0 ? 0 : spec_.interval)) {}

void Timer::Restart() {
  // Makes every countdown armed earlier out of date, since Fire compares this number. The report
  // then lets the host arm a new one.
  ++generation_;
  Changed(Property::Timer);
}

void Timer::SetInterval(unsigned ms) {
  // Restarts even when the interval is the same, so the countdown begins again.
  interval_ = ms;
  Restart();
}

void Timer::SetEnabled(bool enabled) {
  bool changed = enabled != enabled_;
  enabled_ = enabled;
  if (changed) Changed(Property::Enabled);
  // Also runs when nothing changed: enabling a running timer of 100 again at time 60 moves its due
  // time to 160.
  Restart();
}

bool Timer::Fire(std::uint64_t generation) {
  // Turns away a countdown from before the last Restart, and a timer that has been stopped.
  if (generation != generation_ || !Running()) return false;
  // The handler may destroy this timer, so no member is used after this call.
  Raise(static_cast<int>(Event::Timer));
  return true;
}

// --- ActiveX site --------------------------------------------------------------

void ActiveXSite::SetPainter(Painter p) {
  painter_ = std::move(p);
  // A new painter means a new picture, so a repaint is asked for at once.
  Changed(Property::Repaint);
}

void ActiveXSite::Invalidate() { Changed(Property::Repaint); }

void ActiveXSite::Paint(Pixels& surface) const {
  Rect px = PixelRect();
  // The surface gets the control's pixel size before the painter draws. Without a painter it is
  // only resized.
  surface.Resize(px.width, px.height);
  if (painter_) painter_(surface);
}

}  // namespace platform::ui
