#pragma once
// A program folder of Zefa in a temporary folder: the built program files, a
// site database made by the test, a machine of its own (registry included)
// with the progress bar's module registered in it, and the headless host with
// taskbar and sound recorders.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/shell.h"
#include "platform/ui/headless.h"
#include "test_database.h"

namespace zefa {
class FrmZEFA;
}

namespace zefa::testing {

class ZefaFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs the browser window with `script` as its user; closes it afterwards
  // when the script left it open. Returns the run's exit code.
  int RunWindow(FrmZEFA& frm, std::function<void(platform::ui::headless::User&)> script);

  // The program folder as the program sees it (a Windows path).
  std::string ProgramFolder() const { return programFolder_; }
  // "NoFileNew" of the policy key, or -1 when it is not there.
  long PolicyValue() const;
  void SetPolicyValue(long value) const;
  // The progress bar's module in the program folder (a Windows path).
  std::string ProgBarModule() const { return programFolder_ + "\\Fillmeter.ocx"; }

  std::unique_ptr<TempSiteDatabase> db_;
  std::unique_ptr<platform::ui::headless::HeadlessHost> host_;
  std::unique_ptr<platform::shell::TaskbarRecorder> taskbar_;
  std::unique_ptr<platform::shell::SoundRecorder> sounds_;
  std::string programFolder_;
};

}  // namespace zefa::testing
