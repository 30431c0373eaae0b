// The scripted user: finds controls on the active page or the window, and
// passes each action through the model's input rules.
#include "platform/ui/headless.h"

namespace platform::ui::headless {

// On a property sheet the user acts on the active page; on any other window, or a sheet with no
// active page, on the window itself.
Window& User::Surface() const {
  if (PropertySheet* s = Sheet())
    if (Page* p = s->ActivePage()) return *p;
  return window_;
}

// The active page is asked first, then the window, so a sheet's own controls can be reached too. A
// reference found on neither goes to the window, which then deals with the miss.
Window& User::OwnerOf(const Ref& ref) const {
  Window& surface = Surface();
  if (&surface != &window_ && surface.Find(ref)) return surface;
  return window_;
}

Control* User::Find(const Ref& ref) const { return OwnerOf(ref).Find(ref); }
Control& User::At(const Ref& ref) const { return OwnerOf(ref).At(ref); }

// The action is an argument, so it has finished by the time the sheet's pending presses run.
// Presses its handlers asked for are therefore carried out before the script goes on.
bool User::Done(bool taken) {
  if (PropertySheet* s = Sheet()) s->RunPendingPresses();
  return taken;
}

// Each action first lets the message loop catch up, as a real user acts only
// after the window has handled what was posted to it.
#define USER_ACTION(expr) \
  host_.Pump();           \
  return Done(expr)

// The macro evaluates its expression after Pump(), so the owner is looked up once posted messages,
// which may switch the page, have been handled.
bool User::Click(const Ref& ref) { USER_ACTION(OwnerOf(ref).UserClick(ref)); }
bool User::DoubleClick(const Ref& ref, int item) { USER_ACTION(OwnerOf(ref).UserDoubleClick(ref, item)); }
bool User::RightClick(const Ref& ref, int item, Point screen) {
  // Set before the pump and the click, so handlers that ask for the cursor find it at the click.
  host_.SetCursorPos(screen);
  USER_ACTION(OwnerOf(ref).UserRightClick(ref, screen, item));
}
bool User::Focus(const Ref& ref) { USER_ACTION(OwnerOf(ref).UserFocus(ref)); }
bool User::Select(const Ref& ref, int index) { USER_ACTION(OwnerOf(ref).UserSelect(ref, index)); }
bool User::SelectText(const Ref& ref, std::string_view text) { USER_ACTION(OwnerOf(ref).UserSelectText(ref, text)); }
bool User::SetText(const Ref& ref, std::string_view text) { USER_ACTION(OwnerOf(ref).UserSetText(ref, text)); }
bool User::Type(const Ref& ref, std::string_view text) {
  host_.Pump();
  Window& w = OwnerOf(ref);
  // Typing replaces the old text: the box is emptied first, and a refusal ends the action with
  // nothing typed. Append leaves out this step.
  if (!w.UserSetText(ref, "")) return Done(false);
  return Done(w.UserType(ref, text));
}
bool User::Append(const Ref& ref, std::string_view text) { USER_ACTION(OwnerOf(ref).UserType(ref, text)); }
bool User::Check(const Ref& ref, bool checked) { USER_ACTION(OwnerOf(ref).UserCheck(ref, checked ? 1 : 0)); }
bool User::Key(int key, int shift) {
  host_.Pump();
  Window& surface = Surface();
  // A sheet's pages get keys first; the sheet's own accelerators and buttons after.
  if (&surface != &window_) {
    // Plain Enter presses the sheet's default: OK on an ordinary sheet, Next in a wizard, or
    // Finish when Next is disabled. With Shift or another modifier the key goes to the page.
    if (key == VK_RETURN && shift == 0)
      return Done(Sheet()->IsWizard() ? (Sheet()->NextEnabled() ? Sheet()->UserNext() : Sheet()->UserFinish())
                                      : Sheet()->UserOk());
    if (key == VK_ESCAPE && shift == 0) return Done(Sheet()->UserCancel());
    return Done(surface.UserKey(key, shift));
  }
  return Done(window_.UserKey(key, shift));
}
bool User::Menu(int command) { USER_ACTION(window_.UserMenu(command)); }
bool User::Close() {
  host_.Pump();
  // Closing a sheet counts as Cancel, not as a plain window close.
  if (PropertySheet* s = Sheet()) return Done(s->UserCancel());
  return Done(window_.UserClose());
}
bool User::Resize(Size pixels, WindowState state) { USER_ACTION(window_.UserResize(pixels, state)); }
// The pointer is where the user acts, so code that asks for the cursor
// position (a drop test) finds it there.
bool User::Mouse(Event e, const Ref& ref, Point point, int button, int shift) {
  Window& w = OwnerOf(ref);
  // The point is relative to the control. For a control at (10, 20) and a point of (3, 4), the
  // cursor goes to the screen position of client point (13, 24).
  if (Control* c = w.Find(ref))
    host_.SetCursorPos(w.ClientToScreen({c->PixelRect().left + point.x, c->PixelRect().top + point.y}));
  USER_ACTION(w.UserMouse(e, &ref, point, button, shift));
}
bool User::WindowMouse(Event e, Point client, int button, int shift) {
  // Here the point is relative to the client area of the page or window, so there is no control
  // offset to add.
  host_.SetCursorPos(Surface().ClientToScreen(client));
  USER_ACTION(Surface().UserMouse(e, nullptr, client, button, shift));
}
bool User::BeginLabelEdit(const Ref& ref, int item) { USER_ACTION(OwnerOf(ref).UserBeginLabelEdit(ref, item)); }
bool User::EndLabelEdit(const Ref& ref, std::optional<std::string> text) {
  USER_ACTION(OwnerOf(ref).UserEndLabelEdit(ref, std::move(text)));
}
bool User::BeginDrag(const Ref& ref, int item, Point screen) {
  host_.SetCursorPos(screen);
  USER_ACTION(OwnerOf(ref).UserBeginDrag(ref, item, screen));
}

// On a window that is no sheet, this and the other sheet buttons below return false without
// acting.
bool User::Next() { USER_ACTION(Sheet() && Sheet()->UserNext()); }
bool User::Back() { USER_ACTION(Sheet() && Sheet()->UserBack()); }
bool User::Finish() { USER_ACTION(Sheet() && Sheet()->UserFinish()); }
bool User::Cancel() { USER_ACTION(Sheet() && Sheet()->UserCancel()); }
bool User::Help() { USER_ACTION(Sheet() && Sheet()->UserHelp()); }
bool User::Ok() { USER_ACTION(Sheet() && Sheet()->UserOk()); }
bool User::Apply() { USER_ACTION(Sheet() && Sheet()->UserApply()); }
bool User::SelectTab(int index) { USER_ACTION(Sheet() && Sheet()->UserSelectTab(index)); }

#undef USER_ACTION

void User::Advance(std::chrono::milliseconds ms) {
  // Posted messages go first, so timers they start are armed before the clock moves.
  host_.Pump();
  host_.Advance(ms);
  Done(true);
}

int User::Pump() {
  int n = host_.Pump();
  Done(true);
  return n;
}

bool User::WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  // The timeout is real time; use Advance to make timers fire.
  return host_.PumpUntil(done, timeout);
}

void User::End(int result) { window_.EndModal(result); }

FakeBrowser& User::Browser(const Ref& ref) const { return host_.Browser(Get<WebBrowser>(ref)); }

}  // namespace platform::ui::headless
