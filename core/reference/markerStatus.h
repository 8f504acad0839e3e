#pragma once

#include "mesh/TransferMethod.h"

#include <cstddef>
#include <string>

namespace velloran {

// Why a marker method cannot run yet, for example "Markers: warp needs 4 or more pairs (2
// placed)"; empty when it has enough pairs or needs none.
std::string markerStatus(TransferMethod method, std::size_t pairCount);

} // namespace velloran
