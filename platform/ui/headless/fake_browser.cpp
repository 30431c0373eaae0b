// The test's web engine: records the program's requests, plays page loads.
#include "platform/ui/headless.h"

namespace platform::ui::headless {

void FakeBrowser::Navigate(const std::string& url) {
  requests_.push_back("Navigate " + url);
  pending_.push_back(url);
  pendingMoves_.push_back(0);
}

void FakeBrowser::GoBack() {
  requests_.push_back("GoBack");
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

void FakeBrowser::Print(bool prompt) { requests_.push_back(prompt ? "Print" : "Print without prompt"); }

bool FakeBrowser::LoadPending() {
  if (pending_.empty()) return false;
  std::string url = pending_.front();
  int move = pendingMoves_.front();
  pending_.pop_front();
  pendingMoves_.pop_front();
  return Play(url, move);
}

int FakeBrowser::LoadAllPending() {
  int loaded = 0;
  while (!pending_.empty()) loaded += LoadPending() ? 1 : 0;
  return loaded;
}

bool FakeBrowser::FollowLink(const std::string& url) { return Play(url, 0); }

bool FakeBrowser::OpenNewWindow(const std::string& url) { return control_.RaiseNewWindow(url); }

bool FakeBrowser::Play(const std::string& url, int move) {
  if (control_.RaiseBeforeNavigate(url)) return false;
  switch (move) {
    case -1: --historyIndex_; break;
    case +1: ++historyIndex_; break;
    case 2: break;
    default:
      history_.resize(static_cast<std::size_t>(historyIndex_ + 1));
      history_.push_back(url);
      historyIndex_ = static_cast<int>(history_.size()) - 1;
      break;
  }
  control_.RaiseNavigateComplete(url);
  auto t = titles_.find(url);
  control_.RaiseTitleChange(t != titles_.end() ? t->second : url);
  control_.RaiseProgressChange(50, 100);
  control_.RaiseProgressChange(100, 100);
  control_.RaiseDocumentComplete(url);
  bool back = historyIndex_ > 0;
  bool forward = historyIndex_ + 1 < static_cast<int>(history_.size());
  if (back != lastBack_) control_.RaiseCommandStateChange(CSC_NAVIGATEBACK, back);
  if (forward != lastForward_) control_.RaiseCommandStateChange(CSC_NAVIGATEFORWARD, forward);
  lastBack_ = back;
  lastForward_ = forward;
  return true;
}

}  // namespace platform::ui::headless
