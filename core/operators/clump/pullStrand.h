#pragma once

#include "operators/clump/CenterShapes.h"

#include <cstdint>
#include <vector>

namespace velloran {

class ProfileTable;
class ScalarField;
class ScalpMesh;
class StrandSet;
struct ClumpCenters;

// The numbers of the pull, read once per evaluation.
struct PullSettings {
    uint64_t seed = 0;
    float lockRadius = 0.0f;
    float repelRadius = 0.0f;
    float flatness = 0.0f;
    float strengthRandom = 0.0f;
    float lockRadiusRandom = 0.0f;
    // Points past the axis's tip go on along its last direction ("extend"), else gather there.
    bool extend = false;
};

// Everything the pull of one strand reads, shared read-only by the strand tasks.
struct ClumpPull {
    const StrandSet& input;
    // The output's private points, laid out as the input's; its cached bounds already dropped.
    Vec3f* outputPoints = nullptr;
    // The clump channel's values, or null when none is written.
    float* clumpChannel = nullptr;
    // Per strand its centre, or kNoClump.
    const uint32_t* assignment = nullptr;
    const ClumpCenters& centers;
    const CenterShapes& shapes;
    // Per centre its clump number (with a clump channel).
    const std::vector<float>& numbers;
    const ScalarField& strength;
    const ProfileTable& profile;
    // Null when volumize is off (a constant 0).
    const ScalarField* volumize = nullptr;
    const ProfileTable& volumizeProfile;
    // For the strands' root normals when repelling; may be null.
    const ScalpMesh* scalp = nullptr;
    PullSettings settings;
    // Point k's pull, clamped, for strands of the shared point count pulled at weightStrength
    // (bit for bit); empty when the strands share no count.
    const std::vector<float>& weights;
    float weightStrength = 0.0f;
};

// Resets strand i to its input points and pulls every point but the root toward its clump's
// axis at the same arc length: by strength along the profile, into its own spot of a round
// lock, squashed into a ribbon, pushed out by volumize; a negative strength pushes points
// within repelRadius of the axis out toward it, keeping segment lengths. Writes the strand's
// clump number, or -1 when it joins no clump. Touches strand i alone.
void pullStrand(const ClumpPull& pull, uint64_t i);

} // namespace velloran
