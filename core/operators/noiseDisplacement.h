#pragma once

#include "strands/Vec3f.h"

#include <cstddef>
#include <cstdint>

namespace velloran {

// How fractal noise becomes point offsets: the reference for every implementation of the
// Noise node.
struct StrandNoise {
    // Features along the whole strand (strand space) or per scene unit (world space).
    float frequency = 3.0f;
    // Clamped to 1..8.
    int32_t octaves = 2;
    uint64_t seed = 0;
    // Sampled at the points' positions, so neighbouring strands move alike; else along a line
    // of the strand's own from a random start.
    bool worldSpace = false;
    // Random offsets at whole feature positions joined by straight pieces; else the noise
    // value at each point.
    bool kinky = false;
};

// The strand's draw in [0, 1): it takes noise when this is below the fraction. From the id and
// seed alone, so it survives adding, removing and reordering strands.
float noiseSelection(uint64_t id, uint64_t seed);

// Where the strand's line starts in strand-space noise: each coordinate in [0, 1000).
Vec3f strandNoiseOffset(uint64_t id, uint64_t seed);

// Writes field[j], the noise point j of one strand takes at weight 1, for j in 1..n - 1 whose
// weight is not exactly 0 (every one when weights is null); other entries stay as they were.
// A point's value does not depend on which others are sampled. Allocates nothing once a
// thread's scratch has grown.
void sampleStrandNoise(const Vec3f* points, std::size_t n, const float* weights, uint64_t id,
                       const StrandNoise& noise, Vec3f* field);

// Adds weights[j] times field[j] to point j for j in 1..n - 1 whose weight is not exactly 0.
void applyStrandNoise(Vec3f* points, std::size_t n, const float* weights, const Vec3f* field);

// Displaces points 1 to n - 1 of one strand in place, point j by weights[j] times the noise (a
// weight of exactly 0 leaves the point and evaluates no noise); the root never moves: the
// field of sampleStrandNoise applied by applyStrandNoise.
void displaceStrand(Vec3f* points, std::size_t n, const float* weights, uint64_t id,
                    const StrandNoise& noise);

} // namespace velloran
