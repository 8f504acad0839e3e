#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace velloran {
class GuideHierarchy;
}

namespace velloran::app {

// One row of the guide-group tree.
struct GroupTreeRow {
    uint32_t id = 0;
    std::string name;
    // The row's parent among the rows before it; -1 for a top-level row.
    int parentRow = -1;
    // The guides of this group alone, not of its child groups.
    std::size_t guides = 0;
};

// A row per group in the hierarchy's order. A group nests under its parent's row when that row
// came earlier; a root group, or one listed before its parent, is a top-level row.
std::vector<GroupTreeRow> groupTreeRows(const GuideHierarchy& hierarchy);

} // namespace velloran::app
