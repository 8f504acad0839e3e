#pragma once

#include <vector>

namespace velloran {

struct SimMaps;
struct SimSettings;
struct StepConstants;

// The physical parameters of every point, converted for the step's substep length; used when
// maps drive a parameter or the point group leaves its neutral values.
struct PointParams {
    std::vector<float> stretchFactor;
    std::vector<float> stretchCompliance;
    std::vector<float> bend;
    // -1: the constraint is off at the point.
    std::vector<float> bendCompliance;
    std::vector<float> twistCompliance;
    std::vector<float> dampingFactor;
    std::vector<float> dragFactor;
    // Per constraint pass, toward the groomed shape carried by the root.
    std::vector<float> rootFactor;
    // 0 pins the point to its kinematic target.
    std::vector<float> activeInverseMass;
    std::vector<float> inverseMass;
    std::vector<float> strength;
    // Some point has a strength strictly between 0 and 1.
    bool partialStrength = false;

    void clear();
};

// Fills the eleven arrays for `pointCount` points: each input from the point's map value when
// the maps hold an array of exactly that length, else from the setting, then clamped. Root
// stiffness exactly 1 takes the point's precomputed `profileRootFactor`; any other value
// converts rootStiffness * rootProfile per constraint pass.
void buildPointParams(const SimSettings& settings, const SimMaps* maps, const StepConstants& step,
                      const std::vector<float>& rootProfile,
                      const std::vector<float>& profileRootFactor, PointParams& params);

} // namespace velloran
