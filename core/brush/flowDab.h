#pragma once

#include "images/BrushFalloff.h"
#include "strands/Vec3f.h"

#include <cstdint>
#include <set>

namespace velloran {

class ScalpMesh;
struct BrushParams;
struct FlowSet;

// The pins and sinks (by index) one flow dab changed.
struct FlowTouched {
    std::set<uint64_t> pins;
    std::set<uint64_t> sinks;
};

// One dab of the brush's mode on the flow: comb, smooth, twist, straighten and attract move or
// turn pins (and sinks), length resizes sinks, erase removes pins and sinks of weight times
// strength 0.5 or more. Pins and sinks in skip weigh 0; those off the scalp are never changed.
// Returns the number changed (added to touched), for erase the number removed; other modes 0.
int64_t flowDab(FlowSet& flow, const ScalpMesh& scalp, const BrushParams& brush,
                const Vec3f& centre, const Vec3f& step, const BrushWeightCallback& weight,
                const FlowTouched* skip, FlowTouched& touched);

} // namespace velloran
