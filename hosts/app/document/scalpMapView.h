#pragma once

#include "display/DisplayInputs.h"
#include "session/ScalpMapLayer.h"

#include <cstdint>

namespace velloran::app {

// The map layer as the display draws it: the same values, shared, under the revision given.
ScalpMapView scalpMapView(const ScalpMapLayer& layer, uint64_t revision);

} // namespace velloran::app
