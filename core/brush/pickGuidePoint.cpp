/*
 * Finds the guide point under the cursor by scanning every point of every guide. Each point is
 * projected to pixels, then dropped if it has no projection, lies behind the ray's origin or is
 * hidden. The rest compete on squared pixel distance, with depth along the ray settling near ties.
 * out is written only when a point wins, so it keeps its old content on false.
 */
#include "brush/pickGuidePoint.h"

#include "brush/ScalpVisibility.h"
#include "brush/ToolView.h"
#include "guides/GuideHierarchy.h"

#include <limits>

namespace velloran {

bool pickGuidePoint(const GuideHierarchy& guides, const ToolView& view, float x, float y,
                    float radius, const Vec3f& origin, const Vec3f& direction,
                    const ScalpVisibility* visibility, GuidePick* out) {
    float best = radius * radius;
    float bestDepth = std::numeric_limits<float>::max();
    bool found = false;
    for (const HierarchyGuide& guide : guides.guides)
        for (const Vec3f& q : guide.points) {
            float px = 0.0f;
            float py = 0.0f;
            if (!view.project(q, &px, &py))
                continue;
            const float depth = dot(q - origin, direction);
            if (depth <= 0.0f)
                continue;
            const float f = (px - x) * (px - x) + (py - y) * (py - y);
            if (visibility && f < best + 1.0f && visibility->occluded(q))
                continue;
            // With best at 25, f = 20 wins at any depth, while f = 24.5 wins only if it is nearer
            // in depth.
            if (f < best - 1.0f || (f <= best + 1.0f && depth < bestDepth)) {
                *out = {&guide, q};
                best = f;
                bestDepth = depth;
                found = true;
            }
        }
    return found;
}

} // namespace velloran
