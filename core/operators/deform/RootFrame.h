#pragma once

#include "strands/StrandRoot.h"
#include "strands/Vec3f.h"

#include <cstdint>

namespace velloran {

class ScalpMesh;

// The orthonormal frame at a strand's root: x along the scalp's U, y the normal, z across.
struct RootFrame {
    Vec3f u{1.0f, 0.0f, 0.0f};
    Vec3f normal{0.0f, 1.0f, 0.0f};
    // u x normal.
    Vec3f across{0.0f, 0.0f, 1.0f};
    // The normal came from the scalp: the root lies on one of its triangles.
    bool onScalp = false;
};

// The root's frame. The normal is the scalp's at the root, else the strand's first-segment
// direction, else (0, 1, 0). u is the scalp's U direction (with useUv and usable UVs), else
// `fallback`, else anyPerpendicular of the normal, each laid onto the tangent plane.
RootFrame rootFrame(const ScalpMesh* scalp, const StrandRoot& root, const Vec3f* points,
                    uint64_t count, const Vec3f& fallback, bool useUv);

// The unit direction from point 0 to the first point more than 1e-12 away from it; zero when
// there is none.
Vec3f firstSegmentDirection(const Vec3f* points, uint64_t count);

} // namespace velloran
