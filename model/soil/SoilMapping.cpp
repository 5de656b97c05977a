// Report of the layer mapping (the mapping itself is a template in the header).
#include "model/soil/SoilMapping.h"

#include "model/soil/SoilInt.h"

namespace kelvo::soil {

void ReportSoilHasNoLayers() { SoilFatal(MessageField(" Soil has no layers [lmatch]")); }

}  // namespace kelvo::soil
