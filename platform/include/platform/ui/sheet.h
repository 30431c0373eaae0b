#pragma once
// Property sheets and wizards. A sheet is a window with pages; each page is a
// window of kind Page with its own control table (dialog units) and handlers.
// The program owns its pages (as members of its sheet class) and adds them in
// order; the sheet reaches them by index or by template id.
//
// Page handlers (each optional):
//   OnSetActive     the page is about to show; return false to refuse, and the
//                   sheet passes on to the next page in the same direction
//   OnKillActive    the page is about to be left; return false to stay
//   OnWizardNext    Next pressed: return 0 for the next page in order, -1 to
//                   stay, or the template id of the page to go to
//   OnWizardBack    Back pressed: 0 previous page in order, -1 stay, or an id
//   OnWizardFinish  Finish pressed: return false to stay
//   OnQueryCancel   Cancel pressed: return false to stay
//   OnReset         the sheet is being cancelled (every page created so far)
//   OnApply         OK / Apply of a non-wizard sheet; return false to stay
// The page's Load event (OnInitDialog) runs the first time the sheet reaches
// the page, before its first OnSetActive, also when it then refuses.
//
// Next: OnWizardNext of the current page decides the target; the current
// page's OnKillActive may keep it; then the target and, while pages refuse,
// the pages after it are offered activation. Back the same, towards the start.
// When every page in that direction refuses, the current page stays (and is
// activated again). Finish: OnWizardFinish, then the run ends with
// ID_WIZFINISH (12325). Cancel: OnQueryCancel, OnReset of created pages, then
// the run ends with IDCANCEL.
//
// SetWizardButtons and PressButton are what a page calls on its sheet
// (PSWIZB_* and PSBTN_* in constants.h). A pressed button is queued and acts
// after the running handler returns, as the posted press does.

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/window.h"

namespace platform::ui {

class PropertySheet;

class Page : public Window {
 public:
  explicit Page(WindowSpec spec);
  // A page that dies before its sheet leaves the sheet.
  ~Page() override;

  void OnSetActive(std::function<bool()> h) { setActive_ = std::move(h); }
  void OnKillActive(std::function<bool()> h) { killActive_ = std::move(h); }
  void OnWizardNext(std::function<int()> h) { next_ = std::move(h); }
  void OnWizardBack(std::function<int()> h) { back_ = std::move(h); }
  void OnWizardFinish(std::function<bool()> h) { finish_ = std::move(h); }
  void OnQueryCancel(std::function<bool()> h) { queryCancel_ = std::move(h); }
  void OnReset(std::function<void()> h) { reset_ = std::move(h); }
  void OnApply(std::function<bool()> h) { apply_ = std::move(h); }
  void OnHelp(std::function<void()> h) { help_ = std::move(h); }

  PropertySheet* Sheet() const { return sheet_; }
  bool Initialised() const { return initialised_; }
  // The page's title (its template caption), shown as the tab or wizard title.
  const std::string& Title() const { return Caption(); }

 private:
  std::function<bool()> setActive_, killActive_, finish_, queryCancel_, apply_;
  std::function<int()> next_, back_;
  std::function<void()> reset_, help_;
  PropertySheet* sheet_ = nullptr;
  bool initialised_ = false;
  friend class PropertySheet;
};

class PropertySheet : public Window {
 public:
  // spec.kind is PropertySheet or Wizard; the sheet's own buttons are not
  // controls of the table.
  explicit PropertySheet(WindowSpec spec, bool helpButton = false);
  ~PropertySheet() override;

  bool IsWizard() const { return Kind() == WindowKind::Wizard; }
  bool HasHelpButton() const { return help_; }
  // A non-wizard sheet shows Apply unless it is told to have none.
  bool HasApplyButton() const { return apply_ && !IsWizard(); }
  void SetApplyButton(bool on) { apply_ = on; }

  void AddPage(Page& page);
  int PageCount() const { return static_cast<int>(pages_.size()); }
  Page& PageAt(int index) const { return *pages_.at(static_cast<std::size_t>(index)); }
  // -1 when no page has the id.
  int IndexOfId(int templateId) const;
  int IndexOf(const Page& page) const;

  // Before a run: the start page. During a run: goes there (kill-active of the
  // current page, set-active of the new one, refusals skip forward).
  bool SetActivePage(int index);
  bool SetActivePageById(int templateId);
  Page* ActivePage() const;
  int ActiveIndex() const { return active_; }

  // Wizard buttons (PSWIZB_* flags): which of Back, Next, Finish are enabled.
  // Next and Finish share one place: with PSWIZB_FINISH, Finish shows instead of Next.
  void SetWizardButtons(unsigned flags);
  unsigned WizardButtons() const { return buttons_; }
  bool BackEnabled() const;
  bool NextEnabled() const;
  bool FinishEnabled() const;
  void SetFinishText(std::string text);
  const std::string& FinishText() const { return finishText_; }
  // Queued; acts after the running handler returns (PSBTN_* in constants.h).
  void PressButton(int button);
  // The sheet's Cancel button (enabled until a page disables it); disabled, it takes no clicks.
  void EnableCancel(bool enabled);
  bool CancelEnabled() const { return cancel_; }

  // The user's side (backends and the scripted user). False when the button
  // is disabled or the sheet takes no input.
  bool UserBack();
  bool UserNext();
  bool UserFinish();
  bool UserCancel();
  bool UserHelp();
  bool UserOk();
  bool UserApply();
  // A tab of a non-wizard sheet.
  bool UserSelectTab(int index);

  // Runs queued button presses; the backend calls it after each input it passes on.
  void RunPendingPresses();

 protected:
  bool HandleDefaultCommand(int id) override;
  void OnCreated() override;
  void OnClosed() override;

 private:
  bool Activate(int index, int direction);
  bool Leave();
  bool Go(int target, int direction);
  void Cancel();
  void Finish();

  std::vector<Page*> pages_{};
  int active_ = -1;
  int start_ = 0;
  unsigned buttons_ = PSWIZB_BACK | PSWIZB_NEXT;
  std::string finishText_ = "Finish";
  bool help_ = false;
  bool apply_ = true;
  bool cancel_ = true;
  std::vector<int> pending_{};
  bool running_presses_ = false;
  friend class Page;
};

}  // namespace platform::ui
