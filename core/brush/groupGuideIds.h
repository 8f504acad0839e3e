#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace velloran {

class GuideHierarchy;

// The guides of the named group, or with no name those whose group is at the level (every
// guide for a negative level), in hierarchy order; nothing for a group the hierarchy lacks.
std::vector<uint64_t> groupGuideIds(const GuideHierarchy& guides, int32_t level,
                                    const std::string& group);

// The same without the guides of the hidden groups.
std::vector<uint64_t> visibleGroupGuideIds(const GuideHierarchy& guides, int32_t level,
                                           const std::string& group,
                                           const std::set<std::string>& hidden);

} // namespace velloran
