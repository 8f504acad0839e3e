#pragma once

#include <cstdint>
#include <map>
#include <vector>

namespace velloran {

class GuideHierarchy;

// The selected guides at 1 and, within the radius of the nearest selected root, the other
// guides of the selected guides' groups at the default falloff (1 - (d / r)^2)^2. Ids that name
// no guide are skipped.
std::map<uint64_t, float> softSelectionWeights(const GuideHierarchy& guides,
                                               const std::vector<uint64_t>& selected, float radius);

} // namespace velloran
