/*
 * Copies the guides of one level or one group into a GuideSet, with the width scale applied and
 * inherited attributes filled in. Both selections skip guides of fewer than two points and build
 * their records through appendSetGuide.
 */
#include "guides/GuideHierarchy.h"

namespace velloran {

void GuideHierarchy::appendSetGuide(GuideSet& set, const HierarchyGuide& g, int level,
                                    bool withAttributes, bool withPointAttributes) const {
    Guide& record = set.addGuide(g.id, g.points);
    record.root = g.root;
    record.hasTube = true;
    record.tube = g.tube;
    // Scales the record's copy; the hierarchy's own tube keeps its unscaled widths.
    record.tube.scaleWidth(widthScale_);
    record.frameUp = g.frameUp;
    record.level = level;
    if (withAttributes)
        record.attributes = inheritedAttributes(&g);
    if (withPointAttributes)
        record.pointAttributes = inheritedPointAttributes(&g);
}

GuideSet GuideHierarchy::levelGuides(int level) const {
    // Any negative level stands for the deepest one.
    if (level < 0)
        level = maxLevel();
    // Asked once before the loop, so a hierarchy without attributes skips the inheritance lookup
    // for each guide.
    const bool withAttributes = hasAttributes();
    const bool withPointAttributes = hasPointAttributes();
    const auto levels = levelsByGroup();
    GuideSet set;
    for (const HierarchyGuide& g : guides) {
        const auto it = levels.find(g.group);
        // A guide of an unknown group counts as level 0, as in refreshInOrder.
        if ((it == levels.end() ? 0 : it->second) == level && g.points.size() >= 2)
            appendSetGuide(set, g, level, withAttributes, withPointAttributes);
    }
    return set;
}

GuideSet GuideHierarchy::groupGuides(uint32_t groupId) const {
    const int level = groupLevel(groupId);
    const bool withAttributes = hasAttributes();
    const bool withPointAttributes = hasPointAttributes();
    GuideSet set;
    for (const HierarchyGuide& g : guides)
        if (g.group == groupId && g.points.size() >= 2)
            appendSetGuide(set, g, level, withAttributes, withPointAttributes);
    return set;
}

} // namespace velloran
