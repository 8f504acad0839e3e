/*
 * Tracks how wet a guide's points are and gives the water current at its root. updateWetness first
 * turns each point's depth into a submersion from 0 to 1, kept in the scratch, and then uses it to
 * wet and dry the wetness stored in the solver state. waterCurrent is separate and reads only
 * settings and step values.
 */
#include "simulation/wetness.h"

#include "mesh/ScalpMesh.h"
#include "simulation/StepConstants.h"
#include "simulation/detail/GuideSolverImpl.h"
#include "simulation/gustyWindVelocity.h"
#include "simulation/predictGuide.h"

#include <algorithm>
#include <limits>

namespace velloran {

namespace {

// Depth of p below the water: positive under it, -band where the surface cannot be found.
float depthBelowWater(const GuideSolver::Impl& s, const StepConstants& step, const Vec3f& p,
                      float band) {
    if (!step.waterSurface)
        return s.settings.waterLevel - p.y;
    const SurfacePoint surface =
        step.waterSurface->closestPoint(p, std::numeric_limits<float>::infinity());
    if (surface.location.face < 0)
        return -band;
    // The offset to the surface measured along its normal: positive when the point is on the side
    // the normal points away from.
    return dot(surface.position - p, surface.normal);
}

float submersionAt(float depth, float band) {
    // The band is centred on the surface: a depth of 0 gives 0.5, half a band down gives 1 and
    // half a band up gives 0. The band must be above 0.
    const float t = std::clamp((depth + band * 0.5f) / band, 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

} // namespace

void updateWetness(GuideSolver::Impl& s, const StepConstants& step, GuideScratch& scratch) {
    const std::size_t n = scratch.pointCount;
    const std::size_t first = scratch.firstPoint;
    scratch.submersion.assign(n, 0.0f);
    if (s.settings.water) {
        // The lower limit keeps the division in submersionAt away from zero for a guide of no
        // length.
        const float band = std::max(0.05f * s.guideLengths[scratch.guide], 0.0001f);
        for (std::size_t k = 0; k < n; ++k)
            scratch.submersion[k] =
                submersionAt(depthBelowWater(s, step, s.positions[first + k], band), band);
    }
    for (std::size_t k = 0; k < n; ++k) {
        const float submerged = scratch.submersion[k];
        float w = s.wetness[first + k];
        // Closes a share of the gap to 1, and the cap on that share stops an overshoot: 0.5 with a
        // share of 0.4 becomes 0.7.
        w = std::min(step.wettingBlend * submerged + step.rainFactor, 1.0f) * (1.0f - w) + w;
        // Drying acts on the value just wetted and fades out with submersion, so a fully submerged
        // point loses nothing.
        w -= w * step.dryFactor * (1.0f - submerged);
        s.wetness[first + k] = w;
    }
}

Vec3f waterCurrent(const GuideSolver::Impl& s, const StepConstants& step, const Vec3f& root,
                   double time) {
    const float speed = s.settings.currentSpeed;
    if (!s.settings.water || speed == 0.0f)
        return {};
    const float f = s.settings.windFrequency;
    const float travel = f * speed * static_cast<float>(time);
    // Subtracting the travel carries the gust pattern downstream as time grows.
    return gustyWindVelocity(root * f - step.currentDirection * travel, step.currentDirection,
                             speed, 0.3f, step.currentSeedA, step.currentSeedB);
}

} // namespace velloran
