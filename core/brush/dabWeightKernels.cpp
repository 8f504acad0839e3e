/*
 * Supplies the weights applyFlowStroke asks for, measured in pixels or in world units through one
 * shared falloff. For the screen version the stroke points are projected once up front, and each
 * query then projects only its own position.
 */
#include "brush/dabWeightKernels.h"

#include <cmath>

namespace velloran {

namespace {

float bump(float d) {
    // Written as a negation so that NaN also gives 0. Half the radius gives 0.75 squared, 0.5625.
    if (!(d < 1.0f))
        return 0.0f;
    const float falloff = 1.0f - d * d;
    return falloff * falloff;
}

} // namespace

std::vector<ScreenCentre> screenCentres(const ToolView& view, const std::vector<Vec3f>& points) {
    std::vector<ScreenCentre> centres(points.size());
    for (std::size_t i = 0; i < points.size(); ++i)
        centres[i].projected = view.project(points[i], &centres[i].x, &centres[i].y);
    return centres;
}

FlowStrokeWeight screenDabWeight(ToolView view, std::vector<ScreenCentre> centres, float radius) {
    return [view = std::move(view), centres = std::move(centres), radius](const Vec3f& position,
                                                                          std::size_t index) {
        // The index is not checked, so the centres must match the stroke point for point.
        const ScreenCentre& centre = centres[index];
        float x = 0.0f, y = 0.0f;
        if (!centre.projected || !view.project(position, &x, &y))
            return 0.0f;
        return bump(std::hypot(x - centre.x, y - centre.y) / radius);
    };
}

FlowStrokeWeight worldDabWeight(std::vector<Vec3f> centres, float radius) {
    return [centres = std::move(centres), radius](const Vec3f& position, std::size_t index) {
        return bump(length(position - centres[index]) / radius);
    };
}

} // namespace velloran
