#pragma once

#include "strands/Vec3f.h"

namespace velloran {

class GuideHierarchy;
class ScalpVisibility;
struct HierarchyGuide;
struct ToolView;

// The guide point the cursor picks: its guide (a record of the hierarchy) and the point.
struct GuidePick {
    const HierarchyGuide* guide = nullptr;
    Vec3f point;
};

// The guide point nearest the pixel (x, y) within `radius` pixels that lies in front of the
// ray's origin and, with a visibility, is not hidden by the scalp. A point clearly nearer on
// screen wins; within one square pixel of the best the nearer in depth wins. False when none.
bool pickGuidePoint(const GuideHierarchy& guides, const ToolView& view, float x, float y,
                    float radius, const Vec3f& origin, const Vec3f& direction,
                    const ScalpVisibility* visibility, GuidePick* out);

} // namespace velloran
