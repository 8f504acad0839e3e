#pragma once

#include "strands/Vec3f.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velloran {

class ProfileTable;

// The samples along a strand that smoothing at this scale uses: clamp(ceil(4 / max(0.001,
// scale)), 8, 128), 8 from a scale of 0.5 on, 128 up to 0.03125.
uint32_t smoothingSamples(float scale);

// Working arrays one thread reuses from strand to strand; they only grow.
struct SmoothingScratch {
    struct Vec3d {
        double x = 0.0;
        double y = 0.0;
        double z = 0.0;
    };

    std::vector<float> segmentLengths;
    std::vector<Vec3f> smoothed;
    std::vector<double> arcLengths;
    std::vector<Vec3d> samples;
    std::vector<Vec3d> differences;
    std::vector<Vec3d> filtered;
    std::vector<Vec3d> sums;
};

// The polyline with its bumps up to `scale` of its length taken out: sampled evenly by arc
// length, its steps averaged three times over a window of 2 x scale of the length (mirrored,
// so the ends hold), then rebuilt from the root with the polyline's own segment lengths.
// `out` holds n points; a polyline without length comes back unchanged.
void smoothedShape(const Vec3f* points, std::size_t n, float scale, uint32_t samples, Vec3f* out,
                   SmoothingScratch& scratch);

// Moves points 1 to n - 1 toward the smoothed shape by strength x the profile (each clamped to
// 0..1), then gives every segment its length back from the root out. Nothing for fewer than 3
// points or a strength not above 0; the root never moves.
void smoothStrand(Vec3f* points, std::size_t n, float strength, const ProfileTable& profile,
                  float scale, uint32_t samples, SmoothingScratch& scratch);

} // namespace velloran
