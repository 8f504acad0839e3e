#include "display/detail/strandShadingFrame.h"

#include "mesh/ScalpMesh.h"
#include "strands/StrandSet.h"
#include "strands/detail/Vec3x4.h"

#include <cstring>

namespace velloran::detail {

RootNormalSource::RootNormalSource(const StrandSet& strands, const ScalpMesh* scalpMesh)
    : vanes(featherVaneNormals(strands)), scalp(scalpMesh),
      rootsFit(strands.roots.get().size() == strands.strandCount()) {}

Vec3f RootNormalSource::rootNormal(const StrandSet& strands, uint64_t strand) const {
    Vec3f vane;
    if (vaneNormalAt(vanes, strand, vane))
        return vane;
    if (scalp && rootsFit) {
        const StrandRoot& root = strands.roots.get()[strand];
        if (scalp->isValidRoot(root))
            return scalp->normalAt(root);
    }
    return {0.0f, 1.0f, 0.0f};
}

namespace {

void putShadingVector(float* dst, uint64_t at, float x, float y, float z) {
    if (!dst)
        return;
    dst[3 * at] = x;
    dst[3 * at + 1] = y;
    dst[3 * at + 2] = z;
}

// Lane k of v as xyz at dst[3 (at + k)].
inline void putShadingLanes(float* dst, uint64_t at, const Vec3x4& v) {
    if (!dst)
        return;
    Float4 rows[4] = {v.x, v.y, v.z, broadcast(0.0f)};
    transpose4(rows[0], rows[1], rows[2], rows[3]);
    for (uint64_t k = 0; k < 4; ++k) {
        float row[4];
        store4(row, rows[k]);
        std::memcpy(dst + 3 * (at + k), row, 3 * sizeof(float));
    }
}

} // namespace

// Four points per step: the square roots and divisions, which bound this loop, then serve four
// lanes at once (about 1.4 times as fast as one point at a time on a million strands). Each
// lane is the scalar expression in the same order, so the bits are those of shadingFrame.
void writeShadingFrames(const Vec3f* points, uint64_t n, const Vec3f& rootNormal, float* normals,
                        float* tangents) {
    const Vec3x4 n0 = broadcast(rootNormal);
    const Float4 half = broadcast(0.5f);
    const Float4 minLength = broadcast(1e-4f);
    uint64_t j = 0;
    for (; j + 4 <= n; j += 4) {
        const auto at = [&](uint64_t k) -> const Vec3f& { return points[k < n ? k : n - 1]; };
        const auto before = [&](uint64_t k) -> const Vec3f& { return points[k == 0 ? 0 : k - 1]; };
        const Vec3x4 next = gather(at(j + 1), at(j + 2), at(j + 3), at(j + 4));
        const Vec3x4 previous = gather(before(j), before(j + 1), before(j + 2), before(j + 3));
        Mask4 positive;
        const Vec3x4 tangent = normalized(next - previous, positive);
        const Vec3x4 bent = n0 - tangent * (half * dot(n0, tangent));
        const Float4 len = sqrt4(dot(bent, bent));
        const Mask4 longEnough = len > minLength;
        const Vec3x4 normal = select(longEnough, {bent.x / len, bent.y / len, bent.z / len}, n0);
        putShadingLanes(normals, j, normal);
        putShadingLanes(tangents, j, tangent);
    }
    for (; j < n; ++j) {
        Vec3f normal, tangent;
        shadingFrame(points, n, j, rootNormal, normal, tangent);
        putShadingVector(normals, j, normal.x, normal.y, normal.z);
        putShadingVector(tangents, j, tangent.x, tangent.y, tangent.z);
    }
}

} // namespace velloran::detail
