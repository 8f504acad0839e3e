/*
 * Paints the hair strokes or the backdrop strokes into a byte mask, one capsule per segment, by
 * testing pixel centres against the segment's distance. Overlapping capsules just set the same
 * bytes again.
 */
#include "reference/rasterizeMaskStrokes.h"

#include "reference/pointSegmentDistance.h"

#include <algorithm>
#include <cmath>

namespace velloran {

namespace {

void drawCapsule(std::vector<uint8_t>& mask, int width, int height, const PhotoPoint& a,
                 const PhotoPoint& b, float r) {
    // The capsule's bounding box is clipped to the mask; for a stroke wholly outside, the range is
    // empty and nothing is written.
    const int x0 = std::max(0, static_cast<int>(std::floor(std::min(a.x, b.x) - r)));
    const int x1 = std::min(width - 1, static_cast<int>(std::ceil(std::max(a.x, b.x) + r)));
    const int y0 = std::max(0, static_cast<int>(std::floor(std::min(a.y, b.y) - r)));
    const int y1 = std::min(height - 1, static_cast<int>(std::ceil(std::max(a.y, b.y) + r)));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const PhotoPoint centre{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
            if (pointSegmentDistance(centre, a, b) <= r)
                mask[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                     static_cast<std::size_t>(x)] = 1;
        }
}

} // namespace

std::vector<uint8_t> rasterizeMaskStrokes(const std::vector<MaskStroke>& strokes, float scale,
                                          int width, int height, bool include) {
    std::vector<uint8_t> mask;
    for (const MaskStroke& stroke : strokes) {
        if (stroke.include != include || stroke.points.empty())
            continue;
        // Allocated at the first matching stroke, so callers can tell from an empty mask that
        // there was none.
        if (mask.empty())
            mask.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
        // No point is farther than about 0.707 from the nearest pixel centre, so a radius of 0.75
        // keeps thin strokes free of holes.
        const float r = std::max(0.75f, scale * stroke.radius);
        const std::size_t n = stroke.points.size();
        for (std::size_t i = 0; i < n; ++i) {
            const PhotoPoint& a = stroke.points[i];
            // The last point is paired with itself and draws a disc, which makes a single-point
            // stroke a dot.
            const PhotoPoint& b = stroke.points[std::min(i + 1, n - 1)];
            drawCapsule(mask, width, height, {a.x * scale, a.y * scale}, {b.x * scale, b.y * scale},
                        r);
        }
    }
    return mask;
}

} // namespace velloran
