/*
 * Brings a hierarchy back from the second pose to the first, guide by guide. The loop reads the
 * source and writes shapes by id into the copy, so a write cannot disturb the iteration or the
 * input of a later guide.
 */
#include "graph/followHierarchyAlongScalp.h"

#include "guides/GuideHierarchy.h"
#include "mesh/RigidFrame.h"
#include "mesh/ScalpMesh.h"

namespace velloran {

std::shared_ptr<GuideHierarchy> followHierarchyAlongScalp(const GuideHierarchy& hierarchy,
                                                          const ScalpMesh& first,
                                                          const ScalpMesh& second) {
    auto copy = std::make_shared<GuideHierarchy>(hierarchy);
    for (const HierarchyGuide& guide : hierarchy.guides) {
        if (guide.points.size() < 2)
            continue;
        const RigidFramePair pair = framePairAt(first, second, guide.root);
        if (pair.unchanged())
            continue;
        // The pair was built from first to second; swapping its two frames makes it map the other
        // way.
        const RigidFramePair back{pair.to, pair.from};
        std::vector<Vec3f> points = guide.points;
        for (Vec3f& p : points)
            p = back.applyToPoint(p);
        copy->setGuideShape(guide.id, std::move(points), back.applyToVector(guide.frameUp));
    }
    return copy;
}

} // namespace velloran
