#pragma once

#include "strands/Vec3f.h"

#include <cstdint>

namespace velloran {

class ScalpMesh;
struct SimSettings;

// The step, in seconds, that stiffness and friction settings are given for.
inline constexpr float kReferenceStep = 1.0f / 96.0f;
// The step, in seconds, that root stiffness is given for.
inline constexpr float kRootReferenceStep = 1.0f / 24.0f;

// The values every phase of one step derives from the settings, for substeps of dt seconds.
// Stiffnesses are given for a reference step of 1/96 s and compliances scaled by
// ((1/96)/dt)^2, so the motion does not depend on the frame rate or the substep count.
struct StepConstants {
    float dt = 0.0f;
    Vec3f gravityVector;
    float dragFactor = 1.0f;
    float dampingFactor = 1.0f;
    float inertiaLoss = 0.0f;
    float complianceScale = 1.0f;
    float stretchFactor = 1.0f;
    float stretchCompliance = 0.0f;
    // -1: the constraint is off.
    float bendCompliance = -1.0f;
    float twistCompliance = -1.0f;
    float frictionFactor = 0.0f;
    float repulsionFactor = 0.0f;
    float volumeFactor = 0.0f;
    Vec3f windDirection{1.0f, 0.0f, 0.0f};
    bool windOn = false;
    Vec3f currentDirection{1.0f, 0.0f, 0.0f};
    uint64_t windSeedA = 0;
    uint64_t windSeedB = 0;
    uint64_t currentSeedA = 0;
    uint64_t currentSeedB = 0;
    bool hasWetness = false;
    // Null when water is off or the mesh has no triangles.
    const ScalpMesh* waterSurface = nullptr;
    float waterDragFactor = 1.0f;
    Vec3f buoyancyVector;
    float wettingBlend = 0.0f;
    float rainFactor = 0.0f;
    float dryFactor = 0.0f;
    // The time of one constraint pass.
    float iterationStep = 0.0f;
    float collisionOffset = 0.0f;
    float collisionReach = 0.0f;
    float collisionBand = 0.0f;
};

// The step values for `fps` frames per second (above 0), the longest guide, whether wetness is
// tracked and the inputs' water mesh (may be null).
StepConstants makeStepConstants(const SimSettings& settings, double fps, float maxGuideLength,
                                bool hasWetness, const ScalpMesh* water);

// normalise(direction) * gravity, zero for a direction not longer than 1e-8.
Vec3f gravityVectorOf(const SimSettings& settings);

} // namespace velloran
