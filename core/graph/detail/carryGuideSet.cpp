/*
 * Moves each guide's points by the rigid motion between two scalp poses at its root, copying the
 * shared set only once a guide really moves.
 */
#include "graph/detail/carryGuideSet.h"

#include "guides/GuideSet.h"
#include "mesh/RigidFrame.h"
#include "mesh/ScalpMesh.h"

namespace velloran::detail {

std::shared_ptr<const GuideSet>
carryGuideSet(std::shared_ptr<const GuideSet> set, const ScalpMesh& first, const ScalpMesh& second,
              const std::function<const StrandRoot*(const Guide&)>& rootOf) {
    if (!set)
        return set;
    std::shared_ptr<GuideSet> copy;
    for (std::size_t i = 0; i < set->guides.size(); ++i) {
        const StrandRoot* root = rootOf(set->guides[i]);
        if (root == nullptr)
            continue;
        const RigidFramePair pair = framePairAt(first, second, *root);
        if (pair.unchanged())
            continue;
        // The copy holds all the guides, so index i means the same guide in both sets.
        if (!copy)
            copy = std::make_shared<GuideSet>(*set);
        // Swapping the frames reverses the motion, from second to first.
        const RigidFramePair back{pair.to, pair.from};
        for (Vec3f& p : copy->guides[i].points)
            p = back.applyToPoint(p);
    }
    if (!copy)
        return set;
    return copy;
}

} // namespace velloran::detail
