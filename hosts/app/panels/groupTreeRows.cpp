/*
 * Flattens the guide hierarchy into tree rows in one pass over its groups, after tallying the
 * guides per group id.
 */
#include "app/panels/groupTreeRows.h"

#include "guides/GuideHierarchy.h"

#include <map>

namespace velloran::app {

std::vector<GroupTreeRow> groupTreeRows(const GuideHierarchy& hierarchy) {
    std::map<uint32_t, std::size_t> counts;
    for (const HierarchyGuide& guide : hierarchy.guides)
        ++counts[guide.group];
    std::map<uint32_t, int> rowOfGroup;
    std::vector<GroupTreeRow> rows;
    rows.reserve(hierarchy.groups.size());
    for (const GuideGroup& group : hierarchy.groups) {
        GroupTreeRow row;
        row.id = group.id;
        row.name = group.name;
        if (const auto parent = rowOfGroup.find(group.parent); parent != rowOfGroup.end())
            row.parentRow = parent->second;
        if (const auto count = counts.find(group.id); count != counts.end())
            row.guides = count->second;
        // Registered only after the parent lookup, so a row can never become its own parent;
        // rows.size() is this row's index because the push comes next.
        rowOfGroup.emplace(group.id, int(rows.size()));
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace velloran::app
