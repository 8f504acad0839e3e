#pragma once

#include "operators/braid/BraidDraws.h"
#include "strands/StrandFrames.h"

namespace velloran {

struct BraidWeave;

// A braided point's offset from its path, along the path frame's binormal (lateral) and
// normal (depth).
struct BraidOffset {
    float lateral = 0.0f;
    float depth = 0.0f;
};

// The offset at weave position t (repeats) where the braid is `width` wide: the strand's place
// in its section's lobe, let go towards the fan of the tail as the tail weight goes from 0 to 1
// (a cornrow's fan never points into the scalp), plus a wander of `fuzz` at share a along.
BraidOffset braidOffset(const BraidWeave& weave, const BraidStrandDraws& strand, float t,
                        float width, float tailWeight, float fuzz, float a);

// The point offset from `position` on the path in the path's frame there.
inline Vec3f offsetFromPath(const Vec3f& position, const StrandFrame& frame,
                            const BraidOffset& offset) {
    return position + offset.depth * frame.normal + offset.lateral * frame.binormal;
}

} // namespace velloran
