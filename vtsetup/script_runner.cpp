/*
 * Turns away a command line that holds a '/' instead of carrying it out. The refusal goes to
 * stderr, to the file in g_ScriptLog if OpenScriptLog has opened one, and into the result as an
 * exit code, so a failed log does not stop the refusal.
 */
#include "script_runner.h"

#include <cstdio>
#include <string>

namespace vtsetup {

std::optional<platform::File> g_ScriptLog;

bool OpenScriptLog() {
  g_ScriptLog.reset();
  platform::File file =
      platform::File::Open(SCRIPT_LOG_NAME, platform::FileAccess::Write, platform::FileDisposition::CreateAlways);
  if (!file) return false;
  g_ScriptLog.emplace(std::move(file));
  return true;
}

void CloseScriptLog() { g_ScriptLog.reset(); }

ScriptResult RunScript(std::string_view text) {
  ScriptResult result;
  // Commands start at a '/'; the text before the first one is ignored.
  if (text.find('/') == std::string_view::npos) return result;
  // One stands for the whole refused text: "/VT /CF" also gives 1.
  result.commands = 1;
  result.exitCode = SCRIPT_NOT_SUPPORTED_EXIT_CODE;
  constexpr std::string_view kMessage = "Command-line scripts are not supported yet; nothing was changed.\n";
  std::fprintf(stderr, "vtsetup: %.*s", static_cast<int>(kMessage.size()), kMessage.data());
  if (g_ScriptLog) g_ScriptLog->WriteAll(platform::ConstBytes(reinterpret_cast<const std::uint8_t*>(kMessage.data()), kMessage.size()));
  return result;
}

}  // namespace vtsetup
