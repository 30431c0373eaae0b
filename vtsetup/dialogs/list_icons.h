#pragma once
// The configurator's icons, drawn by code: the lists' 16 x 16 pictures of each
// kind of system (a window in the colour of its family for the Windows
// systems, a prompt for DOS and the unknown, a penguin for Linux), the floppy
// and the old master boot record, a page for split items, a red cross for an
// invalid item; a dark badge marks an item that hides partitions, a small page
// a split base item. The password list's open and closed locks, and the
// information icon of the properties.
#include "platform/ui/control.h"

namespace vtsetup {

// The picture of image-list index 0-24 (an empty picture outside).
platform::ui::Image ListIcon(int index, int resource);
// Icon 149 (no password: an open lock) or 151 (a password: a closed lock).
platform::ui::Image PasswordIcon(int resource);
// The 32 x 32 information sign.
platform::ui::Image InformationIcon();

}  // namespace vtsetup
