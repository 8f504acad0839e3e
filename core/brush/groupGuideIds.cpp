/*
 * Walks the hierarchy's guides once and collects the ids whose group passes a test by name or by
 * level; the visible variant then filters that list by group name.
 */
#include "brush/groupGuideIds.h"

#include "guides/GuideHierarchy.h"

#include <algorithm>

namespace velloran {

std::vector<uint64_t> groupGuideIds(const GuideHierarchy& guides, int32_t level,
                                    const std::string& group) {
    std::vector<uint64_t> ids;
    uint32_t groupId = 0;
    if (!group.empty()) {
        groupId = guides.groupId(group);
        // Id 0 means there is no such group; going on would take the guides whose group field is
        // 0.
        if (groupId == 0)
            return ids;
    }
    // Guides of one group come in runs: the level walk is taken once per run.
    uint32_t lastGroup = 0;
    bool lastTaken = false;
    for (std::size_t i = 0; i < guides.guides.size(); ++i) {
        const HierarchyGuide& guide = guides.guides[i];
        // The first guide is tested in any case, since its group may equal the initial 0. Groups
        // 3, 3, 5, 3 are tested three times, so run order affects the cost and not the result.
        if (i == 0 || guide.group != lastGroup) {
            lastGroup = guide.group;
            lastTaken = !group.empty() ? guide.group == groupId
                                       : level < 0 || guides.groupLevel(guide.group) == level;
        }
        if (lastTaken)
            ids.push_back(guide.id);
    }
    return ids;
}

std::vector<uint64_t> visibleGroupGuideIds(const GuideHierarchy& guides, int32_t level,
                                           const std::string& group,
                                           const std::set<std::string>& hidden) {
    std::vector<uint64_t> ids = groupGuideIds(guides, level, group);
    if (hidden.empty())
        return ids;
    std::erase_if(ids, [&](uint64_t id) {
        const HierarchyGuide* guide = guides.guide(id);
        const GuideGroup* g = guide ? guides.group(guide->group) : nullptr;
        // A guide whose group is not found has no name to hide and stays in.
        return g && hidden.count(g->name) != 0;
    });
    return ids;
}

} // namespace velloran
