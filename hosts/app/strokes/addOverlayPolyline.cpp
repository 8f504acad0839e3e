/*
 * Appends a run of points to an overlay as a line list, growing its position, colour and index
 * arrays together; the vector form forwards to the pointer form, which does the work.
 */
#include "app/strokes/addOverlayPolyline.h"

#include "display/DisplayGeometry.h"

#include <cstdint>

namespace velloran::app {

void addOverlayPolyline(DisplayGeometry& overlay, const std::vector<Vec3f>& points,
                        const std::array<float, 3>& rgb) {
    addOverlayPolyline(overlay, points.data(), points.size(), rgb);
}

void addOverlayPolyline(DisplayGeometry& overlay, const Vec3f* points, std::size_t n,
                        const std::array<float, 3>& rgb) {
    if (n < 2)
        return;
    const auto first = static_cast<uint32_t>(overlay.positions.size() / 3);
    for (std::size_t i = 0; i < n; ++i) {
        const Vec3f& p = points[i];
        overlay.positions.insert(overlay.positions.end(), {p.x, p.y, p.z});
        overlay.colors.insert(overlay.colors.end(), {rgb[0], rgb[1], rgb[2], 1.0f});
    }
    // Each segment names both of its ends, so n points add 2(n - 1) indices: 3 points after 5
    // existing vertices give 5, 6 and 6, 7.
    for (uint32_t k = 0; k + 1 < n; ++k)
        overlay.indices.insert(overlay.indices.end(), {first + k, first + k + 1});
}

} // namespace velloran::app
