/*
 * Decides which guides a brush may work on, by group or level and by the weight at their points.
 */
#include "brush/guideInScope.h"

#include "brush/BrushToolSettings.h"
#include "guides/GuideHierarchy.h"

#include <algorithm>

namespace velloran {

bool guideInScope(const HierarchyGuide& guide, const GuideHierarchy& hierarchy,
                  const BrushParams& brush, const std::set<std::string>& skipped) {
    // The group may be null: such a guide is never skipped and fails a named brush group, but can
    // still pass by level.
    const GuideGroup* group = hierarchy.group(guide.group);
    if (!skipped.empty() && group && skipped.count(group->name))
        return false;
    if (!brush.group.empty())
        return group && group->name == brush.group;
    return brush.level < 0 || hierarchy.groupLevel(guide.group) == brush.level;
}

bool anyPointWeighted(const HierarchyGuide& guide, const BrushWeightCallback& weight) {
    // One point over the limit settles it; a guide without points gives false.
    return std::any_of(guide.points.begin(), guide.points.end(),
                       [&](const Vec3f& point) { return weight(point) > 0.05f; });
}

} // namespace velloran
