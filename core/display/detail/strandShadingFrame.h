#pragma once

#include "strands/FeatherChannels.h"
#include "strands/Vec3f.h"

#include <cstdint>

namespace velloran {

class StrandSet;
class ScalpMesh;

namespace detail {

// What the root normals of a set's strands come from: the vane normals, else the scalp.
struct RootNormalSource {
    FeatherVaneNormals vanes;
    const ScalpMesh* scalp = nullptr;
    bool rootsFit = false; // one root per strand

    RootNormalSource(const StrandSet& strands, const ScalpMesh* scalp);
    // The strand's vane normal as stored (longer than 0.5), else the scalp normal at a valid
    // root, else (0, 1, 0).
    Vec3f rootNormal(const StrandSet& strands, uint64_t strand) const;
};

// The shading tangent at point j of n >= 2 points: the direction between its neighbours.
inline Vec3f shadingTangent(const Vec3f* points, uint64_t n, uint64_t j) {
    const uint64_t next = j + 1 < n ? j + 1 : n - 1;
    const uint64_t previous = j == 0 ? 0 : j - 1;
    return normalized(points[next] - points[previous]);
}

// The shading normal of a tangent: N = N0 - (N0.T)T/2 normalised (N0 itself when that is
// 1e-4 long or less).
inline Vec3f shadingNormal(const Vec3f& rootNormal, const Vec3f& tangent) {
    const Vec3f bent = rootNormal - 0.5f * dot(rootNormal, tangent) * tangent;
    const float len = length(bent);
    return len > 1e-4f ? bent / len : rootNormal;
}

// Both at point j of n >= 2 points. Inline, as they run once per point.
inline void shadingFrame(const Vec3f* points, uint64_t n, uint64_t j, const Vec3f& rootNormal,
                         Vec3f& normal, Vec3f& tangent) {
    tangent = shadingTangent(points, n, j);
    normal = shadingNormal(rootNormal, tangent);
}

// shadingFrame of every point of a strand of n >= 2 points, as xyz floats into each destination
// that is not null: the same bits, four points at a time.
void writeShadingFrames(const Vec3f* points, uint64_t n, const Vec3f& rootNormal, float* normals,
                        float* tangents);

} // namespace detail
} // namespace velloran
