#pragma once
// The pictures of the lists' 16 x 16 icons, drawn by code: a tile in the
// colour of the system's family, hatched when the item hides partitions,
// with a bar when it is a split item; a red cross for an invalid item.
#include "platform/ui/control.h"

namespace vtsetup {

// The picture of image-list index 0-24 (an empty picture outside).
platform::ui::Image ListIcon(int index, int resource);

}  // namespace vtsetup
