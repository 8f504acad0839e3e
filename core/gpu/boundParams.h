#pragma once

#include "graph/ParamSet.h"

#include <cstdint>

namespace velloran {
struct GraphDocument;
}

namespace velloran::gpu {

// A copy of the node's params with what its connected param ports last carried bound: a field
// as the param's field, a ramp as its ramp, a uniform value as a constant field.
ParamSet boundParams(const GraphDocument& doc, uint32_t node);

} // namespace velloran::gpu
