#pragma once
// The program's help file, "winvt.hlp" in the current folder, opened at its
// contents (and index) whatever was asked.
#include "platform/ui/ui.h"

namespace vtsetup {

// Where the file or a viewer for it is missing, the user is told so in a box
// that names the file.
void OpenHelpFinder(platform::ui::Window& owner);

}  // namespace vtsetup
