// Property sheets and wizards: page activation with refusals skipped in the
// direction of travel, page-chosen Next and Back targets, queued button presses.
#include "platform/ui/sheet.h"

#include <algorithm>

namespace platform::ui {

namespace {
// Runs a set of pages as a tabbed sheet or a wizard with one active page. Button presses, from
// code or from the user, go into pending_, and RunPendingPresses takes them out one at a time and
// calls the page's handlers. Moves pass through Leave, which lets the current page refuse, and
// then Activate, which looks for a page willing to show. Any handler may end the modal run, so
// ModalDone is checked again after handlers before the sheet goes on.
WindowSpec AsPage(WindowSpec spec) {
  spec.kind = WindowKind::Page;
  return spec;
}
// A wizard stays a wizard; any other kind is forced to a property sheet.
WindowSpec AsSheet(WindowSpec spec) {
  if (spec.kind != WindowKind::Wizard) spec.kind = WindowKind::PropertySheet;
  return spec;
}
}  // namespace

Page::Page(WindowSpec spec) : Window(AsPage(std::move(spec))) {}

Page::~Page() {
  if (sheet_) {
    auto& pages = sheet_->pages_;
    // The index must be looked up before the erase, which would make it -1. With page 2 active,
    // destroying page 1 makes the active index 1, destroying page 2 makes it -1, and destroying
    // page 3 leaves it alone.
    int index = sheet_->IndexOf(*this);
    pages.erase(std::remove(pages.begin(), pages.end(), this), pages.end());
    if (index >= 0 && sheet_->active_ >= index) sheet_->active_ = sheet_->active_ == index ? -1 : sheet_->active_ - 1;
  }
}

PropertySheet::PropertySheet(WindowSpec spec, bool helpButton) : Window(AsSheet(std::move(spec))), help_(helpButton) {}

PropertySheet::~PropertySheet() {
  if (IsOpen()) Destroy();
}

// The sheet keeps a bare pointer and does not own the page; the page's destructor takes it out of
// the list again.
void PropertySheet::AddPage(Page& page) {
  page.sheet_ = this;
  pages_.push_back(&page);
}

int PropertySheet::IndexOfId(int templateId) const {
  for (std::size_t i = 0; i < pages_.size(); ++i)
    if (pages_[i]->TemplateId() == templateId) return static_cast<int>(i);
  return -1;
}

int PropertySheet::IndexOf(const Page& page) const {
  auto it = std::find(pages_.begin(), pages_.end(), &page);
  return it == pages_.end() ? -1 : static_cast<int>(it - pages_.begin());
}

Page* PropertySheet::ActivePage() const {
  if (active_ < 0 || active_ >= PageCount()) return nullptr;
  return pages_[static_cast<std::size_t>(active_)];
}

bool PropertySheet::SetActivePage(int index) {
  if (index < 0 || index >= PageCount()) return false;
  // Before the sheet is open this only stores the start page, which OnCreated uses later, so true
  // does not yet mean that the page agreed to show.
  if (!IsOpen()) {
    start_ = index;
    return true;
  }
  // The direction decides where a refusal leads: going from page 3 to page 1, a refusal by 1 tries
  // 0 next, never 2.
  return Go(index, index >= active_ ? +1 : -1);
}

bool PropertySheet::SetActivePageById(int templateId) { return SetActivePage(IndexOfId(templateId)); }

void PropertySheet::SetWizardButtons(unsigned flags) {
  buttons_ = flags;
  NotifyWindow(Property::Buttons);
}

bool PropertySheet::BackEnabled() const { return (buttons_ & PSWIZB_BACK) != 0; }
// Finish takes the place of Next while it is shown.
bool PropertySheet::NextEnabled() const {
  return (buttons_ & PSWIZB_NEXT) != 0 && (buttons_ & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH)) == 0;
}
bool PropertySheet::FinishEnabled() const { return (buttons_ & PSWIZB_FINISH) != 0; }

void PropertySheet::SetFinishText(std::string text) {
  finishText_ = std::move(text);
  // Setting the Finish text shows Finish, as the sheet does.
  buttons_ |= PSWIZB_FINISH;
  NotifyWindow(Property::Buttons);
}

void PropertySheet::PressButton(int button) { pending_.push_back(button); }

void PropertySheet::EnableCancel(bool enabled) {
  cancel_ = enabled;
  NotifyWindow(Property::Buttons);
}

// Pages are created the first time they are reached. One that cannot be created or whose
// setActive_ refuses is passed over, and false means that no page was shown.
bool PropertySheet::Activate(int index, int direction) {
  if (direction == 0) direction = +1;
  for (int i = index; i >= 0 && i < PageCount(); i += direction) {
    Page& p = *pages_[static_cast<std::size_t>(i)];
    if (!p.Created() || !p.IsOpen()) {
      p.initialised_ = false;
      if (!p.Create()) continue;
      p.initialised_ = true;
    }
    if (ModalDone()) return false;
    bool ok = p.setActive_ ? p.setActive_() : true;
    if (ModalDone()) return false;
    if (ok) {
      Page* old = ActivePage();
      // active_ changes only after the new page has agreed, so a failed search leaves the old page
      // active. The old page is fetched first because ActivePage depends on active_.
      active_ = i;
      if (old && old != &p) old->Hide();
      p.Show();
      NotifyWindow(Property::ActivePage);
      return true;
    }
  }
  return false;
}

// Having no active page or no killActive_ handler counts as consent.
bool PropertySheet::Leave() {
  Page* p = ActivePage();
  if (p && p->killActive_ && !p->killActive_()) return false;
  return true;
}

bool PropertySheet::Go(int target, int direction) {
  // Next on the last page or Back on the first stops here, before the current page is asked to
  // leave.
  if (target < 0 || target >= PageCount()) return false;
  if (!Leave() || ModalDone()) return false;
  if (Activate(target, direction)) return true;
  if (ModalDone()) return false;
  // Every page that way refused: the current page stays and is activated again.
  if (Page* p = ActivePage(); p && p->setActive_) p->setActive_();
  return false;
}

void PropertySheet::OnCreated() {
  // No page is active yet, so the first activation has none to hide; presses left from an earlier
  // run are dropped.
  active_ = -1;
  pending_.clear();
  if (!Activate(start_, +1) && !ModalDone() && PageCount() > 0) {
    // No page after the start page would show: take the first that does.
    Activate(0, +1);
  }
}

void PropertySheet::OnClosed() {
  for (Page* p : pages_)
    if (p->IsOpen()) p->Destroy();
  active_ = -1;
  pending_.clear();
}

void PropertySheet::Finish() { EndModal(IsWizard() ? ID_WIZFINISH : IDOK); }

void PropertySheet::Cancel() {
  Page* p = ActivePage();
  // Only the active page can veto the cancel, but every open page gets its reset_ call before the
  // run ends.
  if (p && p->queryCancel_ && !p->queryCancel_()) return;
  for (Page* page : pages_)
    if (page->IsOpen() && page->reset_) page->reset_();
  EndModal(IDCANCEL);
}

bool PropertySheet::HandleDefaultCommand(int id) {
  switch (id) {
    case IDOK:
      // A wizard swallows IDOK, so the command does not close it.
      if (IsWizard()) return true;
      return UserOk();
    case IDCANCEL: Cancel(); return true;
    // Wizard commands are only queued here and take effect when RunPendingPresses next runs.
    case ID_WIZNEXT: pending_.push_back(PSBTN_NEXT); return true;
    case ID_WIZBACK: pending_.push_back(PSBTN_BACK); return true;
    case ID_WIZFINISH: pending_.push_back(PSBTN_FINISH); return true;
    default: return false;
  }
}

// The presses do what the user's button would do, whether or not the button
// is enabled: a page presses Finish on a wizard that shows only Next.
void PropertySheet::RunPendingPresses() {
  // A handler may press a button and land here again. The nested call returns at once, and the
  // loop already running picks up the new press, so handlers are not nested in one another.
  if (running_presses_) return;
  running_presses_ = true;
  while (!pending_.empty() && IsOpen() && !ModalDone()) {
    int b = pending_.front();
    // Removed before its handler runs, because the handler may itself add presses to the queue.
    pending_.erase(pending_.begin());
    Page* p = ActivePage();
    switch (b) {
      case PSBTN_NEXT:
      case PSBTN_BACK: {
        if (!p || !IsWizard()) break;
        bool next = b == PSBTN_NEXT;
        // The handler's result picks the target: 0 means the neighbouring page, -1 means stay,
        // anything else is a page's template id. From page 2, a 0 leads to 3 on Next and to 1 on
        // Back. An unknown id becomes index -1, which Go refuses.
        int r = next ? (p->next_ ? p->next_() : 0) : (p->back_ ? p->back_() : 0);
        if (ModalDone() || r == -1) break;
        int target = r == 0 ? active_ + (next ? 1 : -1) : IndexOfId(r);
        Go(target, next ? +1 : -1);
        break;
      }
      case PSBTN_FINISH:
        if (p && p->finish_ && !p->finish_()) break;
        if (!ModalDone()) Finish();
        break;
      case PSBTN_OK: {
        if (!Leave()) break;
        bool ok = true;
        // Every open page is asked to apply even after one has refused; a single refusal keeps the
        // sheet open.
        for (Page* page : pages_)
          if (page->IsOpen() && page->apply_ && !page->apply_()) ok = false;
        if (ok && !ModalDone()) EndModal(IDOK);
        break;
      }
      case PSBTN_APPLYNOW:
        if (!Leave()) break;
        for (Page* page : pages_)
          if (page->IsOpen() && page->apply_) page->apply_();
        break;
      case PSBTN_CANCEL: Cancel(); break;
      case PSBTN_HELP:
        // Without a help handler on the page, the press becomes an ordinary IDHELP command.
        if (p && p->help_) {
          p->help_();
        } else {
          DispatchCommand(IDHELP);
        }
        break;
      default: break;
    }
  }
  running_presses_ = false;
}

bool PropertySheet::UserBack() {
  if (!AcceptsInput() || !IsWizard() || !BackEnabled()) return false;
  // A user's press goes to the front, ahead of presses queued by code. True means that the press
  // was accepted, not that the page changed; the other User methods for buttons work the same way.
  pending_.insert(pending_.begin(), PSBTN_BACK);
  RunPendingPresses();
  return true;
}

bool PropertySheet::UserNext() {
  if (!AcceptsInput() || !IsWizard() || !NextEnabled()) return false;
  pending_.insert(pending_.begin(), PSBTN_NEXT);
  RunPendingPresses();
  return true;
}

bool PropertySheet::UserFinish() {
  if (!AcceptsInput() || !IsWizard() || !FinishEnabled()) return false;
  pending_.insert(pending_.begin(), PSBTN_FINISH);
  RunPendingPresses();
  return true;
}

bool PropertySheet::UserCancel() {
  if (!AcceptsInput() || !cancel_) return false;
  pending_.insert(pending_.begin(), PSBTN_CANCEL);
  RunPendingPresses();
  return true;
}

bool PropertySheet::UserHelp() {
  if (!AcceptsInput() || !help_) return false;
  pending_.insert(pending_.begin(), PSBTN_HELP);
  RunPendingPresses();
  return true;
}

bool PropertySheet::UserOk() {
  if (!AcceptsInput() || IsWizard()) return false;
  pending_.insert(pending_.begin(), PSBTN_OK);
  RunPendingPresses();
  return true;
}

bool PropertySheet::UserApply() {
  if (!AcceptsInput() || !HasApplyButton()) return false;
  pending_.insert(pending_.begin(), PSBTN_APPLYNOW);
  RunPendingPresses();
  return true;
}

bool PropertySheet::UserSelectTab(int index) {
  if (!AcceptsInput() || IsWizard() || index < 0 || index >= PageCount()) return false;
  if (index == active_) return true;
  // Still true when the page refuses to leave, because the click itself was accepted.
  if (!Leave()) return true;
  // Direction 0 counts as forward, so if the chosen tab refuses, the tabs after it are tried.
  Activate(index, 0);
  return true;
}

}  // namespace platform::ui
