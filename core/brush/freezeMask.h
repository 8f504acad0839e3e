#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velloran {

class GuideHierarchy;

// The freeze mask is a per-guide attribute: 1 frozen, 0 free; the brushes pass over frozen
// guides. Soloing sets 0 on the listed guides and all their descendants and 1 on every other
// guide (ids naming no guide are ignored, so an empty list freezes everything).
void soloGuides(GuideHierarchy& guides, const std::vector<uint64_t>& ids, const std::string& mask);

// Removes the attribute from every guide; false, changing nothing, when no guide carries it.
bool dropGuideAttribute(GuideHierarchy& guides, const std::string& name);

// Solos the ids under the mask, or with no ids drops the mask. Returns whether any guide's own
// value of the attribute changed.
bool paintAttribute(GuideHierarchy& guides, const std::vector<uint64_t>& ids,
                    const std::string& name);

} // namespace velloran
