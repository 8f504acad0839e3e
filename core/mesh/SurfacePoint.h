#pragma once

#include "strands/StrandRoot.h"
#include "strands/Vec3f.h"

namespace velloran {

// The answer of a closest-point or ray query on a scalp. When nothing was found the location's
// face is -1 and every other field is zero.
struct SurfacePoint {
    StrandRoot location;
    Vec3f position;
    Vec3f normal;
};

} // namespace velloran
