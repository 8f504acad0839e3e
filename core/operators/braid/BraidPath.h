#pragma once

#include "strands/Ramp.h"
#include "strands/StrandFrames.h"
#include "strands/Vec3f.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace velloran {

struct Guide;
class ScalpMesh;

// One braid's path: a guide resampled evenly by arc length, with rotation-minimising frames
// whose normal points out of the scalp (depth offsets go along it, lateral ones along the
// binormal), and the weave position at every point.
struct BraidPath {
    // At least 64, evenly spaced by arc length.
    std::vector<Vec3f> points;
    std::vector<StrandFrame> frames;
    float length = 0.0f;
    Vec3f root;
    uint64_t id = 0;
    // The arc length weighted by the crossings profile at every point; empty when the profile is
    // flat at 1 and the weave position is the arc length.
    std::vector<float> weave;

    // A place on the path: a point and the frame of the nearer path point.
    struct Place {
        Vec3f position;
        const StrandFrame* frame = nullptr;
    };
    // The place at a share q (0 to 1) of the path.
    Place atShare(float q) const;
    // The place at arc length x, for x below the length.
    Place atLength(float x) const;
    // The weave position at arc length x, carried on past the end at the profile's end value.
    float weaveAt(float x, const Ramp& crossingsProfile) const;

private:
    Place atPoint(float h) const;
};

// Whether the ramp is flat: no keys, or every key holding exactly the first key's value (a NaN
// anywhere makes it not flat).
bool isFlatRamp(const Ramp& ramp);

// The path of a guide, or nothing for a guide of fewer than 2 points or of length up to 1e-6.
// Its up direction is the scalp normal at the guide's root (at its closest scalp point when the
// root names no triangle), else any perpendicular of the first segment.
std::optional<BraidPath> buildBraidPath(const Guide& guide, const ScalpMesh* scalp,
                                        const Ramp& crossingsProfile);

} // namespace velloran
