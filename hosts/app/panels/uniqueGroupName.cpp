/*
 * Finds a free group name by trying candidates in turn, where a groupId of 0 means that no group
 * has the name.
 */
#include "app/panels/uniqueGroupName.h"

#include "guides/GuideHierarchy.h"

namespace velloran::app {

std::string uniqueGroupName(const GuideHierarchy& hierarchy, const std::string& base) {
    if (hierarchy.groupId(base) == 0)
        return base;
    for (unsigned long long n = 1;; ++n) {
        std::string name = base + std::to_string(n);
        if (hierarchy.groupId(name) == 0)
            return name;
    }
}

} // namespace velloran::app
