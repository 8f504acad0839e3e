/*
 * Turns groomed guides into the rest data the solver bends them back to. buildFrameRest sizes the
 * arrays and hands each guide to buildGuideRest, which takes its root frame from rootFrame and
 * then carries a frame from segment to segment. Multiplying the root rotation by the rest
 * rotations in order gives the segment frames again, which is how the solver's start uses them.
 */
#include "simulation/FrameRest.h"

#include "guides/GuideSet.h"
#include "mesh/RigidFrame.h"
#include "mesh/ScalpMesh.h"
#include "strands/StrandFrames.h"
#include "strands/parallelFor.h"

#include <algorithm>

namespace velloran {

namespace {

float inverseLengthTerm(float length) {
    // The floor on the length keeps the term finite: a zero segment gives about 2.5e7.
    const float l = std::max(length, 0.0001f);
    return 1.0f / (4.0f * (l * l));
}

// The segment frames of one guide, each relative to the one before it.
void buildGuideRest(const Guide& guide, int32_t corner, const ScalpMesh* scalp, uint64_t first,
                    FrameRest& rest, SolverRootFrame& root) {
    root = rootFrame(guide, corner, scalp);
    const std::vector<Vec3f>& p = guide.points;
    const std::size_t n = p.size();
    const Quat inverse = conj(root.rotation);
    for (std::size_t k = 0; k < n; ++k)
        rest.localPoints[first + k] = rotate(inverse, p[k] - root.position);
    if (n < 2)
        return;
    const Vec3f reference = rotate(root.rotation, {1.0f, 0.0f, 0.0f});
    Quat previousFrame = root.rotation;
    Vec3f previousTangent;
    Vec3f previousNormal;
    for (std::size_t j = 0; j + 1 < n; ++j) {
        const Vec3f d = p[j + 1] - p[j];
        const float len = length(d);
        // A zero segment has no direction of its own: it continues the previous tangent, or takes
        // the root frame's y axis when it comes first.
        Vec3f t;
        if (len > 1e-12f)
            t = d / len;
        else if (j > 0)
            t = previousTangent;
        else
            t = rotate(root.rotation, {0.0f, 1.0f, 0.0f});
        Vec3f normal;
        if (j == 0) {
            normal = reference - t * dot(t, reference);
            if (length(normal) < 0.0001f)
                normal = anyPerpendicular(t);
        } else {
            // Carrying the normal along the curve avoids the sudden twist a fresh choice per
            // segment could bring. The projection after it removes what rounding left along the
            // tangent.
            normal = transportDirection(previousNormal, previousTangent, t);
            normal = normal - t * dot(t, normal);
            if (length(normal) < 0.000001f)
                normal = anyPerpendicular(t);
        }
        normal = normalized(normal);
        const Quat frame = quatFromAxes(normal, cross(t, normal), t);
        // A segment's data sits at its end point: for a guide starting at 10, segment 0 writes
        // entry 11 and entry 10 keeps its defaults.
        const uint64_t k = first + j + 1;
        rest.restLengths[k] = len;
        rest.restRotations[k] = conj(previousFrame) * frame;
        rest.inverseLengthTerms[k] = inverseLengthTerm(len);
        previousFrame = frame;
        previousTangent = t;
        previousNormal = normal;
    }
}

} // namespace

SolverRootFrame rootFrame(const Guide& guide, int32_t corner, const ScalpMesh* scalp) {
    if (scalp != nullptr && corner >= 0 && guide.root.face >= 0 &&
        static_cast<std::size_t>(guide.root.face) < scalp->triangles().size()) {
        const RigidFrame s = surfaceFrame(*scalp, guide.root, corner);
        if (s.valid)
            return {s.origin, quatFromAxes(s.tangent, s.normal, s.binormal)};
    }
    const std::vector<Vec3f>& p = guide.points;
    if (p.empty())
        return {};
    Vec3f y{0.0f, 1.0f, 0.0f};
    if (p.size() >= 2)
        y = normalized(p[1] - p[0]);
    // A unit vector has length 1, so anything under 0.5 means the first segment gave no direction.
    if (length(y) < 0.5f)
        y = {0.0f, 1.0f, 0.0f};
    const Vec3f x = anyPerpendicular(y);
    return {p[0], quatFromAxes(x, y, cross(x, y))};
}

void buildFrameRest(const GuideSet& guides, const ScalpMesh* scalp,
                    const std::vector<int32_t>& rootCorners,
                    const std::vector<uint64_t>& guideOffsets, FrameRest& rest) {
    const std::size_t guideCount = guides.guides.size();
    const std::size_t pointCount = guideOffsets.empty() ? 0 : guideOffsets.back();
    rest.rootFrames.assign(guideCount, SolverRootFrame{});
    rest.localPoints.assign(pointCount, Vec3f{});
    rest.restLengths.assign(pointCount, 0.0f);
    rest.restRotations.assign(pointCount, Quat{});
    rest.inverseLengthTerms.assign(pointCount, 0.0f);
    // Each guide writes only its own range of the arrays and its own root frame, so the workers
    // need no lock.
    parallelFor(
        0, guideCount,
        [&](std::size_t j) {
            buildGuideRest(guides.guides[j], rootCorners[j], scalp, guideOffsets[j], rest,
                           rest.rootFrames[j]);
        },
        256);
}

} // namespace velloran
