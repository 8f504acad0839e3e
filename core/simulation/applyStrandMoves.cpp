/*
 * Adds each move from root to tip, then restores the segment's length and pushes the point out of
 * the floor. Point k is measured from the already corrected point k - 1, so the order matters.
 */
#include "simulation/applyStrandMoves.h"

#include "mesh/RestPoseCollision.h"

namespace velloran {

namespace {

void restoreLength(Vec3f* points, uint64_t k, float rest) {
    const Vec3f segment = points[k] - points[k - 1];
    const float length = velloran::length(segment);
    if (length > 0.0f)
        points[k] = points[k - 1] + segment * (rest / length);
}

} // namespace

void applyStrandMoves(Vec3f* points, const Vec3f* rest, uint64_t n, uint64_t first,
                      const Vec3f* moves, const StrandRoot& root, const StrandFloor& floor) {
    const bool hasFloor = floor.collider.collider.mesh != nullptr;
    CollisionHint hint;
    if (hasFloor)
        hint = floor.collider.collider.nearestCorner(root, points[0]);
    // Point 0 has no segment before it and is never moved.
    for (uint64_t k = std::max<uint64_t>(first, 1); k < n; ++k) {
        const float restLength = length(rest[k] - rest[k - 1]);
        points[k] += moves[k];
        restoreLength(points, k, restLength);
        // The push changes the length, so both steps run again, with the push last.
        if (hasFloor && floor.grid.belowFloor(floor.cells, 1.5, floor.threshold, points[k]) &&
            floor.collider.pushOut(points[k], hint)) {
            restoreLength(points, k, restLength);
            floor.collider.pushOut(points[k], hint);
        }
    }
}

} // namespace velloran
