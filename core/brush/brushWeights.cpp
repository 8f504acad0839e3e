/*
 * Builds the weight and reach callbacks of a brush, and wraps them for the mirrored side. A
 * wrapper mirrors the query and asks the original callback, so the brush itself is never rebuilt.
 */
#include "brush/brushWeights.h"

#include "brush/detail/mirrorAcross.h"

#include <algorithm>
#include <utility>

namespace velloran {

BrushWeightCallback sphereWeight(const Vec3f& centre, float radius, const BrushFalloff& falloff) {
    return [centre, radius, falloff](const Vec3f& p) {
        return falloff.weight(length(p - centre), radius);
    };
}

BrushWeightCallback mirroredWeight(BrushWeightCallback weight, int32_t axis, float plane) {
    // Wrapping an empty callback would yield one that tests as set but throws
    // std::bad_function_call when called.
    if (!weight)
        return {};
    return [weight = std::move(weight), axis, plane](const Vec3f& p) {
        return weight(detail::mirrorAcross(p, axis, plane));
    };
}

BrushReachCallback mirroredReach(BrushReachCallback reach, int32_t axis, float plane) {
    if (!reach)
        return {};
    return [reach = std::move(reach), axis, plane](const Vec3f& lo, const Vec3f& hi) {
        const Vec3f a = detail::mirrorAcross(lo, axis, plane);
        const Vec3f b = detail::mirrorAcross(hi, axis, plane);
        // Mirroring swaps the ends along the axis: 1 to 3 across plane 0 becomes -1 to -3, which
        // must be sorted back to -3 to -1.
        return reach({std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)},
                     {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)});
    };
}

} // namespace velloran
