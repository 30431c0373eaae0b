// Help files: shown by the viewer the machine names, or by the desktop's
// program for that kind of file.
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/core/path.h"
#include "platform/files.h"
#include "platform/machine.h"
#include "platform/shell.h"
#include "process.h"

namespace platform::shell {

namespace {

std::string FirstLine(const std::string& text) {
  std::string line = text.substr(0, text.find('\n'));
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
  return line;
}

// The desktop's answer to "which program shows this file": empty when none.
std::string DesktopViewerFor(const std::filesystem::path& file) {
  detail::ProgramRun type = detail::RunProgram({"xdg-mime", "query", "filetype", file.string()}, true);
  if (!type.exited || type.status != 0) return {};
  std::string mime = FirstLine(type.output);
  // A type that starts with '-' would be read as an option of the query.
  if (mime.empty() || mime.front() == '-') return {};
  detail::ProgramRun viewer = detail::RunProgram({"xdg-mime", "query", "default", mime}, true);
  if (!viewer.exited || viewer.status != 0) return {};
  return FirstLine(viewer.output);
}

}  // namespace

HelpResult OpenHelpFile(std::string_view file) {
  std::optional<std::filesystem::path> host = HostPathOf(GetFullPathName(file));
  std::error_code ec;
  if (!host || !std::filesystem::is_regular_file(*host, ec)) return HelpResult::FileNotFound;

  if (std::optional<std::string> named = Machine::Current().Value("shell", "help")) {
    std::vector<std::string> words = detail::SplitCommandWords(*named);
    if (!words.empty()) {
      words.push_back(host->string());
      return detail::StartProgram(words) ? HelpResult::Opened : HelpResult::ViewerFailed;
    }
  }
  if (DesktopViewerFor(*host).empty()) return HelpResult::NoViewer;
  // The opener returns once the viewer is started.
  detail::ProgramRun run = detail::RunProgram({"xdg-open", host->string()});
  return run.exited && run.status == 0 ? HelpResult::Opened : HelpResult::ViewerFailed;
}

std::string HelpFailureText(HelpResult result, std::string_view file) {
  std::string name = "\"" + GetFullPathName(file) + "\"";
  switch (result) {
    case HelpResult::Opened: return {};
    case HelpResult::FileNotFound: return "Cannot find the help file " + name + ".";
    case HelpResult::NoViewer: return "No help viewer is installed for the help file " + name + ".";
    case HelpResult::ViewerFailed: return "The help viewer could not open the help file " + name + ".";
  }
  return {};
}

}  // namespace platform::shell
