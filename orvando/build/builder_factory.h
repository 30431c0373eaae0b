#pragma once
// The builder of each product type: the plain products' (builder.h) and the
// disk-imaging tool's (imaging_builders.h).

#include "builder.h"

namespace orvando {

// A new builder of the product type, owned by the caller; null for any other type.
CFloppyBuilder* CreateBuilder(int type);

}  // namespace orvando
