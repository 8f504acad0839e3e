/*
 * Small formulas that turn solver settings into per-step factors and compliances, and blend root
 * frames.
 */
#include "simulation/solverFormulas.h"

#include <algorithm>
#include <cmath>

namespace velloran {

float stepFactor(float a, float dt, float reference) {
    if (a >= 1.0f)
        return 1.0f;
    // Splitting time leaves the total unchanged: a = 0.75 over half the reference gives 0.5, and
    // two such steps leave 0.25.
    if (a > 0.0f)
        return 1.0f - std::pow(1.0f - a, dt / reference);
    return 0.0f;
}

float stiffnessCompliance(float stiffness) {
    const float s = std::clamp(stiffness, 0.0001f, 1.0f);
    return 0.3f * std::pow(1.0f / s - 1.0f, 2.4f);
}

float stretchCompliance(float stiffness) {
    return (1.0f - std::clamp(stiffness, 0.0f, 1.0f)) * 0.6666667f;
}

SolverRootFrame lerpFrame(const SolverRootFrame& a, const SolverRootFrame& b, float t) {
    if (t <= 0.0f)
        return a;
    if (t >= 1.0f)
        return b;
    return {a.position + (b.position - a.position) * t, slerp(a.rotation, b.rotation, t)};
}

} // namespace velloran
