/*
 * Bounds how many pixels wide strand points appear, as a high and a low value per point. One
 * function allows for a range of view depths and uses only the distance from a center; the other
 * knows the eye and works from each point's exact depth.
 */
#include "display/detail/pointCoverage.h"

#include "display/LodView.h"
#include "display/StrandLodSettings.h"
#include "strands/detail/Vec3x4.h"

#include <cmath>
#include <limits>

namespace velloran::detail {

void pointCoverage(const ViewScale& view, const Vec3f& center, float widthScale,
                   const Vec3f* points, const float* widths, std::size_t n, float* hi, float* lo) {
    std::size_t k = 0;
    const Float4 scale = broadcast(widthScale);
    const Vec3x4 centre = broadcast(center);
    const Float4 zero = broadcast(0.0f);
    const Float4 focal = broadcast(view.focalPixels);
    const Float4 nearDepth = broadcast(view.nearDepth);
    const Float4 farDepth = broadcast(view.farDepth);
    const Float4 infinity = broadcast(std::numeric_limits<float>::infinity());
    const Float4 flat = broadcast(view.pixelScale);
    for (; k + 4 <= n; k += 4) {
        const Vec3x4 v = gather(points[k], points[k + 1], points[k + 2], points[k + 3]) - centre;
        const Float4 d = sqrt4(dot(v, v));
        const Float4 width = load4(widths + k) * scale;
        Float4 most = flat;
        Float4 fewest = flat;
        if (!view.orthographic) {
            // As maxScale and minScale: a NaN distance fails d < 0 and stays NaN.
            const Float4 ahead = select(d < zero, zero, d);
            // A point d from the center can be at most d nearer or farther than the view's depth
            // range. With focal 600, depths 10 to 12 and d = 4, the scales are 600 / 6 = 100 and
            // 600 / 16 = 37.5; once d reaches the near depth the upper one is infinite.
            const Float4 t = nearDepth - ahead;
            most = select(t > zero, focal / t, infinity);
            fewest = focal / (farDepth + ahead);
        }
        store4(hi + k, most * width);
        store4(lo + k, fewest * width);
    }
    // The last 0 to 3 points, which don't fill a register.
    for (; k < n; ++k) {
        const float d = length(points[k] - center);
        const float width = widths[k] * widthScale;
        hi[k] = view.maxScale(d) * width;
        lo[k] = view.minScale(d) * width;
    }
}

void pointCoverageFromEye(const LodEye& eye, float focalPixels, float widthScale,
                          const Vec3f* points, const float* widths, std::size_t n, float* hi,
                          float* lo) {
    // The shaders' own arithmetic differs from this in the last bits only.
    constexpr float widen = 1e-3f;
    for (std::size_t k = 0; k < n; ++k) {
        const float depth = dot(points[k] - eye.position, eye.direction);
        const float pixels = focalPixels * widths[k] * widthScale / depth;
        // A NaN depth fails the comparison as well, so it too gets the widest bounds.
        const bool known = depth > 0.0f && std::isfinite(pixels);
        hi[k] = known ? pixels * (1.0f + widen) : std::numeric_limits<float>::infinity();
        lo[k] = known ? pixels * (1.0f - widen) : 0.0f;
    }
}

} // namespace velloran::detail
