#include "guides/GuideHierarchy.h"

namespace velloran {

void GuideHierarchy::followScalp(const GuideSet& moved, const ScalpMesh* scalp) {
    std::vector<std::size_t> positions;
    for (const Guide& guide : moved.guides) {
        if (guide.points.size() < 2)
            continue;
        const auto found = guideIndex_.find(guide.id);
        if (found == guideIndex_.end())
            continue;
        reshapeGuide(guide.id, guide.points);
        // The stored root-local shape is the old one: the derivation below would put it back.
        guides[found->second].rootLocal.clear();
        positions.push_back(found->second);
    }
    if (!positions.empty())
        refreshInOrder(orderByLevel(positions), scalp);
}

} // namespace velloran
