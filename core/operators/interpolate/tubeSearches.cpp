/*
 * Picks one tube for a root by going through the tubes the grid reports near it and keeping the
 * best so far in the caller's hit. Both searches share one filter along the tube's axis and differ
 * in what they measure: depth inside the outline or distance outside it. Ties are settled by level
 * and table position, so the result does not depend on the order of the visits.
 */
#include "operators/interpolate/tubeSearches.h"

#include "operators/PointGrid.h"
#include "operators/interpolate/TubeFill.h"

#include <algorithm>
#include <cmath>

namespace velloran {

namespace {

// Calls visit(table position, section place) for every tube near the root whose root section
// lies within 4 of its larger half-extents along its axis.
template <class Visit>
void forEachTubeNear(const PointGrid& grid, std::span<const uint32_t> eligible,
                     const TubeFill& fill, const Vec3f& root, Visit&& visit) {
    grid.forEachNear(root, [&](uint32_t item) {
        // The grid knows only positions in the eligible list; the tube and level tables need the
        // translated number.
        const uint32_t t = eligible[item];
        const GuideTube& tube = fill.tubes[t];
        float along = 0.0f;
        const ProfilePoint uv = tube.localCoords(root, &along);
        // With half-extents 0.5 and 0.2 the limit is 4 * 0.5 = 2 to either side of the root
        // section.
        if (!(std::fabs(along) > 4.0f * std::max(tube.rootRadius, tube.rootHeight)))
            visit(int32_t(t), uv);
        return true;
    });
}

} // namespace

void findContainingTube(const PointGrid& grid, std::span<const uint32_t> eligible,
                        const TubeFill& fill, const Vec3f& root, TubeHit& hit) {
    forEachTubeNear(grid, eligible, fill, root, [&](int32_t t, const ProfilePoint& uv) {
        const float depth = fill.tubes[t].radiusAt(uv.x, uv.y);
        if (!(depth >= 0.0f))
            return;
        if (hit.tube >= 0) {
            const int32_t level = fill.levels[t];
            const int32_t held = fill.levels[hit.tube];
            if (level < held)
                return;
            // At equal level, depth 0.3 replaces 0.2, and at equal depth tube 3 replaces tube 5,
            // whichever was visited first.
            if (level == held && !(depth > hit.measure || (depth == hit.measure && t < hit.tube)))
                return;
        }
        hit = {t, depth, uv};
    });
}

void findNearestTube(const PointGrid& grid, std::span<const uint32_t> eligible,
                     const TubeFill& fill, const Vec3f& root, int32_t floorLevel, float softEdge,
                     TubeHit& hit) {
    forEachTubeNear(grid, eligible, fill, root, [&](int32_t t, const ProfilePoint& uv) {
        const int32_t level = fill.levels[t];
        if (!(level > floorLevel))
            return;
        const GuideTube& tube = fill.tubes[t];
        // A root on or inside the outline is no candidate here; findContainingTube handles that
        // case.
        if (tube.radiusAt(uv.x, uv.y) >= 0.0f)
            return;
        const float distance =
            tube.insideWeight(tube.rootHeight / tube.rootRadius, uv.x, uv.y, softEdge);
        if (!(distance < softEdge))
            return;
        if (hit.tube >= 0) {
            if (distance > hit.measure)
                return;
            const int32_t held = fill.levels[hit.tube];
            if (distance == hit.measure && !(level > held || (level == held && t < hit.tube)))
                return;
        }
        hit = {t, distance, uv};
    });
}

} // namespace velloran
