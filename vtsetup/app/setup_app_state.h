#pragma once
// What the application object keeps for the main dialog: the command line the
// dialog hands to the script, whether the program runs as another program's
// child, the view mode kept in "setup.ini", the cursor of the lists' last
// mouse action and the exit code a script asks for. CSetupApp (setup_app.h)
// is the one that has it.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "platform/ui/geometry.h"

namespace vtsetup {

class CSetupAppState {
 public:
  bool m_bChild = false;
  platform::ui::Point m_ptLastCursor{};
  std::int32_t m_nViewMode = 0;
  // Set by the main dialog when a script asks to end the process with a code.
  std::optional<int> m_scriptExitCode;

  // The command line as one text (the script runner's input).
  const std::string& CommandLine() const { return m_lpCmdLine; }

 protected:
  explicit CSetupAppState(std::string commandLine) : m_lpCmdLine(std::move(commandLine)) {}
  ~CSetupAppState() = default;
  CSetupAppState(const CSetupAppState&) = delete;
  CSetupAppState& operator=(const CSetupAppState&) = delete;

 private:
  std::string m_lpCmdLine;
};

}  // namespace vtsetup
