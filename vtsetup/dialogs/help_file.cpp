/*
 * Opens the help file through the platform's shell layer and, when the result is not Opened, shows
 * the text for that failure over the owner window.
 */
#include "help_file.h"

#include "platform/shell.h"
#include "setup_resources.h"

namespace vtsetup {

void OpenHelpFinder(platform::ui::Window& owner) {
  platform::shell::HelpResult result = platform::shell::OpenHelpFile(HELP_FILE);
  if (result == platform::shell::HelpResult::Opened) return;
  platform::ui::MessageBox(&owner, platform::shell::HelpFailureText(result, HELP_FILE), LoadStringResource(IDS_CAPTION),
                           platform::ui::MB_OK | platform::ui::MB_ICONEXCLAMATION);
}

}  // namespace vtsetup
