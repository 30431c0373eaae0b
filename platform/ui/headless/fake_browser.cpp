// The test's web engine: records the program's requests, plays page loads in
// the order the real engine raises their events.
#include "platform/ui/headless.h"

namespace platform::ui::headless {

namespace {

bool IsWeb(const std::string& url) {
  const std::size_t colon = url.find(':');
  if (colon == std::string::npos) return false;
  std::string scheme = url.substr(0, colon);
  for (char& c : scheme) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return scheme == "http" || scheme == "https";
}

}  // namespace

// Only queues the page; its events come when LoadPending plays it. pending_ and pendingMoves_ run
// side by side and must change together. A move of 0 adds a history entry, -1 and +1 step through
// history, and 2 reloads.
void FakeBrowser::Navigate(const std::string& url) {
  requests_.push_back("Navigate " + url);
  pending_.push_back(url);
  pendingMoves_.push_back(0);
}

void FakeBrowser::GoBack() {
  requests_.push_back("GoBack");
  // The request is recorded even when there is no earlier page. historyIndex_ itself moves only in
  // Play.
  if (historyIndex_ > 0) {
    pending_.push_back(history_[static_cast<std::size_t>(historyIndex_ - 1)]);
    pendingMoves_.push_back(-1);
  }
}

void FakeBrowser::GoForward() {
  requests_.push_back("GoForward");
  if (historyIndex_ >= 0 && historyIndex_ + 1 < static_cast<int>(history_.size())) {
    pending_.push_back(history_[static_cast<std::size_t>(historyIndex_ + 1)]);
    pendingMoves_.push_back(+1);
  }
}

void FakeBrowser::Stop() {
  requests_.push_back("Stop");
  pending_.clear();
  pendingMoves_.clear();
}

void FakeBrowser::Refresh() {
  requests_.push_back("Refresh");
  if (historyIndex_ >= 0) {
    pending_.push_back(history_[static_cast<std::size_t>(historyIndex_)]);
    pendingMoves_.push_back(2);
  }
}

std::string FakeBrowser::Print(bool prompt) {
  requests_.push_back(prompt ? "Print" : "Print without prompt");
  return printFailure_;
}

// A late title is raised after DocumentComplete instead of before it.
void FakeBrowser::SetLateTitle(const std::string& url, std::string title) {
  titles_[url] = std::move(title);
  lateTitles_.insert(url);
}

bool FakeBrowser::LoadPending() {
  if (pending_.empty()) return false;
  std::string url = pending_.front();
  int move = pendingMoves_.front();
  // Taken off before Play, so a handler that calls Navigate or Stop finds the queue without this
  // entry.
  pending_.pop_front();
  pendingMoves_.pop_front();
  return Play(url, move);
}

// Counts only the pages that loaded. Pages queued by event handlers meanwhile are played too, so a
// handler that always navigates again would keep this running.
int FakeBrowser::LoadAllPending() {
  int loaded = 0;
  while (!pending_.empty()) loaded += LoadPending() ? 1 : 0;
  return loaded;
}

bool FakeBrowser::FollowLink(const std::string& url) { return Play(url, 0); }

bool FakeBrowser::OpenNewWindow(const std::string& url) { return control_.RaiseNewWindow(url); }

void FakeBrowser::EndWithoutPage() {
  // The page on show stays and says its title again.
  if (!shownTitle_.empty()) control_.RaiseTitleChange(shownTitle_);
  control_.RaiseDocumentComplete(shownURL_);
}

bool FakeBrowser::Play(const std::string& url, int move) {
  // A true result means the program cancelled the navigation, and nothing else happens.
  if (control_.RaiseBeforeNavigate(url)) return false;
  // The engine loads nothing but web pages: a link elsewhere only asks.
  if (!IsWeb(url)) return false;
  std::string at = url;
  bool failed = unreachable_.count(at) > 0;
  // Each hop asks the program again. The limit ends circular redirects: two pages pointing at each
  // other stop after 20 hops, back at the first.
  for (int hops = 0; !failed && redirects_.count(at) > 0 && hops < 20; ++hops) {
    at = redirects_.at(at);
    if (!IsWeb(at)) {
      // The engine ends such a redirect itself; an error page takes its place.
      failed = true;
      break;
    }
    if (control_.RaiseBeforeNavigate(at)) {
      EndWithoutPage();
      return false;
    }
    failed = unreachable_.count(at) > 0;
  }
  control_.RaiseProgressChange(10, 100);
  // History moves before the failure check, so an error page takes its place there as well.
  switch (move) {
    case -1: --historyIndex_; break;
    case +1: ++historyIndex_; break;
    case 2: break;
    default:
      // A new page drops the entries ahead: with a, b, c and index 0, loading d leaves a, d and
      // index 1.
      history_.resize(static_cast<std::size_t>(historyIndex_ + 1));
      history_.push_back(at);
      historyIndex_ = static_cast<int>(history_.size()) - 1;
      break;
  }
  // A failed load raises no NavigateComplete and leaves the back and forward states unreported.
  if (failed) {
    shownTitle_ = kErrorPageTitle;
    shownURL_ = at;
    control_.RaiseTitleChange(shownTitle_);
    control_.RaiseDocumentComplete(at);
    return false;
  }
  control_.RaiseNavigateComplete(at);
  bool back = historyIndex_ > 0;
  bool forward = historyIndex_ + 1 < static_cast<int>(history_.size());
  // Raised only on a change: moving from entry 0 to 1 enables back, and going on to entry 2 raises
  // nothing more for it.
  if (back != lastBack_) control_.RaiseCommandStateChange(CSC_NAVIGATEBACK, back);
  if (forward != lastForward_) control_.RaiseCommandStateChange(CSC_NAVIGATEFORWARD, forward);
  lastBack_ = back;
  lastForward_ = forward;
  if (auto f = frames_.find(at); f != frames_.end()) {
    for (const std::string& frame : f->second) {
      // A refused frame is only noted; the page around it still loads.
      if (control_.RaiseBeforeNavigate(frame)) refusedFrames_.push_back(frame);
    }
  }
  control_.RaiseProgressChange(50, 100);
  auto t = titles_.find(at);
  const bool late = lateTitles_.count(at) > 0;
  shownTitle_ = t != titles_.end() ? t->second : std::string();
  shownURL_ = at;
  if (!shownTitle_.empty() && !late) control_.RaiseTitleChange(shownTitle_);
  control_.RaiseProgressChange(100, 100);
  control_.RaiseDocumentComplete(at);
  if (!shownTitle_.empty() && late) control_.RaiseTitleChange(shownTitle_);
  return true;
}

}  // namespace platform::ui::headless
