#pragma once
// FrmURL: takes a free address for the browser window.

#include <memory>
#include <string>

#include "platform/ui/window.h"

namespace zefa {

platform::ui::WindowSpec FrmURLSpec();

// The address rule: "http://" goes in front of an address that begins with
// neither "http://" (exactly) nor "https://" (in any letter case).
std::string NormalizedAddress(const std::string& typed);

class FrmURL {
 public:
  // `urlEntered` is the browser window's URLEntered, which OK sets.
  explicit FrmURL(bool& urlEntered) : urlEntered_(urlEntered) {}

  void Show(platform::ui::Window* owner);
  std::string EnteredURL;

  void NormalizeURL();
  void CmdURLOK_Click();
  void CmdCancel_Click();

 private:
  bool& urlEntered_;
  std::unique_ptr<platform::ui::Window> form_;
};

}  // namespace zefa
