#pragma once

#include "mesh/SurfacePoint.h"
#include "reference/GuideTrace.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velloran {

struct ReferenceTracer;

// A guide grown from the root, step by step along the least eigenvector of the views' tensor
// with soft straightness, surface and gravity terms, turning at most 30 degrees a step, kept
// `lift` over the scalp and outside colliders, inside the shell. sign +1 or -1 chooses the sense
// of the initial tilt. A step that is not above 0 (or a length it cannot divide) takes no step.
GuideTrace traceReferenceGuide(const ReferenceTracer& tracer, const SurfacePoint& root, float sign);

// For every root of class 0 its trace with sign +1 into `forward` and with -1 into `backward`
// at the root's index; chunks of `grain` roots run in parallel.
void traceReferenceRoots(const std::vector<int32_t>& classes,
                         const std::vector<SurfacePoint>& roots, const ReferenceTracer& tracer,
                         std::vector<GuideTrace>& forward, std::vector<GuideTrace>& backward,
                         std::size_t grain);

} // namespace velloran
