#include "graph/followGuideSetAlongScalp.h"

#include "guides/GuideSet.h"
#include "mesh/RigidFrame.h"
#include "mesh/ScalpMesh.h"

namespace velloran {

std::shared_ptr<const GuideSet> followGuideSetAlongScalp(std::shared_ptr<const GuideSet> set,
                                                         const ScalpMesh& first,
                                                         const ScalpMesh& second) {
    if (!set)
        return set;
    std::shared_ptr<GuideSet> copy;
    for (std::size_t i = 0; i < set->guides.size(); ++i) {
        const RigidFramePair pair = framePairAt(first, second, set->guides[i].root);
        if (pair.unchanged())
            continue;
        if (!copy)
            copy = std::make_shared<GuideSet>(*set);
        const RigidFramePair back{pair.to, pair.from};
        for (Vec3f& p : copy->guides[i].points)
            p = back.applyToPoint(p);
    }
    if (!copy)
        return set;
    return copy;
}

} // namespace velloran
