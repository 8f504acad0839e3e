/*
 * Cellular noise in separate steps: a position can first be displaced by fractal noise, then the
 * 27 cells around it are searched for the two closest jittered points, and the resulting record is
 * turned into one number chosen by type. Each cell's point comes from hashing its whole
 * coordinates with a fixed seed, so searches from neighbouring cells agree on the points they
 * share. The record keeps absolute points, so the last step must be given the same position as the
 * search.
 */
#include "expression/detail/voronoiNoise.h"

#include "expression/callBuiltin.h"
#include "expression/detail/hotBuiltins.h"
#include "strands/GradientNoise.h"
#include "strands/hash.h"

#include <algorithm>
#include <cmath>

namespace velloran::detail {

namespace {

// Far enough for any cell coordinate to stay a whole float.
float latticeCoordinate(float x) { return std::floor(std::clamp(x, -1e7f, 1e7f)); }

} // namespace

Vec3f hashColor(float x, float y, float z, std::uint64_t seed) {
    const std::uint64_t e = hashPoint(x, y, z, seed);
    return {unitFloat(hashMix(e + 1)), unitFloat(hashMix(e + 2)), unitFloat(hashMix(e + 3))};
}

Vec3f voronoiDistort(const Vec3f& p, float fbmScale, float octaves, float lacunarity, float gain) {
    // Written as a negated test so that a NaN scale also returns p unchanged.
    if (!(fbmScale > 0.0f))
        return p;
    return p + fbmScale * fractalVectorNoise(p, octaves, lacunarity, gain, false, {28162, 64512});
}

VoronoiCell voronoiSearch(const Vec3f& p, float jitter) {
    jitter = std::clamp(jitter, 0.001f, 1.0f);
    const Vec3f base{latticeCoordinate(p.x), latticeCoordinate(p.y), latticeCoordinate(p.z)};
    VoronoiCell cell;
    float nearest = 1e30f;
    float second = 1e30f;
    for (int dz = -1; dz <= 1; ++dz)
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const Vec3f at = base + Vec3f{static_cast<float>(dx), static_cast<float>(dy),
                                              static_cast<float>(dz)};
                const std::uint64_t r = hashPoint(at.x, at.y, at.z, 28816);
                const Vec3f offset{unitFloat(hashMix(r + 1)) - 0.5f,
                                   unitFloat(hashMix(r + 2)) - 0.5f,
                                   unitFloat(hashMix(r + 3)) - 0.5f};
                const Vec3f point = at + Vec3f{0.5f, 0.5f, 0.5f} + offset * jitter;
                const float d = lengthSquared(point - p);
                // Squared distances 0.5, 0.2 and 0.3 in turn end as nearest 0.2 and second 0.3:
                // 0.2 demotes 0.5 to second, then 0.3 replaces it.
                if (d < nearest) {
                    second = nearest;
                    cell.secondPoint = cell.nearestPoint;
                    nearest = d;
                    cell.nearestPoint = point;
                    cell.nearestCell = at;
                } else if (d < second) {
                    second = d;
                    cell.secondPoint = point;
                }
            }
    // Squared distances sort like distances, so only the two winners need a root.
    cell.nearestDistance = std::sqrt(nearest);
    cell.secondDistance = std::sqrt(second);
    return cell;
}

float voronoiValue(const VoronoiCell& cell, const Vec3f& p, float type) {
    const float gap = cell.secondDistance - cell.nearestDistance;
    switch (truncateClamped(type)) {
    case 1:
        return unitFloat(
            hashPoint(cell.nearestCell.x, cell.nearestCell.y, cell.nearestCell.z, 52754));
    case 2:
        return cell.nearestDistance;
    case 3:
        return cell.secondDistance;
    case 4:
        return gap;
    case 5: {
        const float d1 = length(cell.nearestPoint - p);
        const float d2 = length(cell.secondPoint - p);
        // By the triangle inequality w is at most 1, reached when p lies on the segment between
        // the two points, so the ramp never extends past a gap of 0.1. With d1 = 0.3, d2 = 0.5 and
        // points 0.6 apart, w is 0.75 and the ramp ends at 0.075.
        const float w =
            d1 + d2 > 1e-12f ? length(cell.secondPoint - cell.nearestPoint) / (d1 + d2) : 0.0f;
        return smoothstepOf(0.0f, 0.1f * w, gap);
    }
    default:
        return 0.0f;
    }
}

} // namespace velloran::detail
