#include "operators/clump/ClumpCenters.h"

#include "guides/GuideSet.h"
#include "mesh/SubdividedSurface.h"
#include "operators/clump/ClumpCenterSet.h"
#include "strands/Polyline.h"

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
        const Guide& guide = guides[g];
        if (guide.points.size() < least)
            continue;
        ClumpAxis axis;
        if (inputPoints)
            axis.fill(guide.points.front());
        else
            axis = resampledAxis(guide.points.data(), guide.points.size());
        centers.guideIndices.push_back(g);
        centers.guides.push_back(&guide);
        centers.rootPoints.push_back(axis[0]);
        centers.anchors.push_back(g < set.nominal.size() ? set.nominal[g]
                                                         : surface.positionAt(guide.root, axis[0]));
        centers.axes.push_back(axis);
        if (g < set.strands.size())
            centers.strands.push_back(set.strands[g]);
    }
    return centers;
}

} // namespace velloran
