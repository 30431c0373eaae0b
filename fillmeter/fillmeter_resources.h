#pragma once
// What the module carries besides its code: its type library and the picture a
// container's toolbox shows for the control.

#include <string_view>

#include "platform/gfx/raster.h"

namespace fillmeter {

// 16 x 15 pixels, the size of a toolbox button's picture.
platform::gfx::Raster ToolboxPicture();

// The bytes of a resource, or nullopt when the module has none of that type and number.
std::optional<std::string_view> FindModuleResource(std::string_view type, int id);

}  // namespace fillmeter
