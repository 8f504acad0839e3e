/*
 * Takes the frames' place from the hierarchy instead of the set: each guide's id is looked up
 * there, and the root found replaces the guide's own for choosing the frames.
 */
#include "graph/followGuideSetByHierarchy.h"

#include "graph/detail/carryGuideSet.h"
#include "guides/GuideHierarchy.h"

namespace velloran {

std::shared_ptr<const GuideSet> followGuideSetByHierarchy(std::shared_ptr<const GuideSet> set,
                                                          const GuideHierarchy& hierarchy,
                                                          const ScalpMesh& first,
                                                          const ScalpMesh& second) {
    return detail::carryGuideSet(std::move(set), first, second,
                                 [&](const Guide& guide) -> const StrandRoot* {
                                     const HierarchyGuide* own = hierarchy.guide(guide.id);
                                     // Null tells carryGuideSet that this guide has no root to
                                     // follow.
                                     return own == nullptr ? nullptr : &own->root;
                                 });
}

} // namespace velloran
