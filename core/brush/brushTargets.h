#pragma once

#include <cstdint>
#include <vector>

namespace velloran {

class GuideHierarchy;
struct BrushParams;
struct HierarchyGuide;

// A guide a brush works on and its weight, in (0, 1].
struct BrushTarget {
    uint64_t id = 0;
    float weight = 0.0f;
};

// The guides of the brush's group or level outside the hidden groups, weighted by the soft
// selection (capped at 1) and the inherited freeze mask; with propagate, then the locked
// descendants of those reached breadth-first at the selection weight they were reached
// through. No id twice.
std::vector<BrushTarget> brushTargets(const GuideHierarchy& guides, const BrushParams& brush);

// Changes whenever an input of brushTargets other than the guides' own records changes: the
// level, group, selection table (by identity and size), hidden groups, freeze attribute,
// propagate and whether the mask applies.
uint64_t brushTargetsKey(const GuideHierarchy& guides, const BrushParams& brush);

// Whether the guide's group is one the brush leaves alone.
bool inSkippedGroup(const GuideHierarchy& guides, const HierarchyGuide& guide,
                    const BrushParams& brush);

} // namespace velloran
