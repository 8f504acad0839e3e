#pragma once

#include "strands/Vec3f.h"

#include <array>
#include <cstdint>

namespace velloran {

// A camera's projection x view (column-major, doubles) and its viewport in pixels; pixel y
// grows upward from the bottom edge. A plain value copied into every callback built from it.
class ViewProjection {
public:
    // All zero: no size, not invertible.
    ViewProjection() = default;
    ViewProjection(const std::array<double, 16>& matrix, double width, double height);

    // The pixel of a point in front of the eye plane (beside the viewport or beyond the far
    // plane included); the size is not tested.
    bool project(const Vec3f& point, float* x, float* y) const;
    // The near-plane and far-plane points under a pixel; needs a size and an inverse. The near
    // point may be written when the far one fails.
    bool unproject(float x, float y, Vec3f* nearPoint, Vec3f* farPoint) const;
    // The truncated pixel of a point inside the clip volume.
    bool projectPixel(const Vec3f& point, int32_t* x, int32_t* y) const;

    std::array<double, 16> matrix{}; // element (row r, column c) at 4c + r
    std::array<double, 16> inverse{};
    double width = 0.0;
    double height = 0.0;
    bool hasSize = false;
    bool invertible = false;
};

// A pixel rectangle.
struct ScreenRect {
    float minX = 0.0f;
    float minY = 0.0f;
    float maxX = 0.0f;
    float maxY = 0.0f;
};

// The screen rectangle of the box's 8 corners; false (the rectangle partial) when a corner
// does not project.
bool projectBox(const ViewProjection& view, const Vec3f& a, const Vec3f& b, ScreenRect* rect);

// Changes whenever the matrix or the size changes.
uint64_t viewKey(const ViewProjection& view);

// Inline: every screen brush weight projects, and depth is not needed (rows 0, 1 and 3).
inline bool ViewProjection::project(const Vec3f& p, float* x, float* y) const {
    const double px = p.x;
    const double py = p.y;
    const double pz = p.z;
    const double cw = matrix[3] * px + matrix[7] * py + matrix[11] * pz + matrix[15];
    if (cw <= 1e-9)
        return false;
    const double cx = matrix[0] * px + matrix[4] * py + matrix[8] * pz + matrix[12];
    const double cy = matrix[1] * px + matrix[5] * py + matrix[9] * pz + matrix[13];
    *x = static_cast<float>((cx / cw * 0.5 + 0.5) * width);
    *y = static_cast<float>((cy / cw * 0.5 + 0.5) * height);
    return true;
}

} // namespace velloran
