/*
 * Turns a screen lasso into a list of guide ids. lassoSelect first decides whether the drag was a
 * click, which picks at most one guide by pixel distance, or a polygon, which takes guides with a
 * projected point inside it. Points reach the screen through the caller's GuideProjector, while
 * the optional view serves only to drop candidates by their boxes before the point tests. No state
 * is kept between calls, and ids that the hierarchy doesn't find are passed over.
 */
#include "brush/lassoSelect.h"

#include "brush/ToolView.h"
#include "guides/GuideHierarchy.h"
#include "mesh/Box3f.h"

#include <algorithm>
#include <cmath>

namespace velloran {
namespace {

bool clickSpan(const Lasso& lasso) {
    if (lasso.size() < 3)
        return true;
    float span = 0.0f;
    // The span is the largest L1 distance from the first point, not the lasso's full extent:
    // points 3 pixels to the left and 3 to the right of the first one still count as a click.
    for (const auto& p : lasso)
        span = std::max(span, std::fabs(p[0] - lasso[0][0]) + std::fabs(p[1] - lasso[0][1]));
    return span <= 3.0f;
}

std::vector<uint64_t> clickSelect(const GuideHierarchy& guides,
                                  const std::vector<uint64_t>& candidates,
                                  const GuideProjector& projector, const std::array<float, 2>& at,
                                  float clickRadius) {
    // Starting at the radius lets the strict comparison below do two jobs: a point at exactly
    // clickRadius is refused, and a later guide at an equal distance can't replace an earlier one.
    float best = clickRadius;
    uint64_t picked = 0;
    bool found = false;
    for (const uint64_t id : candidates) {
        const HierarchyGuide* guide = guides.guide(id);
        if (!guide)
            continue;
        for (const Vec3f& point : guide->points) {
            std::array<float, 2> pixel{0.0f, 0.0f};
            if (!projector(point, &pixel))
                continue;
            const float d = std::hypot(pixel[0] - at[0], pixel[1] - at[1]);
            if (d < best) {
                best = d;
                picked = id;
                found = true;
            }
        }
    }
    if (!found)
        return {};
    return {picked};
}

// Reads lasso[0], so the lasso must not be empty; both callers come here only with 3 or more
// points.
ScreenRect lassoBounds(const Lasso& lasso) {
    ScreenRect bounds{lasso[0][0], lasso[0][1], lasso[0][0], lasso[0][1]};
    for (const auto& p : lasso) {
        bounds.minX = std::min(bounds.minX, p[0]);
        bounds.minY = std::min(bounds.minY, p[1]);
        bounds.maxX = std::max(bounds.maxX, p[0]);
        bounds.maxY = std::max(bounds.maxY, p[1]);
    }
    return bounds;
}

// The candidates whose world box may show near the lasso's bounds.
std::vector<uint64_t> screenCulled(const GuideHierarchy& guides,
                                   const std::vector<uint64_t>& candidates, const Lasso& lasso,
                                   const ToolView& view) {
    const ScreenRect bounds = lassoBounds(lasso);
    std::vector<uint64_t> kept;
    for (const uint64_t id : candidates) {
        const HierarchyGuide* guide = guides.guide(id);
        if (!guide || guide->points.empty())
            continue;
        Box3f box;
        for (const Vec3f& p : guide->points)
            box.extend(p);
        ScreenRect rect;
        // A candidate is dropped only when projectBox succeeds and its rectangle clears the
        // bounds; when projectBox returns false the guide stays and the point test decides. With
        // bounds.minX at 100, a box ending at x 97 is dropped and one ending at 98 is kept.
        const bool misses = projectBox(view, box.min, box.max, &rect) &&
                            (bounds.minX > rect.maxX + 2.0f || bounds.maxX < rect.minX - 2.0f ||
                             bounds.minY > rect.maxY + 2.0f || bounds.maxY < rect.minY - 2.0f);
        if (!misses)
            kept.push_back(id);
    }
    return kept;
}

} // namespace

GuideProjector pixelProjector(const ViewProjection& view) {
    return [view](const Vec3f& point, std::array<float, 2>* pixel) {
        int32_t x = 0;
        int32_t y = 0;
        if (!view.projectPixel(point, &x, &y))
            return false;
        *pixel = {static_cast<float>(x), static_cast<float>(y)};
        return true;
    };
}

bool pointInLasso(const std::array<float, 2>& p, const Lasso& lasso) {
    bool inside = false;
    // j trails i by one and starts at the last point, so the closing edge is tested without
    // repeating the first point. For an empty lasso size() - 1 wraps around, but the loop ends
    // before j is used.
    for (std::size_t i = 0, j = lasso.size() - 1; i < lasso.size(); j = i++) {
        const auto& a = lasso[i];
        const auto& b = lasso[j];
        // Passing means the edge's ends differ in y, so the division below has no zero divisor.
        // For the square (0,0), (10,0), (10,10), (0,10) and the point (4,5), only the two vertical
        // edges pass; of their crossings at x 0 and x 10 just the second lies right of 4, and that
        // single toggle leaves the point inside.
        if ((a[1] > p[1]) != (b[1] > p[1])) {
            const float x = (p[1] - a[1]) * (b[0] - a[0]) / (b[1] - a[1]) + a[0];
            if (x > p[0])
                inside = !inside;
        }
    }
    return inside;
}

std::vector<uint64_t> guidesInLasso(const GuideHierarchy& guides,
                                    const std::vector<uint64_t>& candidates,
                                    const GuideProjector& projector, const Lasso& lasso,
                                    bool rootsOnly) {
    std::vector<uint64_t> taken;
    if (lasso.size() < 3)
        return taken;
    // No crossing count can be odd outside the lasso's bounds: skip the edge loop there.
    const ScreenRect bounds = lassoBounds(lasso);
    const auto mayBeInside = [&bounds](const std::array<float, 2>& p) {
        return p[0] >= bounds.minX && p[0] <= bounds.maxX && p[1] >= bounds.minY &&
               p[1] <= bounds.maxY;
    };
    for (const uint64_t id : candidates) {
        const HierarchyGuide* guide = guides.guide(id);
        if (!guide || guide->points.empty())
            continue;
        // The empty check above makes a count of 1 valid, since points[0] must exist.
        const std::size_t count = rootsOnly ? 1 : guide->points.size();
        for (std::size_t i = 0; i < count; ++i) {
            std::array<float, 2> pixel{0.0f, 0.0f};
            if (projector(guide->points[i], &pixel) && mayBeInside(pixel) &&
                pointInLasso(pixel, lasso)) {
                taken.push_back(id);
                // One point inside is enough; going on would add the same id once per point.
                break;
            }
        }
    }
    return taken;
}

std::vector<uint64_t> lassoSelect(const GuideHierarchy& guides,
                                  const std::vector<uint64_t>& candidates,
                                  const GuideProjector& projector, const Lasso& lasso,
                                  bool rootsOnly, float clickRadius, const ToolView* view) {
    if (lasso.empty())
        return {};
    if (clickSpan(lasso))
        return clickSelect(guides, candidates, projector, lasso[0], clickRadius);
    // With rootsOnly a single projection settles each guide, whereas the cull would walk all its
    // points to build a box.
    if (!view || rootsOnly)
        return guidesInLasso(guides, candidates, projector, lasso, rootsOnly);
    return guidesInLasso(guides, screenCulled(guides, candidates, lasso, *view), projector, lasso,
                         false);
}

} // namespace velloran
