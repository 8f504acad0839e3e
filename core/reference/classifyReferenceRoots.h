#pragma once

#include "mesh/SurfacePoint.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velloran {

struct ReferenceTracer;

// Writes each root's class: 0 traceable, 1 no view sees the point over it, 2 no hair over it.
// The point tested lies lift + step above the root along its normal. classes has one entry per
// root, all 0; chunks of `grain` roots run in parallel.
void classifyReferenceRoots(const std::vector<SurfacePoint>& roots, const ReferenceTracer& tracer,
                            std::vector<int32_t>& classes, std::size_t grain);

} // namespace velloran
