#pragma once

#include "brush/brushWeights.h"

#include <set>
#include <string>

namespace velloran {

class GuideHierarchy;
struct BrushParams;
struct HierarchyGuide;

// Whether the brush's filter takes the guide: not in a skipped group, then in the brush's
// group when one is named, else at the brush's level (any level when it is negative).
bool guideInScope(const HierarchyGuide& guide, const GuideHierarchy& hierarchy,
                  const BrushParams& brush, const std::set<std::string>& skipped);
// Whether the weight gives more than 0.05 to one of the guide's points.
bool anyPointWeighted(const HierarchyGuide& guide, const BrushWeightCallback& weight);

} // namespace velloran
