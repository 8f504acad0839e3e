#pragma once

#include "simulation/Quat.h"
#include "strands/Vec3f.h"

namespace velloran {

// A guide's rigid root frame: its y axis points away from the scalp along the root. Named
// apart from the deformers' RootFrame, which holds axes rather than a rotation.
struct SolverRootFrame {
    Vec3f position;
    Quat rotation;
};

// The fraction a applied once per reference time, converted for a step of dt: 1 for a >= 1,
// 1 - (1 - a)^(dt / reference) for a > 0, else 0.
float stepFactor(float a, float dt, float reference);

// Bend and twist compliance for a stiffness in [0, 1]: 0.3 (1/s - 1)^2.4, s clamped to
// [0.0001, 1].
float stiffnessCompliance(float stiffness);

// (1 - s) * 0.6666667 with s clamped to [0, 1].
float stretchCompliance(float stiffness);

// a for t <= 0, b for t >= 1, else positions blended linearly and rotations by slerp.
SolverRootFrame lerpFrame(const SolverRootFrame& a, const SolverRootFrame& b, float t);

} // namespace velloran
