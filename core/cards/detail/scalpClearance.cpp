/*
 * Keeps a spine clear of the scalp in two steps: scalpClearance measures a push and a direction
 * per station without moving anything, and applyClearance adds them to the spine afterwards.
 */
#include "cards/detail/scalpClearance.h"

#include "cards/detail/StationValues.h"
#include "mesh/ScalpMesh.h"
#include "strands/Polyline.h"

#include <algorithm>

namespace velloran::detail {

void scalpClearance(const std::vector<Vec3f>& spine, const ScalpMesh& scalp,
                    std::vector<float>& pushes, std::vector<Vec3f>& directions) {
    const float clearance = 0.01f * std::max(polylineLength(spine.data(), spine.size()), 1e-6f);
    StationValues lifts{};
    directions.assign(kSpineStations, Vec3f{});
    for (std::size_t i = 0; i < kSpineStations; ++i) {
        const SurfacePoint below = scalp.closestPoint(spine[i], 4.0f * clearance);
        if (below.location.face < 0)
            continue;
        // Set before the height test, so a station that is high enough can still move when
        // smoothing hands it part of a neighbour's lift.
        directions[i] = normalized(below.normal);
        // Negative below the surface: at half a clearance deep the lift is 1.5 clearances.
        const float height = dot(spine[i] - below.position, directions[i]);
        if (height < clearance)
            lifts[i] = clearance - height;
    }
    smoothTwice(lifts);
    pushes.assign(lifts.begin(), lifts.end());
}

void applyClearance(std::vector<Vec3f>& spine, const std::vector<float>& pushes,
                    const std::vector<Vec3f>& directions) {
    for (std::size_t i = 0; i < pushes.size(); ++i)
        if (pushes[i] > 0.0f)
            spine[i] += directions[i] * pushes[i];
}

} // namespace velloran::detail
