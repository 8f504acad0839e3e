#pragma once

#include <string>

namespace velloran {
class GuideHierarchy;
}

namespace velloran::app {

// The base itself when no group of the hierarchy has that name, else the base followed by the
// smallest number from 1 that no group has: group, group1, group2.
std::string uniqueGroupName(const GuideHierarchy& hierarchy, const std::string& base);

} // namespace velloran::app
