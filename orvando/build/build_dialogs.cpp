#include "build_dialogs.h"

namespace orvando {

namespace {
// Installed and used on the interface thread only.
BuildDialogs* g_Dialogs = nullptr;
}  // namespace

BuildDialogs* SetBuildDialogs(BuildDialogs* dialogs) {
  BuildDialogs* previous = g_Dialogs;
  g_Dialogs = dialogs;
  return previous;
}

int ShowCopyDialog(std::string_view source, std::string_view destination, CIniFile* list) {
  return g_Dialogs ? g_Dialogs->ShowCopy(source, destination, list) : 0;
}

bool ShowFormatDialog(int drive, unsigned options) { return g_Dialogs && g_Dialogs->ShowFormat(drive, options); }

}  // namespace orvando
