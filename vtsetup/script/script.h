#pragma once
// The command-line script: unless started with "child", the main window's
// creation hands the whole command line to RunScript. A command line that
// holds a command (a '/' followed by VT, CR, M, DL, CF or LOG) is a script: its
// commands run in order on the drive blocks, the configuration is written,
// and the program ends without showing its window.
//
// The first failing command raises ScriptCommandError, a text that does not
// parse raises ScriptParseError; the creation step catches them, writes
// DescribeScriptFailure's log text to "script.log", shows its message and ends
// the process with its exit code. Nothing after the failing command runs and
// nothing more is written to the disks: installation, removal, clearing and
// use-counter changes were written when they happened, everything else only
// at the end of a run that succeeded.

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/files.h"
#include "script_error.h"
#include "script_parser.h"

namespace vtsetup {

inline constexpr std::string_view SCRIPT_LOG_NAME = "script.log";

// The open "script.log", or empty; every write to it is skipped when empty.
extern std::optional<platform::File> g_ScriptLog;
// Creates "script.log" in the current folder, anew at every start ("wt").
bool OpenScriptLog();
void CloseScriptLog();
void WriteScriptLog(std::string_view text);

// Script files may name further script files; deeper than this is refused.
inline constexpr int MAX_SCRIPT_FILE_DEPTH = 8;
// The most of a script file that is read.
inline constexpr std::size_t MAX_SCRIPT_FILE_BYTES = 8191;

// Strings of the reports (caption IDS_SCRIPT_CAPTION, error icon).
inline constexpr int IDS_SCRIPT_CAPTION = 12;
inline constexpr int IDS_SCRIPT_PARSE_ERROR = 60;  // "Error parsing script."
inline constexpr int IDS_SCRIPT_CR_ERROR = 61;     // "Script /CR error"
inline constexpr int IDS_SCRIPT_DL_ERROR = 62;     // "Script /DL error"
inline constexpr int IDS_SCRIPT_M_ERROR = 63;      // "Script /M error"
inline constexpr int IDS_SCRIPT_CF_ERROR = 64;     // "Script /CF error"
inline constexpr int IDS_SCRIPT_VT_ERROR = 65;     // "Script /VT error"
inline constexpr int IDS_SCRIPT_WRITE_ERROR = 67;  // "Error has occured during operation."

// What the creation step does with a failure.
struct ScriptFailure {
  std::string logText;  // for "script.log"; empty: nothing is written
  int messageId = 0;    // string to show; 0: nothing is shown
  int exitCode = 0;
};
ScriptFailure DescribeScriptFailure(const ScriptParseError& error);
ScriptFailure DescribeScriptFailure(const ScriptCommandError& error);

// 1 when the text held at least one command, 0 otherwise; raises
// ScriptParseError or ScriptCommandError when the script fails. Needs the
// drive blocks read and RebuildConfigurations done.
//
// The whole text is parsed before its first command runs, so that a text
// that does not parse changes nothing; the log then holds what a run that
// stopped at the error would have written. A script file's text is parsed
// whole when its /CF runs.
int RunScript(std::string_view text);

// Whether a command line is a script run: it holds a '/' (every '/' starts a
// command, or a parse error) and the flag "child" is not given.
bool IsScriptCommandLine(std::string_view commandLine, bool child);

// The creation step's whole part: RunScript, and on a failure its log text
// written to "script.log", its message passed to `show` (not for /VT -Z) and
// its exit code returned, with which the process is to end at once.
struct ScriptOutcome {
  int commands = 0;             // RunScript's answer; 1 also after a failure
  std::optional<int> exitCode;  // set when the script failed
};
ScriptOutcome RunCommandLineScript(std::string_view text, const std::function<void(int messageId)>& show);

}  // namespace vtsetup
