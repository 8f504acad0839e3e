/*
 * Decides root by root whether a placed root stays, then packs the survivors into a placement. The
 * decision reads nothing but its arguments, so callers can run it in parallel and pack afterwards.
 */
#include "operators/scatter/placedRoots.h"

#include "graph/ScalarField.h"
#include "mesh/ScalpMesh.h"
#include "operators/scatter/GuideRestriction.h"
#include "strands/hash.h"

namespace velloran {

namespace {

constexpr uint64_t densitySalt = 0xD3A5;

} // namespace

bool keepsPlacedRoot(uint64_t id, const StrandRoot& spot, const ScalpMesh& surface,
                     const ScalarField& density, double densityBound,
                     const GuideRestriction* restriction) {
    // A mapped value of 30 under a bound of 100 survives draws below 0.3; a value of 0 or NaN
    // drops the root.
    if (density.mapped && densityBound > 0.0 &&
        !(density.atMappedRoot(spot) / static_cast<float>(densityBound) >
          unitFloat(hashCombine(id, densitySalt))))
        return false;
    if (!restriction)
        return true;
    const Vec3f p = surface.positionAt(spot);
    return insideGuides(*restriction, surface.restPositionAt(spot, p));
}

ScatterOp::Placed keptRoots(const std::vector<uint64_t>& ids, const std::vector<StrandRoot>& spots,
                            const std::vector<uint8_t>& keep) {
    ScatterOp::Placed placed;
    std::size_t count = 0;
    // The flags must be 0 or 1, since their sum is the size reserved.
    for (const uint8_t k : keep)
        count += k;
    placed.ids.reserve(count);
    placed.randomSpots.reserve(count);
    for (std::size_t i = 0; i < ids.size(); ++i)
        if (keep[i]) {
            placed.ids.push_back(ids[i]);
            placed.randomSpots.push_back(spots[i]);
        }
    return placed;
}

} // namespace velloran
