#pragma once

#include "brush/ViewProjection.h"
#include "brush/brushWeights.h"

#include <functional>
#include <memory>

namespace velloran {

class ScalpVisibility;

// The view a brush works in: pixels to world rays and back, the camera's position and
// direction, and the screen brush's weight and reach callbacks. Immutable after construction
// and safe to share between threads. A view without a size projects nothing, casts no ray and
// weighs every point 0 unless a host supplies its own mappings.
struct ToolView : ViewProjection {
    // All zero and empty.
    ToolView() = default;
    // Derives the viewpoint from the centre pixel's ray when the matrix has a size and an
    // inverse.
    ToolView(const std::array<double, 16>& matrix, double width, double height);

    bool project(const Vec3f& point, float* x, float* y) const;
    // The ray under a pixel, with a unit direction; the host's customRay first.
    bool ray(float x, float y, Vec3f* origin, Vec3f* direction) const;
    bool viewpoint(Vec3f* eye, Vec3f* direction, bool* orthographic) const;
    // The world length a step of dx pixels along x at pixel (x, y) covers at the point's depth;
    // 0 when it cannot be computed.
    float worldSpan(const Vec3f& point, float x, float y, float dx) const;
    // The screen reach with a size; empty (no reach test) without.
    BrushReachCallback brushReach(float x, float y, float radius) const;
    // The screen weight; without a size the same through customProject (0 when it is empty).
    // Never empty.
    BrushWeightCallback brushWeight(float x, float y, float radius, const BrushFalloff& falloff,
                                    std::shared_ptr<const ScalpVisibility> visibility) const;

    std::function<bool(const Vec3f& point, float* x, float* y)> customProject;
    std::function<bool(float x, float y, Vec3f* origin, Vec3f* direction)> customRay;
    std::function<bool(Vec3f* eye, Vec3f* direction, bool* orthographic)> customViewpoint;
    bool hasViewpoint = false;
    Vec3f eye; // the near-plane point of the centre ray for an orthographic view
    Vec3f viewDirection;
    bool orthographic = false;
};

} // namespace velloran
