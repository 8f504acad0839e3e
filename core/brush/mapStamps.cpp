/*
 * Applies brush dabs to a map held either as vertex values or as a texture. stampStroke spaces
 * points along a polyline, stampBrush stamps a point and its mirror image, and stampMap picks the
 * storage and runs the passes. The target's storage is changed in place. The counts are summed on
 * the way up, so an element changed by several passes or overlapping dabs counts more than once.
 */
#include "brush/mapStamps.h"

#include "brush/BrushToolSettings.h"
#include "brush/brushWeights.h"
#include "images/TexturePaint.h"
#include "images/vertexMapBrushes.h"
#include "mesh/ScalpMesh.h"
#include "mesh/Symmetry.h"

#include <cmath>

namespace velloran {

namespace {

int64_t stampVertices(const MapPaintTarget& target, const ScalpMesh& scalp,
                      const MapStampPlan& plan, const Vec3f& centre, float radius,
                      const BrushWeightCallback& weight) {
    // Without neighbours nothing has a mean to move toward.
    if (plan.smooth && target.topology == nullptr)
        return 0;
    const std::vector<VertexWeight> weights = brushVertexWeights(scalp, centre, radius, weight);
    int64_t changed = 0;
    // Each pass starts from the values the previous one left, while the weights stay as gathered.
    // With passes at 0 or below nothing changes and the result is 0.
    for (int32_t pass = 0; pass < plan.passes; ++pass)
        changed += plan.smooth ? smoothVertexMap(*target.values, target.channels, plan.channelMask,
                                                 scalp, *target.topology, weights, plan.amount)
                               : stampVertexMap(*target.values, target.channels, plan.channelMask,
                                                scalp, weights, plan.strength, plan.color);
    return changed;
}

int64_t stampTexture(TexturePaint& paint, const MapStampPlan& plan, const Vec3f& centre,
                     float radius, const BrushWeightCallback& weight, bool concurrentWeights) {
    const std::vector<TexelWeight> weights =
        brushTexelWeights(paint, centre, radius, weight, concurrentWeights);
    int64_t changed = 0;
    for (int32_t pass = 0; pass < plan.passes; ++pass)
        changed += plan.smooth ? paint.smooth(weights, plan.amount, plan.channelMask)
                               : paint.stamp(weights, plan.strength, plan.color, plan.channelMask);
    return changed;
}

// The mirror of the centre, or false when the plan mirrors nothing.
bool mirrorOf(const ScalpMesh& scalp, const MapStampPlan& plan, const Vec3f& centre,
              Vec3f& mirror) {
    // Topology symmetry takes precedence over the axis. When it is inactive the mirror is the
    // centre itself, at distance 0, which stampBrush then skips.
    if (plan.topologySymmetry) {
        const Symmetry symmetry = makeSymmetry(-1, 0.0f, true, &scalp);
        mirror = symmetry.isActive() ? symmetry.mirrorPoint(centre) : centre;
        return true;
    }
    if (plan.symmetryAxis < 0)
        return false;
    mirror = centre;
    // An axis above 2 leaves the mirror on the centre, so it gives no second dab either.
    if (plan.symmetryAxis <= 2) {
        float& c = plan.symmetryAxis == 0 ? mirror.x : plan.symmetryAxis == 1 ? mirror.y : mirror.z;
        // Reflects the coordinate across the plane: with symmetryCenter 1, a coordinate of 3
        // becomes 2 * 1 - 3 = -1. c is a reference, so this writes into mirror.
        c = 2.0f * plan.symmetryCenter - c;
    }
    return true;
}

} // namespace

int64_t stampMap(const MapPaintTarget& target, const ScalpMesh& scalp, const MapStampPlan& plan,
                 const Vec3f& centre, float radius, const BrushWeightCallback& weight,
                 bool concurrentWeights) {
    // Vertex values win when the target has both. The concurrency flag isn't passed on, since only
    // the texel weighting takes it.
    if (target.values != nullptr)
        return stampVertices(target, scalp, plan, centre, radius, weight);
    if (target.texture != nullptr)
        return stampTexture(*target.texture, plan, centre, radius, weight, concurrentWeights);
    return 0;
}

int64_t stampBrush(const MapPaintTarget& target, const ScalpMesh& scalp, const MapStampPlan& plan,
                   const Vec3f& centre, float radius, const BrushWeightCallback& weight,
                   bool concurrentWeights) {
    int64_t changed = stampMap(target, scalp, plan, centre, radius, weight, concurrentWeights);
    Vec3f mirror;
    // The distance test keeps a centre lying on the plane from being stamped twice. The caller's
    // weight belongs to the first dab, so the mirror gets a sphere weight built around itself, and
    // the caller's concurrency flag doesn't apply to it.
    if (mirrorOf(scalp, plan, centre, mirror) && length(mirror - centre) > 1e-6f)
        changed += stampMap(target, scalp, plan, mirror, radius,
                            sphereWeight(mirror, radius, plan.falloff), true);
    return changed;
}

int64_t stampStroke(const MapPaintTarget& target, const ScalpMesh& scalp, const MapStampPlan& plan,
                    const std::vector<Vec3f>& points, float radius) {
    int64_t changed = 0;
    const auto stampAt = [&](const Vec3f& point) {
        changed += stampBrush(target, scalp, plan, point, radius,
                              sphereWeight(point, radius, plan.falloff), true);
    };
    for (std::size_t i = 0; i < points.size(); ++i) {
        // The first point is stamped alone; each later turn covers the segment leading to its
        // point and leaves out the start, which the turn before has stamped.
        if (i == 0) {
            stampAt(points[0]);
            continue;
        }
        const Vec3f from = points[i - 1];
        const float h = length(points[i] - from);
        // Rounding up keeps the spacing within a quarter of the radius: a segment of length 1 with
        // radius 1.5 gives 1 / 0.375 = 2.67, so 3 steps. A repeated point gives no full step, is
        // raised to 1 below and is stamped again.
        const float steps = std::ceil(h / (0.25f * radius));
        // A radius of 0 or a non-finite one reaches nothing: one stamp per point, never an
        // endless walk.
        const int64_t n = steps >= 1.0f && std::isfinite(steps) ? static_cast<int64_t>(steps) : 1;
        // The last step uses points[i] itself, so rounding in the interpolation can't shift the
        // given points.
        for (int64_t j = 1; j <= n; ++j)
            stampAt(j == n ? points[i]
                           : from + (points[i] - from) *
                                        (static_cast<float>(j) / static_cast<float>(n)));
    }
    return changed;
}

} // namespace velloran
