/*
 * Turns a product type number into a new builder; since constructing one empties the shared work
 * folder, a caller must not create a second while one is in use.
 */
#include "builder_factory.h"

#include "imaging_builders.h"

namespace orvando {

CFloppyBuilder* CreateBuilder(int type) {
  switch (type) {
    case kProductVantor: return new CVantorsBuilder(type);
    case kProductSectora: return new CSecoraBuilder(type);
    case kProductRescueDisk: return new CSecoraBuilderRD(type);
    case kProductImagingStandalone: return new CIMSloneBuilder();
    case kProductImagingMaster: return new CIMMasterBuilder(type);
    case kProductImagingSlave: return new CIMSlaveBuilder(type);
    default: return nullptr;
  }
}

}  // namespace orvando
