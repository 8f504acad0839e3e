#pragma once

#include "mesh/Mat3f.h"
#include "strands/StrandRoot.h"
#include "strands/Vec3f.h"

namespace velloran {

// The rigid placement of one referenced curve on this groom's scalp: a turn about the curve's
// first point, then a move of that point onto the new root.
struct RootTransform {
    // Whether the root could be placed; a curve that cannot is dropped.
    bool valid = true;
    // The new root location, in the joined scalp's triangle numbering.
    StrandRoot root;
    // The curve's first point as the file has it.
    Vec3f origin;
    // The new root position on this scalp.
    Vec3f target;
    Mat3f rotation;

    Vec3f apply(const Vec3f& p) const { return target + rotation * (p - origin); }
};

} // namespace velloran
