#pragma once
// The command-line script. Only what the window needs is here so far: the
// script log that every start creates, and the runner's entry point, which
// does not carry out commands yet.
#include <optional>
#include <string_view>

#include "platform/files.h"

namespace vtsetup {

inline constexpr std::string_view SCRIPT_LOG_NAME = "script.log";
// Exit code of a command line that holds a command, while scripts cannot run.
inline constexpr int SCRIPT_NOT_SUPPORTED_EXIT_CODE = 1;

extern std::optional<platform::File> g_ScriptLog;

// Creates "script.log" in the current folder, anew at every start.
bool OpenScriptLog();
void CloseScriptLog();

struct ScriptResult {
  int commands = 0;                // commands found on the command line
  std::optional<int> exitCode{};   // set when the process must end with this code
};

// The command line as one text. A text that holds a command is refused: it
// is reported on the standard error stream and in "script.log", and the
// process is to end with SCRIPT_NOT_SUPPORTED_EXIT_CODE.
ScriptResult RunScript(std::string_view text);

}  // namespace vtsetup
