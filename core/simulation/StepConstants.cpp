/*
 * Converts the user's settings into per-substep numbers, computed once so that the solver phases
 * share them. Rates become exponentials of dt, stiffnesses go through stepFactor or a scaled
 * compliance, and directions are made unit length. The result keeps a plain pointer to the water
 * mesh, so that mesh must outlive it.
 */
#include "simulation/StepConstants.h"

#include "mesh/ScalpMesh.h"
#include "simulation/SimSettings.h"
#include "simulation/solverFormulas.h"
#include "strands/hash.h"

#include <algorithm>
#include <cmath>

namespace velloran {

namespace {

Vec3f unitOr(const Vec3f& direction, const Vec3f& fallback) {
    return length(direction) > 0.000001f ? normalized(direction) : fallback;
}

} // namespace

Vec3f gravityVectorOf(const SimSettings& settings) {
    // The negated test also sends a NaN length to the zero vector, which keeps normalized away
    // from it.
    if (!(length(settings.gravityDirection) > 1e-8f))
        return {};
    return normalized(settings.gravityDirection) * settings.gravity;
}

StepConstants makeStepConstants(const SimSettings& settings, double fps, float maxGuideLength,
                                bool hasWetness, const ScalpMesh* water) {
    StepConstants step;
    const float dt = static_cast<float>(1.0 / (settings.substeps * fps));
    step.dt = dt;
    step.gravityVector = gravityVectorOf(settings);
    // Exponential decay makes substeps compose: two factors for dt / 2 multiply to the factor for
    // dt.
    step.dragFactor = std::exp(-10.0f * settings.drag * dt);
    step.dampingFactor = std::exp(-20.0f * settings.damping * dt);
    step.inertiaLoss = 1.0f - settings.inertia;
    const float ratio = kReferenceStep / dt;
    // At 24 fps and 4 substeps dt is 1/96 s and c is 1; with 8 substeps the ratio is 2 and c is 4.
    const float c = ratio * ratio;
    step.complianceScale = c;
    step.stretchFactor = stepFactor(settings.stretchStiffness, dt, kReferenceStep);
    step.stretchCompliance = stretchCompliance(settings.stretchStiffness) * c;
    step.bendCompliance = settings.bend > 0.0f ? stiffnessCompliance(settings.bend) * c : -1.0f;
    step.twistCompliance = settings.twist > 0.0f ? stiffnessCompliance(settings.twist) * c : -1.0f;
    step.frictionFactor = stepFactor(settings.friction, dt, kReferenceStep);
    step.repulsionFactor = stepFactor(settings.repulsion, dt, kReferenceStep);
    step.volumeFactor = stepFactor(settings.volume, dt, kReferenceStep);
    step.windDirection = unitOr(settings.windDirection, {1.0f, 0.0f, 0.0f});
    step.windOn = settings.windSpeed != 0.0f;
    step.currentDirection = unitOr(settings.currentDirection, {1.0f, 0.0f, 0.0f});
    const auto seed = static_cast<uint64_t>(settings.seed);
    // Each noise gets its own constant mixed into the one user seed, so wind and current do not
    // share a pattern.
    step.windSeedA = hashCombine(seed, uint64_t{0x6057});
    step.windSeedB = hashCombine(seed, uint64_t{0x5A7});
    step.currentSeedA = hashCombine(seed, uint64_t{0xC0E7});
    step.currentSeedB = hashCombine(seed, uint64_t{0xC5A7});
    step.hasWetness = hasWetness;
    step.waterSurface =
        settings.water && water != nullptr && !water->triangles().empty() ? water : nullptr;
    step.waterDragFactor = std::exp(-60.0f * settings.waterDrag * dt);
    // Points against gravity and vanishes with it, so gravityVector has to be set first.
    step.buoyancyVector = step.gravityVector * -settings.buoyancy;
    step.wettingBlend = 1.0f - std::exp(-4.0f * dt);
    step.rainFactor = 1.0f - std::exp(-3.0f * settings.rain * dt);
    step.dryFactor = 1.0f - std::exp(-dt / settings.dryTime);
    step.iterationStep = static_cast<float>(1.0 / (settings.substeps * fps * settings.iterations));
    const float offset = settings.collisionOffset;
    step.collisionOffset = offset;
    // The reach is at least twice the offset, even for very short guides. With a longest guide of
    // 10 and an offset of 0.1 it is 5, and the band ends just beyond it at about 5.005.
    step.collisionReach = std::max(maxGuideLength * 0.5f, 2.0f * offset);
    step.collisionBand = std::max(offset, step.collisionReach) * 1.001f + 0.000001f;
    return step;
}

} // namespace velloran
