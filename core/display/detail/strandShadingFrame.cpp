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

// Points k .. k + 3 of a strand as lanes, and lanes back as 12 floats of xyz: three unaligned
// loads or stores and shuffles, where a lane at a time costs a load or store per float.
#if defined(__SSE2__)
inline Vec3x4 loadPoints4(const Vec3f* points) {
    static_assert(sizeof(Vec3f) == 3 * sizeof(float));
    const auto* f = reinterpret_cast<const float*>(points);
    // x0 y0 z0 x1 | y1 z1 x2 y2 | z2 x3 y3 z3
    const __m128 a = _mm_loadu_ps(f), b = _mm_loadu_ps(f + 4), c = _mm_loadu_ps(f + 8);
    const __m128 x2y2x3y3 = _mm_shuffle_ps(b, c, _MM_SHUFFLE(2, 1, 3, 2));
    const __m128 y0z0y1z1 = _mm_shuffle_ps(a, b, _MM_SHUFFLE(1, 0, 2, 1));
    return {{_mm_shuffle_ps(a, x2y2x3y3, _MM_SHUFFLE(2, 0, 3, 0))},
            {_mm_shuffle_ps(y0z0y1z1, x2y2x3y3, _MM_SHUFFLE(3, 1, 2, 0))},
            {_mm_shuffle_ps(y0z0y1z1, c, _MM_SHUFFLE(3, 0, 3, 1))}};
}

inline void storePoints4(float* dst, const Vec3x4& v) {
    const __m128 x0x1y0y1 = _mm_shuffle_ps(v.x.v, v.y.v, _MM_SHUFFLE(1, 0, 1, 0));
    const __m128 z0z0x1x1 = _mm_shuffle_ps(v.z.v, v.x.v, _MM_SHUFFLE(1, 1, 0, 0));
    const __m128 y1y2z1z2 = _mm_shuffle_ps(v.y.v, v.z.v, _MM_SHUFFLE(2, 1, 2, 1));
    const __m128 x2x3y2y3 = _mm_shuffle_ps(v.x.v, v.y.v, _MM_SHUFFLE(3, 2, 3, 2));
    const __m128 z2z2x3x3 = _mm_shuffle_ps(v.z.v, v.x.v, _MM_SHUFFLE(3, 3, 2, 2));
    const __m128 y3y3z3z3 = _mm_shuffle_ps(v.y.v, v.z.v, _MM_SHUFFLE(3, 3, 3, 3));
    _mm_storeu_ps(dst, _mm_shuffle_ps(x0x1y0y1, z0z0x1x1, _MM_SHUFFLE(2, 0, 2, 0)));
    _mm_storeu_ps(dst + 4, _mm_shuffle_ps(y1y2z1z2, x2x3y2y3, _MM_SHUFFLE(2, 0, 2, 0)));
    _mm_storeu_ps(dst + 8, _mm_shuffle_ps(z2z2x3x3, y3y3z3z3, _MM_SHUFFLE(2, 0, 2, 0)));
}

// Lanes (0, 0, 1, 2) and (1, 2, 3, 3): the neighbours before and after four points at the
// strand's ends, where the end point stands in for the one missing.
inline Float4 firstRepeated(Float4 a) {
    return {_mm_shuffle_ps(a.v, a.v, _MM_SHUFFLE(2, 1, 0, 0))};
}
inline Float4 lastRepeated(Float4 a) { return {_mm_shuffle_ps(a.v, a.v, _MM_SHUFFLE(3, 3, 2, 1))}; }
#else
inline Vec3x4 loadPoints4(const Vec3f* points) {
    return gather(points[0], points[1], points[2], points[3]);
}

inline void storePoints4(float* dst, const Vec3x4& v) {
    for (int k = 0; k < 4; ++k) {
        const Vec3f p = laneVector(v, k);
        dst[3 * k] = p.x;
        dst[3 * k + 1] = p.y;
        dst[3 * k + 2] = p.z;
    }
}

inline Float4 firstRepeated(Float4 a) {
    return lanes(lane(a, 0), lane(a, 0), lane(a, 1), lane(a, 2));
}
inline Float4 lastRepeated(Float4 a) {
    return lanes(lane(a, 1), lane(a, 2), lane(a, 3), lane(a, 3));
}
#endif

inline Vec3x4 firstRepeated(const Vec3x4& v) {
    return {firstRepeated(v.x), firstRepeated(v.y), firstRepeated(v.z)};
}
inline Vec3x4 lastRepeated(const Vec3x4& v) {
    return {lastRepeated(v.x), lastRepeated(v.y), lastRepeated(v.z)};
}

void putShadingFrame(const Vec3f* points, uint64_t n, uint64_t j, const Vec3f& rootNormal,
                     float* normals, float* tangents) {
    Vec3f normal, tangent;
    shadingFrame(points, n, j, rootNormal, normal, tangent);
    putShadingVector(normals, j, normal.x, normal.y, normal.z);
    putShadingVector(tangents, j, tangent.x, tangent.y, tangent.z);
}

} // namespace

// Four points per step, their neighbours loaded as whole registers: the square roots and
// divisions then serve four lanes at once. Each lane is the scalar expression in the same order,
// so the bits are those of shadingFrame.
void writeShadingFrames(const Vec3f* points, uint64_t n, const Vec3f& rootNormal, float* normals,
                        float* tangents) {
    if (n < 5) {
        // Too short for the loads of a step.
        for (uint64_t j = 0; j < n; ++j)
            putShadingFrame(points, n, j, rootNormal, normals, tangents);
        return;
    }
    const Vec3x4 n0 = broadcast(rootNormal);
    const Float4 half = broadcast(0.5f);
    const Float4 minLength = broadcast(1e-4f);
    // Inlined: a call per step spills the registers to the stack.
    const auto step = [&](uint64_t j, const Vec3x4& next, const Vec3x4& previous)
        __attribute__((always_inline)) {
        Mask4 positive;
        const Vec3x4 tangent = normalized(next - previous, positive);
        const Vec3x4 bent = n0 - tangent * (half * dot(n0, tangent));
        const Float4 len = sqrt4(dot(bent, bent));
        const Mask4 longEnough = len > minLength;
        if (normals)
            storePoints4(normals + 3 * j,
                         select(longEnough, {bent.x / len, bent.y / len, bent.z / len}, n0));
        if (tangents)
            storePoints4(tangents + 3 * j, tangent);
    };
    step(0, loadPoints4(points + 1), firstRepeated(loadPoints4(points)));
    for (uint64_t j = 4; j + 4 < n; j += 4)
        step(j, loadPoints4(points + j + 1), loadPoints4(points + j - 1));
    // The last four, rewriting any the steps before wrote with the same bits.
    step(n - 4, lastRepeated(loadPoints4(points + n - 4)), loadPoints4(points + n - 5));
}

} // namespace velloran::detail
