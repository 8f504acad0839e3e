#pragma once

#include "mesh/ScalpMesh.h"
#include "strands/StrandSet.h"

#include <cmath>
#include <functional>
#include <limits>

namespace velloran::testkit {

// Two-point strands rooted on a jittered n x n lattice over the scalp's [0, 1]² in z = 0,
// each leaving its root along direction(root) and a little up.
inline StrandSet combedStrands(const ScalpMesh& scalp, int n,
                               const std::function<Vec3f(const Vec3f&)>& direction) {
    StrandSet strands;
    uint64_t id = 0;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const float jitter = 0.3f * std::sin(static_cast<float>(7 * i + 13 * j));
            const Vec3f p{(static_cast<float>(i) + 0.5f + jitter) / static_cast<float>(n),
                          (static_cast<float>(j) + 0.5f - jitter) / static_cast<float>(n), 0};
            const SurfacePoint root = scalp.closestPoint(p, std::numeric_limits<float>::infinity());
            const Vec3f tip = root.position + direction(root.position) * 0.1f + Vec3f{0, 0, 0.05f};
            strands.addStrand(id++, {root.position, tip}, {}, root.location);
        }
    return strands;
}

// Hair combed away from the line y = 0.5 on both sides.
inline Vec3f partedAtHalf(const Vec3f& p) { return {0, p.y > 0.5f ? 1.0f : -1.0f, 0}; }

} // namespace velloran::testkit
