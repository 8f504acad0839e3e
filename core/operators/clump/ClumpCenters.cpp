/*
 * Turns a centre set into parallel arrays of usable centres. A serial pass filters the guides and
 * fixes the order, then a parallel pass fills in axes, root points and anchors.
 */
#include "operators/clump/ClumpCenters.h"

#include "guides/GuideSet.h"
#include "mesh/SubdividedSurface.h"
#include "operators/clump/ClumpCenterSet.h"
#include "strands/Polyline.h"
#include "strands/parallelFor.h"

namespace velloran {

ClumpAxis resampledAxis(const Vec3f* points, std::size_t count) {
    ClumpAxis axis;
    resamplePolylineInto(points, count, axis.data(), kAxisPoints, 1.0f);
    return axis;
}

ClumpCenters clumpCenters(const ClumpCenterSet& set, bool inputPoints,
                          const SubdividedSurface& surface) {
    ClumpCenters centers;
    if (set.empty())
        return centers;
    const std::vector<Guide>& guides = set.guides->guides;
    const std::size_t least = inputPoints ? 1 : 2;
    for (std::size_t g = 0; g < guides.size(); ++g) {
        // Skipping a guide shifts the later centres: if guide 1 of 3 is too short, centre 1 is
        // guide 2. Data of the set must therefore be looked up through guideIndices.
        if (guides[g].points.size() < least)
            continue;
        centers.guideIndices.push_back(g);
        // Points into the set's own guide list, hence the need for the set to outlive the result.
        centers.guides.push_back(&guides[g]);
        if (g < set.strands.size())
            centers.strands.push_back(set.strands[g]);
    }
    // The axes, resampled on the pool: tens of thousands of centres in size mode.
    const std::size_t count = centers.guides.size();
    centers.rootPoints.resize(count);
    centers.anchors.resize(count);
    centers.axes.resize(count);
    parallelFor(
        0, count,
        [&](std::size_t c) {
            const std::size_t g = centers.guideIndices[c];
            const Guide& guide = guides[g];
            ClumpAxis& axis = centers.axes[c];
            if (inputPoints)
                axis.fill(guide.points.front());
            else
                axis = resampledAxis(guide.points.data(), guide.points.size());
            centers.rootPoints[c] = axis[0];
            // The nominal list is indexed by guide, not by centre.
            centers.anchors[c] =
                g < set.nominal.size() ? set.nominal[g] : surface.positionAt(guide.root, axis[0]);
        },
        64);
    return centers;
}

} // namespace velloran
